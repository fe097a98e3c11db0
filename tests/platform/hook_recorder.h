#pragma once
// Engine hooks that write what they saw into one list, to check which hooks ran and in what order.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/platform/input.h"

namespace kes_test {

inline std::vector<std::string> g_Hooks;

// "down:<code>:<typed character>", as the key-down hook sees the input state.
inline int RecordKeyDown(void* code) {
    const wchar_t typed = KES::g_InputInstance ? KES::g_InputInstance->TypedChar() : L'\0';
    g_Hooks.push_back("down:" + std::to_string(reinterpret_cast<std::uintptr_t>(code)) + ":" +
                      std::to_string(static_cast<int>(typed)));
    return 0;
}

inline int RecordKeyUp(void* code) {
    g_Hooks.push_back("up:" + std::to_string(reinterpret_cast<std::uintptr_t>(code)));
    return 0;
}

inline int RecordMouseMove(void*) {
    g_Hooks.push_back("move:" + std::to_string(KES::g_Mouse->x) + "," + std::to_string(KES::g_Mouse->y));
    return 0;
}

// Installs the three input hooks for the life of the object.
class InputHooks {
public:
    InputHooks() {
        g_Hooks.clear();
        KES::OnKeyDown = KES::CreateCallback(&RecordKeyDown);
        KES::OnKeyUp = KES::CreateCallback(&RecordKeyUp);
        KES::OnMouseMove = KES::CreateCallback(&RecordMouseMove);
    }
    ~InputHooks() {
        KES::FreeHook(KES::OnKeyDown);
        KES::FreeHook(KES::OnKeyUp);
        KES::FreeHook(KES::OnMouseMove);
    }
    InputHooks(const InputHooks&) = delete;
    InputHooks& operator=(const InputHooks&) = delete;
};

}  // namespace kes_test
