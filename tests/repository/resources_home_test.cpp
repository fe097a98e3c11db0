// The folder the game runs in when it is started away from its Resources: the working folder when
// it holds them, else beside the executable or a few folders above it.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/platform/resources_home.h"

namespace fs = std::filesystem;

namespace {

class ResourcesHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kes_home_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // root/checkout/build/game/shell holds the executable; root/elsewhere is a working folder.
        fs::create_directories(root / "checkout/build/game/shell");
        fs::create_directories(root / "elsewhere");
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    std::string At(const std::string& relative) const { return (root / relative).string(); }

    fs::path root;
};

TEST_F(ResourcesHomeTest, FindsTheNearestResourcesFolderFromTheWorkingFolderUp) {
    struct Case {
        const char* resourcesIn;  // folder under root given a "Resources" folder; "" for none
        const char* working;
        int levels;
        const char* expected;  // "" for none found
    } const cases[] = {
        {"elsewhere", "elsewhere", 4, "elsewhere"},
        {"checkout/build/game/shell", "elsewhere", 4, "checkout/build/game/shell"},
        {"checkout", "elsewhere", 4, "checkout"},
        {"checkout", "elsewhere", 2, ""},  // three folders up: beyond the limit
        {"", "elsewhere", 4, ""},
    };
    const std::string exe = At("checkout/build/game/shell");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resourcesIn) + " / " + std::to_string(c.levels));
        if (*c.resourcesIn) fs::create_directories(root / c.resourcesIn / "Resources");
        std::vector<std::string> looked;
        const std::string home = KES::FindResourcesHome(At(c.working), exe, c.levels, &looked);
        EXPECT_EQ(home, *c.expected ? At(c.expected) : std::string());
        ASSERT_FALSE(looked.empty());
        EXPECT_EQ(looked.front(), At(c.working));
        if (!*c.expected) {
            // The working folder, then the executable's folder and `levels` folders above it.
            ASSERT_EQ(looked.size(), static_cast<std::size_t>(c.levels) + 2);
            EXPECT_EQ(looked[1], exe);
            EXPECT_EQ(looked[2], At("checkout/build/game"));
        }
        if (*c.resourcesIn) fs::remove_all(root / c.resourcesIn / "Resources");
    }
}

TEST_F(ResourcesHomeTest, AFileNamedResourcesIsNoResourcesFolder) {
    std::ofstream(root / "checkout/build/game/Resources") << "not a folder";
    fs::create_directories(root / "checkout/Resources");
    EXPECT_EQ(KES::FindResourcesHome(At("elsewhere"), At("checkout/build/game/shell/"), 4), At("checkout"));
}

TEST_F(ResourcesHomeTest, WithoutAnExecutableFolderOnlyTheWorkingFolderCounts) {
    std::vector<std::string> looked;
    EXPECT_EQ(KES::FindResourcesHome(At("elsewhere"), "", 4, &looked), "");
    EXPECT_EQ(looked, std::vector<std::string>{At("elsewhere")});
    EXPECT_FALSE(KES::ExecutableFolder().empty());
}

}  // namespace
