// The controls beside the board and the level screen's input and command routing.
#include <gtest/gtest.h>

#include "engine/core/string_utils.h"
#include "engine/gui/label.h"
#include "tests/gameplay/level_screen_fixture.h"

namespace kes_test {
namespace {

// A check box without graphics: set means the square tool.
class PlainCheckBox : public KES::KC_GUI_CHECKBOX_INTERFACE {
public:
    PlainCheckBox() : KC_GUI_CHECKBOX_INTERFACE(0) {}
    bool IsChecked() const override { return checked; }
    // The second argument is ignored: there is nothing to draw or animate here.
    void SetChecked(bool value, bool) override { checked = value; }
    bool checked = true;
};

class RecordingDelegate : public gcControl_Delegate {
public:
    std::vector<GEControl> seen;
    void OnControl(GEControl control) override { seen.push_back(control); }
};

// Puts the plain check box into the tool switch, so tests can flip and read the tool without
// loading the switch's document.
class ControlsTest : public LevelScreenTest {
protected:
    PlainCheckBox checkBox;

    void SetUp() override {
        LevelScreenTest::SetUp();
        screen->controls.CheckMode().checkBox = &checkBox;
    }
    gcControl_Manager& Controls() { return screen->controls; }
};

TEST_F(ControlsTest, HintCountHandsOverBetweenHintAndStore) {
    struct Case {
        int count;
        bool hintBlocked;
        float left, top, bottom;
    };
    gcControl_ButtonHint& hint = Controls().Hint();
    // The quad shows the cell of the sheet that belongs to the count, five cells to a row, each
    // 0.2 wide. Count 3 is column 3 of row 0, so its left edge is 0.6; count 7 is column 2 of row
    // 1, so left is 0.4 and v runs from 1 to 2. Count 0 also blocks the button.
    for (const Case c : {Case{0, true, 0.0f, 0.0f, 1.0f}, Case{3, false, 0.6f, 0.0f, 1.0f},
                         Case{7, false, 0.4f, 1.0f, 2.0f}}) {
        // Unblocked before each count, so a block seen afterwards comes from the count alone.
        hint.SetBlocked(false);
        Controls().SetHintCount(c.count);
        EXPECT_EQ(hint.blocked, c.hintBlocked) << c.count;
        EXPECT_EQ(Controls().Store().count, c.count);
        // Vertex 0 is the upper left corner of the quad and vertex 2 the lower right one, so these
        // two are enough to check the cell.
        const KES::KS_VERTEX3* quad = hint.button.Quad();
        EXPECT_NEAR(quad[0].u, c.left, 1e-6f) << c.count;
        EXPECT_NEAR(quad[0].v, c.top, 1e-6f) << c.count;
        EXPECT_NEAR(quad[2].v, c.bottom, 1e-6f) << c.count;
    }
}

TEST_F(ControlsTest, TallerHintSheetKeepsCountsApart) {
    gcControl_ButtonHint& hint = Controls().Hint();
    // With two rows a cell is 0.5 high and the sheet ends at cell 9. Count 7 lies in column 2 of
    // row 1, at 0.4 and 0.5. Count 12 is past the end and stays on the last cell, column 4 of row
    // 1, at 0.8 and 0.5.
    hint.sheetRows = 2;
    for (const auto& [count, left, top] :
         {std::tuple{7, 0.4f, 0.5f}, std::tuple{2, 0.4f, 0.0f}, std::tuple{12, 0.8f, 0.5f}}) {
        hint.SetCount(count);
        EXPECT_NEAR(hint.button.Quad()[0].u, left, 1e-6f) << count;
        EXPECT_NEAR(hint.button.Quad()[0].v, top, 1e-6f) << count;
        EXPECT_NEAR(hint.button.Quad()[2].v, top + 0.5f, 1e-6f) << count;
    }
}

// Counts beyond the sheet's own show its cap cell ("9+"), never a count the player does not have.
TEST_F(ControlsTest, LargeHintCountsShowTheCapCell) {
    gcControl_ButtonHint& hint = Controls().Hint();
    hint.sheetRows = 3;
    // Three rows of five hold 15 cells, but from 10 on the cap cell is shown: column 0 of row 2,
    // at 0 and 2/3. Count 9 still has a cell of its own, column 4 of row 1, at 0.8 and 1/3.
    hint.capCell = 10;
    const float third = 1.0f / 3.0f;
    for (const auto& [count, left, top] :
         {std::tuple{9, 0.8f, third}, std::tuple{10, 0.0f, 2 * third}, std::tuple{11, 0.0f, 2 * third},
          std::tuple{99999, 0.0f, 2 * third}, std::tuple{0, 0.0f, 0.0f}}) {
        hint.SetCount(count);
        EXPECT_NEAR(hint.button.Quad()[0].u, left, 1e-6f) << count;
        EXPECT_NEAR(hint.button.Quad()[2].u, left + 0.2f, 1e-6f) << count;
        EXPECT_NEAR(hint.button.Quad()[0].v, top, 1e-6f) << count;
        EXPECT_NEAR(hint.button.Quad()[2].v, top + third, 1e-6f) << count;
    }
}

// Texts in the tool switch's document are string-table keys of the game's language.
TEST_F(LevelScreenTest, ToolSwitchTextsComeFromTheGamesStringTable) {
    pugi::xml_document table;
    ASSERT_TRUE(
        table.load_string("<Workbook><Worksheet><Table>"
                          "<Row><Cell><Data>key</Data></Cell><Cell><Data>text</Data></Cell></Row>"
                          "<Row><Cell><Data>tool_txt_fill</Data></Cell><Cell><Data>Fill</Data></Cell></Row>"
                          "</Table></Worksheet></Workbook>"));
    ASSERT_TRUE(host.strings.Load(table));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(
        R"(<check_mode><WLABEL ID="3" FONT="f" FONT_TEXTURE="t" TEXT="tool_txt_fill"/>)"
        R"(<WLABEL ID="4" FONT="f" FONT_TEXTURE="t" TEXT="tool_txt_missing"/></check_mode>)"));
    gcControl_CheckMode control(nullptr, &host);
    ASSERT_TRUE(control.Load(document.document_element()));
    const auto* known = dynamic_cast<KES::KC_GUI_WLABEL*>(control.gui.root->FindById(3));
    const auto* missing = dynamic_cast<KES::KC_GUI_WLABEL*>(control.gui.root->FindById(4));
    ASSERT_NE(known, nullptr);
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(known->text, L"Fill");
    // A key that the table lacks is shown as it stands.
    EXPECT_EQ(missing->text, L"tool_txt_missing");
}

TEST_F(ControlsTest, BlockAndVisibleCommands) {
    StartLevel();
    // Without a control's name the command goes to all controls; with a name, as in the hint and
    // pause commands below, it changes that one and leaves the others alone.
    screen->SendCommand("control::is_block::1");
    for (auto& [key, control] : Controls().controls) EXPECT_TRUE(control->blocked) << control->name;
    screen->SendCommand("control::is_block::0");
    screen->SendCommand("control::hint::visible::0");
    for (auto& [key, control] : Controls().controls) {
        EXPECT_FALSE(control->blocked) << control->name;
        EXPECT_EQ(control->visible, key != CONTROL_HINT) << control->name;
    }
    // Flags are understood as words as well as 0 and 1.
    screen->SendCommand("control::pause::is_block::true");
    EXPECT_TRUE(Controls().Pause().blocked);
    EXPECT_FALSE(Controls().Store().blocked);
    // Short commands are ignored.
    screen->SendCommand("control::pause::is_block");
    screen->SendCommand("control");
    // Had the command without a value been read as false, the pause button would be free again by
    // now.
    EXPECT_TRUE(Controls().Pause().blocked);
}

TEST_F(ControlsTest, HintButtonTakesOnlyTheLeftButtonOverIt) {
    host.player.SetItemCount("hint_start", 2);
    StartLevel();
    gcControl_ButtonHint& hint = Controls().Hint();
    hint.button.SetSize(40.0f, 40.0f);
    // With the hot spot in the upper left corner the button covers 300 to 340 both ways, so the
    // mouse at 310, 310 is over it.
    hint.button.SetHotSpot(KES::HS_UL, 0.0f, 0.0f);
    hint.button.transform->position = {300.0f, 300.0f, 0.0f};
    input.mouse.x = 310;
    input.mouse.y = 310;
    EXPECT_EQ(hint.OnMouseDown(2), 0);
    EXPECT_EQ(hint.OnMouseDown(1), CONTROL_CONSUMED);
    EXPECT_EQ(host.sounds.back(), "hint");
    // The button is blocked from the press on, well before the hint is counted as used.
    EXPECT_TRUE(hint.blocked);
    // The hint is taken when the button has slid out.
    Frames(90, 1.0f / 60.0f);
    EXPECT_EQ(screen->result.hintsUsed, 1);
    // Two hints at the start less the one used; the button's own count follows the level's result.
    EXPECT_EQ(hint.count, 1);
}

TEST_F(ControlsTest, CheckModeChoosesTheTools) {
    StartLevel();
    EXPECT_TRUE(Controls().IsSquareTool());
    // 100 is the square switch position's tool for the left button and 101 is the other tool.
    // Button 2 gives the opposite of button 1, while button 4 follows button 1. Flipping the
    // switch swaps the pair.
    EXPECT_EQ(screen->GetModeForButton(1), 100);
    EXPECT_EQ(screen->GetModeForButton(2), 101);
    EXPECT_EQ(screen->GetModeForButton(4), 100);
    screen->SendCommand("control::check_mode::tool::false");
    EXPECT_FALSE(Controls().IsSquareTool());
    EXPECT_EQ(screen->GetModeForButton(1), 101);
    EXPECT_EQ(screen->GetModeForButton(2), 100);
    // Every level start goes back to the square tool.
    screen->Restart();
    EXPECT_TRUE(Controls().IsSquareTool());
}

TEST_F(ControlsTest, HeldButtonsChooseTheTool) {
    struct Case {
        int left, right;
        int tool;
    };
    StartLevel();
    // The larger of the two key values decides: 3 against 5 gives the right button's tool, 5
    // against 3 the left one's, and -1 against 0 again the right one's. Ties differ: 0 and 0 give
    // the left button's tool, 4 and 4 the right one's.
    for (const Case c : {Case{3, 5, 101}, Case{5, 3, 100}, Case{-1, 0, 101}, Case{0, 0, 100},
                         Case{0, -1, 100}, Case{0, 2, 101}, Case{4, -1, 100}, Case{4, 4, 101}}) {
        SetKey(1, c.left);
        SetKey(2, c.right);
        EXPECT_EQ(screen->GetModeForHeldButton(), c.tool) << c.left << " " << c.right;
    }
}

TEST_F(ControlsTest, PressesReachTheBoardWithTheirTool) {
    StartLevel();
    SetKey(2, 1);
    screen->OnMouseDown(2);
    // The right key has to be up before the left press, or the press would count as both buttons
    // down and reset the selection.
    SetKey(2, 0);
    SetKey(1, 1);
    screen->OnMouseDown(1);
    EXPECT_EQ(board.pressTools, (std::vector<int>{101, 100}));
    // Both buttons down reset the selection instead.
    SetKey(2, 3);
    // The left key is still down from the press above, so the right one completes the pair. The
    // press is consumed and no tool reaches the board.
    EXPECT_EQ(screen->OnMouseDown(1), CONTROL_CONSUMED);
    EXPECT_EQ(board.selectionResets, 1);
    EXPECT_EQ(board.pressTools.size(), 2u);
    // Locked input reaches nothing.
    SetKey(2, 0);
    // The right key was released first, so it is the lock alone that holds this press back.
    screen->inputLocked = true;
    screen->OnMouseDown(1);
    EXPECT_EQ(board.pressTools.size(), 2u);
}

TEST_F(ControlsTest, CrossingTheBoardPostsOnce) {
    StartLevel();
    int entered = 0, left = 0;
    KES::gListener listener;
    listener.Subscribe(EV_CURSOR_ENTERED_BOARD, &entered, [](void* n) { ++*static_cast<int*>(n); });
    listener.Subscribe(EV_CURSOR_LEFT_BOARD, &left, [](void* n) { ++*static_cast<int*>(n); });
    dispatcher.AddListener(&listener);
    // The mouse starts outside, enters at 150, 150, moves on inside and leaves at 250, 150. The
    // step from one inside point to another must not post a second time.
    for (const auto& [x, y] :
         {std::pair{50, 50}, std::pair{150, 150}, std::pair{160, 170}, std::pair{250, 150}}) {
        input.mouse.x = x;
        input.mouse.y = y;
        screen->OnMouseMove();
    }
    // No queue is processed in between: both events have arrived by the time the mouse handler
    // returns.
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(left, 1);
    // The listener and its counters are locals while the dispatcher belongs to the fixture, so the
    // listener has to come off before they go out of scope.
    dispatcher.RemoveListener(&listener);
}

TEST_F(ControlsTest, ResetSelectionButtonStates) {
    StartLevel();
    gcControl_ButtonResetSelection& reset = Controls().ResetSelection();
    reset.sprite.SetSize(50.0f, 50.0f);
    reset.sprite.SetHotSpot(KES::HS_UL, 0.0f, 0.0f);
    reset.sprite.transform->position = {400.0f, 400.0f, 0.0f};
    input.mouse.x = 420;
    input.mouse.y = 420;
    // Inactive: the release opens the feedback window and resets nothing.
    EXPECT_EQ(reset.OnMouseUp(1), 0);
    EXPECT_TRUE(host.Called("show GP_FeedBack_Reset"));
    EXPECT_EQ(board.selectionResets, 0);
    host.feedbackClose();
    EXPECT_TRUE(host.Called("hide GP_FeedBack_Reset"));
    // A selection begins: active; away from the button a release is not taken.
    dispatcher.BroadcastElementType<gcElement, GEElement::Type>(EV_SELECTION_STARTED, board.At(0),
                                                                GEElement::square);
    EXPECT_TRUE(reset.active);
    // y stays at 420, but x 10 is left of the button, which covers 400 to 450.
    input.mouse.x = 10;
    reset.OnMouseMove();
    EXPECT_FALSE(reset.focus);
    // Sent through the manager, as a real release would be; 0 leaves it for the board.
    EXPECT_EQ(Controls().OnMouseUp(1), 0);
    EXPECT_EQ(board.selectionResets, 0);
    // That release ended the drag (the board opens the selection): the button goes back to rest
    // and does not stay lit until the next drag.
    EXPECT_FALSE(reset.active);
    const float savedDelta = KES::g_DeltaTime;
    KES::g_DeltaTime = 0.05f;
    // Steps of 0.05 s until the button's own fade time has passed with 0.2 s to spare. The global
    // frame time is put back afterwards because other code reads it too.
    for (int frame = 0; frame * 0.05f < reset.time + 0.2f; ++frame) reset.Update();
    KES::g_DeltaTime = savedDelta;
    EXPECT_EQ(reset.sprite.Quad()[0].color, reset.beginColor.ToU32());
    // The next drag; over the button: focus, and the release resets the board's selection.
    dispatcher.BroadcastElementType<gcElement, GEElement::Type>(EV_SELECTION_STARTED, board.At(0),
                                                                GEElement::square);
    EXPECT_TRUE(reset.active);
    input.mouse.x = 420;
    Controls().OnMouseMove();
    EXPECT_TRUE(reset.focus);
    EXPECT_EQ(Controls().OnMouseUp(1), CONTROL_CONSUMED);
    EXPECT_EQ(board.selectionResets, 1);
    EXPECT_FALSE(reset.active);
    // By command.
    screen->SendCommand("control::reset_selection::reset");
    EXPECT_EQ(board.selectionResets, 2);
}

TEST_F(ControlsTest, DelegatesAreAddedOnce) {
    RecordingDelegate delegate;
    Controls().AddDelegate(&delegate);
    Controls().AddDelegate(&delegate);
    Controls().AddDelegate(nullptr);
    Controls().ResetSelection().DoReset();
    // The second add of the same delegate and the null one leave no trace, so one reset is heard
    // once.
    EXPECT_EQ(delegate.seen, (std::vector<GEControl>{CONTROL_RESET_SELECTION}));
}

TEST_F(ControlsTest, PauseAndResumePostOnlyOnChange) {
    StartLevel();
    int paused = 0, resumed = 0;
    KES::gListener listener;
    listener.Subscribe(EV_GAMEPLAY_PAUSED, &paused, [](void* n) { ++*static_cast<int*>(n); });
    listener.Subscribe(EV_GAMEPLAY_RESUMED, &resumed, [](void* n) { ++*static_cast<int*>(n); });
    dispatcher.AddListener(&listener);
    // The level is running, so the first resume changes nothing. The first pause and the resume
    // after the second pause are real changes; the two repeats post nothing.
    for (const char* command : {"resume", "pause", "pause", "resume", "resume"}) screen->SendCommand(command);
    // The counters are read after the queue has been processed.
    dispatcher.ProcessQueue();
    EXPECT_EQ(paused, 1);
    EXPECT_EQ(resumed, 1);
    dispatcher.RemoveListener(&listener);
}

TEST_F(ControlsTest, CommandsAreRouted) {
    StartLevel();
    // The text is split at the double colons. The verb is taken off and the remaining parts reach
    // the board as they are, so "1 1" stays one part.
    screen->OnMessage(KES::SplitByString("process::fill::1 1::2 2::0.5::0", "::"));
    screen->SendCommand("ambient::highlight::false");
    screen->SendCommand("tutorial::next_step");
    screen->SendCommand("tutorial::other");
    // An unknown verb, and below it a known one without its value, must pass without effect on the
    // board.
    screen->SendCommand("no_such_verb::1");
    screen->SendCommand("max_hint");
    ASSERT_EQ(board.boardMessages.size(), 1u);
    EXPECT_EQ(board.boardMessages.back(), (std::deque<std::string>{"fill", "1 1", "2 2", "0.5", "0"}));
    EXPECT_EQ(board.panelMessages.back(), (std::deque<std::string>{"highlight", "false"}));
    // Of the two tutorial commands, next_step alone moves the tutorial on.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "tutorial next"), 1);
    screen->SendCommand("close");
    EXPECT_FALSE(screen->running);
    EXPECT_TRUE(host.Called("tutorial close"));
}

TEST_F(ControlsTest, FailedStartLeavesTheScreenIdle) {
    StartLevel();
    board.loads = false;
    // Remembered because starting the first level may have cleared the board already; what counts
    // is a clear made by the failed start.
    const int clears = board.clears;
    EXPECT_FALSE(screen->Start("pack01 lvl02.xml"));
    EXPECT_FALSE(screen->running);
    EXPECT_TRUE(screen->levelPath.empty());
    EXPECT_GT(board.clears, clears);
    // The second failure has another cause: the board would load again, but there is no player.
    host.hasPlayer = false;
    board.loads = true;
    EXPECT_FALSE(screen->Start("pack01 lvl02.xml"));
}

TEST_F(ControlsTest, TutorialLevelStartsWithOneHintAndABlockedBoard) {
    host.player.SetItemCount("hint_start", 3);
    StartLevel(3, KEPack::TUTORIAL);
    // The player's three starting hints do not count in a tutorial.
    EXPECT_EQ(screen->result.hintsAvailable, 1);
    ASSERT_FALSE(board.boardMessages.empty());
    EXPECT_EQ(board.boardMessages.back(), (std::deque<std::string>{"is_block", "true"}));
}

}  // namespace
}  // namespace kes_test
