#pragma once
// The application's one window, on SDL: created for OpenGL, shown at the logical size in a window or
// full screen at the desktop's size with letterboxing, and the message pump that turns SDL's events
// into key states, a logical pointer position and synchronous calls of the input and window hooks.
// Everything here runs on the main thread; changes asked for on other threads are queued for it.
#include <array>
#include <string>

#include "engine/platform/letterbox.h"

union SDL_Event;
struct SDL_Window;

namespace KES {

class KC_APP_WINDOW {
public:
    int width = 1024;  // the logical client size
    int height = 768;
    bool fullscreen = false;
    // Window styles; nothing changes the defaults: a caption with a minimize box, no sizing border.
    bool caption = true;
    bool resizable = false;
    bool minimizeBox = true;
    bool maximizeBox = false;
    // Written by ShowSystemCursor; the window itself never reads it.
    bool systemCursorShown = true;
    // Drawable pixels per logical pixel and the bars: in full screen at the desktop's size, and in a
    // window of another size than the one asked for (shrunk to fit its screen, or so sized by the
    // window manager).
    KS_LETTERBOX letterbox;
    bool useDesktopSize = false;

    KC_APP_WINDOW();
    virtual ~KC_APP_WINDOW();

    // Creates the window for OpenGL with a UTF-8 caption and sets the current mode. 1 on success, -1
    // (with the reason on standard error) when SDL has no window to give.
    virtual int Create(const std::string& title);
    // Every pending event; the input and window hooks run synchronously inside, in event order.
    virtual void PumpMessages();
    // A window of width by height centred on the desktop (of the same shape but smaller where the
    // screen has no room for it), or full screen (at the desktop's size with letterboxing when
    // useDesktopSize is set, else at width by height).
    virtual void SetMode(int width, int height, bool fullscreen, bool useDesktopSize);
    // The SDL window, null until created.
    virtual void* Handle() const;

    void SetTitle(const std::string& utf8);
    // Shows or hides the system's pointer over the window.
    void ShowSystemCursor(bool show);

    // One event as the pump handles it: keys and buttons with their typed text, pointer moves; the
    // rest goes to WndProc.
    void DispatchEvent(const SDL_Event& event);
    // Focus, close and size events: the activate, deactivate and quit hooks.
    void WndProc(const SDL_Event& event);
    void ApplyStyles();
    // Recomputes the letterbox from the drawable's real size.
    void UpdateLetterbox();
    // Window pixels to logical pixels: the letterbox undone, truncated toward zero; unchanged when
    // the drawable has the logical size.
    void ToLogical(int& x, int& y) const;

private:
    SDL_Window* m_window = nullptr;
    bool m_videoStarted = false;
    bool m_boxHandlerInstalled = false;
    bool m_closeHandled = false;  // a close request already reached the quit hook in this pump

    void ReleasePointerClip();
    void MeasureDesktop();
    // Full screen at the desktop's size covers the screen even where no window manager makes it
    // so; a window too large for the screen shrinks to fit it.
    void FitToScreen();
    // A window manager tells the size of its frame only after the window is shown: a window fitted
    // without it is fitted again.
    void RefitToFrame();
    std::array<int, 4> m_fittedFrame{};  // top, left, bottom, right at the last fit
};

extern KC_APP_WINDOW* g_Window;
// The desktop's size in pixels, measured when the window is created.
extern int g_DesktopWidth;
extern int g_DesktopHeight;

}  // namespace KES
