#include "engine/platform/window.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/message_box.h"
#include "engine/core/string_utils.h"
#include "engine/platform/input.h"
#include "engine/platform/key_codes.h"
#include "engine/platform/main_thread.h"
#include "engine/platform/render.h"

namespace KES {

KC_APP_WINDOW* g_Window = nullptr;
int g_DesktopWidth = 0;
int g_DesktopHeight = 0;

namespace {

void ShowSdlMessageBox(const std::string& caption, const std::string& text) {
    const std::string lines = WrapForSystemBox(text);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, caption.c_str(), lines.c_str(), nullptr) != 0)
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

// The text that a key down typed arrives as the event right after it; take it from the queue.
std::wstring TakeTypedText() {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1) return {};
    if (next.type != SDL_TEXTINPUT) return {};
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return ToWide(next.text.text);
}

// Keys that Windows reports as system keys, which the pump leaves alone: Alt itself, F10, and any key
// pressed with the left Alt held (the right one is AltGr on many layouts, which types).
bool IsSystemKey(std::uint32_t vk, std::uint16_t mod) {
    return vk == VK_MENU || vk == VK_F10 || (mod & KMOD_LALT) != 0;
}

// Xlib's own handlers end the process with exit(): the destructors of static objects then run while
// the loading worker still reads them. A refused request is reported and the game goes on; a lost
// display ends the process at once, as the engine's fatal errors do.
int ReportXError(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "X error on request %d.%d: %s\n", error->request_code, error->minor_code, text);
    return 0;
}

int EndOnLostDisplay(Display*) {
    std::fprintf(stderr, "The connection to the display was lost\n");
    std::fflush(nullptr);
    std::_Exit(1);
}

int IgnoreXError(Display*, XErrorEvent*) {
    return 0;
}

// A property of 32-bit items; empty when it is absent or the window is gone.
std::vector<unsigned long> Property(Display* display, ::Window window, Atom name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, name, 0, 1024, False, type, &actualType, &format, &count, &remaining,
                           &data) == Success &&
        actualType == type && format == 32 && data)
        items.assign(reinterpret_cast<unsigned long*>(data), reinterpret_cast<unsigned long*>(data) + count);
    if (data) XFree(data);
    return items;
}

// Whether a window manager runs that makes a window full screen when asked (EWMH). Without one, a
// window that asks stays where and as large as it was.
bool ManagerTakesFullScreen(Display* display, ::Window root) {
    XErrorHandler previous = XSetErrorHandler(&IgnoreXError);  // a manager that has gone
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    bool takes = false;
    const std::vector<unsigned long> manager = Property(display, root, check, XA_WINDOW);
    if (manager.size() == 1 && Property(display, manager[0], check, XA_WINDOW) == manager) {
        const std::vector<unsigned long> supported =
            Property(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM);
        const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
        takes = std::find(supported.begin(), supported.end(), fullscreen) != supported.end();
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    return takes;
}

std::string Setting(const char* name) {
    const char* value = std::getenv(name);
    return std::string(name) + (value ? "=" + std::string(value) : " unset");
}

// The variables SDL chooses its video driver by.
std::string DisplaySettings() {
    return Setting("DISPLAY") + ", " + Setting("WAYLAND_DISPLAY") + ", " + Setting("SDL_VIDEODRIVER");
}

// SDL's video drivers in the order it tries them, up to (not with) `last`.
std::string VideoDrivers(const std::string& last = "") {
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const std::string name = SDL_GetVideoDriver(i);
        if (name == last) break;
        drivers += (drivers.empty() ? "" : ", ") + name;
    }
    return drivers.empty() ? "none" : drivers;
}

bool IsHeadless(const std::string& driver) {
    return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

// True when SDL_VIDEODRIVER (names split by commas) names the driver.
bool DriverAsked(const std::string& driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked) return false;
    for (const std::string& name : Split(asked, ','))
        if (SDL_strcasecmp(name.c_str(), driver.c_str()) == 0) return true;
    return false;
}

// The reason there is no window to show, for standard error; "" when the video driver shows one or
// was asked for. SDL falls back to a driver without a screen when every display fails.
std::string NoDisplayReason() {
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string driver = current ? current : "";
    if (!IsHeadless(driver) || DriverAsked(driver)) return {};
    return "SDL tried the video drivers " + VideoDrivers(driver) + " (" + DisplaySettings() +
           ") and fell back to \"" + driver +
           "\", which shows nothing. To run without a display, set SDL_VIDEODRIVER=" + driver + ".";
}

void HandleXErrors(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
    XSetErrorHandler(&ReportXError);
    XSetIOErrorHandler(&EndOnLostDisplay);
}

}  // namespace

KC_APP_WINDOW::KC_APP_WINDOW() {}

KC_APP_WINDOW::~KC_APP_WINDOW() {
    CancelMainThreadTasks(this);
    if (m_boxHandlerInstalled) SetMessageBoxHandler(nullptr);
    if (m_window) SDL_DestroyWindow(m_window);
    if (m_videoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void KC_APP_WINDOW::MeasureDesktop() {
    SDL_DisplayMode mode;
    const int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0) {
        g_DesktopWidth = mode.w;
        g_DesktopHeight = mode.h;
    }
}

int KC_APP_WINDOW::Create(const std::string& title) {
    if (m_window) return 1;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No display to show the game on: %s (SDL's video drivers: %s; %s)\n",
                     SDL_GetError(), VideoDrivers().c_str(), DisplaySettings().c_str());
        return -1;
    }
    m_videoStarted = true;
    // On a driver without a screen the game would run unseen and never end: such a driver is for
    // the runs that ask for it (tests, CI).
    if (const std::string reason = NoDisplayReason(); !reason.empty()) {
        std::fprintf(stderr, "No display to show the game on: %s\n", reason.c_str());
        return -1;
    }
    MeasureDesktop();
    KC_RENDER::RequestContextAttributes();
    m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!m_window) {
        std::fprintf(stderr, "No window: %s\n", SDL_GetError());
        return -1;
    }
    HandleXErrors(m_window);
    SetMessageBoxHandler(&ShowSdlMessageBox);
    m_boxHandlerInstalled = true;
    ApplyStyles();
    SetMode(width, height, fullscreen, useDesktopSize);
    SDL_ShowWindow(m_window);
    // The window manager's frame is known once the window is shown.
    FitToScreen();
    return 1;
}

void* KC_APP_WINDOW::Handle() const {
    return m_window;
}

void KC_APP_WINDOW::ApplyStyles() {
    if (!m_window || fullscreen) return;
    // SDL gives no control over single boxes: a caption comes with its usual buttons.
    SDL_SetWindowBordered(m_window, caption ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowResizable(m_window, resizable ? SDL_TRUE : SDL_FALSE);
}

void KC_APP_WINDOW::ReleasePointerClip() {
    if (m_window) SDL_SetWindowMouseRect(m_window, nullptr);
}

void KC_APP_WINDOW::SetMode(int w, int h, bool full, bool desktopSize) {
    RunOnMainThread(this, [this, w, h, full, desktopSize] {
        width = w;
        height = h;
        fullscreen = full;
        useDesktopSize = desktopSize;
        if (!m_window) return;
        if (fullscreen) {
            if (useDesktopSize) {
                SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else {
                SDL_DisplayMode mode{};
                mode.w = width;
                mode.h = height;
                SDL_SetWindowDisplayMode(m_window, &mode);
                SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN);
            }
        } else {
            SDL_SetWindowFullscreen(m_window, 0);
            ApplyStyles();
            SDL_SetWindowSize(m_window, width, height);
            SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
            ReleasePointerClip();
        }
        FitToScreen();
        UpdateLetterbox();
    });
}

void KC_APP_WINDOW::FitToScreen() {
    if (!m_window) return;
    const int index = std::max(SDL_GetWindowDisplayIndex(m_window), 0);
    if (fullscreen) {
        if (!useDesktopSize) return;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        SDL_Rect screen;
        XWindowAttributes attributes;
        if (SDL_GetWindowWMInfo(m_window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11 ||
            SDL_GetDisplayBounds(index, &screen) != 0 ||
            !XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) ||
            ManagerTakesFullScreen(info.info.x11.display, attributes.root))
            return;
        if (attributes.x == screen.x && attributes.y == screen.y && attributes.width == screen.w &&
            attributes.height == screen.h)
            return;
        XMoveResizeWindow(info.info.x11.display, info.info.x11.window, screen.x, screen.y,
                          static_cast<unsigned>(screen.w), static_cast<unsigned>(screen.h));
        XRaiseWindow(info.info.x11.display, info.info.x11.window);
        XFlush(info.info.x11.display);
        return;
    }
    // A window larger than the room the screen has for it, frame included, keeps its shape and
    // shrinks; the picture is letterboxed into it.
    SDL_Rect room;
    if (SDL_GetDisplayUsableBounds(index, &room) != 0) return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
    m_fittedFrame = {top, left, bottom, right};
    const int roomWidth = room.w - left - right, roomHeight = room.h - top - bottom;
    int fitWidth = width, fitHeight = height;
    FitWindowSize(width, height, roomWidth, roomHeight, fitWidth, fitHeight);
    if (fitWidth == width && fitHeight == height) return;
    SDL_SetWindowSize(m_window, fitWidth, fitHeight);
    SDL_SetWindowPosition(m_window, room.x + left + (roomWidth - fitWidth) / 2,
                          room.y + top + (roomHeight - fitHeight) / 2);
}

void KC_APP_WINDOW::UpdateLetterbox() {
    int targetWidth = width, targetHeight = height;
    if (fullscreen) {
        targetWidth = g_DesktopWidth;
        targetHeight = g_DesktopHeight;
    }
    if (m_window) KC_RENDER::DrawableSize(m_window, targetWidth, targetHeight);
    letterbox = ComputeLetterbox(width, height, targetWidth, targetHeight);
    if (fullscreen && targetWidth == width && targetHeight == height) ReleasePointerClip();
}

void KC_APP_WINDOW::RefitToFrame() {
    if (!m_window || fullscreen) return;
    std::array<int, 4> frame{};
    if (SDL_GetWindowBordersSize(m_window, &frame[0], &frame[1], &frame[2], &frame[3]) != 0) return;
    if (frame != m_fittedFrame) FitToScreen();
}

void KC_APP_WINDOW::ToLogical(int& x, int& y) const {
    x = static_cast<int>((static_cast<float>(x) - letterbox.offsetX) / letterbox.scale);
    y = static_cast<int>((static_cast<float>(y) - letterbox.offsetY) / letterbox.scale);
}

void KC_APP_WINDOW::SetTitle(const std::string& utf8) {
    RunOnMainThread(this, [this, utf8] {
        if (m_window) SDL_SetWindowTitle(m_window, utf8.c_str());
    });
}

void KC_APP_WINDOW::ShowSystemCursor(bool show) {
    systemCursorShown = show;
    RunOnMainThread(this, [show] { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); });
}

void KC_APP_WINDOW::PumpMessages() {
    m_closeHandled = false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) DispatchEvent(event);
}

void KC_APP_WINDOW::DispatchEvent(const SDL_Event& event) {
    KC_INPUT* input = g_InputInstance;
    switch (event.type) {
        case SDL_MOUSEMOTION: {
            if (!input) return;
            int x = event.motion.x, y = event.motion.y;
            ToLogical(x, y);
            input->OnPointerMove(x, y);
            return;
        }
        case SDL_KEYDOWN: {
            const std::uint32_t vk = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
            if (!input || vk == 0) return;
            if (IsSystemKey(vk, event.key.keysym.mod)) {
                TakeTypedText();  // a shortcut types nothing, as on Windows
                return;
            }
            const bool shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            const bool caps = (event.key.keysym.mod & KMOD_CAPS) != 0;
            input->SetUpperCase(shift != caps);
            // Text after a key that types nothing is not that key's: it comes on its own below.
            const std::wstring typed = KC_INPUT::IsNonTextKey(vk) ? std::wstring() : TakeTypedText();
            const std::wstring_view view(typed);
            input->OnKeyDown(vk, view.substr(0, 1));
            if (view.size() > 1) input->OnText(view.substr(1));
            return;
        }
        case SDL_TEXTINPUT:
            if (input) input->OnText(ToWide(event.text.text));
            return;
        case SDL_KEYUP: {
            const std::uint32_t vk = VirtualKeyFromSdl(event.key.keysym.sym, event.key.keysym.scancode);
            if (!input || vk == 0 || IsSystemKey(vk, event.key.keysym.mod)) return;
            input->OnKeyUp(vk);
            return;
        }
        case SDL_MOUSEBUTTONDOWN: {
            const std::uint32_t vk = VirtualKeyFromMouseButton(event.button.button);
            if (input && vk != 0) input->OnKeyDown(vk);
            return;
        }
        case SDL_MOUSEBUTTONUP: {
            const std::uint32_t vk = VirtualKeyFromMouseButton(event.button.button);
            if (input && vk != 0) input->OnKeyUp(vk);
            return;
        }
        default:
            WndProc(event);
    }
}

void KC_APP_WINDOW::WndProc(const SDL_Event& event) {
    if (event.type == SDL_QUIT) {
        if (!m_closeHandled) CallHook(OnQuit);
        m_closeHandled = true;
        return;
    }
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        // Activation and focus come as two notices per change, and the hooks see both.
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            CallHook(OnActivate);
            CallHook(OnActivate);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            CallHook(OnDeactivate);
            CallHook(OnDeactivate);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            // The window stays; the quit handler decides whether the program ends.
            if (!m_closeHandled) CallHook(OnQuit);
            m_closeHandled = true;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            UpdateLetterbox();
            RefitToFrame();
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_EXPOSED:
            RefitToFrame();
            break;
        default:
            break;
    }
}

}  // namespace KES
