#pragma once
// What the drawable tests share: a temporary working folder whose Resources folder the file system
// finds on first use, resource files written into it, a repository over them, fake texture
// services for the tests that draw nothing, and PNG pictures for those that do.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/render.h"
#include "support/png.h"
#include "engine/platform/repository.h"

namespace kes_test {

// Writes bytes to the Resources folder + relative path, creating folders on the way.
void WriteResource(const std::string& relativePath, const std::string& bytes);

// A fake picture: the text "TEX <width> <height>" loads as a texture of that size.
std::string FakePicture(int width, int height);

// A fresh repository with the group "g" loaded from whatever the test wrote below "g/" first; the
// fake texture services are installed while it lives. The group's files are removed afterwards.
class RepositoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Loads the group "g" (call after writing its files).
    void LoadGroup();

    KES::KC_REPOSITORY* repo = nullptr;
    KES::KS_TEXTURE* defaultTexture = nullptr;  // the fake 16 by 16 default texture
    int texturesLive = 0;
};

// The reference count of a resource of group "g".
int RefCount(const std::string& file);

}  // namespace kes_test
