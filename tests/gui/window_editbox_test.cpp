// The edit-box window: empty with OK disabled at every show, validation of the typed text, the
// error colour and label, the answer with the text, and the characters a name may not hold.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/core/app.h"
#include "engine/gui/button.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/label.h"
#include "engine/gui/line_box.h"
#include "engine/platform/input.h"
#include "window_test_support.h"

using namespace window_test;

namespace {

// A small font with glyphs for the characters 65 (A), 110 (n), 45 (-) and 63 (?). Its scale of 128
// by 64 matches the size given to font.tex. The dash has a glyph, so its refusal in the typing
// test does not come from a font that lacks it.
const char* const kFont =
    "<font><common lineHeight=\"20\" base=\"15\" scaleW=\"128\" scaleH=\"64\"/><chars>"
    "<char id=\"65\" x=\"0\" y=\"0\" width=\"10\" height=\"12\" xadvance=\"11\"/>"
    "<char id=\"110\" x=\"16\" y=\"0\" width=\"8\" height=\"12\" xadvance=\"9\"/>"
    "<char id=\"45\" x=\"32\" y=\"0\" width=\"6\" height=\"2\" xadvance=\"7\"/>"
    "<char id=\"63\" x=\"48\" y=\"0\" width=\"8\" height=\"12\" xadvance=\"8\"/>"
    "</chars></font>";

// Returns nullptr for any other type, so only edit-box files produce a window here. The settings
// are read by Load before SetupPositions runs, and the caller receives a window made with new.
KCWindow* EditboxFactory(pugi::xml_document* document) {
    if (std::string(document->document_element().attribute("_type").value()) != "G_WINDOW_EDITBOX")
        return nullptr;
    auto* window = new KCWindow_Editbox();
    window->Load(document->document_element());
    window->SetupPositions();
    return window;
}

struct Answer {
    // Counted because ok == false with an empty text is also what a cancel leaves behind. The
    // counter tells a cancel from no answer.
    int calls = 0;
    bool ok = false;
    std::wstring text;
};

class EditboxFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        // The global input pointer is replaced by this fixture's own object, and the old value is
        // kept for TearDown. The input object dies with the fixture, so the global must not keep
        // pointing at it.
        m_previousInput = KES::g_Input;
        KES::g_Input = &input;
        WriteResource("box.tex", "TEX 300 40");
        WriteResource("font.tex", "TEX 128 64");
        WriteResource("button.tex", "TEX 100 20");
        WriteResource("font.xml", kFont);
    }
    void TearDown() override {
        // The base class tears down first, while the global still points at a live input object.
        // The previous pointer comes back only afterwards.
        WindowFixture::TearDown();
        KES::g_Input = m_previousInput;
    }

    // Loads an edit box with the given settings element and builds its four widgets.
    KCWindow_Editbox* LoadEditbox(const std::string& settings = "") {
        // The factory must be set before LoadWindow, since that call is what asks it for a
        // G_WINDOW_EDITBOX.
        manager->fallbackFactory = &EditboxFactory;
        WriteResource("edit.xml",
                      WindowXml("_type=\"G_WINDOW_EDITBOX\" _name=\"edit\" _typeOpen=\"SH_MOMENTAL\" "
                                "_typeClose=\"SH_MOMENTAL\"",
                                settings));
        auto* window = dynamic_cast<KCWindow_Editbox*>(manager->LoadWindow("edit.xml"));
        if (window == nullptr) return nullptr;
        KES::KC_GUI_OBJECT* root = window->gui->root;
        // The ids 2 to 5 are what OnLoadGui binds by: the text box, the two buttons and the error
        // label. A changed id would leave the matching pointer of the window unset.
        root->AttachChild(new KES::KC_GUI_LINEBOX(2, "box.tex", "font.tex", "font.xml"));
        root->AttachChild(new KES::KC_GUI_BUTTON5(3, "button.tex"));
        root->AttachChild(new KES::KC_GUI_BUTTON5(4, "button.tex"));
        root->AttachChild(new KES::KC_GUI_WLABEL(5, "", "", L"Taken"));
        window->gui->Rebuild();
        // The window file has no widgets, so whatever binding took place during the load found
        // none. The tree is filled and rebuilt first, and then the binding is run by hand.
        window->OnLoadGui(pugi::xml_node());
        return window;
    }

    KCWindow_Editbox* ShowEditbox(const std::string& settings = "") {
        KCWindow_Editbox* window = LoadEditbox(settings);
        if (window == nullptr) return nullptr;
        manager->ShowWindow("edit", false);
        // One frame finishes the momentary opening, so tests receive a window that is ready for
        // input.
        Frame();
        return window;
    }

    void Type(std::uint32_t vk, const std::wstring& typed) {
        // Only fills the shared input state. The test must still call manager->OnKeyDown, which
        // passes a key code and no text; the typed characters reach the box through the global
        // input.
        input.Update();
        input.OnKeyDown(vk, typed);
    }

    KES::KC_INPUT input;

private:
    KES::KC_INPUT* m_previousInput = nullptr;
};

TEST_F(EditboxFixture, BindsItsWidgetsAndRejectsTheNameCharacters) {
    KCWindow_Editbox* window = LoadEditbox();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->textBox, nullptr);
    ASSERT_NE(window->okButton, nullptr);
    ASSERT_NE(window->cancelButton, nullptr);
    ASSERT_NE(window->errorLabel, nullptr);
    // The box takes keys without being clicked first, which the typing test relies on.
    EXPECT_TRUE(window->textBox->alwaysFocused);
    EXPECT_EQ(window->textBox->rejectedCharacters, L" \\*/.-+=_?&^!@#$%(){}[]|><,`~;:");
    // The escaped backslash counts as one character. With the leading space the set has 31
    // entries, so the size check notices a character added or lost by wrong escaping.
    EXPECT_EQ(window->textBox->rejectedCharacters.size(), 31u);
}

TEST_F(EditboxFixture, EveryShowStartsEmptyWithOkDisabled) {
    KCWindow_Editbox* window = ShowEditbox();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetText(), L"");
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    EXPECT_FALSE(window->errorLabel->visible);
    EXPECT_TRUE(window->textBox->hot);

    // Gives the next show something to clear; otherwise the empty text at the end would prove
    // nothing. The caret lands behind the third character.
    window->SetText(L"Ann");
    EXPECT_EQ(window->GetText(), L"Ann");
    EXPECT_EQ(window->textBox->caret, 3u);
    manager->HideWindow("edit", false);
    // Lets the hide finish, so that the next ShowWindow is a fresh show and not a request made
    // while the window is still hiding.
    Frames(2);
    manager->ShowWindow("edit", false);
    Frame();
    EXPECT_EQ(window->GetText(), L"");
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
}

TEST_F(EditboxFixture, ValidatorDecidesOkTheColourAndTheErrorLabel) {
    // One colour comes as an attribute of the settings element and the other as a key/value child,
    // so both ways of writing a setting are covered.
    KCWindow_Editbox* window = ShowEditbox(
        "<settings text_color=\"FF00FF00\"><p key=\"text_color_error\" value=\"FF0000FF\"/></settings>");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->textColor.ToU32(), 0xFF00FF00u);
    EXPECT_EQ(window->errorTextColor.ToU32(), 0xFF0000FFu);
    // The object is null because the function ignores it. It refuses "AA" alone, so "An" and even
    // the empty text would pass.
    window->validator = {nullptr, [](void*, std::wstring text) { return text != L"AA"; }};

    window->SetText(L"An");
    // SetText changes the text, and the mouse release then runs the validation whose results are
    // checked below. The same pair of calls repeats for each text.
    window->OnMouseUp(1);
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(window->cancelButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_FALSE(window->errorLabel->visible);
    EXPECT_EQ(window->textBox->textColor.ToU32(), 0xFF00FF00u);

    window->SetText(L"AA");
    window->OnMouseUp(1);
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    EXPECT_EQ(window->cancelButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_TRUE(window->errorLabel->visible);
    EXPECT_EQ(window->textBox->textColor.ToU32(), 0xFF0000FFu);

    // Clearing the text disables OK and hides the error label.
    window->SetText(L"");
    // The validator accepts the empty text, since it differs from "AA". OK is disabled here by the
    // window's own rule that an empty text is no answer, and no error is shown for it.
    window->OnMouseUp(1);
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    EXPECT_FALSE(window->errorLabel->visible);
}

TEST_F(EditboxFixture, TypingValidatesSoOkIsReadyForItsFirstClick) {
    KCWindow_Editbox* window = ShowEditbox();
    ASSERT_NE(window, nullptr);
    Type(65u, L"A");
    // The key press must both enter the character and validate the text. If validation waited for
    // a mouse release, OK would still be disabled when its first click arrives. No validator is
    // set, so any text that is not empty counts as valid.
    manager->OnKeyDown(65u);
    EXPECT_EQ(window->GetText(), L"A");
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);

    // A rejected character does not enter.
    Type(189u, L"-");
    manager->OnKeyDown(189u);
    EXPECT_EQ(window->GetText(), L"A");
}

TEST_F(EditboxFixture, ValidatingAPressOnOkKeepsThePressSoTheReleaseClicks) {
    KCWindow_Editbox* window = ShowEditbox();
    ASSERT_NE(window, nullptr);
    window->SetText(L"An");
    // The show left OK disabled, so it is enabled before being put into the pressed state.
    window->SetOkEnabled(true);
    window->okButton->SetState(KES::KC_GUI_BUTTON5::PRESSED);
    window->cancelButton->SetState(KES::KC_GUI_BUTTON5::HOVER);
    Type(1u, L"");
    manager->OnKeyDown(1u);  // the press validates the text again
    // Enabling a button that is already enabled must not touch its state. Going back to NORMAL
    // here would drop the press, and the release that follows would no longer count as a click.
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::PRESSED);
    EXPECT_EQ(window->cancelButton->state, KES::KC_GUI_BUTTON5::HOVER);

    // A disabled button comes back with its normal look; an enabled one goes to the disabled look.
    window->SetOkEnabled(false);
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    window->SetOkEnabled(true);
    EXPECT_EQ(window->okButton->state, KES::KC_GUI_BUTTON5::NORMAL);
}

TEST_F(EditboxFixture, OkAndCancelAnswerWithTheTextAndHide) {
    KCWindow_Editbox* window = ShowEditbox();
    ASSERT_NE(window, nullptr);
    Answer answer;
    // The closure hands its object back as a void pointer, so the function casts it to the Answer
    // declared above. That local has to outlive the clicks.
    window->answer = {&answer, [](void* a, bool ok, std::wstring text) {
                          auto* answer = static_cast<Answer*>(a);
                          ++answer->calls;
                          answer->ok = ok;
                          answer->text = text;
                      }};
    window->SetText(L"Ann");
    window->OnClick(KCWindow_Editbox::ID_OK);
    EXPECT_EQ(answer.calls, 1);
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.text, L"Ann");
    EXPECT_TRUE(window->busy);
    Frames(2);
    EXPECT_TRUE(manager->openWindows.empty());

    manager->ShowWindow("edit", false);
    Frame();
    // The closure stays set across shows, so the same Answer is filled again. The new show has
    // emptied the box, and the text of the first answer must not come back.
    window->OnClick(KCWindow_Editbox::ID_CANCEL);
    EXPECT_EQ(answer.calls, 2);
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.text, L"");
    // An id that belongs to neither button gives no answer, so the count stays at 2.
    window->OnClick(7);
    EXPECT_EQ(answer.calls, 2);
}

TEST_F(EditboxFixture, WindowWithoutWidgetsLeavesTheFeaturesOut) {
    manager->fallbackFactory = &EditboxFactory;
    WriteResource("bare.xml", WindowXml("_type=\"G_WINDOW_EDITBOX\" _name=\"bare\""));
    auto* window = dynamic_cast<KCWindow_Editbox*>(manager->LoadWindow("bare.xml"));
    ASSERT_NE(window, nullptr);
    // Without widgets there is nothing to write to or enable. These calls must do nothing, and
    // GetText gives an empty text.
    window->SetText(L"x");
    window->SetOkEnabled(true);
    window->SetCancelEnabled(true);
    EXPECT_EQ(window->GetText(), L"");
    // The show also runs the step that empties the text and disables OK, and the release runs the
    // validation. Both have to manage without a text box and buttons.
    manager->ShowWindow("bare", true);
    Frame();
    EXPECT_EQ(window->OnMouseUp(1), nullptr);
}

}  // namespace
