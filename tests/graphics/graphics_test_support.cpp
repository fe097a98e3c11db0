/*
 * Gives tests a repository over real files but with make-believe textures, whose loader reads a
 * size from text and counts what is alive. SetUp empties group "g", so a test writes its files
 * after it and then calls LoadGroup. TearDown frees what nobody references and expects the count
 * to be zero, so a drawable that keeps a reference fails its test.
 */
#include "graphics_test_support.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/platform/file_system.h"
#include "engine/platform/resource.h"
#include "support/temp_working_folder.h"

#include "support/png_implementation.h"

namespace fs = std::filesystem;

namespace kes_test {

namespace {

// Registered during static initialisation, before the tests run. The variable exists only to make
// the call, and the test framework owns and deletes the environment.
[[maybe_unused]] ::testing::Environment* const g_Environment =
    ::testing::AddGlobalTestEnvironment(new TempWorkingFolder("kes_graphics"));

KES::KS_TEXTURE g_FakeDefault{0, 16, 16};
// The service lambdas capture nothing, so they reach the current fixture's counter through this
// pointer.
int* g_Live = nullptr;

}  // namespace

void WriteResource(const std::string& relativePath, const std::string& bytes) {
    const fs::path path = fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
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
        // Copied into a string because sscanf needs a terminating zero, which raw file bytes do
        // not have.
        const std::string text(static_cast<const char*>(data), size);
        unsigned w = 0, h = 0;
        // Text that is not a fake picture yields the default texture, which is not counted as
        // alive.
        if (std::sscanf(text.c_str(), "TEX %u %u", &w, &h) != 2) return &g_FakeDefault;
        ++*g_Live;
        return new KES::KS_TEXTURE{0, w, h};
    };
    s.releaseTexture = [](KES::KS_TEXTURE* texture) {
        // The default texture is a static object: deleting it or counting it down would be wrong.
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
    // Must come before the count is checked, since a texture with no references stays loaded until
    // it is freed here.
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
    // Marks a missing repository or record, so that it cannot be taken for a real count of 0.
    return record ? record->refCount : -1000;
}

}  // namespace kes_test
