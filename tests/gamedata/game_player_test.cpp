/*
 * Checks how a player's hearts and statistics change over time and through XML. Hearts are driven
 * by a wall clock that the tests set: each loss queues a time, and a heart is due one period after
 * it, whether that is found by a refill, a load or the next loss. A per-frame countdown can grant
 * the same heart without the wall clock moving. Statistics report each change through a callback,
 * which a small bridge forwards to an event dispatcher and a recording listener. The clock source
 * and frame time are global, so tests that replace them put them back.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/events.h"
#include "game/data/game_player.h"

namespace {

// Times and periods are in seconds, so a heart takes half an hour to come back.
constexpr std::int64_t kT = 1'700'000'000;
constexpr std::int64_t kPeriod = 1800;

std::int64_t g_Now = kT;

// Starts each test with full hearts, five of five, at the fixed time kT.
class HeartsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = kT;
        KES::SetWallClockSource([] { return g_Now; });
        // The number of "life" items is the maximum for health.count. Both must be set: raising
        // only the item would leave the player with hearts missing.
        player.SetItemCount("life", 5);
        player.health.count = 5;
        player.health.period = kPeriod;
    }
    void TearDown() override { KES::SetWallClockSource(nullptr); }

    std::vector<std::int64_t> LossTimes() const {
        return {player.health.lossTimes.begin(), player.health.lossTimes.end()};
    }

    gcPlayer player;
};

// Three losses at one instant must not come back together. Each new loss is queued one period
// after the last, giving T, T+1800 and T+3600, so hearts are due at T+1800, T+3600 and T+5400.
TEST_F(HeartsTest, LostHeartsComeBackOnePeriodApart) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(player.health.LoseHeart());
    EXPECT_EQ(player.health.count, 2);
    EXPECT_EQ(LossTimes(), (std::vector<std::int64_t>{kT, kT + kPeriod, kT + 2 * kPeriod}));
    EXPECT_TRUE(player.health.refillRunning);
    EXPECT_DOUBLE_EQ(player.health.countdown, kPeriod);

    struct Step {
        std::int64_t at;
        int count;
        double countdown;
        bool running;
    };
    // One second before the first is due nothing is granted and the countdown reads 1. At each due
    // time one heart arrives and the countdown starts at a full period again, until the last heart
    // stops it.
    const Step steps[] = {
        {kT + kPeriod - 1, 2, 1.0, true},
        {kT + kPeriod, 3, kPeriod, true},
        {kT + 2 * kPeriod, 4, kPeriod, true},
        {kT + 3 * kPeriod, 5, 0.0, false},
    };
    for (const Step& step : steps) {
        g_Now = step.at;
        player.health.UpdateRefill();
        EXPECT_EQ(player.health.count, step.count) << "at T+" << step.at - kT;
        EXPECT_DOUBLE_EQ(player.health.countdown, step.countdown) << "at T+" << step.at - kT;
        EXPECT_EQ(player.health.refillRunning, step.running) << "at T+" << step.at - kT;
    }
    EXPECT_TRUE(player.health.lossTimes.empty());
}

TEST_F(HeartsTest, LongAbsenceGivesSeveralHeartsAtOnce) {
    player.health.count = 2;
    player.health.lossTimes = {kT, kT + kPeriod, kT + 2 * kPeriod};
    // At T+3600 the losses at T and T+1800 are both at least one period old, so one call grants
    // two hearts. The third is due at T+5400, which leaves 1800 on the countdown.
    g_Now = kT + 2 * kPeriod;
    player.health.UpdateRefill();
    EXPECT_EQ(player.health.count, 4);
    EXPECT_DOUBLE_EQ(player.health.countdown, kPeriod);
    EXPECT_EQ(LossTimes(), (std::vector<std::int64_t>{kT + 2 * kPeriod}));
}

TEST_F(HeartsTest, HeartsDueWhileClosedAreGrantedWhenTheProfileLoads) {
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(player.health.LoseHeart());
    pugi::xml_document document;
    pugi::xml_node node = document.append_child("player");
    player.SaveXml(node);

    // Of the hearts due at T+1800, T+3600 and T+5400, two have passed after 4000 seconds. That
    // makes 2 + 2 = 4 hearts, with 5400 - 4000 = 1400 seconds left for the last.
    g_Now = kT + 4000;  // the game was closed in between
    gcPlayer loaded;
    loaded.LoadXml(node);
    EXPECT_EQ(loaded.health.count, 4);
    EXPECT_DOUBLE_EQ(loaded.health.countdown, 1400.0);
    EXPECT_TRUE(loaded.health.refillRunning);
}

TEST_F(HeartsTest, StaleLossTimeDoesNotMakeTheNextLossFree) {
    // Saved long ago with one heart missing.
    player.health.count = 4;
    // This heart fell due nine periods ago. LoseHeart must settle it first, going 4 to 5 and then
    // back to 4; were the old time still queued, it would return the newly lost heart at once.
    player.health.lossTimes = {kT - 10 * kPeriod};
    ASSERT_TRUE(player.health.LoseHeart());
    EXPECT_EQ(player.health.count, 4);  // the due heart came back, the new loss took one
    EXPECT_EQ(LossTimes(), (std::vector<std::int64_t>{kT}));
    EXPECT_DOUBLE_EQ(player.health.countdown, kPeriod);
}

TEST_F(HeartsTest, ClockSetBackNeverMakesAHeartWaitLongerThanAPeriod) {
    ASSERT_TRUE(player.health.LoseHeart());
    ASSERT_TRUE(player.health.LoseHeart());
    // With the clock a day back, the queued times lie far in the future and would hold the hearts
    // for more than a day. The refill has to pull them in, so that one period later a heart
    // arrives.
    g_Now = kT - 86400;
    player.health.UpdateRefill();
    EXPECT_EQ(player.health.count, 3);
    EXPECT_LE(player.health.countdown, kPeriod);
    g_Now += kPeriod;
    player.health.UpdateRefill();
    EXPECT_EQ(player.health.count, 4);
}

TEST_F(HeartsTest, LosingAtZeroAndAddingAtMaximumChangeNothing) {
    EXPECT_FALSE(player.health.AddHeart());
    EXPECT_EQ(player.health.count, 5);

    player.health.count = 0;
    // The period is so long that none of the five queued losses is due. The count therefore stays
    // at zero, and a refused loss must not add a sixth time to the queue.
    player.health.period = 0x7fffffff;
    player.health.lossTimes = {kT, kT, kT, kT, kT};
    EXPECT_FALSE(player.health.LoseHeart());
    EXPECT_EQ(player.health.count, 0);
    EXPECT_EQ(player.health.lossTimes.size(), 5u);

    // A count above the maximum stays until hearts are lost.
    player.health.count = 7;
    player.health.lossTimes.clear();
    player.health.UpdateRefill();
    EXPECT_EQ(player.health.count, 7);
    EXPECT_FALSE(player.health.refillRunning);
}

// The wall clock stays at kT, so only the frame time moves the countdown: 1.5 - 1 = 0.5 gives
// nothing, and the next frame passes zero and grants the heart. Its loss time must go too, or a
// later refill would grant the same heart again.
TEST_F(HeartsTest, FrameCountdownGivesTheHeartWhenItRunsOut) {
    ASSERT_TRUE(player.health.LoseHeart());
    const float saved = KES::g_DeltaTime;
    KES::g_DeltaTime = 1.0f;
    player.health.countdown = 1.5;
    player.UpdateHearts();
    EXPECT_EQ(player.health.count, 4);
    EXPECT_DOUBLE_EQ(player.health.countdown, 0.5);
    player.UpdateHearts();
    EXPECT_EQ(player.health.count, 5);
    EXPECT_FALSE(player.health.refillRunning);
    EXPECT_TRUE(player.health.lossTimes.empty());

    // At the maximum a stale running flag changes nothing.
    player.health.refillRunning = true;
    player.health.countdown = 0.2;
    player.UpdateHearts();
    EXPECT_EQ(player.health.count, 5);

    // A raised maximum with no loss time left: one heart per frame until the maximum.
    player.SetItemCount("life", 7);
    player.health.refillRunning = true;
    player.health.countdown = 0.0;
    // With the countdown already at zero each call grants one heart, 5 to 6 to 7, and the last one
    // clears the running flag.
    player.UpdateHearts();
    EXPECT_EQ(player.health.count, 6);
    player.UpdateHearts();
    EXPECT_EQ(player.health.count, 7);
    EXPECT_FALSE(player.health.refillRunning);
    EXPECT_DOUBLE_EQ(player.health.countdown, 0.0);
    KES::g_DeltaTime = saved;
}

// Health compares its count with the "life" item of its owner. After copying, four hearts are full
// for the copy with its maximum of 4 but not for the original with 5. A copy still tied to the
// source's item would get these answers wrong. Assignment must rebind in the same way.
TEST_F(HeartsTest, CopyCountsHeartsAgainstItsOwnLifeItem) {
    ASSERT_TRUE(player.health.LoseHeart());
    gcPlayer copy(player);
    EXPECT_EQ(copy.health.count, 4);
    EXPECT_EQ(copy.health.lossTimes, player.health.lossTimes);
    copy.SetItemCount("life", 4);
    EXPECT_FALSE(copy.health.AddHeart());
    EXPECT_TRUE(player.health.AddHeart());

    gcPlayer assigned;
    assigned = copy;
    assigned.SetItemCount("life", 9);
    EXPECT_TRUE(assigned.health.AddHeart());
    EXPECT_EQ(copy.health.count, 4);
}

TEST(HealthXml, TimesBeyond2038SurviveSaveAndLoad) {
    const std::int64_t in2040 = 2'208'988'800;
    // The clock is 100 seconds past the loss, which is where the countdown of period - 100 comes
    // from. Both the times and the period exceed 2147483647, so any 32-bit step would change them.
    KES::SetWallClockSource([] { return std::int64_t{2'208'988'900}; });
    gcPlayer player;
    player.SetItemCount("life", 5);
    player.health.count = 4;
    player.health.period = 5'000'000'000;  // beyond 32 bits too
    player.health.lossTimes = {in2040};

    pugi::xml_document document;
    pugi::xml_node node = document.append_child("player");
    player.SaveXml(node);
    EXPECT_STREQ(node.child("health").child("lost_name").attribute("value").as_string(), "2208988800");

    gcPlayer loaded;
    loaded.LoadXml(node);
    EXPECT_EQ(loaded.health.period, 5'000'000'000);
    ASSERT_EQ(loaded.health.lossTimes.size(), 1u);
    EXPECT_EQ(loaded.health.lossTimes.front(), in2040);
    EXPECT_DOUBLE_EQ(loaded.health.countdown, 5'000'000'000.0 - 100);
    KES::SetWallClockSource(nullptr);
}

TEST(HealthXml, EveryChildGivesALossTimeAndMissingAttributesReadAsZero) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<health count='2'><lost_name value='10'/><other value='20'/><lost_name/></health>"));
    // Health is loaded without a player around it. The element names of the children do not
    // matter, and the child without a value still adds a time of 0.
    gsPlayer_Health health;
    health.LoadXml(document.child("health"));
    EXPECT_EQ(health.count, 2);
    EXPECT_EQ(health.period, 0);
    EXPECT_FALSE(health.refillRunning);
    EXPECT_EQ(std::vector<std::int64_t>(health.lossTimes.begin(), health.lossTimes.end()),
              (std::vector<std::int64_t>{10, 20, 0}));
}

// ---------------------------------------------------------------------------------------------------

struct Change {
    std::string key;
    int value;
};

// Keeps a copy of each reported key and value in order. The property arrives by reference and may
// change again, so its number is read at the moment of the event.
struct Recorder : KES::gListener {
    std::vector<Change> changes;
    static void OnChanged(void* self, std::string key, const KCProperty& property) {
        static_cast<Recorder*>(self)->changes.push_back({std::move(key), property.GetInt()});
    }
};

// Bridges the plain callback of the statistics to the dispatcher, which is what turns a change
// into an event.
struct Broadcaster {
    KES::gDispatcher* dispatcher;
    static void Report(void* self, const std::string& key, const KCProperty& property) {
        static_cast<Broadcaster*>(self)->dispatcher->BroadcastPropertyChange(key, property);
    }
};

// Wires the path from player statistics through the broadcaster and the dispatcher to the
// recorder.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        recorder.SubscribePropertyChange(EV_PLAYER_PROPERTY_CHANGED, &recorder, &Recorder::OnChanged);
        dispatcher.AddListener(&recorder);
        player.statistics.listenerObject = &broadcaster;
        player.statistics.listenerFunction = &Broadcaster::Report;
    }
    int Stat(const std::string& key) { return player.statistics.GetConst(key).GetInt(); }

    // Members are destroyed in reverse order, so the player goes before the broadcaster, recorder
    // and dispatcher that its reports reach.
    KES::gDispatcher dispatcher;
    Recorder recorder;
    Broadcaster broadcaster{&dispatcher};
    gcPlayer player;
};

TEST_F(StatisticsTest, DefaultsOfANewPlayer) {
    EXPECT_EQ(player.statistics.GetEntries().size(), 10u);
    EXPECT_FLOAT_EQ(player.statistics.GetConst("level_time_min").GetFloat(), 9999.0f);
    EXPECT_EQ(Stat("money"), 0);
    EXPECT_EQ(Stat("fail_level_in_row_max"), 0);
}

TEST_F(StatisticsTest, RunsRaiseTheirMaximumAndResetKeepsIt) {
    for (int i = 0; i < 3; ++i) player.AddStatistic("without_error_in_row", 1);
    EXPECT_EQ(Stat("without_error_in_row"), 3);
    EXPECT_EQ(Stat("without_error_in_row_max"), 3);
    player.ResetStatistic("without_error_in_row");
    EXPECT_EQ(Stat("without_error_in_row"), 0);
    EXPECT_EQ(Stat("without_error_in_row_max"), 3);
    // The new run reaches only 2, which is below the stored 3, so the maximum stays.
    player.AddStatistic("without_error_in_row", 2);
    EXPECT_EQ(Stat("without_error_in_row_max"), 3);
}

TEST_F(StatisticsTest, EveryChangeIsReportedAsEvent28) {
    player.AddStatistic("money", 50);
    player.AddStatistic("money", -20);
    // The gain reports the statistic first and then its raised maximum. The spending step takes
    // money to 30 without touching the maximum, so it adds just one event: three in all.
    ASSERT_EQ(recorder.changes.size(), 3u);
    EXPECT_EQ(recorder.changes[0].key, "money");
    EXPECT_EQ(recorder.changes[0].value, 50);
    EXPECT_EQ(recorder.changes[1].key, "money_max");
    EXPECT_EQ(recorder.changes[1].value, 50);
    EXPECT_EQ(recorder.changes[2].key, "money");
    EXPECT_EQ(recorder.changes[2].value, 30);
    EXPECT_EQ(Stat("money_max"), 50);
}

TEST_F(StatisticsTest, AStatisticWithoutMaximumChangesAlone) {
    const auto before = player.statistics.GetEntries();
    player.AddStatistic("hint_use", 1);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0].key, "hint_use");
    for (const auto& [key, property] : before) {
        if (key != "hint_use") {
            EXPECT_EQ(Stat(key), property.GetInt()) << key;
        }
    }
}

TEST_F(StatisticsTest, UnknownNamesChangeNothing) {
    player.AddStatistic("no_such_statistic", 5);
    player.ResetStatistic("no_such_statistic");
    EXPECT_FALSE(player.statistics.Has("no_such_statistic"));
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(StatisticsTest, StoredStatisticsOverwriteDefaultsAndAbsentOnesStay) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        "<player><statistic><param key='money' value='120'/><param key='level_time_min' value='42.5'/>"
        "</statistic></player>"));
    gcPlayer loaded;
    loaded.LoadXml(document.child("player"));
    EXPECT_EQ(loaded.statistics.GetConst("money").GetInt(), 120);
    EXPECT_FLOAT_EQ(loaded.statistics.GetConst("level_time_min").GetFloat(), 42.5f);
    EXPECT_EQ(loaded.statistics.GetConst("money_max").GetInt(), 0);
    // The count is still that of a new player: stored values replace existing entries and do not
    // add any.
    EXPECT_EQ(loaded.statistics.GetEntries().size(), 10u);
}

}  // namespace
