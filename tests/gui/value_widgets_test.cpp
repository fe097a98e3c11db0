// Progress bars and sliders: geometry, stepping, snapping and dragging.
#include <gtest/gtest.h>

#include <cmath>

#include <pugixml.hpp>

#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "gui/gui_test_support.h"

namespace {

using kes_test::FakePicture;
using kes_test::WriteGroupFile;

// Checks the arithmetic of progress bars and sliders: how track ends, frame width and value become
// positions, and how a pointer position becomes a value. The base slider tests set part states and
// the last mouse position by hand to reach a single handler, or go through the dispatch calls. The
// other widgets take their sizes from pictures, so the group is loaded and resources are acquired
// before anything is measured. A missing event reads as -1 here, which keeps it apart from an
// event whose code is 0.
int Code(const KES::KS_GUI_EVENT* e) {
    return e ? e->code : -1;
}
float Distance(const KES::KS_TRANSFORM3* a, const KES::KS_TRANSFORM3* b) {
    return std::hypot(a->position.x - b->position.x, a->position.y - b->position.y);
}

using Slider = KES::KC_BASESLIDER;

// The worked example: (0, 0) to (200, 0), frame width 10, button distance 1.5, range 0..100.
Slider* ExampleSlider(float min = 0.0f, float max = 100.0f, float step = 5.0f) {
    return new Slider(1, 1.5f, min, max, step, 0.0f, {0.0f, 0.0f}, {200.0f, 0.0f}, 10.0f, 20.0f);
}

TEST(BaseSliderTest, ConstructionShortensTheTrackAndCentresTheWidget) {
    kes_test::InputScript in;
    std::unique_ptr<Slider> s(ExampleSlider());
    EXPECT_EQ(s->transform->position.x, 100.0f);
    // Half a frame, 5, comes off each end of the 200 pixel track, which leaves -95 to 95 about the
    // centre. The thumb keeps 1.5 * 10 = 15 from either arrow, so 190 - 30 = 160 pixels serve 100
    // units: 1.6 each.
    EXPECT_EQ(s->startPoint.x, -95.0f);
    EXPECT_EQ(s->endPoint.x, 95.0f);
    EXPECT_EQ(s->thumbOffset, 15.0f);
    EXPECT_FLOAT_EQ(s->stepVector.x, 1.6f);
    s->SetValue(50.0f);
    EXPECT_FLOAT_EQ(Distance(s->partTransforms[Slider::THUMB], s->partTransforms[Slider::FIRST_ARROW]),
                    95.0f);
}

TEST(BaseSliderTest, RangeEndsSitOneThumbOffsetInsideTheArrows) {
    kes_test::InputScript in;
    std::unique_ptr<Slider> s(ExampleSlider(10.0f, 20.0f));
    s->SetValue(10.0f);
    EXPECT_FLOAT_EQ(s->partTransforms[Slider::THUMB]->position.x, -80.0f);
    s->SetValue(20.0f);
    EXPECT_FLOAT_EQ(s->partTransforms[Slider::THUMB]->position.x, 80.0f);
    s->SetValue(500.0f);
    EXPECT_EQ(s->value, 20.0f);
}

TEST(BaseSliderTest, ArrowReleaseStepsAndClamps) {
    kes_test::InputScript in;
    std::unique_ptr<Slider> s(ExampleSlider());
    // 98 + 5 would be 103, so the step is cut to the maximum; the step back then starts from 100
    // and not from 103.
    s->SetValue(98.0f);
    s->partStates[Slider::SECOND_ARROW] = Slider::PRESSED;
    in.Up();
    EXPECT_EQ(Code(s->OnMouseUp()), KES::GUI_CHANGED);
    EXPECT_EQ(s->value, 100.0f);
    EXPECT_EQ(s->partStates[Slider::SECOND_ARROW], Slider::HOVER);
    s->partStates[Slider::FIRST_ARROW] = Slider::PRESSED;
    EXPECT_EQ(Code(s->OnMouseUp()), KES::GUI_CHANGED);
    EXPECT_EQ(s->value, 95.0f);
}

TEST(BaseSliderTest, ThumbDragSnapsToWholeStepsAndLeavingTheTrackEndsIt) {
    kes_test::InputScript in;
    std::unique_ptr<Slider> s(ExampleSlider());
    s->partStates[Slider::THUMB] = Slider::PRESSED;
    s->dragging = 1;
    in.MoveTo(97, 0);
    // Set by hand because the pointer takes whole pixels. 47.9 snaps down to the step below it,
    // 45, and not to the nearest one, 50.
    s->lastMouseX = 5.0f + 15.0f + 1.6f * 47.9f;  // the point for 47.9
    s->lastMouseY = 0.0f;
    EXPECT_EQ(Code(s->OnMouseMove()), KES::GUI_CHANGED);
    EXPECT_FLOAT_EQ(s->value, 45.0f);

    // Past maximum - step the thumb jumps to the end; the polling drags it there even over the
    // second arrow's circle.
    s->lastMouseX = 190.0f;
    EXPECT_EQ(Code(s->Update()), KES::GUI_CHANGED);
    EXPECT_EQ(s->value, 100.0f);

    // 100 pixels off the track the drag ends, and that is still reported as a change.
    in.MoveTo(100, 100);
    EXPECT_EQ(Code(s->DispatchMouseMove()), KES::GUI_CHANGED);
    EXPECT_EQ(s->dragging, 0);
    EXPECT_EQ(s->partStates[Slider::THUMB], Slider::HOVER);
}

TEST(BaseSliderTest, EmptyRangesAndFractionalStepsDragWithoutCrashing) {
    kes_test::InputScript in;
    // An empty range gives the pixels per unit a zero divisor, and a step of 0.5 would become 0 if
    // cut to a whole number.
    for (auto [min, max, step] : {std::tuple{50.0f, 50.0f, 5.0f}, std::tuple{0.0f, 100.0f, 0.5f}}) {
        std::unique_ptr<Slider> s(ExampleSlider(min, max, step));
        s->partStates[Slider::THUMB] = Slider::PRESSED;
        s->dragging = 1;
        in.MoveTo(120, 0);
        s->lastMouseX = 120.0f;
        s->OnMouseMove();
        EXPECT_FALSE(std::isnan(s->value));
        EXPECT_GE(s->value, min);
        EXPECT_LE(s->value, max);
    }
}

TEST(BaseSliderTest, PollingHoversPressesAndStepsAnArrow) {
    kes_test::InputScript in;
    std::unique_ptr<Slider> s(ExampleSlider());
    s->SetValue(50.0f);
    // The first arrow stands at 100 - 95 = 5 on the screen.
    in.MoveTo(5, 0);
    s->DispatchMouseMove();
    EXPECT_EQ(s->partStates[Slider::FIRST_ARROW], Slider::HOVER);
    in.Down();
    EXPECT_EQ(Code(s->DispatchUpdate()), KES::GUI_PRESS);
    in.Still();
    EXPECT_EQ(Code(s->DispatchUpdate()), 0);  // a held arrow answers with nothing to report
    in.Up();
    EXPECT_EQ(Code(s->DispatchUpdate()), KES::GUI_CHANGED);
    EXPECT_EQ(s->value, 45.0f);
    in.MoveTo(300, 300);
    EXPECT_EQ(s->DispatchUpdate(), nullptr);  // far from the track nothing is polled
}

class ValueWidgetTest : public kes_test::WidgetTest {};

TEST_F(ValueWidgetTest, ProgressBarUsesTheLeftHalfAndFillsFromTheLeft) {
    WriteGroupFile("bar.png", FakePicture(200, 20));
    group->Load();
    pugi::xml_document doc;
    doc.load_string("<PROGRESS_BAR ID=\"3\" TEXTURE=\"g bar.png\"/>");
    KES::KC_GUI_PROGRESS_BAR bar;
    ASSERT_TRUE(bar.LoadXml(doc.first_child()));
    EXPECT_EQ(bar.event.id, 3);
    bar.AcquireResources();
    // The 200 pixel picture holds two halves, the background at u 0 to 0.5 and the fill at 0.5 to
    // 1. A value of 0.25 shows 25 of 100 pixels and ends at u 0.5 + 0.25 * 0.5 = 0.625.
    EXPECT_EQ(bar.barWidth, 100.0f);
    EXPECT_EQ(bar.barHeight, 20.0f);
    EXPECT_EQ(bar.background.Quad()[1].u, 0.5f);
    bar.value = 0.25f;
    bar.ApplyValue();
    EXPECT_EQ(bar.fill.Quad()[1].x, 25.0f);
    EXPECT_EQ(bar.fill.Quad()[0].u, 0.5f);
    EXPECT_FLOAT_EQ(bar.fill.Quad()[1].u, 0.625f);
    // The fill's left edge is the background's.
    EXPECT_EQ(bar.transform->pivot.x, 50.0f);
    bar.value = 3.0f;
    bar.ApplyValue();
    EXPECT_FLOAT_EQ(bar.fill.Quad()[1].u, 1.0f);
    bar.ReleaseResources();

    pugi::xml_document noId;
    noId.load_string("<PROGRESS_BAR TEXTURE=\"g bar.png\"/>");
    KES::KC_GUI_PROGRESS_BAR other;
    EXPECT_FALSE(other.LoadXml(noId.first_child()));
}

TEST_F(ValueWidgetTest, SimpleSliderRunsOverTheTrackInWholePixels) {
    WriteGroupFile("track.png", FakePicture(300, 20));
    WriteGroupFile("runner.png", FakePicture(20, 20));
    group->Load();
    KES::KC_GUI_SIMPLE_SLIDER s(4, "g track.png", "g runner.png");
    s.SetPosition(500.0f, 100.0f, 0.0f);
    s.AcquireResources();
    // Half the 300 pixel picture is the track's width, 150, and the runner takes 20 of it, which
    // leaves 130. About x 500 the runner's centre goes from 435 to 565, so 470 gives (470 - 435) /
    // 130 = 35 / 130.
    EXPECT_EQ(s.travel, 130.0f);
    s.SetValue(0.5f);
    EXPECT_EQ(s.runnerTransform.position.x, 0.0f);

    in->MoveTo(500, 100);
    s.DispatchMouseMove();
    in->Down();
    EXPECT_EQ(Code(s.DispatchKeyDown()), KES::GUI_PRESS);
    in->Still();
    // y 300 is off the track, but a drag goes on by x alone and the value stops at the end.
    in->MoveTo(900, 300);
    EXPECT_EQ(Code(s.DispatchMouseMove()), KES::GUI_DRAG);
    EXPECT_EQ(s.value, 1.0f);
    in->MoveTo(0, 0);
    EXPECT_EQ(Code(s.DispatchMouseMove()), KES::GUI_DRAG);
    EXPECT_EQ(s.value, 0.0f);
    in->MoveTo(470, 100);
    s.DispatchMouseMove();
    EXPECT_FLOAT_EQ(s.value, 35.0f / 130.0f);
    in->Up();
    EXPECT_EQ(Code(s.DispatchMouseUp()), KES::GUI_CLICK);
    in->Still();
    in->MoveTo(600, 100);
    EXPECT_EQ(s.DispatchMouseMove(), nullptr);
    s.ReleaseResources();
}

TEST_F(ValueWidgetTest, SimpleSliderWithoutRoomToRunStaysAtZero) {
    WriteGroupFile("track.png", FakePicture(300, 20));
    WriteGroupFile("wide.png", FakePicture(300, 20));
    group->Load();
    KES::KC_GUI_SIMPLE_SLIDER s(4, "g track.png", "g wide.png");
    s.AcquireResources();
    s.SetValue(0.7f);
    EXPECT_EQ(s.value, 0.0f);
    // With no travel to divide by, a position must still give a number.
    s.SetValueFromX(40);
    EXPECT_FALSE(std::isnan(s.value));
    s.ReleaseResources();
}

TEST_F(ValueWidgetTest, Slider13TakesItsFrameFromTheSheetAndLaysTheFillToTheThumb) {
    WriteGroupFile("s13.png", FakePicture(130, 20));
    group->Load();
    KES::KC_GUI_SLIDER13 s(5, "g s13.png", 1.5f, 0.0f, 100.0f, 5.0f, 0.0f, {0.0f, 0.0f}, {200.0f, 0.0f},
                           20.0f);
    s.AcquireResources();
    ASSERT_EQ(s.created, 1);
    // 130 pixels hold thirteen frames of 10, and 1.5 of them make the thumb offset of 15.
    EXPECT_EQ(s.frameWidth, 10.0f);
    EXPECT_EQ(s.thumbOffset, 15.0f);
    EXPECT_FLOAT_EQ(s.fillLength, 0.0f);
    s.SetValue(50.0f);
    // stepVector is the way for one unit, 1.6 pixels, so 50 units from the minimum 0 lay 80 pixels
    // of fill.
    EXPECT_NEAR(s.fillLength, 50.0f * std::hypot(s.stepVector.x, s.stepVector.y), 1e-3);
    EXPECT_EQ(s.sprites[KES::KC_GUI_SLIDER13::ARROW1]->Width(), 10.0f);
    s.SetAlpha(0.5f);
    EXPECT_EQ(s.sprites[KES::KC_GUI_SLIDER13::FILL]->vertices[0].color >> 24, 128u);
    s.ReleaseResources();
    EXPECT_EQ(group->RefCount("s13.png"), 0);
}

}  // namespace
