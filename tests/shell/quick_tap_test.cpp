// Taps as touch screens and touchpads deliver them: the pointer's jump, the press and the release
// all arrive within one frame, so no frame passes between the move and the press.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <optional>
#include <string>

#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/platform/window.h"
#include "game/shell/window_packs.h"
#include "game_steps.h"

namespace shell_test {
namespace {

class QuickTap : public GameSteps {
protected:
    static Uint32 WindowId() {
        return KES::g_Window ? SDL_GetWindowID(static_cast<SDL_Window*>(KES::g_Window->Handle())) : 0;
    }
    static void PushLeftButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.windowID = WindowId();
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
        Push(event);
    }
    // The pointer comes to rest at a point: the widget under it shows its hover.
    void RestAt(int x, int y) {
        MoveMouse(x, y);
        RunFrames(10);
    }
    std::pair<int, int> Centre(const std::string& window, int id) {
        const std::optional<Rect> rect = WidgetRect(window, id);
        EXPECT_TRUE(rect.has_value()) << window << " " << id;
        return rect ? std::pair{rect->CenterX(), rect->CenterY()} : std::pair{-1, -1};
    }
    // Jump (when the point differs from where the pointer is), press and release, one frame.
    void TapInOneFrame(std::pair<int, int> at) {
        PushMotion(at.first, at.second);
        PushLeftButton(SDL_MOUSEBUTTONDOWN, at.first, at.second);
        PushLeftButton(SDL_MOUSEBUTTONUP, at.first, at.second);
        RunFrames(1);
    }
    KES::KC_GUI_BUTTON5* Button(const std::string& window, int id) {
        return dynamic_cast<KES::KC_GUI_BUTTON5*>(Widget(window, id));
    }
};

// Where the pointer rests before the tap on the title's Options button: on Play, which comes
// before Options in the tree (a move that leaves Play is reported by Play, which ends that move's
// dispatch before it reaches Options), on Options itself (a tap without a move), or on empty space.
class QuickTapFromRest : public QuickTap, public ::testing::WithParamInterface<int> {};

TEST_P(QuickTapFromRest, ATapOnAButtonOpensItsWindow) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(Settle());
    const int restOn = GetParam();
    const auto [x, y] = restOn == 0 ? std::pair{512, 384} : Centre("Title", restOn);
    RestAt(x, y);
    TapInOneFrame(Centre("Title", 2));
    EXPECT_TRUE(WaitForWindow("Options", 120));
}

INSTANTIATE_TEST_SUITE_P(RestingOn, QuickTapFromRest, ::testing::Values(1, 2, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 1   ? std::string("ThePreviousButton")
                                    : info.param == 2 ? std::string("TheButtonItself")
                                                      : std::string("EmptySpace");
                         });

TEST_F(QuickTap, ATapOnPlayFromEmptySpaceLeavesTheTitle) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(Settle());
    RestAt(512, 384);
    TapInOneFrame(Centre("Title", 1));
    EXPECT_TRUE(RunUntil([this] { return IsShown("Players_EditBox") || IsShown("Packs"); }, 600));
}

// Options check boxes in tree order: full screen (7) before the cursor (8).
TEST_F(QuickTap, ATapOnACheckBoxTogglesItFromTheBoxBeforeIt) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(Tap("Title", 2));
    ASSERT_TRUE(WaitForWindow("Options"));
    auto* cursor = dynamic_cast<KES::KC_GUI_CHECKBOX_INTERFACE*>(Widget("Options", 8));
    ASSERT_NE(cursor, nullptr);
    const bool before = cursor->IsChecked();
    const auto [x, y] = Centre("Options", 7);
    RestAt(x, y);
    TapInOneFrame(Centre("Options", 8));
    RunFrames(2);
    EXPECT_NE(cursor->IsChecked(), before);
}

// A press that leaves the button before its release (all in one frame) is no click: the button
// goes back to its normal look and its window stays closed.
TEST_F(QuickTap, APressDraggedOffTheButtonWithinOneFrameDoesNotClick) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(Settle());
    const auto [px, py] = Centre("Title", 1);
    RestAt(px, py);
    const auto [ox, oy] = Centre("Title", 2);
    PushMotion(ox, oy);
    PushLeftButton(SDL_MOUSEBUTTONDOWN, ox, oy);
    PushMotion(512, 384);
    PushLeftButton(SDL_MOUSEBUTTONUP, 512, 384);
    RunFrames(60);
    EXPECT_FALSE(IsOpen("Options"));
    EXPECT_EQ(Button("Title", 2)->state, KES::KC_GUI_BUTTON5::NORMAL);
    // The button still takes the next tap.
    TapInOneFrame(Centre("Title", 2));
    EXPECT_TRUE(WaitForWindow("Options", 120));
}

// A tap from a pack tile onto a side-bar word: the side bar stands above the list, so the jump's
// move ends its dispatch there and never reaches the list. The tile the pointer left still hears
// of it at once, and shows no hover when the list comes back under a pointer that has not moved.
TEST_F(QuickTap, TheTileATapJumpsOffLosesItsHover) {
    ASSERT_NO_FATAL_FAILURE(ToPacks());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    ASSERT_TRUE(Settle());
    KCPack& pack = Data()->packs.GetPacks(KEPack::ORDINARY).front();
    ASSERT_NE(pack.gui, nullptr);
    auto* tile = dynamic_cast<KES::KC_GUI_BUTTON5*>(pack.gui->root->FindById(9));
    ASSERT_NE(tile, nullptr);
    const std::optional<Rect> rect = WidgetRect(tile);
    ASSERT_TRUE(rect.has_value());
    RestAt(rect->CenterX(), rect->CenterY());
    ASSERT_EQ(tile->state, KES::KC_GUI_BUTTON5::HOVER);
    // The far end of the Trophies word, which the icon's button covers.
    KES::KC_GUI_BUTTON5* trophies = Button("Sidebar", gcWindow_Sidebar::ID_TROPHIES);
    ASSERT_TRUE(trophies != nullptr && trophies->hitRect.has_value());
    const KES::KS_TRANSFORM3 at = trophies->transform->GetWorld();
    TapInOneFrame({static_cast<int>(at.position.x + trophies->hitRect->right) - 6, static_cast<int>(at.position.y)});
    EXPECT_EQ(tile->state, KES::KC_GUI_BUTTON5::NORMAL) << "the tile keeps its hover after the jump";
    ASSERT_TRUE(WaitForWindow("Trophy"));
    ASSERT_TRUE(Tap("Sidebar", gcWindow_Sidebar::ID_PACKS));
    ASSERT_TRUE(WaitForWindow("Packs"));
    ASSERT_TRUE(Settle());
    EXPECT_EQ(tile->state, KES::KC_GUI_BUTTON5::NORMAL) << "the tile is hovered again with the pointer on the side bar";
}

}  // namespace
}  // namespace shell_test
