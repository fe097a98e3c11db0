/*
 * Checks how the input object turns key, text and pointer events into per-key counters, typed text
 * and hook calls. Events are fed straight into KC_INPUT, and Update stands for the end of a step:
 * it ages held keys and clears released keys, the last key and the typed text. The hooks append to
 * the shared g_Hooks list, so comparing that list proves both the order of calls and what the
 * state held during each one. The last test covers the translation from SDL codes and needs no
 * input object.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <SDL2/SDL.h>

#include "engine/core/callback.h"
#include "engine/platform/input.h"
#include "engine/platform/key_codes.h"
#include "hook_recorder.h"

namespace {

using KES::KC_INPUT;

using kes_test::g_Hooks;

// Each test gets a fresh fixture. The hooks member comes first, so the log is emptied and the
// hooks are installed before the input object exists, and they are removed only after it is gone.
class InputState : public ::testing::Test {
protected:
    kes_test::InputHooks hooks;
    KC_INPUT input;
};

TEST_F(InputState, ConstructionZeroesAndPublishesTheInstance) {
    EXPECT_EQ(KES::g_InputInstance, &input);
    EXPECT_EQ(KES::g_Mouse, &input.mouse);
    EXPECT_EQ(input.mouse.id, -1);
    for (int i = 0; i < KC_INPUT::KEY_COUNT; ++i) ASSERT_EQ(input.keys[i], 0) << i;
    {
        // The newest object takes over the global pointer. Its destructor leaves null there and
        // does not restore the first object, although that one is still alive.
        KC_INPUT second;
        EXPECT_EQ(KES::g_InputInstance, &second);
    }
    EXPECT_EQ(KES::g_InputInstance, nullptr);
}

// The slot goes 0, 1, 255, 0. The release value 255 is -1 as a signed byte, so a sign test detects
// it, and it lasts until the next Update.
TEST_F(InputState, AClickWithinOneStepReadsPressedThenReleasedThenUp) {
    input.OnKeyDown(KES::VK_LBUTTON);
    EXPECT_EQ(input.keys[1], 1);
    EXPECT_EQ(input.lastKey, 1u);
    input.OnKeyUp(KES::VK_LBUTTON);
    EXPECT_EQ(input.keys[1], 255);
    EXPECT_LT(static_cast<std::int8_t>(input.keys[1]), 0);  // released reads negative
    const std::vector<std::string> order = {"down:1:0", "up:1"};
    EXPECT_EQ(g_Hooks, order);
    input.Update();
    EXPECT_EQ(input.keys[1], 0);
    EXPECT_EQ(input.lastKey, 0u);
}

// The count wraps to 2 and not to 1, so a key held for long does not look newly pressed again.
TEST_F(InputState, AHeldKeyCountsTo125AndWrapsTo2) {
    input.OnKeyDown('A');
    EXPECT_EQ(input.keys[unsigned{'A'}], 1);
    input.Update();
    EXPECT_EQ(input.keys[unsigned{'A'}], 2);
    for (int i = 3; i <= 125; ++i) {
        input.Update();
        ASSERT_EQ(input.keys[unsigned{'A'}], i);
    }
    input.Update();
    EXPECT_EQ(input.keys[unsigned{'A'}], 2);
}

TEST_F(InputState, AutoRepeatAddsToTheCountAndWrapsAbove120) {
    struct Case {
        std::uint8_t before, after;
    };
    // A repeated key-down adds one, and a result above 121 becomes 2: 120 gives 121, while 121
    // would give 122 and so gives 2. The addition is in eight bits, so 255 gives 0.
    for (const Case c : {Case{0, 1}, Case{5, 6}, Case{120, 121}, Case{121, 2}, Case{125, 2}, Case{255, 0}}) {
        input.keys[unsigned{'Z'}] = c.before;
        input.OnKeyDown('Z');
        EXPECT_EQ(input.keys[unsigned{'Z'}], c.after) << int(c.before);
    }
}

// The release leaves 255 and the second press adds one to it, which overflows to 0. The key
// therefore reads as up although its last event was a press.
TEST_F(InputState, DownUpDownInOneStepLeavesTheKeyReadingUp) {
    input.OnKeyDown('Q');
    input.OnKeyUp('Q');
    input.OnKeyDown('Q');
    EXPECT_EQ(input.keys[unsigned{'Q'}], 0);
}

// The slot follows SetUpperCase alone: press and release still run the hooks but do not write 1 or
// 255 over the indicator.
TEST_F(InputState, CapsLockSlotHoldsTheIndicatorNotTransitions) {
    input.SetUpperCase(true);
    input.OnKeyDown(KES::VK_CAPITAL);
    input.OnKeyUp(KES::VK_CAPITAL);
    EXPECT_EQ(input.keys[20], 1);
    input.Update();
    input.Update();
    EXPECT_EQ(input.keys[20], 1);  // not aged
    const std::vector<std::string> order = {"down:20:0", "up:20"};
    EXPECT_EQ(g_Hooks, order);
}

TEST_F(InputState, TypedTextIsKnownInsideTheHookOnlyForTextKeys) {
    // The log entry "down:65:65" shows that the text is stored before the hook runs.
    input.OnKeyDown('A', L"A");
    EXPECT_EQ(input.TypedChar(), L'A');
    // A non-text key leaves the text alone, a text key that typed nothing clears it.
    input.OnKeyDown(KES::VK_RETURN, L"\r");
    EXPECT_EQ(input.TypedChar(), L'A');
    // The mouse button is not in the non-text table, so its press without text replaces the old
    // text with nothing.
    input.OnKeyDown(KES::VK_LBUTTON);
    EXPECT_EQ(input.TypedChar(), L'\0');
    input.OnKeyDown('2', L"@");
    EXPECT_EQ(input.TypedChar(), L'@');
    input.OnKeyDown('X', L"\u0416");  // a Cyrillic letter
    EXPECT_EQ(input.TypedChar(), L'\u0416');
    const std::vector<std::string> order = {"down:65:65", "down:13:65", "down:1:0", "down:50:64",
                                            "down:88:1046"};
    EXPECT_EQ(g_Hooks, order);
    input.Update();
    EXPECT_EQ(input.TypedChar(), L'\0');
}

TEST_F(InputState, LongTextIsCutToTheBuffer) {
    input.OnKeyDown('A', L"abcdefghij");
    // Five characters remain and the string is still terminated, so a longer text cannot run past
    // the buffer.
    EXPECT_EQ(std::wstring(input.typedText), L"abcde");
}

TEST_F(InputState, NonTextKeysAreTheFourteenOfTheTable) {
    const std::uint32_t nonText[] = {8, 13, 16, 17, 20, 27, 35, 36, 37, 38, 39, 40, 45, 46};
    int count = 0;
    // The total closes the gap left by the list: with fourteen hits in all and the fourteen listed
    // codes each confirmed, no other code below 256 can be in the table.
    for (std::uint32_t vk = 0; vk < 256; ++vk) count += KC_INPUT::IsNonTextKey(vk) ? 1 : 0;
    EXPECT_EQ(count, 14);
    for (std::uint32_t vk : nonText) EXPECT_TRUE(KC_INPUT::IsNonTextKey(vk)) << vk;
    EXPECT_FALSE(KC_INPUT::IsNonTextKey(1));
    EXPECT_FALSE(KC_INPUT::IsNonTextKey(9));  // tab types
}

TEST_F(InputState, PointerMoveKeepsThePreviousPositionAndRunsTheHookAfter) {
    input.OnPointerMove(10, 20);
    input.OnPointerMove(30, 40);
    EXPECT_EQ(input.mouse.previousX, 10);
    EXPECT_EQ(input.mouse.previousY, 20);
    // Each entry holds the new position, so the hook runs after the coordinates are stored; the
    // position before it is found in previousX and previousY.
    const std::vector<std::string> order = {"move:10,20", "move:30,40"};
    EXPECT_EQ(g_Hooks, order);
}

TEST_F(InputState, CodesOutsideTheTableAreIgnored) {
    input.OnKeyDown(300);
    // 256 is the first code past the one-byte range, which makes it the boundary case; neither
    // call may reach a hook.
    input.OnKeyUp(256);
    EXPECT_TRUE(g_Hooks.empty());
    EXPECT_EQ(input.KeyState(300), 0);
}

// A key without a virtual key maps to 0. Where the key code is a Latin letter it wins over the
// scancode; for the Cyrillic letters the scancode decides.
TEST(KeyCodes, OneTableMapsSdlKeysToVirtualKeys) {
    struct Case {
        SDL_Keycode key;
        SDL_Scancode scancode;
        std::uint32_t vk;
    };
    const Case cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 65},
        {SDLK_z, SDL_SCANCODE_Z, 90},
        {SDLK_q, SDL_SCANCODE_A, 81},  // a French layout: the letter counts, not the position
        {SDLK_0, SDL_SCANCODE_0, 48},
        {SDLK_9, SDL_SCANCODE_9, 57},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 37},
        {SDLK_UP, SDL_SCANCODE_UP, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 40},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 46},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 16},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 17},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 20},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 32},
        {SDLK_F1, SDL_SCANCODE_F1, 112},
        {SDLK_F12, SDL_SCANCODE_F12, 123},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 101},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 189},
        {0x0444, SDL_SCANCODE_A, 65},  // a Russian layout: the letter at the position of A
        {0x0449, SDL_SCANCODE_O, 79},
        {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(KES::VirtualKeyFromSdl(c.key, c.scancode), c.vk) << c.key;
    EXPECT_EQ(KES::VirtualKeyFromMouseButton(SDL_BUTTON_LEFT), 1u);
    // SDL numbers the middle button 2 and the right one 3, while the virtual keys are 4 and 2, so
    // the button number cannot be passed through unchanged.
    EXPECT_EQ(KES::VirtualKeyFromMouseButton(SDL_BUTTON_RIGHT), 2u);
    EXPECT_EQ(KES::VirtualKeyFromMouseButton(SDL_BUTTON_MIDDLE), 4u);
    EXPECT_EQ(KES::VirtualKeyFromMouseButton(SDL_BUTTON_X1), 0u);
}

}  // namespace
