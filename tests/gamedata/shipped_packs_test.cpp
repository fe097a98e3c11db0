// The packs the game ships, loaded from a copy of the checkout's Resources as the game loads them.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/repository.h"
#include "game/data/game_player.h"
#include "game/data/pack_store.h"
#include "pack_fixture.h"

namespace fs = std::filesystem;

namespace gamedata_test {
namespace {

// Compares the shipped pack data with tables of expected values, then plays progress through those
// packs: a won level, collected stars, a purchase, and a save followed by a reload. The fixture
// copies the pack folders, loads them into one store and applies a new profile before a test body
// runs. Tests then change packs directly in the store, write the state to a player and apply it
// again. A change to the number of packs, their levels, prices or star conditions has to be
// matched in the tables, and several tests also name packs and totals directly.
struct ShippedPack {
    const char* name;
    std::size_t levels;
    int isLock;
    unsigned price;
    int conditionToPass;
};

// Ordinary packs in play order, then the tutorial.
const ShippedPack kOrdinary[] = {
    {"pack01", 13, 0, 0, 0},     {"pack02", 13, 1, 150, 18},  {"pack03", 13, 1, 250, 36},
    {"pack04", 12, 1, 300, 54},  {"pack05", 12, 1, 400, 72},  {"pack06", 12, 1, 500, 90},
    {"pack07", 12, 1, 600, 108}, {"pack08", 12, 1, 800, 126},
};
// Kept out of the ordinary table because the store lists it under its own type, where numbering
// starts again at 1.
const ShippedPack kTutorial = {"tutorial1", 6, 0, 0, 0};

class ShippedPacksTest : public PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        const fs::path shipped = fs::path(KES_SOURCE_DIR) / "Resources";
        for (const auto& entry : fs::directory_iterator(shipped)) {
            const std::string name = entry.path().filename().string();
            // Only pack folders are copied, so a test that needs any other resource must copy and
            // load it itself. The copy has no overwrite option and throws if a file is already in
            // the target.
            if (entry.is_directory() && (name.starts_with("pack") || name.starts_with("tutorial")))
                fs::copy(entry.path(), fs::path(Resources()) / name, fs::copy_options::recursive);
        }
        // A fatal failure here ends SetUp and makes gtest skip the test body, so no test runs on a
        // half-loaded store.
        ASSERT_TRUE(store.LoadAll(nullptr, "pack.xml"));
        // A new profile: the player template opens the first ordinary level.
        fresh.levels["pack01.lvl01"] = MakeRecord({{"is_open", "1"}, {"stars", "0"}, {"score", "0"}});
        store.ApplyProgress(fresh);
    }

    // The index starts at 0 while pack names start at 1, so Ordinary(2) is pack03. The reference
    // leads into the store, and writes through it are seen by later store calls.
    KCPack& Ordinary(std::size_t i) { return store.GetPacks(KEPack::ORDINARY)[i]; }
    static int Int(const KCPropertyMap& map, const char* key) { return map.GetConst(key).GetInt(); }

    // What a won level or a purchase does to the pack it opens.
    static void OpenPack(KCPack& pack) {
        // Both flags have to change, because OpenPacks counts a pack only when it is open and not
        // locked. Just the first level is opened; the others keep their state.
        pack.properties.SetBool("is_open", true);
        pack.properties.SetBool("is_lock", false);
        pack.LevelAt(0).properties.SetBool("is_open", true);
    }

    // Saves into the player and reloads as after a restart.
    void SaveAndRestart(RecordPlayer& player) {
        // The order matters: the state is written to the player first, then an empty player is
        // applied so that later checks don't merely read values still sitting in the store, and
        // only then is the saved player applied.
        store.StoreProgress(&player);
        store.ApplyProgress(RecordPlayer{});
        store.ApplyProgress(player);
    }

    // Gives names in the store's order, so tests compare the whole list and also notice a pack
    // that opened by mistake. The tutorial is not included.
    std::vector<std::string> OpenPacks() {
        std::vector<std::string> open;
        for (const KCPack& pack : store.GetPacks(KEPack::ORDINARY))
            if (Int(pack.properties, "is_open") && !Int(pack.properties, "is_lock"))
                open.push_back(pack.Name());
        return open;
    }

    KCPackStore store;
    RecordPlayer fresh;
};

void ExpectPack(const KCPack& pack, const ShippedPack& want, unsigned number) {
    SCOPED_TRACE(want.name);
    EXPECT_EQ(pack.Name(), want.name);
    // Pack numbers start at 1, so callers pass the table index plus one.
    EXPECT_EQ(pack.properties.GetConst("number").GetUnsigned(), number);
    EXPECT_EQ(pack.properties.GetConst("is_lock").GetInt(), want.isLock);
    EXPECT_EQ(pack.properties.GetConst("price").GetUnsigned(), want.price);
    EXPECT_EQ(pack.properties.GetConst("condition_to_pass").GetInt(), want.conditionToPass);
    EXPECT_EQ(pack.properties.GetConst("title").GetString(), std::string("pack_txt_") + want.name);
    // A wrong count returns from this function only; the caller still goes on to the next pack.
    ASSERT_EQ(pack.LevelCount(), want.levels);
    for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
        const KCPropertyMap& level = pack.LevelAt(i).properties;
        // Level numbers are padded to two digits: i = 8 gives lvl09 and i = 9 gives lvl10.
        const std::string file = (i < 9 ? "lvl0" : "lvl") + std::to_string(i + 1);
        EXPECT_EQ(level.GetConst("name").GetString(), std::string(want.name) + "." + file);
        // The name joins folder and file with a dot and serves as the progress key, while the path
        // joins them with a space, the form the repository is asked for.
        EXPECT_EQ(level.GetConst("path").GetString(), std::string(want.name) + " " + file + ".xml");
        EXPECT_EQ(level.GetConst("number").GetInt(), static_cast<int>(i) + 1);
        EXPECT_TRUE(level.GetConst("title").GetString().starts_with("level_txt_")) << file;
    }
}

TEST_F(ShippedPacksTest, OrderNumbersLevelsAndUnlockRules) {
    // Must be fatal, since the loop below indexes the store by the table's size.
    ASSERT_EQ(store.GetPacks(KEPack::ORDINARY).size(), std::size(kOrdinary));
    for (std::size_t i = 0; i < std::size(kOrdinary); ++i) ExpectPack(Ordinary(i), kOrdinary[i], i + 1);
    ASSERT_EQ(store.GetPacks(KEPack::TUTORIAL).size(), 1u);
    ExpectPack(store.GetPacks(KEPack::TUTORIAL)[0], kTutorial, 1);
}

TEST_F(ShippedPacksTest, EveryLevelPathLoadsAsALevelFileThroughTheRepository) {
    for (auto type : {KEPack::ORDINARY, KEPack::TUTORIAL}) {
        for (KCPack& pack : store.GetPacks(type)) {
            for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
                const std::string path = pack.LevelAt(i).properties.GetConst("path").GetString();
                pugi::xml_document* document = KES::AcquireXmlResource(path);
                ASSERT_NE(document, nullptr) << path;
                const pugi::xml_node root = document->document_element();
                KES::KS_POINT grid;
                EXPECT_TRUE(grid.Parse(root.child("settings").attribute("grid").value())) << path;
                // pugixml returns an empty node for a missing child, so a file without gElements
                // counts 0 cells here instead of crashing.
                const auto cells = std::distance(root.child("gElements").children().begin(),
                                                 root.child("gElements").children().end());
                // Every grid cell needs its own element: a grid of 8 by 9 would need 72.
                EXPECT_EQ(cells, grid.x * grid.y) << path;
                KES::ReleaseXmlResource(document);
            }
        }
    }
}

TEST_F(ShippedPacksTest, NewPlayerOpensTheTutorialAndTheFirstLevelOnly) {
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01"}));
    EXPECT_EQ(Int(Ordinary(0).LevelAt(0).properties, "is_open"), 1);
    EXPECT_EQ(Int(Ordinary(0).LevelAt(1).properties, "is_open"), 0);
    const KCPack& tutorial = store.GetPacks(KEPack::TUTORIAL)[0];
    // The profile has no record for the tutorial, so its open state comes from the loaded packs.
    EXPECT_EQ(Int(tutorial.properties, "is_open"), 1);
    for (std::size_t i = 0; i < tutorial.LevelCount(); ++i)
        EXPECT_EQ(Int(tutorial.LevelAt(i).properties, "is_open"), 1);
    EXPECT_EQ(store.GetStars(), 0u);
}

TEST_F(ShippedPacksTest, ProgressKeysAreThePackFoldersAndLevelNames) {
    RecordPlayer player;
    store.StoreProgress(&player);
    // Adds up to 6 + 99 = 105 level records, beside 8 + 1 = 9 pack records.
    std::size_t levels = kTutorial.levels;
    for (const ShippedPack& p : kOrdinary) levels += p.levels;
    EXPECT_EQ(player.packs.size(), std::size(kOrdinary) + 1);
    EXPECT_EQ(player.levels.size(), levels);
    EXPECT_TRUE(player.packs.count("pack08"));
    EXPECT_TRUE(player.levels.count("pack08.lvl12"));
    EXPECT_TRUE(player.levels.count("tutorial1.lvl06"));
    // Indexing with [] would insert a missing key, so the sizes are checked before this.
    EXPECT_EQ(player.packs["pack02"].GetConst("is_lock").GetInt(), 1);
}

TEST_F(ShippedPacksTest, FinishingAPackOpensTheNextOne) {
    // The last level of pack01 is won: the next pack of the list opens.
    ASSERT_TRUE(store.SelectLevel("pack01.lvl13"));
    KCLevel& last = *store.CurrentPack()->currentLevel;
    last.properties.SetUnsigned("stars", 3);
    // Confirms that level 13 really is the last of 13, which is the case where the next pack
    // opens.
    ASSERT_EQ(static_cast<std::size_t>(last.properties.GetConst("number").GetInt()),
              store.CurrentPack()->LevelCount());
    ASSERT_TRUE(store.HasNextPack());
    // The next pack is counted from the current one, so SelectLevel has to come first.
    KCPack* next = store.GetNextPackMutable();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name(), "pack02");
    OpenPack(*next);

    RecordPlayer player = fresh;
    SaveAndRestart(player);
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01", "pack02"}));
    EXPECT_EQ(Int(Ordinary(1).LevelAt(0).properties, "is_open"), 1);
    EXPECT_EQ(store.GetStars(), 3u);

    // The last ordinary pack has none after it.
    ASSERT_TRUE(store.SelectLevel("pack08.lvl12"));
    EXPECT_FALSE(store.HasNextPack());
    EXPECT_EQ(store.GetNextPackMutable(), nullptr);
}

TEST_F(ShippedPacksTest, StarsOpenEveryPackWhoseConditionTheyMeet) {
    // 18 stars: three each on six levels of pack01.
    for (std::size_t i = 0; i < 6; ++i) Ordinary(0).LevelAt(i).properties.SetUnsigned("stars", 3);
    const unsigned total = store.GetStars();
    ASSERT_EQ(total, 18u);
    // With 18 stars, pack01 (0) and pack02 (18) qualify, while pack03 needs 36 and stays locked.
    for (KCPack& pack : store.GetPacks(KEPack::ORDINARY))
        if (pack.properties.GetConst("condition_to_pass").GetUnsigned() <= total) OpenPack(pack);

    RecordPlayer player = fresh;
    SaveAndRestart(player);
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01", "pack02"}));
    EXPECT_EQ(store.GetPerfectCount(), 6u);
    EXPECT_EQ(Int(Ordinary(2).properties, "is_lock"), 1);
}

TEST_F(ShippedPacksTest, ABoughtPackStaysOpen) {
    KCPack* pack05 = store.SelectPack("pack05");
    ASSERT_NE(pack05, nullptr);
    EXPECT_EQ(pack05->properties.GetConst("price").GetUnsigned(), 400u);
    // No stars are set here, so pack05 opens without its condition of 72 being met, and the packs
    // before it stay locked.
    OpenPack(*pack05);

    RecordPlayer player = fresh;
    SaveAndRestart(player);
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01", "pack05"}));
    EXPECT_EQ(player.packs["pack05"].GetConst("is_lock").GetInt(), 0);
    EXPECT_EQ(Int(Ordinary(4).LevelAt(0).properties, "is_open"), 1);
    EXPECT_EQ(Int(Ordinary(4).LevelAt(1).properties, "is_open"), 0);
}

TEST_F(ShippedPacksTest, PlayerTemplateProgressSurvivesTheSavedPlayersFile) {
    const std::string folder = "data/share/main/other";
    fs::create_directories(fs::path(Resources()) / folder);
    fs::copy_file(fs::path(KES_SOURCE_DIR) / "Resources" / folder / "player.xml",
                  fs::path(Resources()) / folder / "player.xml");
    // The fixture loads only packs, so this folder has to be loaded before its file can be
    // acquired by path.
    ASSERT_EQ(KES::LoadResources(folder.c_str()), 1);
    pugi::xml_document* document = KES::AcquireXmlResource(folder + " player.xml");
    ASSERT_NE(document, nullptr);
    gcPlayer player;
    player.LoadXml(document->document_element());
    KES::ReleaseXmlResource(document);

    store.ApplyProgress(player);
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01"}));
    EXPECT_EQ(Int(Ordinary(0).LevelAt(0).properties, "is_open"), 1);
    EXPECT_EQ(Int(Ordinary(0).LevelAt(1).properties, "is_open"), 0);

    // Win the first level and buy pack03, save into the profile's XML and read it back.
    KCPropertyMap& first = Ordinary(0).LevelAt(0).properties;
    first.SetUnsigned("stars", 2);
    // 61.25 has an exact binary value, so rounding of the input can't blur the comparison after
    // the trip through XML.
    first.SetFloat("time", 61.25f);
    Ordinary(0).LevelAt(1).properties.SetBool("is_open", true);
    OpenPack(Ordinary(2));
    store.StoreProgress(&player);
    pugi::xml_document saved;
    player.SaveXml(saved.append_child("player"));
    gcPlayer reloaded;
    reloaded.LoadXml(saved.document_element());

    // Clears the store as SaveAndRestart does, but the progress applied next has passed through
    // XML.
    store.ApplyProgress(RecordPlayer{});
    store.ApplyProgress(reloaded);
    EXPECT_EQ(OpenPacks(), (std::vector<std::string>{"pack01", "pack03"}));
    // The reference taken before the reload is read again here, so this relies on ApplyProgress
    // updating the level's properties in place.
    EXPECT_EQ(Int(first, "stars"), 2);
    EXPECT_FLOAT_EQ(first.GetConst("time").GetFloat(), 61.25f);
    EXPECT_EQ(Int(Ordinary(0).LevelAt(1).properties, "is_open"), 1);
    // pack02 lies between two open packs and must stay locked, since buying pack03 opens that pack
    // alone.
    EXPECT_EQ(Int(Ordinary(1).properties, "is_lock"), 1);
}

}  // namespace
}  // namespace gamedata_test
