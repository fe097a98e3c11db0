// The real game in a real X window: a private Xvfb server, the renderer's own presentation path
// (rectangles copied on Mesa's software rasteriser under GLX; whole swaps with
// SDL_VIDEO_X11_FORCE_EGL=1), full screen, and the window resized under the game as a window
// manager would. After each step the picture the X server holds for the window must be the frame
// the game drew.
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

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <algorithm>

#include "engine/core/app.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"
#include "game/shell/window_options.h"
#include "game/shell/window_title.h"
#include "shell/shell_fixture.h"
#include "support/png.h"

namespace {

using shell_test::Image;
using shell_test::ShellFixture;

constexpr int kDesktopWidth = 1280;
constexpr int kDesktopHeight = 1024;

// One X server for the test process, on a display number it picks itself.
class XServer : public ::testing::Environment {
public:
    void SetUp() override {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            close(fds[0]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            const std::string screen = std::to_string(kDesktopWidth) + "x" + std::to_string(kDesktopHeight) + "x24";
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
        ASSERT_FALSE(number.empty()) << "Xvfb did not start (is it installed?)";
        const std::string display = ":" + number;
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    void TearDown() override {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }

private:
    pid_t m_pid = -1;
};
[[maybe_unused]] ::testing::Environment* const g_Server = ::testing::AddGlobalTestEnvironment(new XServer);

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
    // Without a window manager nobody grants the desktop's size: the window keeps the one it has.
    ExpectWindowShowsTheFrame("fullscreen-start");
    // A window manager would make it cover the desktop: the picture is letterboxed into it.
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
