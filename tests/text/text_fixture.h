#pragma once
// A Resources folder for the text tests: the test binary runs in a fresh temporary working folder,
// whose Resources folder the file system finds on first use. The fixture empties it before each
// test and makes a fresh repository; textures are stand-ins that only know their size, unless a
// test keeps the renderer's real ones.
#include <gtest/gtest.h>

#include <string>

#include "engine/platform/repository.h"

namespace text_test {

// "/.../Resources/".
const std::string& Resources();

// Writes bytes to Resources + path, creating folders on the way.
void WriteResource(const std::string& path, const std::string& bytes);

// Copies a folder of the project's own Resources (path relative to it) into the test's Resources.
void CopyShippedResources(const std::string& path);

// The project's own Resources folder, "<source>/Resources/".
std::string ShippedResources();

std::string ReadFile(const std::string& path);

// A SpreadsheetML workbook whose rows hold the given cells ("<Cell>..</Cell>" markup per row).
std::string Workbook(const std::vector<std::string>& rows);
// One row of two plain cells.
std::string Row(const std::string& key, const std::string& text);

// Stand-in textures: a PNG decodes to a record of its size, anything else is the default texture.
KES::KS_TEXTURE* StandInDefaultTexture();
int LiveStandInTextures();

class ResourceFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Keep the services the repository installed (the renderer's) instead of the stand-ins.
    bool useRendererTextures = false;
    KES::KC_REPOSITORY* repo = nullptr;
};

}  // namespace text_test
