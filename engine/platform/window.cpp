#include "engine/platform/window.h"

namespace KES {

KC_APP_WINDOW* g_Window = nullptr;
int g_DesktopWidth = 0;
int g_DesktopHeight = 0;

KC_APP_WINDOW::KC_APP_WINDOW() {}
KC_APP_WINDOW::~KC_APP_WINDOW() {}
int KC_APP_WINDOW::Create(const std::string&) { return 1; }
void KC_APP_WINDOW::PumpMessages() {}
void KC_APP_WINDOW::SetMode(int, int, bool, bool) {}
void* KC_APP_WINDOW::Handle() const { return nullptr; }

}  // namespace KES
