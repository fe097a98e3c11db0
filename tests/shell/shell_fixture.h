#pragma once
// Runs the real game in this process, headless: the entry's hooks, engine creation, the loading
// worker over a copy of the shipped Resources folder and a fresh user folder per test. The test
// drives the main loop frame by frame on a fake clock (no real-time waiting), pushes real SDL
// input events, reads widget positions and pixels, and writes screenshots. Frames are drawn in full
// but clipped to one pixel unless they are captured, which keeps the software rasteriser quick.
//
//   TEST_F(ShellFixture, Something) {
//       ASSERT_TRUE(StartToTitle());
//       ClickWidget("Title", 3);
//       ASSERT_TRUE(WaitForWindow("Packs"));
//       Screenshot("10-packs");  // <build>/screens/10-packs-en.png
//   }
//
// shell_fixture.cpp holds the binary's PNG writer (support/png.h): no other file of the suite may
// include support/png_implementation.h.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class KCWindow;
class KCWindowManager;
class gcApplication;
class gcGame;
class gcGameData;
class gcLoaderScreen;
namespace KES {
class KC_GUI_OBJECT;
}

namespace shell_test {

struct Rect {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    int CenterX() const { return static_cast<int>(x + width / 2.0f); }
    int CenterY() const { return static_cast<int>(y + height / 2.0f); }
};

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// A picture read back from the screen: RGBA rows, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
    Pixel At(int x, int y) const;
    bool Empty() const { return rgba.empty(); }
};

// The folder every test of this process runs in: a copy of the shipped Resources, made on first use.
std::string TestRoot();

class ShellFixture : public ::testing::Test {
protected:
    static constexpr int kFrameLimit = 3000;  // no wait runs longer than 50 s of game time

    void SetUp() override;
    void TearDown() override;

    // --- before start-up ---
    // "en" (the default) or "ru": the language the configuration names.
    void SetLanguage(const std::string& language);
    const std::string& Language() const { return m_language; }
    // This test's user folder (ends in "/"); created before start-up, empty.
    const std::string& UserFolder() const { return m_userFolder; }
    // Replaces a file of the Resources copy (path below Resources) for this test only; the shipped
    // file comes back at TearDown.
    void ReplaceResource(const std::string& path, const std::string& content);

    // --- start-up and the loop ---
    // The entry up to the main loop: hooks, engine, configuration, the loading screen and its
    // worker. False when engine creation failed (the entry's result is then in Result()).
    bool StartUp();
    // StartUp, then every splash skipped and frames run until "Title" has finished showing.
    bool StartToTitle();
    // Runs that many drawn frames (fewer when the loop ends); each is 1/60 s of game time.
    void RunFrames(int count);
    // Runs frames until the condition holds (checked before each frame); false after maxFrames or
    // when the loop ended first. Frames drawn while the loading worker still works are not counted:
    // that wait is for the machine, not the game.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = kFrameLimit);
    // Until the window is open, shown and done animating.
    bool WaitForWindow(const std::string& name, int maxFrames = kFrameLimit);
    // Until the window is not open any more.
    bool WaitForWindowGone(const std::string& name, int maxFrames = kFrameLimit);
    // Until a position (a list item's, say) has come to rest: the same on three frames in a row. A
    // window that has shown may still bring its items in; a click then lands where they were.
    bool WaitForStill(const std::function<std::pair<float, float>()>& position, int maxFrames = kFrameLimit);
    // Until the loading screen is gone (the game runs, or the start failed).
    bool WaitForLoaded(int maxFrames = kFrameLimit);
    bool Running() const;
    bool Loading() const;
    int FramesDrawn() const { return m_frames; }

    // --- the end ---
    // Pushes SDL_QUIT, runs until the loop ends, runs the shutdown hook; the entry's result.
    int Quit();
    // Runs until the loop ends by itself, then the shutdown hook; the entry's result.
    int RunToEnd(int maxFrames = kFrameLimit);
    bool Ended() const { return m_ended; }
    int Result() const { return m_result; }

    // --- input, through SDL's event queue; each call runs the frames that handle it ---
    void MoveMouse(int x, int y);
    // Move there, press, one frame, release, one frame. Button 1 left, 2 right, 3 middle (SDL's).
    void Click(int x, int y, int button = SDL_BUTTON_LEFT);
    // Clicks the middle of a widget; false when the window or widget is not there.
    bool ClickWidget(const std::string& window, int id);
    void PressMouse(int button = SDL_BUTTON_LEFT);
    void ReleaseMouse(int button = SDL_BUTTON_LEFT);
    // A key down and up (with the text it types, if any).
    void PressKey(SDL_Keycode key, const std::string& text = "");
    // Each character as a key press that types it.
    void TypeText(const std::string& utf8);
    // Text as an input method or a remapped layout sends it: a text event with no key down before it.
    void SendText(const std::string& utf8);
    static SDL_Event TextEvent(const std::string& utf8);
    // The window losing or gaining the focus.
    void LoseFocus();
    void GainFocus();
    // Pushes any event; it is handled at the next frame.
    static void Push(const SDL_Event& event);
    // Pushes a pointer move without running a frame, so later events can share its frame.
    static void PushMotion(int x, int y);

    // --- the game ---
    gcApplication& App() const;
    gcGameData* Data() const;
    gcGame* Game() const;
    KCWindowManager* Windows() const;
    gcLoaderScreen* LoaderScreen() const;
    // Loaded window by name, or null.
    KCWindow* Window(const std::string& name) const;
    // Open (in the manager's open list), shown and not animating.
    bool IsShown(const std::string& name) const;
    bool IsOpen(const std::string& name) const;
    KES::KC_GUI_OBJECT* Widget(const std::string& window, int id) const;
    // The widget's rectangle in screen pixels: where its pointer test looks (a check box's or
    // panel's hit shape, a button's sprite placed by its hot spot), else around its children.
    std::optional<Rect> WidgetRect(const std::string& window, int id) const;
    static std::optional<Rect> WidgetRect(const KES::KC_GUI_OBJECT* widget);
    // The window's caption.
    std::string Caption() const;
    // Every message box shown since SetUp, as "caption|text".
    const std::vector<std::string>& Boxes() const;
    // The game window's caption at each of those boxes.
    const std::vector<std::string>& BoxWindowCaptions() const;

    // --- pixels ---
    // Draws one more frame and returns what it showed.
    Image CaptureFrame();
    // The renderer's back buffer as it is now, top row first.
    static Image ReadBackBuffer();
    // Every frame drawn whole, not clipped to one pixel: for tests that look at a real window.
    static void DrawEveryFrameWhole(bool whole);
    // Captures a frame and writes it to <build>/screens/<name>-<language>.png; returns the path.
    std::string Screenshot(const std::string& name);
    // Draws something of the test's own between the game's frames and reads it back: a frame is
    // begun (cleared to the clear colour), draw() queues its drawing, and the picture is read before
    // it is presented.
    static Image DrawAlone(const std::function<void()>& draw);

private:
    bool RunFrame();
    bool WorkerLoading() const;
    void ReportWait(int maxFrames) const;

    std::string m_language = "en";
    std::vector<std::string> m_replaced;
    std::string m_userFolder;
    bool m_started = false;
    bool m_ended = false;
    int m_result = 0;
    int m_frames = 0;
};

}  // namespace shell_test
