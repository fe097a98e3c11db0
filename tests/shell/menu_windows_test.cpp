// The title, pack, level, bar and level-card windows on the real game: what they show for given
// progress, hearts and results, and their edge cases.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/format.h"
#include "engine/gui/button.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/image.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "engine/platform/input.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/gameplay/gameplay.h"
#include "game/shell/game.h"
#include "game/shell/window_bars.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_packs.h"
#include "game/shell/window_title.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

// Feeds 64 different random values and collects the tips they pick. Comparing whole sets checks
// two things at once: each index below the count turns up, and nothing outside that range does.
// With no tips the single result must be -1, so a caller has to treat a negative index as "no tip"
// before using it.
TEST(GameStartTip, EveryTipCanBeChosenAndNoneOutside) {
    struct Case {
        std::size_t count;
        std::set<int> expected;
    };
    const Case cases[] = {{0, {-1}}, {1, {0}}, {2, {0, 1}}, {4, {0, 1, 2, 3}}, {6, {0, 1, 2, 3, 4, 5}}};
    for (const Case& c : cases) {
        std::set<int> seen;
        // The unsigned product wraps modulo 2^32, so small consecutive inputs become values
        // scattered over the 32-bit range. The multiplier is odd, so the 64 products are all
        // different; the first one is 0.
        for (std::uint32_t random = 0; random < 64; ++random)
            seen.insert(gcWindow_GameStart::ChooseTip(random * 2654435761u, c.count));
        EXPECT_EQ(seen, c.expected) << c.count << " tips";
    }
}

// No error gives three stars, one error two, two errors one. The case of five errors shows that
// the count stops at one star and does not fall to zero or below.
TEST(GameFinishStars, ThreeTwoOrOneByErrors) {
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 1}, {5, 1}};
    for (const auto& [errors, stars] : cases)
        EXPECT_EQ(gcWindow_GameFinish::StarsFor(errors), stars) << errors;
}

// Fixture for tests that change the profile or pack data directly, call a window's own handler and
// read the widgets back. The helpers find widgets by id, either a number fixed in the window or
// one stored in a property of a pack or level tile.
class MenuWindows : public ShellFixture {
protected:
    // Null when there is no current player, because the cast of a null pointer stays null; a test
    // that has removed the profiles must not use the result.
    gcPlayer* Player() const { return dynamic_cast<gcPlayer*>(Data()->players.GetCurrentPlayer()); }

    std::wstring LabelText(KCWindow* window, int id) const {
        auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(window->gui->root->FindById(id));
        return label ? label->text : L"<none>";
    }

    // The lookup has two steps: the property called key holds a widget id, and that id is searched
    // for in the tile's own widget tree. The tile must already have its gui, which is not checked
    // here.
    static std::wstring ItemText(KCPagesItem& item, const char* key) {
        auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(
            item.gui->root->FindById(item.properties.GetConst(key).GetInt()));
        return label ? label->text : L"<none>";
    }

    // Unlike ItemText this has no fallback: the key must lead to a widget that exists, or the null
    // result is dereferenced.
    static bool ItemVisible(KCPagesItem& item, const char* key) {
        return item.gui->root->FindById(item.properties.GetConst(key).GetInt())->visible != 0;
    }
};

TEST_F(MenuWindows, BarsShowHeartsCountdownMoneyAndStars) {
    ASSERT_TRUE(StartToTitle());
    auto* heart = dynamic_cast<gcWindow_BarHealth*>(Window("Heart"));
    auto* money = dynamic_cast<gcWindow_BarMoney*>(Window("Sumie"));
    ASSERT_NE(heart, nullptr);
    ASSERT_NE(money, nullptr);
    gcPlayer* player = Player();
    ASSERT_NE(player, nullptr);

    const std::wstring idle = Data()->strings.GetWide("heart_txt_full");
    // If the lookup gave back the key itself, the comparisons below could still pass with an
    // untranslated bar, so that is ruled out first.
    ASSERT_NE(idle, L"heart_txt_full");
    EXPECT_EQ(heart->idleText, idle);
    struct Case {
        int hearts;
        double countdown;
        std::wstring refill;
    };
    // Fractions of a second are dropped, not rounded: 75.4 shows 01:15, and 3599.9 stays at 59:59
    // instead of turning into an hour. A countdown of zero or below shows the idle text, even with
    // only 3 hearts.
    const Case cases[] = {{5, 0.0, idle}, {4, 75.4, L"01:15"}, {0, 3599.9, L"59:59"}, {3, -1.0, idle}};
    for (const Case& c : cases) {
        player->health.count = c.hearts;
        player->health.countdown = c.countdown;
        heart->Refresh();
        EXPECT_EQ(LabelText(heart, 1), std::to_wstring(c.hearts));
        EXPECT_EQ(LabelText(heart, 2), c.refill) << c.countdown;
    }

    // Money follows every change of the player's "money" at once; other statistics leave it.
    Game()->ShowPackList();
    RunFrames(2);
    player->statistics.Get("money").SetInt(321);
    // The bar's handler is told the property's name and its new value; the label must be right
    // straight after this call, with no frame run in between.
    Game()->NotifyPlayerPropertyChanged("money", player->statistics.Get("money"));
    EXPECT_EQ(LabelText(money, 2), L"321");
    KCProperty other;
    // A value different from the money: a bar that ignored the property's name would now show 7
    // instead of 321.
    other.SetInt(7);
    Game()->NotifyPlayerPropertyChanged("hint_use", other);
    EXPECT_EQ(LabelText(money, 2), L"321");
    // Stars change only at the next show.
    KCPack& first = Data()->packs.GetPacks(KEPack::ORDINARY).front();
    first.LevelAt(0).GetPropertyMutable("stars").SetInt(2);
    EXPECT_EQ(LabelText(money, 1), L"0");
    money->OnShowBegin();
    EXPECT_EQ(LabelText(money, 1), L"2");
}

TEST_F(MenuWindows, HeartsBarWithoutPlayerKeepsItsLabels) {
    ASSERT_TRUE(StartToTitle());
    auto* heart = dynamic_cast<gcWindow_BarHealth*>(Window("Heart"));
    ASSERT_NE(heart, nullptr);
    // Marker texts that no refresh would write, so finding them unchanged proves that Refresh left
    // both labels alone when it had no player to read.
    heart->heartsLabel->SetText(L"x");
    heart->refillLabel->SetText(L"y");
    for (const std::wstring& name : Data()->players.GetPlayerNames()) Data()->players.RemovePlayer(name);
    heart->Refresh();
    EXPECT_EQ(heart->heartsLabel->text, L"x");
    EXPECT_EQ(heart->refillLabel->text, L"y");
}

TEST_F(MenuWindows, PackTilesShowScoresRequiredStarsAndTheNextPackToPlay) {
    ASSERT_TRUE(StartToTitle());
    auto* packsWindow = dynamic_cast<gcWindow_Pack*>(Window("Packs"));
    ASSERT_NE(packsWindow, nullptr);
    auto& packs = Data()->packs.GetPacks(KEPack::ORDINARY);
    ASSERT_GE(packs.size(), 3u);
    // Two levels with 2 stars and two with 1 make 2 + 2 + 1 + 1 = 6, the left part of the score.
    // The right part is three stars for each level of the pack.
    for (int i = 0; i < 4; ++i) packs[0].LevelAt(i).GetPropertyMutable("stars").SetInt(i < 2 ? 2 : 1);
    packs[0].GetPropertyMutable("is_open").SetBool(true);
    packsWindow->Refresh();
    EXPECT_EQ(ItemText(packs[0], "gui_score"), L"6/" + std::to_wstring(3 * packs[0].LevelCount()));
    EXPECT_TRUE(ItemVisible(packs[0], "gui_open"));
    EXPECT_FALSE(ItemVisible(packs[0], "gui_close"));
    // With the first pack open and the second still closed, the marker sits on the open one; the
    // closed pack shows its required stars instead.
    EXPECT_TRUE(ItemVisible(packs[0], "gui_active"));
    EXPECT_FALSE(ItemVisible(packs[1], "gui_open"));
    EXPECT_TRUE(ItemVisible(packs[1], "gui_close"));
    EXPECT_EQ(ItemText(packs[1], "gui_required"),
              std::to_wstring(packs[1].GetProperty("condition_to_pass").GetInt()));
    EXPECT_FALSE(ItemVisible(packs[1], "gui_active"));

    // With every pack open no tile is marked as the next one.
    for (KCPack& pack : packs) pack.GetPropertyMutable("is_open").SetBool(true);
    packsWindow->Refresh();
    for (KCPack& pack : packs) EXPECT_FALSE(ItemVisible(pack, "gui_active")) << pack.Name();
}

TEST_F(MenuWindows, LevelTilesShowEarnedStarsOnTheRightHalfOfTheirPicture) {
    ASSERT_TRUE(StartToTitle());
    KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
    pack.LevelAt(0).GetPropertyMutable("stars").SetInt(2);
    pack.LevelAt(1).GetPropertyMutable("is_open").SetBool(true);
    // The pack is selected and its progress written before the window is shown, because the level
    // tiles are filled from the selected pack.
    Data()->packs.SelectPack(pack.Name());
    Game()->HideOtherMenuPages("Levels");
    Game()->EnterMenus();
    Windows()->ShowWindow("Levels", true);
    ASSERT_TRUE(WaitForWindow("Levels"));
    KCLevel& level = pack.LevelAt(0);
    // The property holds the id of the first star only; the other two stars use the next two ids,
    // so these ids must stay consecutive in the tile's layout.
    const int first = level.properties.GetConst("gui_star").GetInt();
    for (int i = 0; i < 3; ++i) {
        auto* star = dynamic_cast<KES::KC_GUI_IMAGE*>(level.gui->root->FindById(first + i));
        ASSERT_NE(star, nullptr);
        // The left texture coordinate of the star's quad tells which half of the picture is drawn:
        // 0.5 starts at the right half (earned), 0 at the left. With 2 stars earned, stars 0 and 1
        // give 0.5 and star 2 gives 0.
        const float u = star->animation->Quad()[0].u;
        EXPECT_FLOAT_EQ(u, i < 2 ? 0.5f : 0.0f) << "star " << i;
    }
    EXPECT_EQ(ItemText(level, "gui_number"), L"1");
    // Three tile states follow: level 0 has stars and counts as completed, level 1 is open without
    // stars and is the active one, and level 2 is closed, so its number gives way to the closed
    // picture.
    EXPECT_TRUE(ItemVisible(level, "gui_completed"));
    EXPECT_FALSE(ItemVisible(pack.LevelAt(1), "gui_completed"));
    EXPECT_TRUE(ItemVisible(pack.LevelAt(1), "gui_active"));
    EXPECT_FALSE(ItemVisible(pack.LevelAt(2), "gui_number"));
    EXPECT_TRUE(ItemVisible(pack.LevelAt(2), "gui_close"));
    // The list has two pages: the pager shows.
    EXPECT_TRUE(Window("Levels")->gui->root->FindById(20)->visible);
}

TEST_F(MenuWindows, BuyingALockedPackForItsExactPriceOpensItAndItsFirstLevel) {
    ASSERT_TRUE(StartToTitle());
    auto* packsWindow = dynamic_cast<gcWindow_Pack*>(Window("Packs"));
    KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY)[2];
    const int price = pack.GetProperty("price").GetInt();
    ASSERT_GT(price, 0);

    // One coin short is the nearest refusal: the answer "yes" must open the message about missing
    // money and leave both the balance and the pack as they were.
    Player()->statistics.Get("money").SetInt(price - 1);
    // OnBuyAnswer receives only the answer, so the pack to buy must already be in chosenPack. It
    // is set once for all three answers below, which means a refusal and a "no" must both leave it
    // in place.
    packsWindow->chosenPack = pack.Name();
    packsWindow->OnBuyAnswer(1);
    EXPECT_NE(Windows()->FindOpenWindow("confirm_pack_buy_dont_have_money"), nullptr);
    EXPECT_EQ(Player()->statistics.Get("money").GetInt(), price - 1);
    EXPECT_EQ(pack.GetProperty("is_open").GetInt(), 0);

    // "No" changes nothing.
    Player()->statistics.Get("money").SetInt(price);
    packsWindow->OnBuyAnswer(0);
    EXPECT_EQ(Player()->statistics.Get("money").GetInt(), price);
    EXPECT_NE(pack.GetProperty("is_lock").GetInt(), 0);

    // The balance equals the price, so this is the lowest amount that may buy; it must end at
    // exactly 0.
    packsWindow->OnBuyAnswer(1);
    EXPECT_EQ(Player()->statistics.Get("money").GetInt(), 0);
    EXPECT_EQ(pack.GetProperty("is_lock").GetInt(), 0);
    EXPECT_NE(pack.GetProperty("is_open").GetInt(), 0);
    // The first level has to open together with the pack, or the player would have paid for a pack
    // with nothing to play.
    EXPECT_NE(pack.LevelAt(0).GetProperty("is_open").GetInt(), 0);
    // The test does not refresh the list itself: the purchase has to bring the tile up to date.
    EXPECT_TRUE(ItemVisible(pack, "gui_open"));
}

TEST_F(MenuWindows, ZeroHeartsGreyRestartInAnOrdinaryPackOnly) {
    ASSERT_TRUE(StartToTitle());
    auto* menu = dynamic_cast<gcWindow_GameMenu*>(Window("GP_Menu"));
    ASSERT_NE(menu, nullptr);
    auto* restart =
        dynamic_cast<KES::KC_GUI_BUTTON5*>(menu->gui->root->FindById(gcWindow_GameMenu::ID_RESTART));
    ASSERT_NE(restart, nullptr);
    struct Case {
        const char* pack;
        int hearts;
        bool enabled;
    };
    // The second case also shows that a button greyed by the first is enabled again. The third
    // goes back to 0 hearts, so only the kind of pack can keep restart enabled.
    const Case cases[] = {{"pack01", 0, false}, {"pack01", 1, true}, {"tutorial1", 0, true}};
    for (const Case& c : cases) {
        Data()->packs.SelectPack(c.pack);
        Player()->health.count = c.hearts;
        // The button is set when the menu is shown, so the pack and the hearts must be in place
        // before this call.
        menu->OnShowStarted();
        // The drawn state and the enabled flag are separate fields and have to agree, or the
        // button would look one way and act the other.
        EXPECT_EQ(restart->state == KES::KC_GUI_BUTTON5::DISABLED, !c.enabled) << c.pack << " " << c.hearts;
        EXPECT_EQ(restart->enabled != 0, c.enabled);
    }
}

TEST_F(MenuWindows, ResultCardShowsTheResultImageTimesAndCoins) {
    ASSERT_TRUE(StartToTitle());
    auto* finish = dynamic_cast<gcWindow_GameFinish*>(Window("GP_Finish"));
    ASSERT_NE(finish, nullptr);
    ASSERT_EQ(finish->starImages.size(), 3u);
    KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
    // The card takes its title and best time from the selected level, so one must be selected
    // before Setup.
    Data()->packs.SelectLevel(pack.LevelAt(0).GetProperty("name").GetString());
    Player()->statistics.Get("money").SetInt(90);
    struct Case {
        int errors;
        float time;
        float best;
        int image;
        std::wstring timeText;
        std::wstring bestText;
    };
    // The best time shown is the smaller of the stored one and this run's: 75.9 against 60 gives
    // 01:00, while 3600 against 9999 gives 01:00:00 and not 02:46:39. Hours appear only from 3600
    // seconds on. Image 16 goes with no errors, 15 with one, 14 with two or more.
    const Case cases[] = {{0, 75.9f, 60.0f, 16, L"01:15", L"01:00"},
                          {1, 3600.0f, 9999.0f, 15, L"01:00:00", L"01:00:00"},  // never won before
                          {2, 12.0f, 5.0f, 14, L"00:12", L"00:05"},
                          {5, 12.0f, 5.0f, 14, L"00:12", L"00:05"}};
    for (const Case& c : cases) {
        gsGameplay_Result result;
        result.errorsMade = c.errors;
        result.levelTime = c.time;
        result.hintsUsed = 2;
        result.moneyEarned = 17;
        pack.LevelAt(0).GetPropertyMutable("time").SetFloat(c.best);
        finish->Setup(&result);
        for (int id = 14; id <= 16; ++id)
            EXPECT_EQ(finish->gui->root->FindById(id)->visible != 0, id == c.image)
                << c.errors << " errors, image " << id;
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_TIME), c.timeText);
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_BEST_TIME), c.bestText);
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_ERRORS), std::to_wstring(c.errors));
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_HINTS), L"2");
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_MONEY_EARNED), L"17");
        // The balance is shown as the profile holds it: 90, not 107, since Setup does not add the
        // 17 coins earned.
        EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_MONEY), L"90");
        // Setup leaves the stars hidden even for a perfect result; they come in over later frames.
        for (KES::KC_GUI_IMAGE* star : finish->starImages) EXPECT_FALSE(star->visible);
    }
    // The title is the level's number in the window's own format.
    const std::wstring format = Data()->strings.GetWide("finish_txt_level");
    EXPECT_EQ(LabelText(finish, gcWindow_GameFinish::ID_TITLE),
              KES::FormatWideString(512, format.c_str(), 1u));
}

TEST_F(MenuWindows, BannerGreetsTheProfileAndLightsTheLinkUnderThePointer) {
    ASSERT_TRUE(StartToTitle());
    auto* banner = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(Game()->CreatePlayer(L"Anna"), nullptr);
    Data()->players.SetCurrentPlayer(L"Anna");
    // Changing the current player does not by itself concern the banner here; the refresh is what
    // makes it read the profile again, both now and after the profiles are removed.
    Windows()->RefreshAll();
    EXPECT_EQ(banner->greeting, Data()->strings.GetWide("title_txt_hello_profile"));
    EXPECT_EQ(banner->playerName, L"Anna");
    for (const std::wstring& name : Data()->players.GetPlayerNames()) Data()->players.RemovePlayer(name);
    Windows()->RefreshAll();
    EXPECT_EQ(banner->greeting, Data()->strings.GetWide("title_txt_hello"));
    EXPECT_TRUE(banner->playerName.empty());

    // The link's box: centred on the anchor plus the shift, strict edges.
    const KES::KS_TRANSFORM3 anchor = banner->anchor->GetWorld();
    const int cx = static_cast<int>(anchor.position.x + banner->shift.x);
    // The box's middle lies 0.7 of its half height below the shifted anchor, so cy includes that
    // offset.
    const int cy = static_cast<int>(anchor.position.y + banner->shift.y + 0.7 * banner->linkHalfHeight);
    EXPECT_TRUE(banner->IsOverLink(cx, cy + 10));
    // The casts cut off less than a pixel from cx and less than a pixel from the half width, so a
    // margin of 2 is sure to lie past the edge.
    EXPECT_FALSE(banner->IsOverLink(cx + static_cast<int>(banner->linkHalfWidth) + 2, cy));
    EXPECT_FALSE(banner->IsOverLink(cx, cy - static_cast<int>(banner->linkHalfHeight) - 2));
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    MoveMouse(cx, cy + 10);
    EXPECT_TRUE(banner->LinkHighlighted());
    // The pointer has not moved and is still over the link, so the highlight must be cleared by
    // the focus loss itself.
    banner->OnFocusLost();
    EXPECT_FALSE(banner->LinkHighlighted());
}

TEST_F(MenuWindows, ReplayFromTheResultCardCostsNoHeartLeavingThroughTheMenuDoes) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(Game()->StartLevel("pack01.lvl02"));
    ASSERT_TRUE(WaitForWindow("GP_Start"));
    Window("GP_Start")->Hide(true);
    RunFrames(2);
    // Counted once the level is under way, so the comparisons below measure only what replaying
    // and leaving cost.
    const int hearts = Player()->health.count;
    ASSERT_GT(hearts, 0);

    // The click only opens a question; the replay happens on its "yes". The same holds for leaving
    // through the menu below, where the "yes" takes exactly one heart.
    Window("GP_Finish")->OnClick(gcWindow_GameFinish::ID_REPLAY);
    auto* replay = dynamic_cast<KCWindow_Confirm*>(Window("Confirm_Restart_In_Finish"));
    ASSERT_NE(replay, nullptr);
    replay->OnClick(KCWindow_Confirm::ID_YES);
    EXPECT_EQ(Player()->health.count, hearts);

    Windows()->ShowWindow("GP_Menu", true);
    ASSERT_TRUE(WaitForWindow("GP_Menu"));
    Window("GP_Menu")->OnClick(gcWindow_GameMenu::ID_LEAVE);
    auto* leave = dynamic_cast<KCWindow_Confirm*>(Window("Confirm_Close_Lvl"));
    ASSERT_NE(leave, nullptr);
    leave->OnClick(KCWindow_Confirm::ID_YES);
    EXPECT_EQ(Player()->health.count, hearts - 1);
    ASSERT_TRUE(WaitForWindow("Levels"));
    EXPECT_FALSE(Game()->Gameplay().running);
}

TEST_F(MenuWindows, NextAfterTheLastLevelGoesToThePackOrTutorialList) {
    ASSERT_TRUE(StartToTitle());
    struct Case {
        KEPack::Type type;
        const char* list;
    };
    for (const Case& c : {Case{KEPack::ORDINARY, "Packs"}, Case{KEPack::TUTORIAL, "Tutorial"}}) {
        KCPack& pack = Data()->packs.GetPacks(c.type).front();
        // The last level of the pack is selected, so "next" finds no level after it and has to
        // fall back to the list that fits the pack's type.
        ASSERT_TRUE(
            Data()->packs.SelectLevel(pack.LevelAt(pack.LevelCount() - 1).GetProperty("name").GetString()));
        Window("GP_Finish")->OnClick(gcWindow_GameFinish::ID_NEXT);
        EXPECT_TRUE(WaitForWindow(c.list)) << c.list;
        // Lets the transition end before the next case starts another one.
        EXPECT_TRUE(WaitForWindowGone("Fade_Transition"));
    }
}

TEST_F(MenuWindows, PauseMenuOverALevelThatHasEndedLeavesAtOnce) {
    ASSERT_TRUE(StartToTitle());
    Window("Title")->Hide(true);  // as the level list does, the menus go before the level comes
    ASSERT_TRUE(WaitForWindowGone("Title_Top"));
    ASSERT_TRUE(Game()->StartLevel("pack01.lvl02"));
    ASSERT_TRUE(WaitForWindow("GP_Start"));
    Window("GP_Start")->Hide(true);
    RunFrames(2);
    // A focus loss while the win sequence runs: the menu must not pause, restart or leave it.
    gcGameplay& level = Game()->Gameplay();
    // Set by hand to put the level in its ended state without playing it through.
    level.finished = true;
    Windows()->ShowWindow("GP_Menu", true);
    EXPECT_TRUE(WaitForWindowGone("GP_Menu", 30));
    EXPECT_FALSE(level.paused);

    // Over a running level it stays and pauses it.
    level.finished = false;
    Windows()->ShowWindow("GP_Menu", true);
    EXPECT_TRUE(WaitForWindow("GP_Menu"));
    // A few more frames give the menu time to close itself if it wrongly took this level for an
    // ended one, as it does in the first half.
    RunFrames(5);
    EXPECT_TRUE(IsOpen("GP_Menu"));
    EXPECT_TRUE(level.paused);
}

}  // namespace
