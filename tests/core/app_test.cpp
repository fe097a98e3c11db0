/*
 * Checks callback records, the application record's defaults and exit status, the clock, and the
 * two gates that pace updates and drawn frames. The clock and gate tests replace real time with a
 * FakeTime, which moves only when a test advances it or a gate sleeps, so each step is exact to
 * the millisecond. The FakeTime has to exist before InitApplication or a clock is set up, because
 * both take their starting time from it. Gate tests call the gates by hand in the order of the
 * main loop: update gate, count the step, frame gate, count the frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/results.h"
#include "support/fake_time.h"

namespace {

// Shared by the callback tests and never reset by Record, so a test sets it to 0 before it counts.
int g_Seen = 0;
void* g_LastArgument = nullptr;

// Returns 42 so that a test can see the function's own result come through InvokeCallback.
int Record(void* argument) {
    ++g_Seen;
    g_LastArgument = argument;
    return 42;
}

TEST(Callback, InvokeFollowsTheRecordRules) {
    EXPECT_EQ(KES::InvokeCallback(nullptr), KES::RESULT_NO_HANDLER);

    // A record without a function is not an error: it gives 0, while a null pointer gives
    // RESULT_NO_HANDLER.
    KES::KS_CALLBACK empty;
    EXPECT_EQ(KES::InvokeCallback(&empty), 0);

    KES::KS_CALLBACK* record = KES::CreateCallback(&Record);
    EXPECT_EQ(record->argument, nullptr);
    EXPECT_TRUE(record->name.empty());
    int own = 0, given = 0;
    record->argument = &own;
    g_Seen = 0;
    EXPECT_EQ(KES::InvokeCallback(record), 42);
    EXPECT_EQ(g_LastArgument, &own);  // 0 stands for the record's own argument
    EXPECT_EQ(KES::InvokeCallback(record, &given), 42);
    EXPECT_EQ(g_LastArgument, &given);
    EXPECT_EQ(g_Seen, 2);
    // FreeHook also clears the caller's pointer, so a freed hook reads as an empty slot.
    KES::FreeHook(record);
    EXPECT_EQ(record, nullptr);
}

TEST(Callback, CallHookSkipsNullSlotsAndEmptyRecords) {
    g_Seen = 0;
    KES::CallHook(nullptr);
    KES::KS_CALLBACK empty;
    KES::CallHook(&empty);
    EXPECT_EQ(g_Seen, 0);
    KES::KS_CALLBACK full;
    full.function = &Record;
    KES::CallHook(&full);
    EXPECT_EQ(g_Seen, 1);
}

TEST(App, InitApplicationGivesTheDefaults) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    app->running = true;
    app->title = "changed";
    app = KES::InitApplication();  // a second call starts from the defaults again
    EXPECT_EQ(app, KES::g_App);
    EXPECT_FALSE(app->fullscreen);
    EXPECT_FALSE(app->useDesktopSize);
    EXPECT_FALSE(app->running);
    EXPECT_EQ(app->title, "Kestra Game");
    EXPECT_EQ(app->windowWidth, 1024);
    EXPECT_EQ(app->windowHeight, 768);
    EXPECT_EQ(app->frameLimit, 60);
    EXPECT_EQ(app->updateLimit, 0);
    EXPECT_EQ(app->updateClock.previousTime, time.Now());
    EXPECT_EQ(app->audioThread, nullptr);
}

TEST(App, ExitStatusMapsOnlyTheNormalEndToSuccess) {
    EXPECT_EQ(KES::ExitStatus(KES::APP_EXIT_OK), 0);
    // The plain value 0 is in the list on purpose: a result of 0 must not become exit status 0,
    // which belongs to APP_EXIT_OK.
    for (int result : {KES::APP_EXIT_FAILED, KES::RESULT_NO_HANDLER, 0, 1, -1}) EXPECT_NE(KES::ExitStatus(result), 0);
}

TEST(Clock, StepIsClampedToTheLargestStepAndPublished) {
    kes_test::FakeTime time;
    KES::KC_CLOCK clock;
    float out = -1.0f;
    clock.output = &out;

    // No largest step is set yet, so the long step of 120 ms passes unclamped.
    time.AdvanceMs(120);
    clock.Update();
    EXPECT_FLOAT_EQ(out, 0.120f);
    EXPECT_EQ(clock.stepMs, 120u);

    // 1/30 s is 33.3 ms, which stepMs holds truncated to 33. The total adds the clamped step,
    // giving about 0.153 s rather than the 0.240 s that really passed.
    clock.largestStep = 1.0f / 30.0f;
    time.AdvanceMs(120);
    clock.Update();
    EXPECT_FLOAT_EQ(out, 1.0f / 30.0f);
    EXPECT_EQ(clock.stepMs, 33u);
    EXPECT_NEAR(clock.total, 0.120f + 1.0f / 30.0f, 1e-6);
}

TEST(Clock, CounterWrapStillGivesASmallPositiveStep) {
    kes_test::FakeTime time(4294967290.0);  // 6 ms before the 32-bit counter wraps
    KES::KC_CLOCK clock;
    // The counter goes from 4294967290 past 2^32 to 4; unsigned subtraction still gives 10.
    time.AdvanceMs(10);
    clock.Update();
    EXPECT_EQ(clock.stepMs, 10u);
    EXPECT_FLOAT_EQ(clock.step, 0.010f);
}

TEST(Gates, UpdateGateSleepsTheRestOfTheSlotAndHoldsBack) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    app->updateLimit = 60;
    time.AdvanceMs(5);
    const std::uint64_t before = time.sleptMs;
    EXPECT_FALSE(KES::UpdateRateGate(app));
    EXPECT_EQ(time.sleptMs - before, 11u);  // 16.67 - 5 ms, truncated
    // The truncated millisecond is slept on the next call; the one after that runs.
    EXPECT_FALSE(KES::UpdateRateGate(app));
    // 5 + 11 = 16 ms have passed, so 0.67 ms of the slot is left; it costs one whole millisecond,
    // and at 17 ms the gate opens.
    EXPECT_EQ(time.sleptMs - before, 12u);
    EXPECT_TRUE(KES::UpdateRateGate(app));
}

TEST(Gates, UpdateGateWithoutLimitAlwaysPasses) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    EXPECT_TRUE(KES::UpdateRateGate(app));
    EXPECT_TRUE(KES::UpdateRateGate(app));
    EXPECT_EQ(time.sleeps, 0);
}

TEST(Gates, FrameGateSkipsAnEarlyFrameAndDrawsADueOne) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    app->updateLimit = 60;  // the update gate paces the loop: the frame gate never sleeps
    // Set by hand in place of an update step; without it the gate would refuse the frame whatever
    // the time.
    app->updatedSinceFrame = true;
    time.AdvanceMs(10);
    EXPECT_FALSE(KES::RenderFrameGate(app));  // 1/60 s > 0.010 s
    EXPECT_EQ(time.sleeps, 0);
    time.AdvanceMs(7);
    EXPECT_TRUE(KES::RenderFrameGate(app));  // 0.017 s
}

TEST(Gates, FrameGateDoesNotRepeatAFrameWithoutAnUpdate) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    // Far more than the 16.67 ms of a frame, so only the missing update can hold the frame back.
    time.AdvanceMs(100);
    EXPECT_FALSE(KES::RenderFrameGate(app));
}

TEST(Gates, CountersPublishOncePerSecond) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    KES::KC_CLOCK clock;
    clock.output = &KES::g_DeltaTime;
    KES::g_Clock = &clock;
    app->updateLimit = 60;
    int drawn = 0;
    // 400 turns of 1 ms alone would not fill a second; the sleeps of the update gate move the time
    // on as well. The loop ends as soon as both counters have been published.
    for (int i = 0; i < 400; ++i) {
        time.AdvanceMs(1);
        if (KES::UpdateRateGate(app)) KES::CountUpdateStep(app);
        if (KES::RenderFrameGate(app)) {
            KES::CountDrawnFrame(app);
            ++drawn;
        }
        if (app->framesPerSecond != 0 && app->updatesPerSecond != 0) break;
    }
    // The clock is a local of this test, so the global pointer must be cleared before it goes out
    // of scope.
    KES::g_Clock = nullptr;
    EXPECT_NEAR(app->updatesPerSecond, 60, 1);
    EXPECT_NEAR(app->framesPerSecond, 60, 2);
    EXPECT_GT(drawn, 55);
}

TEST(Gates, DrawnFrameGetsAllGameTimeSinceThePreviousFrame) {
    kes_test::FakeTime time;
    KES::KS_APP_DESC* app = KES::InitApplication();
    KES::KC_CLOCK clock;
    clock.output = &KES::g_DeltaTime;
    KES::g_Clock = &clock;
    // Two updates of 10 and 12 ms come before one frame. The last step alone would be 0.012 s; the
    // frame must see the sum, 0.022 s.
    time.AdvanceMs(10);
    KES::CountUpdateStep(app);
    time.AdvanceMs(12);
    KES::CountUpdateStep(app);
    KES::CountDrawnFrame(app);
    KES::g_Clock = nullptr;
    EXPECT_FLOAT_EQ(KES::g_DeltaTime, 0.022f);
    EXPECT_FALSE(app->updatedSinceFrame);
}

}  // namespace
