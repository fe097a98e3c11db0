#pragma once
// Hook and callback records, and the fixed hook slots through which the engine calls the game.
#include <string>

namespace KES {

using CallbackFunction = int (*)(void* argument);

struct KS_CALLBACK {
    void* argument = nullptr;
    std::string name;
    CallbackFunction function = nullptr;
};

// A new record with the function, argument 0 and an empty name. The holder deletes it.
KS_CALLBACK* CreateCallback(CallbackFunction function);

// -108 for a null record, 0 for a record without a function; otherwise the function's result.
// An argument of 0 stands for the record's own argument.
int InvokeCallback(const KS_CALLBACK* record, void* argument = nullptr);

// Calls the hook when it holds a function; a null slot or a record without one is skipped.
void CallHook(const KS_CALLBACK* record, void* argument = nullptr);

// Deletes the record a slot holds and clears the slot.
void FreeHook(KS_CALLBACK*& slot);

extern KS_CALLBACK* OnAppEntry;
extern KS_CALLBACK* OnInit;
extern KS_CALLBACK* OnStarted;
extern KS_CALLBACK* OnUpdate;
extern KS_CALLBACK* OnRender;
extern KS_CALLBACK* OnShutdown;
extern KS_CALLBACK* OnQuit;
extern KS_CALLBACK* OnActivate;
extern KS_CALLBACK* OnDeactivate;
extern KS_CALLBACK* OnKeyDown;
extern KS_CALLBACK* OnKeyUp;
extern KS_CALLBACK* OnMouseMove;
extern KS_CALLBACK* OnResourcesLoaded;
extern KS_CALLBACK* OnDeviceReset;
extern KS_CALLBACK* OnReleaseResource;
extern KS_CALLBACK* OnTick;

}  // namespace KES
