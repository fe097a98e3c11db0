// The store catalogue, trophies, leaderboard ids and ad setup that ship under Resources.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/events.h"
#include "engine/core/property_map.h"
#include "game/data/ads.h"
#include "game/data/leaderboards.h"
#include "game/data/store.h"
#include "game/data/trophy.h"

using KES::G_TROPHY;

namespace {

// Ends in a slash because the tests append bare file names such as trophies.xml.
const std::string kOther = std::string(KES_SOURCE_DIR) + "/Resources/data/share/main/other/";

// Reports a failed parse with EXPECT, since ASSERT can't be used in a function that returns a
// value. The document comes back either way, so callers check the element they need before going
// on.
pugi::xml_document LoadShipped(const std::string& path) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_file(path.c_str());
    EXPECT_TRUE(result) << path << ": " << result.description();
    return doc;
}

// The keys of a language's strings.xml (first cell of each row).
std::set<std::string> StringKeys(const std::string& language) {
    const pugi::xml_document doc =
        LoadShipped(std::string(KES_SOURCE_DIR) + "/Resources/data/" + language + "/strings.xml");
    std::set<std::string> keys;
    // Matching on local-name() finds the elements with or without a namespace prefix, so both Row
    // and ss:Row count. A plain //Row would miss prefixed ones.
    for (const pugi::xpath_node& row : doc.select_nodes("//*[local-name()='Row']")) {
        // Takes the first Data anywhere below the row, which is the key cell. Rows without one are
        // skipped, and the set folds repeated keys into one.
        const pugi::xpath_node data = row.node().select_node(".//*[local-name()='Data']");
        if (data) keys.insert(data.node().child_value());
    }
    return keys;
}

// The names serve twice: as keys of the completion map and as the middle of the trophy names.
// Their order is also the order of the reports, which the tests compare element by element.
std::vector<std::string> OrdinaryPacks() {
    return {"pack01", "pack02", "pack03", "pack04", "pack05", "pack06", "pack07", "pack08"};
}

// Runs the shipped trophies through a real manager, dispatcher and listener. ReportAll returns
// what UpdateTrophy claimed to unlock, while events collects what the listener was told, so a test
// can hold the two against each other.
class ShippedTrophies : public ::testing::Test {
protected:
    void SetUp() override {
        document = LoadShipped(kOther + "trophies.xml");
        ASSERT_TRUE(trophies.LoadTrophies(document.child("trophies")));
        trophies.dispatcher = &dispatcher;
        // The lambda captures nothing and gets the fixture back through the void pointer passed as
        // this. It stores the name rather than the pointer, so events compares directly with the
        // list from ReportAll.
        listener.SubscribeTrophy<G_TROPHY>(EV_TROPHY_UPDATED, this, [](void* self, G_TROPHY* trophy) {
            static_cast<ShippedTrophies*>(self)->events.push_back(trophy->name);
        });
        dispatcher.AddListener(&listener);
    }

    // One report per trophy the game checks, from a player's statistics and counts, in the order
    // of the check after a change of player. Returns the names unlocked by this pass.
    std::vector<std::string> ReportAll(const KCPropertyMap& statistics,
                                       const std::map<std::string, float>& completion, unsigned perfectLevels,
                                       int lives, bool passedTutorial) {
        std::vector<std::string> unlocked;
        G_TROPHY::VALUE value;  // one record through the pass, as the game does
        // UpdateTrophy is true only for the report that unlocks, so trophies already held never
        // enter the list. Only the value members change between reports; the name stays empty, as
        // the shipped conditions require.
        auto report = [&](const std::string& name) {
            if (trophies.UpdateTrophy(name, value)) unlocked.push_back(name);
        };
        for (const std::string& pack : OrdinaryPacks()) {
            // A pack absent from the map counts as 0 completed, so callers list only the packs a
            // player has begun.
            const auto it = completion.find(pack);
            value.f = it == completion.end() ? 0.0f : it->second;
            report("achievements_txt_" + pack + "_name");
        }
        value.b = passedTutorial;
        report("achievements_txt_training01_name");
        value.u = statistics.GetConst("without_hint_in_row_max").GetUnsigned();
        report("achievements_txt_hints01_no_name");
        value.u = statistics.GetConst("without_error_in_row_max").GetUnsigned();
        report("achievements_txt_noerrors01_name");
        value.u = statistics.GetConst("hint_use").GetUnsigned();
        report("achievements_txt_hints01_name");
        value.f = statistics.GetConst("level_time_min").GetFloat();
        report("achievements_txt_intime01_name");
        value.i = lives;
        report("achievements_txt_lives01_buy_name");
        // One value serves all three star trophies, so a single pass can grant several tiers. With
        // 45 perfect levels the first two unlock and the third stays locked.
        value.u = perfectLevels;
        for (const char* n : {"01", "02", "03"}) report(std::string("achievements_txt_stars") + n + "_name");
        value.u = statistics.GetConst("money_max").GetUnsigned();
        for (const char* n : {"01", "02", "03"})
            report(std::string("achievements_txt_currency") + n + "_name");
        // Has to come after all other reports, because it reads the unlocked flags they have just
        // set; that is how the last award can fall in the same pass. It leaves itself out of the
        // count, as otherwise its own locked state would keep the answer false forever.
        bool allOthers = true;
        for (const auto& trophy : trophies.Trophies())
            if (trophy->name != "achievements_txt_alltrophies_name" && !trophy->unlocked) allOthers = false;
        value.b = allOthers;
        report("achievements_txt_alltrophies_name");
        return unlocked;
    }

    // A new player's statistics.
    static KCPropertyMap NewPlayerStatistics() {
        KCPropertyMap s;
        for (const char* key : {"money", "money_max", "hint_use", "without_hint_in_row",
                                "without_hint_in_row_max", "without_error_in_row", "without_error_in_row_max",
                                "fail_level_in_row", "fail_level_in_row_max"})
            s.SetInt(key, 0);
        // A smallest time has to start high. The time trophy unlocks for 15.5 and not for 9999, so
        // a start of 0 would look like a record the player never set.
        s.SetFloat("level_time_min", 9999.0f);
        return s;
    }

    pugi::xml_document document;
    KES::gDispatcher dispatcher;
    KES::gListener listener;
    KCTrophyManager trophies;
    std::vector<std::string> events;
};

TEST_F(ShippedTrophies, EveryTrophyTheGameChecksExistsWithOneSoundCondition) {
    std::set<std::string> expected = {
        "achievements_txt_training01_name",  "achievements_txt_hints01_name",
        "achievements_txt_hints01_no_name",  "achievements_txt_noerrors01_name",
        "achievements_txt_intime01_name",    "achievements_txt_stars01_name",
        "achievements_txt_stars02_name",     "achievements_txt_stars03_name",
        "achievements_txt_currency01_name",  "achievements_txt_currency02_name",
        "achievements_txt_currency03_name",  "achievements_txt_lives01_buy_name",
        "achievements_txt_alltrophies_name",
    };
    // Adds eight pack trophies to the thirteen above, 21 names in all.
    for (const std::string& pack : OrdinaryPacks()) expected.insert("achievements_txt_" + pack + "_name");

    std::set<std::string> names;
    for (const auto& trophy : trophies.Trophies()) {
        EXPECT_TRUE(names.insert(trophy->name).second) << "twice: " << trophy->name;
        // Stops the test here, because the next line reads conditions[0]. One condition is also
        // the only count that can unlock: a trophy with none or two stays locked whatever is
        // reported.
        ASSERT_EQ(trophy->conditions.size(), 1u) << trophy->name;
        const G_TROPHY::CONDITION& c = trophy->conditions[0];
        EXPECT_EQ(c.name, "") << trophy->name;  // the game reports with an empty name
        EXPECT_GT(trophy->bonus, 0) << trophy->name;
        // On numbers with a positive target "==" is judged by ratio and acts as ">=", so a shipped
        // file using it would not mean what it says. Bool conditions compare for real equality and
        // may use it.
        if (c.type != G_TROPHY::VT_BOOL) {
            EXPECT_NE(c.op, G_TROPHY::OP_EQUAL) << trophy->name;
        }
        EXPECT_FALSE(trophy->image_open.textureName.empty()) << trophy->name;
        EXPECT_FALSE(trophy->image_close.textureName.empty()) << trophy->name;
    }
    // Comparing whole sets catches a trophy missing from the file as well as one the game would
    // never report.
    EXPECT_EQ(names, expected);
}

TEST_F(ShippedTrophies, NamesAndDescriptionsAreKeysOfEveryLanguage) {
    for (const char* language : {"en", "ru"}) {
        const std::set<std::string> keys = StringKeys(language);
        for (const auto& trophy : trophies.Trophies()) {
            // The trophy's name and description are keys into strings.xml, not display text. The
            // key set holds no repeats, so the count is 0 for a missing translation and 1
            // otherwise.
            EXPECT_EQ(keys.count(trophy->name), 1u) << language << ": " << trophy->name;
            EXPECT_EQ(keys.count(trophy->desc), 1u) << language << ": " << trophy->desc;
        }
    }
}

TEST_F(ShippedTrophies, ANewPlayerHoldsNone) {
    // Five lives are the starting hearts, so this also shows that the hearts trophy isn't given
    // away at the start.
    EXPECT_TRUE(ReportAll(NewPlayerStatistics(), {}, 0, 5, false).empty());
    EXPECT_TRUE(events.empty());
}

TEST_F(ShippedTrophies, StatisticsGrantEachTrophyOnceWithTheTrophyEvent) {
    KCPropertyMap s = NewPlayerStatistics();
    s.SetInt("without_hint_in_row_max", 12);
    s.SetInt("without_error_in_row_max", 3);
    s.SetInt("hint_use", 2);
    s.SetFloat("level_time_min", 15.5f);
    s.SetInt("money_max", 2500);
    const std::map<std::string, float> completion = {{"pack01", 1.0f}, {"pack02", 0.5f}};

    const std::vector<std::string> first = ReportAll(s, completion, 45, 8, true);
    const std::vector<std::string> expected = {
        "achievements_txt_pack01_name",      "achievements_txt_training01_name",
        "achievements_txt_hints01_no_name",  "achievements_txt_intime01_name",
        "achievements_txt_lives01_buy_name", "achievements_txt_stars01_name",
        "achievements_txt_stars02_name",     "achievements_txt_currency01_name",
        "achievements_txt_currency02_name",
    };
    EXPECT_EQ(first, expected);
    // One event per unlocked trophy, in the same order as the unlocking reports.
    EXPECT_EQ(events, expected);

    // The same statistics again grant nothing more.
    EXPECT_TRUE(ReportAll(s, completion, 45, 8, true).empty());
    EXPECT_EQ(events.size(), expected.size());

    // Locked again for another player, the same values grant the same trophies once more.
    trophies.ResetAll();
    EXPECT_EQ(ReportAll(s, completion, 45, 8, true), expected);
    // ResetAll doesn't touch the recorded events, so the second round of nine is added to the
    // first and makes 18.
    EXPECT_EQ(events.size(), 2 * expected.size());
}

TEST_F(ShippedTrophies, EveryOtherTrophyGrantsTheChampion) {
    KCPropertyMap s = NewPlayerStatistics();
    s.SetInt("without_hint_in_row_max", 50);
    s.SetInt("without_error_in_row_max", 50);
    s.SetInt("hint_use", 40);
    s.SetFloat("level_time_min", 8.0f);
    s.SetInt("money_max", 9000);
    std::map<std::string, float> completion;
    for (const std::string& pack : OrdinaryPacks()) completion[pack] = 1.0f;

    const std::vector<std::string> unlocked = ReportAll(s, completion, 99, 8, true);
    // Every trophy falls in a single pass, including the one for holding all others.
    EXPECT_EQ(unlocked.size(), trophies.Trophies().size());
    // It has to be the last name, since its condition is worked out from the flags of the rest.
    EXPECT_EQ(unlocked.back(), "achievements_txt_alltrophies_name");
    for (const auto& trophy : trophies.Trophies()) EXPECT_TRUE(trophy->unlocked) << trophy->name;
}

// The shop rows' items and what the level rules do with them.
TEST(ShippedStore, SellsTheGamesItemsInRisingTiers) {
    const pugi::xml_document doc = LoadShipped(kOther + "store.xml");
    KCStore store;
    ASSERT_TRUE(store.Load(doc.document_element()));
    // Every entry of the file was taken (none was refused for its price).
    std::size_t loaded = 0;
    // Walks the tree of entries with an explicit stack, so tiers nested to any depth are counted.
    // The order of the visit doesn't matter for a count.
    std::vector<const KCStoreItem*> open;
    for (const auto& item : store.Items()) open.push_back(item.get());
    while (!open.empty()) {
        const KCStoreItem* item = open.back();
        open.pop_back();
        ++loaded;
        for (const auto& tier : item->Items()) open.push_back(tier.get());
    }
    // XPath counts the item elements at every depth of the file. A refused entry would make the
    // loaded count smaller, and any tiers nested in it would be missing too.
    EXPECT_EQ(loaded, doc.select_nodes("//item").size());

    std::set<std::string> names;
    for (const auto& top : store.Items()) {
        names.insert(top->GetConst("name").GetString());
        // Starting at -1 lets a first tier have the value 0, while the price starts at 0 so that
        // even the cheapest tier must cost something.
        int lastValue = -1;
        int lastPrice = 0;
        // Follows the first nested entry down to the end of the chain. Each tier must repeat the
        // outer name, because FindItem looks tiers up by name and would pass over one named
        // differently.
        for (const KCStoreItem* tier = top.get(); tier != nullptr;
             tier = tier->Items().empty() ? nullptr : tier->Items()[0].get()) {
            EXPECT_EQ(tier->GetConst("name").GetString(), top->GetConst("name").GetString());
            EXPECT_GT(tier->GetConst("price").GetInt(), lastPrice) << tier->GetConst("name").GetString();
            EXPECT_FALSE(tier->GetConst("annotation").GetString().empty());
            // An endless entry applies at any amount, so its value sets no limit and needn't rise.
            if (tier->GetConst("endless").GetInt() == 0) {
                EXPECT_GT(tier->GetConst("value").GetInt(), lastValue);
            }
            lastValue = tier->GetConst("value").GetInt();
            lastPrice = tier->GetConst("price").GetInt();
        }
    }
    EXPECT_EQ(names, (std::set<std::string>{"refill_hint", "error", "life", "life_refill", "secondchance"}));

    // Tiers by what the player holds: 3 errors and 5 hearts at the start.
    const struct {
        const char* item;
        int held;
        int price;  // 0: nothing on sale
    } cases[] = {
        {"refill_hint", 0, 40},  {"refill_hint", 1, 0},   {"error", 3, 100},      {"error", 4, 200},
        {"error", 5, 400},       {"error", 6, 0},         {"life", 5, 250},       {"life", 6, 400},
        {"life", 7, 600},        {"life", 8, 0},          {"life_refill", 0, 80}, {"life_refill", 3, 80},
        {"secondchance", 0, 60}, {"secondchance", 9, 60}, {"pack02", 0, 0},
    };
    for (const auto& c : cases) {
        // An entry applies while the held amount is below its value. For "error", 3 held gives the
        // price 100, 4 gives 200 and 5 gives 400, and at 6 no tier is left, so the result is null
        // and reads as 0. "pack02" has no entry at all and ends the same way.
        const KCStoreItem* entry = store.FindItem(c.item, c.held);
        EXPECT_EQ(entry ? entry->GetConst("price").GetInt() : 0, c.price) << c.item << " " << c.held;
    }
}

// A new profile can buy the first tier of each item, and the hearts trophy needs the last tier.
TEST(ShippedStore, FitsThePlayerTemplate) {
    const pugi::xml_document player = LoadShipped(kOther + "player.xml");
    const pugi::xml_document doc = LoadShipped(kOther + "store.xml");
    KCStore store;
    ASSERT_TRUE(store.Load(doc.document_element()));
    for (const char* item : {"error", "life"}) {
        // A missing item element or count attribute passes through pugixml as a null handle and
        // ends as -1. That keeps it apart from a real count of 0 and fails the check below.
        const int held = player.select_node(("//playeritems/item[@name='" + std::string(item) + "']").c_str())
                             .node()
                             .attribute("count")
                             .as_int(-1);
        ASSERT_GE(held, 0) << item;
        const KCStoreItem* first = store.FindItem(item, 0);
        ASSERT_NE(first, nullptr) << item;
        // Asking with 0 gives the outermost tier. Getting the same pointer for the starting count
        // means a new player hasn't already outgrown that tier.
        EXPECT_EQ(store.FindItem(item, held), first) << item;
    }

    const pugi::xml_document trophyDoc = LoadShipped(kOther + "trophies.xml");
    KCTrophyManager trophies;
    ASSERT_TRUE(trophies.LoadTrophies(trophyDoc.child("trophies")));
    G_TROPHY* lives = trophies.FindTrophy("achievements_txt_lives01_buy_name");
    ASSERT_NE(lives, nullptr);
    const KCStoreItem* tier = store.FindItem("life", 0);
    // Goes down the tiers and checks that the value of each one but the last leaves the trophy
    // locked. Check unlocks on success and then answers false, so an early unlock would also spoil
    // the final check. With limits of 6, 7 and 8 hearts, only 8 may grant it.
    while (!tier->Items().empty()) {
        G_TROPHY::VALUE below;
        below.i = tier->GetConst("value").GetInt();
        EXPECT_FALSE(lives->Check(below)) << below.i;
        tier = tier->Items()[0].get();
    }
    G_TROPHY::VALUE most;
    most.i = tier->GetConst("value").GetInt();
    EXPECT_TRUE(lives->Check(most));
}

TEST(ShippedLeaderboards, NameTheScoreAndStarBoards) {
    const pugi::xml_document doc = LoadShipped(kOther + "leaderboards.xml");
    KCLeaderboards boards;
    boards.LoadXml(doc.document_element());
    EXPECT_FALSE(boards.GetId("Score").empty());
    EXPECT_FALSE(boards.GetId("Stars").empty());
    // The two ids must differ, or star totals and scores would land on one board.
    EXPECT_NE(boards.GetId("Score"), boards.GetId("Stars"));
}

TEST(ShippedAdSetup, RegistersNoNetwork) {
    const pugi::xml_document doc = LoadShipped(kOther + "ad.xml");
    ASSERT_TRUE(doc.child("ad"));
    KCAdManager manager;
    // Loading succeeds although the setup brings no network: an empty setup is a valid one, not an
    // error.
    EXPECT_TRUE(manager.Load(doc.child("ad")));
    // The range includes AD_UNKNOWN itself, so that value must have no wrapper either.
    for (int p = 0; p <= AD_UNKNOWN; ++p)
        EXPECT_EQ(manager.GetWrapper(static_cast<KEAdProvider>(p)), nullptr);
}

}  // namespace
