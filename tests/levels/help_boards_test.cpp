/*
 * Checks the boards, single lines and hint picture drawn for the help pages against the nonogram
 * solver, so that a picture cannot show something its own numbers do not support. The board tests
 * run once per board: they solve its clues by line logic, then compare the drawn marks and
 * crossed-out numbers with that answer. The line test replays one deduction from the "before"
 * marks to the "after" marks. The hint test follows the dots of the trail to the cell they end on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tools/art/help_boards.h"

using nonogram::Cell;

namespace help_boards {
// Names a board by its picture in test messages.
void PrintTo(const Board& board, std::ostream* os) {
    *os << board.picture;
}
}  // namespace help_boards

namespace {

// Placements of the clue over the line that put run `index` exactly on [start, start + length):
// the runs before it in the cells before its separator, the runs after it beyond the other one.
double PlacementsWithRunAt(const nonogram::Clue& clue, std::span<const Cell> line, std::size_t index,
                           int start, int length) {
    // The cells of the run itself are not examined here; the caller checks separately that they
    // are filled. With clue 1 2 on six open cells and run 1 at start 3, length 2, the run before
    // it has cells 0 and 1 to itself, which gives 2 placements, and nothing is left after it,
    // which gives 1, so the result is 2.
    const int n = static_cast<int>(line.size());
    const int end = start + length;
    // A filled neighbour would make the run longer than its number, so no placement fits.
    if (start > 0 && line[start - 1] == Cell::Filled) return 0;
    if (end < n && line[end] == Cell::Filled) return 0;
    const nonogram::Clue before(clue.begin(), clue.begin() + static_cast<std::ptrdiff_t>(index));
    const nonogram::Clue after(clue.begin() + static_cast<std::ptrdiff_t>(index) + 1, clue.end());
    // The clamps cover a run that touches an edge: at start 0 the part before is empty, and at the
    // last cell the part after is empty.
    return nonogram::CountPlacements(before, line.first(std::max(start - 1, 0))) *
           nonogram::CountPlacements(after, line.subspan(std::min(end + 1, n)));
}

// Turns "heart.png" into "heart", because GoogleTest allows no dot in a test name; a name without
// a dot is kept whole, since find then returns npos.
std::string Name(const char* picture) {
    const std::string name = picture;
    return name.substr(0, name.find('.'));
}

class HelpBoard : public testing::TestWithParam<help_boards::Board> {};

TEST_P(HelpBoard, ItsNumbersHaveOneAnswerThatLineLogicFinds) {
    const help_boards::Board& board = GetParam();
    // A budget of 0 keeps the solver to line logic, so a board that needs guessing fails here.
    const nonogram::Analysis analysis = nonogram::Analyse(help_boards::CluesOf(board), 0);
    EXPECT_EQ(analysis.verdict, nonogram::Verdict::LineSolvable) << nonogram::VerdictText(analysis.verdict);
}

TEST_P(HelpBoard, EveryMarkAgreesWithTheAnswerOfItsNumbers) {
    const help_boards::Board& board = GetParam();
    const nonogram::Clues clues = help_boards::CluesOf(board);
    // The sizes are asserted before the marks are indexed; a short row would otherwise be read
    // past its end.
    ASSERT_EQ(board.marks.size(), static_cast<std::size_t>(clues.height));
    nonogram::Grid answer(clues.width, clues.height);
    ASSERT_TRUE(nonogram::Propagate(clues, answer)) << "the numbers contradict each other";
    for (int y = 0; y < clues.height; ++y) {
        ASSERT_EQ(board.marks[y].size(), static_cast<std::size_t>(clues.width)) << "row " << y;
        for (int x = 0; x < clues.width; ++x) {
            const Cell mark = help_boards::MarkCell(board.marks[y][x]);
            // Boards may be drawn half solved, so an open cell makes no claim to compare.
            if (mark == Cell::Unknown) continue;
            EXPECT_EQ(mark, answer.At(x, y))
                << "'" << board.marks[y][x] << "' at column " << x << ", row " << y;
        }
    }
}

// A number is drawn crossed out only when every cell of its run is filled and the marks leave
// that run no other place: a player could not tell it is finished otherwise.
TEST_P(HelpBoard, CrossedOutNumbersAreFinishedRunsTheMarksPinDown) {
    const help_boards::Board& board = GetParam();
    const nonogram::Clues clues = help_boards::CluesOf(board);
    nonogram::Grid answer(clues.width, clues.height);
    ASSERT_TRUE(nonogram::Propagate(clues, answer));
    const nonogram::Grid marked = help_boards::MarkedGrid(board);
    const std::vector<std::vector<bool>> crossed = help_boards::CrossedOut(board);
    ASSERT_EQ(crossed.size(), static_cast<std::size_t>(answer.LineCount()));
    std::vector<Cell> answerLine, markedLine;
    for (int line = 0; line < answer.LineCount(); ++line) {
        const nonogram::Clue& clue = nonogram::ClueOfLine(clues, line);
        answer.ReadLine(line, answerLine);
        marked.ReadLine(line, markedLine);
        // A line without runs still shows one number, the 0, and so has one entry to cross out.
        ASSERT_EQ(crossed[line].size(), std::max<std::size_t>(clue.size(), 1)) << "line " << line;
        if (clue.empty()) {
            if (crossed[line][0]) {
                EXPECT_TRUE(std::all_of(markedLine.begin(), markedLine.end(),
                                        [](Cell c) { return c == Cell::Empty; }))
                    << "line " << line << ": its 0 is crossed out before every cell is crossed";
            }
            continue;
        }
        // The answer's runs stand in the same order as the clue's numbers, so runs[i] is the place
        // of number i.
        const std::vector<help_boards::Run> runs = help_boards::RunsOf(answerLine);
        ASSERT_EQ(runs.size(), clue.size()) << "line " << line;
        // A run is pinned down when the placements that keep it in place are as many as all
        // placements. With clue 1 1 on "#....", all placements number 3, as the second run may
        // start at 2, 3 or 4. The first run at 0 also gives 3, so it is settled; the second at 4
        // gives only 1.
        const double placements = nonogram::CountPlacements(clue, markedLine);
        for (std::size_t i = 0; i < clue.size(); ++i) {
            if (!crossed[line][i]) continue;
            const help_boards::Run run = runs[i];
            for (int at = run.start; at < run.start + run.length; ++at)
                EXPECT_EQ(markedLine[at], Cell::Filled)
                    << "line " << line << ", number " << i << ", cell " << at;
            EXPECT_EQ(PlacementsWithRunAt(clue, markedLine, i, run.start, run.length), placements)
                << "line " << line << ": number " << i << " could still be elsewhere";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Every, HelpBoard, testing::ValuesIn(help_boards::Boards()),
                         [](const testing::TestParamInfo<help_boards::Board>& info) {
                             return Name(info.param.picture);
                         });

TEST(HelpLine, ShowsWhatLineLogicDeducesFromItsNumbers) {
    for (const help_boards::Line& tip : help_boards::Lines()) {
        std::vector<Cell> line;
        for (char c : tip.before) line.push_back(help_boards::MarkCell(c));
        // SolveLine writes its deductions into the line it is given, which is then turned back
        // into mark characters to compare with the drawn result.
        ASSERT_TRUE(nonogram::SolveLine(tip.clue, line)) << tip.picture << " " << tip.before;
        std::string deduced;
        for (Cell c : line) deduced += c == Cell::Filled ? '#' : c == Cell::Empty ? 'x' : '.';
        EXPECT_EQ(deduced, tip.after) << tip.picture;
    }
}

// The hint's trail ends on the cell the hint opened (the one outlined in gold): its last dot lies in
// that cell, and no dot lies on another opened cell, where the trail would seem to end instead.
TEST(HintPicture, TheTrailEndsOnTheCellTheHintOpened) {
    const help_boards::HintFlight& flight = help_boards::HintFlightPicture();
    const auto& boards = help_boards::Boards();
    // The comparison goes through std::string so that it compares the text and not two pointers.
    const auto board = std::find_if(boards.begin(), boards.end(), [&](const help_boards::Board& b) {
        return std::string(b.picture) == flight.picture;
    });
    ASSERT_NE(board, boards.end());
    const std::pair<int, int> hint = help_boards::HintCell(*board);
    ASSERT_GE(hint.first, 0) << "no cell opened by a hint";
    const nonogram::Clues clues = help_boards::CluesOf(*board);
    const help_boards::Placement grid =
        help_boards::PlaceBoard(*board, flight.cell, flight.clue, flight.boardCentre.x, flight.boardCentre.y);
    const std::vector<help_boards::Point> trail = help_boards::HintTrail(flight, *board);
    ASSERT_GE(trail.size(), 2u);
    EXPECT_EQ(grid.CellAt(trail.back(), clues.width, clues.height), hint);
    for (std::size_t i = 0; i < trail.size(); ++i) {
        const auto [column, row] = grid.CellAt(trail[i], clues.width, clues.height);
        // CellAt gives a negative column for a dot outside the grid; skipping it also keeps the
        // index into the marks valid. The hinted cell itself may hold dots.
        if (column < 0 || std::pair(column, row) == hint) continue;
        EXPECT_EQ(board->marks[row][column], '.')
            << "dot " << i << " lies on the opened cell at column " << column << ", row " << row;
    }
}

}  // namespace
