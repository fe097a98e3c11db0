// The pager: its buttons turn pages within the count, show the disabled look at the ends and
// report only through the page request.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/gui/page_number.h"
#include "gui/gui_test_support.h"

namespace {

using kes_test::FakePicture;
using kes_test::WriteGroupFile;

// Maps a null reply to -1, which keeps "no event" apart from an event whose code is 0.
int Code(const KES::KS_GUI_EVENT* e) {
    return e ? e->code : -1;
}

// Lives at file level because the callback is a plain function that ignores its argument; SetUp
// sets it back to 0 so that counts do not carry over between tests.
int g_Requests = 0;
void OnRequest(void*) {
    ++g_Requests;
}

// The buttons stand 100 left and right of the pager. With the pager at x 500 that puts the
// previous button at 400 and the next button at 600, the values the tests pass to ClickAt.
const char* const PAGER_XML =
    "<PAGE_NUMBER ID=\"20\" FILE=\"g dot.png\"><BUTTONS>"
    "<PREV TEXTURE=\"g btn.png\" ID=\"21\"><TRANSFORM>-100 0 0 0 0 0 0 0 0 1 1 1</TRANSFORM></PREV>"
    "<NEXT TEXTURE=\"g btn.png\" ID=\"22\"><TRANSFORM>100 0 0 0 0 0 0 0 0 1 1 1</TRANSFORM></NEXT>"
    "</BUTTONS></PAGE_NUMBER>";

class PageNumberTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("dot.png", FakePicture(20, 10));
        WriteGroupFile("btn.png", FakePicture(100, 20));
        // The pictures are written before the group loads, and the pager takes its resources only
        // after that.
        group->Load();
        doc.load_string(PAGER_XML);
        pager = new KES::KCGUI_PageNumber(doc.first_child());
        pager->SetPosition(500.0f, 600.0f, 0.0f);
        pager->AcquireResources();
        g_Requests = 0;
        pager->state->pageRequest = {nullptr, &OnRequest};
    }
    void TearDown() override {
        // The pager gives back its resources and is deleted while the base fixture is still set
        // up.
        pager->ReleaseResources();
        delete pager;
        WidgetTest::TearDown();
    }
    void Pages(unsigned count, unsigned current) {
        pager->state->pageCount = count;
        pager->state->currentPage = current;
        // Comes after both writes, since the look of the buttons depends on the count and the page
        // together.
        pager->state->UpdateButtons();
    }
    // Moves over a button, presses and releases: the pager's replies to the three.
    std::vector<int> ClickAt(int x) {
        // Each step first changes the scripted input and then dispatches, because the pager is not
        // told the position or the button in the call.
        std::vector<int> codes;
        in->MoveTo(x, 600);
        codes.push_back(Code(pager->DispatchMouseMove()));
        in->Down();
        codes.push_back(Code(pager->DispatchKeyDown()));
        in->Up();
        codes.push_back(Code(pager->DispatchMouseUp()));
        in->Still();
        return codes;
    }
    pugi::xml_document doc;
    KES::KCGUI_PageNumber* pager = nullptr;
};

TEST_F(PageNumberTest, ReadsItsButtonsAndDotSprite) {
    ASSERT_NE(pager->state->previousButton, nullptr);
    ASSERT_NE(pager->state->nextButton, nullptr);
    EXPECT_EQ(pager->state->previousButton->event.id, 21);
    EXPECT_EQ(pager->state->nextButton->transform->parent, pager->transform);
    // The picture is 20 wide and the sprite takes half of it.
    EXPECT_EQ(pager->state->dotSprite->width, 10.0f);
    EXPECT_EQ(pager->kind, 0);
    // Both buttons use the same picture and each holds its own reference.
    EXPECT_EQ(group->RefCount("btn.png"), 2);
}

TEST_F(PageNumberTest, NextClickTurnsOnePageAndAnswersWithCodeZero) {
    Pages(5, 0);
    EXPECT_EQ(pager->state->previousButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    EXPECT_EQ(pager->state->nextButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(ClickAt(600), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(pager->state->currentPage, 1u);
    EXPECT_EQ(g_Requests, 1);
    EXPECT_EQ(pager->state->previousButton->state, KES::KC_GUI_BUTTON5::NORMAL);
    // The disabled previous button ignores the pointer on page 0.
    in->MoveTo(0, 0);
    Pages(5, 0);
    EXPECT_EQ(ClickAt(400), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(pager->state->currentPage, 0u);
}

TEST_F(PageNumberTest, EndsAndEmptyListsDisableBothWays) {
    // Pages count from 0, so page 4 of 5 is the last one.
    Pages(5, 4);
    EXPECT_EQ(pager->state->nextButton->state, KES::KC_GUI_BUTTON5::DISABLED);
    ClickAt(600);
    EXPECT_EQ(pager->state->currentPage, 4u);
    EXPECT_EQ(g_Requests, 0);
    // With one page, page 0 is both the first and the last. With none, an unsigned count - 1 would
    // wrap to a huge number and could leave the next button enabled, so the empty list is tried
    // too.
    for (unsigned count : {1u, 0u}) {
        Pages(count, 0);
        EXPECT_EQ(pager->state->nextButton->state, KES::KC_GUI_BUTTON5::DISABLED) << count;
        EXPECT_EQ(pager->state->previousButton->state, KES::KC_GUI_BUTTON5::DISABLED) << count;
        ClickAt(600);
        EXPECT_EQ(pager->state->currentPage, 0u);
    }
}

// Runs without the fixture, so there is no group, and the XML has no BUTTONS element. Updating,
// dispatching, drawing and fading must all cope with absent buttons.
TEST(PageNumberWithoutButtonsTest, WorksWithNothingToPress) {
    kes_test::InputScript in;
    pugi::xml_document doc;
    doc.load_string("<PAGE_NUMBER ID=\"1\" DRAW_PAGINATION=\"no\"/>");
    KES::KCGUI_PageNumber pager(doc.first_child());
    EXPECT_EQ(pager.state->drawDots, 0);
    pager.state->pageCount = 3;
    pager.state->UpdateButtons();
    in.Up();
    EXPECT_EQ(pager.DispatchMouseUp(), nullptr);
    EXPECT_EQ(pager.DispatchUpdate(), nullptr);
    pager.Draw();
    pager.SetAlpha(0.5f);
}

}  // namespace
