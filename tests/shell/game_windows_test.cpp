// The plain windows the game object shows: the exit and lost-level questions answered by real
// clicks, the fade covering the screen before its step runs, and the reset feedback card.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/gui/button.h"
#include "engine/gui/checkbox.h"
#include "engine/gui/confirm_window.h"
#include "engine/gui/label.h"
#include "engine/gui/page_number.h"
#include "engine/gui/panel.h"
#include "engine/gui/window.h"
#include "engine/gui/window_manager.h"
#include "game/data/application.h"
#include "game/data/pack.h"
#include "game/shell/game.h"
#include "shell_fixture.h"

namespace {

using shell_test::ShellFixture;

struct Answers {
    int yes = 0;
    int no = 0;
};

void Answer(void* answers, bool yes) {
    ++(yes ? static_cast<Answers*>(answers)->yes : static_cast<Answers*>(answers)->no);
}

class GameWindows : public ShellFixture, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        SetLanguage(GetParam());
        ASSERT_TRUE(StartToTitle());
        ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    }
};

TEST_P(GameWindows, QuestionsAnswerThroughTheirButtons) {
    struct Case {
        const char* window;
        int button;
        bool yes;
        const char* screen;
    };
    const Case cases[] = {
        {"Confirm_Exit", KCWindow_Confirm::ID_NO, false, "90-confirm-exit"},
        {"Confirm_Restart_Finish", KCWindow_Confirm::ID_YES, true, "91-confirm-restart-lost"},
        {"confirm_restart_health_is_empty", KCWindow_Confirm::ID_YES, true, "92-confirm-no-hearts"},
    };
    for (const Case& c : cases) {
        Answers answers;
        ASSERT_NE(Windows()->ShowConfirm(c.window, &answers, &Answer), nullptr) << c.window;
        ASSERT_TRUE(WaitForWindow(c.window)) << c.window;
        Screenshot(c.screen);
        EXPECT_EQ(Windows()->openWindows.front()->_name, c.window) << "over everything else";
        ASSERT_TRUE(ClickWidget(c.window, c.button)) << c.window;
        EXPECT_TRUE(WaitForWindowGone(c.window)) << c.window;
        EXPECT_EQ(answers.yes, c.yes ? 1 : 0) << c.window;
        EXPECT_EQ(answers.no, c.yes ? 0 : 1) << c.window;
    }
}

TEST_P(GameWindows, TheFadeCoversTheScreenBeforeItsStepRuns) {
    struct Covered {
        int calls = 0;
        shell_test::Pixel centre;
        GameWindows* test = nullptr;
    } covered;
    covered.test = this;
    Game()->ShowFade(Closure<void()>(&covered, [](void* object) { ++static_cast<Covered*>(object)->calls; }));
    RunFrames(2);
    EXPECT_EQ(covered.calls, 0) << "not before the fade has covered the screen";
    ASSERT_TRUE(RunUntil([&covered] { return covered.calls > 0; }, 120));
    EXPECT_EQ(covered.calls, 1);
    const shell_test::Image frame = CaptureFrame();
    ASSERT_FALSE(frame.Empty());
    const shell_test::Pixel centre = frame.At(frame.width / 2, frame.height / 2);
    EXPECT_LT(centre.r + centre.g + centre.b, 30) << "black";
    Windows()->HideWindow("Fade_Transition", false);
    EXPECT_TRUE(WaitForWindowGone("Fade_Transition"));
}

TEST_P(GameWindows, TheResetFeedbackCardClosesThroughItsCaller) {
    int closes = 0;
    Game()->ShowWindow("GP_FeedBack_Reset", [&closes, this] {
        ++closes;
        Game()->HideWindow("GP_FeedBack_Reset");
    });
    ASSERT_TRUE(WaitForWindow("GP_FeedBack_Reset"));
    Screenshot("93-feedback-reset");
    EXPECT_FALSE(Window("GP_FeedBack_Reset")->modal) << "the board stays playable under it";
    Window("GP_FeedBack_Reset")->onClickClosure(1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(WaitForWindowGone("GP_FeedBack_Reset"));
}

TEST_P(GameWindows, ALevelOfEveryPackShowsItsPacksBackground) {
    KCPackStore& packs = Data()->packs;
    packs.GetPacks(KEPack::TUTORIAL).front().LevelAt(0).GetPropertyMutable("stars").SetInt(1);
    bool first = true;
    for (const KCPack& pack : packs.GetPacks(KEPack::ORDINARY)) {
        ASSERT_TRUE(Game()->StartLevel(pack.LevelAt(0).properties.GetConst("name").GetString()))
            << pack.Name();
        // Only the level is on the screen.
        Windows()->queue.clear();
        std::vector<std::string> open;
        for (const KCWindow* window : Windows()->openWindows) open.push_back(window->_name);
        for (const std::string& name : open) Windows()->HideWindow(name, true);
        ASSERT_TRUE(RunUntil([this] { return Windows()->openWindows.empty(); }, 120));
        if (first) Screenshot("94-level");
        first = false;
        // A corner far from the board and its controls: the pack's light desk, not the clear colour.
        const shell_test::Image frame = CaptureFrame();
        ASSERT_FALSE(frame.Empty());
        const shell_test::Pixel corner = frame.At(frame.width - 40, 40);
        EXPECT_GT(corner.r + corner.g + corner.b, 3 * 150) << pack.Name();
    }
}

// Every button, check box and panel of the open windows under the widget, with whether the
// widget's own pointer test takes the middle of the rectangle the fixture clicks.
struct Aim {
    const KES::KC_GUI_OBJECT* widget;
    bool panel;
    bool hit;
};

class WidgetAim : public ShellFixture {
protected:
    void CollectAims(const KES::KC_GUI_OBJECT* widget, std::vector<Aim>& aims) {
        const std::optional<shell_test::Rect> rect = WidgetRect(widget);
        const float x = rect ? static_cast<float>(rect->CenterX()) : -1.0f;
        const float y = rect ? static_cast<float>(rect->CenterY()) : -1.0f;
        if (const auto* button = dynamic_cast<const KES::KC_GUI_BUTTON5*>(widget); button && button->sprite) {
            float lx = x, ly = y;
            KES::WorldToLocal(lx, ly, *button->transform);
            aims.push_back(
                {widget, false,
                 0.0f < lx && lx < button->sprite->Width() && 0.0f < ly && ly < button->sprite->Height()});
        } else if (const auto* panel = dynamic_cast<const KES::KC_GUI_PANEL_BASE*>(widget);
                   panel && panel->hitShape && panel->hitShape->width > 0.0f) {
            aims.push_back({widget, true, panel->hitShape->HitTest(x, y)});
        } else if (const auto* box = dynamic_cast<const KES::KC_GUI_CHECKBOX5*>(widget);
                   box && box->hitShape) {
            aims.push_back({widget, false, box->hitShape->HitTest(x, y)});
        }
        for (const KES::KC_GUI_OBJECT* child : widget->children) CollectAims(child, aims);
    }
};

// Buttons are centred on their position, panels test the pointer through a centred shape of their
// own: a click aimed by the fixture lands inside each of them.
TEST_F(WidgetAim, TheMiddleOfEveryClickableWidgetIsInsideIt) {
    ASSERT_TRUE(StartToTitle());
    ASSERT_TRUE(WaitForWindowGone("Fade_Transition"));
    std::vector<Aim> aims;
    for (KCWindow* window : Windows()->openWindows) CollectAims(window->gui->root, aims);
    int panels = 0;
    for (const Aim& aim : aims) {
        panels += aim.panel ? 1 : 0;
        EXPECT_TRUE(aim.hit) << "widget " << aim.widget->event.id << (aim.panel ? " (panel)" : "");
    }
    EXPECT_GE(panels, 1);
    EXPECT_GE(aims.size() - static_cast<std::size_t>(panels), 3u);
}

// A word on a button stays on the button's face, in every window and language: a longer word is
// drawn smaller (the label's maximum width) rather than running over the edges.
void CollectButtonWords(const KES::KC_GUI_OBJECT* widget, const std::string& window,
                        std::vector<std::string>& overflows) {
    if (const auto* button = dynamic_cast<const KES::KC_GUI_BUTTON5*>(widget); button && button->sprite) {
        // The face leaves 5 pixels of shadow on either side; a word keeps 6 more clear of the edge.
        const float room = button->sprite->Width() - 2.0f * (5.0f + 6.0f);
        for (const KES::KC_GUI_OBJECT* child : widget->children)
            if (const auto* label = dynamic_cast<const KES::KC_GUI_WLABEL*>(child);
                label && !label->text.empty() && label->DrawnWidth() > room)
                overflows.push_back(window + " button " + std::to_string(widget->event.id) + ": " +
                                    std::to_string(static_cast<int>(label->DrawnWidth())) + " px on " +
                                    std::to_string(static_cast<int>(room)));
    }
    for (const KES::KC_GUI_OBJECT* child : widget->children) CollectButtonWords(child, window, overflows);
}

TEST_P(GameWindows, EveryButtonsWordFitsItsFace) {
    std::vector<std::string> overflows;
    int windows = 0;
    for (KCWindow* window : Windows()->loadedWindows) {
        const bool wasOpen = window->opened;
        if (!wasOpen) window->Open();
        CollectButtonWords(window->gui->root, window->_name, overflows);
        if (!wasOpen) window->Close(true);
        ++windows;
    }
    EXPECT_GT(windows, 30);
    for (const std::string& overflow : overflows) ADD_FAILURE() << overflow;
}

// Every button of a window clicks, the pager's page turns too: its record reaches the window under
// the pager's own id.
void CollectSilentControls(const KCWindow& window, const KES::KC_GUI_OBJECT* widget,
                           std::vector<std::string>& silent) {
    const bool control = dynamic_cast<const KES::KC_GUI_BUTTON5*>(widget) != nullptr ||
                         dynamic_cast<const KES::KCGUI_PageNumber*>(widget) != nullptr;
    if (control && window.GetClickSound(widget->event.id).empty())
        silent.push_back(window._name + " control " + std::to_string(widget->event.id));
    for (const KES::KC_GUI_OBJECT* child : widget->children) CollectSilentControls(window, child, silent);
}

TEST_P(GameWindows, EveryButtonAndPagerClicks) {
    std::vector<std::string> silent;
    for (const KCWindow* window : Windows()->loadedWindows)
        CollectSilentControls(*window, window->gui->root, silent);
    for (const std::string& control : silent) ADD_FAILURE() << control << " plays no click sound";
}

INSTANTIATE_TEST_SUITE_P(Languages, GameWindows, ::testing::Values("en", "ru"));

}  // namespace
