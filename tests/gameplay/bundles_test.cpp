#include <gtest/gtest.h>

#include "board_fixture.h"

namespace gameplay_test {
namespace {

using P = KES::KS_POINT;

std::vector<int> Lengths(const gcBundleLine& line) {
    std::vector<int> lengths;
    for (const gsProcess_Bundle* b : line) lengths.push_back(b->length);
    return lengths;
}

std::vector<int> Crossed(const gcBundleLine& line) {
    std::vector<int> crossed;
    for (const gsProcess_Bundle* b : line) crossed.push_back(b->crossedOut);
    return crossed;
}

class BundlesTest : public BoardFixture {
protected:
    // Opens the cells of one command with the tool and lets them all report.
    void Open(std::vector<P> points, GEElement::Type tool) {
        ASSERT_TRUE(board.BeginSelection(tool, points.front(), true));
        board.ExtendSelection(tool, points.back(), true);
        ASSERT_TRUE(board.OpenSelection(tool, true));
        for (int i = 0; i < 20; ++i) Step(0.125f);
    }
    const gcBundleLine& Row(int r) { return board.Bundles().rowLines[r]; }
    const gcBundleLine& Column(int c) { return board.Bundles().columnLines[c]; }
};

TEST_F(BundlesTest, RunsOfPictureCellsBecomeClues) {
    ASSERT_TRUE(LoadLevel(LevelXml({"##.##", ".....", "#.###", "#####", "..#.."})));
    EXPECT_EQ(Lengths(Row(0)), (std::vector<int>{2, 2}));
    EXPECT_EQ(Lengths(Row(1)), (std::vector<int>{0}));
    EXPECT_EQ(Lengths(Row(2)), (std::vector<int>{1, 3}));
    EXPECT_EQ(Lengths(Column(0)), (std::vector<int>{1, 2}));
    EXPECT_EQ(Lengths(Column(2)), (std::vector<int>{3}));
    const gsProcess_Bundle* empty = Row(1)[0];
    EXPECT_EQ(P(empty->firstColumn, empty->firstRow), P(0, 1));
    EXPECT_EQ(P(empty->lastColumn, empty->lastRow), P(4, 1));
    const gsProcess_Bundle* run = Row(2)[1];
    EXPECT_EQ(run->firstColumn, 2);
    EXPECT_EQ(run->lastColumn, 4);
    EXPECT_TRUE(run->ContainsCell({3, 2}));
    EXPECT_TRUE(run->ContainsCell({4, 2}));
    EXPECT_FALSE(run->ContainsCell({1, 2}));
    EXPECT_FALSE(run->ContainsCell({3, 3}));
}

TEST_F(BundlesTest, ASettledRunIsCrossedOutWhenNoOtherPlaceFitsIt) {
    // Row 0 of ten: clues 1 and 1 at columns 2 and 7.
    ASSERT_TRUE(LoadLevel(LevelXml({"..#....#..", "..........", "..........", "..........", ".........."})));
    Open({{2, 0}}, GEElement::square);
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{0, 0}));  // column 0 could still hold a 1
    Open({{0, 0}}, GEElement::cross);
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{1, 0}));
    // The column of (2, 0) has all its picture cells open: its clue is crossed out by the line rule.
    EXPECT_EQ(Crossed(Column(2)), (std::vector<int>{1}));
}

TEST_F(BundlesTest, TheLargestUniqueRunIsCrossedOutAtOnce) {
    ASSERT_TRUE(LoadLevel(LevelXml({"###.....#.", "..........", "..........", "..........", ".........."})));
    Open({{0, 0}, {2, 0}}, GEElement::square);
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{1, 0}));
}

TEST_F(BundlesTest, TwoEqualLongestRunsAreNeitherTheLargestUnique) {
    ASSERT_TRUE(LoadLevel(LevelXml({"...##...##", "..........", "..........", "..........", ".........."})));
    EXPECT_EQ(board.Bundles().LargestUniqueInRow(0), nullptr);
    Open({{3, 0}, {4, 0}}, GEElement::square);
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{0, 0}));
}

TEST_F(BundlesTest, ALineWithoutPicturesIsCrossedOutOnlyWhenEveryCellIsOpen) {
    ASSERT_TRUE(LoadLevel(LevelXml({"#####", ".....", "#####", "#####", "#####"})));
    Open({{0, 1}, {3, 1}}, GEElement::cross);
    EXPECT_EQ(Crossed(Row(1)), (std::vector<int>{0}));
    Open({{4, 1}}, GEElement::cross);
    EXPECT_EQ(Crossed(Row(1)), (std::vector<int>{1}));
}

TEST_F(BundlesTest, WrongToolOpeningsCountAndUndoTakesBackOnlyTheUndoneCellsBundles) {
    // Row 0: clues 2 and 1 in a row of five ("##.#."): opening the 2 crosses it (largest unique);
    // opening the 1 then crosses it too (its neighbour is crossed out).
    ASSERT_TRUE(LoadLevel(LevelXml({"##.#.", ".....", ".....", ".....", "....."})));
    Open({{0, 0}, {1, 0}}, GEElement::cross);  // wrong tool: the picture cells open all the same
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{1, 0}));
    Open({{3, 0}}, GEElement::square);
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{1, 1}));
    // Undo of the newest command (cell (3, 0)): only its own bundles come back.
    board.OnMessage({"undo"});
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{1, 0}));
    EXPECT_EQ(Crossed(Column(3)), (std::vector<int>{0}));
    EXPECT_FALSE(Row(0)[1]->crossOut.IsPlaying());
    // Undo of the first: its bundle returns; nothing else is re-examined.
    board.OnMessage({"undo"});
    EXPECT_EQ(Crossed(Row(0)), (std::vector<int>{0, 0}));
}

TEST_F(BundlesTest, LongestFreeStretchCountsTheCellsARunCouldStillUse) {
    ASSERT_TRUE(LoadLevel(LevelXml({"....#.....", "..........", "..........", "..........", ".........."})));
    gcBundles& bundles = board.Bundles();
    EXPECT_EQ(bundles.LongestFreeStretch(0, 0, 9, 0), 10);
    At(4, 0)->opened = 1;  // an opened picture cell costs its neighbours
    EXPECT_EQ(bundles.LongestFreeStretch(0, 0, 9, 0), 4);
    At(7, 0)->opened = 1;  // an opened empty cell splits
    EXPECT_EQ(bundles.LongestFreeStretch(0, 0, 9, 0), 3);
    EXPECT_EQ(bundles.LongestFreeStretch(5, 0, 9, 0), 2);
    EXPECT_EQ(bundles.LongestFreeStretch(0, 1, 0, 4), 4);  // down a column
    EXPECT_EQ(bundles.LongestFreeStretch(0, 3, 0, 2), 0);
}

}  // namespace
}  // namespace gameplay_test
