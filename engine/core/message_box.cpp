#include "engine/core/message_box.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/string_utils.h"

namespace KES {

namespace {
std::atomic<MessageBoxHandler> g_Handler{nullptr};
std::atomic<MessageBoxObserver> g_Observer{nullptr};
}  // namespace

bool DialogsDisabled() {
    const char* v = std::getenv("KES_NO_DIALOGS");
    return v && std::strcmp(v, "1") == 0;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    return g_Handler.exchange(handler);
}

std::string WrapForSystemBox(const std::string& text) {
    const auto characters = [](std::wstring_view line) { return static_cast<int>(line.size()); };
    std::string wrapped;
    for (const std::wstring& line : WrapText(ToWide(text), SYSTEM_BOX_COLUMNS, characters)) {
        if (!wrapped.empty()) wrapped += '\n';
        wrapped += ToUtf8(line);
    }
    return wrapped;
}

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
