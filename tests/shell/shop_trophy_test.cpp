// The shop, the offer wall and the trophy windows on the real game, driven by pushed SDL input:
// every purchase with its price and effect and its refusal, the trophy cards of a played level one
// after another, and the trophy room; with a screenshot of each window in both languages.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/string_utils.h"
#include "engine/gui/button.h"
#include "engine/gui/gui.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/trophy.h"
#include "game/shell/game.h"
#include "engine/core/time.h"
#include "game/shell/window_bars.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_packs.h"
#include "game/shell/window_shop.h"
#include "game/shell/window_trophy.h"
#include "game_steps.h"
#include "shell_fixture.h"

namespace {

class ShopSteps : public shell_test::GameSteps {
protected:
    gcWindow_Shop* Shop() const { return dynamic_cast<gcWindow_Shop*>(Window("Shop")); }

    gcPagesItem_Shop* Row(const std::string& type) const {
        for (KCPagesItem* item : Shop()->pages.items)
            if (auto* row = dynamic_cast<gcPagesItem_Shop*>(item); row && row->type == type) return row;
        return nullptr;
    }

    static KES::KC_GUI_BUTTON5* BuyButton(const gcPagesItem_Shop* row) {
        return dynamic_cast<KES::KC_GUI_BUTTON5*>(row->gui->root->FindById(1));
    }

    static bool Buyable(const gcPagesItem_Shop* row) {
        const KES::KC_GUI_BUTTON5* button = BuyButton(row);
        return button != nullptr && button->visible && button->state != KES::KC_GUI_BUTTON5::DISABLED;
    }

    void ClickBuy(const gcPagesItem_Shop* row) {
        ASSERT_TRUE(Settle());
        const KES::KS_TRANSFORM3 world = BuyButton(row)->transform->GetWorld();
        Click(static_cast<int>(world.position.x), static_cast<int>(world.position.y));
        RunFrames(2);
    }

    std::wstring LabelText(const std::string& window, int id) const {
        const auto* label = dynamic_cast<const KES::KC_GUI_WLABEL*>(Widget(window, id));
        return label ? label->text : L"<none>";
    }
};

class ShopTrophies : public ShopSteps, public ::testing::WithParamInterface<const char*> {};

class TrophyCards : public shell_test::GameSteps {};

TEST_P(ShopTrophies, MenuShopSellsEachItemForItsPrice) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    SetMoney(300);
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_SHOP));
    ASSERT_TRUE(WaitForWindow("Shop"));
    RunFrames(3);
    Screenshot("60-shop");
    EXPECT_EQ(LabelText("Shop", 2), L"300");

    // Outside a level only what can be used there is for sale.
    EXPECT_FALSE(Buyable(Row("refill_hint")));
    EXPECT_FALSE(Buyable(Row("secondchance")));
    EXPECT_FALSE(Buyable(Row("life_refill")));  // every heart is there
    EXPECT_TRUE(Buyable(Row("error")));
    EXPECT_TRUE(Buyable(Row("life")));

    // Error slots: 100 coins for 4 errors; the row moves on to the next tier at once.
    const int errors = Player()->GetItemCount("error");
    ClickBuy(Row("error"));
    EXPECT_EQ(Money(), 200);
    EXPECT_EQ(Player()->GetItemCount("error"), errors + 1);
    EXPECT_EQ(LabelText("Shop", 2), L"200");
    EXPECT_EQ(Row("error")->price, 200);
    EXPECT_TRUE(Buyable(Row("error")));

    // A heart jar costs 250: refused with 200, nothing changes.
    const int life = Player()->GetItemCount("life");
    EXPECT_FALSE(Buyable(Row("life")));
    ClickBuy(Row("life"));
    EXPECT_EQ(Money(), 200);
    EXPECT_EQ(Player()->GetItemCount("life"), life);

    // With the coins it is bought: the jar grows and comes with its heart.
    SetMoney(250);
    ASSERT_EQ(Player()->health.count, life);
    ASSERT_TRUE(Buyable(Row("life")));
    ClickBuy(Row("life"));
    EXPECT_EQ(Money(), 0);
    EXPECT_EQ(Player()->GetItemCount("life"), life + 1);
    EXPECT_EQ(Player()->health.count, life + 1);

    // The largest jar earns the hearts trophy with its bonus; then the row is sold out.
    SetMoney(1000);
    ClickBuy(Row("life"));
    ASSERT_EQ(Player()->GetItemCount("life"), life + 2);
    ClickBuy(Row("life"));
    ASSERT_EQ(Player()->GetItemCount("life"), 8);
    const KES::G_TROPHY* lives = Data()->trophies.FindTrophy("achievements_txt_lives01_buy_name");
    ASSERT_NE(lives, nullptr);
    EXPECT_TRUE(lives->unlocked);
    EXPECT_EQ(Money(), 1000 - 400 - 600 + lives->bonus);
    ASSERT_TRUE(WaitForWindow("Trophy_Get"));
    ASSERT_TRUE(Tap("Trophy_Get", 1));
    ASSERT_TRUE(WaitForWindowGone("Trophy_Get"));
    EXPECT_FALSE(Row("life")->available);
    EXPECT_FALSE(BuyButton(Row("life"))->visible);
    EXPECT_TRUE(Row("life")->gui->root->FindById(6)->visible);  // the sold-out marker

    // The heart refill gives back the hearts it is paid for.
    Player()->health.LoseHeart();
    Player()->health.LoseHeart();
    SetMoney(100);
    ASSERT_TRUE(Buyable(Row("life_refill")));
    ClickBuy(Row("life_refill"));
    EXPECT_EQ(Money(), 20);
    EXPECT_EQ(Player()->health.count, Player()->health.GetMaximum());
    EXPECT_FALSE(Buyable(Row("life_refill")));

    // A gameplay-only item clicked in the menus is not sold.
    SetMoney(100);
    ClickBuy(Row("refill_hint"));
    EXPECT_EQ(Money(), 100);
    EXPECT_EQ(Player()->GetItemCount("refill_hint"), 0);

    // The offer wall: no network on this computer, so nothing to take.
    ASSERT_TRUE(Tap("Shop", 9));
    ASSERT_TRUE(WaitForWindow("Offerwall"));
    Screenshot("63-offerwall");
    const auto* offer = dynamic_cast<const KES::KC_GUI_BUTTON5*>(Widget("Offerwall", 3));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->state, KES::KC_GUI_BUTTON5::DISABLED);
    ASSERT_TRUE(Tap("Offerwall", 1));
    ASSERT_TRUE(WaitForWindowGone("Offerwall"));

    ASSERT_TRUE(Tap("Shop", 1));
    ASSERT_TRUE(WaitForWindowGone("Shop"));
    Quit();
}

TEST_P(ShopTrophies, LevelShopSellsHintsAndSecondChance) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    gcGameplay& level = Game()->Gameplay();

    // The hints are used up: the store button takes the hint button's place.
    level.result.hintsAvailable = 0;
    level.controls.SetHintCount(0);
    RunFrames(40);
    SetMoney(300);
    Click(100, 640);
    RunFrames(2);
    ASSERT_TRUE(WaitForWindow("Shop"));
    EXPECT_TRUE(level.paused);
    RunFrames(3);
    Screenshot("61-shop-in-level");

    EXPECT_TRUE(Buyable(Row("refill_hint")));
    EXPECT_FALSE(Buyable(Row("secondchance")));  // no error made yet
    ClickBuy(Row("refill_hint"));
    EXPECT_EQ(Money(), 260);
    EXPECT_EQ(level.result.hintsAvailable, 4);
    EXPECT_FALSE(Buyable(Row("refill_hint")));
    // The paused level ticks no control: the hint button stands at its place at once, not a
    // button-height low over the reset button until the shop closes.
    const gcControl_ButtonHint& hint = level.controls.Hint();
    const KES::KS_VECTOR3 hintAt = hint.button.transform->GetWorld().position;
    EXPECT_FLOAT_EQ(hint.button.transform->position.y, hint.shownY);
    const KES::G_SPRITE& reset = level.controls.ResetSelection().sprite;
    const KES::KS_TRANSFORM3 resetWorld = reset.transform->GetWorld();
    const float resetTop = resetWorld.position.y - resetWorld.pivot.y;
    const float resetLeft = resetWorld.position.x - resetWorld.pivot.x;
    const bool overlap = hintAt.y + hint.button.height / 2.0f > resetTop &&
                         hintAt.y - hint.button.height / 2.0f < resetTop + reset.height &&
                         hintAt.x + hint.button.width / 2.0f > resetLeft &&
                         hintAt.x - hint.button.width / 2.0f < resetLeft + reset.width;
    EXPECT_FALSE(overlap) << "hint button at " << hintAt.x << "," << hintAt.y;

    // More error slots count in the running level at once.
    ClickBuy(Row("error"));
    EXPECT_EQ(Money(), 160);
    EXPECT_EQ(level.levelRules.errorsAllowed, Player()->GetItemCount("error"));

    // A second chance clears the errors made.
    level.result.errorsMade = 2;
    Shop()->Refresh();
    ASSERT_TRUE(Buyable(Row("secondchance")));
    ClickBuy(Row("secondchance"));
    EXPECT_EQ(Money(), 100);
    EXPECT_EQ(level.result.errorsMade, 0);

    ASSERT_TRUE(Tap("Shop", 1));
    ASSERT_TRUE(WaitForWindowGone("Shop"));
    EXPECT_FALSE(level.paused);
    EXPECT_EQ(Player()->GetItemCount("refill_hint"), 0);  // the refill was for this level only

    // From the pause menu the shop leaves the level paused when it closes.
    LoseFocus();
    GainFocus();
    ASSERT_TRUE(WaitForWindow("GP_Menu"));
    ASSERT_TRUE(Tap("GP_Menu", gcWindow_GameMenu::ID_SHOP));
    ASSERT_TRUE(WaitForWindow("Shop"));
    ASSERT_TRUE(Tap("Shop", 1));
    ASSERT_TRUE(WaitForWindowGone("Shop"));
    EXPECT_TRUE(level.paused);
    Quit();
}

TEST_P(ShopTrophies, LevelTrophiesShowOneAfterAnotherAndFillTheRoom) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    // Close to the first savings trophy; a quick win also earns the fast-solver trophy.
    SetMoney(495);
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const int before = Money();

    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_FALSE(cells.picture.empty());
    for (const auto& [column, row] : cells.picture) ClickCell(cells, column, row);

    KCTrophyManager& trophies = Data()->trophies;
    const KES::G_TROPHY* fast = trophies.FindTrophy("achievements_txt_intime01_name");
    const KES::G_TROPHY* saver = trophies.FindTrophy("achievements_txt_currency01_name");
    ASSERT_TRUE(WaitForWindow("Trophy_Get"));
    const int earned = Game()->Gameplay().result.moneyEarned;
    EXPECT_TRUE(fast->unlocked);
    EXPECT_TRUE(saver->unlocked);
    EXPECT_EQ(Money(), before + earned + fast->bonus + saver->bonus);

    auto* card = dynamic_cast<gcWindow_TrophyGet*>(Window("Trophy_Get"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->titleText, Data()->strings.GetWide(fast->name));
    EXPECT_EQ(LabelText("Trophy_Get", 3), L"+" + std::to_wstring(fast->bonus));
    EXPECT_TRUE(Game()->Gameplay().paused);
    RunFrames(5);
    Screenshot("62-trophy-card");

    // The second card follows the first; the finish card comes after both.
    ASSERT_TRUE(Tap("Trophy_Get", 1));
    ASSERT_TRUE(RunUntil(
        [&] { return IsShown("Trophy_Get") && card->titleText == Data()->strings.GetWide(saver->name); }));
    EXPECT_FALSE(IsOpen("GP_Finish"));
    EXPECT_EQ(LabelText("Trophy_Get", 3), L"+" + std::to_wstring(saver->bonus));
    ASSERT_TRUE(Tap("Trophy_Get", 1));
    ASSERT_TRUE(WaitForWindow("GP_Finish"));

    // The trophy room: both cups in colour with their bonus, the others grey.
    ASSERT_TRUE(Tap("GP_Finish", 3));
    ASSERT_TRUE(WaitForWindow("Levels"));
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_TROPHIES));
    ASSERT_TRUE(WaitForWindow("Trophy"));
    RunFrames(5);
    auto* room = dynamic_cast<gcWindow_Trophy*>(Window("Trophy"));
    ASSERT_NE(room, nullptr);
    ASSERT_EQ(room->pages.items.size(), trophies.Trophies().size());
    for (KCPagesItem* item : room->pages.items) {
        auto* row = dynamic_cast<gcPagesItem_Trophy*>(item);
        ASSERT_NE(row, nullptr);
        const KES::G_TROPHY* trophy = row->Trophy();
        ASSERT_NE(trophy, nullptr);
        EXPECT_EQ(row->gui->root->FindById(1)->visible != 0, trophy->unlocked) << trophy->name;
        EXPECT_EQ(row->gui->root->FindById(0)->visible != 0, !trophy->unlocked) << trophy->name;
        const auto* bonus = dynamic_cast<const KES::KC_GUI_WLABEL*>(row->gui->root->FindById(4));
        EXPECT_EQ(bonus->text, std::to_wstring(trophy->bonus));
    }
    Screenshot("64-trophy-room");

    // The pager's next button turns to the page with the two new cups.
    const KES::KS_TRANSFORM3 pager = Widget("Trophy", 5)->transform->GetWorld();
    for (int i = 0; i < 2; ++i) {
        Click(static_cast<int>(pager.position.x) + 130, static_cast<int>(pager.position.y));
        RunFrames(60);
    }
    EXPECT_EQ(room->pages.currentPage, 2u);
    Screenshot("64-trophy-room-page3");

    // An unlock while the room is open turns its row to colour at once, and only that row.
    gcPagesItem_Trophy* hintsRow = nullptr;
    for (KCPagesItem* item : room->pages.items)
        if (auto* row = dynamic_cast<gcPagesItem_Trophy*>(item);
            row->Trophy()->name == "achievements_txt_hints01_name")
            hintsRow = row;
    ASSERT_NE(hintsRow, nullptr);
    KES::G_TROPHY::VALUE uses;
    uses.u = 10;
    ASSERT_TRUE(trophies.UpdateTrophy("achievements_txt_hints01_name", uses));
    EXPECT_TRUE(hintsRow->gui->root->FindById(1)->visible);
    EXPECT_FALSE(hintsRow->gui->root->FindById(0)->visible);
    Quit();
}

TEST_P(ShopTrophies, LostLevelOffersASecondChance) {
    SetLanguage(GetParam());
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    const int allowed = Player()->GetItemCount("error");
    ASSERT_GE(static_cast<int>(cells.empty.size()), allowed);
    for (int i = 0; i < allowed; ++i) ClickCell(cells, cells.empty[i].first, cells.empty[i].second);
    ASSERT_TRUE(WaitForWindow("Confirm_SecondChance"));
    Screenshot("84-second-chance");
    ASSERT_TRUE(Tap("Confirm_SecondChance", 4));  // keep playing, the errors cleared
    ASSERT_TRUE(WaitForWindowGone("Confirm_SecondChance"));
    RunFrames(2);
    EXPECT_TRUE(Game()->Gameplay().running);
    EXPECT_FALSE(Game()->Gameplay().finished);
    EXPECT_EQ(Game()->Gameplay().result.errorsMade, 0);
    Quit();
}

// Three awards in a row outside a level: the first card at once, then the most recent one, then
// the ones between; each card's bonus, and no level to resume. The third bonus carries the most
// money past the first money trophy's mark, which is awarded with it.
TEST_F(TrophyCards, AwardsInARowShowFirstThenNewestFirst) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    auto* card = dynamic_cast<gcWindow_TrophyGet*>(Window("Trophy_Get"));
    ASSERT_NE(card, nullptr);
    const std::vector<std::string> names = {"achievements_txt_stars01_name", "achievements_txt_stars02_name",
                                            "achievements_txt_stars03_name"};
    const char* const money = "achievements_txt_currency01_name";  // 500 coins at the most
    ASSERT_EQ(Money(), 0);
    int bonuses = 0;
    for (const std::string& name : names) {
        Game()->AwardTrophy(name);
        bonuses += Data()->trophies.FindTrophy(name)->bonus;
    }
    ASSERT_GE(bonuses, 500);
    EXPECT_TRUE(Data()->trophies.FindTrophy(money)->unlocked);
    EXPECT_EQ(Money(), bonuses + Data()->trophies.FindTrophy(money)->bonus);
    std::vector<std::wstring> shown;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(WaitForWindow("Trophy_Get"));
        shown.push_back(card->titleText);
        ASSERT_TRUE(Tap("Trophy_Get", 1));
        ASSERT_TRUE(RunUntil([&] {
            return !IsOpen("Trophy_Get") || (IsShown("Trophy_Get") && card->titleText != shown.back());
        }));
    }
    ASSERT_TRUE(WaitForWindowGone("Trophy_Get"));
    const std::vector<std::wstring> expected = {
        Data()->strings.GetWide(names[0]), Data()->strings.GetWide(money), Data()->strings.GetWide(names[2]),
        Data()->strings.GetWide(names[1])};
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(Game()->Gameplay().running);
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Languages, ShopTrophies, ::testing::Values("en", "ru"));

// --- the heart jar ---

// The wall clock of the hearts follows the game's own fake clock, so that hearts come back as the
// frames run; skipped seconds stand for time spent in the background.
std::int64_t g_SkippedSeconds = 0;
std::int64_t JarClock() {
    return 1'800'000'000 + g_SkippedSeconds + KES::timeGetTime() / 1000;
}

struct JarCase {
    const char* name;
    int hearts;           // of 5 when the jar is bought
    std::int64_t period;  // seconds to refill one heart
    // A long period passes in the background, with the game closed and started again after the
    // purchase; a short one passes while the game runs.
    bool background;
};

void PrintTo(const JarCase& c, std::ostream* out) {
    *out << c.name;
}

class HeartJar : public ShopSteps, public ::testing::WithParamInterface<JarCase> {
protected:
    void SetUp() override {
        ShopSteps::SetUp();
        g_SkippedSeconds = 0;
        KES::SetWallClockSource(&JarClock);
    }
    void TearDown() override {
        ShopSteps::TearDown();
        KES::SetWallClockSource(nullptr);
    }

    int Hearts() const { return Player()->health.count; }
    bool PanelSaysFull() const {
        return LabelText("Heart", gcWindow_BarHealth::ID_REFILL) == Data()->strings.GetWide("heart_txt_full");
    }

    // The panel takes up to a second to show a change.
    void ExpectPanel(const std::string& when) {
        RunFrames(61);
        EXPECT_EQ(LabelText("Heart", gcWindow_BarHealth::ID_HEARTS), std::to_wstring(Hearts())) << when;
        EXPECT_EQ(PanelSaysFull(), Hearts() == 6) << when;
    }
};

// Bought with every heart there or with some missing, the jar comes with its heart; the missing
// ones come back one by one, each a period after the one before it, up to the last slot.
TEST_P(HeartJar, ComesWithItsHeartAndTheOthersRefillOneByOne) {
    const JarCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    gsPlayer_Health& health = Player()->health;
    Player()->SetItemCount("life", 5);
    health.period = c.period;
    health.count = 5;
    health.lossTimes.clear();
    health.UpdateRefill();
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_SHOP));
    ASSERT_TRUE(WaitForWindow("Shop"));

    const std::int64_t lost = KES::WallClockSeconds();
    for (int i = 0; i < 5 - c.hearts; ++i) ASSERT_TRUE(health.LoseHeart());
    ASSERT_EQ(Hearts(), c.hearts);
    SetMoney(250);
    Shop()->Refresh();
    ASSERT_TRUE(Buyable(Row("life")));
    ClickBuy(Row("life"));
    ASSERT_EQ(Player()->GetItemCount("life"), 6);
    const int bought = c.hearts == 5 ? 6 : c.hearts + 1;
    EXPECT_EQ(Hearts(), bought);
    EXPECT_EQ(Row("life_refill")->CanUseNow(), bought < 6) << "the refill sells while a heart is missing";
    ASSERT_TRUE(Tap("Shop", 1));
    ASSERT_TRUE(WaitForWindowGone("Shop"));
    ExpectPanel("after the purchase");
    ASSERT_LT(KES::WallClockSeconds(), lost + c.period) << "no heart came back yet";

    // Each heart that comes back: (count, when, in seconds from the loss).
    std::vector<std::pair<int, std::int64_t>> expected;
    for (int count = bought + 1; count <= 6; ++count)
        expected.emplace_back(count, c.period * (count - bought));
    std::vector<std::pair<int, std::int64_t>> came;
    if (c.background) {
        Quit();
        ASSERT_NO_FATAL_FAILURE(ToPacks());
        ASSERT_EQ(Player()->GetItemCount("life"), 6);
        EXPECT_EQ(Hearts(), bought);
        ExpectPanel("after the restart");
        for (int count = bought + 1; count <= 6; ++count) {
            LoseFocus();
            g_SkippedSeconds += c.period;
            GainFocus();
            came.emplace_back(Hearts(), c.period * (count - bought));
            ExpectPanel("after " + std::to_string(count - bought) + " periods");
        }
    } else {
        // Frame by frame: no heart comes in the same second as another, and the panel says all is
        // full only when it is.
        const std::int64_t end = lost + c.period * (6 - bought + 1);
        while (KES::WallClockSeconds() < end) {
            const int before = Hearts();
            RunFrames(1);
            if (Hearts() != before) came.emplace_back(Hearts(), KES::WallClockSeconds() - lost);
            if (PanelSaysFull()) {
                ASSERT_EQ(Hearts(), 6) << "all full at " << KES::WallClockSeconds() - lost << " s";
            }
        }
        // Frame time and whole wall-clock seconds may part by a second.
        ASSERT_EQ(came.size(), expected.size());
        for (std::size_t i = 0; i < came.size(); ++i) {
            if (std::abs(came[i].second - expected[i].second) <= 1) came[i].second = expected[i].second;
        }
    }
    EXPECT_EQ(came, expected);
    EXPECT_EQ(Hearts(), 6);
    EXPECT_FALSE(Player()->health.refillRunning);
    ExpectPanel("after the refill");
    Quit();
}

INSTANTIATE_TEST_SUITE_P(Hearts, HeartJar,
                         ::testing::Values(JarCase{"FullTenSeconds", 5, 10, false},
                                           JarCase{"ThreeTenSeconds", 3, 10, false},
                                           JarCase{"NoneTenSeconds", 0, 10, false},
                                           JarCase{"FullHalfHourRestarted", 5, 1800, true},
                                           JarCase{"ThreeHalfHourRestarted", 3, 1800, true},
                                           JarCase{"NoneHalfHourRestarted", 0, 1800, true}),
                         [](const ::testing::TestParamInfo<JarCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
