#include "engine/core/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace KES {

namespace {
std::atomic<MessageBoxHandler> g_Handler{nullptr};
std::atomic<MessageBoxObserver> g_Observer{nullptr};
}  // namespace

bool DialogsDisabled() {
    const char* v = std::getenv("KES_NO_DIALOGS");
    return v && std::strcmp(v, "1") == 0;
}

void SetMessageBoxHandler(MessageBoxHandler handler) { g_Handler = handler; }

void SetMessageBoxObserver(MessageBoxObserver observer) { g_Observer = observer; }

void ShowMessageBox(const std::string& caption, const std::string& text) {
    if (MessageBoxObserver observer = g_Observer.load()) observer(caption, text);
    // Standard error keeps the words also when a box shows them: a box is gone once closed, and a
    // game started from a terminal or a launcher's log is read there.
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    MessageBoxHandler handler = g_Handler.load();
    if (handler && !DialogsDisabled()) handler(caption, text);
}

}  // namespace KES
