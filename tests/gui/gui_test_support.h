#pragma once
// What the widget tests share: a temporary Resources folder with the group "g", a repository over
// it with fake textures ("TEX <w> <h>" files) or real PNG pictures, and an input state whose key
// states and pointer the tests set directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "engine/platform/input.h"
#include "engine/platform/repository.h"
#include "support/png.h"

namespace kes_test {

// Writes bytes to Resources/g/<file>.
void WriteGroupFile(const std::string& file, const std::string& bytes);
// A fake picture of that size for the fake texture services.
std::string FakePicture(int width, int height);

// The pointer and the left button, set straight into the input state.
class InputScript {
public:
    InputScript();
    ~InputScript();
    InputScript(const InputScript&) = delete;
    InputScript& operator=(const InputScript&) = delete;

    void MoveTo(int x, int y);
    void Down(std::uint32_t key = 1);
    void Up(std::uint32_t key = 1);
    void Still(std::uint32_t key = 1);

    KES::KC_INPUT input;
};

// A repository over the group "g" with fake texture services (real ones when realTextures).
class GroupRepository {
public:
    explicit GroupRepository(bool realTextures = false);
    ~GroupRepository();
    GroupRepository(const GroupRepository&) = delete;
    GroupRepository& operator=(const GroupRepository&) = delete;

    // Loads the group; call after writing its files.
    void Load();
    // References held on a file of the group (-1000 when unknown).
    int RefCount(const std::string& file) const;

    KES::KC_REPOSITORY* repo = nullptr;
    const KES::KS_TEXTURE* defaultTexture = nullptr;
};

// A test with input and a repository of fake 16 by 16 default and "TEX" textures.
class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    InputScript* in = nullptr;
    GroupRepository* group = nullptr;
};

}  // namespace kes_test
