// Values in "players.xml" that a damaged disk or a hand edit can leave: each is read into a range
// the game can mean (or the template's value), and nothing done with it afterwards overflows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>

#include <pugixml.hpp>

#include "game/data/game_player.h"
#include "game/data/pack_store.h"
#include "game/data/player_manager.h"
#include "pack_fixture.h"

namespace fs = std::filesystem;

namespace {

// The clock is fixed at this value, so the loss times made during loading can be compared exactly.
constexpr std::int64_t kNow = 1'800'000'000;
constexpr std::int64_t kTemplatePeriod = 1200;
constexpr float kTemplateSound = 0.8f;
constexpr float kTemplateMusic = 0.6f;
constexpr int kLife = 5;

// The shipped template's shape: 5 hearts, one back every 20 minutes.
gcPlayer MakeTemplate() {
    gcPlayer profile;
    profile.soundVolume = kTemplateSound;
    profile.musicVolume = kTemplateMusic;
    profile.health.count = kLife;
    profile.health.period = kTemplatePeriod;
    return profile;
}

// One damaged profile and what must hold after loading it. The texts are borrowed pointers, so
// strings built at run time have to live until Run returns.
struct Case {
    const char* label;
    const char* attributes;  // on the "player" element
    const char* children;    // inside it, after a "playeritems" with 5 lives unless it starts with its own
    std::function<void(gcPlayer&)> check;
};

// Each test gets its own temporary folder and a fixed clock, and each case in it overwrites the
// same players file.
class HostilePlayers : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kes_hostile_XXXXXX").string();
        // mkdtemp replaces the trailing X characters in place, so it needs the string's own
        // writable buffer, and the folder name is read from there afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // File names are appended directly to this, so it has to end in a slash.
        m_folder = pattern + "/";
        KES::SetWallClockSource([] { return kNow; });
    }
    void TearDown() override {
        KES::SetWallClockSource(nullptr);
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ec;
        fs::remove_all(m_folder, ec);
    }

    // Loads one profile from a players.xml written as given, through the manager as the game does.
    void Run(const Case& c) {
        SCOPED_TRACE(c.label);
        const std::string children = c.children;
        // A profile with its own items must not also get the default block, as that would define
        // "life" twice. The others need it, because without lives the maximum number of hearts
        // would not be five.
        const bool ownItems = children.rfind("<playeritems>", 0) == 0;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the manager opens the file.
        std::ofstream(m_folder + KCPlayerManager::kFileName)
            << "<Players current=\"p\"><player name=\"p\" " << c.attributes << ">"
            << (ownItems ? "" : "<playeritems><item name=\"life\" count=\"5\"/></playeritems>") << children
            << "</player></Players>";
        // The manager is given a pointer to this, so it is declared first and outlives the
        // manager.
        const gcPlayer profileTemplate = MakeTemplate();
        KCPlayerManager manager;
        manager.SetProfileTemplate(&profileTemplate);
        ASSERT_TRUE(manager.Load(m_folder));
        auto* player = static_cast<gcPlayer*>(manager.GetCurrentPlayer());
        ASSERT_NE(player, nullptr);
        c.check(*player);
        // Whatever was read survives a save and a load unchanged.
        ASSERT_TRUE(manager.Save(m_folder));
        pugi::xml_document saved;
        ASSERT_TRUE(saved.load_file((m_folder + KCPlayerManager::kFileName).c_str()));
        // Starts from the template, as profiles do in the manager, so values that fall back to it
        // are judged the same way. A second load must agree with the first, which shows that
        // corrected values are written back in a form that needs no further correction.
        gcPlayer again = profileTemplate;
        again.LoadXml(saved.child("Players").child("player"));
        EXPECT_EQ(again.health.count, player->health.count);
        EXPECT_EQ(again.health.period, player->health.period);
        EXPECT_EQ(again.health.lossTimes, player->health.lossTimes);
        EXPECT_FLOAT_EQ(again.soundVolume, player->soundVolume);
        EXPECT_EQ(again.statistics.GetConst("money").GetInt(), player->statistics.GetConst("money").GetInt());
    }

private:
    std::string m_folder;
};

// Hearts lost from now on: a heart comes back one period after its loss, never at once.
void ExpectHeartsRunOut(gcPlayer& player) {
    const int before = player.health.count;
    // With no hearts there is nothing to lose, and LoseHeart would rightly return false.
    if (before == 0) return;
    ASSERT_TRUE(player.health.LoseHeart());
    EXPECT_EQ(player.health.count, before - 1);
    EXPECT_TRUE(player.health.refillRunning);
    // A zero here would mean that the lost heart is already due, so hearts would never run out.
    EXPECT_GT(player.health.countdown, 0.0);
}

TEST_F(HostilePlayers, VolumesAreGainsFromZeroToOneOrTheTemplates) {
    struct Volume {
        const char* text;
        float expected;
    };
    // Finite values are clamped to 0..1, so "-5" gives 0 and "7" gives 1. Values that are not
    // finite fall back to the template, including "1e39", which is too large for a float. Text
    // that is not a number reads as 0.
    const Volume volumes[] = {{"0.3", 0.3f},
                              {"-5", 0.0f},
                              {"7", 1.0f},
                              {"inf", kTemplateSound},
                              {"-inf", kTemplateSound},
                              {"nan", kTemplateSound},
                              {"loud", 0.0f},
                              {"1e39", kTemplateSound}};
    for (const Volume& v : volumes) {
        const std::string attributes =
            std::string("sound_volume=\"") + v.text + "\" music_volume=\"" + v.text + "\"";
        Run({v.text, attributes.c_str(), "", [&](gcPlayer& p) {
                 EXPECT_FLOAT_EQ(p.soundVolume, v.expected);
                 // The table lists only the sound result, so a row expecting the template's sound
                 // volume stands for the template's music volume here. The two differ, which shows
                 // that each setting falls back to its own value.
                 EXPECT_FLOAT_EQ(p.musicVolume, v.expected == kTemplateSound ? kTemplateMusic : v.expected);
             }});
    }
}

TEST_F(HostilePlayers, HeartsPeriodsAndLossTimesMakeHeartsThatRefillAndRunOut) {
    // At these limits, adding a period to a time or subtracting it from the clock would overflow
    // 64 bits.
    const std::string low = std::to_string(std::numeric_limits<std::int64_t>::min());
    const std::string high = std::to_string(std::numeric_limits<std::int64_t>::max());
    // Kept in a named string because the case below stores only its c_str(), which must stay valid
    // until the loop has run.
    const std::string limits = "<health count=\"3\" time_refill_heart=\"1800\"><lost_name value=\"" + low +
                               "\"/><lost_name value=\"" + high + "\"/></health>";
    const Case cases[] = {
        {"negative hearts", "", "<health count=\"-4\" time_refill_heart=\"1800\"/>",
         [](gcPlayer& p) {
             EXPECT_EQ(p.health.count, 0);
             // The count is raised to 0, which leaves all five hearts missing, so five loss times
             // have to be made up. Without them the hearts would have nothing to bring them back.
             EXPECT_EQ(p.health.lossTimes.size(), 5u);  // every missing heart is on its way back
             EXPECT_TRUE(p.health.refillRunning);
             EXPECT_DOUBLE_EQ(p.health.countdown, 1800.0);
         }},
        {"missing hearts without loss times", "",
         "<health increment=\"false\" count=\"2\" time_refill_heart=\"1800\"/>",
         [](gcPlayer& p) {
             // Two of five hearts leaves three missing. Their loss times are made from the current
             // clock, one period apart, just as if the hearts had been lost now.
             EXPECT_EQ(p.health.count, 2);
             EXPECT_EQ(std::vector<std::int64_t>(p.health.lossTimes.begin(), p.health.lossTimes.end()),
                       (std::vector<std::int64_t>{kNow, kNow + 1800, kNow + 3600}));
             EXPECT_TRUE(p.health.refillRunning);
             EXPECT_DOUBLE_EQ(p.health.countdown, 1800.0);
         }},
        {"stale loss times at full hearts", "",
         "<health count=\"5\" time_refill_heart=\"1800\"><lost_name value=\"100\"/><lost_name "
         "value=\"200\"/></health>",
         [](gcPlayer& p) {
             // At full hearts the old times have no heart to return. If they stayed, the next loss
             // would be repaid at once, which the helper then rules out.
             EXPECT_TRUE(p.health.lossTimes.empty());
             ExpectHeartsRunOut(p);
             EXPECT_DOUBLE_EQ(p.health.countdown, 1800.0);
         }},
        {"period 1e30", "", "<health count=\"5\" time_refill_heart=\"1e30\"/>",
         [](gcPlayer& p) { EXPECT_EQ(p.health.period, kTemplatePeriod); }},
        {"period nan", "", "<health count=\"5\" time_refill_heart=\"nan\"/>",
         [](gcPlayer& p) {
             // A period that is not a usable number is replaced by the template's 1200, and the
             // refill must work with the replacement.
             EXPECT_EQ(p.health.period, kTemplatePeriod);
             ExpectHeartsRunOut(p);
         }},
        {"period 0", "", "<health count=\"5\" time_refill_heart=\"0\"/>",
         [](gcPlayer& p) {
             // Zero is a readable number but would make each lost heart due immediately, so it is
             // replaced as well.
             EXPECT_EQ(p.health.period, kTemplatePeriod);
             ExpectHeartsRunOut(p);
         }},
        {"period -5", "", "<health count=\"5\" time_refill_heart=\"-5\"/>",
         [](gcPlayer& p) { EXPECT_EQ(p.health.period, kTemplatePeriod); }},
        {"countdown nan", "",
         "<health increment=\"true\" count=\"5\" countdown=\"nan\" time_refill_heart=\"60\"/>",
         [](gcPlayer& p) {
             // Only the damaged value is dropped: the valid period of 60 is kept although the
             // countdown beside it is not a number.
             EXPECT_EQ(p.health.period, 60);
             EXPECT_DOUBLE_EQ(p.health.countdown, 0.0);
             EXPECT_FALSE(p.health.refillRunning);
         }},
        {"loss times at the 64-bit limits", "", limits.c_str(),
         [](gcPlayer& p) {
             // The long-past one is due at once; the far-future one moves back to within a period.
             EXPECT_EQ(p.health.count, 4);
             EXPECT_TRUE(p.health.refillRunning);
             EXPECT_GT(p.health.countdown, 0.0);
             EXPECT_LE(p.health.countdown, 1800.0);
             // Three losses take the four hearts to one. A time left in the distant past would
             // have returned a heart in between, and the count would end higher.
             for (int i = 0; i < 3; ++i) p.health.LoseHeart();
             EXPECT_EQ(p.health.count, 1);
         }},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(HostilePlayers, CountsAreNeverNegativeAndMoneyStopsAtTheTop) {
    const Case cases[] = {
        {"negative money and runs", "",
         "<statistic><param key=\"money\" value=\"-50\"/><param key=\"hint_use\" value=\"-1\"/>"
         "<param key=\"fail_level_in_row_max\" value=\"-7\"/></statistic>",
         [](gcPlayer& p) {
             EXPECT_EQ(p.statistics.GetConst("money").GetInt(), 0);
             EXPECT_EQ(p.statistics.GetConst("hint_use").GetInt(), 0);
             EXPECT_EQ(p.statistics.GetConst("fail_level_in_row_max").GetInt(), 0);
         }},
        {"money at the top", "", "<statistic><param key=\"money\" value=\"2147483647\"/></statistic>",
         [](gcPlayer& p) {
             // The sum would pass the int maximum, so it stays at 2147483647 and does not wrap to
             // a negative amount. The maximum statistic follows to the same value, and spending
             // still subtracts normally from there.
             p.AddStatistic("money", 500);
             EXPECT_EQ(p.statistics.GetConst("money").GetInt(), std::numeric_limits<int>::max());
             EXPECT_EQ(p.statistics.GetConst("money_max").GetInt(), std::numeric_limits<int>::max());
             p.AddStatistic("money", -100);
             EXPECT_EQ(p.statistics.GetConst("money").GetInt(), std::numeric_limits<int>::max() - 100);
         }},
        {"money past 2^31", "", "<statistic><param key=\"money\" value=\"99999999999\"/></statistic>",
         [](gcPlayer& p) {
             EXPECT_EQ(p.statistics.GetConst("money").GetInt(), std::numeric_limits<int>::max());
             p.AddStatistic("money", 1);
             // The loaded value was already held at the top, so adding one more must not turn it
             // negative.
             EXPECT_GT(p.statistics.GetConst("money").GetInt(), 0);
         }},
        {"negative best time", "", "<statistic><param key=\"level_time_min\" value=\"-1\"/></statistic>",
         [](gcPlayer& p) { EXPECT_FLOAT_EQ(p.statistics.GetConst("level_time_min").GetFloat(), 9999.0f); }},
        {"best time nan", "", "<statistic><param key=\"level_time_min\" value=\"nan\"/></statistic>",
         [](gcPlayer& p) { EXPECT_FLOAT_EQ(p.statistics.GetConst("level_time_min").GetFloat(), 9999.0f); }},
        {"best time kept", "", "<statistic><param key=\"level_time_min\" value=\"42.5\"/></statistic>",
         [](gcPlayer& p) { EXPECT_FLOAT_EQ(p.statistics.GetConst("level_time_min").GetFloat(), 42.5f); }},
    };
    for (const Case& c : cases) Run(c);
}

TEST_F(HostilePlayers, ItemCountsAreHeldToTheirRange) {
    struct Item {
        const char* count;
        int expected;
    };
    // Negative counts become 0, counts above the limit become the limit, and text that is not a
    // number reads as 0.
    const Item items[] = {{"3", 3}, {"-3", 0}, {"99999999999", KCPlayer::kMaxItemCount}, {"many", 0}};
    for (const Item& item : items) {
        const std::string children =
            std::string("<playeritems><item name=\"life\" count=\"5\"/><item name=\"hint_start\" count=\"") +
            item.count + "\"/></playeritems>";
        Run({item.count, "", children.c_str(),
             [&](gcPlayer& p) { EXPECT_EQ(p.GetItemCount("hint_start"), item.expected); }});
    }
}

// Level records, as the pack store applies them to the levels of the loaded packs.
class HostileRecords : public gamedata_test::PackFixture {};

TEST_F(HostileRecords, StarsScoresAndTimesAreOnesALevelCanEarn) {
    struct Record {
        const char* stars;
        const char* score;
        const char* time;
        unsigned expectedStars;
        unsigned expectedScore;
        float expectedTime;
    };
    // Stars are held to 0..3, so "-1" gives 0 and "4294967295" gives 3 instead of being taken for
    // minus one. Scores are unsigned: 4000000000 is kept although it does not fit an int. A time
    // that is zero, negative or not finite counts as no time at all.
    const Record records[] = {
        {"2", "150", "61.5", 2, 150, 61.5f},
        {"-1", "-5", "-3", 0, 0, KCLevel::NO_TIME},
        {"7", "4000000000", "nan", 3, 4000000000u, KCLevel::NO_TIME},
        {"4294967295", "x", "inf", 3, 0, KCLevel::NO_TIME},
        {"3", "0", "0", 3, 0, KCLevel::NO_TIME},
    };
    // The pack gets one level for each record, so the index of a record is also the index of its
    // level.
    gamedata_test::WritePack("pack01", static_cast<int>(std::size(records)));
    KCPackStore store;
    ASSERT_TRUE(store.LoadAll(nullptr, "pack.xml"));
    gamedata_test::RecordPlayer player;
    for (std::size_t i = 0; i < std::size(records); ++i) {
        // Keys are the pack name, a dot and the level name, and level names count from 1: record 0
        // belongs to "pack01.lvl01". The fixed zero before the digit suits up to nine records.
        player.levels["pack01.lvl0" + std::to_string(i + 1)] =
            gamedata_test::MakeRecord({{"is_open", "1"},
                                       {"stars", records[i].stars},
                                       {"score", records[i].score},
                                       {"time", records[i].time}});
    }
    // The records go onto levels already in the store, so this has to follow LoadAll.
    store.ApplyProgress(player);
    const KCPack& pack = store.GetPacks(KEPack::ORDINARY).front();
    unsigned total = 0;
    for (std::size_t i = 0; i < std::size(records); ++i) {
        SCOPED_TRACE(records[i].stars);
        const KCPropertyMap& level = pack.LevelAt(i).properties;
        EXPECT_EQ(level.GetConst("stars").GetUnsigned(), records[i].expectedStars);
        EXPECT_EQ(level.GetConst("score").GetUnsigned(), records[i].expectedScore);
        EXPECT_FLOAT_EQ(level.GetConst("time").GetFloat(), records[i].expectedTime);
        total += records[i].expectedStars;
    }
    // The totals add the corrected stars, 2 + 0 + 3 + 3 + 3 = 11, not the numbers in the file. The
    // store holds just this pack, so its total is the same.
    EXPECT_EQ(pack.GetStars(), total);
    EXPECT_EQ(store.GetStars(), total);
}

}  // namespace
