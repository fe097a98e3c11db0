/*
 * Drives the timed actions by hand, without a running application. Tick stores a chosen time step
 * in g_DeltaTime and sends MSG_TICK; an action answers 0 while it waits or runs and
 * RESULT_FINISHED once it is over. The end callback goes through CountCall into g_Calls, so each
 * test can check that it came exactly once. The actions differ in when they take their start
 * value, in whether a tick advances time before or after writing, and in how they land, and the
 * expected numbers depend on those differences.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/timed_actions.h"

namespace {

using namespace KES;

int g_Calls = 0;
// Adds 1 for a null argument, otherwise the int it points to, so a test can tell whether the
// argument was passed on.
int CountCall(void* argument) {
    g_Calls += argument ? *static_cast<int*>(argument) : 1;
    return 0;
}

// The step must be stored before the message goes out, because MSG_TICK itself carries no time.
int Tick(KC_BASE& object, float dt) {
    g_DeltaTime = dt;
    return object.HandleMessage(MSG_TICK, 0, 0, 0, nullptr);
}

// The record is a local that dies on return; this works because actions copy it, which
// SetCallbackCopiesTheRecordAndIgnoresNull checks.
void SetCounter(KC_BASE& object) {
    KS_CALLBACK record;
    record.function = &CountCall;
    object.HandleMessage(MSG_SET_CALLBACK, 0, 0, 0, &record);
}

bool Finite(const KS_VECTOR3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class TimedActionTest : public ::testing::Test {
protected:
    // Both globals outlive a test, so a count or time step left by one would leak into the next.
    void SetUp() override {
        g_Calls = 0;
        g_DeltaTime = 0.0f;
    }
};

TEST_F(TimedActionTest, CommonDefaults) {
    KS_TRANSFORM3 t;
    std::unique_ptr<KC_BASE> actions[] = {
        std::make_unique<KC_BOT_MOVE>(&t, 1, 2, 3, 0, 1),
        std::make_unique<KC_BOT_MOVE_QUADBEZIER>(&t, KS_VECTOR3{}, KS_VECTOR3{}, 1, 0, 0),
        std::make_unique<KC_BOT_MOVE_CUBEBEZIER>(&t, KS_VECTOR3{}, KS_VECTOR3{}, KS_VECTOR3{}, 1, 0, 0),
        std::make_unique<KC_BOT_MOVE_ON>(&t, 1, 1, 1, 0),
        std::make_unique<KC_BOT_SLEEP>(nullptr, 1),
        std::make_unique<KC_BOT_TRANSFORM>(&t, &t, 0, 1),
    };
    const char* names[] = {"bot_move", "bot_move_quadbezier", "bot_move_cubebezier",
                           "nonamed",  "bot_sleep",           "bot_transform"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(actions[i]->name, names[i]);
        EXPECT_EQ(actions[i]->orderKey, 3.4e38f);
        EXPECT_EQ(actions[i]->drawGroup, 0);
        EXPECT_EQ(actions[i]->tickGroup, 1);
        EXPECT_EQ(actions[i]->HandleMessage(MSG_DRAW, 0, 0, 0, nullptr), 0);
    }
}

TEST_F(TimedActionTest, ColorFadeWritesStartMiddleAndEnd) {
    std::uint32_t color = 0xFF000000;
    KC_BOT_COLOR_KS fade(&color, 0xFFFFFFFF, 0.0f, 1.0f);
    SetCounter(fade);
    // A tick writes first and advances afterwards, so the four values belong to elapsed 0, 0.25,
    // 0.5 and 0.75. Fractions are cut off: 255 * 0.25 = 63.75 gives 0x3F. The fifth tick finds one
    // full second elapsed and lands.
    const std::uint32_t expected[] = {0xFF000000, 0xFF3F3F3F, 0xFF7F7F7F, 0xFFBFBFBF};
    for (std::uint32_t e : expected) {
        EXPECT_EQ(Tick(fade, 0.25f), 0);
        EXPECT_EQ(color, e);
    }
    EXPECT_EQ(g_Calls, 0);
    EXPECT_EQ(Tick(fade, 0.25f), RESULT_FINISHED);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    EXPECT_EQ(g_Calls, 1);
}

TEST_F(TimedActionTest, ColorFadeOnAPackedColourWritesItsBytes) {
    KS_COLOR32 color(0xFFF2B233);
    KC_BOT_COLOR_KS fade(&color, 0x00FFFFFF, 0.0f, 1.0f);
    // This tick writes elapsed 0, the unchanged start; the next one writes the half-way colour.
    EXPECT_EQ(Tick(fade, 0.5f), 0);
    EXPECT_EQ(Tick(fade, 0.5f), 0);
    // Half way each channel is half way: alpha 255 - 127, red 242 + 6, green 178 + 38, blue 51 + 102.
    EXPECT_EQ(color.ToU32(), 0x80F8D899u);
    EXPECT_EQ(Tick(fade, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(color.a, 0);
    EXPECT_EQ(color.r, 0xFF);
    EXPECT_EQ(color.g, 0xFF);
    EXPECT_EQ(color.b, 0xFF);
}

TEST_F(TimedActionTest, ColorFadeFallsAndTakesItsStartAfterTheDelay) {
    std::uint32_t color = 0x80FF4020;
    KC_BOT_COLOR_KS fade(&color, 0x00004020, 0.5f, 1.0f);
    // Had the start been taken at construction, half way would give alpha 0x40 (128 - 64) instead
    // of the 0x80 expected below.
    color = 0xFFFF4020;  // changed during the delay: the fade starts from here
    EXPECT_EQ(Tick(fade, 0.25f), 0);
    EXPECT_EQ(Tick(fade, 0.25f), 0);  // the delay runs out: start captured, nothing written
    EXPECT_EQ(color, 0xFFFF4020u);
    // The first tick after the delay writes elapsed 0, which equals the captured start, so the
    // colour does not change yet.
    Tick(fade, 0.5f);
    EXPECT_EQ(color, 0xFFFF4020u);
    Tick(fade, 0.5f);
    EXPECT_EQ(color, 0x80804020u);  // alpha 255 - 127, red 255 - 127
}

TEST_F(TimedActionTest, ColorFadeOfZeroDurationEndsAtItsFirstTick) {
    std::uint32_t color = 0;
    KC_BOT_COLOR_KS fade(&color, 0x12345678, 0.0f, 0.0f);
    // Even a step of 0 seconds must finish it, without waiting for time to pass.
    EXPECT_EQ(Tick(fade, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(color, 0x12345678u);
}

TEST_F(TimedActionTest, StraightMoveOfZeroDurationTakesOneSecond) {
    KS_TRANSFORM3 t;
    t.position = {20, 10, 0};
    KC_BOT_MOVE move(&t, 100, 50, 10, 0.0f, 0.0f);
    SetCounter(move);
    // The start (20, 10, 0) was taken at construction, so the first tick puts the position back
    // there.
    t.position = {-5, -5, -5};  // moved by someone else: the move writes its own positions
    int ticks = 0;
    while (Tick(move, 0.125f) == 0) {
        ++ticks;
        ASSERT_LT(ticks, 100);
        if (ticks == 1) {
            EXPECT_EQ(t.position, (KS_VECTOR3{20, 10, 0}));
        }
        // The fifth tick writes elapsed 4 * 0.125 = 0.5, so x = 20 + 80 * 0.5 = 60 and y = 10 + 40
        // * 0.5 = 30.
        if (ticks == 5) {  // elapsed 0.5 written
            EXPECT_FLOAT_EQ(t.position.x, 60);
            EXPECT_FLOAT_EQ(t.position.y, 30);
            EXPECT_FLOAT_EQ(t.position.z, 5);
        }
    }
    // Unlike the colour fade, the tick that writes elapsed 1 still answers 0; the tenth tick
    // lands. Steps of 0.125 are exact in binary, so the count does not hang on rounding.
    EXPECT_EQ(ticks, 9);  // elapsed 0 .. 1 written, then the landing
    EXPECT_EQ(t.position, (KS_VECTOR3{100, 50, 10}));
    EXPECT_EQ(g_Calls, 1);
}

TEST_F(TimedActionTest, FinishedMoveNeverWritesItsTargetAgain) {
    KS_TRANSFORM3 t;
    KC_BOT_MOVE move(&t, 100, 0, 0, 0.0f, 2.0f);
    SetCounter(move);
    Tick(move, 0.5f);
    Tick(move, 0.5f);
    move.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(t.position.x, 100);
    EXPECT_EQ(g_Calls, 1);
    t.position.x = -7;  // the owner moves it on
    move.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    // A finished action must answer RESULT_FINISHED without touching its target, or it would undo
    // what the owner has done since.
    EXPECT_EQ(Tick(move, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(t.position.x, -7);
    EXPECT_EQ(g_Calls, 1);
}

TEST_F(TimedActionTest, FinishDuringTheDelayLandsAndTheDelayNeverStartsIt) {
    auto t = std::make_unique<KS_TRANSFORM3>();
    KC_BOT_TRANSFORM tween(t.get(), t.get(), 1.0f, 1.0f);
    SetCounter(tween);
    tween.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(g_Calls, 1);
    t.reset();  // the target may go once the action is finished
    // The step of 2 seconds is longer than the delay. If the expired delay started the tween now,
    // it would write through a pointer to the freed transform.
    EXPECT_EQ(Tick(tween, 2.0f), RESULT_FINISHED);
    EXPECT_EQ(g_Calls, 1);
}

struct CurveCase {
    const char* label;
    float duration, speed;
};

class CurveMoveTest : public TimedActionTest, public ::testing::WithParamInterface<CurveCase> {};

TEST_P(CurveMoveTest, BothCurvesLandExactlyOnTheirEndPoint) {
    const CurveCase c = GetParam();
    // The comparison at the end is exact, so any rounding left over from many small steps would
    // fail it.
    const KS_VECTOR3 end{301.3f, -77.7f, 0.5f};
    for (int kind = 0; kind < 2; ++kind) {
        KS_TRANSFORM3 t;
        t.position = {10, 20, 0};
        std::unique_ptr<KC_BASE> move;
        if (kind == 0)
            move = std::make_unique<KC_BOT_MOVE_QUADBEZIER>(&t, KS_VECTOR3{0, 400, 0}, end, c.duration,
                                                            c.speed, 0);
        else
            move = std::make_unique<KC_BOT_MOVE_CUBEBEZIER>(&t, KS_VECTOR3{0, 400, 0}, KS_VECTOR3{500, 0, 0},
                                                            end, c.duration, c.speed, 0);
        // SetUp runs once for both curve kinds, so the count is cleared here for the second one.
        g_Calls = 0;
        SetCounter(*move);
        int ticks = 0;
        while (Tick(*move, 1.0f / 60.0f) == 0) {
            ASSERT_TRUE(Finite(t.position)) << c.label;
            // At 60 ticks a second this allows about 166 seconds; a curve that never ends fails
            // here instead of hanging.
            ASSERT_LT(++ticks, 10000) << c.label;
        }
        EXPECT_EQ(t.position, end) << c.label << " kind " << kind;
        EXPECT_EQ(g_Calls, 1) << c.label;
    }
}

// The first two cases give a usable duration or a usable speed. The others give neither, and must
// still land, with finite positions all the way.
INSTANTIATE_TEST_SUITE_P(Durations, CurveMoveTest,
                         ::testing::Values(CurveCase{"duration", 0.7f, 0}, CurveCase{"speed", 0, 350},
                                           CurveCase{"neither", 0, 0}, CurveCase{"negative", -1, 0},
                                           CurveCase{"nan speed", 0, NAN}));

TEST_F(TimedActionTest, CurveWithNoLengthAtASpeedLandsWithoutNaN) {
    KS_TRANSFORM3 t;
    t.position = {5, 5, 0};
    // Start and end coincide while the control point lies elsewhere. With no duration given, only
    // the speed could set the time, and the move must land even on a step of 0.
    KC_BOT_MOVE_QUADBEZIER move(&t, KS_VECTOR3{9, 9, 0}, KS_VECTOR3{5, 5, 0}, 0.0f, 100.0f, 0.0f);
    EXPECT_EQ(Tick(move, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(t.position, (KS_VECTOR3{5, 5, 0}));
}

TEST_F(TimedActionTest, CurveMiddleFollowsTheCurveAndAddsToOtherMovement) {
    KS_TRANSFORM3 t;
    KC_BOT_MOVE_QUADBEZIER move(&t, KS_VECTOR3{0, 100, 0}, KS_VECTOR3{100, 100, 0}, 1.0f, 0, 0);
    // A curve advances before it writes: one tick of 0.25 already stands at (6.25, 43.75), where
    // the straight move would still write its start.
    Tick(move, 0.25f);  // t = 0.25
    const KS_VECTOR3 q = QuadBezierPoint({0, 0, 0}, {0, 100, 0}, {100, 100, 0}, 0.25f);
    EXPECT_NEAR(t.position.x, q.x, 1e-4);
    EXPECT_NEAR(t.position.y, q.y, 1e-4);
    // The curve adds only the difference between two of its points, so this offset survives: x
    // becomes 25 + 1000. The straight move would overwrite it.
    t.position.x += 1000;  // another movement
    Tick(move, 0.25f);
    const KS_VECTOR3 q2 = QuadBezierPoint({0, 0, 0}, {0, 100, 0}, {100, 100, 0}, 0.5f);
    // The tolerance is wider here because floats near 1025 lie about 0.0001 apart.
    EXPECT_NEAR(t.position.x, q2.x + 1000, 1e-3);

    KS_TRANSFORM3 c;
    c.position = {10, 0, 0};
    KC_BOT_MOVE_CUBEBEZIER cubic(&c, KS_VECTOR3{10, 90, 0}, KS_VECTOR3{90, 90, 0}, KS_VECTOR3{90, 0, 0}, 2.0f,
                                 0, 0);
    Tick(cubic, 0.5f);
    Tick(cubic, 0.5f);  // t = 0.5
    const KS_VECTOR3 m = CubicBezierPoint({10, 0, 0}, {10, 90, 0}, {90, 90, 0}, {90, 0, 0}, 0.5f);
    EXPECT_NEAR(c.position.x, m.x, 1e-3);
    EXPECT_NEAR(c.position.y, m.y, 1e-3);
    // By hand: (10 + 3 * 10 + 3 * 90 + 90) / 8 = 50.
    EXPECT_NEAR(c.position.x, 50, 1e-3);
}

// Every action that answers MSG_FINISH: the end state at once, the callback once (also when the
// message comes twice), and RESULT_FINISHED at the next tick.
TEST_F(TimedActionTest, FinishNowReachesTheEndAndCallsBackOnce) {
    // One row per action: make builds it on the given target with the given delay, and atEnd tells
    // whether that target holds the end state.
    struct Case {
        const char* label;
        std::function<std::unique_ptr<KC_BASE>(KS_TRANSFORM3&, std::uint32_t&, float delay)> make;
        std::function<bool(const KS_TRANSFORM3&, std::uint32_t)> atEnd;
    };
    const KS_VECTOR3 end{40, 30, 0};
    auto landed = [end](const KS_TRANSFORM3& t, std::uint32_t) { return t.position == end; };
    const Case cases[] = {
        {"color",
         [](KS_TRANSFORM3&, std::uint32_t& c, float delay) {
             return std::make_unique<KC_BOT_COLOR_KS>(&c, 0xFF00FF00, delay, 5.0f);
         },
         [](const KS_TRANSFORM3&, std::uint32_t c) { return c == 0xFF00FF00; }},
        {"move",
         [end](KS_TRANSFORM3& t, std::uint32_t&, float delay) {
             // The straight move takes the delay before the duration; the curves below take
             // duration, speed, then delay.
             return std::make_unique<KC_BOT_MOVE>(&t, end.x, end.y, end.z, delay, 5.0f);
         },
         landed},
        {"quad",
         [end](KS_TRANSFORM3& t, std::uint32_t&, float delay) {
             return std::make_unique<KC_BOT_MOVE_QUADBEZIER>(&t, KS_VECTOR3{1, 1, 0}, end, 5.0f, 0.0f, delay);
         },
         landed},
        {"cubic",
         [end](KS_TRANSFORM3& t, std::uint32_t&, float delay) {
             return std::make_unique<KC_BOT_MOVE_CUBEBEZIER>(&t, KS_VECTOR3{1, 1, 0}, KS_VECTOR3{2, 2, 0},
                                                             end, 5.0f, 0.0f, delay);
         },
         landed},
        {"sleep",
         [](KS_TRANSFORM3&, std::uint32_t&, float) { return std::make_unique<KC_BOT_SLEEP>(nullptr, 5.0f); },
         [](const KS_TRANSFORM3&, std::uint32_t) { return true; }},
        {"transform",
         [end](KS_TRANSFORM3& t, std::uint32_t&, float delay) {
             // Static, so the goal outlives the lambda that hands its address to the action.
             static KS_TRANSFORM3 goal;
             goal.position = end;
             return std::make_unique<KC_BOT_TRANSFORM>(&t, &goal, delay, 5.0f);
         },
         landed},
    };
    for (const Case& c : cases) {
        // With a delay of 1 the tick of 0.1 leaves the action waiting, so MSG_FINISH must also
        // land one that never started. With no delay it interrupts a running one.
        for (float delay : {0.0f, 1.0f}) {
            KS_TRANSFORM3 t;
            std::uint32_t color = 0xFF000000;
            std::unique_ptr<KC_BASE> action = c.make(t, color, delay);
            g_Calls = 0;
            SetCounter(*action);
            EXPECT_EQ(Tick(*action, 0.1f), 0) << c.label;  // running, or still waiting
            action->HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
            EXPECT_TRUE(c.atEnd(t, color)) << c.label;
            EXPECT_EQ(g_Calls, 1) << c.label;
            action->HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
            EXPECT_EQ(Tick(*action, 0.1f), RESULT_FINISHED) << c.label;
            EXPECT_EQ(g_Calls, 1) << c.label;
        }
    }
}

TEST_F(TimedActionTest, RelativeMoveOfOneSecond) {
    KS_TRANSFORM3 t;
    t.position = {0, 0, 3};
    KC_BOT_MOVE_ON move(&t, 100, 0, 1.0f, 0.0f);
    SetCounter(move);
    int ticks = 0;
    while (Tick(move, 1.0f / 60.0f) == 0) ASSERT_LT(++ticks, 100);
    EXPECT_GE(ticks, 59);
    // The end point need not be hit exactly: an error of one tick's step, 100 / 60 or about 1.67,
    // is accepted.
    EXPECT_NEAR(t.position.x, 100, 100.0 / 60.0 + 1e-3);
    EXPECT_EQ(t.position.z, 3);
    EXPECT_EQ(g_Calls, 1);
    // It does not answer MSG_FINISH.
    KC_BOT_MOVE_ON other(&t, 10, 0, 1.0f, 0.0f);
    // The message has no effect, so the move is still running at the next tick.
    other.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(Tick(other, 0.1f), 0);
}

TEST_F(TimedActionTest, RelativeMoveWithoutLengthOrTimeNeverGoesNaN) {
    KS_TRANSFORM3 t;
    KC_BOT_MOVE_ON still(&t, 0, 0, 0.0f, 50.0f);
    // Unlike a sleep or a curve without time, this one does not finish on a step of 0; it needs a
    // tick in which time passes.
    EXPECT_EQ(Tick(still, 0.0f), 0);
    EXPECT_EQ(Tick(still, 0.1f), RESULT_FINISHED);
    EXPECT_TRUE(Finite(t.position));
    EXPECT_EQ(t.position, KS_VECTOR3{});
}

TEST_F(TimedActionTest, SleepCallsBackOnceAtItsEndOrWhenFinished) {
    KS_CALLBACK record;
    record.function = &CountCall;
    KC_BOT_SLEEP zero(&record, 0.0f);
    EXPECT_EQ(Tick(zero, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(g_Calls, 1);

    g_Calls = 0;
    KC_BOT_SLEEP wait(&record, 1.0f);
    EXPECT_EQ(Tick(wait, 0.5f), 0);
    // A sleep advances before it compares, so 0.5 + 0.5 ends it on the second tick, not on a
    // third.
    EXPECT_EQ(Tick(wait, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(g_Calls, 1);

    g_Calls = 0;
    KC_BOT_SLEEP skipped(&record, 10.0f);
    // The callback comes from the message itself, before any tick; neither the repeated message
    // nor the later tick may call it again.
    skipped.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    skipped.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(g_Calls, 1);
    EXPECT_EQ(Tick(skipped, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(g_Calls, 1);

    // Comparisons with NaN are false, so a check that waits for elapsed >= duration would never
    // end this sleep.
    KC_BOT_SLEEP silent(nullptr, NAN);
    EXPECT_EQ(Tick(silent, 0.1f), RESULT_FINISHED);
}

TEST_F(TimedActionTest, SetCallbackCopiesTheRecordAndIgnoresNull) {
    int weight = 5;
    KC_BOT_SLEEP wait(nullptr, 0.0f);
    auto* record = new KS_CALLBACK;
    record->function = &CountCall;
    // The copy takes over the pointer, not the number, so weight must live until the callback
    // runs. Its 5 also differs from the 1 counted for a null argument.
    record->argument = &weight;
    wait.HandleMessage(MSG_SET_CALLBACK, 0, 0, 0, record);
    delete record;  // a copy was taken
    // Null must leave the earlier callback in place rather than clear it; the 5 below shows that
    // it still runs.
    wait.HandleMessage(MSG_SET_CALLBACK, 0, 0, 0, nullptr);
    Tick(wait, 0.0f);
    EXPECT_EQ(g_Calls, 5);
}

TEST_F(TimedActionTest, TransformTweensToTheGoalsWorldTransform) {
    KS_TRANSFORM3 parent;
    parent.position = {100, 0, 0};
    KS_TRANSFORM3 goal;
    // The parent's offset counts: the goal lies at 100 + 20 = 120 in the world, so half way the
    // target's x is 60.
    goal.parent = &parent;
    goal.position = {20, 40, 0};
    goal.scale = {3, 3, 1};
    goal.rotation = {0, 0, 2};
    goal.pivot = {8, 8, 0};
    KS_TRANSFORM3 target;
    KS_TRANSFORM3 targetParent;
    target.parent = &targetParent;
    KC_BOT_TRANSFORM tween(&target, &goal, 0.0f, 1.0f);
    goal.position = {0, 0, 0};  // taken once at construction
    SetCounter(tween);
    EXPECT_EQ(Tick(tween, 0.5f), 0);
    EXPECT_FLOAT_EQ(target.position.x, 60);
    EXPECT_FLOAT_EQ(target.position.y, 20);
    // Scale starts at 1, not 0, so half way to 3 is 2.
    EXPECT_FLOAT_EQ(target.scale.x, 2);
    EXPECT_FLOAT_EQ(target.rotation.z, 1);
    EXPECT_FLOAT_EQ(target.pivot.x, 4);
    // Only the values are tweened; the target keeps its own parent.
    EXPECT_EQ(target.parent, &targetParent);
    // Time is advanced before writing, so this tick reaches elapsed 1 and writes the end values,
    // yet still answers 0. The finish and the callback come with the next one.
    EXPECT_EQ(Tick(tween, 0.5f), 0);
    EXPECT_EQ(target.position, (KS_VECTOR3{120, 40, 0}));
    EXPECT_EQ(Tick(tween, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(target.scale, (KS_VECTOR3{3, 3, 1}));
    EXPECT_EQ(g_Calls, 1);
}

TEST_F(TimedActionTest, TransformOfZeroDurationEndsWithoutNaN) {
    KS_TRANSFORM3 goal;
    goal.position = {1, 2, 3};
    KS_TRANSFORM3 target;
    KC_BOT_TRANSFORM tween(&target, &goal, 0.0f, 0.0f);
    // Dividing elapsed 0 by duration 0 would give NaN, so the goal has to be reached without that
    // ratio.
    EXPECT_EQ(Tick(tween, 0.0f), RESULT_FINISHED);
    EXPECT_EQ(target.position, (KS_VECTOR3{1, 2, 3}));
    EXPECT_TRUE(Finite(target.scale));
}

}  // namespace
