/*
 * Checks how KCPackStore finds packs on disk, lays a player's records over them, writes them back,
 * and keeps a current pack and level. A test writes its folders before LoadAll, because a loaded
 * store refuses to load again. ApplyProgress and StoreProgress are exercised with RecordPlayer,
 * two plain maps keyed by pack name and by "pack.level" name. Results are read from the property
 * maps of the packs and levels that the store hands out by reference.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "game/data/pack_store.h"
#include "pack_fixture.h"

namespace gamedata_test {
namespace {

class PackStoreTest : public PackFixture {
protected:
    // The assertion returns from this helper only. When the load fails the test is marked as
    // failed, but its body goes on.
    void LoadAll() { ASSERT_TRUE(store.LoadAll(nullptr, "pack.xml")); }
    static const KCPropertyMap& Level(KCPack& pack, std::size_t i) { return pack.LevelAt(i).properties; }
    static int Int(const KCPropertyMap& map, const char* key) { return map.GetConst(key).GetInt(); }

    // pack01 open, pack02 locked and tutorial1, loaded.
    void LoadThreePacks(int pack01Levels, int pack02Levels, int tutorialLevels) {
        WritePack("pack01", pack01Levels);
        // The lock comes from the pack's own description, so it belongs to the loaded state that a
        // reset returns to.
        WritePack("pack02", pack02Levels, "<param key=\"is_lock\" value=\"1\"/>");
        WritePack("tutorial1", tutorialLevels);
        LoadAll();
    }

    KCPackStore store;
};

// Joins name and place, so one comparison checks both order and numbering: the first ordinary pack
// reads "pack01#1".
std::vector<std::string> Names(const KCPackStore::PackList& list) {
    std::vector<std::string> names;
    for (const KCPack& pack : list)
        names.push_back(pack.Name() + "#" + pack.properties.GetConst("number").GetString());
    return names;
}

TEST_F(PackStoreTest, FindsPacksByPrefixInNameOrder) {
    // Created out of name order on purpose. "images" has neither prefix and "Pack03" differs in
    // case, so neither may appear in a list.
    for (const char* folder : {"tutorialpack", "pack02", "images", "tutorial1", "pack01", "Pack03"})
        WritePack(folder, 1);
    // The name has the right prefix, but it is a file and not a folder, so it must not become a
    // pack.
    WriteResource("pack09.xml", "<not_a_folder/>");
    LoadAll();
    EXPECT_EQ(Names(store.GetPacks(KEPack::ORDINARY)), (std::vector<std::string>{"pack01#1", "pack02#2"}));
    // Numbers start again at 1 for the tutorial list; they do not continue after the ordinary
    // packs.
    EXPECT_EQ(Names(store.GetPacks(KEPack::TUTORIAL)),
              (std::vector<std::string>{"tutorial1#1", "tutorialpack#2"}));
    EXPECT_EQ(store.GetPacks(KEPack::TUTORIAL)[1].type, KEPack::TUTORIAL);
    EXPECT_TRUE(store.IsLoaded());

    // A second load changes nothing.
    WritePack("pack00", 1);
    // pack00 would sort before pack01 and make the list three long. The refused load leaves the
    // two packs found earlier.
    EXPECT_FALSE(store.LoadAll(nullptr, "pack.xml"));
    EXPECT_EQ(store.GetPacks(KEPack::ORDINARY).size(), 2u);
}

TEST_F(PackStoreTest, UnloadAllForgetsThePacksOnce) {
    WritePack("pack01", 1);
    // With nothing loaded there is nothing to unload, which the return value reports; the same
    // holds after the first successful unload.
    EXPECT_FALSE(store.UnloadAll());
    LoadAll();
    store.SelectPack("pack01");
    EXPECT_TRUE(store.UnloadAll());
    EXPECT_TRUE(store.GetPacks(KEPack::ORDINARY).empty());
    EXPECT_EQ(store.CurrentPack(), nullptr);
    // Unloading also takes the pack's group out of the repository, not just out of the store's own
    // lists.
    EXPECT_EQ(repo->FindPack("pack01"), nullptr);
    EXPECT_FALSE(store.IsLoaded());
    EXPECT_FALSE(store.UnloadAll());
}

TEST_F(PackStoreTest, PlayerWithoutRecordsGetsTheLoadedState) {
    LoadThreePacks(3, 2, 2);
    KCPack& pack01 = store.GetPacks(KEPack::ORDINARY)[0];
    // Both values are set after loading, so the checks below can tell a key that the reset covers
    // (stars) from one that it leaves alone (play_count).
    pack01.LevelAt(0).properties.SetUnsigned("stars", 3);
    pack01.LevelAt(0).properties.SetUnsigned("play_count", 4);
    store.ApplyProgress(RecordPlayer{});
    for (KCPack& pack : store.GetPacks(KEPack::ORDINARY)) {
        for (std::size_t i = 0; i < pack.LevelCount(); ++i) {
            EXPECT_EQ(Int(Level(pack, i), "is_open"), 0) << pack.Name();
            EXPECT_EQ(Int(Level(pack, i), "stars"), 0) << pack.Name();
            EXPECT_EQ(Int(Level(pack, i), "score"), 0) << pack.Name();
        }
        // No ordinary level is open, so the pack is not open either.
        EXPECT_EQ(Int(pack.properties, "is_open"), 0) << pack.Name();
    }
    KCPack& tutorial = store.GetPacks(KEPack::TUTORIAL)[0];
    // Tutorial levels are open in the loaded state, and an empty player must not close them.
    EXPECT_EQ(Int(Level(tutorial, 1), "is_open"), 1);
    EXPECT_EQ(Int(tutorial.properties, "is_open"), 1);
    EXPECT_EQ(Int(store.GetPacks(KEPack::ORDINARY)[1].properties, "is_lock"), 1);
    // Not part of the progress.
    EXPECT_EQ(Int(Level(pack01, 0), "play_count"), 4);
    EXPECT_EQ(Level(pack01, 0).GetConst("path").GetString(), "pack01 lvl01.xml");
    // The place among the packs survives the reset to the loaded state.
    EXPECT_EQ(Int(store.GetPacks(KEPack::ORDINARY)[1].properties, "number"), 2);
}

TEST_F(PackStoreTest, RecordsOpenLevelsAndThePack) {
    WritePack("pack01", 3);
    WritePack("pack02", 2, "<param key=\"is_lock\" value=\"1\"/>");
    LoadAll();
    RecordPlayer player;
    // Only the third level has a record. Its values are texts, which the typed getters below
    // convert.
    player.levels["pack01.lvl03"] =
        MakeRecord({{"is_open", "1"}, {"stars", "2"}, {"score", "340"}, {"time", "41.5"}});
    player.packs["pack02"] = MakeRecord({{"is_lock", "0"}});
    store.ApplyProgress(player);
    KCPack& pack01 = store.GetPacks(KEPack::ORDINARY)[0];
    // Opening lvl03 does not open the levels before it.
    EXPECT_EQ(Int(Level(pack01, 0), "is_open"), 0);
    EXPECT_EQ(Int(Level(pack01, 2), "is_open"), 1);
    EXPECT_EQ(Level(pack01, 2).GetConst("stars").GetUnsigned(), 2u);
    EXPECT_EQ(Level(pack01, 2).GetConst("score").GetUnsigned(), 340u);
    EXPECT_FLOAT_EQ(Level(pack01, 2).GetConst("time").GetFloat(), 41.5f);
    // pack01 has no pack record here; one open level is enough to open the pack.
    EXPECT_EQ(Int(pack01.properties, "is_open"), 1);
    // The record's 0 replaces the 1 from the pack's description.
    EXPECT_EQ(Int(store.GetPacks(KEPack::ORDINARY)[1].properties, "is_lock"), 0);
    EXPECT_EQ(store.GetStars(), 2u);
}

TEST_F(PackStoreTest, IncompleteRecordsKeepTheLoadedValues) {
    LoadThreePacks(2, 1, 1);
    RecordPlayer player;
    player.levels["pack01.lvl01"] = MakeRecord({{"is_open", "1"}});  // as a player template may give it
    player.levels["tutorial1.lvl01"] = MakeRecord({{"stars", "1"}});
    // The record exists but says nothing about the lock, which is the case that must not read as
    // unlocked.
    player.packs["pack02"] = MakeRecord({{"price", "5"}});
    store.ApplyProgress(player);
    KCPack& pack01 = store.GetPacks(KEPack::ORDINARY)[0];
    EXPECT_EQ(Int(Level(pack01, 0), "is_open"), 1);
    EXPECT_EQ(Int(Level(pack01, 0), "stars"), 0);
    // A missing time stays at the marker NO_TIME. Read as 0 it would look like a best time that
    // cannot be beaten.
    EXPECT_EQ(Level(pack01, 0).GetConst("time").GetFloat(), KCLevel::NO_TIME);
    // A pack record without its lock does not unlock the pack.
    EXPECT_EQ(Int(store.GetPacks(KEPack::ORDINARY)[1].properties, "is_lock"), 1);
    // A tutorial level stays open when its record does not say otherwise.
    EXPECT_EQ(Int(Level(store.GetPacks(KEPack::TUTORIAL)[0], 0), "is_open"), 1);
}

TEST_F(PackStoreTest, StoredProgressAppliesBackUnchanged) {
    LoadThreePacks(2, 2, 1);
    KCPack& pack01 = store.GetPacks(KEPack::ORDINARY)[0];
    KCPack& pack02 = store.GetPacks(KEPack::ORDINARY)[1];
    pack01.LevelAt(0).properties.SetBool("is_open", true);
    pack01.LevelAt(0).properties.SetUnsigned("stars", 3);
    pack01.LevelAt(0).properties.SetUnsigned("score", 120);
    pack01.LevelAt(0).properties.SetFloat("time", 95.5f);
    pack01.LevelAt(1).properties.SetBool("is_open", true);
    pack02.properties.SetBool("is_lock", false);

    RecordPlayer player;
    player.levels["pack09.lvl01"] = MakeRecord({{"stars", "3"}});  // a pack no longer shipped
    store.StoreProgress(&player);
    EXPECT_EQ(player.packs.size(), 3u);
    // Two levels of pack01, two of pack02 and one of tutorial1 are added to the record already
    // there: 2 + 2 + 1 + 1 = 6.
    EXPECT_EQ(player.levels.size(), 6u);
    // Storing adds or replaces the records of loaded levels and leaves others in place, so
    // progress in an absent pack is kept.
    EXPECT_EQ(player.levels["pack09.lvl01"].GetConst("stars").GetInt(), 3);
    std::vector<std::string> keys;
    for (const auto& [key, value] : player.levels["pack01.lvl01"]) keys.push_back(key);
    // Exactly the four progress keys are written. Others on the level, such as path and number,
    // stay out of the player's record.
    EXPECT_EQ(keys, (std::vector<std::string>{"is_open", "score", "stars", "time"}));

    // Reset everything as a restart would, then apply the records.
    pack01.LevelAt(0).properties.SetFloat("time", KCLevel::NO_TIME);
    // An empty player first brings back the loaded state, so the values checked below can come
    // only from the stored records.
    store.ApplyProgress(RecordPlayer{});
    store.ApplyProgress(player);
    EXPECT_EQ(Int(Level(pack01, 0), "is_open"), 1);
    EXPECT_EQ(Int(Level(pack01, 0), "stars"), 3);
    EXPECT_EQ(Int(Level(pack01, 0), "score"), 120);
    EXPECT_FLOAT_EQ(Level(pack01, 0).GetConst("time").GetFloat(), 95.5f);
    EXPECT_EQ(Int(Level(pack01, 1), "is_open"), 1);
    EXPECT_EQ(Int(pack02.properties, "is_lock"), 0);
    // The lock and the open state are separate: pack02 is unlocked, but none of its levels is
    // open.
    EXPECT_EQ(Int(pack02.properties, "is_open"), 0);

    // A second save writes the same records.
    RecordPlayer again = player;
    store.StoreProgress(&again);
    EXPECT_FLOAT_EQ(again.levels["pack01.lvl01"].GetConst("time").GetFloat(), 95.5f);
    EXPECT_EQ(again.packs["pack02"].GetConst("is_lock").GetInt(), 0);
}

TEST_F(PackStoreTest, SwitchingPlayersDoesNotCarryProgressOver) {
    WritePack("pack01", 2);
    LoadAll();
    RecordPlayer a;
    a.levels["pack01.lvl01"] = MakeRecord({{"is_open", "1"}, {"stars", "3"}, {"score", "9"}, {"time", "30"}});
    store.ApplyProgress(a);
    RecordPlayer b;
    store.ApplyProgress(b);
    // Player b had no records, so this writes the state that the store holds after b was applied.
    // Anything left over from a would show up in b's records.
    store.StoreProgress(&b);
    EXPECT_EQ(b.levels["pack01.lvl01"].GetConst("stars").GetInt(), 0);
    EXPECT_EQ(b.levels["pack01.lvl01"].GetConst("time").GetFloat(), KCLevel::NO_TIME);
    EXPECT_FLOAT_EQ(a.levels["pack01.lvl01"].GetConst("time").GetFloat(), 30.0f);
    // The template argument has to be spelled out, because no player type can be deduced from
    // nullptr.
    store.StoreProgress<RecordPlayer>(nullptr);  // nothing to write into
}

TEST_F(PackStoreTest, SelectPackAndLevel) {
    WritePack("pack01", 2);
    WritePack("pack02", 1);
    WritePack("tutorial1", 2);
    LoadAll();
    KCPack* pack02 = store.SelectPack("pack02");
    ASSERT_NE(pack02, nullptr);
    EXPECT_EQ(pack02->Name(), "pack02");
    EXPECT_EQ(store.SelectPack("tutorial1"), &store.GetPacks(KEPack::TUTORIAL)[0]);
    EXPECT_EQ(store.SelectPack("pack07"), nullptr);
    // The failed selection of pack07 also cleared the earlier one of tutorial1. SelectLevel
    // behaves differently, as the loop below shows.
    EXPECT_EQ(store.CurrentPack(), nullptr);

    // Selecting a level by its full name selects its pack as well.
    ASSERT_TRUE(store.SelectLevel("tutorial1.lvl02"));
    KCPack& tutorial = store.GetPacks(KEPack::TUTORIAL)[0];
    EXPECT_EQ(store.CurrentPack(), &tutorial);
    EXPECT_EQ(tutorial.currentLevel, &tutorial.LevelAt(1));

    // Unknown packs and levels change nothing.
    for (const char* name : {"pack07.lvl01", "pack01.lvl09", "", "tutorial1"}) {
        // The names cover an unknown pack, an unknown level in a known pack, an empty name and a
        // pack name without a level.
        EXPECT_FALSE(store.SelectLevel(name)) << name;
        EXPECT_EQ(store.CurrentPack(), &tutorial) << name;
        EXPECT_EQ(tutorial.currentLevel, &tutorial.LevelAt(1)) << name;
    }
}

TEST_F(PackStoreTest, NextPackWithinTheCurrentType) {
    WritePack("pack01", 1);
    WritePack("pack02", 1);
    WritePack("tutorial1", 1);
    LoadAll();
    EXPECT_FALSE(store.HasNextPack());  // nothing selected
    store.SelectPack("pack01");
    ASSERT_TRUE(store.HasNextPack());
    EXPECT_EQ(store.GetNextPack().Name(), "pack02");
    // The mutable getter returns the element in the store's own list, so a caller can change the
    // next pack in place.
    EXPECT_EQ(store.GetNextPackMutable(), &store.GetPacks(KEPack::ORDINARY)[1]);
    store.SelectPack("pack02");
    EXPECT_FALSE(store.HasNextPack());
    // Without a next pack the read-only getter returns the shared empty pack and the mutable one
    // returns null, so that shared object cannot be written to by this route.
    EXPECT_EQ(&store.GetNextPack(), &KCPack::Empty);
    EXPECT_EQ(store.GetNextPackMutable(), nullptr);
    store.SelectPack("tutorial1");
    // It is the only tutorial pack, and the search does not move on to the ordinary ones.
    EXPECT_FALSE(store.HasNextPack());
}

TEST_F(PackStoreTest, StarTotalsCountOrdinaryPacksOnly) {
    WritePack("pack01", 2);
    WritePack("pack02", 1);
    WritePack("tutorial1", 1);
    LoadAll();
    store.GetPacks(KEPack::ORDINARY)[0].LevelAt(0).properties.SetUnsigned("stars", 3);
    store.GetPacks(KEPack::ORDINARY)[0].LevelAt(1).properties.SetUnsigned("stars", 1);
    store.GetPacks(KEPack::ORDINARY)[1].LevelAt(0).properties.SetUnsigned("stars", 3);
    store.GetPacks(KEPack::TUTORIAL)[0].LevelAt(0).properties.SetUnsigned("stars", 3);
    // The ordinary levels give 3 + 1 + 3 = 7, and two of them have three stars. The three stars of
    // the tutorial level count in neither total.
    EXPECT_EQ(store.GetStars(), 7u);
    EXPECT_EQ(store.GetPerfectCount(), 2u);
    // The lookup stays within the type asked for, so a pack that is loaded under another type is
    // not found.
    EXPECT_EQ(store.FindPack("tutorial1", KEPack::ORDINARY), nullptr);
    EXPECT_EQ(store.HasPack("tutorial1", KEPack::TUTORIAL), &store.GetPacks(KEPack::TUTORIAL)[0]);
}

}  // namespace
}  // namespace gamedata_test
