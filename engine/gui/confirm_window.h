#pragma once
// The engine's question window: a message label (id 2) and up to three answer buttons (3 yes,
// 4 the third answer, 5 no). The answer goes to the yes/no closure and to the three-way closure.
#include <span>
#include <string>

#include "engine/core/format.h"
#include "engine/gui/window.h"

namespace KES {
class KC_GUI_WLABEL;
}

class KCWindow_Confirm : public KCWindow {
public:
    enum : int { ID_MESSAGE = 2, ID_YES = 3, ID_THIRD = 4, ID_NO = 5 };
    static constexpr std::size_t MESSAGE_CAPACITY = 512;

    Closure<void(bool)> answer;  // set by KCWindowManager::ShowConfirm
    Closure<void(int)> choice;   // set by KCWindowManager::ShowConfirmChoice
    KES::KC_GUI_WLABEL* messageLabel = nullptr;
    std::wstring messageFormat;

    static KCWindow* Create();

    // Fills the label's text as loaded (kept on the first call) with the arguments; results longer
    // than the buffer are cut.
    template <typename... Args>
    void SetMessage(const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            SetMessageV({});
        } else {
            const KES::FormatArg list[] = {KES::FormatArg(args)...};
            SetMessageV(list);
        }
    }
    void SetMessageV(std::span<const KES::FormatArg> args);

    void OnLoadGui(pugi::xml_node node) override;
    void OnClick(int id) override;

private:
    bool m_formatTaken = false;
};

// A window that ignores its clicks.
class KCWindow_Simple : public KCWindow {
public:
    void OnClick(int) override {}
};
