/*
 * Keeps a table of key states that ages once per Update and is moved on by key, button and text
 * events. An event changes the state first and calls its hook last, so a hook sees the new values.
 * Update has to come before the events of a step: it clears the last key and the typed text and
 * turns releases into 0, which would wipe out events that nobody has read yet.
 */
#include "engine/platform/input.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/callback.h"
#include "engine/platform/key_codes.h"

namespace KES {

KC_INPUT* g_Input = nullptr;
KC_INPUT* g_InputInstance = nullptr;
KS_MOUSE_POINTER* g_Mouse = nullptr;

namespace {

void* KeyArgument(std::uint32_t vk) {
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(vk));
}

}  // namespace

KC_INPUT::KC_INPUT() {
    std::fill(std::begin(keys), std::end(keys), std::uint8_t{0});
    std::fill(std::begin(typedText), std::end(typedText), L'\0');
    g_Mouse = &mouse;
    g_InputInstance = this;
}

KC_INPUT::~KC_INPUT() {
    // Cleared only while they still point here, so destroying an older instance leaves a newer one
    // registered.
    if (g_InputInstance == this) g_InputInstance = nullptr;
    if (g_Mouse == &mouse) g_Mouse = nullptr;
}

void KC_INPUT::Update() {
    lastKey = 0;
    typedText[0] = L'\0';
    for (int i = 0; i < KEY_COUNT; ++i) {
        std::uint8_t& state = keys[i];
        if (state == 255) {
            state = 0;
            continue;
        }
        // Ageing would carry the indicator's 1 on to 2 and 3.
        if (i == static_cast<int>(VK_CAPITAL)) continue;
        if (state != 0) ++state;
        // Wraps to 2 and not 1, so a long hold never looks like a fresh press.
        if (static_cast<std::int8_t>(state) > 125) state = 2;
    }
}

void KC_INPUT::OnKeyDown(std::uint32_t vk, std::wstring_view typed) {
    if (vk >= KEY_COUNT) return;
    lastKey = vk;
    if (vk != VK_CAPITAL) {
        // A first press takes 0 to 1, a repeat 5 to 6.
        std::uint8_t& state = keys[vk];
        // Counting as a signed byte: a key released earlier in this frame (255) comes back as 0.
        state = static_cast<std::int8_t>(state) > 120 ? 2 : static_cast<std::uint8_t>(state + 1);
    }
    // A text key that typed nothing empties the text of an earlier key; a non-text key leaves it.
    if (!IsNonTextKey(vk)) {
        const std::size_t n = std::min<std::size_t>(typed.size(), TEXT_UNITS - 1);
        for (std::size_t i = 0; i < n; ++i) typedText[i] = typed[i];
        typedText[n] = L'\0';
    }
    CallHook(KES::OnKeyDown, KeyArgument(vk));
}

void KC_INPUT::OnKeyUp(std::uint32_t vk) {
    if (vk >= KEY_COUNT) return;
    if (vk != VK_CAPITAL) keys[vk] = 255;
    CallHook(KES::OnKeyUp, KeyArgument(vk));
}

void KC_INPUT::OnText(std::wstring_view text) {
    for (const wchar_t c : text) {
        if (c < L' ' || c == L'\x7f') continue;
        // Each character overwrites the one before, so of "ab" only the key-down hook gets to see
        // the "a".
        OnKeyDown(VK_PACKET, std::wstring_view(&c, 1));
        OnKeyUp(VK_PACKET);
    }
}

void KC_INPUT::OnPointerMove(std::int32_t x, std::int32_t y) {
    mouse.previousX = mouse.x;
    mouse.previousY = mouse.y;
    mouse.x = x;
    mouse.y = y;
    CallHook(KES::OnMouseMove);
}

void KC_INPUT::SetUpperCase(bool upper) {
    keys[VK_CAPITAL] = upper ? 1 : 0;
}

bool KC_INPUT::IsNonTextKey(std::uint32_t vk) {
    switch (vk) {
        case VK_BACK:
        case VK_RETURN:
        case VK_SHIFT:
        case VK_CONTROL:
        case VK_CAPITAL:
        case VK_ESCAPE:
        case VK_END:
        case VK_HOME:
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_INSERT:
        case VK_DELETE:
            return true;
        default:
            return false;
    }
}

}  // namespace KES
