// The real game in a real X window: a private Xvfb server, the renderer's own presentation path
// (rectangles copied on Mesa's software rasteriser under GLX; whole swaps with
// SDL_VIDEO_X11_FORCE_EGL=1), full screen, and the window resized under the game as a window
// manager would, and screens smaller than the game. After each step the picture the X server holds
// for the window must be the frame the game drew, and a click of the X server's pointer must hit
// what is drawn under it.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/app.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"
#include "game/gameplay/controls.h"
#include "game/gameplay/gameplay.h"
#include "game/shell/game.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_options.h"
#include "game/shell/window_title.h"
#include "shell/shell_fixture.h"
#include "support/png.h"

namespace {

using shell_test::Image;
using shell_test::Pixel;
using shell_test::ShellFixture;

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;

// A private Xvfb server of the given screen size, on a display number it picks itself.
class XServer {
public:
    // The display name (":N"), empty when the server did not start.
    std::string Start(int width, int height) {
        int fds[2];
        if (pipe(fds) != 0) return "";
        m_pid = fork();
        if (m_pid < 0) return "";
        if (m_pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        pollfd wait{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&wait, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        return number.empty() ? "" : ":" + number;
    }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
};

// The server of the test process.
class MainServer : public ::testing::Environment {
public:
    void SetUp() override {
        const std::string display = m_server.Start(kDesktopWidth, kDesktopHeight);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start (is it installed?)";
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override { m_server.Stop(); }

private:
    XServer m_server;
};
[[maybe_unused]] ::testing::Environment* const g_Server = ::testing::AddGlobalTestEnvironment(new MainServer);

class RealWindow : public ShellFixture {
protected:
    static constexpr int kWait = 240;

    // Through the game's own SDL connection, so a grab comes after everything the game sent.
    static bool X(Display*& display, ::Window& window) {
        SDL_Window* sdl = KES::g_Window ? static_cast<SDL_Window*>(KES::g_Window->Handle()) : nullptr;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!sdl || SDL_GetWindowWMInfo(sdl, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
        display = info.info.x11.display;
        window = info.info.x11.window;
        return true;
    }

    // What the X server shows in the game's window, top row first.
    static Image GrabWindow() {
        Image image;
        Display* display = nullptr;
        ::Window window = 0;
        if (!X(display, window)) return image;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return image;
        XImage* grab = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                 static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (!grab) return image;
        image.width = attributes.width;
        image.height = attributes.height;
        image.rgba.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned long pixel = XGetPixel(grab, x, y);
                std::uint8_t* out = &image.rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                                 static_cast<std::size_t>(x)) * 4];
                out[0] = static_cast<std::uint8_t>((pixel & grab->red_mask) >> 16);
                out[1] = static_cast<std::uint8_t>((pixel & grab->green_mask) >> 8);
                out[2] = static_cast<std::uint8_t>(pixel & grab->blue_mask);
                out[3] = 255;
            }
        XDestroyImage(grab);
        return image;
    }

    // Resizes (and places) the window from outside, as a window manager does.
    static void ResizeWindow(int x, int y, int width, int height) {
        Display* display = nullptr;
        ::Window window = 0;
        ASSERT_TRUE(X(display, window));
        XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XSync(display, False);
    }

    static void WindowSize(int& width, int& height) {
        Display* display = nullptr;
        ::Window window = 0;
        width = height = 0;
        XWindowAttributes attributes;
        if (X(display, window) && XGetWindowAttributes(display, window, &attributes)) {
            width = attributes.width;
            height = attributes.height;
        }
    }

    void SetUp() override {
        ShellFixture::SetUp();
        // Each test starts from the record a fresh game starts from (the full-screen state too).
        KES::InitApplication();
        DrawEveryFrameWhole(true);
    }
    void TearDown() override {
        DrawEveryFrameWhole(false);
        ShellFixture::TearDown();
    }

    static void ExpectSamePicture(const Image& drawn, const Image& shown, const std::string& name) {
        SCOPED_TRACE(name);
        int width = 0, height = 0;
        WindowSize(width, height);
        ASSERT_FALSE(drawn.Empty());
        ASSERT_FALSE(shown.Empty()) << "the window is not viewable";
        EXPECT_EQ(drawn.width, width);
        EXPECT_EQ(drawn.height, height);
        ASSERT_EQ(drawn.width, shown.width);
        ASSERT_EQ(drawn.height, shown.height);
        int differing = 0, firstX = -1, firstY = -1;
        for (int y = 0; y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(drawn.width) +
                                       static_cast<std::size_t>(x)) * 4;
                if (drawn.rgba[i] != shown.rgba[i] || drawn.rgba[i + 1] != shown.rgba[i + 1] ||
                    drawn.rgba[i + 2] != shown.rgba[i + 2]) {
                    if (differing++ == 0) {
                        firstX = x;
                        firstY = y;
                    }
                }
            }
        if (differing != 0) {
            const std::string base = std::string(KES_BUILD_DIR) + "/screens/window-" + name;
            kes_test::WritePng(base + "-drawn.png", drawn.width, drawn.height, drawn.rgba.data());
            kes_test::WritePng(base + "-shown.png", shown.width, shown.height, shown.rgba.data());
        }
        EXPECT_EQ(differing, 0) << "first at " << firstX << "," << firstY;
        // The picture is not all one colour: the game's screen reached the window.
        bool varied = false;
        for (std::size_t i = 4; i < shown.rgba.size() && !varied; i += 4)
            varied = shown.rgba[i] != shown.rgba[0] || shown.rgba[i + 1] != shown.rgba[1];
        EXPECT_TRUE(varied) << "the window shows one flat colour";
    }

    // A few frames for the size to reach SDL and the renderer, then one frame drawn and read back
    // before it was presented, then what the window shows: the two must be the same picture, at the
    // window's size. Where changed frames are presented as copied rectangles, the back buffer keeps
    // the whole picture: after more frames of the animated screen, the window must still show it.
    void ExpectWindowShowsTheFrame(const std::string& step) {
        RunFrames(12);
        ASSERT_TRUE(Running()) << "the game ended";
        const Image drawn = CaptureFrame();
        ExpectSamePicture(drawn, GrabWindow(), step);
        if (!KES::g_Render->PresentsByCopy()) return;
        RunFrames(6);
        ASSERT_TRUE(Running()) << "the game ended";
        ExpectSamePicture(ReadBackBuffer(), GrabWindow(), step + "-changes");
    }

    bool ToTitle() {
        if (!StartToTitle() || !WaitForWindowGone("Fade_Transition", kWait) || !IsShown("Title")) return false;
        // Each run tests the path it was set up for.
        const char* egl = std::getenv("SDL_VIDEO_X11_FORCE_EGL");
        const bool swaps = egl != nullptr && std::string(egl) == "1";
        EXPECT_EQ(KES::g_Render->PresentsByCopy(), !swaps);
        return true;
    }

    bool Press(const std::string& window, int id) {
        const std::optional<shell_test::Rect> rect = WidgetRect(window, id);
        if (!rect) return false;
        MoveMouse(rect->CenterX() - 3, rect->CenterY() - 3);
        MoveMouse(rect->CenterX(), rect->CenterY());
        RunFrames(8);
        PressMouse();
        ReleaseMouse();
        return true;
    }

    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Where the window is on its screen, and the screen's size.
    static void WindowPlace(Place& window, Place& screen) {
        Display* display = nullptr;
        ::Window handle = 0, child = 0;
        XWindowAttributes attributes, root;
        ASSERT_TRUE(X(display, handle));
        ASSERT_TRUE(XGetWindowAttributes(display, handle, &attributes));
        ASSERT_TRUE(XGetWindowAttributes(display, attributes.root, &root));
        XTranslateCoordinates(display, handle, attributes.root, 0, 0, &window.x, &window.y, &child);
        window.width = attributes.width;
        window.height = attributes.height;
        screen = {0, 0, root.width, root.height};
    }

    // Where a logical point is drawn in the window: the 1024 by 768 picture scaled to fit the
    // window and centred in it.
    static void DrawnAt(float logicalX, float logicalY, int& x, int& y) {
        Place window, screen;
        WindowPlace(window, screen);
        const double scale = std::min(window.width / 1024.0, window.height / 768.0);
        x = static_cast<int>((window.width - 1024.0 * scale) / 2.0 + logicalX * scale);
        y = static_cast<int>((window.height - 768.0 * scale) / 2.0 + logicalY * scale);
    }

    static void SendButton(int type, int x, int y) {
        Display* display = nullptr;
        ::Window window = 0, child = 0;
        ASSERT_TRUE(X(display, window));
        XEvent event{};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = window;
        event.xbutton.root = DefaultRootWindow(display);
        event.xbutton.time = CurrentTime;
        event.xbutton.x = x;
        event.xbutton.y = y;
        XTranslateCoordinates(display, window, event.xbutton.root, x, y, &event.xbutton.x_root,
                              &event.xbutton.y_root, &child);
        event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
        event.xbutton.button = Button1;
        event.xbutton.same_screen = True;
        XSendEvent(display, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        XSync(display, False);
    }

    // The X server's own pointer taken to where the widget is drawn, and a left click there. The
    // widget must be drawn there: the colour test, when given, holds for a pixel of it above the
    // pointer (the game draws its own pointer from the spot down and to the right).
    void ClickDrawn(const std::string& window, int id, const std::function<bool(const Pixel&)>& looks = {}) {
        const std::optional<shell_test::Rect> rect = WidgetRect(window, id);
        ASSERT_TRUE(rect) << window << " " << id;
        ClickDrawn(*rect, window + "-" + std::to_string(id), looks);
    }

    void ClickDrawn(const shell_test::Rect& rect, const std::string& what,
                    const std::function<bool(const Pixel&)>& looks = {}) {
        int x = 0, y = 0;
        DrawnAt(rect.x + rect.width * 0.15f, static_cast<float>(rect.CenterY()), x, y);
        Display* display = nullptr;
        ::Window handle = 0;
        ASSERT_TRUE(X(display, handle));
        XWarpPointer(display, None, handle, 0, 0, 0, 0, x - 3, y - 3);
        XSync(display, False);
        RunFrames(2);
        XWarpPointer(display, None, handle, 0, 0, 0, 0, x, y);
        XSync(display, False);
        RunFrames(8);
        if (looks) {
            const Image shown = GrabWindow();
            ASSERT_FALSE(shown.Empty());
            int sampleX = 0, sampleY = 0;
            DrawnAt(rect.x + rect.width * 0.15f, rect.y + rect.height * 0.25f, sampleX, sampleY);
            const Pixel pixel = shown.At(sampleX, sampleY);
            EXPECT_TRUE(looks(pixel)) << what << " at " << sampleX << "," << sampleY << ": " << pixel.r << ","
                                      << pixel.g << "," << pixel.b;
            if (!looks(pixel)) {
                std::filesystem::create_directories(std::string(KES_BUILD_DIR) + "/screens");
                kes_test::WritePng(std::string(KES_BUILD_DIR) + "/screens/window-" + what + "-pointed.png",
                                   shown.width, shown.height, shown.rgba.data());
            }
        }
        SendButton(ButtonPress, x, y);
        RunFrames(1);
        SendButton(ButtonRelease, x, y);
        RunFrames(2);
    }

    // The title's buttons: Play green, Options blue.
    static bool Green(const Pixel& p) { return p.g > p.r + 40 && p.g > p.b + 20; }
    static bool Blue(const Pixel& p) { return p.b > p.r + 60 && p.b > p.g + 20; }

    // Options opened and closed again with the pointer, at the spots the buttons are drawn.
    void ClickThroughOptions() {
        ASSERT_TRUE(WaitForStill([this] {
            const std::optional<shell_test::Rect> rect = WidgetRect("Title", gcWindow_Title::ID_OPTIONS);
            return rect ? std::make_pair(rect->x, rect->y) : std::make_pair(0.0f, 0.0f);
        }));
        ClickDrawn("Title", gcWindow_Title::ID_OPTIONS, &Blue);
        ASSERT_TRUE(WaitForWindow("Options", kWait)) << "the click missed the Options button";
        ClickDrawn("Options", gcWindow_Options::ID_CANCEL);
        ASSERT_TRUE(WaitForWindowGone("Options", kWait)) << "the click missed the Cancel button";
        ASSERT_TRUE(WaitForWindow("Title", kWait));
    }

    // A level started, its start card closed with its Start button, then its pause button: the
    // pause menu comes.
    void ClickThroughALevel() {
        Window("Title")->Hide(true);
        ASSERT_TRUE(WaitForWindowGone("Title_Top", kWait));
        ASSERT_TRUE(Game()->StartLevel("pack01.lvl02"));
        ASSERT_TRUE(WaitForWindow("GP_Start", kWait));
        RunFrames(30);  // the card's button fades in
        ClickDrawn("GP_Start", gcWindow_GameStart::ID_START, &Green);
        ASSERT_TRUE(WaitForWindowGone("GP_Start", kWait)) << "the click missed the Start button";
        ASSERT_TRUE(Game()->Gameplay().running);
        const KES::KC_GUI_OBJECT* button = Game()->Gameplay().controls.Pause().widget.get();
        ASSERT_TRUE(WaitForStill([button] {
            const std::optional<shell_test::Rect> rect = WidgetRect(button);
            return rect ? std::make_pair(rect->x, rect->y) : std::make_pair(0.0f, 0.0f);
        }));
        const std::optional<shell_test::Rect> pause = WidgetRect(button);
        ASSERT_TRUE(pause);
        ClickDrawn(*pause, "pause", &Blue);
        ASSERT_TRUE(WaitForWindow("GP_Menu", kWait)) << "the click missed the pause button";
        EXPECT_TRUE(Game()->Gameplay().paused);
    }

    void WriteUserConfig(bool fullscreen) {
        const std::string folder = KES::UserDataFolder("Kestra", "PictureLogic");
        std::filesystem::create_directories(folder);
        std::ofstream file(folder + "game.xml");
        file << "<game><param key=\"fullscreen\" value=\"" << (fullscreen ? 1 : 0) << "\"/></game>";
    }
};

TEST_F(RealWindow, TheFirstFramesReachANewlyMappedWindow) {
    ASSERT_TRUE(ToTitle());
    ExpectWindowShowsTheFrame("title");
    // Hidden and shown again, as when the player minimises the game and brings it back.
    Display* display = nullptr;
    ::Window window = 0;
    ASSERT_TRUE(X(display, window));
    XUnmapWindow(display, window);
    XSync(display, False);
    RunFrames(4);
    XMapWindow(display, window);
    XSync(display, False);
    ExpectWindowShowsTheFrame("mapped-again");
}

TEST_F(RealWindow, StartsInFullScreen) {
    WriteUserConfig(true);
    ASSERT_TRUE(ToTitle());
    EXPECT_TRUE(KES::g_Window->fullscreen);
    // No window manager makes it so: the window covers the screen by itself, the picture
    // letterboxed into it.
    RunFrames(4);
    Place window, screen;
    WindowPlace(window, screen);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, kDesktopWidth);
    EXPECT_EQ(window.height, kDesktopHeight);
    ExpectWindowShowsTheFrame("fullscreen-start");
    // Made smaller from outside and given the screen again.
    ResizeWindow(128, 128, 1024, 768);
    ExpectWindowShowsTheFrame("fullscreen-taken");
    ResizeWindow(0, 0, kDesktopWidth, kDesktopHeight);
    ExpectWindowShowsTheFrame("fullscreen-granted");
}

TEST_F(RealWindow, FullScreenSwitchedTenTimes) {
    ASSERT_TRUE(ToTitle());
    ASSERT_TRUE(Press("Title", gcWindow_Title::ID_OPTIONS));
    ASSERT_TRUE(WaitForWindow("Options", kWait));
    for (int i = 0; i < 10; ++i) {
        const bool before = KES::g_Window->fullscreen;
        ASSERT_TRUE(Press("Options", gcWindow_Options::ID_FULLSCREEN));
        RunFrames(2);
        ASSERT_NE(KES::g_Window->fullscreen, before) << "switch " << i;
        ExpectWindowShowsTheFrame("switch-" + std::to_string(i));
        if (KES::g_Window->fullscreen) {
            // Granted and taken back, as a window manager does when the mode changes.
            ResizeWindow(0, 0, kDesktopWidth, kDesktopHeight);
            ExpectWindowShowsTheFrame("switch-" + std::to_string(i) + "-granted");
            ResizeWindow(128, 128, 1024, 768);
        }
    }
}

TEST_F(RealWindow, GrownAndShrunkUnderTheGame) {
    ASSERT_TRUE(ToTitle());
    ExpectWindowShowsTheFrame("asked-size");
    const struct {
        int width, height;
    } sizes[] = {{800, 600}, {1024, 768}, {1200, 900}, {640, 900}, {1280, 1024}, {1024, 768}};
    for (const auto& size : sizes) {
        ResizeWindow(0, 0, size.width, size.height);
        ExpectWindowShowsTheFrame(std::to_string(size.width) + "x" + std::to_string(size.height));
    }
}

// The pointer goes through the same box as the picture: a click lands on the button drawn there,
// whatever shape the window manager gives the window.
TEST_F(RealWindow, AClickAfterAResizeHitsTheButtonDrawnThere) {
    ASSERT_TRUE(ToTitle());
    const struct {
        int x, y, width, height;
    } places[] = {{0, 0, 800, 600}, {0, 150, 1280, 720}, {300, 0, 640, 900}, {128, 128, 1024, 768}};
    for (const auto& place : places) {
        SCOPED_TRACE(std::to_string(place.width) + "x" + std::to_string(place.height));
        ResizeWindow(place.x, place.y, place.width, place.height);
        RunFrames(12);
        ClickThroughOptions();
    }
}

struct SmallScreenCase {
    int width, height;
    bool fullscreen;  // what the player's settings ask for
};

std::string CaseName(const SmallScreenCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + (c.fullscreen ? "Full" : "Windowed");
}

void PrintTo(const SmallScreenCase& c, std::ostream* out) {
    *out << CaseName(c);
}

// A screen smaller than the game's 1024 by 768, with no window manager: the game runs full screen
// there and its window must cover the screen, the whole picture letterboxed into it.
class SmallScreen : public RealWindow, public ::testing::WithParamInterface<SmallScreenCase> {
protected:
    void SetUp() override {
        RealWindow::SetUp();
        const char* display = std::getenv("DISPLAY");
        m_mainDisplay = display ? display : "";
        const std::string small = m_server.Start(GetParam().width, GetParam().height);
        ASSERT_FALSE(small.empty()) << "Xvfb did not start";
        setenv("DISPLAY", small.c_str(), 1);
    }
    void TearDown() override {
        RealWindow::TearDown();
        m_server.Stop();
        setenv("DISPLAY", m_mainDisplay.c_str(), 1);
    }

private:
    XServer m_server;
    std::string m_mainDisplay;
};

TEST_P(SmallScreen, TheWholePictureCoversTheScreenAndClicksHitWhatIsDrawn) {
    const SmallScreenCase& c = GetParam();
    WriteUserConfig(c.fullscreen);
    ASSERT_TRUE(ToTitle());
    EXPECT_TRUE(KES::g_Window->fullscreen);
    RunFrames(12);
    Place window, screen;
    WindowPlace(window, screen);
    EXPECT_EQ(screen.width, c.width);
    EXPECT_EQ(screen.height, c.height);
    EXPECT_EQ(window.x, 0);
    EXPECT_EQ(window.y, 0);
    EXPECT_EQ(window.width, c.width);
    EXPECT_EQ(window.height, c.height);
    ExpectWindowShowsTheFrame(CaseName(c));
    ClickThroughOptions();
    ClickThroughALevel();
    ExpectWindowShowsTheFrame(CaseName(c) + "-paused");

    // Full screen is the small screen's doing: the saved setting stays the player's own.
    Game()->SavePlayers();
    std::ifstream saved(KES::UserDataFolder("Kestra", "PictureLogic") + "game.xml");
    std::ostringstream text;
    text << saved.rdbuf();
    const std::string setting =
        std::string("<param key=\"fullscreen\" value=\"") + (c.fullscreen ? "1" : "0") + "\"";
    EXPECT_NE(text.str().find(setting), std::string::npos) << text.str();
}

INSTANTIATE_TEST_SUITE_P(Screens, SmallScreen,
                         ::testing::Values(SmallScreenCase{800, 600, false}, SmallScreenCase{800, 600, true},
                                           SmallScreenCase{1024, 600, false}, SmallScreenCase{1024, 600, true},
                                           SmallScreenCase{640, 800, true}),
                         [](const ::testing::TestParamInfo<SmallScreenCase>& info) { return CaseName(info.param); });

// A request the X server refuses is reported; it does not end the game.
TEST_F(RealWindow, AnXErrorDoesNotEndTheGame) {
    ASSERT_TRUE(ToTitle());
    Display* display = nullptr;
    ::Window window = 0;
    ASSERT_TRUE(X(display, window));
    XMapWindow(display, static_cast<::Window>(0x7ffffff0));  // no such window
    XSync(display, False);
    RunFrames(10);
    EXPECT_TRUE(Running());
    ExpectWindowShowsTheFrame("after-error");
}

}  // namespace
