#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/platform/engine.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"

namespace {

// A real run on the real window and renderer: with the game's settings the game clock must follow
// real time and about 60 frames a second must be drawn, whether or not the present waits for the
// vertical blank (the offscreen driver never does).
using Clock = std::chrono::steady_clock;

double g_GameTime = 0.0;
int g_Frames = 0;
Clock::time_point g_Start, g_Stop;

int Init(void*) {
    KES::g_App->updateLimit = 60;
    KES::g_App->frameLimit = 60;
    KES::g_Clock->largestStep = 1.0f / 30.0f;
    return 1;
}

int Render(void*) {
    const Clock::time_point now = Clock::now();
    if (g_Frames == 0) {
        g_Start = now;  // from the first drawn frame on
    } else {
        g_GameTime += KES::g_DeltaTime;
    }
    ++g_Frames;
    g_Stop = now;
    if (now - g_Start >= std::chrono::seconds(3)) KES::g_App->running = false;
    return 0;
}

int Quit(void*) {
    KES::g_App->running = false;
    return 0;
}

TEST(FramePacing, ARealRunDrawsSixtyFramesASecondAtRealTimeSpeed) {
    // The window and the renderer only: no sound, and no repository to move the working folder.
    KES::g_EngineFactory = KES::DefaultEngineFactory();
    KES::g_EngineFactory.createAudio = nullptr;
    KES::g_EngineFactory.createRepository = nullptr;
    KES::InitApplication();
    KES::OnInit = KES::CreateCallback(&Init);
    KES::OnRender = KES::CreateCallback(&Render);
    KES::OnQuit = KES::CreateCallback(&Quit);
    ASSERT_EQ(KES::EngineCreate("pacing"), 1);
    ASSERT_NE(KES::g_Window->Handle(), nullptr);
    ASSERT_TRUE(KES::g_Render->HasDevice());
    KES::EngineRun();

    const double real = std::chrono::duration<double>(g_Stop - g_Start).count();
    const double framesPerSecond = (g_Frames - 1) / real;
    RecordProperty("game_seconds_per_second", std::to_string(g_GameTime / real));
    RecordProperty("frames_per_second", std::to_string(framesPerSecond));
    EXPECT_NEAR(g_GameTime / real, 1.0, 0.05) << g_GameTime << " s of game time in " << real << " s";
    EXPECT_NEAR(framesPerSecond, 60.0, 4.0);

    for (KES::KS_CALLBACK** slot : {&KES::OnInit, &KES::OnRender, &KES::OnQuit}) KES::FreeHook(*slot);
    KES::EngineDestroy();
    KES::g_EngineFactory = KES::DefaultEngineFactory();
}

}  // namespace
