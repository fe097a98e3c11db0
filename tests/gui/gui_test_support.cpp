#include "gui/gui_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/resource.h"
#include "support/temp_working_folder.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace kes_test {

namespace {

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new TempWorkingFolder("kes_gui"));

KES::KS_TEXTURE g_FakeDefault{0, 16, 16};

fs::path GroupFolder() {
    return fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "g";
}

}  // namespace

void WriteGroupFile(const std::string& file, const std::string& bytes) {
    const fs::path path = GroupFolder() / file;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string FakePicture(int width, int height) {
    return "TEX " + std::to_string(width) + " " + std::to_string(height);
}

std::string Png(int width, int height, const std::function<std::uint32_t(int x, int y)>& argb) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t c = argb(x, y);
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
            p[0] = static_cast<std::uint8_t>(c >> 16);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c);
            p[3] = static_cast<std::uint8_t>(c >> 24);
        }
    std::string out;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

bool WritePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    return stbi_write_png(path.c_str(), width, height, 4, rgba, width * 4) != 0;
}

InputScript::InputScript() {
    KES::g_Input = &input;
}

InputScript::~InputScript() {
    if (KES::g_Input == &input) KES::g_Input = nullptr;
}

void InputScript::MoveTo(int x, int y) {
    input.mouse.x = x;
    input.mouse.y = y;
}

void InputScript::Down(std::uint32_t key) {
    input.keys[key] = 1;
}
void InputScript::Up(std::uint32_t key) {
    input.keys[key] = 255;
}
void InputScript::Still(std::uint32_t key) {
    input.keys[key] = 0;
}

GroupRepository::GroupRepository(bool realTextures) {
    if (!realTextures) {
        KES::KS_RESOURCE_SERVICES s;
        s.defaultTexture = [] { return &g_FakeDefault; };
        s.loadTexture = [](const void* data, std::size_t size) -> KES::KS_TEXTURE* {
            const std::string text(static_cast<const char*>(data), size);
            unsigned w = 0, h = 0;
            if (std::sscanf(text.c_str(), "TEX %u %u", &w, &h) != 2) return &g_FakeDefault;
            return new KES::KS_TEXTURE{0, w, h};
        };
        s.releaseTexture = [](KES::KS_TEXTURE* texture) {
            if (texture == &g_FakeDefault) return -1;
            delete texture;
            return 1;
        };
        KES::g_ResourceServices = s;
        defaultTexture = &g_FakeDefault;
    }
    repo = new KES::KC_REPOSITORY;
    KES::g_Repository = repo;
    if (realTextures) defaultTexture = KES::DefaultTexture();
}

GroupRepository::~GroupRepository() {
    repo->FreeUnreferenced();
    delete repo;
    KES::g_Repository = nullptr;
    KES::g_ResourceServices = {};
    std::error_code ec;
    fs::remove_all(GroupFolder(), ec);
}

void GroupRepository::Load() {
    ASSERT_EQ(repo->LoadPack("g"), 1);
}

int GroupRepository::RefCount(const std::string& file) const {
    KES::KS_RESOURCE* record = repo->Find("g " + file);
    return record ? record->refCount : -1000;
}

void WidgetTest::SetUp() {
    std::error_code ec;
    fs::remove_all(GroupFolder(), ec);
    in = new InputScript;
    group = new GroupRepository;
}

void WidgetTest::TearDown() {
    delete group;
    delete in;
}

}  // namespace kes_test
