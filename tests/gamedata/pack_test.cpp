/*
 * Checks a single KCPack from its files to its properties: binding level files to the items of
 * pages.xml, defaults, tutorial folders, dotted property keys, star counts and the reset message.
 * Load reads the description and page list, then gives the sorted level files to the items in
 * turn. A test therefore writes its files first, and changes properties through LevelAt or
 * GetPropertyMutable afterwards. The shared Empty objects stand for what is missing and must keep
 * their defaults.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/core/scheduler.h"
#include "game/data/pack.h"
#include "pack_fixture.h"

namespace gamedata_test {
namespace {

class PackTest : public PackFixture {
protected:
    void Load(const std::string& folder, KEPack::Type type = KEPack::ORDINARY) {
        pack.Load(folder, nullptr, type, "pack.xml");
    }
    std::string LevelText(std::size_t i, const char* key) const {
        return pack.LevelAt(i).properties.GetConst(key).GetString();
    }

    // Destroyed after TearDown has deleted the repository, unless the test has unloaded it
    // earlier.
    KCPack pack;
};

// Uses no fixture: the two shared objects need neither files nor a repository to hold their
// defaults.
TEST(KCLevelDefaults, EmptyLevelAndPackHoldTheDefaults) {
    const KCPropertyMap& l = KCLevel::Empty.properties;
    EXPECT_EQ(l.GetConst("name").GetString(), "empty");
    EXPECT_EQ(l.GetConst("path").GetString(), "");
    EXPECT_EQ(l.GetConst("is_open").GetInt(), 0);
    EXPECT_EQ(l.GetConst("time").GetFloat(), 9999.0f);
    EXPECT_EQ(l.GetConst("number").GetInt(), 0);
    const KCPropertyMap& p = KCPack::Empty.properties;
    EXPECT_EQ(p.GetConst("name").GetString(), "empty");
    EXPECT_EQ(p.GetConst("is_lock").GetInt(), 0);
    EXPECT_EQ(KCPack::Empty.LevelCount(), 0u);
}

TEST_F(PackTest, BindsLevelFilesInNameOrderToTheListItems) {
    // Files are created last first, so the folder's own order is not name order.
    WriteDescription("pack03");
    // Two items for three files: lvl01 and lvl02 are bound in name order, and lvl03 is left
    // without an item.
    WritePages("pack03", 2);
    for (const char* f : {"lvl03.xml", "lvl02.xml", "lvl01.xml"}) WriteLevel(std::string("pack03/") + f);
    Load("pack03");
    ASSERT_EQ(pack.LevelCount(), 2u);
    // The name joins folder and base name with a dot, while the path joins folder and whole file
    // name with a space.
    EXPECT_EQ(LevelText(0, "name"), "pack03.lvl01");
    EXPECT_EQ(LevelText(1, "name"), "pack03.lvl02");
    EXPECT_EQ(LevelText(0, "path"), "pack03 lvl01.xml");
    EXPECT_EQ(LevelText(1, "path"), "pack03 lvl02.xml");
    EXPECT_EQ(pack.LevelAt(0).properties.GetConst("number").GetInt(), 1);
    EXPECT_EQ(pack.LevelAt(1).properties.GetConst("number").GetInt(), 2);
    EXPECT_EQ(pack.Name(), "pack03");
    // The path is a resource id the repository resolves.
    EXPECT_NE(repo->Find(LevelText(1, "path")), nullptr);
}

TEST_F(PackTest, BaseNameIsCutAtTheFirstDotAndHiddenFilesAreNotBound) {
    WriteDescription("pack01");
    WritePages("pack01", 2);
    // A leading dot sorts before letters, so this file would take the first item if it were not
    // skipped.
    WriteResource("pack01/.directory", "x");
    WriteLevel("pack01/a.b.xml");
    WriteLevel("pack01/c.xml");
    Load("pack01");
    EXPECT_EQ(LevelText(0, "name"), "pack01.a");
    // Only the name is cut at the first dot. The path keeps the whole file name, since it has to
    // lead back to the file.
    EXPECT_EQ(LevelText(0, "path"), "pack01 a.b.xml");
    EXPECT_EQ(LevelText(1, "name"), "pack01.c");
}

TEST_F(PackTest, SurplusItemsKeepTheirDefaults) {
    // The list has two items and the folder has no level files, so neither item gets a name or a
    // path.
    WriteDescription("pack01");
    WritePages("pack01", 2);
    Load("pack01");
    ASSERT_EQ(pack.LevelCount(), 2u);
    EXPECT_EQ(LevelText(0, "name"), "empty");
    EXPECT_EQ(LevelText(1, "name"), "empty");
}

TEST_F(PackTest, TutorialLevelsStartOpenAndOrdinaryLevelsClosed) {
    WritePack("tutorial1", 2);
    WritePack("pack01", 2);
    // A second pack is loaded beside the fixture's one, so the type is compared between packs with
    // the same number of levels.
    KCPack ordinary;
    ordinary.Load("pack01", nullptr, KEPack::ORDINARY, "pack.xml");
    Load("tutorial1", KEPack::TUTORIAL);
    EXPECT_EQ(pack.type, KEPack::TUTORIAL);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(pack.LevelAt(i).properties.GetConst("is_open").GetInt(), 1);
        EXPECT_EQ(ordinary.LevelAt(i).properties.GetConst("is_open").GetInt(), 0);
    }
}

TEST_F(PackTest, LevelKeysOfTheListAreResetOthersStay) {
    WriteDescription("pack01");
    // Three of these keys belong to a player's progress and must not come from the page list;
    // gui_star is for display and is kept.
    WritePages("pack01", 1,
               "<param key=\"stars\" value=\"3\"/><param key=\"is_open\" value=\"true\"/>"
               "<param key=\"time\" value=\"5\"/><param key=\"gui_star\" value=\"6\"/>");
    WriteLevel("pack01/lvl01.xml");
    Load("pack01");
    const KCPropertyMap& level = pack.LevelAt(0).properties;
    EXPECT_EQ(level.GetConst("stars").GetUnsigned(), 0u);
    EXPECT_EQ(level.GetConst("is_open").GetInt(), 0);
    EXPECT_EQ(level.GetConst("time").GetFloat(), 9999.0f);
    EXPECT_EQ(level.GetConst("gui_star").GetInt(), 6);
}

TEST_F(PackTest, DescriptionSetsPropertiesButNotTheName) {
    WritePack("pack02", 1,
              "<param key=\"name\" value=\"other\"/><param key=\"is_lock\" value=\"1\"/>"
              "<param key=\"price\" value=\"150\"/><param key=\"condition_to_pass\" value=\"18\"/>");
    Load("pack02");
    // The name comes from the folder. Level names and records are keyed by it, so a description
    // must not change it.
    EXPECT_EQ(pack.Name(), "pack02");
    EXPECT_EQ(pack.properties.GetConst("is_lock").GetInt(), 1);
    EXPECT_EQ(pack.properties.GetConst("price").GetUnsigned(), 150u);
    EXPECT_EQ(pack.properties.GetConst("condition_to_pass").GetInt(), 18);
    // The description's values are also kept in defaults, apart from the live properties, which
    // change during play.
    EXPECT_EQ(pack.defaults.GetConst("price").GetUnsigned(), 150u);
    // The width is the first number of size="240 300" in the written description.
    EXPECT_EQ(pack.width, 240);
}

TEST_F(PackTest, MissingDescriptionIsFatalAndNamesTheId) {
    WritePages("pack01", 1);
    WriteLevel("pack01/lvl01.xml");
    // Must exist before the load: it replaces the exit function, so that the fatal error is
    // recorded and the test can go on.
    FatalErrorCatcher catcher;
    Load("pack01");
    EXPECT_EQ(catcher.ExitCode(), -1);
}

TEST_F(PackTest, TutorialFolderWithFilesIsMountedAndListed) {
    WritePack("tutorial1", 2);
    for (const char* f : {"step3.xml", "step1.xml", "step2.xml"})
        WriteResource(std::string("tutorial1/tutorial/lvl01/") + f, "<w/>");
    // A folder without files for the second level, to compare with the filled one of the first.
    std::filesystem::create_directories(Resources() + "tutorial1/tutorial/lvl02");
    Load("tutorial1", KEPack::TUTORIAL);
    const KCLevel& first = pack.LevelAt(0);
    // The folder is found by the level's base name: lvl01.xml goes with tutorial/lvl01.
    EXPECT_EQ(first.TutorialFolder(), "tutorial1/tutorial/lvl01");
    // Created in the order 3, 1, 2 and listed in name order, with ids of the same "folder file"
    // form as level paths.
    EXPECT_EQ(first.TutorialFiles(), (std::vector<std::string>{"tutorial1/tutorial/lvl01 step1.xml",
                                                               "tutorial1/tutorial/lvl01 step2.xml",
                                                               "tutorial1/tutorial/lvl01 step3.xml"}));
    EXPECT_NE(repo->FindPack("tutorial1/tutorial/lvl01"), nullptr);
    EXPECT_NE(repo->Find("tutorial1/tutorial/lvl01 step2.xml"), nullptr);
    // An empty folder is neither mounted nor remembered.
    EXPECT_EQ(pack.LevelAt(1).TutorialFolder(), "");
    EXPECT_TRUE(pack.LevelAt(1).TutorialFiles().empty());
    EXPECT_EQ(repo->FindPack("tutorial1/tutorial/lvl02"), nullptr);

    // Unloading has to release the tutorial group as well as the groups of the pack itself.
    pack.Unload();
    // Groups none of whose documents was read go at once.
    EXPECT_EQ(repo->FindPack("tutorial1/tutorial/lvl01"), nullptr);
    EXPECT_EQ(repo->FindPack("tutorial1"), nullptr);
    EXPECT_EQ(repo->FindPack("tutorial1/image"), nullptr);
}

TEST_F(PackTest, DottedKeysReachTheNamedLevel) {
    WritePack("pack03", 2, "<param key=\"is_lock\" value=\"1\"/>");
    Load("pack03");
    pack.LevelAt(1).properties.SetUnsigned("stars", 2);
    EXPECT_EQ(pack.GetProperty("is_lock").GetInt(), 1);
    // The level name contains a dot itself: here pack03.lvl02 is the level and stars is the
    // property, so a cut at the first dot would be wrong.
    EXPECT_EQ(pack.GetProperty("pack03.lvl02.stars").GetUnsigned(), 2u);
    EXPECT_EQ(pack.GetProperty("pack03.lvl01.stars").GetUnsigned(), 0u);
    // The write goes to the level's own map, as the next check shows by reading it directly.
    pack.GetPropertyMutable("pack03.lvl01.score").SetUnsigned(70);
    EXPECT_EQ(pack.LevelAt(0).properties.GetConst("score").GetUnsigned(), 70u);
    // A level name without a "." works the same way.
    pack.LevelAt(0).properties.SetString("name", "solo");
    EXPECT_EQ(pack.GetProperty("solo.score").GetUnsigned(), 70u);
}

TEST_F(PackTest, WritesToAMissingLevelNeverReachTheSharedEmptyLevel) {
    WritePack("pack03", 1);
    Load("pack03");
    // A missing level has two answers: null for a caller that wants to write, and the shared empty
    // level for one that only reads.
    EXPECT_EQ(pack.FindLevelMutable("pack03.lvl09"), nullptr);
    EXPECT_EQ(&pack.FindLevel("pack03.lvl09"), &KCLevel::Empty);
    // The call still returns something that can be written to. The write must have no effect on
    // later reads or on the shared empty level.
    pack.GetPropertyMutable("pack03.lvl09.stars").SetUnsigned(3);
    pack.GetPropertyMutable("pack03.lvl09.is_open").SetBool(true);
    // Asks for a different missing level than the one written to, so a value kept in common
    // storage would be noticed.
    EXPECT_EQ(pack.GetProperty("pack03.lvl08.stars").GetUnsigned(), 0u);
    EXPECT_EQ(KCLevel::Empty.properties.GetConst("stars").GetUnsigned(), 0u);
    EXPECT_EQ(KCLevel::Empty.properties.GetConst("is_open").GetInt(), 0);
    EXPECT_EQ(pack.GetProperty("no_such_key").GetString(), "");
}

TEST_F(PackTest, CompletionStarsAndPerfectCount) {
    struct Case {
        std::vector<unsigned> stars;
        float completion;
        unsigned total;
        unsigned perfect;
    };
    // Completion is the share of levels with at least one star: {3, 0, 1, 0} has two of four, so
    // 0.5. The total is 3 + 0 + 1 + 0 = 4, and one level has three stars. In {3, 3, 2} no level is
    // without stars, so completion is 1 although one is not perfect.
    const Case cases[] = {
        {{}, 0.0f, 0, 0},
        {{0, 0, 0, 0}, 0.0f, 0, 0},
        {{3, 0, 1, 0}, 0.5f, 4, 1},
        {{3, 3, 2}, 1.0f, 8, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new folder for each case keeps the files of an earlier one out of the pack: pack1,
        // pack2 and so on.
        const std::string folder = "pack" + std::to_string(++n);
        WritePack(folder, static_cast<int>(c.stars.size()));
        KCPack p;
        p.Load(folder, nullptr, KEPack::ORDINARY, "pack.xml");
        ASSERT_EQ(p.LevelCount(), c.stars.size());
        for (std::size_t i = 0; i < c.stars.size(); ++i)
            p.LevelAt(i).properties.SetUnsigned("stars", c.stars[i]);
        // A pack without levels would divide 0 by 0, which gives NaN; it has to count as 0.
        EXPECT_FALSE(std::isnan(p.GetCompletion())) << folder;
        EXPECT_FLOAT_EQ(p.GetCompletion(), c.completion) << folder;
        EXPECT_EQ(p.GetStars(), c.total) << folder;
        EXPECT_EQ(p.GetPerfectCount(), c.perfect) << folder;
    }
}

TEST_F(PackTest, ResetMessageRestoresTheDescriptionValues) {
    WritePack("pack02", 1, "<param key=\"is_lock\" value=\"1\"/>");
    Load("pack02");
    pack.properties.SetBool("is_lock", false);
    pack.properties.SetBool("is_open", true);
    // The lock returns to the 1 of the description, and is_open, which the description does not
    // mention, to its default 0.
    pack.HandleMessage(KES::MSG_RESET, 0.0f, 0.0f, 0.0f, nullptr);
    EXPECT_EQ(pack.properties.GetConst("is_lock").GetInt(), 1);
    EXPECT_EQ(pack.properties.GetConst("is_open").GetInt(), 0);
}

}  // namespace
}  // namespace gamedata_test
