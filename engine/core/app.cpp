/*
 * Paces the main loop with two gates and keeps the game time that a drawn frame sees. An update
 * step passes UpdateRateGate and is then booked by CountUpdateStep; a frame passes RenderFrameGate
 * and is booked by CountDrawnFrame. The gates only measure and wait: the counters that place the
 * next slot move in the Count functions. Both pairs work on the record that InitApplication fills.
 */
#include "engine/core/app.h"

#include <cstdlib>

#include "engine/core/results.h"
#include "engine/core/time.h"

namespace KES {

KS_APP_DESC* g_App = nullptr;
KC_CLOCK* g_Clock = nullptr;
float g_DeltaTime = 0.0f;
std::string g_StatusText = "Created with Kestra2";
LoaderWorker g_DefaultLoaderWorker = nullptr;

namespace {
// At least one millisecond: a truncated zero would let the loop spin until the counter ticks.
void SleepUntilSlot(float seconds) {
    const auto ms = static_cast<std::uint32_t>(seconds * 1000.0f);
    Sleep(ms > 0 ? ms : 1);
}
}  // namespace

KC_CLOCK::KC_CLOCK() { Reset(); }

void KC_CLOCK::Reset() {
    startTime = currentTime = previousTime = timeGetTime();
    total = step = largestStep = 0.0f;
    stepMs = 0;
}

void KC_CLOCK::Update() {
    const std::uint32_t now = timeGetTime();
    stepMs = now - previousTime;  // unsigned: a wrap of the counter still gives the difference
    currentTime = now;
    previousTime = now;
    step = static_cast<float>(stepMs) / 1000.0f;
    // previousTime has already moved to now, so time above the cap is dropped and not carried
    // over: with largestStep 0.1, a 2 s stall gives step 0.1 and stepMs 100.
    if (largestStep != 0.0f && step > largestStep) {
        step = largestStep;
        stepMs = static_cast<std::uint32_t>(largestStep * 1000.0f);
    }
    if (output) *output = step;
    total += step;
}

KS_APP_DESC* InitApplication() {
    static KS_APP_DESC record;
    record = KS_APP_DESC{};
    g_App = &record;
    return &record;
}

bool UpdateRateGate(KS_APP_DESC* record) {
    record->updateClock.Update();
    record->updateAccumulator += record->updateClock.step;
    if (record->updateLimit == 0) return true;
    // Slots are counted from the last reset of the accumulator. With a limit of 60 and no step
    // counted yet, the slot is at 0.0167 s; at 0.010 s the gate sleeps 6 ms and refuses.
    const float slot = static_cast<float>(record->updateCounter + 1) * (1.0f / record->updateLimit);
    if (slot > record->updateAccumulator) {
        SleepUntilSlot(slot - record->updateAccumulator);
        return false;
    }
    return true;
}

void CountUpdateStep(KS_APP_DESC* record) {
    record->updateCounter += 1;
    if (record->updateAccumulator >= 1.0f) {
        record->updatesPerSecond = record->updateCounter;
        record->updateAccumulator = 0.0f;
        record->updateCounter = 0;
    }
    // Comes before g_DeltaTime is read, so a clock that publishes there contributes this step's
    // time and not the last one's.
    if (g_Clock) g_Clock->Update();
    record->pendingFrameTime += g_DeltaTime;
    record->updatedSinceFrame = true;
}

bool RenderFrameGate(KS_APP_DESC* record) {
    record->renderClock.Update();
    record->renderAccumulator += record->renderClock.step;
    // Nothing new to show: drawing again would only repeat the last frame.
    if (!record->updatedSinceFrame) return false;
    if (record->frameLimit == 0) return true;
    const float slot = static_cast<float>(record->frameCounter + 1) * (1.0f / record->frameLimit);
    if (slot > record->renderAccumulator) {
        if (record->updateLimit == 0) SleepUntilSlot(slot - record->renderAccumulator);
        return false;
    }
    return true;
}

void CountDrawnFrame(KS_APP_DESC* record) {
    record->frameCounter += 1;
    if (record->renderAccumulator >= 1.0f) {
        record->framesPerSecond = record->frameCounter;
        record->renderAccumulator = 0.0f;
        record->frameCounter = 0;
    }
    g_DeltaTime = record->pendingFrameTime;
    record->pendingFrameTime = 0.0f;
    record->updatedSinceFrame = false;
}

// A POSIX exit status keeps only the low 8 bits, so 100500 itself would reach the parent as 148, a
// failure.
int ExitStatus(int entryResult) { return entryResult == APP_EXIT_OK ? 0 : 1; }

void RegisterApplication(CallbackFunction entry) {
    delete OnAppEntry;
    OnAppEntry = CreateCallback(entry);
    delete OnQuit;
    OnQuit = CreateCallback(&QuitProcess);
}

int QuitProcess(void*) { std::_Exit(APP_EXIT_FAILED); }

}  // namespace KES
