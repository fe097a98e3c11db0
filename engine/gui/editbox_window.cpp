#include "engine/gui/editbox_window.h"

#include <algorithm>

#include "engine/core/property_map.h"
#include "engine/core/string_utils.h"
#include "engine/graphics/letter_font.h"
#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/line_box.h"

using namespace KES;

const wchar_t* const KCWindow_Editbox::REJECTED_CHARACTERS = L" \\*/.-+=_?&^!@#$%(){}[]|><,`~;:";

namespace {

template <class Widget>
Widget* FindWidget(KC_GUI* gui, int id, int kind) {
    KC_GUI_OBJECT* widget = gui->root->FindById(id);
    return widget != nullptr && widget->kind == kind ? static_cast<Widget*>(widget) : nullptr;
}

// A setting given either as an attribute of the settings element or as a key/value child.
bool ReadColorSetting(pugi::xml_node node, const KCPropertyMap& children, const char* key, KS_COLOR32& out) {
    if (auto attribute = node.attribute(key)) {
        out = KS_COLOR32(FromHexString(attribute.value()));
        return true;
    }
    if (children.Has(key)) {
        out = KS_COLOR32(FromHexString(children.GetConst(key).GetString()));
        return true;
    }
    return false;
}

// The colour of the typed text: kept for the font the box makes when it acquires its resources, and
// painted on the font it already has.
void SetBoxColor(KC_GUI_LINEBOX* box, KS_COLOR32 color) {
    box->textColor = color;
    if (box->font == nullptr || box->font->sprite == nullptr || box->font->sprite->vertices == nullptr)
        return;
    for (int i = 0; i < 4; ++i) box->font->sprite->vertices[i].color = color.ToU32();
    SetVertexAlpha(box->font->sprite->vertices, 4, box->alpha);
}

}  // namespace

void KCWindow_Editbox::OnLoadGui(pugi::xml_node) {
    textBox = FindWidget<KC_GUI_LINEBOX>(gui, ID_TEXT, GUI_KIND_LINEBOX);
    okButton = FindWidget<KC_GUI_BUTTON5>(gui, ID_OK, GUI_KIND_BUTTON5);
    cancelButton = FindWidget<KC_GUI_BUTTON5>(gui, ID_CANCEL, GUI_KIND_BUTTON5);
    errorLabel = FindWidget<KC_GUI_WLABEL>(gui, ID_ERROR, GUI_KIND_WLABEL);
    if (textBox != nullptr) {
        textBox->alwaysFocused = true;
        textBox->SetRejectedCharacters(REJECTED_CHARACTERS);
    }
}

void KCWindow_Editbox::OnLoadSettings(pugi::xml_node node) {
    KCPropertyMap children;
    children.LoadXml(node);
    ReadColorSetting(node, children, "text_color", textColor);
    ReadColorSetting(node, children, "text_color_error", errorTextColor);
}

std::wstring KCWindow_Editbox::GetText() const {
    return textBox != nullptr ? textBox->GetText() : std::wstring();
}

void KCWindow_Editbox::SetText(const std::wstring& text) {
    if (textBox == nullptr) return;
    textBox->SetText(text);
    textBox->caret = static_cast<std::uint32_t>(std::min(text.size(), textBox->GetText().size()));
}

namespace {

// Validation runs on the very press that clicks OK: an enabled button keeps its hover or press.
void SetButtonEnabled(KC_GUI_BUTTON5* button, bool enable) {
    if (!enable)
        button->SetState(KC_GUI_BUTTON5::DISABLED);
    else if (button->state == KC_GUI_BUTTON5::DISABLED)
        button->SetState(KC_GUI_BUTTON5::NORMAL);
}

}  // namespace

void KCWindow_Editbox::SetOkEnabled(bool enable) {
    if (okButton == nullptr) return;
    if (errorLabel != nullptr) errorLabel->SetVisible(false);
    SetButtonEnabled(okButton, enable);
    if (!enable && errorLabel != nullptr && !GetText().empty()) errorLabel->SetVisible(true);
}

void KCWindow_Editbox::SetCancelEnabled(bool enable) {
    if (cancelButton != nullptr) SetButtonEnabled(cancelButton, enable);
}

void KCWindow_Editbox::OnShowBegin() {
    if (textBox != nullptr) {
        SetBoxColor(textBox, textColor);
        textBox->SetText(std::wstring());
    }
    SetOkEnabled(false);
}

void KCWindow_Editbox::OnShown() {
    if (textBox != nullptr) textBox->SetHot(true);
}

void KCWindow_Editbox::Validate() {
    if (textBox == nullptr) return;
    const std::wstring text = textBox->GetText();
    if (text.empty()) {
        SetOkEnabled(false);
    } else if (validator.function == nullptr) {
        SetOkEnabled(true);
        SetCancelEnabled(true);
    } else if (validator(text)) {
        SetOkEnabled(true);
        SetCancelEnabled(true);
        SetBoxColor(textBox, textColor);
    } else {
        SetOkEnabled(false);
        SetCancelEnabled(true);
        SetBoxColor(textBox, errorTextColor);
    }
}

KS_GUI_EVENT* KCWindow_Editbox::OnMouseUp(int button) {
    KS_GUI_EVENT* event = KCWindow::OnMouseUp(button);
    Validate();
    // A press on a sibling clears the box's hot flag; the box is meant to keep the keyboard for
    // the whole showing.
    if (textBox != nullptr && shown && !busy) textBox->SetHot(true);
    return event;
}

KS_WINDOW_KEY_RESULT KCWindow_Editbox::OnKeyDown(int key) {
    KS_WINDOW_KEY_RESULT result = KCWindow::OnKeyDown(key);
    // Validated on typing too, so OK is ready for its first click.
    if (!busy) Validate();
    return result;
}

void KCWindow_Editbox::Answer(bool ok) {
    answer(ok, GetText());
    HideIfOpen();
}

void KCWindow_Editbox::OnClick(int id) {
    if (id == ID_OK)
        Answer(true);
    else if (id == ID_CANCEL)
        Answer(false);
}
