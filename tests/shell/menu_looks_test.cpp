// What the menu pages and badges look like for progress a saved file can hold: numbers far larger
// than play gives stay whole inside their badges, pack scores inside their tiles, the tutorial pack
// shows as the open pack it is, and each side bar row (icon and word) is one button. Checked from
// the pixels the real game draws, in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/format.h"
#include "engine/graphics/font.h"
#include "engine/gui/button.h"
#include "engine/gui/label.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/game_player.h"
#include "game/data/pack.h"
#include "game/gameplay/gameplay.h"
#include "game/shell/game.h"
#include "game/shell/window_bars.h"
#include "game/shell/window_helpers.h"
#include "game/shell/window_ingame.h"
#include "game/shell/window_packs.h"
#include "game/shell/window_shop.h"
#include "game/shell/window_title.h"
#include "game_steps.h"

namespace {

using shell_test::Image;
using shell_test::Rect;

// The box of the pixels that differ between two frames inside a region; nothing when none do.
std::optional<Rect> ChangedPixels(const Image& a, const Image& b, const Rect& region) {
    int left = a.width, top = a.height, right = -1, bottom = -1;
    const int x0 = std::max(0, static_cast<int>(region.x)), y0 = std::max(0, static_cast<int>(region.y));
    const int x1 = std::min(a.width, static_cast<int>(region.x + region.width));
    const int y1 = std::min(a.height, static_cast<int>(region.y + region.height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const shell_test::Pixel p = a.At(x, y), q = b.At(x, y);
            if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 24) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    if (right < 0) return std::nullopt;
    return Rect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right - left + 1),
                static_cast<float>(bottom - top + 1)};
}

bool Inside(const Rect& inner, const Rect& outer) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

Rect Grown(const Rect& r, float by) {
    return Rect{r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by};
}

std::string Describe(const Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ") " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

class MenuLooks : public shell_test::GameSteps, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        GameSteps::SetUp();
        SetLanguage(GetParam());
    }

    // What the widget draws: the pixels that change when it is hidden, searched for in a region
    // around it.
    std::optional<Rect> DrawnBox(KES::KC_GUI_OBJECT* widget, const Rect& region) {
        const Image shown = CaptureFrame();
        widget->SetVisible(false);
        const Image hidden = CaptureFrame();
        widget->SetVisible(true);
        return ChangedPixels(shown, hidden, region);
    }

    // The number's pixels lie inside its badge.
    void ExpectWithin(KES::KC_GUI_OBJECT* number, const Rect& badge, const std::string& what) {
        const std::optional<Rect> drawn = DrawnBox(number, Grown(badge, 48.0f));
        ASSERT_TRUE(drawn.has_value()) << what << " draws nothing";
        EXPECT_TRUE(Inside(*drawn, badge))
            << what << " drawn at " << Describe(*drawn) << ", badge " << Describe(badge);
    }

    static KES::KC_GUI_OBJECT* ItemWidget(KCPagesItem& item, const char* key) {
        return item.gui->root->FindById(item.properties.GetConst(key).GetInt());
    }
    static bool ItemVisible(KCPagesItem& item, const char* key) {
        const KES::KC_GUI_OBJECT* widget = ItemWidget(item, key);
        return widget != nullptr && widget->visible;
    }

    // The children of a bar's panel, in file order.
    std::vector<KES::KC_GUI_OBJECT*> PanelParts(const std::string& window) const {
        const KCWindow* bar = Window(window);
        if (bar == nullptr || bar->gui->root->children.empty()) return {};
        return bar->gui->root->children.front()->children;
    }
};

TEST_P(MenuLooks, LargeCountsStayWholeInsideTheirBadges) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    // Counts a saved file can hold, far beyond what play gives.
    Player()->health.count = 1000;
    SetMoney(1234567);
    for (KCPack& pack : Data()->packs.GetPacks(KEPack::ORDINARY)) {
        pack.GetPropertyMutable("is_open").SetBool(true);
        for (std::size_t i = 0; i < pack.LevelCount(); ++i)
            pack.LevelAt(i).GetPropertyMutable("stars").SetInt(3);
    }
    auto* hearts = dynamic_cast<gcWindow_BarHealth*>(Window("Heart"));
    auto* money = dynamic_cast<gcWindow_BarMoney*>(Window("Sumie"));
    ASSERT_NE(hearts, nullptr);
    ASSERT_NE(money, nullptr);
    hearts->Refresh();
    money->OnShowBegin();
    RunFrames(2);
    Screenshot("28-large-counts");
    EXPECT_EQ(hearts->heartsLabel->text, L"1000");
    EXPECT_EQ(money->moneyLabel->text, L"1234567");

    // The heart picture is the hearts' badge.
    const std::optional<Rect> heart = WidgetRect("Heart", 6);
    ASSERT_TRUE(heart.has_value());
    ExpectWithin(hearts->heartsLabel, *heart, "1000 hearts");
    // Shrunk to fit, but still read at a glance: at least three fifths of the height of one digit.
    const std::optional<Rect> thousand = DrawnBox(hearts->heartsLabel, Grown(*heart, 48.0f));
    hearts->heartsLabel->SetText("5");
    RunFrames(1);
    const std::optional<Rect> five = DrawnBox(hearts->heartsLabel, Grown(*heart, 48.0f));
    hearts->heartsLabel->SetText("1000");
    ASSERT_TRUE(thousand.has_value() && five.has_value());
    EXPECT_GE(thousand->height, five->height * 3.0f / 5.0f)
        << "1000 hearts drawn " << Describe(*thousand) << ", one digit " << Describe(*five);
    // The refill text beside it stays on the bar in every language.
    const std::optional<Rect> heartBar = WidgetRect("Heart", 0);
    ASSERT_TRUE(heartBar.has_value());
    ExpectWithin(hearts->refillLabel, Grown(*heartBar, -6.0f), "the refill text");

    // The money bar: the star total between the star and the coin, the money between the coin and
    // the bar's right edge.
    const std::vector<KES::KC_GUI_OBJECT*> parts = PanelParts("Sumie");
    ASSERT_EQ(parts.size(), 4u);
    const std::optional<Rect> panel = WidgetRect("Sumie", 0);
    const std::optional<Rect> star = WidgetRect(parts[0]);
    const std::optional<Rect> coin = WidgetRect(parts[2]);
    ASSERT_TRUE(panel && star && coin);
    // The face lies 14 pixels inside the panel's pieces on either side (the rest is shadow); the
    // star keeps clear of its rounded left edge.
    const float panelRight = panel->x + panel->width - 14.0f;
    EXPECT_GE(star->x, panel->x + 14.0f + 4.0f)
        << "star at " << Describe(*star) << ", bar " << Describe(*panel);
    ExpectWithin(money->starsLabel,
                 Rect{star->x + star->width, panel->y, coin->x - star->x - star->width, panel->height},
                 "the star total");
    ExpectWithin(money->moneyLabel,
                 Rect{coin->x + coin->width, panel->y, panelRight - coin->x - coin->width, panel->height},
                 "1234567 coins");
}

// The hearts count is written on the heart, and the heart's picture has see-through corners: every
// pixel of the number, for three and four digits and the most a profile's items allow, lies on the
// heart's own red, none on the bar beside it.
TEST_P(MenuLooks, HeartCountsStayOnTheHeart) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    auto* hearts = dynamic_cast<gcWindow_BarHealth*>(Window("Heart"));
    ASSERT_NE(hearts, nullptr);
    KES::KC_GUI_OBJECT* picture = Widget("Heart", 6);
    const std::optional<Rect> rect = WidgetRect("Heart", 6);
    ASSERT_TRUE(picture != nullptr && rect.has_value());
    const Rect region = Grown(*rect, 24.0f);
    hearts->heartsLabel->SetVisible(false);
    const Image heartAlone = CaptureFrame();
    hearts->heartsLabel->SetVisible(true);
    auto onHeart = [&](int x, int y) {
        const shell_test::Pixel p = heartAlone.At(x, y);
        return p.r - p.g > 60;
    };
    for (const int count : {999, 1000, KCPlayer::kMaxItemCount}) {
        SCOPED_TRACE(count);
        Player()->health.count = count;
        hearts->Refresh();
        RunFrames(1);
        ASSERT_EQ(hearts->heartsLabel->text, std::to_wstring(count));
        if (count == 1000) Screenshot("30-heart-count");
        const Image shown = CaptureFrame();
        int outside = 0, drawn = 0;
        for (int y = static_cast<int>(region.y); y < static_cast<int>(region.y + region.height); ++y)
            for (int x = static_cast<int>(region.x); x < static_cast<int>(region.x + region.width); ++x) {
                const shell_test::Pixel p = shown.At(x, y), q = heartAlone.At(x, y);
                if (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) < 24) continue;
                ++drawn;
                if (!onHeart(x, y)) ++outside;
            }
        EXPECT_GT(drawn, 40) << "the count draws nothing";
        const std::optional<Rect> box = ChangedPixels(shown, heartAlone, region);
        EXPECT_EQ(outside, 0) << "pixels of the count off the heart; count drawn at "
                              << (box ? Describe(*box) : std::string("nowhere")) << ", heart picture "
                              << Describe(*rect);
    }
}

// Every card that writes a number beside its caption, filled with the largest text each number can
// take (a time clamped to 2^31 - 1 seconds, counts and money up to 2^31 - 1): caption and number keep
// a visible gap, and both stay on the card's face.
TEST_P(MenuLooks, NumbersBesideTheirCaptionsKeepAGapAndStayOnTheirCards) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    const std::wstring largestCount = L"2147483647";
    const std::wstring largestTime = KES::FormatTime(2147483647.0f);
    ASSERT_EQ(largestTime, L"596523:14:07");
    SetMoney(2147483647);
    struct Row {
        int caption;
        int number;
        const std::wstring* text;
        bool captionFirst;  // the caption left of the number
    };
    using Finish = gcWindow_GameFinish;
    const int captioned = Finish::CAPTION_OFFSET;
    const std::vector<Row> finishRows = {
        {Finish::ID_TIME + captioned, Finish::ID_TIME, &largestTime, true},
        {Finish::ID_BEST_TIME + captioned, Finish::ID_BEST_TIME, &largestTime, true},
        {Finish::ID_ERRORS + captioned, Finish::ID_ERRORS, &largestCount, true},
        {Finish::ID_HINTS + captioned, Finish::ID_HINTS, &largestCount, true},
        {Finish::ID_MONEY_EARNED + captioned, Finish::ID_MONEY_EARNED, &largestCount, true},
        {Finish::ID_MONEY + captioned, Finish::ID_MONEY, &largestCount, true},
    };
    const std::wstring largestMoney = largestCount, largestBonus = L"+" + largestCount;
    struct Card {
        const char* window;
        std::vector<Row> rows;
    };
    const Card cards[] = {
        {"GP_Finish", finishRows},
        {"Tutorial_Finish", finishRows},
        // The money beside the offer wall's caption; the bonus beside its coin.
        {"Shop", {{14, 2, &largestMoney, false}}},
        {"Trophy_Get", {{13, 3, &largestBonus, true}}},
    };
    for (const Card& card : cards) {
        SCOPED_TRACE(card.window);
        if (auto* finish = dynamic_cast<gcWindow_GameFinish*>(Window(card.window))) finish->Setup(nullptr);
        ASSERT_NE(Windows()->ShowWindow(card.window, false), nullptr);
        ASSERT_TRUE(WaitForWindow(card.window));
        ASSERT_TRUE(Settle());
        for (const Row& row : card.rows) gcSetLabelText(Window(card.window), row.number, *row.text);
        RunFrames(120);  // the stars of the finish cards have come
        const std::optional<Rect> panel = WidgetRect(card.window, card.window == std::string("Trophy_Get") ||
                                                                          card.window == std::string("Shop")
                                                                      ? 10
                                                                      : 0);
        ASSERT_TRUE(panel.has_value());
        // The face, inside the room the panel's pieces leave for their shadow.
        const Rect face = Grown(*panel, -14.0f);
        Screenshot(std::string("31-captions-") + card.window);
        for (const Row& row : card.rows) {
            SCOPED_TRACE(row.number);
            KES::KC_GUI_OBJECT* caption = Widget(card.window, row.caption);
            KES::KC_GUI_OBJECT* number = Widget(card.window, row.number);
            ASSERT_TRUE(caption != nullptr && number != nullptr);
            // The row's band of the card: nothing else there changes between two frames.
            const float y = number->transform->GetWorld().position.y;
            const Rect band{panel->x, y - 20.0f, panel->width, 40.0f};
            const std::optional<Rect> captionBox = DrawnBox(caption, band);
            const std::optional<Rect> numberBox = DrawnBox(number, band);
            ASSERT_TRUE(captionBox.has_value() && numberBox.has_value());
            const Rect& left = row.captionFirst ? *captionBox : *numberBox;
            const Rect& right = row.captionFirst ? *numberBox : *captionBox;
            EXPECT_GE(right.x - (left.x + left.width), 6.0f)
                << "caption " << Describe(*captionBox) << " and number " << Describe(*numberBox) << " run together";
            EXPECT_TRUE(Inside(*captionBox, face)) << "caption " << Describe(*captionBox) << ", card " << Describe(face);
            EXPECT_TRUE(Inside(*numberBox, face)) << "number " << Describe(*numberBox) << ", card " << Describe(face);
            // Shrunk to fit, but still a number one reads: at least half its natural height.
            auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(number);
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->DrawnWidth(), 0.5f * static_cast<float>(label->font.GetLineWidth(label->text)));
        }
        Windows()->HideWindow(card.window, false);
        ASSERT_TRUE(WaitForWindowGone(card.window));
    }

    // The shop's rows: the price beside its coin on the buy button, at the nine digits the store
    // allows, stays on the button's face.
    auto* shop = dynamic_cast<gcWindow_Shop*>(Windows()->ShowWindow("Shop", false));
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(WaitForWindow("Shop"));
    int rows = 0;
    for (KCPagesItem* row : shop->pages.items) {
        if (row->gui == nullptr) continue;
        if (auto* price = dynamic_cast<KES::KC_GUI_WLABEL*>(row->gui->root->FindById(4))) price->SetText("999999999");
    }
    RunFrames(2);
    Screenshot("31-captions-shop-prices");
    for (KCPagesItem* row : shop->pages.items) {
        if (row->gui == nullptr) continue;
        KES::KC_GUI_OBJECT* button = row->gui->root->FindById(1);
        KES::KC_GUI_OBJECT* coin = row->gui->root->FindById(21);
        KES::KC_GUI_OBJECT* price = row->gui->root->FindById(4);
        const std::optional<Rect> face = WidgetRect(button);
        if (face == std::nullopt || coin == nullptr || price == nullptr || !button->visible) continue;
        ++rows;
        const Rect band = Grown(*face, 8.0f);
        const std::optional<Rect> coinBox = DrawnBox(coin, band), priceBox = DrawnBox(price, band);
        ASSERT_TRUE(coinBox.has_value() && priceBox.has_value());
        EXPECT_GE(priceBox->x - (coinBox->x + coinBox->width), 2.0f)
            << "coin " << Describe(*coinBox) << " and price " << Describe(*priceBox);
        // The button's face: 5 pixels in from each side of its column.
        EXPECT_TRUE(Inside(*priceBox, Rect{face->x + 5.0f, face->y, face->width - 10.0f, face->height}))
            << "price " << Describe(*priceBox) << ", button " << Describe(*face);
    }
    EXPECT_GT(rows, 0) << "no row with a buy button shown";
}

TEST_P(MenuLooks, LargeHintCountShowsTheCapNotItsLastDigit) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    Player()->SetItemCount("hint_start", 99999);
    // A lesson already played keeps the tutorial question away.
    Data()->packs.GetPacks(KEPack::TUTORIAL).front().LevelAt(0).GetPropertyMutable("stars").SetInt(1);
    ASSERT_NO_FATAL_FAILURE(OpenFirstLevel());
    ASSERT_TRUE(Tap("GP_Start", 1));
    ASSERT_TRUE(WaitForWindowGone("GP_Start"));
    RunFrames(60);
    gcControl_ButtonHint& hint = Game()->Gameplay().controls.Hint();
    ASSERT_EQ(hint.count, 99999);
    Screenshot("29-hint-badge");
    const KES::KS_TRANSFORM3 world = hint.button.transform->GetWorld();
    const Rect badge{world.position.x - 32.0f, world.position.y - 32.0f, 64.0f, 64.0f};
    auto showing = [&](int count) {
        Game()->Gameplay().controls.SetHintCount(count);
        RunFrames(40);
        return CaptureFrame();
    };
    const Image large = showing(99999);
    const Image nine = showing(9);
    const Image ten = showing(10);
    EXPECT_TRUE(ChangedPixels(large, nine, badge).has_value()) << "99999 hints look like 9";
    EXPECT_FALSE(ChangedPixels(large, ten, badge).has_value()) << "every count past 9 shows the same cap";
}

TEST_P(MenuLooks, PackScoresUpToTheLargestMaximumFitTheirTiles) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    auto& packs = Data()->packs.GetPacks(KEPack::ORDINARY);
    // The second pack at 18 stars (the two-digit score that first ran out), every other one full.
    for (std::size_t p = 0; p < packs.size(); ++p) {
        packs[p].GetPropertyMutable("is_open").SetBool(true);
        for (std::size_t i = 0; i < packs[p].LevelCount(); ++i)
            packs[p].LevelAt(i).GetPropertyMutable("stars").SetInt(p == 1 ? (i < 6 ? 3 : 0) : 3);
    }
    auto* list = dynamic_cast<gcWindow_Pack*>(Window("Packs"));
    ASSERT_NE(list, nullptr);
    list->Refresh();
    RunFrames(2);
    Screenshot("26-packs-scores");
    ASSERT_EQ(dynamic_cast<KES::KC_GUI_WLABEL*>(ItemWidget(packs[1], "gui_score"))->text,
              L"18/" + std::to_wstring(3 * packs[1].LevelCount()));
    for (KCPack& pack : packs) {
        if (!pack.gui) continue;  // on another page
        const std::optional<Rect> tile = WidgetRect(pack.gui->root->FindById(9));
        ASSERT_TRUE(tile.has_value()) << pack.Name();
        // The tile's face, inside the room its sheet leaves for the shadow.
        const Rect face{tile->x + 5.0f, tile->y + 4.0f, tile->width - 10.0f, tile->height - 8.0f};
        ExpectWithin(ItemWidget(pack, "gui_score"), face, pack.Name() + "'s score");
    }
}

TEST_P(MenuLooks, TutorialPackShowsOpenAndFree) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_TUTORIAL));
    ASSERT_TRUE(WaitForWindow("Tutorial"));
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    RunFrames(2);
    Screenshot("25-tutorial-list");
    KCPack& tutorial = Data()->packs.GetPacks(KEPack::TUTORIAL).front();
    EXPECT_TRUE(ItemVisible(tutorial, "gui_open"));
    EXPECT_FALSE(ItemVisible(tutorial, "gui_close"));  // no padlock, stars needed or price
    EXPECT_FALSE(ItemVisible(tutorial, "gui_active"));
    EXPECT_EQ(dynamic_cast<KES::KC_GUI_WLABEL*>(ItemWidget(tutorial, "gui_score"))->text,
              L"0/" + std::to_wstring(3 * tutorial.LevelCount()));
    // Its score fits its tile as the ordinary ones do.
    const std::optional<Rect> tile = WidgetRect(tutorial.gui->root->FindById(9));
    ASSERT_TRUE(tile.has_value());
    ExpectWithin(ItemWidget(tutorial, "gui_score"), *tile, "the tutorial score");
    // And it opens as it looks.
    ClickItem(tutorial);
    ASSERT_TRUE(WaitForWindow("Levels"));
}

TEST_P(MenuLooks, SideBarWordsActLikeTheirIcons) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    KCWindow* sidebar = Window("Sidebar");
    ASSERT_NE(sidebar, nullptr);
    // The word of a row: the label level with the button, right of it.
    auto word = [&](int id) -> KES::KC_GUI_WLABEL* {
        const KES::KC_GUI_OBJECT* button = Widget("Sidebar", id);
        if (button == nullptr) return nullptr;
        const float y = button->transform->GetWorld().position.y;
        for (KES::KC_GUI_OBJECT* part : PanelParts("Sidebar"))
            if (auto* label = dynamic_cast<KES::KC_GUI_WLABEL*>(part);
                label && std::abs(label->transform->GetWorld().position.y - y) < 1.0f)
                return label;
        return nullptr;
    };
    struct Case {
        int id;
        const char* window;
        bool modal;  // shown over the page, closed again here
    };
    const Case cases[] = {{gcWindow_Sidebar::ID_SHOP, "Shop", true},
                          {gcWindow_Sidebar::ID_OPTIONS, "Options", true},
                          {gcWindow_Sidebar::ID_TROPHIES, "Trophy", false},
                          {gcWindow_Sidebar::ID_TUTORIAL, "Tutorial", false},
                          {gcWindow_Sidebar::ID_PACKS, "Packs", false}};
    for (const Case& c : cases) {
        KES::KC_GUI_WLABEL* label = word(c.id);
        ASSERT_NE(label, nullptr) << c.window;
        ASSERT_TRUE(Settle());
        RunFrames(15);
        const KES::KS_TRANSFORM3 at = label->transform->GetWorld();
        // The far end of the word: nowhere near the icon.
        const int x = static_cast<int>(at.position.x + label->DrawnWidth() - 4.0f);
        const int y = static_cast<int>(at.position.y);
        MoveMouse(x, y);
        RunFrames(8);
        auto* button = dynamic_cast<KES::KC_GUI_BUTTON5*>(Widget("Sidebar", c.id));
        EXPECT_EQ(button->state, KES::KC_GUI_BUTTON5::HOVER) << c.window << ": the icon lights with its word";
        if (c.id == gcWindow_Sidebar::ID_SHOP) Screenshot("27-sidebar-word-hover");
        Click(x, y);
        ASSERT_TRUE(WaitForWindow(c.window)) << "a click on the word of " << c.window;
        if (c.modal) {
            Windows()->HideWindow(c.window, false);
            ASSERT_TRUE(WaitForWindowGone(c.window));
        }
    }
}

// The greeting names the player inside its panel: the longest name a profile may have, in the
// widest letters of the language, is cut short with an ellipsis instead of running over the edges.
TEST_P(MenuLooks, LongestNameStaysInsideTheGreetingPanel) {
    ASSERT_TRUE(StartToTitle());
    const std::wstring wide(20, Language() == "ru" ? L'\u0428' : L'W');
    gcPlayer* player = Game()->CreatePlayer(wide);
    ASSERT_NE(player, nullptr);
    Data()->players.SetCurrentPlayer(player->name);
    auto* top = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
    ASSERT_NE(top, nullptr);
    top->OnRefresh();
    ASSERT_EQ(top->playerName, wide);
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    RunFrames(20);
    const std::optional<Rect> panel = WidgetRect("Title_Top", gcWindow_TitleTop::ID_ANCHOR);
    ASSERT_TRUE(panel.has_value());
    const Image frame = CaptureFrame();
    Screenshot("24-long-name");
    // Ink of the greeting beside the panel, on the rows of its upper half.
    int outside = 0;
    for (int y = static_cast<int>(panel->y); y < static_cast<int>(panel->y + panel->height / 2); ++y)
        for (int x = 0; x < frame.width; ++x) {
            if (x >= static_cast<int>(panel->x) && x < static_cast<int>(panel->x + panel->width)) continue;
            const shell_test::Pixel p = frame.At(x, y);
            if (p.r < 90 && p.g < 100 && p.b < 120) ++outside;
        }
    EXPECT_EQ(outside, 0) << "greeting beside its panel " << Describe(*panel);
    const std::wstring shown = gcFitName(*top->bigStyle.font, top->greeting, wide, top->textMaxWidth);
    EXPECT_LT(shown.size(), wide.size());
    EXPECT_EQ(shown.substr(0, 3), wide.substr(0, 3));
    // A short name is left whole.
    EXPECT_EQ(gcFitName(*top->bigStyle.font, top->greeting, L"Anna", top->textMaxWidth), L"Anna");
}

// A name of any length (a hand-edited profile may hold 20,000 letters) costs the greeting about
// the same to fit: only prefixes about as long as the panel holds are measured, never the whole
// name again for every letter cut. The cut is the longest prefix that fits with the ellipsis.
TEST_P(MenuLooks, FittingANameMeasuresTheSameForAnyLength) {
    ASSERT_TRUE(StartToTitle());
    auto* top = dynamic_cast<gcWindow_TitleTop*>(Window("Title_Top"));
    ASSERT_NE(top, nullptr);
    const KCFont& font = *top->bigStyle.font;
    const std::wstring& greeting = top->greeting;
    const int room = top->textMaxWidth;
    ASSERT_GT(room, 0);
    const std::wstring ellipsis = font.FindGlyph(0x2026) != nullptr ? L"\u2026" : L"...";
    auto width = [&](const std::wstring& shown) {
        return font.GetLineWidth(
            KES::FormatWideString(greeting.size() + shown.size() + 1, greeting.c_str(), shown));
    };
    const wchar_t letter = Language() == "ru" ? L'\u0428' : L'W';
    std::optional<std::wstring> firstShown;
    std::optional<std::size_t> firstMeasured;
    for (const std::size_t length : {std::size_t{60}, std::size_t{600}, std::size_t{20000}}) {
        SCOPED_TRACE(length);
        const std::wstring name(length, letter);
        std::size_t measured = 0;
        const std::wstring shown = gcFitName(
            [&](std::wstring_view line) {
                measured += line.size();
                return font.GetLineWidth(line);
            },
            ellipsis, greeting, name, room);
        ASSERT_GT(shown.size(), ellipsis.size());
        ASSERT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis);
        const std::size_t cut = shown.size() - ellipsis.size();
        EXPECT_EQ(shown.substr(0, cut), name.substr(0, cut));
        EXPECT_LE(width(shown), room);
        EXPECT_GT(width(name.substr(0, cut + 1) + ellipsis), room) << "a longer prefix fits too";
        EXPECT_EQ(gcFitName(font, greeting, name, room), shown);
        if (!firstShown) {
            firstShown = shown;
            firstMeasured = measured;
            EXPECT_LT(measured, 40 * (greeting.size() + shown.size()));
        } else {
            EXPECT_EQ(shown, *firstShown);
            EXPECT_EQ(measured, *firstMeasured) << "measured more for a longer name";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, MenuLooks, ::testing::Values("en", "ru"));

}  // namespace
