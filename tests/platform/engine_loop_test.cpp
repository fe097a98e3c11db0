/*
 * Runs the engine's creation, main loop and teardown against fake services and checks the order of
 * calls, the results and the pacing. The fakes and most hooks append to one shared log, which a
 * test clears just before the part it wants to compare. The fixture installs the fake factory
 * before EngineCreate and frees the hooks and the engine afterwards. The pacing tests replace real
 * waiting with a fake clock that the render hook and the fake present move forward, so half a
 * minute of game time needs no real half minute.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/message_box.h"
#include "engine/core/results.h"
#include "engine/core/thread.h"
#include "engine/platform/audio.h"
#include "engine/platform/engine.h"
#include "engine/platform/input.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "support/fake_time.h"

namespace {

std::vector<std::string> g_Order;
// Set only while a test's own FakeTime is alive. FakeRender::EndFrame waits for a vertical blank
// only when this is set and g_VsyncHz is above 0; a rate of 0 means a present that returns at
// once.
kes_test::FakeTime* g_Time = nullptr;
double g_VsyncHz = 0.0;

class FakeInput : public KES::KC_INPUT {
public:
    FakeInput() { g_Order.push_back("input"); }
    ~FakeInput() override { g_Order.push_back("~input"); }
    void Update() override { g_Order.push_back("input.update"); }
};

class FakeWindow : public KES::KC_APP_WINDOW {
public:
    ~FakeWindow() override { g_Order.push_back("~window"); }
    int Create(const std::string& title) override {
        g_Order.push_back("window.create:" + title + ":" + std::to_string(width) + "x" + std::to_string(height));
        // Stands in for the desktop query: the creation test expects these two values to arrive in
        // g_App.
        KES::g_DesktopWidth = 1920;
        KES::g_DesktopHeight = 1080;
        return 1;
    }
    void PumpMessages() override { g_Order.push_back("window.pump"); }
    void SetMode(int w, int h, bool fs, bool desk) override {
        g_Order.push_back("window.mode:" + std::to_string(w) + "x" + std::to_string(h) + ":" + std::to_string(fs) +
                          std::to_string(desk));
    }
    // A marker, not a real window. FakeRender::Init only compares it, to log whether the engine
    // handed the window's handle on to the renderer.
    void* Handle() const override { return reinterpret_cast<void*>(0x1234); }
};

class FakeRender : public KES::KC_RENDER {
public:
    ~FakeRender() override { g_Order.push_back("~render"); }
    int Init(void* window, float, float) override {
        g_Order.push_back(window == reinterpret_cast<void*>(0x1234) ? "render.init:window" : "render.init:none");
        return 1;
    }
    void SetDisplayMode(int w, int h, bool fs, bool desk) override {
        g_Order.push_back("render.mode:" + std::to_string(w) + "x" + std::to_string(h) + ":" + std::to_string(fs) +
                          std::to_string(desk));
    }
    int BeginFrame() override { return 1; }
    void EndFrame() override {
        if (g_Time && g_VsyncHz > 0.0) g_Time->WaitForVsync(g_VsyncHz);
    }
    void Destroy() override { g_Order.push_back("render.destroy"); }
};

// Atomic because the audio thread counts here while the render hook reads it. UpdateSounds stays
// out of g_Order for the same reason: that vector has no lock.
std::atomic<int> g_AudioUpdates{0};
// What FakeAudio::Init returns; 0 plays a machine without a sound device. SetUp puts it back to 1.
int g_AudioInitResult = 1;

class FakeAudio : public KES::KC_AUDIO {
public:
    FakeAudio() { g_Order.push_back("audio"); }
    ~FakeAudio() override { g_Order.push_back("~audio"); }
    int Init() override { return g_AudioInitResult; }
    void UpdateSounds() override { ++g_AudioUpdates; }
};

class FakeRepository : public KES::KC_REPOSITORY {
public:
    FakeRepository() { g_Order.push_back("repository"); }
    ~FakeRepository() override { g_Order.push_back("~repository"); }
};

KES::KS_ENGINE_FACTORY FakeFactory() {
    // The makers are matched to the factory's fields by position, so they must keep the order in
    // which KS_ENGINE_FACTORY declares them.
    return KES::KS_ENGINE_FACTORY{
        []() -> KES::KC_INPUT* { return new FakeInput; },
        []() -> KES::KC_APP_WINDOW* { return new FakeWindow; },
        []() -> KES::KC_RENDER* { return new FakeRender; },
        []() -> KES::KC_AUDIO* { return new FakeAudio; },
        []() -> KES::KC_REPOSITORY* { return new FakeRepository; },
    };
}

std::vector<std::string> g_Boxes;

class EngineLoop : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous test's teardown has logged its destructors here, so the log must start
        // empty.
        g_Order.clear();
        g_Boxes.clear();
        g_AudioInitResult = 1;
        KES::g_EngineFactory = FakeFactory();
        KES::InitApplication();
        KES::SetMessageBoxObserver([](const std::string& caption, const std::string& text) {
            g_Boxes.push_back(caption + "|" + text);
        });
    }
    void TearDown() override {
        KES::SetMessageBoxObserver(nullptr);
        for (KES::KS_CALLBACK** slot : {&KES::OnInit, &KES::OnRender, &KES::OnUpdate, &KES::OnShutdown,
                                        &KES::OnStarted})
            KES::FreeHook(*slot);
        // Some tests destroy the engine themselves, so this may be the second call in a row and
        // has to be harmless.
        KES::EngineDestroy();
        KES::g_EngineFactory = KES::DefaultEngineFactory();
    }
};

// 5 is unlike the 1 that the fakes return, so seeing it come out of EngineCreate proves that the
// hook's result is passed on.
int InitReturns5(void*) {
    g_Order.push_back("init");
    return 5;
}

TEST_F(EngineLoop, CreationMakesTheServicesInOrderAndEndsWithTheInitHook) {
    KES::OnInit = KES::CreateCallback(&InitReturns5);
    EXPECT_EQ(KES::EngineCreate("caption"), 5);
    // The two digits that end a mode entry are the fullscreen and desktop size flags, here both
    // off.
    const std::vector<std::string> expected = {"input",        "window.create:caption:1024x768",
                                               "render.init:window", "render.mode:1024x768:00",
                                               "audio",        "repository",
                                               "init"};
    EXPECT_EQ(g_Order, expected);
    EXPECT_EQ(KES::g_App->title, "caption");
    EXPECT_EQ(KES::g_App->desktopWidth, 1920);
    EXPECT_EQ(KES::g_App->desktopHeight, 1080);
    ASSERT_NE(KES::g_Clock, nullptr);
    EXPECT_EQ(KES::g_Clock->output, &KES::g_DeltaTime);
    ASSERT_NE(KES::OnReleaseResource, nullptr);
    ASSERT_NE(KES::OnTick, nullptr);
    EXPECT_TRUE(g_Boxes.empty());

    g_Order.clear();
    EXPECT_EQ(KES::EngineDestroy(), 1);
    // The renderer is destroyed and deleted before the window whose handle it was given.
    const std::vector<std::string> teardown = {"~input", "render.destroy", "~render", "~window", "~audio",
                                               "~repository"};
    EXPECT_EQ(g_Order, teardown);
    EXPECT_EQ(KES::g_Input, nullptr);
    EXPECT_EQ(KES::g_InputInstance, nullptr);
    EXPECT_EQ(KES::g_Render, nullptr);
    EXPECT_EQ(KES::g_Clock, nullptr);
    EXPECT_EQ(KES::OnTick, nullptr);
    EXPECT_EQ(KES::OnReleaseResource, nullptr);
}

TEST_F(EngineLoop, NoInitHookGivesMinus108AndNoSoundDeviceWarnsOnce) {
    g_AudioInitResult = 0;
    // The missing sound device only warns. The result comes from the init hook that was never set.
    EXPECT_EQ(KES::EngineCreate(""), KES::RESULT_NO_HANDLER);
    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_EQ(g_Boxes[0], "Warning|No sound device has been detected. The game will continue without audio.");
    EXPECT_NE(KES::g_Audio, nullptr);  // kept, plays nothing
}

class BrokenWindow : public FakeWindow {
public:
    int Create(const std::string&) override { return -1; }
};

TEST_F(EngineLoop, AWindowThatCannotOpenFailsCreation) {
    // Replaces one maker in the factory from SetUp; it has to happen before EngineCreate, which
    // calls the makers.
    KES::g_EngineFactory.createWindow = []() -> KES::KC_APP_WINDOW* { return new BrokenWindow; };
    KES::OnInit = KES::CreateCallback(&InitReturns5);
    EXPECT_EQ(KES::EngineCreate(""), KES::RESULT_FAILED);
    ASSERT_EQ(g_Boxes.size(), 1u);
    // rfind from position 0 can match only at the start, so this tests the caption and leaves the
    // wording free.
    EXPECT_EQ(g_Boxes[0].rfind("error|", 0), 0u);
    EXPECT_EQ(std::count(g_Order.begin(), g_Order.end(), "init"), 0);
}

TEST_F(EngineLoop, TickIsRefusedWhileNotRunning) {
    // Creation binds OnTick, but without EngineRun the application is not running yet.
    KES::EngineCreate("");
    EXPECT_EQ(KES::InvokeCallback(KES::OnTick), KES::RESULT_STOP);
}

TEST_F(EngineLoop, ScreenModeSwitchesOnlyOnAChange) {
    KES::EngineCreate("");
    g_Order.clear();
    KES::SetScreenMode(true);
    KES::SetScreenMode(true);
    // One pair of entries for two calls: the second asks for the mode already set and must reach
    // neither service.
    const std::vector<std::string> expected = {"window.mode:1024x768:11", "render.mode:1024x768:11"};
    EXPECT_EQ(g_Order, expected);
    EXPECT_TRUE(KES::g_App->fullscreen);
    EXPECT_TRUE(KES::g_App->useDesktopSize);
}

int g_Renders = 0;
int RenderStopsAfterThree(void*) {
    g_Order.push_back("render");
    // Clearing the flag from inside the hook is what ends EngineRun. The test is for exactly 3, so
    // g_Renders must be set back to 0 before a run.
    if (++g_Renders == 3) KES::g_App->running = false;
    return 0;
}
int Started(void*) {
    g_Order.push_back("started");
    return 0;
}
int Shutdown(void*) {
    g_Order.push_back("shutdown");
    return 0;
}
int Update(void*) {
    g_Order.push_back("update");
    return 1;
}

TEST_F(EngineLoop, StepsCallTheHooksInTheirPlaces) {
    kes_test::FakeTime time;
    KES::EngineCreate("");
    KES::g_App->updateLimit = 60;
    KES::OnStarted = KES::CreateCallback(&Started);
    KES::OnUpdate = KES::CreateCallback(&Update);
    KES::OnRender = KES::CreateCallback(&RenderStopsAfterThree);
    KES::OnShutdown = KES::CreateCallback(&Shutdown);
    g_Renders = 0;
    // Drops the entries of creation, so that the first one left is the started hook.
    g_Order.clear();
    KES::EngineRun();
    // An update step runs the hook, ages the keys, then pumps messages; a drawn frame follows.
    std::vector<std::string> filtered;
    for (const auto& s : g_Order) filtered.push_back(s);
    ASSERT_GE(filtered.size(), 6u);
    EXPECT_EQ(filtered.front(), "started");
    EXPECT_EQ(filtered.back(), "shutdown");
    const std::vector<std::string> step = {"update", "input.update", "window.pump", "render"};
    // Looks for the four entries directly after one another, so a step with anything in between
    // does not count. One such run is enough, as the loop may also update without drawing.
    auto it = std::search(filtered.begin(), filtered.end(), step.begin(), step.end());
    EXPECT_NE(it, filtered.end());
    EXPECT_EQ(std::count(filtered.begin(), filtered.end(), "render"), 3);
    EXPECT_NE(KES::g_App->audioThread, nullptr);
}

// Game time is the sum of the frame times that drawn frames see.
double g_GameTime = 0.0;
int g_Frames = 0;
double g_StopAtUs = 0.0;
// Needs g_Time to be set. Each frame costs 2 ms of fake time, and the run ends at the first frame
// that reaches g_StopAtUs, an absolute time in microseconds.
int CountingRender(void*) {
    g_GameTime += KES::g_DeltaTime;
    ++g_Frames;
    g_Time->AdvanceUs(2000.0);  // the frame's own work
    if (g_Time->NowUs() >= g_StopAtUs) KES::g_App->running = false;
    return 0;
}

// The parameter is the display's refresh rate in Hz, 0 for a present that does not wait.
class Pacing : public EngineLoop, public ::testing::WithParamInterface<double> {};

TEST_P(Pacing, GameTimeFollowsRealTimeWhateverTheVerticalSync) {
    kes_test::FakeTime time;
    g_Time = &time;
    g_VsyncHz = GetParam();
    KES::EngineCreate("");
    // The limits are set after EngineCreate because g_Clock exists only from then on.
    KES::g_App->updateLimit = 60;  // the game's settings
    KES::g_App->frameLimit = 60;
    KES::g_Clock->largestStep = 1.0f / 30.0f;
    KES::OnRender = KES::CreateCallback(&CountingRender);
    g_GameTime = 0.0;
    g_Frames = 0;
    const double startUs = time.NowUs();
    const double seconds = 30.0;
    g_StopAtUs = startUs + seconds * 1e6;
    const int sleepsBefore = time.sleeps;
    KES::EngineRun();
    const double real = (time.NowUs() - startUs) / 1e6;
    // The clock is a local of this test and TearDown runs after it is gone, so the pointer must
    // not outlive the body. The rate goes back to 0 for the tests that follow.
    g_Time = nullptr;
    g_VsyncHz = 0.0;

    EXPECT_NEAR(g_GameTime / real, 1.0, 0.02) << "game " << g_GameTime << " s in " << real << " s";
    // 30 seconds at 60 frames make 1800; 1710 to 1890 pass.
    EXPECT_NEAR(g_Frames / real, 60.0, 3.0);
    EXPECT_NEAR(KES::g_App->framesPerSecond, 60, 3);
    EXPECT_NEAR(KES::g_App->updatesPerSecond, 60, 3);
    if (GetParam() == 0.0) {
        // With no present to wait for, 2 ms of work leave over 14 ms of each 16.7 ms frame, which
        // the loop must sleep away rather than spin through.
        EXPECT_GT(time.sleeps - sleepsBefore, g_Frames / 2);  // ahead: it sleeps
    }
}

INSTANTIATE_TEST_SUITE_P(VerticalSync, Pacing, ::testing::Values(60.0, 75.0, 144.0, 0.0),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so 60.0 is cut to an integer and becomes 60Hz.
                             return info.param == 0.0 ? std::string("Ignored")
                                                      : std::to_string(static_cast<int>(info.param)) + "Hz";
                         });

TEST_F(EngineLoop, WithoutAnyUpdateLimitTheLoopStillSleeps) {
    kes_test::FakeTime time;
    g_Time = &time;
    KES::EngineCreate("");
    // Only the frame limit is left to hold the loop back. Unpaced, frames of 2 ms would come at
    // 500 a second instead of 60.
    KES::g_App->updateLimit = 0;
    KES::g_App->frameLimit = 60;
    KES::OnRender = KES::CreateCallback(&CountingRender);
    g_GameTime = 0.0;
    g_Frames = 0;
    const double startUs = time.NowUs();
    g_StopAtUs = startUs + 10e6;
    KES::EngineRun();
    const double real = (time.NowUs() - startUs) / 1e6;
    g_Time = nullptr;
    EXPECT_NEAR(g_GameTime / real, 1.0, 0.02);
    EXPECT_NEAR(g_Frames / real, 60.0, 3.0);
    EXPECT_GT(time.sleeps, g_Frames / 2);
}

TEST_F(EngineLoop, AudioThreadUpdatesSoundsUntilTeardown) {
    KES::EngineCreate("");
    // SetUp does not reset this counter, and earlier runs of the loop may have raised it.
    g_AudioUpdates = 0;
    KES::OnRender = KES::CreateCallback([](void*) -> int {
        // Keeps drawing until the other thread has made three updates, so the run lasts as long as
        // that takes and does not end if none come.
        if (g_AudioUpdates.load() >= 3) KES::g_App->running = false;
        return 0;
    });
    KES::g_App->updateLimit = 60;
    KES::EngineRun();
    ASSERT_NE(KES::g_App->audioThread, nullptr);
    const size_t threads = KES::g_Threads.size();
    KES::EngineDestroy();
    // Teardown must take the audio thread, and no other, off the list.
    EXPECT_EQ(KES::g_Threads.size(), threads - 1);
    const int after = g_AudioUpdates.load();
    EXPECT_GE(after, 3);
}

}  // namespace
