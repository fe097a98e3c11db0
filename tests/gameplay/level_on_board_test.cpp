// The level screen's rules on the real board: the board's open commands and their events, in the
// dispatcher's order, decide the level.
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/core/random.h"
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

// Hints taken right after a long drag, while its cells are still opening one after the other:
// whatever the random pick, the hint opens a cell of its own and is counted once.
TEST_F(LevelOnBoardTest, AHintTakenWhileADragIsOpeningStillOpensACellOfItsOwn) {
    host.levelXml = gameplay_test::LevelXml({"#####", "#####", "#####", ".....", "....."});
    pugi::xml_document effects;
    effects.load_string(R"(<effects><settings><param key="open_delay" value="0.1"/></settings></effects>)");
    screen.LoadEffects(effects.document_element());
    for (std::uint32_t seed = 0; seed < 15; ++seed) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(screen.Start("pack01 lvl01.xml"));
        const int usedBefore = host.player.statistics.GetConst("hint_use").GetInt();
        ASSERT_TRUE(board.board.BeginSelection(GEElement::square, {0, 0}, false));
        board.board.ExtendSelection(GEElement::square, {4, 0}, false);
        ASSERT_TRUE(board.board.OpenSelection(GEElement::square, false));
        Frames(1);
        screen.result.hintsAvailable = 1;
        KES::RandomSeed() = seed;
        screen.UseHint();
        Frames(90);
        EXPECT_FLOAT_EQ(board.GetCompletion(), 6.0f / 15.0f);
        EXPECT_EQ(screen.result.hintsUsed, 1);
        EXPECT_EQ(screen.result.hintsAvailable, screen.result.hintsEarned);  // the one given was used
        EXPECT_EQ(host.player.statistics.GetConst("hint_use").GetInt(), usedBefore + 1);
        EXPECT_EQ(host.hintTrophyCount, static_cast<unsigned>(usedBefore + 1));
    }
}

// The hint's cell is opened by something else while the hint flies: another free picture cell
// takes the hint, and when none is left the hint is given back.
TEST_F(LevelOnBoardTest, AHintWhoseCellWasOpenedInFlightOpensAnotherOrCostsNothing) {
    struct Case {
        const char* what;
        std::vector<KES::KS_POINT> openedBefore;
        KES::KS_POINT openedInFlight;
        bool counted;
    } const cases[] = {
        {"another cell is free", {}, {0, 0}, true},
        {"no other cell is free", {{1, 0}}, {0, 0}, false},
    };
    host.levelXml = gameplay_test::LevelXml({"##...", ".....", ".....", ".....", "....."});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(screen.Start("pack01 lvl01.xml"));
        for (KES::KS_POINT p : c.openedBefore) Open(p.x, p.y, GEElement::square);
        const int usedBefore = host.player.statistics.GetConst("hint_use").GetInt();
        screen.result.hintsAvailable = 2;
        const int earnedBefore = screen.result.hintsEarned;
        screen.hintSpeed = 600.0f;  // a flight of a good second across the screen
        screen.UseHint();
        Frames(2);
        ASSERT_TRUE(screen.inputLocked);  // still flying
        ASSERT_TRUE(board.board.BeginSelection(GEElement::square, c.openedInFlight, true));
        ASSERT_TRUE(board.board.OpenSelection(GEElement::square, true));
        Frames(240);
        EXPECT_FLOAT_EQ(board.GetCompletion(), 1.0f);
        EXPECT_EQ(screen.result.hintsUsed, c.counted ? 1 : 0);
        EXPECT_EQ(screen.result.hintsAvailable,
                  (c.counted ? 1 : 2) + screen.result.hintsEarned - earnedBefore);  // the opened cells earn
        EXPECT_EQ(host.player.statistics.GetConst("hint_use").GetInt(), usedBefore + (c.counted ? 1 : 0));
    }
}

}  // namespace
}  // namespace kes_test
