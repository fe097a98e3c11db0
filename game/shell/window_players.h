#pragma once
// The profile windows: the players list (new, delete, select) and the confirm window with one more
// line of its own, which shows the name of the profile about to be deleted.
#include <string>

#include "engine/gui/confirm_window.h"
#include "engine/gui/window.h"

class KCFont;
class KCPlayerManager;

namespace KES {
class KC_GUI_LISTBOX;
class KC_GUI_BUTTON5;
}  // namespace KES

class gcWindow_ConfirmEx : public KCWindow_Confirm {
public:
    std::wstring extraText;
    std::string fontName;    // settings attribute "font_extra_text"
    int extraTextWidth = 0;  // settings attribute "extra_text_width": the line's room; 0, no limit
    KCFont* font = nullptr;

    static KCWindow* Create();

    void SetExtraText(const std::wstring& text) { extraText = text; }
    // The extra line as drawn: cut with an ellipsis when it is wider than its room.
    std::wstring ShownExtraText() const;

    void OnLoadSettings(pugi::xml_node node) override;
    void OnOpen() override;
    void Draw() override;
};

class gcWindow_Players : public KCWindow {
public:
    enum : int { ID_LIST = 4, ID_NEW = 5, ID_DELETE = 6, ID_SELECT = 8 };
    static constexpr std::uint32_t kMaxNameLength = 20;

    KES::KC_GUI_LISTBOX* list = nullptr;
    KES::KC_GUI_BUTTON5* newButton = nullptr;
    KES::KC_GUI_BUTTON5* deleteButton = nullptr;
    KES::KC_GUI_BUTTON5* selectButton = nullptr;

    static KCWindow* Create();

    void OnLoadGui(pugi::xml_node node) override;
    void OnShowStarted() override;
    void OnHidden() override;
    void OnClick(int id) override;
    KES::KS_GUI_EVENT* OnMouseUp(int button) override;

    void FillList();
    void SelectCurrent();
    void UpdateButtons();
    void UpdateNewButton();
    void NewPlayer();
    void AskDelete();
    void SelectPlayer();
    bool AddPlayer(const std::wstring& name);
    bool RemovePlayer(const std::wstring& name);

    // True when no profile has exactly that name and the name is one a profile can keep.
    static bool IsNameFree(const std::wstring& name);

private:
    static bool ValidateName(void* window, std::wstring text);
    static void OnNameAnswer(void* window, bool ok, std::wstring text);
    static void OnDeleteAnswer(void* window, bool yes);
};
