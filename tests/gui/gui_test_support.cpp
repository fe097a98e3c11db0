/*
 * Backs widget tests with a throwaway resource group and points the engine's global input,
 * repository and texture services at objects the test owns. A test writes its files, calls Load,
 * then reads reference counts by file name. Constructors install the globals and destructors clear
 * them, so widgets must let go of their resources before the repository goes.
 */
#include "gui/gui_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/resource.h"
#include "support/temp_working_folder.h"

#include "support/png_implementation.h"

namespace fs = std::filesystem;

namespace kes_test {

namespace {

// Registered during static initialisation, so the temporary folder is in place before the first
// test runs; GoogleTest owns and deletes the environment.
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
            // The copy gives sscanf a terminated string. "TEX 200 40" becomes a 200 by 40 texture;
            // text of another form yields the shared default.
            const std::string text(static_cast<const char*>(data), size);
            unsigned w = 0, h = 0;
            if (std::sscanf(text.c_str(), "TEX %u %u", &w, &h) != 2) return &g_FakeDefault;
            return new KES::KS_TEXTURE{0, w, h};
        };
        s.releaseTexture = [](KES::KS_TEXTURE* texture) {
            // The default is a static object and must not reach delete.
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
    // Runs while the services are still installed, since freeing a record may release its texture
    // through them.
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
    // Removes what an earlier test left, so files must be written after this step.
    fs::remove_all(GroupFolder(), ec);
    in = new InputScript;
    group = new GroupRepository;
}

void WidgetTest::TearDown() {
    delete group;
    delete in;
}

}  // namespace kes_test
