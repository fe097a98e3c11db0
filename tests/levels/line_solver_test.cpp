#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tools/levels/nonogram_solver.h"

using nonogram::Cell;
using nonogram::Clue;

namespace {

// "#" picture cell, "." empty, "?" unknown.
std::vector<Cell> Line(const std::string& s) {
    std::vector<Cell> out;
    for (char c : s) out.push_back(c == '#' ? Cell::Filled : c == '.' ? Cell::Empty : Cell::Unknown);
    return out;
}

std::string Text(const std::vector<Cell>& line) {
    std::string s;
    for (Cell c : line) s += c == Cell::Filled ? '#' : c == Cell::Empty ? '.' : '?';
    return s;
}

struct LineCase {
    Clue clue;
    std::string known;
    bool solvable;
    std::string expected;
};

TEST(SolveLine, DeducesTheIntersectionOfAllPlacements) {
    const std::vector<LineCase> cases = {
        {{3}, "?????", true, "??#??"},      {{4}, "?????", true, "?###?"},
        {{5}, "?????", true, "#####"},      {{}, "?????", true, "....."},
        {{1, 1}, "???", true, "#.#"},       {{2}, "?#???", true, "?#?.."},
        {{1}, "??#??", true, "..#.."},      {{2, 1}, "????.", true, "##.#."},
        {{3, 1}, "??????", true, "?##???"}, {{1, 1, 1}, "?????", true, "#.#.#"},
        {{1}, ".....", false, "....."},     {{3}, "#.#??", false, "#.#??"},
        {{}, "??#", false, "??#"},          {{1, 2}, "???????", true, "???????"},
    };
    for (const LineCase& c : cases) {
        std::vector<Cell> line = Line(c.known);
        EXPECT_EQ(nonogram::SolveLine(c.clue, line), c.solvable) << c.known;
        EXPECT_EQ(Text(line), c.expected) << c.known;
    }
}

// Every line of up to 8 cells, with every clue a line of that length can have and a spread of
// known cells, against the intersection of all placements counted one by one.
TEST(SolveLine, MatchesBruteForceOnAllShortLines) {
    for (int n = 1; n <= 8; ++n) {
        const int patterns = 1 << n;
        std::vector<std::vector<Cell>> all(patterns);
        std::vector<Clue> clue_of(patterns);
        for (int m = 0; m < patterns; ++m) {
            for (int i = 0; i < n; ++i) all[m].push_back((m >> i) & 1 ? Cell::Filled : Cell::Empty);
            clue_of[m] = nonogram::LineClue(all[m]);
        }
        for (int truth = 0; truth < patterns; ++truth) {
            // Known cells: the true value where the mask bit is set; several masks per line.
            for (int mask :
                 {0, 1, patterns - 1, 0x55 & (patterns - 1), 0x2C & (patterns - 1), truth ^ 0x13}) {
                mask &= patterns - 1;
                std::vector<Cell> known(static_cast<std::size_t>(n), Cell::Unknown);
                for (int i = 0; i < n; ++i)
                    if ((mask >> i) & 1) known[i] = all[truth][i];
                const Clue& clue = clue_of[truth];
                std::vector<int> can_fill(n, 0), can_empty(n, 0);
                double count = 0;
                for (int m = 0; m < patterns; ++m) {
                    if (clue_of[m] != clue) continue;
                    bool agrees = true;
                    for (int i = 0; i < n; ++i)
                        if (known[i] != Cell::Unknown && known[i] != all[m][i]) agrees = false;
                    if (!agrees) continue;
                    ++count;
                    for (int i = 0; i < n; ++i) (all[m][i] == Cell::Filled ? can_fill : can_empty)[i] = 1;
                }
                std::vector<Cell> expected = known;
                for (int i = 0; i < n; ++i)
                    if (can_fill[i] != can_empty[i]) expected[i] = can_fill[i] ? Cell::Filled : Cell::Empty;
                std::vector<Cell> line = known;
                ASSERT_TRUE(nonogram::SolveLine(clue, line));
                ASSERT_EQ(Text(line), Text(expected)) << "n " << n << " truth " << truth << " mask " << mask;
                ASSERT_EQ(nonogram::CountPlacements(clue, known), count);
            }
        }
    }
}

TEST(CountPlacements, CountsTheWaysARunListFits) {
    EXPECT_EQ(nonogram::CountPlacements({1}, Line("?????")), 5);
    EXPECT_EQ(nonogram::CountPlacements({1, 1}, Line("?????")), 6);
    EXPECT_EQ(nonogram::CountPlacements({}, Line("???")), 1);
    EXPECT_EQ(nonogram::CountPlacements({2}, Line("#????")), 1);
    EXPECT_EQ(nonogram::CountPlacements({3}, Line("#.#??")), 0);
    // Large lines must not overflow: C(31, 10) placements of ten 1s in 40 cells.
    EXPECT_DOUBLE_EQ(nonogram::CountPlacements(Clue(10, 1), std::vector<Cell>(40, Cell::Unknown)),
                     44352165.0);
}

// A run shorter than one cell has no placement: it used to index the placement tables past the
// end of the line. Nor has a clue longer than the line: a run of INT_MAX overflowed the index
// arithmetic and read before the tables.
TEST(SolveLine, RefusesRunsShorterThanOneCellOrLongerThanTheLine) {
    const std::vector<Clue> clues = {{-1},          {0},     {2, -3},   {1, 0, 1},          {-1000000},
                                     {INT_MAX},     {6},     {3, 2},    {1, INT_MAX},       {INT_MAX, 1},
                                     {INT_MAX, INT_MAX},     {1, 1, 1, 1}};
    for (const Clue& clue : clues) {
        std::vector<Cell> line = Line("?#???");
        EXPECT_FALSE(nonogram::SolveLine(clue, line));
        EXPECT_EQ(Text(line), "?#???");
        EXPECT_EQ(nonogram::CountPlacements(clue, Line("?????")), 0);
    }
    nonogram::Clues clues5x1;
    clues5x1.width = 5;
    clues5x1.height = 1;
    clues5x1.rows = {{-2}};
    clues5x1.columns.assign(5, {1});
    EXPECT_EQ(nonogram::Analyse(clues5x1).verdict, nonogram::Verdict::NoAnswer);
}

TEST(LineClue, ReadsRunsAndEmptyLines) {
    EXPECT_EQ(nonogram::LineClue(Line("##.#...###")), (Clue{2, 1, 3}));
    EXPECT_EQ(nonogram::LineClue(Line(".....")), Clue{});
    EXPECT_EQ(nonogram::LineClue(Line("#####")), Clue{5});
}

}  // namespace
