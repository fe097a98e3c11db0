// From the title to the board and back, driven only by pushed SDL input at the widgets' places,
// once per language, with a screenshot of every screen.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/gui/gui.h"
#include "engine/gui/editbox_window.h"
#include "engine/gui/line_box.h"
#include "engine/gui/button.h"
#include "engine/gui/gui_object.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/shell/game.h"
#include "game/shell/window_packs.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

class Playthrough : public ShellFixture, public ::testing::WithParamInterface<const char*> {
protected:
    gcPlayer* Player() const { return dynamic_cast<gcPlayer*>(Data()->players.GetCurrentPlayer()); }

    // A window that the pointer enters or leaves keeps that one move from the windows below, as a
    // real pointer's stream of moves would not: two moves, then time for the hover checks.
    void Point(int x, int y) {
        MoveMouse(x - 3, y - 3);
        MoveMouse(x, y);
        RunFrames(8);
    }

    // The centre of a page item on the screen.
    static void ItemCentre(const KCPagesItem& item, int& x, int& y) {
        const KES::KS_TRANSFORM3 world = item.transform.GetWorld();
        x = static_cast<int>(world.position.x);
        y = static_cast<int>(world.position.y);
    }

    void ClickItem(const KCPagesItem& item) {
        int x = 0;
        int y = 0;
        ItemCentre(item, x, y);
        Point(x, y);
        Click(x, y);
    }

    // Buttons are centred on their position (their pivot is half their size).
    bool Tap(const std::string& window, int id) {
        const KES::KC_GUI_OBJECT* widget = Widget(window, id);
        if (widget == nullptr) return false;
        const KES::KS_TRANSFORM3 world = widget->transform->GetWorld();
        Point(static_cast<int>(world.position.x), static_cast<int>(world.position.y));
        Click(static_cast<int>(world.position.x), static_cast<int>(world.position.y));
        RunFrames(2);
        return true;
    }

    // Picture cells of a level file, in row order, as (column, row).
    static std::vector<std::pair<int, int>> PictureCells(const std::string& file, int& columns) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_file(file.c_str()));
        const pugi::xml_node level = document.child("level");
        int rows = 0;
        std::sscanf(level.child("settings").attribute("grid").value(), "%d %d", &columns, &rows);
        std::vector<std::pair<int, int>> cells;
        int index = 0;
        for (pugi::xml_node c : level.child("gElements").children("c")) {
            if (c.attribute("type").as_int() == 100) cells.emplace_back(index % columns, index / columns);
            ++index;
        }
        return cells;
    }

    // A cell's centre on the screen, as the board places it.
    void CellCentre(int columns, int column, int row, int& x, int& y) {
        gcProcess& board = Game()->Board().board;
        const gcElement* cell =
            board.List(GEElementList::all).at(static_cast<std::size_t>(row * columns + column));
        float fx = 0.0f;
        float fy = 0.0f;
        Game()->Board().CellCentre(cell, fx, fy);
        x = static_cast<int>(fx);
        y = static_cast<int>(fy);
    }

    // Through the tutorial question, when it comes, to the start card.
    void PassStartCard(const std::string& shot) {
        ASSERT_TRUE(RunUntil([this] { return IsShown("GP_Start") || IsShown("GP_Tutorial_Question"); }));
        if (IsShown("GP_Tutorial_Question")) {
            ASSERT_TRUE(Tap("GP_Tutorial_Question", 5));
            ASSERT_TRUE(WaitForWindow("GP_Start"));
        }
        RunFrames(40);  // a card queued behind a hiding one may still be on its way in
        if (!shot.empty()) Screenshot(shot);
        ASSERT_TRUE(Tap("GP_Start", 1));
        ASSERT_TRUE(WaitForWindowGone("GP_Start"));
    }

    void SolveCurrentLevel() {
        const KCPack* pack = Data()->packs.CurrentPack();
        ASSERT_NE(pack, nullptr);
        ASSERT_NE(pack->currentLevel, nullptr);
        const std::string path = pack->currentLevel->GetProperty("path").GetString();
        const std::string file = shell_test::TestRoot() + "/Resources/" + path.substr(0, path.find(' ')) +
                                 "/" + path.substr(path.find(' ') + 1);
        int columns = 0;
        for (const auto& [column, row] : PictureCells(file, columns)) {
            int x = 0;
            int y = 0;
            CellCentre(columns, column, row, x, y);
            Click(x, y);
            RunFrames(2);
        }
    }
};

TEST_P(Playthrough, TitleToBoardAndBack) {
    SetLanguage(GetParam());
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(WaitForWindow("Title_Top"));
    Screenshot("10-title");

    // This edition makes a default profile at the first start; without any, Play asks for the
    // first one, offering the default name.
    for (const std::wstring& name : Data()->players.GetPlayerNames()) Data()->players.RemovePlayer(name);
    ASSERT_EQ(Data()->players.GetCurrentPlayer(), nullptr);
    Windows()->RefreshAll();
    ASSERT_TRUE(Tap("Title", 1));
    ASSERT_TRUE(WaitForWindow("Players_EditBox"));
    Screenshot("11-new-profile");
    auto* edit = dynamic_cast<KCWindow_Editbox*>(Window("Players_EditBox"));
    ASSERT_NE(edit, nullptr);
    const std::wstring defaultName = Data()->strings.GetWide("title_txt_hello_default_name");
    EXPECT_EQ(edit->GetText(), defaultName);
    EXPECT_EQ(edit->textBox->maxLength, 20u);
    ASSERT_TRUE(Tap("Players_EditBox", 3));
    ASSERT_TRUE(WaitForWindow("Packs"));
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->name, defaultName);
    EXPECT_TRUE(std::filesystem::exists(App().GetUserFolder() + "players.xml"));
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    Screenshot("12-packs");

    // The first pack's levels.
    auto& packs = Data()->packs.GetPacks(KEPack::ORDINARY);
    ASSERT_GE(packs.size(), 2u);
    ClickItem(packs[0]);
    ASSERT_TRUE(WaitForWindow("Levels"));
    ASSERT_TRUE(WaitForWindow("Level_Title"));
    Screenshot("13-levels");

    // The first level, through the fade, to its start card. A lesson already played keeps the
    // tutorial question away; the question itself belongs to the tutorial's own tests.
    Data()->packs.GetPacks(KEPack::TUTORIAL).front().LevelAt(0).GetPropertyMutable("stars").SetInt(1);
    const int heartsBefore = Player()->health.count;
    ClickItem(packs[0].LevelAt(0));
    PassStartCard("14-start");
    ASSERT_TRUE(Game()->Gameplay().running);
    Screenshot("15-board");

    EXPECT_FALSE(Game()->Gameplay().paused);
    SolveCurrentLevel();
    RunFrames(30);
    Screenshot("15-solved");
    // Trophies earned by the win come first, one card each.
    while (RunUntil([this] { return IsShown("GP_Finish") || IsShown("Trophy_Get"); }) &&
           IsShown("Trophy_Get")) {
        ASSERT_TRUE(Tap("Trophy_Get", 1));
        ASSERT_TRUE(WaitForWindowGone("Trophy_Get"));
    }
    ASSERT_TRUE(WaitForWindow("GP_Finish"));
    RunFrames(90);  // the stars pop in
    Screenshot("16-finish");
    EXPECT_EQ(packs[0].LevelAt(0).GetProperty("stars").GetInt(), 3);
    EXPECT_GT(Player()->statistics.Get("money").GetInt(), 0);

    // Next: the second level; then the pause menu and leaving it, which costs a heart.
    ASSERT_TRUE(Tap("GP_Finish", 1));
    PassStartCard("");
    EXPECT_EQ(Data()->packs.CurrentPack()->currentLevel, &packs[0].LevelAt(1));
    LoseFocus();
    GainFocus();
    ASSERT_TRUE(WaitForWindow("GP_Menu"));
    Screenshot("17-pause");
    ASSERT_TRUE(Tap("GP_Menu", 3));
    ASSERT_TRUE(WaitForWindow("Confirm_Close_Lvl"));
    RunFrames(5);
    Screenshot("18-leave");
    ASSERT_TRUE(Tap("Confirm_Close_Lvl", 3));
    ASSERT_TRUE(WaitForWindow("Levels"));
    EXPECT_EQ(Player()->health.count, heartsBefore - 1);
    RunFrames(5);
    Screenshot("19-levels-again");

    // The hearts bar explains itself on a click and the card leaves again on its own.
    ASSERT_TRUE(Tap("Heart", 6));
    // It starts leaving as soon as it is in, and stays for its hide delay.
    ASSERT_TRUE(RunUntil([this] { return IsOpen("FeedBack_Heart"); }));
    RunFrames(40);
    EXPECT_TRUE(IsOpen("FeedBack_Heart"));
    Screenshot("20-heart-info");
    ASSERT_TRUE(WaitForWindowGone("FeedBack_Heart"));

    // The second pack is locked: too few coins first, then exactly its price.
    ASSERT_TRUE(Tap("Sidebar", 2));
    ASSERT_TRUE(WaitForWindow("Packs"));

    const int price = packs[1].GetProperty("price").GetInt();
    Player()->statistics.Get("money").SetInt(price - 1);
    ClickItem(packs[1]);
    ASSERT_TRUE(WaitForWindow("confirm_pack_buy"));
    ASSERT_TRUE(Tap("confirm_pack_buy", 3));
    ASSERT_TRUE(WaitForWindow("confirm_pack_buy_dont_have_money"));
    RunFrames(5);
    Screenshot("21-no-money");
    ASSERT_TRUE(Tap("confirm_pack_buy_dont_have_money", 3));
    ASSERT_TRUE(WaitForWindowGone("confirm_pack_buy_dont_have_money"));
    EXPECT_EQ(packs[1].GetProperty("is_open").GetInt(), 0);

    Player()->statistics.Get("money").SetInt(price);
    ClickItem(packs[1]);
    ASSERT_TRUE(WaitForWindow("confirm_pack_buy"));
    RunFrames(5);
    Screenshot("22-buy");
    ASSERT_TRUE(Tap("confirm_pack_buy", 3));
    ASSERT_TRUE(WaitForWindowGone("confirm_pack_buy"));
    EXPECT_EQ(Player()->statistics.Get("money").GetInt(), 0);
    EXPECT_NE(packs[1].GetProperty("is_open").GetInt(), 0);
    EXPECT_EQ(packs[1].GetProperty("is_lock").GetInt(), 0);
    EXPECT_NE(packs[1].LevelAt(0).GetProperty("is_open").GetInt(), 0);
    RunFrames(5);
    Screenshot("23-pack-bought");

    // Back to the title.
    ASSERT_TRUE(Tap("Sidebar", 5));
    ASSERT_TRUE(WaitForWindow("Title"));
    ASSERT_TRUE(WaitForWindow("Title_Top"));
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    Screenshot("24-title-again");
    EXPECT_FALSE(IsOpen("Sidebar"));
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Languages, Playthrough, ::testing::Values("en", "ru"));

}  // namespace
