/*
 * Checks the clue numbers beside the board: where they stand, how their colour follows crossing
 * out and undo, and that a missing panel fails the load. SetUp hands the board a pointer to the
 * panels before a level is loaded, so the load reaches the LoadNumbers override and reads the
 * panels from the document in memory. The tests then compare the panels with the board's own cells
 * and runs.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "board_fixture.h"
#include "game/gameplay/board_parts.h"

namespace {

constexpr const char* NUMBERS =
    "<numbers>"
    "<numbersLeft font='numbers' font_color='FF2E3A4A' font_cross='FFB8B0A4' interval='16' shift_first='10 "
    "16'>"
    "<ANIMATION frames='1' fps='1'/></numbersLeft>"
    "<numbersUp font='numbers' font_color='FF2E3A4A' font_cross='FFB8B0A4' interval='16' shift_first='16 10'>"
    "<ANIMATION frames='1' fps='1'/></numbersUp></numbers>";

// The panels from a document in memory instead of the repository.
class TestParts : public gcBoardParts {
public:
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    TestParts() : gcBoardParts("", nullptr) { EXPECT_TRUE(document.load_string(NUMBERS)); }
    bool LoadNumbers(gcProcess& board) override {
        return LoadPanels(document.document_element(), board.Settings());
    }
    pugi::xml_document document;
};

class BoardParts : public gameplay_test::BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        board.SetParts(&parts);
    }
    void TearDown() override {
        BoardFixture::TearDown();
        // parts is destroyed before the base fixture's members, so the board must not keep its
        // address past this point.
        board.SetParts(nullptr);
    }
    TestParts parts;
};

TEST_F(BoardParts, NumbersStandOnTheCentresOfTheirRowsAndColumns) {
    std::vector<std::string> rows(10, "#.##......");
    // The full row 3 gives each column exactly one clue: 10 for columns 0, 2 and 3, and 1 for the
    // others.
    rows[3] = "##########";
    ASSERT_TRUE(LoadLevel(gameplay_test::LevelXml(rows, "5 5")));
    const auto upPlaces = parts.up.Places();
    const auto leftPlaces = parts.left.Places();
    for (const auto& p : upPlaces) {
        EXPECT_EQ(static_cast<float>(p.x), At(p.line, 0)->transform.position.x) << "column " << p.line;
        // A column's last clue stands 10 above the board and earlier ones 16 higher apiece; with
        // one clue the factor is 1 - 1 - 0 = 0.
        EXPECT_EQ(
            p.y,
            static_cast<int>(settings.boardOrigin.y) - 10 -
                16 * (static_cast<int>(board.Bundles().columnLines[static_cast<std::size_t>(p.line)].size()) -
                      1 - p.index));
    }
    for (const auto& p : leftPlaces)
        EXPECT_EQ(static_cast<float>(p.y), At(0, p.line)->transform.position.y) << "row " << p.line;
    // Row 0 holds the clues 1 and 2: the 2 nearest the board.
    ASSERT_EQ(board.Bundles().rowLines[0].size(), 2u);
    int x1 = 0, x2 = 0;
    for (const auto& p : leftPlaces)
        if (p.line == 0) (p.index == 0 ? x1 : x2) = p.x;
    EXPECT_EQ(x2 - x1, 16);
    EXPECT_EQ(x2, static_cast<int>(settings.boardOrigin.x) - 10);
}

TEST_F(BoardParts, CrossedOutRunsTakeTheFadedColourAsCellsOpen) {
    std::vector<std::string> rows(5, ".....");
    rows[0] = "##...";
    ASSERT_TRUE(LoadLevel(gameplay_test::LevelXml(rows, "5 5")));
    gsProcess_Bundle& run = *board.Bundles().rowLines[0][0];
    EXPECT_EQ(parts.left.ColorOf(run).ToU32(), 0xFF2E3A4Au);
    ASSERT_TRUE(board.BeginSelection(GEElement::square, {0, 0}, true));
    ASSERT_TRUE(board.ExtendSelection(GEElement::square, {1, 0}, true));
    ASSERT_TRUE(board.OpenSelection(GEElement::square, true));
    // Two seconds of game time let the opened cells report, which is what crosses the run out.
    for (int frame = 0; frame < 20; ++frame) Step(0.1f);
    EXPECT_TRUE(run.crossedOut);
    EXPECT_EQ(parts.left.ColorOf(run).ToU32(), 0xFFB8B0A4u);
    board.History().Undo();
    EXPECT_EQ(parts.left.ColorOf(run).ToU32(), 0xFF2E3A4Au);
}

TEST_F(BoardParts, APanelWithoutItsDescriptionFailsTheBoardLoad) {
    // Removing the node after construction still counts, because the panels are read during
    // LoadLevel.
    parts.document.document_element().remove_child("numbersUp");
    EXPECT_FALSE(LoadLevel(gameplay_test::LevelXml(std::vector<std::string>(5, "#####"), "5 5")));
}

}  // namespace
