#pragma once
// Steps the shell's scripted tests share: settling animations before a click, the way from the
// title to the pack list, clicks on page items and board cells, and the cells of the running level
// read from its file in the test's copy of Resources.
#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/pack.h"
#include "game/shell/game.h"
#include "shell_fixture.h"

namespace shell_test {

struct LevelCells {
    int columns = 0;
    int rows = 0;
    std::vector<std::pair<int, int>> picture;  // (column, row), in row order
    std::vector<std::pair<int, int>> empty;
};

// The cells of the current level of the current pack; empty when there is none.
inline LevelCells CurrentLevelCells(const gcGameData& data) {
    LevelCells cells;
    const KCPack* pack = data.packs.CurrentPack();
    if (pack == nullptr || pack->currentLevel == nullptr) return cells;
    const std::string path = pack->currentLevel->GetProperty("path").GetString();
    const std::string file =
        TestRoot() + "/Resources/" + path.substr(0, path.find(' ')) + "/" + path.substr(path.find(' ') + 1);
    pugi::xml_document document;
    if (!document.load_file(file.c_str())) return cells;
    const pugi::xml_node level = document.child("level");
    std::sscanf(level.child("settings").attribute("grid").value(), "%d %d", &cells.columns, &cells.rows);
    int index = 0;
    for (const pugi::xml_node c : level.child("gElements").children("c")) {
        const std::pair<int, int> cell(index % cells.columns, index / cells.columns);
        (c.attribute("type").as_int() == 100 ? cells.picture : cells.empty).push_back(cell);
        ++index;
    }
    return cells;
}

class GameSteps : public ShellFixture {
protected:
    gcPlayer* Player() const { return dynamic_cast<gcPlayer*>(Data()->players.GetCurrentPlayer()); }
    int Money() const { return Player()->statistics.GetConst("money").GetInt(); }
    void SetMoney(int money) { Player()->statistics.Get("money").SetInt(money); }

    // Until no open window animates: an animating window keeps clicks from those below it.
    bool Settle() {
        return RunUntil([this] {
            for (const KCWindow* w : Windows()->openWindows)
                if (w->busy) return false;
            return true;
        });
    }

    // Cards bring their buttons in with short fades after the window has shown: a moment more.
    bool Tap(const std::string& window, int id) {
        if (!Settle()) return false;
        RunFrames(15);
        if (!ClickWidget(window, id)) return false;
        RunFrames(2);
        return true;
    }

    // From the title to the pack list (naming the first profile when one is asked for).
    void ToPacks() {
        ASSERT_TRUE(StartToTitle());
        ASSERT_TRUE(Tap("Title", 1));
        ASSERT_TRUE(RunUntil([this] { return IsShown("Players_EditBox") || IsShown("Packs"); }, 600));
        if (IsShown("Players_EditBox")) {
            ASSERT_TRUE(Tap("Players_EditBox", 3));
        }
        ASSERT_TRUE(WaitForWindow("Packs"));
        ASSERT_NE(Player(), nullptr);
    }

    // The first level of the first pack: through the level list to the tutorial question or the
    // start card, whichever comes.
    void OpenFirstLevel() {
        KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
        ClickItem(pack);
        ASSERT_TRUE(WaitForWindow("Levels"));
        ClickItem(pack.LevelAt(0));
        ASSERT_TRUE(RunUntil([this] { return IsShown("GP_Start") || IsShown("GP_Tutorial_Question"); }));
    }

    // Past the tutorial question ("just play") and the start card, into the first level.
    void ToFirstLevel() {
        ASSERT_NO_FATAL_FAILURE(OpenFirstLevel());
        if (IsShown("GP_Tutorial_Question")) {
            ASSERT_TRUE(Tap("GP_Tutorial_Question", 5));
        }
        ASSERT_NO_FATAL_FAILURE(PassStartCard());
    }

    // The start card shown, then its button: the level runs.
    void PassStartCard() {
        ASSERT_TRUE(WaitForWindow("GP_Start"));
        ASSERT_TRUE(Tap("GP_Start", 1));
        ASSERT_TRUE(WaitForWindowGone("GP_Start"));
        ASSERT_TRUE(Game()->Gameplay().running);
    }

    // Once the item has come to rest: a list's items slide in after their window has shown.
    void ClickItem(const KCPagesItem& item) {
        ASSERT_TRUE(Settle());
        ASSERT_TRUE(WaitForStill([&item] {
            const KES::KS_VECTOR3 p = item.transform.GetWorld().position;
            return std::pair{p.x, p.y};
        }));
        const KES::KS_TRANSFORM3 world = item.transform.GetWorld();
        Click(static_cast<int>(world.position.x), static_cast<int>(world.position.y));
        RunFrames(2);
    }

    // The centre of a cell on the screen, as the running board laid it out from its level file;
    // off the screen when the board has no such cell.
    std::pair<int, int> CellCentre(int column, int row) {
        const gcElement* cell = Game()->Board().board.ElementAt({column, row});
        if (cell == nullptr) return {-1, -1};
        return {static_cast<int>(cell->transform.position.x), static_cast<int>(cell->transform.position.y)};
    }

    void ClickCell(const LevelCells& cells, int column, int row, int button = SDL_BUTTON_LEFT) {
        const auto [x, y] = CellCentre(column, row);
        Click(x, y, button);
    }

    // A press on one cell, a move to the other and the release: one selection along a row or column.
    void DragCells(const LevelCells& cells, int c0, int r0, int c1, int r1, int button = SDL_BUTTON_LEFT) {
        const auto [x0, y0] = CellCentre(c0, r0);
        const auto [x1, y1] = CellCentre(c1, r1);
        MoveMouse(x0, y0);
        PressMouse(button);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i) MoveMouse(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        ReleaseMouse(button);
    }
};

}  // namespace shell_test
