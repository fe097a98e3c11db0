/*
 * Creates the platform services through g_EngineFactory, runs the update and render steps, and
 * tears everything down, sharing the services through globals. EngineCreate must come first, since
 * EngineBeginRun refuses to start without input, renderer and application record. EngineRun loops
 * over the two steps itself, while EngineTick does one round per call for a caller that owns the
 * loop. Sound is updated on a separate thread, which EngineBeginRun starts and EngineDestroy
 * stops.
 */
#include "engine/platform/engine.h"

#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/core/property_map.h"
#include "engine/core/results.h"
#include "engine/core/thread.h"
#include "engine/platform/audio.h"
#include "engine/platform/input.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"

namespace KES {

const char* const NO_SOUND_DEVICE_TEXT = "No sound device has been detected. The game will continue without audio.";

KS_ENGINE_FACTORY DefaultEngineFactory() {
    return KS_ENGINE_FACTORY{
        [] { return new KC_INPUT; },
        [] { return new KC_APP_WINDOW; },
        [] { return new KC_RENDER; },
        [] { return new KC_AUDIO; },
        [] { return new KC_REPOSITORY; },
    };
}

KS_ENGINE_FACTORY g_EngineFactory = DefaultEngineFactory();

namespace {
// Without a window or a graphics device there is nothing to run: say so instead of looping blind.
int FailCreation(const char* text) {
    // Services made before the failure stay in their globals, where EngineDestroy can still
    // release them.
    ShowMessageBox("error", text);
    return RESULT_FAILED;
}
}  // namespace

int EngineCreate(const std::string& title) {
    KS_APP_DESC* app = g_App ? g_App : InitApplication();
    app->title = title;

    if (g_EngineFactory.createInput) g_Input = g_EngineFactory.createInput();

    if (g_EngineFactory.createWindow) {
        g_Window = g_EngineFactory.createWindow();
        g_Window->width = app->windowWidth;
        g_Window->height = app->windowHeight;
        if (g_Window->Create(title) < 0) return FailCreation("The game window could not be opened.");
    }
    app->desktopWidth = g_DesktopWidth;
    app->desktopHeight = g_DesktopHeight;

    if (g_EngineFactory.createRender) {
        g_Render = g_EngineFactory.createRender();
        if (g_Render->Init(g_Window ? g_Window->Handle() : nullptr, 0.1f, 0.0f) < 0)
            return FailCreation("The graphics device could not be initialised.");
        g_Render->SetDisplayMode(app->windowWidth, app->windowHeight, app->fullscreen, app->useDesktopSize);
    }

    // Deleting null does nothing, so this serves a first creation as well as a repeated one, where
    // it frees the old clock.
    delete g_Clock;
    g_Clock = new KC_CLOCK;
    g_Clock->output = &g_DeltaTime;
    app->updateClock.Reset();
    app->renderClock.Reset();

    // A failed audio Init does not stop creation. With a null audio entry this stays false, so
    // leaving audio out on purpose gives no warning.
    bool soundless = false;
    if (g_EngineFactory.createAudio) {
        g_Audio = g_EngineFactory.createAudio();
        soundless = g_Audio->Init() != 1;
    }

    if (g_EngineFactory.createRepository) g_Repository = g_EngineFactory.createRepository();

    // Freed before being set, so a second EngineCreate replaces the callbacks instead of leaking
    // them.
    FreeHook(OnReleaseResource);
    OnReleaseResource = CreateCallback(&ReleaseResourceByData);
    FreeHook(OnTick);
    OnTick = CreateCallback(&EngineTick);

    const int result = InvokeCallback(OnInit);
    // Told once the game has named its window and set up its own boxes: a box before that shows
    // over a window without a caption.
    if (soundless) ShowMessageBox("Warning", NO_SOUND_DEVICE_TEXT);
    return result;
}

void EngineRun() {
    if (!EngineBeginRun()) return;
    while (g_App->running) {
        EngineUpdateStep();
        // The update step can clear the running flag, and no frame should be drawn after that.
        if (!g_App->running) break;
        EngineRenderStep();
    }
    EngineEndRun();
}

bool EngineBeginRun() {
    if (!g_Input || !g_Render || !g_App) return false;
    g_App->audioThread = StartThread(&AudioThreadProc, nullptr);
    g_App->running = true;
    CallHook(OnStarted);
    return true;
}

void EngineEndRun() { InvokeCallback(OnShutdown); }

int EngineUpdateStep() {
    // A fatal error raised on a worker is shown, and the process ended, from here.
    ShowPendingFatalError();
    // Comes after the error check, so a pending fatal error is shown even on a pass the rate gate
    // turns away.
    if (!UpdateRateGate(g_App)) return 0;
    CountUpdateStep(g_App);
    // The hook runs ahead of the input update and the message pump, so it works with the input
    // state left by the previous step.
    CallHook(OnUpdate);
    if (g_Input) g_Input->Update();
    if (g_Window) g_Window->PumpMessages();
    return 0;
}

void EngineRenderStep() {
    if (!RenderFrameGate(g_App)) return;
    // A frame that could not begin is not counted, and neither OnRender nor EndFrame runs for it.
    // Without a renderer the hook still runs.
    if (g_Render && g_Render->BeginFrame() != 1) return;
    CountDrawnFrame(g_App);
    CallHook(OnRender);
    if (g_Render) g_Render->EndFrame();
}

int EngineTick(void*) {
    if (!g_App || !g_App->running) return RESULT_STOP;
    EngineUpdateStep();
    if (!g_App->running) return RESULT_STOP;
    EngineRenderStep();
    return RESULT_OK;
}

int EngineDestroy() {
    // The audio thread goes first because it uses g_Audio, which is deleted further down.
    if (g_App && g_App->audioThread) {
        if (EndThread(g_App->audioThread, RESULT_FINISHED)) DestroyThread(g_App->audioThread);
        g_App->audioThread = nullptr;
    }
    if (g_Input) {
        g_InputInstance = nullptr;
        delete g_Input;
        g_Input = nullptr;
    }
    if (g_Render) {
        g_Render->Destroy();
        delete g_Render;
        g_Render = nullptr;
    }
    delete g_Window;
    g_Window = nullptr;
    delete g_Clock;
    g_Clock = nullptr;
    // Must precede the repository: the audio destructor detaches the sounds still listed, and
    // these belong to resource records, so they have to be alive at this point.
    delete g_Audio;
    g_Audio = nullptr;
    delete g_Repository;
    g_Repository = nullptr;
    delete g_CommandLine;
    g_CommandLine = nullptr;
    FreeHook(OnReleaseResource);
    FreeHook(OnTick);
    return RESULT_OK;
}

void SetScreenMode(bool fullscreen) {
    KS_APP_DESC* app = g_App;
    if (!app) return;
    // Returns early when nothing would change, sparing the window and renderer a mode switch. An
    // 800 by 600 start with the same fullscreen flag still goes through.
    if (app->windowWidth == 1024 && app->windowHeight == 768 && app->fullscreen == fullscreen &&
        app->useDesktopSize)
        return;
    app->windowWidth = 1024;
    app->windowHeight = 768;
    app->fullscreen = fullscreen;
    app->useDesktopSize = true;
    if (g_Window) g_Window->SetMode(1024, 768, fullscreen, true);
    if (g_Render) g_Render->SetDisplayMode(1024, 768, fullscreen, app->useDesktopSize);
}

int ReleaseResourceByData(void* data) {
    // The hook can be called while no repository exists, as during the last part of EngineDestroy;
    // the call then does nothing.
    if (g_Repository) g_Repository->ReleaseByData(data);
    return 0;
}

int AudioThreadProc(void*) {
    while (!ThreadStopRequested()) {
        // Without an audio object the thread just idles until it is asked to stop.
        if (g_Audio) g_Audio->UpdateSounds();
        SleepUnlessStopped(10);
    }
    return RESULT_FINISHED;
}

}  // namespace KES
