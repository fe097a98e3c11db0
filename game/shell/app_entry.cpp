#include "game/shell/app_entry.h"

#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "engine/core/app.h"
#include "engine/core/callback.h"
#include "engine/core/load_error.h"
#include "engine/core/message_box.h"
#include "engine/core/results.h"
#include "engine/core/string_utils.h"
#include "engine/core/thread.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/engine.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "game/data/application.h"
#include "game/data/game_settings.h"
#include "game/shell/game.h"
#include "game/shell/loading_screen.h"
#include "game/shell/notice_box.h"

extern char** environ;

int g_AppState = 0;

namespace {

enum class LoadState { NONE, LOADING, LOADED, FAILED };
LoadState g_LoadState = LoadState::NONE;

constexpr float kPlaylistCheckInterval = 2.5f;

gcLoaderScreen* Loader() { return static_cast<gcLoaderScreen*>(KES::g_Loader); }

int KeyOf(void* argument) { return static_cast<int>(reinterpret_cast<std::uintptr_t>(argument)); }

KCWindowManager* Windows() {
    gcGameData* data = gcApplication::Instance().GameData();
    return data ? &data->windows : nullptr;
}

// The hook slots in the order the entry fills them.
struct HookSlot {
    KES::KS_CALLBACK** slot;
    KES::CallbackFunction function;
};
const HookSlot kHooks[] = {
    {&KES::OnUpdate, &gcOnUpdate},         {&KES::OnRender, &gcOnRender},
    {&KES::OnInit, &gcOnInit},             {&KES::OnKeyDown, &gcOnKeyDown},
    {&KES::OnKeyUp, &gcOnKeyUp},           {&KES::OnMouseMove, &gcOnMouseMove},
    {&KES::OnShutdown, &gcOnShutdown},     {&KES::OnQuit, &gcOnQuit},
    {&KES::OnDeactivate, &gcOnDeactivate}, {&KES::OnActivate, &gcOnActivate},
};

void DeleteLoader() {
    gcLoaderScreen* loader = Loader();
    if (!loader) return;
    loader->ReleaseTextures();
    delete loader;  // joins the worker
    KES::g_Loader = nullptr;
}

// An incomplete start writes no user file: without a user folder nothing is saved.
void ForbidSaving() {
    gcApplication::Instance().Config().Get("product").SetString("");
}

// The worker ended without loading everything: the game does not run on what it left.
void FailStart() {
    g_LoadState = LoadState::FAILED;
    if (KES::g_App) KES::g_App->running = false;
    gcGameData* data = gcApplication::Instance().GameData();
    const std::string caption = data ? data->strings.Get("windowname_txt_premium") : "";
    std::string text = data ? data->strings.Get("loading_txt_failed") : "";
    if (const gcGame* game = gcGetGame(); game && !game->LoadFailure().empty())
        text += "\n\n" + game->LoadFailure();
    KES::ShowMessageBox(caption, text);
    DeleteLoader();
}

bool SpawnDetached(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return false;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session: the program outlives the game and gets none of its terminal's signals.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t child = 0;
    const int error = posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

gcLaunchFunction g_Launch = &SpawnDetached;

}  // namespace

// --- entry ---

void gcInstallHooks() {
    if (!KES::g_App) KES::InitApplication();
    g_AppState = 0;
    g_LoadState = LoadState::NONE;
    for (const HookSlot& hook : kHooks) {
        KES::FreeHook(*hook.slot);  // the engine's default quit record among them
        *hook.slot = KES::CreateCallback(hook.function);
    }
}

bool gcCreateEngine() {
    if (KES::EngineCreate("") < 0) {
        // What the failed start made goes as at a normal end: the window closes and the sound
        // device is given back. No hook may run once the engine is gone.
        for (const HookSlot& hook : kHooks) KES::FreeHook(*hook.slot);
        gcRemoveNoticeBox();
        KES::EngineDestroy();
        return false;
    }
    if (KES::g_Render) KES::g_Render->SetClearColor(0xFF444444);
    return true;
}

int gcRunResult() {
    return g_LoadState == LoadState::FAILED ? KES::RESULT_LOAD_FAILED : KES::APP_EXIT_OK;
}

int gcOnAppEntry(void*) {
    gcInstallHooks();
    if (!gcCreateEngine()) return KES::APP_EXIT_FAILED;
    KES::EngineRun();
    return gcRunResult();
}

bool gcGameLoaded() { return g_LoadState == LoadState::LOADED; }

// --- start-up ---

int gcOnUpdate(void*) { return 1; }

int gcOnInit(void*) {
    if (KES::g_Repository) KES::g_Repository->SetPassword(kArchivePassword);
    if (KES::g_App) {
        KES::g_App->updateLimit = 60;
        KES::g_App->frameLimit = 60;
    }
    if (KES::g_Clock) KES::g_Clock->largestStep = 1.0f / 30.0f;

    gcInstallGameHooks();
    // The window and the renderer are up: from here boxes are drawn by the game.
    gcInstallNoticeBox();
    if (!gcApplication::Instance().Init()) return KES::RESULT_LOAD_FAILED;
    // Taken now, while the repository is the main thread's alone: a fatal error raised on the
    // worker is shown while the worker waits.
    if (gcNoticeBox* box = gcGetNoticeBox(); box && !box->Loaded()) box->Load();

    KES::g_DefaultLoaderWorker = &gcLoadGame;
    auto* loader = new gcLoaderScreen;
    KES::g_Loader = loader;
    loader->AcquireTextures();
    g_LoadState = LoadState::LOADING;
    loader->Start();
    return 1;
}

int gcLoadGame(KES::KC_LOADER* loader) {
    loader->progress = 10;
    gcGame* game = gcGetGame();
    // Asked to stop (the window was closed): the steps not yet begun are left out.
    int result = KES::RESULT_LOAD_FAILED;
    if (game && KES::ThreadStopRequested()) {
        result = KES::RESULT_FINISHED;
    } else if (game && game->LoadResources()) {
        loader->progress = 40;
        if (KES::ThreadStopRequested())
            result = KES::RESULT_FINISHED;
        else
            result = game->OpenStartWindows() ? 1 : KES::RESULT_LOAD_FAILED;
    }
    loader->Finish(result);  // the result is visible to whoever sees progress 100
    return result;
}

void gcShowFirstScreen() {
    gcApplication& app = gcApplication::Instance();
    gcGameData* data = app.GameData();
    gcGame* game = gcGetGame();
    if (!data || !game) return;

    // The game draws its own pointer unless the player asked for the system's.
    const KCPlayer* player = data->players.GetCurrentPlayer();
    const bool systemCursor = player && !player->gameCursor;
    if (KES::g_Window) KES::g_Window->ShowSystemCursor(systemCursor);

    data->windows.RefreshAll();
    if (app.IsMobilePlatform())
        game->ShowPackList();
    else
        data->windows.ShowWindow("Title", false);

    data->sounds.playlistUpdate = true;
    if (KES::cSoundGroup* music = data->sounds.GetGroup("music")) {
        data->sounds.checkInterval = kPlaylistCheckInterval;
        data->sounds.accumulator = 0.0f;
        music->StartPlaylist();
    }

    if (KES::g_Window) KES::g_Window->SetTitle(KES::ToUtf8(data->strings.GetWide("windowname_txt_premium")));
}

// --- frame ---

int gcOnRender(void*) {
    gcApplication& app = gcApplication::Instance();
    if (g_AppState == 0) {
        if (gcLoaderScreen* loader = Loader()) {
            loader->Update();
            loader->Draw();
            // A failed or stopped worker is never read as a successful one.
            if (loader->WorkerJoined() && loader->Result() < 0) {
                FailStart();
            } else if (loader->IsDone()) {
                g_LoadState = LoadState::LOADED;
                gcShowFirstScreen();
                g_AppState = 1;
                DeleteLoader();
            }
        }
    } else if (gcGame* game = gcGetGame()) {
        game->Update();
        if (gcGameData* data = app.GameData()) data->sounds.Update();
        game->Draw();
    }
    app.DrawLetterbox();
    return 1;
}

// --- input ---

int gcOnKeyDown(void* key) {
    if (g_AppState == 0) {
        if (gcLoaderScreen* loader = Loader()) loader->Skip();
        return 1;
    }
    gcGame* game = gcGetGame();
    KCWindowManager* windows = Windows();
    if (!game || !windows) return 1;
    windows->OnKeyDown(KeyOf(key));
    game->Gameplay().OnMouseDown(KeyOf(key));
    return 1;
}

int gcOnKeyUp(void* key) {
    if (g_AppState == 0) return 1;
    if (gcGame* game = gcGetGame()) game->OnMouseUp(KeyOf(key));
    return 1;
}

int gcOnMouseMove(void*) {
    if (g_AppState == 0) return 1;
    gcGame* game = gcGetGame();
    KCWindowManager* windows = Windows();
    if (!game || !windows) return 1;
    windows->OnMouseMove();
    game->Gameplay().OnMouseMove();
    return 1;
}

// --- focus ---

int gcOnDeactivate(void*) {
    gcGame* game = gcGetGame();
    if (!game) return 0;
    if (g_AppState == 0) return 1;
    gcGameplay& level = game->Gameplay();
    // A level whose win or loss is under way gets no menu: resuming it would hand back a lost board.
    if (level.running && !level.paused && !level.finished && game->Board().GetCompletion() < 1.0f) {
        game->ProcessCommand("gameplay::pause");
        if (KCWindowManager* windows = Windows()) windows->ShowWindow("GP_Menu", false);
    }
    game->SavePlayers();
    gcApplication::Instance().MuteAudio();
    return 0;
}

int gcOnActivate(void*) {
    gcGame* game = gcGetGame();
    if (!game) return 0;
    if (g_AppState == 0) return 1;
    game->ProcessCommand("focus_lost::show_ad");
    gcApplication::Instance().RestoreAudio();
    if (gcPlayer* player = game->CurrentPlayer()) player->health.UpdateRefill();
    return 0;
}

// --- exit ---

int gcOnQuit(void*) {
    if (KES::g_App) KES::g_App->running = false;
    return 1;
}

std::string gcResolveExitLink(const std::string& text) {
    namespace fs = std::filesystem;
    if (text.empty() || !KES::IsPathInsideResources(text)) return "";
    std::error_code error;
    const fs::path root = fs::canonical(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder(), error);
    if (error) return "";
    const fs::path file = fs::canonical(root / text, error);
    if (error || !fs::is_regular_file(file, error)) return "";
    // A link inside the folder may still point out of it.
    const auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end() || fileAt == file.end()) return "";
    return file.string();
}

gcLaunchFunction gcSetLaunchFunction(gcLaunchFunction launch) {
    const gcLaunchFunction previous = g_Launch;
    g_Launch = launch ? launch : &SpawnDetached;
    return previous;
}

void gcOpenExitLinks() {
    const KCPropertyMap& edition = gcApplication::Instance().Edition();
    const std::string url = gcResolveExitLink(edition.GetConst("url_file").GetString());
    if (!url.empty()) g_Launch({"xdg-open", url});
    const std::string program = gcResolveExitLink(edition.GetConst("exe_file").GetString());
    if (!program.empty() && access(program.c_str(), X_OK) == 0) g_Launch({program});
}

int gcOnShutdown(void*) {
    gcOpenExitLinks();

    gcLoaderScreen* loader = Loader();
    if (loader && !loader->done) {
        // Closed while loading: the worker stops between its steps and is joined; what it left
        // half loaded is cleaned up but never saved.
        loader->StopWorker();
    }
    DeleteLoader();
    if (g_LoadState != LoadState::LOADED) ForbidSaving();

    // No hook may reach the game object once it is gone.
    for (const HookSlot& hook : kHooks) {
        if (hook.slot != &KES::OnShutdown) KES::FreeHook(*hook.slot);
    }
    gcApplication::Instance().Shutdown();
    gcRemoveNoticeBox();

    if (KES::g_Repository) KES::g_Repository->FreeUnreferenced();
    for (const char* group : {"data/share/main/other", "data/share/image/gui", "data", ""})
        KES::UnloadResources(group);

    KES::FreeHook(KES::OnShutdown);
    KES::EngineDestroy();
    return 1;
}
