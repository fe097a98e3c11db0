/*
 * Checks how a dragged run of cells opens over time on a five by five picture, and what the board
 * reports and undoes. Drag releases a selection, RunFrames moves time on in steps of 1/16 s, and
 * the recorder gathers event ids that the tests compare in order: 18 for a cell opened rightly, 19
 * for a wrong one, 20 or 21 when a command finishes without or with errors, 22 for an undo. Cells
 * open during RunFrames, so a test decides how far a command has got.
 */
#include <gtest/gtest.h>

#include "board_fixture.h"
#include "game/gameplay/command_open.h"

namespace gameplay_test {
namespace {

using P = KES::KS_POINT;

// Frames of 1/16 s with "open_delay" 1/8 s: both exact in binary.
constexpr float kFrame = 0.0625f;

class OpenCommandTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        ASSERT_TRUE(LoadLevel(LevelXml({"##.##", ".....", "#####", "#...#", "....."})));
        // Notes the frame of an opening, right or wrong. A test that assigns its own react
        // replaces this hook, and openedAtFrame then stays empty.
        recorder.react = [this](const RecordedEvent& e) {
            if (e.id == 18 || e.id == 19) openedAtFrame.push_back(frame);
        };
    }

    // Drags from one cell to another and releases with the tool.
    void Drag(P from, P to, GEElement::Type tool) {
        // A failed ASSERT leaves this helper but not the test that called it.
        ASSERT_TRUE(board.BeginSelection(tool, from, false));
        board.ExtendSelection(tool, to, false);
        ASSERT_TRUE(board.OpenSelection(tool, false));
        // Drops whatever the selection itself reported, so that event indexes in the tests start
        // at the first opening.
        recorder.events.clear();
    }

    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) {
            // Counted before the step, so an opening during the first update is noted as frame 1.
            ++frame;
            Step(kFrame);
        }
    }

    int frame = 0;
    std::vector<int> openedAtFrame;
};

TEST_F(OpenCommandTest, CellsOpenOneDelayApartThenTheCommandReports) {
    Drag({0, 2}, {3, 2}, GEElement::square);
    // Nothing opens before the first update.
    EXPECT_FALSE(At(0, 2)->opened);
    RunFrames(8);
    // Openings at 0, 1/8, 2/8, 3/8 s after the release: the first update, then every second frame.
    EXPECT_EQ(openedAtFrame, (std::vector<int>{1, 2, 4, 6}));
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{18, 18, 18, 18, 20}));
    EXPECT_EQ(recorder.events[1].cell, P(1, 2));
    EXPECT_EQ(recorder.events[4].cells, (std::vector<P>{{0, 2}, {1, 2}, {2, 2}, {3, 2}}));
    EXPECT_EQ(board.History().Size(), 1u);
}

TEST_F(OpenCommandTest, ARefusedCellLeavesNoGap) {
    // The opened cell uses up no delay: the other three open at 0, 1/8 and 2/8 s, in frames 1, 2
    // and 4. A gap would give 1, 4 and 6.
    At(1, 2)->opened = 1;
    Drag({0, 2}, {3, 2}, GEElement::square);
    RunFrames(8);
    EXPECT_EQ(openedAtFrame, (std::vector<int>{1, 2, 4}));
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{18, 18, 18, 20}));
    EXPECT_EQ(recorder.events[3].cells, (std::vector<P>{{0, 2}, {2, 2}, {3, 2}}));
}

TEST_F(OpenCommandTest, OneWrongCellMakesTheCommandReportErrors) {
    Drag({1, 3}, {4, 3}, GEElement::cross);  // picture cell at (4, 3)
    RunFrames(8);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{18, 18, 18, 19, 21}));
    EXPECT_EQ(recorder.events[3].cell, P(4, 3));
    EXPECT_EQ(recorder.events[4].cells.size(), 4u);
}

TEST_F(OpenCommandTest, ACommandOfOpenedCellsIsDroppedSilently) {
    for (int c = 0; c < 3; ++c) At(c, 1)->opened = 1;
    Drag({0, 1}, {2, 1}, GEElement::cross);
    RunFrames(4);
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(board.History().Size(), 0u);
}

TEST_F(OpenCommandTest, CompletionCountsOpenedPictureCellsWithEitherTool) {
    // 4 + 5 + 2 = 11 picture cells.
    EXPECT_FLOAT_EQ(board.GetCompletion(), 0.0f);
    // Row 2 is all picture cells, so these five crosses are wrong, yet the cells count as opened.
    Drag({0, 2}, {4, 2}, GEElement::cross);
    RunFrames(10);
    EXPECT_FLOAT_EQ(board.GetCompletion(), 5.0f / 11.0f);
    EXPECT_EQ(Points(board.List(GEElementList::filled_and_opened)),
              (std::vector<P>{{0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}}));
    board.OpenElement({0, 0});
    RunFrames(1);
    EXPECT_FLOAT_EQ(board.GetCompletion(), 6.0f / 11.0f);
}

TEST_F(OpenCommandTest, UndoClosesTheNewestCompleteCommandsCells) {
    Drag({0, 0}, {1, 0}, GEElement::square);
    RunFrames(4);
    Drag({0, 3}, {2, 3}, GEElement::square);
    RunFrames(1);  // only the first cell of the newer command has opened
    recorder.events.clear();
    // The newer command still has two cells to open, so undo passes over it and takes the older
    // one; cell (0, 3) stays open.
    board.OnMessage({"undo"});
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{22}));
    EXPECT_EQ(recorder.events[0].cells, (std::vector<P>{{0, 0}, {1, 0}}));
    EXPECT_FALSE(At(0, 0)->opened);
    EXPECT_FALSE(At(1, 0)->opened);
    EXPECT_EQ(Points(board.List(GEElementList::filled_and_opened)), (std::vector<P>{{0, 3}}));
    // The cells open anew.
    Drag({0, 0}, {1, 0}, GEElement::square);
    RunFrames(4);
    EXPECT_TRUE(At(1, 0)->opened);
}

TEST_F(OpenCommandTest, AListenerMayUndoTheCommandWhileItReports) {
    recorder.react = [this](const RecordedEvent& e) {
        // The undo runs inside the report, so the command must already be in the history when 21
        // is sent.
        if (e.id == 21) board.OnMessage({"undo"});
    };
    Drag({0, 1}, {1, 1}, GEElement::square);  // both wrong
    RunFrames(4);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{19, 19, 21, 22}));
    EXPECT_FALSE(At(0, 1)->opened);
    EXPECT_EQ(board.History().Size(), 0u);
}

TEST_F(OpenCommandTest, AListenerMayClearTheBoardWhileACellReports) {
    recorder.react = [this](const RecordedEvent& e) {
        // The command is at its first of four cells here. After the clearing, neither the other
        // three nor a closing 20 or 21 may be reported.
        if (e.id == 19) board.Clear();
    };
    Drag({0, 1}, {3, 1}, GEElement::square);
    RunFrames(8);
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{19}));
    EXPECT_TRUE(board.List(GEElementList::all).empty());
    board.OnMessage({"undo"});
}

}  // namespace
}  // namespace gameplay_test
