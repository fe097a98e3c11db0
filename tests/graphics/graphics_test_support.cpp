#include "graphics_test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/resource.h"
#include "support/temp_working_folder.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace kes_test {

namespace {

[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new TempWorkingFolder("kes_graphics"));

KES::KS_TEXTURE g_FakeDefault{0, 16, 16};
int* g_Live = nullptr;

}  // namespace

void WriteResource(const std::string& relativePath, const std::string& bytes) {
    const fs::path path = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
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

std::string FakePicture(int width, int height) {
    return "TEX " + std::to_string(width) + " " + std::to_string(height);
}

void RepositoryTest::SetUp() {
    std::error_code ec;
    fs::remove_all(fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "g", ec);
    KES::KS_RESOURCE_SERVICES s;
    g_Live = &texturesLive;
    s.defaultTexture = [] { return &g_FakeDefault; };
    s.loadTexture = [](const void* data, std::size_t size) -> KES::KS_TEXTURE* {
        const std::string text(static_cast<const char*>(data), size);
        unsigned w = 0, h = 0;
        if (std::sscanf(text.c_str(), "TEX %u %u", &w, &h) != 2) return &g_FakeDefault;
        ++*g_Live;
        return new KES::KS_TEXTURE{0, w, h};
    };
    s.releaseTexture = [](KES::KS_TEXTURE* texture) {
        if (texture == &g_FakeDefault) return -1;
        --*g_Live;
        delete texture;
        return 1;
    };
    KES::g_ResourceServices = s;
    repo = new KES::KC_REPOSITORY;
    KES::g_Repository = repo;
    defaultTexture = &g_FakeDefault;
}

void RepositoryTest::LoadGroup() {
    ASSERT_EQ(repo->LoadPack("g"), 1);
}

void RepositoryTest::TearDown() {
    repo->FreeUnreferenced();
    // Every reference a drawable took was given back.
    EXPECT_EQ(texturesLive, 0);
    delete repo;
    KES::g_Repository = nullptr;
    KES::g_ResourceServices = {};
    std::error_code ec;
    fs::remove_all(fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "g", ec);
}

int RefCount(const std::string& file) {
    KES::KS_RESOURCE* record = KES::g_Repository ? KES::g_Repository->Find("g " + file) : nullptr;
    return record ? record->refCount : -1000;
}

}  // namespace kes_test
