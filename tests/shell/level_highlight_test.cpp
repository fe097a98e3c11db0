// The row and column bars over the board of the real game, driven by pushed SDL input: a level
// starts without the bars of the level before, and they come back with the pointer over a cell.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/platform/input.h"
#include "game/gameplay/ambient.h"
#include "game/shell/game.h"
#include "game/shell/window_ingame.h"
#include "game_steps.h"

namespace {

using shell_test::Image;

class LevelHighlight : public shell_test::GameSteps {
protected:
    const gsAmbient_Highlight* Highlight() {
        auto* panel = dynamic_cast<gcGamePanel*>(Game()->Board().Panel());
        return panel ? &panel->ambient.highlight : nullptr;
    }

    // The first level open, its bars standing at its first cell under the pointer.
    void HoverTheFirstCell(const gsAmbient_Highlight*& highlight) {
        ASSERT_NO_FATAL_FAILURE(ToPacks());
        ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
        highlight = Highlight();
        ASSERT_NE(highlight, nullptr);
        const auto [x, y] = CellCentre(0, 0);
        MoveMouse(x - 1, y);
        MoveMouse(x, y);
        RunFrames(2);
        ASSERT_TRUE(highlight->shown);
    }

    // Pixels that differ between two frames along the row at y and the column at x, over the
    // board, away from the pointer (the game draws its own) at the given places.
    int CrossDifferences(const Image& a, const Image& b, int x, int y,
                         const std::vector<std::pair<int, int>>& pointers) {
        const gsProcess_Settings& s = Game()->Board().settings;
        const int left = static_cast<int>(s.boardOrigin.x), top = static_cast<int>(s.boardOrigin.y);
        std::vector<std::pair<int, int>> points;
        for (int px = left; px < left + s.boardSize.x; ++px) points.emplace_back(px, y);
        for (int py = top; py < top + s.boardSize.y; ++py) points.emplace_back(x, py);
        int differences = 0;
        for (const auto& [px, py] : points) {
            bool nearPointer = false;
            for (const auto& [cx, cy] : pointers)
                nearPointer = nearPointer || (px > cx - 8 && px < cx + 48 && py > cy - 8 && py < cy + 48);
            if (nearPointer) continue;
            const shell_test::Pixel p = a.At(px, py), q = b.At(px, py);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 24) ++differences;
        }
        return differences;
    }
};

TEST_F(LevelHighlight, TheNextLevelStartsWithoutTheBarsOfTheLast) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const gsAmbient_Highlight* highlight = Highlight();
    ASSERT_NE(highlight, nullptr);

    // The level won with the pointer resting on its last picture cell: the bars stand there.
    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_FALSE(cells.picture.empty());
    for (const auto& [column, row] : cells.picture) ClickCell(cells, column, row);
    const auto [lastColumn, lastRow] = cells.picture.back();
    const auto [x, y] = CellCentre(lastColumn, lastRow);
    ASSERT_TRUE(highlight->shown);
    EXPECT_EQ(static_cast<int>(highlight->rowBar.transform->position.y), y);

    while (RunUntil([this] { return IsShown("GP_Finish") || IsShown("Trophy_Get"); }) &&
           IsShown("Trophy_Get")) {
        ASSERT_TRUE(Tap("Trophy_Get", 1));
        ASSERT_TRUE(WaitForWindowGone("Trophy_Get"));
    }
    ASSERT_TRUE(WaitForWindow("GP_Finish"));
    RunFrames(90);  // the stars pop in before the buttons answer
    ASSERT_TRUE(Tap("GP_Finish", 1));
    ASSERT_NO_FATAL_FAILURE(PassStartCard());
    ASSERT_EQ(Data()->packs.CurrentPack()->currentLevel, &Data()->packs.CurrentPack()->LevelAt(1));
    EXPECT_FALSE(highlight->shown);
    const std::pair<int, int> startPointer(KES::g_Mouse->x, KES::g_Mouse->y);
    const Image atStart = CaptureFrame();
    Screenshot("86-next-level-start");

    // The same cell of the new board under the pointer: its bars; off the board: none.
    ASSERT_EQ(CellCentre(lastColumn, lastRow), std::make_pair(x, y));  // the same geometry
    MoveMouse(x - 1, y);
    MoveMouse(x, y);
    RunFrames(2);
    EXPECT_TRUE(highlight->shown);
    const Image hovered = CaptureFrame();
    MoveMouse(1000, 740);
    RunFrames(2);
    EXPECT_FALSE(highlight->shown);
    const Image none = CaptureFrame();

    EXPECT_GT(CrossDifferences(hovered, none, x, y, {{x, y}, {1000, 740}}), 100) << "the bars are not seen";
    EXPECT_EQ(CrossDifferences(atStart, none, x, y, {startPointer, {1000, 740}}), 0) << "bars at the start";
    Quit();
}

// A window that pauses the level keeps the pointer's moves from the board: when the pointer has
// left the board for the window's buttons, the bars go with the window, not at the next move.
TEST_F(LevelHighlight, TheBarsGoWithAWindowClosedOffTheBoard) {
    const gsAmbient_Highlight* highlight = nullptr;
    ASSERT_NO_FATAL_FAILURE(HoverTheFirstCell(highlight));

    LoseFocus();
    GainFocus();
    ASSERT_TRUE(WaitForWindow("GP_Menu"));
    ASSERT_TRUE(Tap("GP_Menu", gcWindow_GameMenu::ID_RESUME));
    ASSERT_TRUE(WaitForWindowGone("GP_Menu"));
    ASSERT_FALSE(Game()->Gameplay().paused);
    ASSERT_FALSE(Game()->Board().IsPointOverBoard(static_cast<float>(KES::g_Mouse->x),
                                                  static_cast<float>(KES::g_Mouse->y)))
        << "the menu's button lies over the board";
    RunFrames(2);
    EXPECT_FALSE(highlight->shown);
}

// The same while the pointer crosses the board: the bars stand at the cell it rests on when the
// level goes on, not at the cell it left when the level paused.
TEST_F(LevelHighlight, TheBarsFollowAPointerThatMovedWhileTheLevelWasPaused) {
    const gsAmbient_Highlight* highlight = nullptr;
    ASSERT_NO_FATAL_FAILURE(HoverTheFirstCell(highlight));
    const float firstRow = highlight->rowBar.transform->position.y;

    gcGameplay& gameplay = Game()->Gameplay();
    gameplay.Pause();
    const auto [x2, y2] = CellCentre(2, 2);
    MoveMouse(x2, y2);
    RunFrames(2);
    ASSERT_EQ(highlight->rowBar.transform->position.y, firstRow) << "a paused level followed the pointer";
    gameplay.Resume();
    RunFrames(2);
    ASSERT_TRUE(highlight->shown);
    EXPECT_EQ(static_cast<int>(highlight->rowBar.transform->position.y), y2);
    EXPECT_EQ(static_cast<int>(highlight->columnBar.transform->position.x), x2);
    Quit();
}

}  // namespace
