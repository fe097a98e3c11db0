#pragma once
// The application record, the frame clock and the pacing gates of the main loop, and the
// process entry. Engine creation and the loop itself live in engine/platform/engine.h.
#include <cstdint>
#include <string>

#include "engine/core/callback.h"

namespace KES {

class KC_THREAD;

// One step of real time in milliseconds, converted to seconds and published through `output`.
class KC_CLOCK {
public:
    float* output = nullptr;
    std::uint32_t startTime = 0;
    std::uint32_t currentTime = 0;
    std::uint32_t previousTime = 0;
    float total = 0.0f;
    float step = 0.0f;
    float largestStep = 0.0f;  // 0: no limit
    std::uint32_t stepMs = 0;

    KC_CLOCK();
    void Reset();  // all times := now, the rest 0 (output is kept)
    void Update();
};

struct KS_APP_DESC {
    bool fullscreen = false;
    bool useDesktopSize = false;
    bool running = false;
    std::string title = "Kestra Game";
    int desktopWidth = 0;
    int desktopHeight = 0;
    int windowWidth = 1024;
    int windowHeight = 768;
    int framesPerSecond = 0;
    int frameLimit = 60;
    int updatesPerSecond = 0;
    int updateLimit = 0;
    float renderAccumulator = 0.0f;
    float updateAccumulator = 0.0f;
    KC_CLOCK updateClock;
    int frameCounter = 0;
    int updateCounter = 0;
    KC_THREAD* audioThread = nullptr;

    // The frame gate measures real time on its own clock, and the game time handed to a drawn
    // frame is everything the update steps measured since the previous drawn frame. Summing the
    // last update's time on every render step (also after held-back updates) ran the game up to
    // twice too fast whenever vertical sync is not honoured.
    KC_CLOCK renderClock;
    float pendingFrameTime = 0.0f;
    bool updatedSinceFrame = false;
};

extern KS_APP_DESC* g_App;
extern KC_CLOCK* g_Clock;
extern float g_DeltaTime;
extern std::string g_StatusText;

// Fills the one application record with its defaults (made on the first call) and returns it.
KS_APP_DESC* InitApplication();

// True when this update step may run; sleeps until the next slot and returns false otherwise.
bool UpdateRateGate(KS_APP_DESC* record);

// The render step's gate: true when a frame is due. Records the real time since the last call.
// Without an update limit nothing else paces the loop, so an early call sleeps to the next slot.
bool RenderFrameGate(KS_APP_DESC* record);

// Bookkeeping of an update step that passed its gate: counters, clock step, pending frame time.
void CountUpdateStep(KS_APP_DESC* record);

// Bookkeeping of a frame that will be drawn: counters, and g_DeltaTime := the game time since the
// previous drawn frame.
void CountDrawnFrame(KS_APP_DESC* record);

// Process entry: the command-line map, then the entry hook's result (-108 without an entry).
int RunMain(int argc, char** argv);

// Maps the entry's result to a process exit status: 100500 is success, anything else failure.
int ExitStatus(int entryResult);

// Installs the game's entry and the default quit hook; run by a static initializer.
void RegisterApplication(CallbackFunction entry);

// Ends the process at once with exit code -100500, without teardown.
[[noreturn]] int QuitProcess(void* = nullptr);

// Optional: the game registers its load step here; loaders use it as their default worker.
class KC_LOADER;
using LoaderWorker = int (*)(KC_LOADER*);
extern LoaderWorker g_DefaultLoaderWorker;

}  // namespace KES
