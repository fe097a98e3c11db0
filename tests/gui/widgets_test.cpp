// Buttons, check boxes, the switch, images, panels and labels driven through pushed key states and
// pointer positions.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/gui_builder.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/message_data.h"
#include "engine/gui/pages_item.h"
#include "engine/gui/panel.h"
#include "gui/gui_test_support.h"

namespace {

using kes_test::FakePicture;
using kes_test::WriteGroupFile;

// Feeds widgets with pointer positions and key states and checks the event a dispatch returns, the
// widget's state and its texture references. The usual path is to write pictures, load the group,
// acquire the widget's resources, then move, press and release through the Dispatch calls. The
// pointer can also be moved without a dispatch, which leaves a widget with an outdated hover;
// several tests build on that. g_Calls is shared by the callback tests, which reset it before they
// count, and g_DeltaTime is global too, so a frame time set in one test stays until it is set
// again.
int Code(const KES::KS_GUI_EVENT* e) {
    return e ? e->code : -1;
}

int g_Calls = 0;
int CountCall(void*) {
    return ++g_Calls;
}
KES::KS_CALLBACK* Counter() {
    return KES::CreateCallback(&CountCall);
}

class ButtonTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("btn.png", FakePicture(100, 20));  // five 20 by 20 frames
        group->Load();
        button = new KES::KC_GUI_BUTTON5(9, "g btn.png");
        button->SetPosition(100.0f, 100.0f, 0.0f);
        button->AcquireResources();
        // Updates take no time until a test sets a frame time, so the hover timer stands still.
        KES::g_DeltaTime = 0.0f;
    }
    void TearDown() override {
        delete button;
        WidgetTest::TearDown();
    }
    // The button's reply to a pointer move to (x, y).
    int MoveTo(int x, int y) {
        in->MoveTo(x, y);
        return Code(button->DispatchMouseMove());
    }
    // The key is set back to still after the dispatch, so the next move is sent without a fresh
    // press.
    int Press() {
        in->Down();
        const int code = Code(button->DispatchKeyDown());
        in->Still();
        return code;
    }
    int Release() {
        in->Up();
        const int code = Code(button->DispatchMouseUp());
        in->Still();
        return code;
    }
    KES::KC_GUI_BUTTON5* button = nullptr;
};

TEST_F(ButtonTest, ClickGoesThroughEnterPressAndClick) {
    EXPECT_EQ(group->RefCount("btn.png"), 1);
    EXPECT_EQ(button->sprite->Width(), 20.0f);
    EXPECT_EQ(MoveTo(100, 100), KES::GUI_ENTER);
    EXPECT_EQ(MoveTo(101, 100), -1);  // still inside: nothing new
    EXPECT_EQ(Press(), KES::GUI_PRESS);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::PRESSED);
    EXPECT_EQ(Release(), KES::GUI_CLICK);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::HOVER);
    // The sprite shows the column of the state.
    EXPECT_FLOAT_EQ(button->sprite->vertices[0].u, 0.2f);
}

TEST_F(ButtonTest, PressDraggedOffAndReleasedGivesNoClick) {
    MoveTo(100, 100);
    EXPECT_EQ(Press(), KES::GUI_PRESS);
    // Leaving drops the press, so a release out here reports nothing; the check box below keeps
    // it.
    EXPECT_EQ(MoveTo(150, 100), KES::GUI_LEAVE);
    EXPECT_EQ(Release(), -1);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    // Coming back gives hover, not the lost press.
    EXPECT_EQ(MoveTo(100, 100), KES::GUI_ENTER);
    EXPECT_EQ(Release(), -1);
}

TEST_F(ButtonTest, EdgesAreOutsideAndOnlyTheLeftButtonPresses) {
    // The 20 pixel sprite is centred on x 100, so 90 is its left edge and counts as outside, while
    // 91 is in.
    EXPECT_EQ(MoveTo(90, 100), -1);
    EXPECT_EQ(MoveTo(91, 100), KES::GUI_ENTER);
    // Key 2 over a hovered button: the hover alone is not enough, the key has to be 1.
    in->Down(2);
    EXPECT_EQ(Code(button->DispatchKeyDown()), -1);
    in->Still(2);
}

// A caption beside an icon belongs to the button when its hit rectangle covers it: hover, press
// and click work there as on the icon, and only inside the rectangle (edges outside).
TEST_F(ButtonTest, HitRectangleFromTheXmlWidensWhereTheButtonTakesThePointer) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(R"(<BUTTON5 ID="4" TEXTURE="g btn.png" HIT_RECT="-10 -10 80 10"/>)"));
    // The new button takes the fixture's place, so TearDown deletes it.
    delete button;
    button = dynamic_cast<KES::KC_GUI_BUTTON5*>(KES::CreateGuiObject(document.first_child()));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->hitRect.has_value());
    button->SetPosition(100.0f, 100.0f, 0.0f);
    button->AcquireResources();
    // The rectangle is relative to the position: -10 -10 80 10 at (100, 100) covers 90 to 180 by
    // 90 to 110. x 170 is well beyond the sprite's own edge at 110.
    EXPECT_EQ(MoveTo(170, 105), KES::GUI_ENTER);  // on the caption
    EXPECT_EQ(Press(), KES::GUI_PRESS);
    EXPECT_EQ(Release(), KES::GUI_CLICK);
    for (const auto& [x, y] :
         {std::pair{180, 100}, std::pair{150, 110}, std::pair{89, 100}, std::pair{150, 89}}) {
        // The points 180 and 110 lie exactly on the right and lower edges; 89 is one pixel beyond
        // the left and upper ones. The move back after each makes the next leave possible.
        EXPECT_EQ(MoveTo(x, y), KES::GUI_LEAVE) << x << " " << y;
        EXPECT_EQ(MoveTo(170, 100), KES::GUI_ENTER);
    }
    // Without the attribute only the sprite counts.
    ASSERT_TRUE(document.load_string(R"(<BUTTON5 ID="4" TEXTURE="g btn.png"/>)"));
    std::unique_ptr<KES::KC_GUI_OBJECT> plain(KES::CreateGuiObject(document.first_child()));
    EXPECT_FALSE(dynamic_cast<KES::KC_GUI_BUTTON5&>(*plain).hitRect.has_value());
}

TEST_F(ButtonTest, DisabledButtonKeepsItsLookAndReportsNothing) {
    button->SetEnabled(false);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::DISABLED);
    // Called directly, past the dispatch, to show that the handler itself leaves a disabled button
    // alone.
    EXPECT_EQ(Code(button->OnMouseMove()), -1);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::DISABLED);
    button->SetEnabled(true);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    button->SetEnabled(false);
    // The look and the enabled flag are separate: a reset shows NORMAL but does not enable the
    // button.
    button->ResetState();
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(button->enabled, 0);
}

TEST_F(ButtonTest, HoverTimerFollowsAButtonMovingUnderAStillPointer) {
    MoveTo(100, 100);
    // No mouse message follows from this, so the hover can end only by the timer in the update.
    button->SetPosition(300.0f, 300.0f, 0.0f);
    // The first update brings the timer to 0.05 s and checks nothing; the second brings it to 0.1
    // s, where the pointer is compared with the button again.
    KES::g_DeltaTime = 0.05f;
    EXPECT_EQ(button->DispatchUpdate(), nullptr);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::HOVER);  // not checked yet
    EXPECT_EQ(button->DispatchUpdate(), nullptr);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(button->hot, 0);
}

// The hover is re-checked only on moves; a move the button never saw (it went to a window above,
// or came while the button's window was hidden) must not let a press elsewhere take the button.
TEST_F(ButtonTest, PressAwayFromAStaleHoverNeitherPressesNorClicks) {
    EXPECT_EQ(MoveTo(100, 100), KES::GUI_ENTER);
    in->MoveTo(300, 300);  // not dispatched
    // The press compares the pointer anew and, on a miss, clears hover and hot flag, so the
    // release finds no press to complete.
    EXPECT_EQ(Press(), -1);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(button->hot, 0);
    EXPECT_EQ(Release(), -1);
    // Back over it, the button works as before.
    EXPECT_EQ(MoveTo(100, 100), KES::GUI_ENTER);
    EXPECT_EQ(Press(), KES::GUI_PRESS);
    EXPECT_EQ(Release(), KES::GUI_CLICK);
}

// A tap delivers the pointer's jump, the press and the release together, and the jump may never
// reach the button (a sibling or a window above reported it first): the press goes by where the
// pointer is, and its release within the same frame clicks.
TEST_F(ButtonTest, TapWhoseMoveNeverReachedTheButtonStillClicks) {
    in->MoveTo(100, 100);  // not dispatched
    in->Down(65);          // a keyboard key neither hovers nor presses
    EXPECT_EQ(Code(button->DispatchKeyDown()), -1);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    in->Still(65);
    in->Down();
    EXPECT_EQ(Code(button->DispatchKeyDown()), KES::GUI_PRESS);
    // No Still comes between, so press and release reach the button within one frame and without
    // an update.
    in->Up();
    EXPECT_EQ(Code(button->DispatchMouseUp()), KES::GUI_CLICK);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::HOVER);
    EXPECT_EQ(button->hot, 1);
}

// A pack or level tile: a page item whose tree is one button. Hovered while its list was shown,
// then pressed elsewhere after the list was hidden and shown again: the tile is not clicked.
TEST_F(ButtonTest, PageItemIsNotClickedThroughAStaleHover) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        R"(<item size="20 20"><GUI><BUTTON5 ID="9" TEXTURE="g btn.png"><POSITION>0 0</POSITION></BUTTON5></GUI></item>)"));
    KCPagesItem item(doc.document_element(), 0, nullptr);
    item.HandleMessage(KES::MSG_OPEN, 0.0f, 0.0f, 0.0f, nullptr);
    item.HandleMessage(KES::MSG_SET_POSITION, 100.0f, 100.0f, 0.0f, nullptr);
    void* left = KES::KeyToMessageData(1);
    struct Step {
        int x, y;
        // Expected answer to the release: RESULT_STOP where the tile took the click, 0 where it
        // did not.
        int clicked;
    };
    // Over the tile; elsewhere with no move delivered; then over it again with a move.
    const Step steps[] = {{100, 100, KES::RESULT_STOP}, {300, 300, 0}, {100, 100, KES::RESULT_STOP}};
    bool first = true;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.x);
        in->MoveTo(step.x, step.y);
        // The move is left out for the second step alone, so the tile keeps the hover of the first
        // while the pointer is elsewhere.
        if (first || step.clicked != 0) item.HandleMessage(KES::MSG_MOUSE_MOVE, 0.0f, 0.0f, 0.0f, nullptr);
        first = false;
        in->Down();
        item.HandleMessage(KES::MSG_MOUSE_DOWN, 0.0f, 0.0f, 0.0f, left);
        in->Up();
        EXPECT_EQ(item.HandleMessage(KES::MSG_MOUSE_UP, 0.0f, 0.0f, 0.0f, left), step.clicked);
        in->Still();
    }
    item.HandleMessage(KES::MSG_CLOSE, 0.0f, 0.0f, 0.0f, nullptr);
}

// The pointer jumps from a button straight onto an earlier sibling: the sibling's enter ends the
// move's dispatch before it reaches the button the pointer left, which still gets its leave (state,
// hot flag and leave callback), so no two buttons show a hover at once.
TEST_F(ButtonTest, AJumpOntoAnEarlierSiblingLeavesTheButtonItCameFrom) {
    KES::KC_GUI_OBJECT root(0);
    auto* before = new KES::KC_GUI_BUTTON5(1, "g btn.png");
    before->SetPosition(40.0f, 100.0f, 0.0f);
    // The order of attaching matters: this one has to come first for its enter to cut off the
    // button's own look at the move.
    root.AttachChild(before);
    root.AttachChild(button);
    before->AcquireResources();
    g_Calls = 0;
    button->onLeave = Counter();
    in->MoveTo(100, 100);
    EXPECT_EQ(Code(root.DispatchMouseMove()), KES::GUI_ENTER);
    ASSERT_EQ(button->state, KES::KC_GUI_BUTTON5::HOVER);
    in->MoveTo(40, 100);
    const KES::KS_GUI_EVENT* jump = root.DispatchMouseMove();
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->id, 1);
    EXPECT_EQ(jump->code, KES::GUI_ENTER);
    EXPECT_EQ(before->state, KES::KC_GUI_BUTTON5::HOVER);
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    EXPECT_EQ(button->hot, 0);
    EXPECT_EQ(g_Calls, 1);
    // A move elsewhere only ever leaves: the button under a still pointer is not entered by it.
    in->MoveTo(100, 100);
    button->DispatchMoveElsewhere();
    EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::NORMAL);
    root.children.clear();  // the fixture owns the button
    delete before;
}

TEST_F(ButtonTest, CallbacksFireWithTheirEvents) {
    g_Calls = 0;
    button->onEnter = Counter();
    button->onPress = Counter();
    button->onClick = Counter();
    MoveTo(100, 100);
    Press();
    Release();
    EXPECT_EQ(g_Calls, 3);
}

TEST_F(ButtonTest, ReleasingGivesTheReferenceBackAndShowsTheDefault) {
    button->ReleaseResources();
    EXPECT_EQ(group->RefCount("btn.png"), 0);
    // The released sprite falls back to the group's default texture and keeps no pointer to the
    // one given back.
    EXPECT_EQ(button->sprite->texture, group->defaultTexture);
    button->AcquireResources();
    EXPECT_EQ(group->RefCount("btn.png"), 1);
}

TEST(UnacquiredWidgetTest, IgnoreInputAndLookChanges) {
    kes_test::InputScript in;
    in.MoveTo(0, 0);
    in.Down();
    // AcquireResources is not called for these widgets, so they have no picture yet, though a
    // pointer and a pressed key are there for them to react to.
    KES::KC_GUI_BUTTON5 button(1, "none");
    button.SetEnabled(false);
    button.ResetState();
    EXPECT_EQ(button.DispatchMouseMove(), nullptr);
    KES::KC_GUI_CHECKBOX5 box(2, "none");
    box.SetChecked(true, false);
    EXPECT_TRUE(box.IsChecked());
    EXPECT_EQ(box.DispatchKeyDown(), nullptr);
    box.SetSize(10, 10);
    KES::KC_GUI_CHECKBOX_IOS toggle(3, "a", "b");
    toggle.SetChecked(false, true);
    // Unlike the box above, the switch does not take a new state before its resources are there:
    // SetChecked(false) leaves it checked.
    EXPECT_TRUE(toggle.IsChecked());
    EXPECT_EQ(toggle.DispatchKeyDown(), nullptr);
    KES::KC_GUI_PANEL9 panel(4, {});
    EXPECT_EQ(panel.DispatchKeyDown(), nullptr);
}

class CheckboxTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("chk.png", FakePicture(100, 20));
        group->Load();
        box = new KES::KC_GUI_CHECKBOX5(4, "g chk.png");
        box->SetPosition(50.0f, 50.0f, 0.0f);
        box->AcquireResources();
    }
    void TearDown() override {
        delete box;
        WidgetTest::TearDown();
    }
    int MoveTo(int x, int y) {
        in->MoveTo(x, y);
        return Code(box->DispatchMouseMove());
    }
    KES::KC_GUI_CHECKBOX5* box = nullptr;
};

TEST_F(CheckboxTest, PressInsideReleaseOutsideChecksAndAgainUnchecks) {
    EXPECT_EQ(MoveTo(50, 50), KES::GUI_ENTER);
    in->Down();
    EXPECT_EQ(Code(box->DispatchKeyDown()), KES::GUI_PRESS);
    in->Still();
    EXPECT_EQ(MoveTo(200, 200), -1);  // a pressed box does not leave
    in->Up();
    // The press counts and not the place of the release: at (200, 200) the box still toggles,
    // where a button would report nothing.
    EXPECT_EQ(Code(box->DispatchMouseUp()), KES::GUI_CLICK);
    EXPECT_TRUE(box->IsChecked());

    EXPECT_EQ(MoveTo(50, 50), KES::GUI_ENTER);
    in->Down();
    EXPECT_EQ(Code(box->DispatchKeyDown()), KES::GUI_PRESS);
    in->Up();
    EXPECT_EQ(Code(box->DispatchMouseUp()), KES::GUI_CLICK);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_EQ(box->state, KES::KC_GUI_CHECKBOX5::HOVER);
}

TEST_F(CheckboxTest, EveryMoveOverACheckedBoxReportsEnter) {
    box->SetChecked(true, false);
    // A hovered button would answer the second move with -1. Leaving a checked box gives no event
    // either; it shows in the over flag.
    EXPECT_EQ(MoveTo(48, 50), KES::GUI_ENTER);
    EXPECT_EQ(MoveTo(49, 50), KES::GUI_ENTER);
    EXPECT_EQ(MoveTo(100, 50), -1);
    EXPECT_EQ(box->over, 0);
}

TEST_F(CheckboxTest, TapWhoseMoveNeverReachedTheBoxStillToggles) {
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        box->SetChecked(checked, false);
        // A dispatched move away starts each round without a hover, so the press has to find the
        // box by itself.
        MoveTo(300, 300);
        in->MoveTo(50, 50);  // not dispatched
        in->Down();
        EXPECT_EQ(Code(box->DispatchKeyDown()), KES::GUI_PRESS);
        in->Up();
        EXPECT_EQ(Code(box->DispatchMouseUp()), KES::GUI_CLICK);
        in->Still();
        EXPECT_EQ(box->IsChecked(), !checked);
    }
}

TEST_F(CheckboxTest, PressAwayFromAStaleHoverIsIgnored) {
    for (bool checked : {false, true}) {
        SCOPED_TRACE(checked);
        box->SetChecked(checked, false);
        EXPECT_EQ(MoveTo(50, 50), KES::GUI_ENTER);
        in->MoveTo(200, 200);  // not dispatched
        in->Down();
        EXPECT_EQ(Code(box->DispatchKeyDown()), -1);
        in->Up();
        EXPECT_EQ(Code(box->DispatchMouseUp()), -1);
        in->Still();
        EXPECT_EQ(box->IsChecked(), checked);
        // The missed press also clears the hot flag, so the release has nothing to finish and the
        // check mark stays.
        EXPECT_EQ(box->hot, 0);
        MoveTo(300, 300);
    }
}

TEST_F(CheckboxTest, AnyKeyPressesAHoveredBox) {
    MoveTo(50, 50);
    // 65 is a keyboard key; BUTTON5 ignores it, the box takes it as a press.
    in->Down(65);
    EXPECT_EQ(Code(box->DispatchKeyDown()), KES::GUI_PRESS);
}

TEST_F(CheckboxTest, SizeGivenBeforeTheFirstAcquireIsKept) {
    KES::KC_GUI_CHECKBOX5 other(5, "g chk.png");
    // The 40 by 30 given here must outlast the acquire, which loads a picture of another size, and
    // the hit shape has to follow the sprite.
    other.SetSize(40, 30);
    other.AcquireResources();
    EXPECT_EQ(other.sprite->Width(), 40.0f);
    EXPECT_EQ(other.hitShape->height, 30.0f);
    other.ReleaseResources();
}

class SwitchTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("track.png", FakePicture(60, 20));
        WriteGroupFile("knob.png", FakePicture(20, 20));
        group->Load();
        toggle = new KES::KC_GUI_CHECKBOX_IOS(6, "g track.png", "g knob.png");
        toggle->SetPosition(100.0f, 100.0f, 0.0f);
        toggle->AcquireResources();
    }
    void TearDown() override {
        delete toggle;
        WidgetTest::TearDown();
    }
    int Press() {
        in->Down();
        const int code = Code(toggle->DispatchKeyDown());
        in->Still();
        return code;
    }
    KES::KC_GUI_CHECKBOX_IOS* toggle = nullptr;
};

TEST_F(SwitchTest, NewSwitchIsCheckedWithTheKnobLeft) {
    EXPECT_TRUE(toggle->IsChecked());
    // The knob may go (60 - 20) / 2 = 20 pixels to either side of the centre: checked at -20,
    // unchecked at 20.
    EXPECT_EQ(toggle->knobTransform.position.x, -20.0f);
    toggle->SetChecked(true, true);
    EXPECT_EQ(toggle->knobTransform.position.x, -20.0f);
    toggle->SetChecked(false, true);
    EXPECT_FALSE(toggle->IsChecked());
    EXPECT_EQ(toggle->knobTransform.position.x, 20.0f);
}

TEST_F(SwitchTest, PressTogglesAndAPressDuringTheMoveIsIgnored) {
    in->MoveTo(300, 300);
    EXPECT_EQ(Press(), -1);
    // The track reaches from 70 to 130, so 125 is on it though not on the knob, which rests at 80.
    in->MoveTo(125, 100);
    // The switch toggles on the press and reports the click at once; no release is dispatched in
    // this test.
    EXPECT_EQ(Press(), KES::GUI_CLICK);
    EXPECT_FALSE(toggle->IsChecked());
    // Within 0.3 s nothing changes, so nothing is reported either.
    EXPECT_EQ(Press(), -1);
    EXPECT_FALSE(toggle->IsChecked());
    // 0.2 s is still short of the 0.3 s the move takes, 0.4 s is beyond it; until ready is set
    // again a press is ignored.
    KES::g_DeltaTime = 0.2f;
    toggle->DispatchUpdate();
    EXPECT_EQ(toggle->ready, 0);
    toggle->DispatchUpdate();
    toggle->DispatchUpdate();
    EXPECT_EQ(toggle->ready, 1);
    EXPECT_FLOAT_EQ(toggle->knobTransform.position.x, 20.0f);
    EXPECT_EQ(Press(), KES::GUI_CLICK);
    EXPECT_TRUE(toggle->IsChecked());
    // The frame time is global and would otherwise stay in force for later tests.
    KES::g_DeltaTime = 0.0f;
}

TEST_F(SwitchTest, HiddenSwitchIsNotDrawnButDrawingAVisibleOneIsSafe) {
    toggle->SetVisible(false);
    toggle->Draw();
    toggle->SetVisible(true);
    toggle->Draw();
    toggle->SetAlpha(0.5f);
    EXPECT_EQ(toggle->knobSprite->vertices[0].color >> 24, 128u);
}

class PanelTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("panel.png", FakePicture(100, 50));
        WriteGroupFile("corner.png", FakePicture(16, 16));
        WriteGroupFile("edge.png", FakePicture(8, 16));
        group->Load();
    }
    int MoveTo(KES::KC_GUI_OBJECT* w, int x, int y) {
        in->MoveTo(x, y);
        return Code(w->DispatchMouseMove());
    }
};

TEST_F(PanelTest, MovablePanelFollowsThePointerFromWhereItWasGrabbed) {
    KES::KC_GUI_PANEL panel(7, "g panel.png");
    panel.SetPosition(200.0f, 200.0f, 0.0f);
    panel.AcquireResources();
    g_Calls = 0;
    panel.SetGrabCallback(Counter());
    // The grab point lies 10 pixels right of the panel's centre, and the drag keeps that distance:
    // 240 - 10 = 230, then 270 - 10 = 260.
    EXPECT_EQ(MoveTo(&panel, 210, 200), KES::GUI_ENTER);
    in->Down();
    EXPECT_EQ(Code(panel.DispatchKeyDown()), KES::GUI_PRESS);
    in->Still();
    EXPECT_EQ(MoveTo(&panel, 240, 200), KES::GUI_DRAG);
    EXPECT_EQ(panel.transform->position.x, 230.0f);
    EXPECT_EQ(MoveTo(&panel, 270, 205), KES::GUI_DRAG);
    EXPECT_EQ(panel.transform->position.x, 260.0f);
    EXPECT_EQ(panel.transform->position.y, 205.0f);
    EXPECT_EQ(g_Calls, 2);
    in->Up();
    EXPECT_EQ(Code(panel.DispatchMouseUp()), KES::GUI_CLICK);
    in->Still();
    // x 280 is still inside the panel, which spans 210 to 310 now, so neither a drag nor a leave
    // is reported.
    EXPECT_EQ(MoveTo(&panel, 280, 205), -1);
    EXPECT_EQ(panel.transform->position.x, 260.0f);
    panel.ReleaseResources();
}

TEST_F(PanelTest, ReleaseAfterAFastMoveOffThePanelStillEndsTheDrag) {
    KES::KC_GUI_PANEL panel(7, "g panel.png");
    panel.SetPosition(200.0f, 200.0f, 0.0f);
    panel.AcquireResources();
    MoveTo(&panel, 200, 200);
    in->Down();
    panel.DispatchKeyDown();
    in->Still();
    MoveTo(&panel, 500, 500);  // left the hit area before the panel moved under the pointer
    // The hover is gone while the panel is still held, so the release must end the drag without
    // asking for it.
    EXPECT_EQ(panel.over, 0);
    in->Up();
    panel.DispatchMouseUp();
    in->Still();
    const float x = panel.transform->position.x;
    MoveTo(&panel, 700, 700);
    EXPECT_EQ(panel.transform->position.x, x);
    panel.ReleaseResources();
}

TEST_F(PanelTest, FixedPanelReportsPressButDoesNotMove) {
    KES::KC_GUI_PANEL panel(7, "g panel.png");
    panel.movable = 0;
    panel.SetPosition(200.0f, 200.0f, 0.0f);
    panel.AcquireResources();
    MoveTo(&panel, 200, 200);
    in->Down();
    EXPECT_EQ(Code(panel.DispatchKeyDown()), KES::GUI_PRESS);
    in->Still();
    // x 220 stays within 150 to 250, so no leave hides the missing drag.
    EXPECT_EQ(MoveTo(&panel, 220, 200), -1);
    EXPECT_EQ(panel.transform->position.x, 200.0f);
    panel.ReleaseResources();
}

std::array<std::string, 9> NineSlices() {
    // The pieces go row by row from the upper left; the edge picture also serves as the centre.
    return {"g corner.png", "g edge.png",   "g corner.png", "g edge.png",  "g edge.png",
            "g edge.png",   "g corner.png", "g edge.png",   "g corner.png"};
}

TEST_F(PanelTest, NineSlicePanelNeverGoesBelowItsCornersAndIsCentred) {
    KES::KC_GUI_PANEL9 panel(8, NineSlices());
    EXPECT_EQ(panel.movable, 0);
    panel.SetPosition(100.0f, 100.0f, 0.0f);
    panel.SetSize(10, 10);
    panel.AcquireResources();
    // Two corners of 16 pixels need 32, so the requested 10 by 10 is raised.
    EXPECT_EQ(panel.width, 32.0f);
    EXPECT_EQ(panel.height, 32.0f);
    // The hit area is centred like the pieces: both the upper-left and the lower-right quarter hit.
    EXPECT_EQ(MoveTo(&panel, 90, 90), KES::GUI_ENTER);
    // Centred on 100 the panel spans 84 to 116: 90 and 110 are inside, 117 is outside.
    EXPECT_EQ(MoveTo(&panel, 110, 110), -1);
    EXPECT_EQ(MoveTo(&panel, 117, 110), KES::GUI_LEAVE);
    panel.ReleaseResources();
}

TEST_F(PanelTest, NineSlicePiecesStandEdgeToEdge) {
    KES::KC_GUI_PANEL9 panel(8, NineSlices());
    panel.SetPosition(100.0f, 100.0f, 0.0f);
    panel.AcquireResources();
    panel.SetSize(64, 48);
    const float cw = 32.0f, ch = 16.0f;
    // Upper-left corner of each piece on screen: position - pivot.
    auto left = [&](int i) { return 100.0f - panel.pieces[i]->transform->pivot.x; };
    // The pieces share the panel's position, and the pivot alone sets them apart.
    auto top = [&](int i) { return 100.0f - panel.pieces[i]->transform->pivot.y; };
    using P = KES::KC_GUI_PANEL9;
    // From the centre 100, half of 64 by 48 gives the corner (68, 76); 16 further start the top
    // edge at 84 and the centre at 92, and after 32 and 16 more come TR at 116 and BL at 108.
    EXPECT_EQ(left(P::TL), 68.0f);
    EXPECT_EQ(top(P::TL), 76.0f);
    EXPECT_EQ(left(P::T), 84.0f);
    EXPECT_EQ(left(P::TR), 84.0f + cw);
    EXPECT_EQ(top(P::C), 92.0f);
    EXPECT_EQ(top(P::BL), 92.0f + ch);
    EXPECT_EQ(panel.pieces[P::C]->Width(), cw);
    EXPECT_EQ(panel.pieces[P::L]->Height(), ch);
    // Edges and centre repeat: the centre is 32 by 16 over a texture of 8 by 16.
    EXPECT_FLOAT_EQ(panel.pieces[P::C]->vertices[2].u, 4.0f);
    // u runs to 32 / 8 = 4, which repeats the picture only if the address bits are set; corners
    // show their picture once and keep them 0.
    EXPECT_NE(panel.pieces[P::C]->renderState & KES::RS_ADDRESS_MASK, 0u);
    EXPECT_EQ(panel.pieces[P::TL]->renderState & KES::RS_ADDRESS_MASK, 0u);
    panel.ReleaseResources();
}

class LabelTest : public kes_test::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteGroupFile("font.png", FakePicture(64, 64));
        // The font has two glyphs, 37 for % and 65 for A, each 8 pixels wide with an advance of 8,
        // so the widths below are 8 times the length.
        WriteGroupFile("font.xml",
                       "<font><info face=\"t\"/><common lineHeight=\"10\" base=\"8\" scaleW=\"64\" "
                       "scaleH=\"64\"/><chars>"
                       "<char id=\"37\" x=\"0\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
                       "xadvance=\"8\"/>"
                       "<char id=\"65\" x=\"8\" y=\"0\" width=\"8\" height=\"8\" xoffset=\"0\" yoffset=\"0\" "
                       "xadvance=\"8\"/></chars></font>");
        group->Load();
    }
};

TEST_F(LabelTest, FontLoadsOnceAndTheTextureComesAndGoes) {
    KES::KC_GUI_WLABEL label(3, "g font.xml", "g font.png", L"AAAAA");
    label.lineHeightOverride = 24;
    label.font.color = KES::KS_COLOR32(0xFF336699);
    label.AcquireResources();
    EXPECT_TRUE(label.font.IsLoaded());
    EXPECT_EQ(label.font.lineHeight, 24);
    EXPECT_EQ(label.font.color.ToU32(), 0xFF336699u);  // the colour from the XML survives loading
    EXPECT_EQ(group->RefCount("font.png"), 1);
    EXPECT_EQ(group->RefCount("font.xml"), 0);  // the description is not kept
    label.ReleaseResources();
    EXPECT_EQ(group->RefCount("font.png"), 0);
    label.AcquireResources();
    EXPECT_EQ(group->RefCount("font.png"), 1);
    // The label was made with 5 characters; a longer text must find room for each of its 40
    // glyphs.
    label.SetText(std::string(40, 'A'));
    EXPECT_GE(label.font.ReservedGlyphs(), 40);
    label.SetAlpha(0.5f);
    // Alpha 0.5 becomes 0x80 and replaces the 0xFF; red, green and blue stay.
    EXPECT_EQ(label.font.color.ToU32(), 0x80336699u);
    label.ReleaseResources();
}

TEST_F(LabelTest, TextIsAFormatWithoutArguments) {
    // Conversions without an argument, and anything that is not a conversion, stand as written.
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"100%%", L"100%"}, {L"%s", L"%s"}, {L"%d%n", L"%d%n"}, {L"50% off", L"50% off"}};
    // With no arguments to read, %s or %n handed to a printf call would be undefined behaviour;
    // here only %% is converted.
    for (const auto& [text, shown] : cases) {
        KES::KC_GUI_WLABEL label(3, "g font.xml", "g font.png", text);
        label.AcquireResources();
        label.Draw();
        EXPECT_EQ(std::wstring(label.font.FormattedText()), shown);
        label.ReleaseResources();
    }
}

// A line wider than MAX_WIDTH is drawn scaled down to it about the anchor; shorter ones keep their
// size, and so does every line without the attribute.
TEST_F(LabelTest, MaxWidthFitsLongTextWhole) {
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        R"(<WLABEL ID="3" FONT="g font.xml" FONT_TEXTURE="g font.png" TEXT="AA" MAX_WIDTH="20"/>)"));
    std::unique_ptr<KES::KC_GUI_OBJECT> widget(KES::CreateGuiObject(document.first_child()));
    auto& label = dynamic_cast<KES::KC_GUI_WLABEL&>(*widget);
    EXPECT_EQ(label.maxWidth, 20);
    label.AcquireResources();
    struct Case {
        const wchar_t* text;
        float width, scale;
    };
    // Each A is 8 wide: five make 40 and scale by 20 / 40 = 0.5, ten make 80 and scale by 0.25.
    // Two make 16 and fit, and the empty text keeps scale 1, although its width of 0 could not be
    // divided by.
    for (const Case c : {Case{L"AA", 16.0f, 1.0f}, Case{L"AAAAA", 20.0f, 0.5f},
                         Case{L"AAAAAAAAAA", 20.0f, 0.25f}, Case{L"", 0.0f, 1.0f}}) {
        label.SetText(std::wstring(c.text));
        label.Draw();
        EXPECT_FLOAT_EQ(label.DrawnWidth(), c.width) << c.text;
        EXPECT_FLOAT_EQ(label.font.transform.scale.x, c.scale) << c.text;
        EXPECT_FLOAT_EQ(label.font.transform.scale.y, c.scale) << c.text;
        EXPECT_EQ(std::wstring(label.font.FormattedText()), c.text);  // whole, never cut
    }
    // 0 turns the limit off, so the ten letters take their full 80 pixels at scale 1.
    label.maxWidth = 0;
    label.SetText(std::wstring(L"AAAAAAAAAA"));
    label.Draw();
    EXPECT_FLOAT_EQ(label.DrawnWidth(), 80.0f);
    EXPECT_FLOAT_EQ(label.font.transform.scale.x, 1.0f);
    label.ReleaseResources();
}

TEST_F(LabelTest, MissingFontDrawsNothing) {
    KES::KC_GUI_WLABEL label(3, "g missing.xml", "g font.png", L"A");
    label.AcquireResources();
    // The load fails on the missing description; the calls after it must cope with a label that
    // has no font.
    EXPECT_EQ(label.fontLoaded, 0);
    label.Draw();
    EXPECT_EQ(label.DispatchMouseMove(), nullptr);
    label.ReleaseResources();
}

class ImageTest : public kes_test::WidgetTest {};

TEST_F(ImageTest, ImageReportsItsTextureAndNothingElse) {
    WriteGroupFile("pic.png", FakePicture(40, 20));
    group->Load();
    pugi::xml_document doc;
    doc.load_string("<IMAGE ID=\"12\" TEXTURE=\"g pic.png\" HOT_SPOT=\"HS_UL\"/>");
    KES::KC_GUI_IMAGE image(doc.first_child());
    EXPECT_EQ(image.event.id, 12);
    EXPECT_EQ(image.kind, KES::GUI_KIND_IMAGE);
    image.SetPosition(10.0f, 10.0f, 0.0f);
    image.AcquireResources();
    EXPECT_EQ(image.GetWidth(), 40.0f);
    EXPECT_NE(image.GetTexture(), group->defaultTexture);
    EXPECT_EQ(image.transform->pivot.x, 0.0f);  // HS_UL
    // The pointer is inside the 40 by 20 picture, whose upper left corner is at (10, 10), and the
    // press still gives no event.
    in->MoveTo(20, 20);
    in->Down();
    EXPECT_EQ(image.DispatchKeyDown(), nullptr);
    // Setting the texture already held must not add a second reference, or the release below would
    // leave one behind.
    image.SetTexture("g pic.png");
    EXPECT_EQ(group->RefCount("pic.png"), 1);
    image.ReleaseResources();
    EXPECT_EQ(group->RefCount("pic.png"), 0);
}

}  // namespace
