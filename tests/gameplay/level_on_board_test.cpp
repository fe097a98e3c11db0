// The level screen's rules on the real board: the board's open commands and their events, in the
// dispatcher's order, decide the level.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "game/gameplay/level_board.h"
#include "tests/gameplay/board_fixture.h"
#include "tests/gameplay/level_screen_fixture.h"

namespace kes_test {
namespace {

class LevelOnBoardTest : public ::testing::Test {
protected:
    KES::gDispatcher dispatcher;
    FakeLevelHost host;
    // Built before the screen so that the board hears the cell events first.
    gcLevelBoard board{&dispatcher, nullptr};
    gcGameplay screen{host, board, dispatcher};
    float previousDelta = KES::g_DeltaTime;

    void SetUp() override {
        for (const char* key :
             {"money", "hint_use", "without_hint_in_row", "without_error_in_row", "fail_level_in_row"})
            host.player.statistics.SetInt(key, 0);
        host.player.health.count = 5;
        host.player.health.period = 3600;
        host.player.SetItemCount("error", 2);
        FillPacks(host.packs, 1, 2);
        pugi::xml_document effects;
        effects.load_string(R"(<effects><settings><param key="open_delay" value="0"/>
            <param key="end_level_time" value="1.5"/></settings></effects>)");
        screen.LoadEffects(effects.document_element());
        host.levelXml = gameplay_test::LevelXml({"##...", ".#...", "..#..", "...#.", "....#"});
        ASSERT_TRUE(screen.Start("pack01 lvl01.xml"));
    }
    void TearDown() override { KES::g_DeltaTime = previousDelta; }

    void Frames(int count) {
        KES::g_DeltaTime = 1.0f / 60.0f;
        for (int i = 0; i < count; ++i) screen.Update();
    }
    // Opens one cell with the tool through a board command and lets it reveal.
    void Open(int column, int row, GEElement::Type tool) {
        ASSERT_TRUE(board.board.BeginSelection(tool, {column, row}, true));
        ASSERT_TRUE(board.board.OpenSelection(tool, true));
        Frames(3);
    }
};

TEST_F(LevelOnBoardTest, OpeningEveryPictureCellWins) {
    for (const auto& [c, r] :
         {std::pair{0, 0}, std::pair{1, 0}, std::pair{1, 1}, std::pair{2, 2}, std::pair{3, 3}})
        Open(c, r, GEElement::square);
    EXPECT_FALSE(screen.finished);
    Open(4, 4, GEElement::square);
    EXPECT_TRUE(screen.finished);
    EXPECT_TRUE(host.Called("setup GP_Finish"));
    EXPECT_EQ(screen.CurrentLevel()->properties.GetConst("stars").GetInt(), 3);
    EXPECT_EQ(host.sounds.back(), "levelwin");
}

TEST_F(LevelOnBoardTest, TheLastAllowedErrorLosesAndUndoIsCounted) {
    Open(0, 0, GEElement::cross);
    EXPECT_EQ(screen.result.errorsMade, 1);
    EXPECT_FALSE(screen.finished);
    Open(4, 0, GEElement::cross);  // an empty cell crossed: right
    EXPECT_EQ(screen.result.errorsMade, 1);
    Open(1, 0, GEElement::cross);
    EXPECT_EQ(screen.result.errorsMade, 2);
    EXPECT_TRUE(screen.finished);
    EXPECT_TRUE(host.Called("lose_heart"));
}

TEST_F(LevelOnBoardTest, AHintOpensAPictureCellOnTheBoard) {
    screen.UseHint();
    Frames(120);
    EXPECT_FLOAT_EQ(board.GetCompletion(), 1.0f / 6.0f);
    EXPECT_EQ(screen.result.errorsMade, 0);
    EXPECT_EQ(host.sounds.front(), "fulltileclick");
}

}  // namespace
}  // namespace kes_test
