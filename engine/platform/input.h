#pragma once
// Keyboard and pointer state, read directly by widgets and the level screen. Keys are indexed by
// Windows virtual-key code; the mouse buttons are the keys 1 (left), 2 (right) and 4 (middle).
//
// Key states: 0 up; 1 went down since the last ageing pass; 2..125 held (counting up per pass and
// per auto-repeat, wrapping back to 2); 255 released since the last ageing pass. Read as a signed
// byte, a released key is negative and a pressed or held one positive. Slot 20 (caps lock) is no key
// state: it holds 1 while letters type upper-case (caps lock or shift, not both).
#include <cstdint>
#include <string_view>

namespace KES {

// Pointer position in logical screen pixels (the full-screen letterbox undone).
struct KS_MOUSE_POINTER {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t previousX = 0;
    std::int32_t previousY = 0;
    std::int32_t id = -1;
};

class KC_INPUT {
public:
    static constexpr int KEY_COUNT = 256;
    static constexpr int TEXT_UNITS = 6;

    std::uint8_t keys[KEY_COUNT];
    // What the last key down of this frame typed; readers use the first character, 0 for none.
    wchar_t typedText[TEXT_UNITS];
    std::uint32_t lastKey = 0;  // last key or button down in this frame, 0 when none
    KS_MOUSE_POINTER mouse;

    KC_INPUT();
    virtual ~KC_INPUT();

    // The ageing pass, once per update step before the events of the step.
    virtual void Update();

    // A key or button went down: its state, the typed text (for text keys only), then the key-down
    // hook with the code.
    void OnKeyDown(std::uint32_t vk, std::wstring_view typed = {});
    // A key or button went up: state 255 (caps lock keeps its indicator), then the key-up hook.
    void OnKeyUp(std::uint32_t vk);
    // Text that came without a key down of its own (an input method, a remapped layout): each
    // printable character goes down and up as the packet key typing it, as Windows delivers it.
    void OnText(std::wstring_view text);
    // The pointer moved to a logical position: previous := current, then the mouse-move hook.
    void OnPointerMove(std::int32_t x, std::int32_t y);
    // Slot 20: whether letters type upper-case.
    void SetUpperCase(bool upper);

    std::uint8_t KeyState(std::uint32_t vk) const { return vk < KEY_COUNT ? keys[vk] : 0; }
    wchar_t TypedChar() const { return typedText[0]; }

    // The keys that type nothing (backspace, enter, shift, control, caps lock, escape, end, home, the
    // arrows, insert, delete). Every other code counts as a text key.
    static bool IsNonTextKey(std::uint32_t vk);
};

extern KC_INPUT* g_Input;
extern KC_INPUT* g_InputInstance;
// The pointer record of the input state; null while there is none.
extern KS_MOUSE_POINTER* g_Mouse;

}  // namespace KES
