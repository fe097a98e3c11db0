/*
 * Puts a question to the user and passes the answer on: OnLoadGui finds the message label,
 * SetMessageV fills it, and OnClick calls both closures and then hides the window.
 */
#include "engine/gui/confirm_window.h"

#include "engine/gui/label.h"
#include "engine/gui/window_registry.h"

using namespace KES;

namespace {
const KSWindowRegistration kRegistration("G_WINDOW_CONFIRM", &KCWindow_Confirm::Create);
}

KCWindow* KCWindow_Confirm::Create() {
    return new KCWindow_Confirm();
}

void KCWindow_Confirm::OnLoadGui(pugi::xml_node) {
    KC_GUI_OBJECT* widget = gui->root->FindById(ID_MESSAGE);
    messageLabel =
        widget != nullptr && widget->kind == GUI_KIND_WLABEL ? static_cast<KC_GUI_WLABEL*>(widget) : nullptr;
}

void KCWindow_Confirm::SetMessageV(std::span<const FormatArg> args) {
    if (messageLabel == nullptr) return;
    // The pattern must be saved before SetText replaces it, so that a second message does not
    // format the first one's result.
    if (!m_formatTaken) {
        messageFormat = messageLabel->text;
        m_formatTaken = true;
    }
    wchar_t buffer[MESSAGE_CAPACITY];
    FormatWideV(buffer, MESSAGE_CAPACITY, messageFormat.c_str(), args);
    messageLabel->SetText(std::wstring(buffer));
}

void KCWindow_Confirm::OnClick(int id) {
    bool yes = false;
    int three = 0;
    switch (id) {
        case ID_YES:
            yes = true, three = 1;
            break;
        case ID_THIRD:
            three = -1;
            break;
        case ID_NO:
            three = 0;
            break;
        default:
            return;
    }
    // Yes gives true and 1, no gives false and 0, the third answer false and -1, so only choice
    // tells the last two apart.
    answer(yes);
    choice(three);
    HideIfOpen();
}
