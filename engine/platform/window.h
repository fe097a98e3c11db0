#pragma once
// The application's one window.
#include <string>

namespace KES {

class KC_APP_WINDOW {
public:
    int width = 1024;
    int height = 768;

    KC_APP_WINDOW();
    virtual ~KC_APP_WINDOW();
    virtual int Create(const std::string& title);
    // Every pending event; the input hooks run synchronously inside.
    virtual void PumpMessages();
    virtual void SetMode(int width, int height, bool fullscreen, bool useDesktopSize);
    virtual void* Handle() const;
};

extern KC_APP_WINDOW* g_Window;
extern int g_DesktopWidth;
extern int g_DesktopHeight;

}  // namespace KES
