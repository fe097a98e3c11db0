// The folder the game runs in when it is started away from its Resources: the working folder when
// it holds them, else beside the executable or a few folders above it. A folder named Resources is
// the game's only when it holds the game's file.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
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
    static std::string MakeFolder(const fs::path& folder) {
        fs::create_directories(folder);
        return folder.string();
    }
    // A "Resources" folder in the folder below root, holding the file that marks the game's own.
    void MakeResources(const std::string& relative) const {
        std::ofstream(MakeFolder(root / relative / "Resources") + "/" + kMark) << "<game/>";
    }

    static constexpr const char* kMark = "game.xml";

    fs::path root;
};

TEST_F(ResourcesHomeTest, FindsTheNearestResourcesFolderFromTheWorkingFolderUp) {
    struct Case {
        const char* resourcesIn;  // folder under root given the game's "Resources"; "" for none
        const char* strayIn;      // folder under root given an empty "Resources"; "" for none
        const char* working;
        int levels;
        const char* expected;  // "" for none found
    } const cases[] = {
        {"elsewhere", "", "elsewhere", 4, "elsewhere"},
        {"checkout/build/game/shell", "", "elsewhere", 4, "checkout/build/game/shell"},
        {"checkout", "", "elsewhere", 4, "checkout"},
        {"checkout", "", "elsewhere", 2, ""},  // three folders up: beyond the limit
        {"", "", "elsewhere", 4, ""},
        // An empty Resources (left by an old failed start, say) is passed by: the search goes on.
        {"checkout", "elsewhere", "elsewhere", 4, "checkout"},
        {"checkout", "checkout/build", "elsewhere", 4, "checkout"},
        {"", "elsewhere", "elsewhere", 4, ""},
        {"", "checkout/build/game/shell", "elsewhere", 4, ""},
    };
    const std::string exe = At("checkout/build/game/shell");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.resourcesIn) + " / " + c.strayIn + " / " + std::to_string(c.levels));
        if (*c.resourcesIn) MakeResources(c.resourcesIn);
        if (*c.strayIn) fs::create_directories(root / c.strayIn / "Resources");
        std::vector<std::string> looked;
        const std::string home = KES::FindResourcesHome(At(c.working), exe, c.levels, kMark, &looked);
        EXPECT_EQ(home, *c.expected ? At(c.expected) : std::string());
        ASSERT_FALSE(looked.empty());
        EXPECT_EQ(looked.front(), At(c.working));
        if (!*c.expected) {
            // The working folder, then the executable's folder and `levels` folders above it.
            ASSERT_EQ(looked.size(), static_cast<std::size_t>(c.levels) + 2);
            EXPECT_EQ(looked[1], exe);
            EXPECT_EQ(looked[2], At("checkout/build/game"));
        }
        for (const char* folder : {c.resourcesIn, c.strayIn})
            if (*folder) fs::remove_all(root / folder / "Resources");
    }
}

// Whatever stands at "Resources" nearer to the executable without the game's file is passed by.
TEST_F(ResourcesHomeTest, OnlyAResourcesFolderHoldingTheGamesFileIsAHome) {
    const fs::path stray = root / "checkout/build/game/Resources";
    const std::vector<std::pair<const char*, std::function<void()>>> strays = {
        {"a file", [&] { std::ofstream(stray) << "not a folder"; }},
        {"an empty folder", [&] { fs::create_directories(stray); }},
        {"other files only", [&] { std::ofstream(fs::path(MakeFolder(stray)) / "other.xml") << "<game/>"; }},
        {"a folder in place of the file", [&] { fs::create_directories(stray / kMark); }},
    };
    MakeResources("checkout");
    for (const auto& [name, make] : strays) {
        SCOPED_TRACE(name);
        make();
        EXPECT_EQ(KES::FindResourcesHome(At("elsewhere"), At("checkout/build/game/shell/"), 4, kMark),
                  At("checkout"));
        fs::remove_all(stray);
    }
    MakeResources("checkout/build/game");
    EXPECT_EQ(KES::FindResourcesHome(At("elsewhere"), At("checkout/build/game/shell/"), 4, kMark),
              At("checkout/build/game"));
}

TEST_F(ResourcesHomeTest, WithoutAnExecutableFolderOnlyTheWorkingFolderCounts) {
    std::vector<std::string> looked;
    EXPECT_EQ(KES::FindResourcesHome(At("elsewhere"), "", 4, kMark, &looked), "");
    EXPECT_EQ(looked, std::vector<std::string>{At("elsewhere")});
    EXPECT_FALSE(KES::ExecutableFolder().empty());
}

}  // namespace
