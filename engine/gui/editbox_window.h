#pragma once
// The engine's text-entry window: a line box (id 2), OK (3) and Cancel (4) buttons and an error
// label (5) shown while OK is disabled for a text the validator rejects.
#include <string>

#include "engine/core/color.h"
#include "engine/gui/window.h"

namespace KES {
class KC_GUI_LINEBOX;
class KC_GUI_BUTTON5;
class KC_GUI_WLABEL;
}  // namespace KES

class KCWindow_Editbox : public KCWindow {
public:
    enum : int { ID_TEXT = 2, ID_OK = 3, ID_CANCEL = 4, ID_ERROR = 5 };
    // Characters a name may not hold: blank \ * / . - + = _ ? & ^ ! @ # $ % ( ) { } [ ] | > < , ` ~ ; :
    static const wchar_t* const REJECTED_CHARACTERS;

    KES::KC_GUI_LINEBOX* textBox = nullptr;
    KES::KC_GUI_BUTTON5* okButton = nullptr;
    KES::KC_GUI_BUTTON5* cancelButton = nullptr;
    KES::KC_GUI_WLABEL* errorLabel = nullptr;
    KES::KS_COLOR32 textColor{0xFFFFFFFFu};
    KES::KS_COLOR32 errorTextColor{0xFFFF0000u};
    Closure<void(bool, std::wstring)> answer;
    Closure<bool(std::wstring)> validator;

    std::wstring GetText() const;
    // The box may refuse a text that does not fit; the caret goes to the given text's length, but
    // no further than the text the box now holds.
    void SetText(const std::wstring& text);
    void SetOkEnabled(bool enable);
    void SetCancelEnabled(bool enable);

    void OnLoadGui(pugi::xml_node node) override;
    void OnLoadSettings(pugi::xml_node node) override;
    void OnShowBegin() override;
    void OnShown() override;
    KES::KS_GUI_EVENT* OnMouseUp(int button) override;
    KS_WINDOW_KEY_RESULT OnKeyDown(int key) override;
    void OnClick(int id) override;

private:
    void Answer(bool ok);
    // Enables OK and Cancel and colours the text by the validator's verdict.
    void Validate();
};
