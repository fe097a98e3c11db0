// The slide effect: drags, the release rule, page tweens and their landing.
#include <gtest/gtest.h>

#include <vector>

#include "engine/gui/slide_effect.h"
#include "pages_test_support.h"

namespace {

using kes_test::PagesInput;
using kes_test::TickFrames;

// Drives a KCSlideEffect with simulated mouse messages and frame ticks and checks where it leaves
// the target. The input state is changed first and HandleMessage is called after it, since the
// messages sent here carry no coordinates. A release or GoToPage starts a tween, ticks move the
// target along it, and the landing updates the current page and reports it to the recording
// delegate. The parameterized cases set out how distance, duration and release point choose the
// page; the remaining tests cover interrupted tweens, changed page counts and copies.
struct RecordingDelegate : KCSlideEffectDelegate {
    int slideBegins = 0;
    std::vector<int> pages;
    void OnSlideBegin() override { ++slideBegins; }
    void OnPageChanged(int page) override { pages.push_back(page); }
};

class SlideEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        target.position = {100.0f, 50.0f, 0.0f};
        effect.delegate = &delegate;
        effect.target = &target;
        effect.slideRect = {0.0f, 0.0f, 1000.0f, 600.0f};
        effect.UpdateLimits();
        SetPages(3);
    }

    void SetPages(int count) {
        effect.pageCount = count;
        effect.RebuildPagePositions();
    }

    // Press at (x, y), move by dx (and dy) in two steps, wait, release; the release's answer.
    int Drag(int x, int y, int dx, int dy, double ms) {
        input.MoveTo(x, y);
        input.Press();
        effect.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, nullptr);
        input.MoveTo(x + dx / 2, y + dy / 2);
        effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
        input.MoveTo(x + dx, y + dy);
        effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
        // Nothing else in Drag advances the fake clock, so ms is the whole time between press and
        // release.
        input.time.AdvanceMs(ms);
        input.Release();
        return effect.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, nullptr);
    }

    // Ticks until the tween is done (bounded).
    void Settle(float dt = 1.0f / 60.0f) {
        // A thousand ticks of 1/60 s are about 16.7 s against 0.68 s for a page turn, so a tween
        // that never ends fails below and does not hang the run.
        for (int i = 0; i < 1000 && effect.TweenRunning(); ++i) TickFrames(effect, 1, dt);
        ASSERT_FALSE(effect.TweenRunning());
    }

    float PageX(int page) const { return effect.PagePositions()[static_cast<std::size_t>(page)].position.x; }

    // Members are destroyed in reverse order: the effect goes first, while the target and delegate
    // it points to and the installed input still exist.
    PagesInput input;
    KES::KS_TRANSFORM3 target;
    RecordingDelegate delegate;
    KCSlideEffect effect;
};

TEST_F(SlideEffectTest, PagePositionsLieOneOffsetApartToTheLeft) {
    ASSERT_EQ(effect.PagePositions().size(), 3u);
    EXPECT_FLOAT_EQ(PageX(0), 100.0f);
    EXPECT_FLOAT_EQ(PageX(1), 100.0f - 1024.0f);
    EXPECT_FLOAT_EQ(PageX(2), 100.0f - 2048.0f);
    EXPECT_FLOAT_EQ(effect.PagePositions()[2].position.y, 50.0f);
    EXPECT_FLOAT_EQ(effect.LeftLimit(), 250.0f);
    EXPECT_FLOAT_EQ(effect.RightLimit(), 750.0f);
}

struct ReleaseCase {
    const char* name;
    int startPage;
    int pressX;
    int dx;
    double ms;
    int expectedPage;
    // True where the release answers RESULT_STOP; the 3 pixel wobble answers 0 and so passes as a
    // click.
    bool swallowed;
};

class SlideReleaseRule : public SlideEffectTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(SlideReleaseRule, ChoosesThePageAndLandsOnIt) {
    const ReleaseCase& c = GetParam();
    ASSERT_TRUE(effect.GoToPage(c.startPage));
    Settle();
    ASSERT_EQ(effect.CurrentPage(), c.startPage);
    // The turn to the start page may have reported its own landing, which would spoil the exact
    // list compared at the end.
    delegate.pages.clear();

    const int result = Drag(c.pressX, 300, c.dx, 0, c.ms);
    EXPECT_EQ(result, c.swallowed ? KES::RESULT_STOP : 0);
    // Two moves make one slide begin, and the turn by GoToPage before the drag adds none.
    EXPECT_EQ(delegate.slideBegins, 1);
    // A release within 500 ms turns the page by drag direction once the drag is long enough: 150
    // pixels turn it, 60 do not. A slow one goes by the release point: 400 - 160 = 240 lies below
    // the limit 250 and turns forward, 600 + 160 = 760 lies above 750 and turns back, 500 - 150 =
    // 350 stays.
    EXPECT_EQ(effect.TargetPage(), c.expectedPage);
    Settle();
    EXPECT_EQ(effect.CurrentPage(), c.expectedPage);
    EXPECT_EQ(target.position.x, PageX(c.expectedPage));  // exactly, not nearly
    EXPECT_EQ(target.position.y, 50.0f);
    // A landing is reported once even when the list returns to the page it came from.
    EXPECT_EQ(delegate.pages, std::vector<int>{c.expectedPage});
}

// Slide rectangle 0..1000: the limits are 250 and 750.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideReleaseRule,
    ::testing::Values(ReleaseCase{"FlickLeftTurnsForward", 0, 500, -150, 300, 1, true},
                      ReleaseCase{"FlickRightTurnsBack", 1, 500, 150, 300, 0, true},
                      ReleaseCase{"FlickAtHalfSecondStillFlicks", 0, 500, -150, 500, 1, true},
                      ReleaseCase{"SlowReleaseInsideLimitsStays", 0, 500, -150, 1000, 0, true},
                      ReleaseCase{"SlowReleaseLeftOfLimitTurnsForward", 0, 400, -160, 1000, 1, true},
                      ReleaseCase{"SlowReleaseRightOfLimitTurnsBack", 1, 600, 160, 1000, 0, true},
                      ReleaseCase{"ShortDragSnapsBackButIsADrag", 1, 500, -60, 100, 1, true},
                      ReleaseCase{"WobbleIsAClick", 1, 500, 3, 100, 1, false},
                      ReleaseCase{"FourPixelsIsADrag", 1, 500, -4, 100, 1, true},
                      ReleaseCase{"FlickBeforeFirstPageReturns", 0, 500, 150, 200, 0, true},
                      ReleaseCase{"FlickPastLastPageReturns", 2, 500, -150, 200, 2, true}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return std::string(info.param.name); });

TEST_F(SlideEffectTest, PressOutsideOrOnTheBorderStartsNoDrag) {
    // The first four points lie exactly on the left, right, top and bottom edges, which count as
    // outside.
    const int points[][2] = {{0, 300}, {1000, 300}, {500, 0}, {500, 600}, {1200, 300}};
    for (const auto& p : points) {
        EXPECT_EQ(Drag(p[0], p[1], -200, 0, 100), 0) << p[0] << "," << p[1];
        EXPECT_EQ(target.position.x, 100.0f);
        EXPECT_FALSE(effect.Pressed());
    }
    EXPECT_EQ(delegate.slideBegins, 0);
    EXPECT_FALSE(effect.TweenRunning());
}

TEST_F(SlideEffectTest, DragDisabledOrMomentalStartsNoDrag) {
    effect.dragEnabled = false;
    EXPECT_EQ(Drag(500, 300, -200, 0, 100), 0);
    effect.dragEnabled = true;
    effect.turnType = KCSlideEffect::MOMENTAL;
    EXPECT_EQ(Drag(500, 300, -200, 0, 100), 0);
    EXPECT_EQ(target.position.x, 100.0f);
    EXPECT_EQ(delegate.slideBegins, 0);
}

TEST_F(SlideEffectTest, DragFollowsThePointerAlongTheAxisOnly) {
    input.MoveTo(500, 300);
    effect.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, nullptr);
    input.MoveTo(470, 340);
    effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
    EXPECT_EQ(target.position.x, 70.0f);
    EXPECT_EQ(target.position.y, 50.0f);
    input.MoveTo(480, 200);
    effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
    EXPECT_EQ(target.position.x, 80.0f);
}

TEST_F(SlideEffectTest, TweenOfOneScreenTakesItsDistanceOverTheSpeed) {
    // 1024 pixels at 1500 pixels per second: 0.6827 s.
    ASSERT_TRUE(effect.GoToPage(1));
    // At constant speed 0.68 s cover 1020 of the 1024 pixels, so the turn is still short of its
    // page; two more ticks take it past 0.6827 s.
    TickFrames(effect, 68, 0.01f);  // 0.68 s
    EXPECT_TRUE(effect.TweenRunning());
    EXPECT_LT(target.position.x, 100.0f - 1000.0f);
    EXPECT_GT(target.position.x, PageX(1));
    EXPECT_TRUE(delegate.pages.empty());
    TickFrames(effect, 2, 0.01f);
    EXPECT_FALSE(effect.TweenRunning());
    EXPECT_EQ(target.position.x, PageX(1));
    EXPECT_EQ(delegate.pages, std::vector<int>{1});
    EXPECT_EQ(effect.CurrentPage(), 1);
}

TEST_F(SlideEffectTest, GoToPageRefusesPagesOutsideTheList) {
    EXPECT_FALSE(effect.GoToPage(-1));
    EXPECT_FALSE(effect.GoToPage(3));
    EXPECT_FALSE(effect.TweenRunning());
}

TEST_F(SlideEffectTest, MomentalTurnLandsWithinOneTick) {
    effect.turnType = KCSlideEffect::MOMENTAL;
    ASSERT_TRUE(effect.GoToPage(2));
    TickFrames(effect, 1, 0.001f);
    EXPECT_FALSE(effect.TweenRunning());
    EXPECT_EQ(target.position.x, PageX(2));
    EXPECT_EQ(delegate.pages, std::vector<int>{2});
}

TEST_F(SlideEffectTest, ReleaseWhileATweenRunsIsIgnored) {
    input.MoveTo(500, 300);
    effect.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, nullptr);
    input.MoveTo(300, 300);
    effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
    ASSERT_TRUE(effect.GoToPage(2));  // the page-number widget turns the page during the drag
    // The running turn wins: the release ends the press without choosing a page, although the
    // pointer has moved 200 pixels.
    EXPECT_EQ(effect.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, nullptr), 0);
    EXPECT_FALSE(effect.Pressed());
    EXPECT_EQ(effect.TargetPage(), 2);
    Settle();
    EXPECT_EQ(effect.CurrentPage(), 2);
    EXPECT_EQ(target.position.x, PageX(2));
}

TEST_F(SlideEffectTest, PressDuringATweenStopsTheListWhereItIs) {
    ASSERT_TRUE(effect.GoToPage(1));
    TickFrames(effect, 20, 0.01f);
    const float stoppedAt = target.position.x;
    ASSERT_LT(stoppedAt, 100.0f);
    input.MoveTo(500, 300);
    effect.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, nullptr);
    EXPECT_FALSE(effect.TweenRunning());
    // With the 0.2 s already run, these 0.5 s would have finished the turn, so an unchanged x
    // shows the tween was dropped, not paused.
    TickFrames(effect, 50, 0.01f);
    EXPECT_EQ(target.position.x, stoppedAt);
    EXPECT_TRUE(delegate.pages.empty());
    EXPECT_EQ(effect.CurrentPage(), 0);
}

TEST_F(SlideEffectTest, ASecondTurnReplacesTheRunningOne) {
    ASSERT_TRUE(effect.GoToPage(1));
    TickFrames(effect, 10, 0.01f);
    ASSERT_TRUE(effect.GoToPage(2));
    Settle(0.01f);
    EXPECT_EQ(target.position.x, PageX(2));
    EXPECT_EQ(delegate.pages, std::vector<int>{2});
}

TEST_F(SlideEffectTest, WithoutPagesNothingMovesOrCrashes) {
    SetPages(0);
    EXPECT_EQ(Drag(500, 300, -200, 0, 100), 0);
    EXPECT_EQ(target.position.x, 100.0f);
    EXPECT_FALSE(effect.GoToPage(0));
    TickFrames(effect, 5, 0.01f);
    EXPECT_TRUE(delegate.pages.empty());
}

TEST_F(SlideEffectTest, PagesRemovedDuringADragPutTheListBack) {
    input.MoveTo(500, 300);
    effect.HandleMessage(KES::MSG_MOUSE_DOWN, 0, 0, 0, nullptr);
    input.MoveTo(300, 300);
    effect.HandleMessage(KES::MSG_MOUSE_MOVE, 0, 0, 0, nullptr);
    SetPages(0);
    // The drag had begun, so the release is still swallowed; with no page to tween to, the start
    // position is back at once, without a tick.
    EXPECT_EQ(effect.HandleMessage(KES::MSG_MOUSE_UP, 0, 0, 0, nullptr), KES::RESULT_STOP);
    EXPECT_EQ(target.position.x, 100.0f);
}

TEST_F(SlideEffectTest, ShrunkPageCountReturnsToTheLastPage) {
    ASSERT_TRUE(effect.GoToPage(2));
    Settle();
    SetPages(2);
    // Page 2 is still current but no longer in the list; 30 pixels are too short to turn, so the
    // release has to fall back to the last valid page.
    EXPECT_EQ(Drag(500, 300, -30, 0, 100), KES::RESULT_STOP);
    Settle();
    EXPECT_EQ(effect.CurrentPage(), 1);
    EXPECT_EQ(target.position.x, PageX(1));
}

TEST_F(SlideEffectTest, VerticalListsDragAlongYAndSnapBack) {
    effect.turnType = KCSlideEffect::SLIDE_VERTICAL;
    // The turn type decides the axis the pages are laid along, so the positions are rebuilt after
    // changing it.
    SetPages(3);
    EXPECT_FLOAT_EQ(effect.PagePositions()[1].position.y, 50.0f - 768.0f);
    EXPECT_FLOAT_EQ(PageX(1), 100.0f);
    // 200 pixels in 100 ms would turn a horizontal list; the vertical one returns to page 0, while
    // GoToPage still turns it.
    EXPECT_EQ(Drag(500, 300, 0, -200, 100), KES::RESULT_STOP);
    EXPECT_EQ(effect.TargetPage(), 0);
    Settle();
    EXPECT_EQ(target.position.y, 50.0f);
    ASSERT_TRUE(effect.GoToPage(1));
    Settle();
    EXPECT_EQ(target.position.y, 50.0f - 768.0f);
    EXPECT_EQ(effect.CurrentPage(), 1);
}

TEST_F(SlideEffectTest, CopyReportsToItsOwnPageState) {
    KCSlideEffect copy(effect);
    ASSERT_TRUE(copy.GoToPage(1));
    Settle();  // the original runs nothing
    TickFrames(copy, 100, 0.01f);
    EXPECT_EQ(copy.CurrentPage(), 1);
    EXPECT_EQ(effect.CurrentPage(), 0);
}

}  // namespace
