#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/levels/nonogram_solver.h"

using nonogram::Verdict;

namespace {

nonogram::Picture Draw(const std::vector<std::string>& rows) {
    nonogram::Picture p{static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), {}};
    for (const std::string& r : rows)
        for (char c : r) p.cells.push_back(c == '#');
    return p;
}

bool SatisfiesClues(const nonogram::Grid& g, const nonogram::Clues& clues) {
    std::vector<nonogram::Cell> line;
    for (int l = 0; l < g.LineCount(); ++l) {
        g.ReadLine(l, line);
        if (nonogram::LineClue(line) != nonogram::ClueOfLine(clues, l)) return false;
    }
    return true;
}

TEST(Analyse, UniqueLineSolvablePictureIsFoundByLineLogic) {
    const nonogram::Picture heart = Draw({
        ".#.#.",
        "#####",
        "#####",
        ".###.",
        "..#..",
    });
    const nonogram::Analysis a = nonogram::Analyse(nonogram::CluesOf(heart));
    EXPECT_EQ(a.verdict, Verdict::LineSolvable);
    EXPECT_TRUE(a.logic.grid.Matches(heart));
    EXPECT_EQ(a.search_nodes, 0);
    EXPECT_GE(a.logic.passes, 1);
    EXPECT_GE(a.logic.steps, 1);
}

TEST(Analyse, TwoAnswersAreReportedWithTheSecondOne) {
    // Each row and column holds one cell: the other diagonal fits the clues as well.
    const nonogram::Picture diagonal = Draw({
        "#.",
        ".#",
    });
    const nonogram::Clues clues = nonogram::CluesOf(diagonal);
    const nonogram::Analysis a = nonogram::Analyse(clues);
    EXPECT_EQ(a.verdict, Verdict::SeveralAnswers);
    ASSERT_TRUE(a.answer && a.other_answer);
    EXPECT_NE(*a.answer, *a.other_answer);
    EXPECT_TRUE(SatisfiesClues(*a.answer, clues));
    EXPECT_TRUE(SatisfiesClues(*a.other_answer, clues));
    EXPECT_TRUE(a.answer->Matches(diagonal) || a.other_answer->Matches(diagonal));
    EXPECT_EQ(a.logic.grid.CountUnknown(), 4);
}

TEST(Analyse, UniqueAnswerThatLineLogicCannotReachNeedsSearch) {
    // Rows 1 1 / 2 and one cell per column: only "#..#" over ".##." works, but no single row or
    // column shows it.
    const nonogram::Picture picture = Draw({
        "#..#",
        ".##.",
        "....",
        "....",
    });
    const nonogram::Analysis a = nonogram::Analyse(nonogram::CluesOf(picture));
    EXPECT_EQ(a.verdict, Verdict::NeedsSearch);
    ASSERT_TRUE(a.answer);
    EXPECT_TRUE(a.answer->Matches(picture));
    EXPECT_FALSE(a.other_answer);
    EXPECT_EQ(a.logic.grid.CountUnknown(), 8);
    EXPECT_GT(a.search_nodes, 0);
}

TEST(Analyse, ContradictoryCluesHaveNoAnswer) {
    nonogram::Clues clues;
    clues.width = 2;
    clues.height = 2;
    clues.rows = {{2}, {}};
    clues.columns = {{}, {}};
    EXPECT_EQ(nonogram::Analyse(clues).verdict, Verdict::NoAnswer);
}

// 20x20 with a single cell in every row and column: a huge number of answers, and line logic
// finds none of their cells.
nonogram::Clues SingleCells() {
    nonogram::Clues clues;
    clues.width = 20;
    clues.height = 20;
    clues.rows.assign(20, {1});
    clues.columns.assign(20, {1});
    return clues;
}

TEST(Analyse, SearchBudgetStopsAHardSearch) {
    // With a budget of one node the search cannot finish.
    const nonogram::Analysis a = nonogram::Analyse(SingleCells(), 1);
    EXPECT_EQ(a.verdict, Verdict::Undecided);
}

// Without a budget nothing is searched: a picture line logic cannot finish is told at once, with
// the cells it leaves open.
TEST(Analyse, WithoutABudgetStopsWhereLineLogicStalls) {
    const nonogram::Analysis a = nonogram::Analyse(SingleCells(), 0);
    EXPECT_EQ(a.verdict, Verdict::Stalled);
    EXPECT_EQ(a.search_nodes, 0);
    EXPECT_EQ(a.logic.grid.CountUnknown(), 400);
    EXPECT_FALSE(a.answer);
}

TEST(Propagate, ReachesTheSameFixedPointAsTheGradedPath) {
    const nonogram::Picture picture = Draw({
        "..##......",
        ".####.....",
        "######..#.",
        "#.##.#.###",
        "######.###",
        ".####..#..",
        "..##...#..",
        "..##..###.",
        ".####.###.",
        "##########",
    });
    const nonogram::Clues clues = nonogram::CluesOf(picture);
    nonogram::Grid g(clues.width, clues.height);
    ASSERT_TRUE(nonogram::Propagate(clues, g));
    EXPECT_EQ(g, nonogram::SolveByLines(clues).grid);
}

TEST(Difficulty, GrowsWithTheHardestLineAndThePasses) {
    // A filled square is read off in one pass from full lines; a picture that needs overlaps and
    // several passes rates higher.
    const nonogram::LineLogic easy = nonogram::SolveByLines(nonogram::CluesOf(Draw({
        "#####",
        "#####",
        "#####",
        "#####",
        "#####",
    })));
    const nonogram::LineLogic harder = nonogram::SolveByLines(nonogram::CluesOf(Draw({
        ".###.",
        "#...#",
        "#...#",
        "#...#",
        ".###.",
    })));
    EXPECT_EQ(easy.hardest, 1);
    EXPECT_EQ(easy.passes, 1);
    EXPECT_GT(harder.hardest, 1);
    EXPECT_LT(nonogram::Difficulty(easy), nonogram::Difficulty(harder));
}

}  // namespace
