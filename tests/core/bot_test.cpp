/*
 * Drives timers and bots tick by tick and checks when they start, what they write to their target
 * and when they end. Time comes from the global g_DeltaTime, set before each MSG_TICK. A bot
 * spends its first ticks on its delay, starts in the tick that uses it up and does its own work
 * from the next one, so even a bot without delay needs one tick before anything moves.
 * RESULT_FINISHED tells the owner to delete the object; here most bots live on the stack and the
 * result is only compared. MSG_FINISH asks for an early end, which is reported by the following
 * tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/bot.h"
#include "engine/core/property_map.h"
#include "engine/core/results.h"

namespace {

using KES::g_DeltaTime;
using KES::KS_TRANSFORM3;
using KES::KS_VECTOR3;
using KES::MSG_FINISH;
using KES::MSG_TICK;
using KES::RESULT_FINISHED;

constexpr float kFrame = 1.0f / 60.0f;

// The message itself carries no step, so the global has to be set first; the object reads its time
// from there.
int Tick(KES::KC_BASE& object, float dt) {
    g_DeltaTime = dt;
    return object.HandleMessage(MSG_TICK, 0, 0, 0, nullptr);
}

// Counts the calls of a closure. The closure keeps a bare pointer to the counter, so the counter
// is declared before the bot that holds it and is destroyed after it.
struct Counter {
    int calls = 0;
    static void Count(void* self) { ++static_cast<Counter*>(self)->calls; }
    Closure<void()> closure() { return Closure<void()>(this, &Count); }
};

// Records in which tick it started and ticked; ends after a given number of its own ticks.
class ProbeBot : public KCBot {
public:
    // Points at the test's own loop variable, so starts and ticks are recorded in the test's
    // numbering.
    int* clock;
    int startTick = -1;
    std::vector<int> ticks;
    int lifetime;
    // Optional flag outside the bot, set by the destructor, so a test can still ask about a bot
    // that has been deleted.
    bool* destroyed = nullptr;

    ProbeBot(float delay, int* clock, int lifetime = 1000) : KCBot(delay), clock(clock), lifetime(lifetime) {}
    ~ProbeBot() override {
        if (destroyed) *destroyed = true;
    }

protected:
    void OnStart() override { startTick = *clock; }
    // The tick is recorded before the comparison, so a lifetime of 2 ends in the second own tick,
    // and a lifetime of 0 ends in whichever comes next.
    int Tick(float) override {
        ticks.push_back(*clock);
        return static_cast<int>(ticks.size()) >= lifetime ? RESULT_FINISHED : 0;
    }
    // Ends nothing by itself: with a lifetime of 0 the next own tick reports RESULT_FINISHED.
    void Finish() override { lifetime = 0; }
};

// The step is a global, so it is zeroed before and after each test to keep one test's last step
// out of the next.
class BotTest : public ::testing::Test {
protected:
    void SetUp() override { g_DeltaTime = 0.0f; }
    void TearDown() override { g_DeltaTime = 0.0f; }
};

TEST_F(BotTest, StartsInTheTickTheDelayRunsOutAndTicksFromTheNext) {
    // Ticks are counted from 1. A delay of one frame is used up by the first tick, so it starts as
    // early as no delay at all.
    struct Case {
        float delay;
        int startTick;
    };
    // Frame times add up in float: 30 frames of 1/60 s reach 0.5, but 60 frames stay just short
    // of 1, so that start comes one tick later.
    const Case cases[] = {{0.0f, 1}, {kFrame, 1}, {0.5f, 30}, {1.0f, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        int clock = 0;
        ProbeBot bot(c.delay, &clock);
        EXPECT_FALSE(bot.IsRunning());
        // Runs one tick beyond the start, which leaves room for exactly one own tick. The loop
        // must use the outer variable, since the bot reads it through its pointer.
        for (clock = 1; clock <= c.startTick + 1; ++clock) EXPECT_EQ(Tick(bot, kFrame), 0);
        EXPECT_EQ(bot.startTick, c.startTick);
        ASSERT_EQ(bot.ticks.size(), 1u);
        EXPECT_EQ(bot.ticks[0], c.startTick + 1);
        EXPECT_TRUE(bot.IsRunning());
        EXPECT_TRUE(bot.children.Empty());  // the delay timer went with its last tick
    }
}

TEST_F(BotTest, FinishedBotIsDeletedByItsSchedulerAndTakesItsChildren) {
    int clock = 0;
    bool parentGone = false, childGone = false;
    auto* parent = new ProbeBot(0.0f, &clock, 2);
    parent->destroyed = &parentGone;
    auto* child = new ProbeBot(5.0f, &clock);  // still waiting when its parent ends
    child->destroyed = &childGone;
    // Adding the child to the list hands it over: the parent deletes it, so the test must not.
    parent->children.objects.push_back(child);

    KES::KC_BASE_MANAGER manager;
    manager.objects.push_back(parent);
    // Tick 1 starts the parent and ticks 2 and 3 are its two own ticks, so the manager deletes it
    // in the third round. By then the child has waited at most three frames of its 5 s.
    for (clock = 1; clock <= 3; ++clock) {
        g_DeltaTime = kFrame;
        manager.Tick();
    }
    EXPECT_TRUE(parentGone);
    EXPECT_TRUE(childGone);
    EXPECT_TRUE(manager.Empty());
}

TEST_F(BotTest, DeletingAWaitingBotDeletesItsChildren) {
    int clock = 0;
    bool childGone = false;
    auto bot = std::make_unique<ProbeBot>(1.0f, &clock);
    auto* child = new ProbeBot(0.0f, &clock);
    child->destroyed = &childGone;
    bot->children.objects.push_back(child);
    // One frame of a 1 s delay: the bot has not started when it is deleted, and its child must go
    // all the same.
    Tick(*bot, kFrame);
    bot.reset();
    EXPECT_TRUE(childGone);
}

TEST_F(BotTest, TimerFiresOnceAfterItsPeriod) {
    Counter counter;
    // Two steps of 0.05 make exactly 0.1 in float, so this also shows that reaching the period is
    // enough to fire.
    KCTimer timer(counter.closure(), 0.1f);
    EXPECT_EQ(Tick(timer, 0.05f), 0);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(Tick(timer, 0.05f), RESULT_FINISHED);
    EXPECT_EQ(counter.calls, 1);
    // Firing puts the timer back to a stopped state with no time on it. A tick of a stopped timer
    // gives 0, not RESULT_FINISHED again.
    EXPECT_FALSE(timer.running);
    EXPECT_EQ(timer.elapsed, 0.0f);
    EXPECT_EQ(Tick(timer, 1.0f), 0);  // stopped: nothing more
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, FinishedTimerFiresAtItsNextTick) {
    Counter counter;
    KCTimer timer(counter.closure(), 10.0f);
    EXPECT_EQ(timer.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(counter.calls, 0);
    // A step of 0 adds no time, so it is the earlier message that makes the timer fire and not its
    // period of 10 s.
    EXPECT_EQ(Tick(timer, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, TickBotCallsBackAfterItsTime) {
    struct Case {
        float time;
        float dt;
        int finishTick;  // counted from the first tick; the start is tick 1 (delay 0)
    };
    const Case cases[] = {{0.0f, kFrame, 2}, {0.0f, 0.0f, 2}, {0.1f, 0.05f, 3}, {1.0f, 0.25f, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.time);
        Counter counter;
        KCBot_Tick bot(c.time, 0.0f);
        bot.finishCallback = counter.closure();
        // The loop condition makes the first call, so counting starts at 1 and the variable ends
        // as the number of the finishing tick. With 0.1 s and steps of 0.05, tick 1 starts, tick 2
        // reaches 0.05 and tick 3 reaches 0.1 and ends.
        int tick = 1;
        while (Tick(bot, c.dt) != RESULT_FINISHED && tick < 100) ++tick;
        EXPECT_EQ(tick, c.finishTick);
        EXPECT_EQ(counter.calls, 1);
    }
}

TEST_F(BotTest, FinishedTickBotEndsAtItsNextTick) {
    Counter counter;
    KCBot_Tick bot(100.0f, 0.0f);
    bot.finishCallback = counter.closure();
    Tick(bot, kFrame);  // start
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(Tick(bot, kFrame), RESULT_FINISHED);
    // The message and the tick after it together give one callback, not one each.
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, MoveRunsFromBeginToEndAndLeavesZAlone) {
    KS_TRANSFORM3 target;
    // The z of 3 differs from both end points, 50 and 90, so any write to z would show.
    target.position = {7, 7, 3};
    Counter counter;
    KCBot_Move bot(&target, {0, 10, 50}, {100, 30, 90}, 1.0f, 0.0f);
    bot.finishCallback = counter.closure();
    EXPECT_EQ(target.position.x, 0.0f);  // at the begin point from construction
    EXPECT_EQ(target.position.y, 10.0f);

    // Four steps of 0.25 fill the 1 s after this starting tick, so x goes 25, 50, 75, 100.
    // Halfway, y is 10 + 0.5 * 20 = 20.
    EXPECT_EQ(Tick(bot, 0.25f), 0);  // start
    EXPECT_EQ(target.position.x, 0.0f);
    EXPECT_EQ(Tick(bot, 0.25f), 0);
    EXPECT_FLOAT_EQ(target.position.x, 25.0f);
    EXPECT_EQ(Tick(bot, 0.25f), 0);
    EXPECT_FLOAT_EQ(target.position.x, 50.0f);  // halfway
    EXPECT_FLOAT_EQ(target.position.y, 20.0f);
    EXPECT_EQ(Tick(bot, 0.25f), 0);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(Tick(bot, 0.25f), RESULT_FINISHED);
    EXPECT_EQ(target.position.x, 100.0f);  // exactly the end, with the callback in the same tick
    EXPECT_EQ(target.position.y, 30.0f);
    EXPECT_EQ(target.position.z, 3.0f);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, MoveOfZeroTimeEndsAtTheEndWithoutNaN) {
    // With a step of 0 both the elapsed and the total time are 0, and their quotient would be NaN.
    // NaN equals nothing, so the comparisons below would fail on it.
    for (float dt : {0.0f, kFrame}) {
        KS_TRANSFORM3 target;
        KCBot_Move bot(&target, {0, 0, 0}, {10, 20, 0}, 0.0f, 0.0f);
        Tick(bot, dt);
        EXPECT_EQ(Tick(bot, dt), RESULT_FINISHED);
        EXPECT_EQ(target.position.x, 10.0f);
        EXPECT_EQ(target.position.y, 20.0f);
    }
}

TEST_F(BotTest, FinishedMoveJumpsToTheEndAtItsNextTickAndCallsBackOnce) {
    KS_TRANSFORM3 target;
    Counter counter;
    KCBot_Move bot(&target, {0, 0, 0}, {100, 0, 0}, 10.0f, 0.0f);
    bot.finishCallback = counter.closure();
    Tick(bot, kFrame);
    Tick(bot, kFrame);
    // Only one frame of the 10 s has been moved, so the target is still close to its begin point.
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(Tick(bot, kFrame), RESULT_FINISHED);
    EXPECT_EQ(target.position.x, 100.0f);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, MoveLoopGoesBackAndForthWithAPauseBetweenLegs) {
    KS_TRANSFORM3 target;
    // The loop itself never finishes by its own time; its finishCallback runs at the end of each
    // leg instead.
    Counter legs;
    KCBot_MoveLoop bot(&target, {0, 0, 0}, {100, 0, 0}, 1.0f, 1.0f, 0.0f);
    bot.finishCallback = legs.closure();
    std::vector<float> xs;
    // A quarter is exact in binary, which lets the positions be compared for equality below.
    const float dt = 0.25f;
    for (int i = 0; i < 24; ++i) {
        EXPECT_EQ(Tick(bot, dt), 0);
        xs.push_back(target.position.x);
    }
    // Tick 1 starts, ticks 2..5 run the first leg, the target rests at 100 for 1 s (the next leg's
    // delay counts from the tick in which the leg ended), ticks 9..12 run back to 0, and so on.
    const std::vector<float> expected = {0, 25, 50, 75, 100, 100, 100, 100, 75,  50,  25, 0,
                                         0, 0,  0,  25, 50,  75,  100, 100, 100, 100, 75, 50};
    EXPECT_EQ(xs, expected);
    // Legs end in ticks 5, 12 and 19. The fourth runs in ticks 23 and 24 and is still on its way.
    EXPECT_EQ(legs.calls, 3);

    // Finishing drops the running leg at once. Unlike a single move, that leg neither jumps to its
    // end nor calls back, so x stays at 50 and the count at 3.
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_TRUE(bot.children.Empty());
    EXPECT_EQ(Tick(bot, dt), RESULT_FINISHED);
    EXPECT_EQ(target.position.x, 50.0f);  // stays where the running leg left it
    EXPECT_EQ(legs.calls, 3);
}

TEST_F(BotTest, FactoriesReadTheirKeys) {
    KCPropertyMap map;
    map.SetFloat("delay", 0.5f);
    map.SetFloat("time", 2.0f);
    map.SetString("position_begin", "1 2 3");
    map.SetString("position_end", "4 5 6");
    map.SetFloat("delay_step", 0.25f);
    KS_TRANSFORM3 target;
    std::unique_ptr<KCBot_Move> move(KCBot_Move::CreateFromProperties(map, &target));
    EXPECT_EQ(move->delay, 0.5f);
    EXPECT_EQ(move->time, 2.0f);
    EXPECT_EQ(move->begin.z, 3.0f);
    EXPECT_EQ(move->end.x, 4.0f);
    // Creating the move already puts the target at the begin point, before any tick.
    EXPECT_EQ(target.position.x, 1.0f);
    std::unique_ptr<KCBot_MoveLoop> loop(KCBot_MoveLoop::CreateFromProperties(map, &target));
    EXPECT_EQ(loop->stepDelay, 0.25f);
    EXPECT_EQ(loop->end.y, 5.0f);

    // Missing keys read as zero instead of failing.
    KCPropertyMap empty;
    // The missing begin point reads as the origin and is written to the target on creation, so x
    // goes from 1 to 0.
    std::unique_ptr<KCBot_Move> bare(KCBot_Move::CreateFromProperties(empty, &target));
    EXPECT_EQ(bare->time, 0.0f);
    EXPECT_EQ(target.position.x, 0.0f);
}

TEST_F(BotTest, LerpTickHandsEveryValueToItsSetter) {
    std::vector<float> seen;
    auto record = [](void* context, const float* value) {
        static_cast<std::vector<float>*>(context)->push_back(*value);
    };
    Counter counter;
    // Runs from 10 to 20 in 1 s. The starting tick hands out nothing, so the begin value is never
    // seen; the four own ticks give 12.5, 15, 17.5 and 20, the last together with the end.
    KCBot_LerpTick<float> bot(10.0f, 20.0f, 0.0f, &seen, record, 1.0f);
    bot.finishCallback = counter.closure();
    int result = 0, ticks = 0;
    while ((result = Tick(bot, 0.25f)) == 0 && ticks < 100) ++ticks;
    EXPECT_EQ(seen, (std::vector<float>{12.5f, 15.0f, 17.5f, 20.0f}));
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, FinishedLerpTickSetsTheEndOnceAndEndsNextTick) {
    std::vector<float> seen;
    auto record = [](void* context, const float* value) {
        static_cast<std::vector<float>*>(context)->push_back(*value);
    };
    Counter counter;
    KCBot_LerpTick<float> bot(0.0f, 1.0f, 0.0f, &seen, record, 10.0f);
    bot.finishCallback = counter.closure();
    // Starts the bot; the next tick covers 1 s of 10 and hands out 0.1.
    Tick(bot, 1.0f);
    Tick(bot, 1.0f);
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(Tick(bot, 1.0f), RESULT_FINISHED);
    // The end value appears once, although two finish messages and a last tick follow each other.
    EXPECT_EQ(seen, (std::vector<float>{0.1f, 1.0f}));
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(BotTest, ColourLerpTickMovesEveryChannel) {
    KES::KS_COLORf last;
    auto record = [](void* context, const KES::KS_COLORf* value) {
        *static_cast<KES::KS_COLORf*>(context) = *value;
    };
    KCBot_LerpTick<KES::KS_COLORf> bot({0, 0, 0, 0}, {1, 0.5f, 0, 1}, 0.0f, &last, record, 1.0f);
    // The first tick only starts, so the second stands at half the time: r is 0.5 and g, going to
    // 0.5, is 0.25.
    Tick(bot, 0.5f);
    Tick(bot, 0.5f);
    EXPECT_FLOAT_EQ(last.r, 0.5f);
    EXPECT_FLOAT_EQ(last.g, 0.25f);
    EXPECT_FLOAT_EQ(last.a, 0.5f);
    EXPECT_EQ(Tick(bot, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(last.r, 1.0f);
    EXPECT_EQ(last.g, 0.5f);
}

TEST_F(BotTest, LerpTickOfZeroTimeEndsAtTheEnd) {
    // Starts outside the range from 0 to 1, so a setter that is never called would show.
    float value = -1.0f;
    auto set = [](void* context, const float* v) { *static_cast<float*>(context) = *v; };
    KCBot_LerpTick<float> bot(0.0f, 1.0f, 0.0f, &value, set, 0.0f);
    Tick(bot, 0.0f);
    EXPECT_EQ(Tick(bot, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(value, 1.0f);
}

TEST_F(BotTest, BlobWithEqualScalesSettlesAtOnceAndSwingsLessAndLess) {
    KS_TRANSFORM3 target;
    Counter started, finished;
    KCBot_Blob bot(&target, 1.0f, 2.0f, 0.5f, 1.0f, 1.0f, 1.0f, false, 0.0f);
    bot.startCallback = started.closure();
    bot.finishCallback = finished.closure();
    EXPECT_EQ(bot.name, "KCBot_Blob");
    const float dt = 0.0625f;  // exact in binary, so elapsed reaches the duration exactly
    Tick(bot, dt);             // start
    EXPECT_EQ(Tick(bot, dt), 0);
    // The begin and target scales are equal, so there is nothing to grow through and the first own
    // tick already counts as settled.
    EXPECT_TRUE(bot.settled);
    EXPECT_EQ(started.calls, 1);
    EXPECT_EQ(target.scale.x, 1.0f);
    // Largest distance from the target scale of 1 in the ticks up to the tenth and in those after
    // it; the wobble must have shrunk between the two.
    float firstHalf = 0.0f, secondHalf = 0.0f;
    int ticks = 1;
    while (Tick(bot, dt) == 0 && ticks < 100) {
        ++ticks;
        EXPECT_EQ(target.scale.x, target.scale.y);
        EXPECT_EQ(target.scale.z, 1.0f);
        const float swing = std::fabs(target.scale.x - 1.0f);
        (ticks <= 10 ? firstHalf : secondHalf) = std::max(ticks <= 10 ? firstHalf : secondHalf, swing);
    }
    EXPECT_EQ(ticks, 17);  // elapsed runs 0 .. 1 in 17 frames, the next one exceeds the duration
    EXPECT_GT(firstHalf, 0.05f);
    EXPECT_LT(secondHalf, firstHalf);
    EXPECT_EQ(started.calls, 1);
    EXPECT_EQ(finished.calls, 1);
}

TEST_F(BotTest, BlobGrowsToItsTargetBeforeItSettles) {
    KS_TRANSFORM3 target;
    KCBot_Blob bot(&target, 1.0f, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f, false, 0.0f);
    Tick(bot, 0.125f);
    std::vector<float> scales;
    // The first own tick still stands at time 0, unlike a move, which advances at once. The times
    // 0, 0.125, 0.25, 0.375 and 0.5 times the frequency of 2 give the scales below.
    for (int i = 0; i < 5; ++i) {
        Tick(bot, 0.125f);
        scales.push_back(target.scale.x);
    }
    // s = t * frequency until it reaches 1; then target + 0 (no amplitude).
    EXPECT_EQ(scales, (std::vector<float>{0.0f, 0.25f, 0.5f, 0.75f, 1.0f}));
    EXPECT_TRUE(bot.settled);
}

TEST_F(BotTest, BlobOfZeroDurationNeverGivesNaN) {
    for (bool loop : {false, true}) {
        for (float dt : {0.0f, kFrame}) {
            KS_TRANSFORM3 target;
            KCBot_Blob bot(&target, 0.0f, 3.0f, 0.5f, 2.0f, 0.5f, 1.5f, loop, 0.0f);
            for (int i = 0; i < 5; ++i) {
                const int result = Tick(bot, dt);
                EXPECT_TRUE(std::isfinite(target.scale.x));
                EXPECT_TRUE(std::isfinite(target.scale.y));
                if (result == RESULT_FINISHED) break;
            }
            // Only a blob that does not loop and sees time pass is sure to reach its end here. For
            // the other cases it is enough that the scale stays finite.
            if (dt > 0.0f && !loop) {
                EXPECT_EQ(target.scale.x, 1.5f);
            }
        }
    }
}

TEST_F(BotTest, LoopingBlobStartsOverAndIgnoresFinish) {
    KS_TRANSFORM3 target;
    Counter started;
    KCBot_Blob bot(&target, 0.5f, 1.0f, 0.2f, 1.0f, 0.5f, 1.0f, true, 0.0f);
    bot.startCallback = started.closure();
    // The first tick starts the blob and the other 29 cover 2.9 s, which is several rounds of 0.5
    // s. Each of them returns 0, as a loop has no end of its own.
    for (int i = 0; i < 30; ++i) EXPECT_EQ(Tick(bot, 0.1f), 0);
    EXPECT_GE(started.calls, 4);  // once per round
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    // Finish does not stop a loop, so whoever owns it has to delete it.
    EXPECT_EQ(Tick(bot, 0.1f), 0);
}

TEST_F(BotTest, FinishedBlobEndsNextTickAtItsTargetScale) {
    KS_TRANSFORM3 target;
    Counter finished;
    KCBot_Blob bot(&target, 5.0f, 3.0f, 0.5f, 0.1f, 1.0f, 2.0f, false, 0.0f);
    bot.finishCallback = finished.closure();
    Tick(bot, 0.1f);
    Tick(bot, 0.1f);
    Tick(bot, 0.1f);
    bot.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    // The message sets the target scale at once, while a move waits for its next tick. The tick
    // after it then only reports the end and calls back.
    EXPECT_EQ(target.scale.x, 2.0f);
    EXPECT_EQ(Tick(bot, 0.1f), RESULT_FINISHED);
    EXPECT_EQ(target.scale.x, 2.0f);  // no wobble frame drawn over the end scale
    EXPECT_EQ(finished.calls, 1);
}

}  // namespace
