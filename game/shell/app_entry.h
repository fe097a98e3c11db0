#pragma once
// The game's entry and its engine hooks: start-up behind the loading screen, the frame, input and
// focus routing, and the ordered exit.
#include <string>
#include <vector>

namespace KES {
class KC_LOADER;
}

// 0 while the loading screen is up, 1 once the game object runs; goes from 0 to 1 once per run.
extern int g_AppState;

// Fills the application record, installs the hooks, creates the engine and runs the main loop.
// Returns 100500 after a normal run, -100500 when engine creation failed and -112 when the game's
// data failed to load.
int gcOnAppEntry(void* argument);

// The entry in steps, for a caller that runs the loop itself: the application record and the ten
// hooks in order; engine creation with an empty title and the clear colour (false when it failed,
// the engine then destroyed and the hooks freed);
// and, once the loop has ended and the shutdown hook ran, the entry's result.
void gcInstallHooks();
bool gcCreateEngine();
int gcRunResult();

// The hooks.
int gcOnUpdate(void* argument);
int gcOnInit(void* argument);
int gcOnRender(void* argument);
int gcOnKeyDown(void* key);
int gcOnKeyUp(void* key);
int gcOnMouseMove(void* argument);
int gcOnShutdown(void* argument);
int gcOnQuit(void* argument);
int gcOnDeactivate(void* argument);
int gcOnActivate(void* argument);

// The loading worker: the game's resources, then its start windows. 1, or a negative result when a
// step failed or the worker was asked to stop; the result is published before progress 100.
int gcLoadGame(KES::KC_LOADER* loader);
// The frame in which loading ends: cursor, windows refreshed, the title, the music, the caption.
void gcShowFirstScreen();

// Whether the last start-up loaded everything (a run that did not never saves).
bool gcGameLoaded();

// --- exit links ("url_file" and "exe_file" of the edition) ---

// Starts a program with its arguments, without a shell and detached; true when it started.
using gcLaunchFunction = bool (*)(const std::vector<std::string>& arguments);
// Tests put in their own; null restores the real one. Returns the previous one.
gcLaunchFunction gcSetLaunchFunction(gcLaunchFunction launch);
// The absolute path of a link's file: "" when the text is empty or does not name an existing file
// inside the Resources folder (absolute paths, ".." and links leading out are refused).
std::string gcResolveExitLink(const std::string& text);
// "url_file" opens with the desktop's opener, "exe_file" runs itself; each only when it resolves.
void gcOpenExitLinks();
