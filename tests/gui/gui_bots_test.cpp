/*
 * Drives the show, hide and animation bots through their message handler and checks the widget or
 * animation they act on after each step. Time reaches a bot through the global KES::g_DeltaTime,
 * so Tick sets it before it sends MSG_TICK; a result of 0 means the bot is still running and
 * RESULT_FINISHED that it is done. MSG_FINISH cuts a bot short and must leave its target in the
 * end state. The fixture's widget is declared outside the bots and outlives them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/app.h"
#include "engine/core/property_map.h"
#include "engine/core/results.h"
#include "engine/graphics/animation.h"
#include "engine/gui/bots.h"
#include "engine/gui/gui_object.h"

namespace {

using KES::MSG_FINISH;
using KES::RESULT_FINISHED;

int Tick(KES::KC_BASE& bot, float dt) {
    KES::g_DeltaTime = dt;
    return bot.HandleMessage(KES::MSG_TICK, 0, 0, 0, nullptr);
}

class GuiBotTest : public ::testing::Test {
protected:
    // The frame time is global, so it is reset here to keep one test's last step out of the next.
    void TearDown() override { KES::g_DeltaTime = 0.0f; }

    KES::KC_GUI_OBJECT widget{9};
};

TEST_F(GuiBotTest, ShowHidesAtOnceThenFadesInAfterItsDelay) {
    KCPropertyMap map;
    map.SetFloat("delay", 2.0f);
    map.SetFloat("time", 1.0f);
    std::unique_ptr<KCBot_GuiShow> show(KCBot_GuiShow::CreateFromProperties(map, &widget));
    EXPECT_FALSE(widget.visible);  // hidden from the moment it is made
    EXPECT_EQ(widget.alpha, 0.0f);
    EXPECT_EQ(show->delay, 2.0f);
    EXPECT_EQ(show->time, 1.0f);

    const float dt = 0.25f;  // exact in binary: the delay runs out in tick 8
    for (int tick = 1; tick <= 7; ++tick) EXPECT_EQ(Tick(*show, dt), 0);
    EXPECT_FALSE(widget.visible);
    EXPECT_EQ(Tick(*show, dt), 0);
    EXPECT_TRUE(widget.visible);
    EXPECT_EQ(widget.alpha, 0.0f);
    // Tick 8 only ends the delay; the fade starts with tick 9 and gains 0.25 / 1.0 in each tick.
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float alpha : expected) {
        EXPECT_EQ(Tick(*show, dt), 0);
        EXPECT_EQ(widget.alpha, alpha);
    }
    EXPECT_EQ(Tick(*show, dt), RESULT_FINISHED);  // tick 12: the fade ends and so does the show
    EXPECT_EQ(widget.alpha, 1.0f);
    EXPECT_TRUE(widget.visible);
}

TEST_F(GuiBotTest, FinishedShowStaysShownWithoutFadingAgain) {
    for (int finishAfter : {0, 2}) {  // during the delay, during the fade
        SCOPED_TRACE(finishAfter);
        widget.SetVisible(false);
        widget.SetAlpha(0.0f);
        // With 0 the finish arrives inside a one second delay; with 2 there is no delay and two
        // ticks have already run.
        KCBot_GuiShow show(&widget, 1.0f, finishAfter == 0 ? 1.0f : 0.0f);
        for (int i = 0; i < finishAfter; ++i) Tick(show, 0.25f);
        show.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
        EXPECT_TRUE(widget.visible);
        EXPECT_EQ(widget.alpha, 1.0f);
        int ticks = 0;
        // The cap of 20 turns a bot that never finishes into a failure instead of a hang.
        while (Tick(show, 0.25f) == 0 && ticks < 20) {
            ++ticks;
            EXPECT_EQ(widget.alpha, 1.0f);
        }
        EXPECT_LE(ticks, 1);
        EXPECT_EQ(widget.alpha, 1.0f);
    }
}

TEST_F(GuiBotTest, HideOfZeroTimeHidesAtItsStart) {
    KCBot_GuiHide hide(&widget, 0.0f, 0.0f);
    EXPECT_EQ(Tick(hide, 0.1f), 0);
    EXPECT_FALSE(widget.visible);
    EXPECT_EQ(widget.alpha, 0.0f);
    EXPECT_EQ(Tick(hide, 0.1f), RESULT_FINISHED);
}

TEST_F(GuiBotTest, HideFadesOutThenHides) {
    KCBot_GuiHide hide(&widget, 1.0f, 0.0f);
    // The first tick only starts the fade, so alpha is still 1 after it and a one second fade ends
    // in tick 3.
    EXPECT_EQ(Tick(hide, 0.5f), 0);
    EXPECT_EQ(widget.alpha, 1.0f);
    EXPECT_EQ(Tick(hide, 0.5f), 0);
    EXPECT_EQ(widget.alpha, 0.5f);
    EXPECT_TRUE(widget.visible);
    EXPECT_EQ(Tick(hide, 0.5f), RESULT_FINISHED);
    EXPECT_EQ(widget.alpha, 0.0f);
    EXPECT_FALSE(widget.visible);
}

TEST_F(GuiBotTest, FinishedHideStaysHidden) {
    KCBot_GuiHide hide(&widget, 1.0f, 0.0f);
    Tick(hide, 0.25f);
    Tick(hide, 0.25f);
    hide.HandleMessage(MSG_FINISH, 0, 0, 0, nullptr);
    EXPECT_EQ(widget.alpha, 0.0f);
    EXPECT_FALSE(widget.visible);
    EXPECT_EQ(Tick(hide, 0.25f), RESULT_FINISHED);
    EXPECT_EQ(widget.alpha, 0.0f);
    EXPECT_FALSE(widget.visible);
}

TEST_F(GuiBotTest, AnimationPlaysFromItsStartUntilItStops) {
    KES::G_ANIMATION animation;
    animation.frameCount = 4;
    animation.loop = 0;
    animation.fps = 10.0f;
    // A start frame other than 0 lets the later check prove that the bot rewinds.
    animation.currentFrame = 3;
    KCBot_Animation bot(&animation, 0.5f);
    EXPECT_EQ(Tick(bot, 0.25f), 0);
    EXPECT_FALSE(animation.IsPlaying());  // still waiting
    EXPECT_EQ(Tick(bot, 0.25f), 0);
    EXPECT_TRUE(animation.IsPlaying());  // started from its first frame
    EXPECT_EQ(animation.currentFrame, 0);
    int ticks = 0;
    while (Tick(bot, 0.25f) == 0 && ticks < 100) ++ticks;
    EXPECT_LT(ticks, 100);
    EXPECT_FALSE(animation.IsPlaying());
}

}  // namespace
