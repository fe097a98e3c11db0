/*
 * Keeps the game's hook functions in global slots and calls them with the caller's argument or,
 * when that is null, the record's own.
 */
#include "engine/core/callback.h"

#include "engine/core/results.h"

namespace KES {

// Constant initialization makes the slots null before any static initializer runs, so an
// initializer can fill a slot without it being cleared afterwards.
KS_CALLBACK* OnAppEntry = nullptr;
KS_CALLBACK* OnInit = nullptr;
KS_CALLBACK* OnStarted = nullptr;
KS_CALLBACK* OnUpdate = nullptr;
KS_CALLBACK* OnRender = nullptr;
KS_CALLBACK* OnShutdown = nullptr;
KS_CALLBACK* OnQuit = nullptr;
KS_CALLBACK* OnActivate = nullptr;
KS_CALLBACK* OnDeactivate = nullptr;
KS_CALLBACK* OnKeyDown = nullptr;
KS_CALLBACK* OnKeyUp = nullptr;
KS_CALLBACK* OnMouseMove = nullptr;
KS_CALLBACK* OnResourcesLoaded = nullptr;
KS_CALLBACK* OnDeviceReset = nullptr;
KS_CALLBACK* OnReleaseResource = nullptr;
KS_CALLBACK* OnTick = nullptr;

KS_CALLBACK* CreateCallback(CallbackFunction function) {
    auto* record = new KS_CALLBACK;
    record->function = function;
    return record;
}

int InvokeCallback(const KS_CALLBACK* record, void* argument) {
    if (!record) return RESULT_NO_HANDLER;
    if (!record->function) return 0;
    return record->function(argument ? argument : record->argument);
}

void CallHook(const KS_CALLBACK* record, void* argument) {
    if (record && record->function) record->function(argument ? argument : record->argument);
}

void FreeHook(KS_CALLBACK*& slot) {
    // Clearing makes later calls skip the slot and lets it be freed again without effect.
    delete slot;
    slot = nullptr;
}

}  // namespace KES
