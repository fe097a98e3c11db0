#include "game/shell/app_entry.h"

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/results.h"
#include "engine/platform/engine.h"
#include "engine/platform/render.h"

namespace {

int OnUpdateHook(void*) { return 1; }

int OnRenderHook(void*) { return 0; }

int OnInitHook(void*) {
    KES::g_App->updateLimit = 60;
    KES::g_App->frameLimit = 60;
    if (KES::g_Clock) KES::g_Clock->largestStep = 1.0f / 30.0f;
    return 1;
}

int OnQuitHook(void*) {
    if (KES::g_App) KES::g_App->running = false;
    return 0;
}

int OnShutdownHook(void*) {
    KES::FreeHook(KES::OnUpdate);
    KES::FreeHook(KES::OnRender);
    KES::FreeHook(KES::OnInit);
    KES::FreeHook(KES::OnShutdown);
    KES::FreeHook(KES::OnQuit);
    KES::EngineDestroy();
    return 0;
}

}  // namespace

int gcOnAppEntry(void*) {
    if (!KES::g_App) KES::InitApplication();
    KES::OnUpdate = KES::CreateCallback(&OnUpdateHook);
    KES::OnRender = KES::CreateCallback(&OnRenderHook);
    KES::OnInit = KES::CreateCallback(&OnInitHook);
    KES::OnShutdown = KES::CreateCallback(&OnShutdownHook);
    delete KES::OnQuit;
    KES::OnQuit = KES::CreateCallback(&OnQuitHook);
    if (KES::EngineCreate("") < 0) return KES::APP_EXIT_FAILED;
    if (KES::g_Render) KES::g_Render->SetClearColor(0xFF444444);
    KES::EngineRun();
    return KES::APP_EXIT_OK;
}
