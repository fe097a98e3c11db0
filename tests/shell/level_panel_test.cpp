// The panel around the board and the bonus coin on the real game, driven by pushed SDL input: a
// wrong opening's mark appears in its error slot once its timer has run, up to the opening that
// loses the level; a bonus cell's coin turns on the cell, flies with its trail to the money counter
// and pays it on landing. Read from the drawn pixels, with a screenshot of each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/gameplay/ambient.h"
#include "game/gameplay/bonus_effect.h"
#include "game/gameplay/gameplay.h"
#include "game_steps.h"

namespace {

using shell_test::Image;
using shell_test::Pixel;

// The error mark's red (217, 83, 79) and the coin's gold (242, 178, 51), drawn over any background.
bool MarkRed(const Pixel& p) {
    return p.r > 170 && p.g < 130 && p.b < 130;
}

bool CoinGold(const Pixel& p) {
    return p.r > 200 && p.g > 130 && p.g < 215 && p.b < 120;
}

// The paper of the panels beside the board, the ink of their text and the grey ring of a free
// error slot.
bool Paper(const Pixel& p) {
    return p.r > 236 && p.g > 230 && p.b > 218;
}

bool Ink(const Pixel& p) {
    return p.r < 90 && p.g < 100 && p.b < 120;
}

bool RingGrey(const Pixel& p) {
    return std::abs(p.r - 184) < 28 && std::abs(p.g - 176) < 28 && std::abs(p.b - 164) < 28 && p.r > p.b;
}

// Pixels of the colour within `half` pixels of a point.
int CountNear(const Image& image, float x, float y, int half, bool (*match)(const Pixel&)) {
    int count = 0;
    const int cx = static_cast<int>(std::lround(x));
    const int cy = static_cast<int>(std::lround(y));
    for (int py = cy - half; py <= cy + half; ++py)
        for (int px = cx - half; px <= cx + half; ++px)
            if (match(image.At(px, py))) ++count;
    return count;
}

class LevelPanel : public shell_test::GameSteps {
protected:
    static constexpr int kSlotHalf = 12;  // the slots are the error sprite's 24 pixels

    gcGameplay& Level() const { return Game()->Gameplay(); }
    gcAmbient& Panel() const { return Game()->Panel().ambient; }

    int MarkPixels(const Image& image, int slot) const {
        const KES::KS_VECTOR2 p = Panel().errors.SlotPosition(slot);
        return CountNear(image, p.x, p.y, kSlotHalf, &MarkRed);
    }
};

TEST_F(LevelPanel, WrongOpeningShowsItsMarkAfterItsTimer) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    gsAmbient_Errors& errors = Panel().errors;
    const int allowed = Level().levelRules.errorsAllowed;
    ASSERT_GE(allowed, 1);
    ASSERT_EQ(errors.allowedErrors, allowed);
    ASSERT_LE(allowed, errors.gridColumns * errors.gridRows);
    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_GE(cells.empty.size(), static_cast<std::size_t>(allowed));
    const int pingFrames = static_cast<int>(std::ceil(errors.pingTime * 60.0f));
    ASSERT_GT(pingFrames, 6);

    for (int k = 0; k < allowed; ++k) {
        SCOPED_TRACE("wrong opening " + std::to_string(k + 1) + " of " + std::to_string(allowed));
        EXPECT_EQ(MarkPixels(CaptureFrame(), k), 0);
        // The square tool on an empty cell.
        const auto [column, row] = cells.empty[static_cast<std::size_t>(k)];
        ClickCell(cells, column, row);
        ASSERT_TRUE(Game()->Board().board.ElementAt({column, row})->opened);
        // Its mark waits for the timer.
        RunFrames(pingFrames / 2 - 3);
        EXPECT_EQ(errors.shown.size(), static_cast<std::size_t>(k));
        EXPECT_EQ(MarkPixels(CaptureFrame(), k), 0);
        // Then it comes and grows to its full size (its last frame has 172 red pixels, the one
        // before 132).
        RunFrames(pingFrames + 30);
        ASSERT_EQ(errors.shown.size(), static_cast<std::size_t>(k + 1));
        const Image shown = CaptureFrame();
        for (int slot = 0; slot <= k; ++slot) EXPECT_GT(MarkPixels(shown, slot), 150) << "slot " << slot;
        if (k == 0) Screenshot("31-error-mark");
        EXPECT_EQ(Level().finished, k == allowed - 1);
    }
    // The last allowed error lost the level; the marks stay until the level is left.
    EXPECT_TRUE(Level().finished);
    ASSERT_TRUE(
        RunUntil([this] { return IsShown("Confirm_SecondChance") || IsShown("Confirm_Restart_Finish"); }));
    Screenshot("32-error-lost");
    EXPECT_EQ(errors.shown.size(), static_cast<std::size_t>(allowed));
}

// A wrong opening flashes its cell in the error colour, and the flash goes again.
TEST_F(LevelPanel, WrongOpeningFlashesItsCell) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ASSERT_FALSE(cells.empty.empty());
    const auto [column, row] = cells.empty.front();
    const gcElement* cell = Game()->Board().board.ElementAt({column, row});
    ASSERT_NE(cell, nullptr);
    const float x = cell->transform.position.x, y = cell->transform.position.y;
    const int half = cell->width / 2;
    ASSERT_EQ(CountNear(CaptureFrame(), x, y, half, &MarkRed), 0);
    ClickCell(cells, column, row);
    int brightest = 0;
    for (int frame = 0; frame < 12; ++frame) {
        brightest = std::max(brightest, CountNear(CaptureFrame(), x, y, half, &MarkRed));
        RunFrames(1);
    }
    EXPECT_GT(brightest, 2 * cell->width) << "the cell's rim at least";
    RunFrames(60);
    EXPECT_EQ(CountNear(CaptureFrame(), x, y, half, &MarkRed), 0);
}

// The counter is a number on a paper pill with the coin the bonus coins land on; every error
// slot the level allows shows an empty ring on the error panel before any error is made.
TEST_F(LevelPanel, CounterAndErrorSlotsStandOnTheirBackdrops) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const gcAmbient& panel = Panel();
    ASSERT_TRUE(panel.counterBackgroundShown);
    ASSERT_TRUE(panel.counterBackground.IsBound());
    const Image frame = CaptureFrame();
    Screenshot("30-level-panel");

    const KES::KS_VECTOR3 pill = panel.counterBackground.transform->position;
    const float left = pill.x - panel.counterBackground.width / 2.0f;
    const float right = pill.x + panel.counterBackground.width / 2.0f;
    // Paper at both ends of the number's room, the number in ink, the coin at the left end.
    EXPECT_GT(CountNear(frame, right - 16.0f, pill.y, 3, &Paper), 40);
    const float number = static_cast<float>(panel.counterPosition.x);
    EXPECT_GT(number, left + 44.0f);
    EXPECT_LT(number, right - 20.0f);
    EXPECT_GT(CountNear(frame, number, static_cast<float>(panel.counterPosition.y), 8, &Ink), 10);
    const float coinX = left + 26.0f;
    EXPECT_GT(CountNear(frame, coinX, pill.y, 12, &CoinGold), 150);
    const KES::KS_VECTOR2 end = GG_EFFECT_BONUS::settings.endPosition;
    EXPECT_LT(std::hypot(end.x - coinX, end.y - pill.y), 6.0f) << "the bonus coins land on the pill's coin";

    const gsAmbient_Errors& errors = panel.errors;
    ASSERT_TRUE(errors.background.IsBound());
    for (int slot = 0; slot < errors.gridColumns * errors.gridRows; ++slot) {
        const KES::KS_VECTOR2 p = errors.SlotPosition(slot);
        EXPECT_GT(CountNear(frame, p.x, p.y, 15, &RingGrey), 60) << "slot " << slot;
        EXPECT_EQ(MarkPixels(frame, slot), 0) << "slot " << slot;
    }
}

// A press on the reset button with nothing selected explains "this button" on a card beside it.
TEST_F(LevelPanel, ResetFeedbackStandsBesideItsButton) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const KES::G_SPRITE& button = Level().controls.ResetSelection().sprite;
    const KES::KS_VECTOR3 at = button.transform->GetWorld().position;
    Click(static_cast<int>(at.x), static_cast<int>(at.y));
    ASSERT_TRUE(WaitForWindow("GP_FeedBack_Reset"));
    RunFrames(20);
    Screenshot("36-reset-feedback");
    const std::optional<shell_test::Rect> card = WidgetRect("GP_FeedBack_Reset", 1);
    ASSERT_TRUE(card.has_value());
    const float right = at.x + button.width / 2.0f;
    EXPECT_GE(card->x, right - 8.0f) << "the card leaves the button in sight";
    EXPECT_LE(card->x, right + 40.0f) << "the card stands next to the button";
    EXPECT_LE(card->y, at.y);
    EXPECT_GE(card->y + card->height, at.y);
}

// The tip leaves by itself when its time is up, and at once when a modal window opens over the
// level; it is never drawn above one.
TEST_F(LevelPanel, ResetTipLeavesInTimeAndBeneathAModal) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const KES::KS_VECTOR3 at = Level().controls.ResetSelection().sprite.transform->GetWorld().position;
    Click(static_cast<int>(at.x), static_cast<int>(at.y));
    ASSERT_TRUE(WaitForWindow("GP_FeedBack_Reset"));
    EXPECT_TRUE(WaitForWindowGone("GP_FeedBack_Reset", 600)) << "the tip stays past ten seconds";

    Click(static_cast<int>(at.x), static_cast<int>(at.y));
    ASSERT_TRUE(WaitForWindow("GP_FeedBack_Reset"));
    // The pause menu, modal, over the level.
    LoseFocus();
    GainFocus();
    auto tipAboveAModal = [this] {
        bool tip = false;
        for (const KCWindow* window : Windows()->openWindows) {
            if (window->_name == "GP_FeedBack_Reset")
                tip = true;
            else if (tip && window->modal)
                return true;
        }
        return false;
    };
    int framesAbove = 0;
    EXPECT_TRUE(RunUntil(
        [&] {
            if (tipAboveAModal()) ++framesAbove;
            return IsShown("GP_Menu") && !IsOpen("GP_FeedBack_Reset");
        },
        120))
        << "the tip stays under the menu";
    EXPECT_EQ(framesAbove, 0);
}

TEST_F(LevelPanel, BonusCoinFliesToTheCounterAndPaysOnLanding) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_NO_FATAL_FAILURE(ToFirstLevel());
    const gcElement* cell = nullptr;
    for (const gcElement* each : Game()->Board().board.List(GEElementList::filled))
        if (each->bonus) cell = each;
    ASSERT_NE(cell, nullptr) << "the first level has a bonus cell";
    const int perCell = Level().levelRules.moneyPerCell;
    const int perBonus = Level().levelRules.moneyPerBonus;
    ASSERT_GT(perBonus, 0);
    const int counter = Panel().counterValue;
    const float cellX = cell->transform.position.x;
    const float cellY = cell->transform.position.y;
    const KES::KS_VECTOR2 end = GG_EFFECT_BONUS::settings.endPosition;

    const shell_test::LevelCells cells = shell_test::CurrentLevelCells(*Data());
    ClickCell(cells, cell->column, cell->row);
    ASSERT_EQ(Level().bonusCoins.size(), 1u);
    const gsGameplay_BonusCoin& coin = Level().bonusCoins.front();
    GG_EFFECT_BONUS& effect = *coin.effect;
    EXPECT_EQ(Panel().counterValue, counter + perCell);

    // It turns on the cell first.
    const Image onCell = CaptureFrame();
    EXPECT_FLOAT_EQ(effect.coin.transform->position.x, cellX);
    EXPECT_FLOAT_EQ(effect.coin.transform->position.y, cellY);
    EXPECT_GT(CountNear(onCell, cellX, cellY, 12, &CoinGold), 40);
    Screenshot("33-bonus-coin-on-cell");

    // Then it flies to the counter, trailing sparks; the counter waits for it.
    std::vector<KES::KS_VECTOR3> path;
    ASSERT_TRUE(RunUntil(
        [&] {
            const KES::KS_VECTOR3 p = effect.coin.transform->position;
            if (effect.particles.system.emitting) path.push_back(p);
            return path.size() > 8 &&
                   std::hypot(p.x - end.x, p.y - end.y) < 0.6f * std::hypot(cellX - end.x, cellY - end.y);
        },
        240));
    EXPECT_EQ(Panel().counterValue, counter + perCell);
    EXPECT_FALSE(effect.textMode);
    const Image flying = CaptureFrame();
    const KES::KS_VECTOR3 at = effect.coin.transform->position;
    EXPECT_GT(std::hypot(at.x - cellX, at.y - cellY), 48.0f);
    EXPECT_GT(CountNear(flying, at.x, at.y, 12, &CoinGold), 40);
    // Sparks stay where they were let go for a while: some still glow on the way behind the coin.
    int sparks = 0;
    for (std::size_t i = path.size() - 8; i + 3 < path.size(); ++i)
        sparks += CountNear(flying, path[i].x, path[i].y, 4,
                            [](const Pixel& p) { return p.r > 150 && p.r > p.b + 60; });
    EXPECT_GT(sparks, 0);
    Screenshot("34-bonus-coin-flight");

    // It lands on the counter: the money arrives with it, once, and its value shows.
    ASSERT_TRUE(RunUntil(
        [&] {
            if (!coin.landed) {
                EXPECT_EQ(Panel().counterValue, counter + perCell);
            }
            return coin.landed;
        },
        240));
    EXPECT_EQ(Panel().counterValue, counter + perCell + perBonus);
    EXPECT_FLOAT_EQ(effect.coin.transform->position.x, end.x);
    EXPECT_FLOAT_EQ(effect.coin.transform->position.y, end.y);
    EXPECT_EQ(effect.text, L"+" + std::to_wstring(perBonus));
    const Image value = CaptureFrame();
    EXPECT_GT(CountNear(value, effect.transform.position.x, effect.transform.position.y, 14, &CoinGold), 10);
    Screenshot("35-bonus-value");

    // The value rises and fades out; the counter keeps what it was paid.
    ASSERT_TRUE(RunUntil([this] { return Level().bonusCoins.empty(); }, 240));
    EXPECT_EQ(Panel().counterValue, counter + perCell + perBonus);
    EXPECT_EQ(Level().result.moneyEarned, perCell + perBonus);
}

}  // namespace
