/*
 * Feeds made-up SDL events to a real window and checks what the game side sees of them. The
 * fixture's Push helpers fill the SDL queue, PumpMessages drains it, and the outcome shows in two
 * places: the strings that hooks append to the shared g_Hooks, and the key and pointer state in
 * input. An ordinary key slot reads 1 after a press and 255 after a release until input.Update()
 * moves it on, so tests look at it between the pump and the update. Further tests check the
 * letterbox arithmetic alone and the queue that carries work to the main thread.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/callback.h"
#include "engine/platform/input.h"
#include "engine/platform/key_codes.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/window.h"
#include "hook_recorder.h"

namespace {

using KES::KC_APP_WINDOW;
using KES::KC_INPUT;

using kes_test::g_Hooks;

// The recorders append to the same list as the key and pointer entries such as "down:1:0", so a
// single comparison can check the order across different kinds of hook.
int RecordActivate(void*) {
    g_Hooks.push_back("activate");
    return 0;
}
int RecordDeactivate(void*) {
    g_Hooks.push_back("deactivate");
    return 0;
}
int RecordQuit(void*) {
    g_Hooks.push_back("quit");
    return 0;
}

// Each test gets its own window with the recorders already installed and an empty g_Hooks. Nothing
// reaches the hooks until the test calls PumpMessages, so several pushed events can be handled as
// one batch.
class WindowEvents : public ::testing::Test {
protected:
    // The hooks go in before the window exists, and the list is cleared only after the first pump,
    // so entries caused by creating the window cannot leak into a test's expected list. If Create
    // fails, the ASSERT keeps the test body from running.
    void SetUp() override {
        for (auto [slot, fn] : WindowHooks()) *slot = KES::CreateCallback(fn);
        ASSERT_EQ(window.Create("events"), 1);
        window.PumpMessages();  // whatever the driver says about a new window
        g_Hooks.clear();
    }
    void TearDown() override {
        for (auto [slot, fn] : WindowHooks()) KES::FreeHook(*slot);
    }
    // Pairs the address of each global hook slot with its recorder. SetUp needs the address to
    // assign the slot, and sharing the table with TearDown means that what is installed is also
    // freed.
    static std::vector<std::pair<KES::KS_CALLBACK**, KES::CallbackFunction>> WindowHooks() {
        return {{&KES::OnActivate, &RecordActivate},
                {&KES::OnDeactivate, &RecordDeactivate},
                {&KES::OnQuit, &RecordQuit}};
    }

    std::uint32_t WindowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window.Handle())); }

    // Pushing an event does not change SDL's own keyboard state, so the modifiers count only as
    // far as the event's mod field carries them. The pressed or released state is derived from the
    // type to keep the two in agreement.
    void PushKey(Uint32 type, SDL_Keycode key, SDL_Scancode scancode, Uint16 mod = KMOD_NONE,
                 Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = WindowId();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void PushText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = WindowId();
        // The event was zeroed and one byte is held back from the copy, so the text stays
        // terminated even when it fills the array. A longer string would be cut, possibly inside a
        // UTF-8 character.
        std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        SDL_PushEvent(&e);
    }
    void PushButton(Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = WindowId();
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        // SDL copies the event into its queue, so the local may go out of scope before the pump.
        SDL_PushEvent(&e);
    }
    void PushMotion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = WindowId();
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    void PushWindowEvent(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = WindowId();
        e.window.event = event;
        SDL_PushEvent(&e);
    }

    // Members are destroyed in reverse order: the window first, then the input state, and the
    // input hooks last.
    kes_test::InputHooks inputHooks;
    KC_INPUT input;
    KC_APP_WINDOW window;
};

TEST_F(WindowEvents, CreationMeasuresTheDesktopAndOpensAWindowAtTheLogicalSize) {
    EXPECT_EQ(KES::g_DesktopWidth, 1024);  // the offscreen driver's display
    EXPECT_EQ(KES::g_DesktopHeight, 768);
    auto* sdl = static_cast<SDL_Window*>(window.Handle());
    ASSERT_NE(sdl, nullptr);
    int w = 0, h = 0;
    SDL_GetWindowSize(sdl, &w, &h);
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "events");
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_OPENGL, 0u);
}

TEST_F(WindowEvents, PressDragReleaseRunsTheHooksInEventOrder) {
    PushMotion(300, 200);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    window.PumpMessages();
    // The press is checked in a pump of its own, because the release in the next batch overwrites
    // the slot with 255.
    EXPECT_EQ(input.keys[1], 1);
    PushMotion(310, 205);
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    // SDL numbers the middle button 2 and the right one 3, while the key slots and hooks use 2 for
    // right and 4 for middle. The middle button is released here without a press, and its slot
    // still reads 255.
    PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    window.PumpMessages();
    EXPECT_EQ(input.keys[1], 255);
    EXPECT_EQ(input.keys[2], 1);
    EXPECT_EQ(input.keys[4], 255);
    EXPECT_EQ(input.mouse.x, 310);
    EXPECT_EQ(input.mouse.previousX, 300);
    const std::vector<std::string> expected = {"move:300,200", "down:1:0", "move:310,205",
                                               "up:1",         "down:2:0", "up:4"};
    EXPECT_EQ(g_Hooks, expected);
    // Update moves each slot one step: the released left button goes from 255 to 0, and the held
    // right button from 1 to 2.
    input.Update();
    EXPECT_EQ(input.keys[1], 0);
    EXPECT_EQ(input.keys[2], 2);
}

// The text event comes after its key down in the queue, yet the down hook already reports the
// character: "down:50:64" is key 50, the digit 2, typing 64, the @ sign. The hook therefore cannot
// run before the text that follows has been taken into account.
TEST_F(WindowEvents, TheTypedCharacterIsKnownWhenTheKeyDownHookRuns) {
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_CAPS);
    PushText("A");
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_CAPS);
    PushKey(SDL_KEYDOWN, SDLK_2, SDL_SCANCODE_2, KMOD_LSHIFT);
    PushText("@");
    window.PumpMessages();
    const std::vector<std::string> expected = {"down:65:65", "up:65", "down:50:64"};
    EXPECT_EQ(g_Hooks, expected);
    EXPECT_EQ(input.keys[unsigned{'A'}], 255);
    EXPECT_EQ(input.keys[unsigned{'2'}], 1);
    EXPECT_EQ(input.lastKey, 50u);
}

// An input method or a remapped layout sends text with no key down of its own: every character
// still arrives, once, as the packet key (231) typing it; a key's own text stays with its key down.
TEST_F(WindowEvents, TextWithoutItsOwnKeyDownArrivesOnceAsThePacketKey) {
    struct Case {
        const char* label;
        std::vector<std::function<void()>> pushes;
        std::vector<std::string> hooks;
    };
    // The pushes are stored as functions, so building the table queues nothing and each case
    // reaches the window alone. In the expected strings the number after the key is the character:
    // "down:231:1046" is the packet key typing code point 1046.
    const Case cases[] = {
        {"text alone", {[this] { PushText("Ж"); }}, {"down:231:1046", "up:231"}},
        {"an input method's word",
         {[this] { PushText("éß"); }},
         {"down:231:233", "up:231", "down:231:223", "up:231"}},
        {"after a key that types nothing",
         {[this] { PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT); },
          [this] { PushText("Ё"); }},
         {"down:16:0", "down:231:1025", "up:231"}},
        {"after a key without a code",
         {[this] { PushKey(SDL_KEYDOWN, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY); },
          [this] { PushText("x"); }},
         {"down:231:120", "up:231"}},
        {"a key's own text, and more",
         {[this] { PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A); }, [this] { PushText("ab"); }},
         {"down:65:97", "down:231:98", "up:231"}},
        {"a shortcut types nothing",
         {[this] { PushKey(SDL_KEYDOWN, SDLK_f, SDL_SCANCODE_F, KMOD_LALT); }, [this] { PushText("f"); }},
         {}},
        {"control characters are no text", {[this] { PushText("\t"); }}, {}},
    };
    for (const Case& c : cases) {
        g_Hooks.clear();
        for (const auto& push : c.pushes) push();
        window.PumpMessages();
        EXPECT_EQ(g_Hooks, c.hooks) << c.label;
        // Moves the key states on between cases, so a packet key released in one case does not
        // still read 255 in the next.
        input.Update();
    }
    // Down and up within the step: the packet key reads released, then up.
    PushText("q");
    window.PumpMessages();
    EXPECT_EQ(input.keys[KES::VK_PACKET], 255);
    EXPECT_EQ(input.lastKey, KES::VK_PACKET);
    input.Update();
    EXPECT_EQ(input.keys[KES::VK_PACKET], 0);
}

// Slot 20 holds an indicator rather than a press count. It is worked out anew from the modifiers
// of each key down: caps lock alone or shift alone gives 1, and both together cancel to 0.
TEST_F(WindowEvents, TheUpperCaseIndicatorIsCapsLockOrShiftButNotBoth) {
    struct Case {
        Uint16 mod;
        std::uint8_t indicator;
    };
    for (const Case c :
         {Case{KMOD_NONE, 0}, Case{KMOD_CAPS, 1}, Case{KMOD_LSHIFT, 1}, Case{KMOD_CAPS | KMOD_RSHIFT, 0}}) {
        PushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, c.mod);
        window.PumpMessages();
        EXPECT_EQ(input.keys[20], c.indicator) << c.mod;
    }
    // Caps lock's own transitions never reach its slot; the hooks still see 20.
    g_Hooks.clear();
    PushKey(SDL_KEYDOWN, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS);
    PushKey(SDL_KEYUP, SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, KMOD_CAPS);
    window.PumpMessages();
    // Both events carry KMOD_CAPS, so the indicator is on. An ordinary key would read 255 here,
    // after its release.
    EXPECT_EQ(input.keys[20], 1);
    const std::vector<std::string> expected = {"down:20:0", "up:20"};
    EXPECT_EQ(g_Hooks, expected);
}

TEST_F(WindowEvents, NonTextKeysTypeNothingAndRepeatsCount) {
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN);
    PushText("\r");
    PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT);
    PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 1);
    PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE, 1);
    window.PumpMessages();
    // The "\r" pushed after Return is a control character and does not count as typed text.
    EXPECT_EQ(input.TypedChar(), L'\0');
    EXPECT_EQ(input.keys[13], 1);
    // One press and two repeats within a single pump give 3, so a slot above 1 may come from
    // repeats as well as from Update.
    EXPECT_EQ(input.keys[37], 3);
}

// Alt, a key pressed with Alt, F10, a key without a code and an extra mouse button are all dropped
// before the hooks. The F key also leaves its slot at 0, so the game cannot find it by polling
// either.
TEST_F(WindowEvents, SystemAndUnknownKeysReachNoHook) {
    PushKey(SDL_KEYDOWN, SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_f, SDL_SCANCODE_F, KMOD_LALT);
    PushKey(SDL_KEYDOWN, SDLK_F10, SDL_SCANCODE_F10);
    PushKey(SDL_KEYDOWN, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY);
    PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);
    window.PumpMessages();
    EXPECT_TRUE(g_Hooks.empty());
    EXPECT_EQ(input.keys[unsigned{'F'}], 0);
}

// SDL itself follows the close of the last window with SDL_QUIT, but a pushed event does not set
// that off, so the test queues both. Within one pump they must add up to a single "quit", while
// each focus change runs its hook twice.
TEST_F(WindowEvents, FocusChangesCallTheirHooksTwiceAndACloseCallsQuitOnce) {
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.PumpMessages();
    const std::vector<std::string> expected = {"deactivate", "deactivate", "activate", "activate", "quit"};
    EXPECT_EQ(g_Hooks, expected);
    // The window stays; a later request to quit reaches the hook again.
    EXPECT_NE(SDL_GetWindowFromID(WindowId()), nullptr);
    SDL_PushEvent(&quit);
    window.PumpMessages();
    EXPECT_EQ(g_Hooks.back(), "quit");
    EXPECT_EQ(g_Hooks.size(), expected.size() + 1);
}

TEST_F(WindowEvents, WindowedPointerIsTheRawClientPositionAtTheAskedSize) {
    window.SetMode(1024, 768, false, true);
    // This stale box has scale 1.40625 and offset 240. Were it still applied, x = 5 would become
    // (5 - 240) / 1.40625, about -167, so the expected 5 shows that UpdateLetterbox replaced it.
    window.letterbox = KES::ComputeLetterbox(1024, 768, 1920, 1080);  // left over
    SDL_PumpEvents();
    window.UpdateLetterbox();
    PushMotion(5, 700);
    window.PumpMessages();
    EXPECT_EQ(input.mouse.x, 5);
    EXPECT_EQ(input.mouse.y, 700);
}

// A window manager may give a window another size than the one asked for: the picture is
// letterboxed into it, and the pointer goes through the same box.
TEST_F(WindowEvents, AWindowSizedByTheWindowManagerUndoesItsLetterbox) {
    window.SetMode(1024, 768, false, true);
    // Resizing through SDL directly goes round SetMode, as a window manager would. The scale is
    // the smaller of 1280/1024 = 1.25 and 1024/768 = 1.33; the picture is then 960 high, which
    // leaves 64 rows, 32 on each side.
    SDL_SetWindowSize(static_cast<SDL_Window*>(window.Handle()), 1280, 1024);
    SDL_PumpEvents();
    window.UpdateLetterbox();
    EXPECT_FLOAT_EQ(window.letterbox.scale, 1.25f);
    EXPECT_FLOAT_EQ(window.letterbox.offsetY, 32.0f);
    PushMotion(640, 32 + 480);
    window.PumpMessages();
    EXPECT_EQ(input.mouse.x, 512);
    EXPECT_EQ(input.mouse.y, 384);
    window.SetMode(1024, 768, false, true);
}

TEST_F(WindowEvents, FullScreenUndoesTheLetterboxForThePointer) {
    // A logical screen narrower than the 1024 by 768 drawable leaves bars of 112 pixels at the sides.
    window.SetMode(800, 768, true, true);
    EXPECT_FLOAT_EQ(window.letterbox.scale, 1.0f);
    EXPECT_FLOAT_EQ(window.letterbox.offsetX, 112.0f);
    EXPECT_FLOAT_EQ(window.letterbox.offsetY, 0.0f);
    // Subtracting the 112 pixel bar maps 112 to 0 and 911 to 799, the last logical column. A
    // pointer over the bar is not clamped: 50 becomes -62.
    PushMotion(112, 0);
    PushMotion(911, 767);
    PushMotion(50, 10);
    window.PumpMessages();
    const std::vector<std::string> expected = {"move:0,0", "move:799,767", "move:-62,10"};
    EXPECT_EQ(g_Hooks, expected);

    window.SetMode(1024, 768, false, true);
    // The same point that gave -62 in full screen must now come through unchanged, so no offset
    // may survive the change of mode.
    PushMotion(50, 10);
    window.PumpMessages();
    EXPECT_EQ(input.mouse.x, 50);
}

// A window too large for the screen keeps its shape and shrinks; the picture and the pointer go
// through the letterbox of the smaller window.
TEST_F(WindowEvents, AWindowLargerThanTheScreenShrinksToItKeepingItsShape) {
    auto* sdl = static_cast<SDL_Window*>(window.Handle());
    // The height limits the size: 768/1024 = 0.75, so the window becomes 960 by 768 and is centred
    // at x = (1024 - 960) / 2 = 32. The pointer is divided by the same 0.75, which takes 480 to
    // 640.
    window.SetMode(1280, 1024, false, true);  // the screen is 1024 by 768
    int width = 0, height = 0;
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 960);
    EXPECT_EQ(height, 768);
    int x = -1, y = -1;
    SDL_GetWindowPosition(sdl, &x, &y);
    EXPECT_EQ(x, 32);
    EXPECT_EQ(y, 0);
    EXPECT_FLOAT_EQ(window.letterbox.scale, 0.75f);
    PushMotion(480, 384);
    window.PumpMessages();
    EXPECT_EQ(input.mouse.x, 640);
    EXPECT_EQ(input.mouse.y, 512);

    window.SetMode(1024, 768, false, true);
    SDL_GetWindowSize(sdl, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 768);
    EXPECT_FLOAT_EQ(window.letterbox.scale, 1.0f);
}

TEST(Letterbox, AWindowTooLargeForItsRoomTakesTheLargestSizeOfItsShapeThatFits) {
    struct Case {
        int roomWidth, roomHeight, width, height;
    };
    const Case cases[] = {
        {1024, 768, 1024, 768},  // fits exactly
        {1920, 1080, 1024, 768}, // never grows
        {800, 600, 800, 600},
        {1024, 600, 800, 600},   // too low: the height decides
        {640, 900, 640, 480},    // too narrow: the width decides
        {1022, 747, 996, 747},   // a screen of 1024 by 768 less a window frame
        {1024, 767, 1022, 767},  // rounded down, never past the room
        {0, 600, 1024, 768},     // no room known: left as it is
    };
    for (const Case& c : cases) {
        int width = 0, height = 0;
        // The width and height passed last are outputs. For a room of 1024 by 767 the height
        // decides: 767 * 1024 / 768 is 1022.67, cut to 1022.
        KES::FitWindowSize(1024, 768, c.roomWidth, c.roomHeight, width, height);
        EXPECT_EQ(width, c.width) << c.roomWidth << "x" << c.roomHeight;
        EXPECT_EQ(height, c.height) << c.roomWidth << "x" << c.roomHeight;
    }
}

TEST(Letterbox, DesktopsOfOtherShapesScaleUniformlyAndCentre) {
    struct Case {
        int desktopWidth, desktopHeight;
        float scale, offsetX, offsetY;
    };
    const Case cases[] = {
        {1920, 1080, 1.40625f, 240.0f, 0.0f},
        {1024, 768, 1.0f, 0.0f, 0.0f},
        {1280, 1024, 1.25f, 0.0f, 32.0f},
        {800, 600, 0.78125f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // The smaller of the two axis ratios is the scale, and the space left over is split
        // evenly. On 1920 by 1080 that is 1080/768 = 1.40625; the picture is 1440 wide, which
        // leaves 240 on each side.
        const KES::KS_LETTERBOX box = KES::ComputeLetterbox(1024, 768, c.desktopWidth, c.desktopHeight);
        EXPECT_FLOAT_EQ(box.scale, c.scale) << c.desktopWidth;
        EXPECT_FLOAT_EQ(box.offsetX, c.offsetX) << c.desktopWidth;
        EXPECT_FLOAT_EQ(box.offsetY, c.offsetY) << c.desktopWidth;
    }
    // The pointer of a 1920 by 1080 desktop, truncated toward zero.
    KC_APP_WINDOW window;
    window.fullscreen = window.useDesktopSize = true;
    window.letterbox = KES::ComputeLetterbox(1024, 768, 1920, 1080);
    int x = 240, y = 0;
    window.ToLogical(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    // The last pixel of the picture must stay inside the logical screen: (1679 - 240) / 1.40625 =
    // 1023.3 becomes 1023, and 1079 / 1.40625 = 767.3 becomes 767.
    x = 1679, y = 1079;
    window.ToLogical(x, y);
    EXPECT_EQ(x, 1023);
    EXPECT_EQ(y, 767);
    x = 239, y = 0;  // -0.7 truncates to 0
    window.ToLogical(x, y);
    EXPECT_EQ(x, 0);

    float xs = 0.0f, ys = 0.0f;
    // Each axis gets the uniform scale divided by its own stretch, so the axis that limits the
    // picture stays at 1: 1.40625 / 1.875 = 0.75 here, and 1.25 / 1.3333 = 0.9375 for the height
    // below.
    KES::LetterboxAxisScale(1024, 768, 1920, 1080, xs, ys);  // sx 1.875, sy 1.40625
    EXPECT_FLOAT_EQ(xs, 0.75f);
    EXPECT_FLOAT_EQ(ys, 1.0f);
    KES::LetterboxAxisScale(1024, 768, 1280, 1024, xs, ys);
    EXPECT_FLOAT_EQ(xs, 1.0f);
    EXPECT_FLOAT_EQ(ys, 0.9375f);
}

TEST_F(WindowEvents, ChangesAskedForOnAnotherThreadWaitForTheMainThread) {
    auto* sdl = static_cast<SDL_Window*>(window.Handle());
    std::thread worker([this] {
        window.SetTitle("Нонограмма");
        window.SetMode(1024, 768, true, true);
        window.ShowSystemCursor(false);
    });
    // Joining before the checks means that the requests have been queued, so the old title shows
    // that they are waiting and not merely late.
    worker.join();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "events");
    EXPECT_FALSE(window.fullscreen);
    EXPECT_FALSE(window.systemCursorShown);  // the flag is the game's, written at once
    KES::RunMainThreadTasks();
    EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Нонограмма");
    EXPECT_TRUE(window.fullscreen);
    EXPECT_NE(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    // Called on the main thread, this takes effect without a drain. Cursor visibility belongs to
    // SDL as a whole and not to one window, so the test leaves it switched on.
    window.ShowSystemCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST(MainThreadQueue, WorkFromOtherThreadsRunsInOrderWhenDrainedUnlessCancelled) {
    std::vector<int> ran;
    // Only the addresses matter here: they are the tags by which queued work can be cancelled.
    int owner = 0, other = 0;
    KES::RunOnMainThread(&owner, [&] { ran.push_back(0); });  // on the main thread: at once
    EXPECT_EQ(ran.size(), 1u);
    std::thread worker([&] {
        KES::RunOnMainThread(&owner, [&] { ran.push_back(1); });
        KES::RunOnMainThread(&other, [&] { ran.push_back(2); });
        KES::RunOnMainThread(&owner, [&] { ran.push_back(3); });
    });
    worker.join();
    EXPECT_EQ(ran.size(), 1u);
    KES::RunMainThreadTasks();
    // The order is that of queueing, across both owners and not grouped by owner.
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));

    std::thread again([&] {
        KES::RunOnMainThread(&owner, [&] { ran.push_back(4); });
        KES::RunOnMainThread(&other, [&] { ran.push_back(5); });
    });
    again.join();
    KES::CancelMainThreadTasks(&owner);  // what a destructor does
    KES::RunMainThreadTasks();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 5}));
}

}  // namespace
