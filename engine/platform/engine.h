#pragma once
// Engine creation, the main loop and teardown: the services of the platform layer tied together.
#include <string>

#include "engine/core/app.h"

namespace KES {

class KC_INPUT;
class KC_APP_WINDOW;
class KC_RENDER;
class KC_AUDIO;
class KC_REPOSITORY;

// How engine creation makes each service. Tests swap in their own; a null entry leaves the
// service out (the loop then runs without it where it can).
struct KS_ENGINE_FACTORY {
    KC_INPUT* (*createInput)();
    KC_APP_WINDOW* (*createWindow)();
    KC_RENDER* (*createRender)();
    KC_AUDIO* (*createAudio)();
    KC_REPOSITORY* (*createRepository)();
};

KS_ENGINE_FACTORY DefaultEngineFactory();
extern KS_ENGINE_FACTORY g_EngineFactory;

extern const char* const NO_SOUND_DEVICE_TEXT;

int EngineCreate(const std::string& title);
void EngineRun();
// EngineRun in parts, for a caller that drives the steps itself: BeginRun starts the audio thread
// and sets the running flag (false, doing nothing, without input, renderer or record); EndRun calls
// the shutdown hook.
bool EngineBeginRun();
void EngineEndRun();
int EngineUpdateStep();
void EngineRenderStep();
int EngineTick(void* = nullptr);
int EngineDestroy();
void SetScreenMode(bool fullscreen);
int ReleaseResourceByData(void* data);
int AudioThreadProc(void* = nullptr);

}  // namespace KES
