/*
 * Exercises the board without drawing it: how cells are addressed and placed, how a selection
 * starts, grows, opens and resets, and how text messages block cells or give bonuses. Most tests
 * share one board of ten columns by five rows, loaded in SetUp, and drive it through the same
 * calls a pointer drag makes: begin, extend, then open or reset. Results are read back from the
 * board's cell lists, from flags on the cells and from the events the fixture's recorder
 * collected. The last two tests build their own boards, because they need other grids and loads
 * that fail.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "board_fixture.h"
#include "engine/core/random.h"
#include "engine/platform/input.h"

namespace gameplay_test {
namespace {

using P = KES::KS_POINT;

// Two blocks of five columns side by side. The rows hold 7, 5, 0, 10 and 2 picture cells, 24
// together, and several tests below depend on these counts.
const std::vector<std::string> kTenByFive = {
    "##...#####", "#.#.#.#.#.", "..........", "##########", "#........#",
};

class BoardTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // A fatal failure here makes googletest skip the test body, so no test runs on a board
        // that did not load.
        ASSERT_TRUE(LoadLevel(LevelXml(kTenByFive)));
    }
};

TEST_F(BoardTest, CellsAreAddressedByColumnAndRowInRowOrder) {
    const std::vector<gcElement*>& all = board.List(GEElementList::all);
    // Fatal, because the loop below indexes the list up to 49.
    ASSERT_EQ(all.size(), 50u);
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 10; ++column) {
            gcElement* cell = At(column, row);
            ASSERT_NE(cell, nullptr);
            // Row order means index row * 10 + column, so cell (3, 2) is entry 23.
            EXPECT_EQ(cell, all[row * 10 + column]);
            EXPECT_EQ(cell->Point(), P(column, row));
            EXPECT_EQ(cell->type, kTenByFive[row][column] == '#' ? GEElement::square : GEElement::cross);
        }
    }
    // Column and row need their own range checks: (10, 0) would give index 10, which is the valid
    // cell (0, 1).
    for (P outside : {P(-1, 0), P(10, 0), P(0, 5), P(0, -1)}) EXPECT_EQ(board.ElementAt(outside), nullptr);
    // Picture cells in row order.
    const std::vector<gcElement*>& filled = board.List(GEElementList::filled);
    ASSERT_EQ(filled.size(), 2u + 5 + 5 + 10 + 2);
    // Row 0 has pictures in columns 0, 1 and 5 to 9, so entry 2 jumps to column 5 and entry 7 is
    // the first of row 1.
    EXPECT_EQ(filled[2]->Point(), P(5, 0));
    EXPECT_EQ(filled[7]->Point(), P(0, 1));
}

TEST_F(BoardTest, CellsSitInTheirBlocksWithTheGapsBetween) {
    // Cell origin (350, 320) for a 332 x 168 board centred on (512, 400); 4-pixel gaps.
    EXPECT_FLOAT_EQ(At(0, 0)->transform.position.x, 366.0f);
    // The top edge is 400 - 84 = 316; the outer gap of 4 leads to 320, and the position is the
    // cell's centre, 16 further down.
    EXPECT_FLOAT_EQ(At(0, 0)->transform.position.y, 336.0f);
    EXPECT_FLOAT_EQ(At(4, 0)->transform.position.x, 366.0f + 4 * 32);
    // Column 5 starts the second block, so the gap is added once: 366 + 160 + 4 = 530.
    EXPECT_FLOAT_EQ(At(5, 0)->transform.position.x, 366.0f + 5 * 32 + 4);
    EXPECT_FLOAT_EQ(At(0, 4)->transform.position.y, 336.0f + 4 * 32);
    EXPECT_FLOAT_EQ(At(5, 0)->left, 350.0f + 5 * 32 + 4);
    EXPECT_EQ(At(5, 0)->width, 32);
}

TEST_F(BoardTest, ThePointerFindsTheCellDrawnUnderIt) {
    struct Case {
        int x, y;
        bool hit;
        P cell;
    } const cases[] = {
        {350, 320, true, {0, 0}},       {349, 320, false, {}}, {350 + 159, 320, true, {4, 0}},
        {510, 320, false, {}},          {513, 320, false, {}}, {514, 320, true, {5, 0}},
        {514 + 159, 320, true, {9, 0}}, {674, 320, false, {}}, {350, 320 + 159, true, {0, 4}},
    };
    // The first block covers x from 350 to 509 and the second from 514 to 673. The pixels 510 to
    // 513 between them are gap and belong to no cell, as do 349 and 674 outside.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        gcElement* cell = board.ElementAtPosition(c.x, c.y);
        ASSERT_EQ(cell != nullptr, c.hit);
        if (c.hit) {
            EXPECT_EQ(cell->Point(), c.cell);
        }
    }
    // Every pixel inside a cell's rectangle finds that cell.
    for (gcElement* cell : board.List(GEElementList::all)) {
        // Offsets 0 and 31 are the first and last pixels of a 32-pixel cell, so the two loops
        // probe its four corners.
        for (int dx : {0, 31}) {
            for (int dy : {0, 31}) {
                gcElement* found = board.ElementAtPosition(static_cast<int>(cell->left) + dx,
                                                           static_cast<int>(cell->top) + dy);
                ASSERT_EQ(found, cell) << cell->column << "," << cell->row;
            }
        }
    }
}

// A drag from (2, 2) to a target, with the cells expected in order from the starting cell
// outwards.
struct DragCase {
    P to;
    std::vector<P> selected;
};

TEST_F(BoardTest, DragSelectsAlongTheDominantAxisWithTiesToTheRow) {
    // The longer distance picks the axis: (5, 4) is 3 across and 2 down, so the row wins; (1, 4)
    // is 1 across and 2 down, so the column wins; (4, 4) is a tie and stays on the row.
    const DragCase cases[] = {
        {{5, 4}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}},
        {{4, 4}, {{2, 2}, {3, 2}, {4, 2}}},
        {{4, 0}, {{2, 2}, {3, 2}, {4, 2}}},
        {{1, 4}, {{2, 2}, {2, 3}, {2, 4}}},
        {{2, 2}, {{2, 2}}},
        {{0, 2}, {{2, 2}, {1, 2}, {0, 2}}},
        {{2, 0}, {{2, 2}, {2, 1}, {2, 0}}},
    };
    for (const DragCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        ASSERT_TRUE(board.BeginSelection(GEElement::square, {2, 2}, false));
        // A longer selection comes first, so the next call has to replace it; cells left over from
        // (7, 2) would show up in the comparison.
        board.ExtendSelection(GEElement::square, {7, 2}, false);
        board.ExtendSelection(GEElement::square, c.to, false);
        EXPECT_EQ(Points(board.List(GEElementList::selected)), c.selected);
        EXPECT_TRUE(board.ResetSelection(true));
    }
}

TEST_F(BoardTest, SelectionEventsAreDeliveredAtOnceWithTheirCellAndTool) {
    ASSERT_TRUE(board.BeginSelection(GEElement::cross, {1, 1}, false));
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{12, 13}));
    EXPECT_EQ(recorder.events[0].cell, P(1, 1));
    EXPECT_EQ(recorder.events[1].tool, GEElement::cross);
    // From (1, 1) the pointer moves 2 across and 1 down, so the selection stays on row 1 and ends
    // at (3, 1).
    ASSERT_TRUE(board.ExtendSelection(GEElement::cross, {3, 2}, false));
    ASSERT_EQ(recorder.Ids(), (std::vector<int>{12, 13, 14, 15}));
    // The last cell of the new selection: the pointer's column on the first cell's row.
    EXPECT_EQ(recorder.events[2].cell, P(3, 1));
    EXPECT_EQ(recorder.events[3].cell, P(3, 1));
    // The same cell again: nothing.
    EXPECT_FALSE(board.ExtendSelection(GEElement::cross, {3, 1}, false));
    EXPECT_EQ(recorder.events.size(), 4u);
    EXPECT_TRUE(board.ResetSelection(false));
    // A reset that is not silent adds events 16 and 17 and ends the drag; the second reset below
    // finds nothing to do and returns false.
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{12, 13, 14, 15, 16, 17}));
    EXPECT_FALSE(board.IsDragging());
    EXPECT_FALSE(board.ResetSelection(false));
}

TEST_F(BoardTest, HoverKeepsTheCellUnderThePointerAndLeavingTheBoardEmptiesSilently) {
    KES::KC_INPUT input;
    KES::KC_INPUT* const previous = KES::g_Input;
    // The global points at a local object from here on and must be restored before the test
    // returns. The checks in between are EXPECT, which do not leave the function early.
    KES::g_Input = &input;
    input.mouse.x = static_cast<int>(At(3, 1)->transform.position.x);
    input.mouse.y = static_cast<int>(At(3, 1)->transform.position.y);
    EXPECT_TRUE(board.OnMouseMove(GEElement::square));
    input.mouse.x = static_cast<int>(At(6, 4)->transform.position.x);
    input.mouse.y = static_cast<int>(At(6, 4)->transform.position.y);
    EXPECT_TRUE(board.OnMouseMove(GEElement::square));
    // Hovering keeps a single cell: moving to (6, 4) replaces (3, 1) instead of stretching a line
    // from it.
    EXPECT_EQ(Points(board.List(GEElementList::selected)), (std::vector<P>{{6, 4}}));
    EXPECT_EQ(recorder.Ids(), (std::vector<int>{14, 15, 14, 15}));
    // The cells start at x 350, so 10 is off the board. The selection empties, yet the event count
    // stays at 4.
    input.mouse.x = 10;
    EXPECT_FALSE(board.OnMouseMove(GEElement::square));
    EXPECT_TRUE(board.List(GEElementList::selected).empty());
    EXPECT_EQ(recorder.events.size(), 4u);
    KES::g_Input = previous;
}

TEST_F(BoardTest, BlockedCellsRefuseSelectionAndANonSilentReset) {
    // Points are separated by a bar, and the last token switches the block on or off.
    board.OnMessage({"block", "1 1|2 1", "true"});
    EXPECT_FALSE(board.BeginSelection(GEElement::square, {1, 1}, false));
    ASSERT_TRUE(board.BeginSelection(GEElement::square, {1, 1}, true));
    // The refused reset leaves the selection in place, which is why the silent one after it still
    // has something to clear and returns true.
    EXPECT_FALSE(board.ResetSelection(false));
    EXPECT_TRUE(board.ResetSelection(true));
    // Without a list of points the verb applies to the whole board, so (1, 1) is free again.
    board.OnMessage({"is_block", "false"});
    EXPECT_TRUE(board.BeginSelection(GEElement::square, {1, 1}, false));
    // Event 4 unblocks every cell.
    board.OnMessage({"is_block", "true"});
    dispatcher.Post(EV_LEVEL_STARTED, false);
    EXPECT_FALSE(At(7, 3)->blocked);
}

TEST_F(BoardTest, ShortOrUnknownVerbsChangeNothing) {
    for (const std::vector<std::string>& tokens :
         std::vector<std::vector<std::string>>{{},
                                               {"fill"},
                                               {"selection", "0 0"},
                                               {"make_bonus"},
                                               {"block"},
                                               {"block", "1 1"},
                                               {"is_block"},
                                               {"effect_start"},
                                               {"effect_start", "cell", "cell"},
                                               {"nothing"},
                                               {"undo"},
                                               {"effect_end"}}) {
        board.OnMessage(tokens);
    }
    // The blocked flag is what is examined here, so a block verb without its true or false token
    // must not set it.
    for (gcElement* cell : board.List(GEElementList::all)) EXPECT_FALSE(cell->blocked);
    // The complete form of a verb that was refused above, to show that the missing point was the
    // reason.
    board.OnMessage({"make_bonus", "9 4"});
    EXPECT_TRUE(At(9, 4)->bonus);
}

// A drag that starts on a free cell stops before the first blocked cell on its line, and what it
// selected is all that opens; forced drags (the board effects) pass blocked cells.
TEST_F(BoardTest, ADragStopsBeforeABlockedCellUnlessForced) {
    struct Case {
        const char* what;
        std::vector<P> blocked;
        P from, to;
        bool force;
        std::vector<P> selected;
    } const cases[] = {
        {"blocked cell inside the line", {{3, 3}}, {0, 3}, {6, 3}, false, {{0, 3}, {1, 3}, {2, 3}}},
        {"blocked neighbour", {{1, 3}}, {0, 3}, {9, 3}, false, {{0, 3}}},
        {"leftwards", {{4, 3}}, {8, 3}, {0, 3}, false, {{8, 3}, {7, 3}, {6, 3}, {5, 3}}},
        {"down a column", {{5, 3}}, {5, 0}, {5, 4}, false, {{5, 0}, {5, 1}, {5, 2}}},
        {"pointer off the row, snapped onto it", {{6, 0}}, {5, 0}, {9, 1}, false, {{5, 0}}},
        {"forced", {{3, 3}}, {0, 3}, {4, 3}, true, {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes the previous case. The result of the reset is not checked, since the first case
        // has no selection to clear.
        board.SetAllBlocked(false, {});
        board.ResetSelection(true);
        for (P point : c.blocked) At(point.x, point.y)->blocked = 1;
        ASSERT_TRUE(board.BeginSelection(GEElement::square, c.from, c.force));
        // The pointer passes every cell on its way, as a real drag does.
        const int steps = std::max(std::abs(c.to.x - c.from.x), std::abs(c.to.y - c.from.y));
        // Integer steps along the longer axis: from (5, 0) to (9, 1) there are four, and y stays 0
        // until the last, giving (6, 0), (7, 0), (8, 0) and (9, 1).
        for (int i = 1; i <= steps; ++i) {
            const P at{c.from.x + (c.to.x - c.from.x) * i / steps,
                       c.from.y + (c.to.y - c.from.y) * i / steps};
            board.ExtendSelection(GEElement::square, at, c.force);
        }
        EXPECT_EQ(Points(board.List(GEElementList::selected)), c.selected);
        for (gcElement* cell : board.List(GEElementList::selected)) EXPECT_TRUE(!cell->blocked || c.force);
    }
}

TEST_F(BoardTest, OnlyTheFreeCellsOfADragOpen) {
    ASSERT_TRUE(board.BeginSelection(GEElement::square, {0, 3}, false));
    board.ExtendSelection(GEElement::square, {4, 3}, false);
    ASSERT_EQ(board.List(GEElementList::selected).size(), 5u);
    // A tutorial step blocks a cell while the button is still held.
    At(2, 3)->blocked = 1;
    ASSERT_TRUE(board.OpenSelection(GEElement::square, false));
    for (int i = 0; i < 30; ++i) Step(0.1f);
    // Columns 3 and 4 open as well: a cell blocked this late is skipped and does not cut the
    // selection short.
    for (int column = 0; column < 5; ++column) EXPECT_EQ(At(column, 3)->opened != 0, column != 2) << column;
}

TEST_F(BoardTest, HintPicksWithTheEngineSeedAmongClosedUnblockedPictureCells) {
    // A fixed seed makes the pick repeatable, and the value checked afterwards shows that exactly
    // one number was drawn.
    KES::RandomSeed() = 0;
    // 24 picture cells: 1013904223 mod 24 = 7, the eighth picture cell (0, 1).
    gcElement* pick = board.PickHintElement();
    EXPECT_EQ(KES::RandomSeed(), 1013904223u);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->Point(), P(0, 1));
    // With its picture cells all opened the board has no candidate left, and the pick is null.
    for (gcElement* cell : board.List(GEElementList::filled)) cell->opened = 1;
    EXPECT_EQ(board.PickHintElement(), nullptr);
}

TEST(Board, BonusesBeyondThePictureCellsMarkThemAll) {
    gsProcess_Settings settings;
    // The board keeps a pointer to the settings, so they are declared first and destroyed last,
    // and they are loaded before the board reads its grid from them.
    gcProcess board(&settings, nullptr);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(
        ("<l>" + SettingsXml("5 1", "5 5", "32 32", "-4 -4", "512 400", "9") +
         "<e><c type='100'/><c type='101'/><c type='100'/><c type='101'/><c type='101'/></e></l>")
            .c_str()));
    ASSERT_TRUE(settings.Load(doc.child("l").child("settings")));
    ASSERT_TRUE(board.Load(doc.child("l").child("e")));
    // Nine bonuses are asked for but only columns 0 and 2 hold pictures: both get one, and the
    // surplus does not spill onto empty cells.
    EXPECT_TRUE(board.ElementAt({0, 0})->bonus);
    EXPECT_TRUE(board.ElementAt({2, 0})->bonus);
    EXPECT_FALSE(board.ElementAt({1, 0})->bonus);
}

TEST(Board, RefusesAGridThatDoesNotMatchItsCells) {
    // The document has five cells: 5 by 2 would need ten and 2 by 2 only four, so a shortage and a
    // surplus are both refused.
    for (const char* grid : {"5 2", "2 2"}) {
        gsProcess_Settings settings;
        gcProcess board(&settings, nullptr);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(
            ("<l>" + SettingsXml(grid) +
             "<e><c type='100'/><c type='101'/><c type='100'/><c type='101'/><c type='101'/></e></l>")
                .c_str()));
        ASSERT_TRUE(settings.Load(doc.child("l").child("settings")));
        EXPECT_FALSE(board.Load(doc.child("l").child("e"))) << grid;
        // A refused load leaves no partly built board behind.
        EXPECT_TRUE(board.List(GEElementList::all).empty());
        EXPECT_EQ(board.ElementAt({0, 0}), nullptr);
    }
}

}  // namespace
}  // namespace gameplay_test
