/*
 * Drives a one-line text box through the input state and its own handlers, then checks text,
 * caret, focus and the returned event. The fixture writes the pictures and font, loads the group
 * and acquires the box, in that order, because the box measures text with its loaded font. Key and
 * Press set up one frame of input and call OnKeyDown; a null result means nothing to report. In
 * the test font a and b are 10 pixels wide and W is 30.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/line_box.h"
#include "gui/gui_test_support.h"
#include "gui/list_widgets_test_support.h"

namespace {

using KES::GUI_CHANGED;
using KES::GUI_PRESS;
using KES::KC_GUI_LINEBOX;

// A 200 by 40 background with insets of 4 gives a text area of 192 by 32, centred on the box.
class LineBoxTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        kes_test::WriteListWidgetFiles();
        group->Load();
        box = std::make_unique<KC_GUI_LINEBOX>(2, "g back.png", "g font.png", "g font.xml");
        box->SetPosition(300.0f, 200.0f, 0.0f);
        box->AcquireTreeResources();
    }
    void TearDown() override {
        // The box is destroyed while the repository its textures came from still exists; the base
        // class deletes that below. g_DeltaTime is global and would carry over into later tests.
        box.reset();
        KES::g_DeltaTime = 0.0f;
        WidgetTest::TearDown();
    }

    // A key going down in this frame with what it typed, as the message pump leaves it.
    KES::KS_GUI_EVENT* Key(std::uint32_t vk, wchar_t typed) {
        // Update comes first so that it cannot change the key state and typed text written for
        // this frame.
        in->input.Update();
        in->input.keys[vk] = 1;
        in->input.lastKey = vk;
        in->input.typedText[0] = typed;
        in->input.typedText[1] = 0;
        return box->OnKeyDown();
    }

    // A left press at a point (the pointer-move dispatch has stored it).
    KES::KS_GUI_EVENT* Press(float x, float y) {
        // OnKeyDown tests the stored pointer position, so it is set before the press; key 1 is the
        // left button and types no character.
        box->lastMouseX = x;
        box->lastMouseY = y;
        return Key(1, 0);
    }

    std::unique_ptr<KC_GUI_LINEBOX> box;
};

TEST_F(LineBoxTest, CreatesItsFontSpritesAndTextAreaAtTheFirstAcquire) {
    ASSERT_TRUE(box->created);
    ASSERT_NE(box->font, nullptr);
    EXPECT_EQ(box->font->glyphCount, kes_test::LIST_FONT_GLYPHS);
    EXPECT_EQ(box->background->Width(), 200.0f);
    EXPECT_EQ(box->TextAreaWidth(), 192.0f);
    EXPECT_EQ(box->alignment, KES::HS_ML);
    // The font description's reference is given back; the two textures are held.
    EXPECT_EQ(group->RefCount("font.xml"), 0);
    EXPECT_EQ(group->RefCount("font.png"), 1);
    EXPECT_EQ(group->RefCount("back.png"), 1);
    box->AcquireTreeResources();  // later acquires keep one reference each
    EXPECT_EQ(group->RefCount("back.png"), 1);
    box->ReleaseTreeResources();
    EXPECT_EQ(group->RefCount("back.png"), 0);
    EXPECT_EQ(group->RefCount("font.png"), 0);
}

// Each case sets the whole state, sends one key and compares text, caret and event, so the cases
// do not depend on their order. The maximum width is compared with the text before the insertion:
// "ab" is 20 wide, so a limit of 20 refuses another letter, while 21 accepts one and lets the text
// grow to 30. The text area has its own check, which adds twice the new character's width to the
// present width.
TEST_F(LineBoxTest, TypingFollowsEveryLimit) {
    struct Case {
        const char* name;
        std::wstring text;
        std::uint32_t caret;
        std::uint32_t maxLength;
        std::int32_t maxWidth;
        std::wstring rejected;
        std::uint32_t key;
        wchar_t typed;
        std::wstring expected;
        std::uint32_t expectedCaret;
        // True just for insertions: deleting and moving the caret work without an event.
        bool reported;
    };
    // The largest values of their types, out of reach for the texts here, so that a case can test
    // one limit without meeting the other.
    const std::uint32_t noLimit = 0xFFFFFFFFu;
    const std::int32_t noWidth = 2147483647;
    const Case cases[] = {
        {"append", L"", 0, noLimit, noWidth, L"", 'A', L'a', L"a", 1, true},
        {"insert in the middle", L"ab", 1, noLimit, noWidth, L"", 'B', L'b', L"abb", 2, true},
        {"tab", L"a", 1, noLimit, noWidth, L"", 9, L'\t', L"a", 1, false},
        {"no character", L"a", 1, noLimit, noWidth, L"", 16, 0, L"a", 1, false},
        {"non-text key", L"a", 1, noLimit, noWidth, L"", 13, L'b', L"a", 1, false},
        {"rejected character", L"a", 1, noLimit, noWidth, L"b/", 'B', L'b', L"a", 1, false},
        {"at the maximum length", L"ab", 2, 2, noWidth, L"", 'A', L'a', L"ab", 2, false},
        {"below the maximum length", L"ab", 2, 3, noWidth, L"", 'A', L'a', L"aba", 3, true},
        {"at the maximum width", L"ab", 2, noLimit, 20, L"", 'A', L'a', L"ab", 2, false},
        {"below the maximum width", L"ab", 2, noLimit, 21, L"", 'A', L'a', L"aba", 3, true},
        // 150 + 2 * 30 is beyond the 192-pixel area; 150 + 2 * 10 is not.
        {"full for a wide character", L"WWWWW", 5, noLimit, noWidth, L"", 'W', L'W', L"WWWWW", 5, false},
        {"room for a narrow one", L"WWWWW", 5, noLimit, noWidth, L"", 'A', L'a', L"WWWWWa", 6, true},
        {"backspace at 0", L"ab", 0, noLimit, noWidth, L"", 8, L'\b', L"ab", 0, false},
        {"backspace", L"ab", 2, noLimit, noWidth, L"", 8, L'\b', L"a", 1, false},
        {"left at 0", L"ab", 0, noLimit, noWidth, L"", 37, 0, L"ab", 0, false},
        {"left", L"ab", 2, noLimit, noWidth, L"", 37, 0, L"ab", 1, false},
        {"right at the end", L"ab", 2, noLimit, noWidth, L"", 39, 0, L"ab", 2, false},
        {"right", L"ab", 0, noLimit, noWidth, L"", 39, 0, L"ab", 1, false},
        {"delete at the end", L"ab", 2, noLimit, noWidth, L"", 46, 0, L"ab", 2, false},
        {"delete", L"ab", 0, noLimit, noWidth, L"", 46, 0, L"b", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->text = c.text;
        box->caret = c.caret;
        box->maxLength = c.maxLength;
        box->maxWidth = c.maxWidth;
        box->SetRejectedCharacters(c.rejected);
        box->hot = 1;
        KES::KS_GUI_EVENT* e = Key(c.key, c.typed);
        EXPECT_EQ(box->GetText(), c.expected);
        EXPECT_EQ(box->caret, c.expectedCaret);
        if (c.reported) {
            ASSERT_NE(e, nullptr);
            EXPECT_EQ(e->code, GUI_CHANGED);
            EXPECT_EQ(e->id, 2);
        } else {
            EXPECT_EQ(e, nullptr);
        }
    }
}

TEST_F(LineBoxTest, APressOnTheTextAreaTakesTheKeyboardAndOneElsewhereDropsIt) {
    EXPECT_EQ(Key('A', L'a'), nullptr);  // not focused: typing goes nowhere
    EXPECT_EQ(box->GetText(), L"");

    // The area runs from x 204 to 396, so 395 lies inside it. This press takes the focus and is
    // reported as GUI_PRESS.
    KES::KS_GUI_EVENT* e = Press(300.0f + 95.0f, 200.0f);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->code, GUI_PRESS);
    EXPECT_TRUE(box->hot);
    EXPECT_EQ(box->GetText(), L"");  // the press does nothing else
    ASSERT_NE(Key('A', L'a'), nullptr);
    EXPECT_EQ(box->GetText(), L"a");

    // 397 is still on the background, which reaches to 400, so the text area and not the picture
    // decides the focus.
    EXPECT_EQ(Press(300.0f + 97.0f, 200.0f), nullptr);  // beyond the area's right edge at +96
    EXPECT_FALSE(box->hot);
    EXPECT_EQ(Key('A', L'a'), nullptr);
    EXPECT_EQ(box->GetText(), L"a");
}

TEST_F(LineBoxTest, TheTextAreaFollowsTheInsets) {
    // Insets 20 left and 4 right: the area is 176 wide and its centre 8 pixels right of the box's.
    box->SetInputArea(20.0f, 4.0f, 4.0f, 4.0f);
    EXPECT_EQ(box->TextAreaWidth(), 176.0f);
    // The centre is at 308 and half the width is 88, so the area runs from 220 to 396; the presses
    // fall one pixel inside and outside both edges.
    const float left = 300.0f + 8.0f - 88.0f;
    EXPECT_NE(Press(left + 1.0f, 200.0f), nullptr);
    EXPECT_EQ(Press(left - 1.0f, 200.0f), nullptr);
    EXPECT_NE(Press(left + 175.0f, 200.0f), nullptr);
    EXPECT_EQ(Press(left + 177.0f, 200.0f), nullptr);
}

TEST_F(LineBoxTest, AnAlwaysFocusedBoxIgnoresPressesForFocus) {
    box->alwaysFocused = 1;
    box->SetHot(true);
    EXPECT_EQ(Press(0.0f, 0.0f), nullptr);
    EXPECT_TRUE(box->hot);
    EXPECT_NE(Key('B', L'b'), nullptr);
    EXPECT_EQ(box->GetText(), L"b");
}

// Typing leaves the caret behind the last character, while SetText moves it to 0. A text that
// breaks a limit is refused as a whole and the old one stays; it is not cut to fit.
TEST_F(LineBoxTest, SetTextPutsTheCaretAtTheStartOrRefusesWhatDoesNotFit) {
    box->hot = 1;
    Key('A', L'a');
    Key('A', L'a');
    EXPECT_EQ(box->caret, 2u);
    box->SetText(L"bab");
    EXPECT_EQ(box->GetText(), L"bab");
    EXPECT_EQ(box->caret, 0u);

    box->maxLength = 3;
    box->SetText(L"abab");
    EXPECT_EQ(box->GetText(), L"bab");
    box->maxLength = 100;
    box->SetText(L"WWWWWWW");  // 210 pixels: wider than the area
    EXPECT_EQ(box->GetText(), L"bab");
    box->maxWidth = 20;
    box->SetText(L"aaa");
    EXPECT_EQ(box->GetText(), L"bab");

    KC_GUI_LINEBOX fresh(3, "g back.png", "g font.png", "g font.xml");
    fresh.SetText(L"a");  // before its resources exist
    EXPECT_EQ(fresh.GetText(), L"");
}

// The box has one line, so the vertical part of the asked hot spot is dropped and one of three
// places remains. The x offset counts from the area's centre: 96 less 10 gives 86, negative on the
// left.
TEST_F(LineBoxTest, AlignmentPlacesTheTextInsideTheArea) {
    struct Case {
        KES::KE_HOT_SPOT asked;
        KES::KE_HOT_SPOT given;
        float x;
    };
    // Half the font's side margin of 20 inside the 192-pixel area.
    const Case cases[] = {{KES::HS_UL, KES::HS_ML, -86.0f}, {KES::HS_DL, KES::HS_ML, -86.0f},
                          {KES::HS_MU, KES::HS_MID, 0.0f},  {KES::HS_MID, KES::HS_MID, 0.0f},
                          {KES::HS_MR, KES::HS_MR, 86.0f},  {KES::HS_DR, KES::HS_MR, 86.0f}};
    for (const Case& c : cases) {
        box->SetAlignment(c.asked);
        EXPECT_EQ(box->alignment, c.given);
        EXPECT_EQ(box->textTransform->position.x, c.x);
    }
}

// TEXT and ALIGNMENT are read before the box has its font and text area; they take effect when
// its resources are created, under the same limits as a later SetText.
TEST_F(LineBoxTest, TextAndAlignmentFromXmlSurviveUntilTheFontExists) {
    struct Case {
        const char* attributes;
        const wchar_t* text;
        KES::KE_HOT_SPOT alignment;
        float x;
    };
    const Case cases[] = {
        {"TEXT=\"ab\" ALIGNMENT=\"RIGHT\"", L"ab", KES::HS_MR, 86.0f},
        {"TEXT=\"bab\" ALIGNMENT=\"CENTER\"", L"bab", KES::HS_MID, 0.0f},
        {"TEXT=\"a\"", L"a", KES::HS_ML, -86.0f},
        {"TEXT=\"WWWWWWW\" ALIGNMENT=\"RIGHT\"", L"", KES::HS_MR, 86.0f},  // wider than the area
        {"MAXLEN=\"2\" TEXT=\"bab\"", L"", KES::HS_ML, -86.0f},            // longer than allowed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        pugi::xml_document xml;
        ASSERT_TRUE(
            xml.load_string((std::string("<LINEBOX ID=\"4\" TEXTURE=\"g back.png\" FONT=\"g font.xml\" "
                                         "FONT_TEXTURE=\"g font.png\" ") +
                             c.attributes + "/>")
                                .c_str()));
        std::unique_ptr<KES::KC_GUI_OBJECT> widget(KES::CreateGuiObject(xml.first_child()));
        auto* read = dynamic_cast<KC_GUI_LINEBOX*>(widget.get());
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->GetText(), L"");
        read->AcquireTreeResources();
        // A refused text leaves the box empty but does not stop the alignment from taking effect.
        EXPECT_EQ(read->GetText(), c.text);
        EXPECT_EQ(read->caret, 0u);
        EXPECT_EQ(read->alignment, c.alignment);
        EXPECT_EQ(read->textTransform->position.x, c.x);
        read->ReleaseTreeResources();
    }
}

// The steps of 0.3 add up from the key press: shown at 0.3, hidden at 0.6 and 0.9, shown again at
// 1.2. The caret therefore changes after more than 0.3 and at most 0.6.
TEST_F(LineBoxTest, TheCaretBlinksOnlyWhileTheBoxHasTheKeyboard) {
    KES::g_DeltaTime = 0.3f;
    box->Update();
    EXPECT_FALSE(box->caretVisible);
    box->hot = 1;
    Key('A', L'a');  // any key shows the caret and restarts the blink
    EXPECT_TRUE(box->caretVisible);
    EXPECT_EQ(box->Update(), nullptr);
    EXPECT_TRUE(box->caretVisible);
    box->Update();
    EXPECT_FALSE(box->caretVisible);
    box->Update();
    EXPECT_FALSE(box->caretVisible);
    box->Update();
    EXPECT_TRUE(box->caretVisible);
}

TEST_F(LineBoxTest, ReportsNothingOnPointerMoves) {
    // A code left from an earlier event must be cleared by the move, or it could be taken for a
    // new change.
    box->event.code = GUI_CHANGED;
    EXPECT_EQ(box->OnMouseMove(), nullptr);
    EXPECT_EQ(box->event.code, 0);
}

TEST_F(LineBoxTest, AlphaReachesTheBackgroundAndTheText) {
    box->SetAlpha(0.5f);
    // The top byte is the alpha: 0.5 * 255 is 127.5, which rounds up to 128, or 0x80. The text's
    // colour bytes below it stay white.
    EXPECT_EQ(box->background->vertices[0].color >> 24, 128u);
    EXPECT_EQ(box->font->sprite->vertices[2].color, 0x80FFFFFFu);
}

}  // namespace
