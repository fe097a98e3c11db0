/*
 * Checks which frames an animation shows over time, how a frame becomes texture corners, and how
 * XML, copying and Reset set its state. Time comes from the global g_DeltaTime, which a test sets
 * before calling Update; Update adds fps times that value to an accumulator and returns 1 when it
 * shows a frame. The sequence cases run through Make and Shown on a strip of known size, while the
 * last test binds a picture through the repository and counts the references to it.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/graphics/animation.h"
#include "graphics_test_support.h"

namespace {

using namespace KES;

// The frames an animation shows over calls of Update, -1 for a call that showed nothing; at most
// `calls` calls.
std::vector<int> Shown(G_ANIMATION& a, int calls, float dt) {
    std::vector<int> frames;
    g_DeltaTime = dt;
    for (int i = 0; i < calls && a.IsPlaying(); ++i) {
        // Update moves currentFrame on after showing a frame, so the frame shown is the value from
        // before the call. A call that shows nothing adds no entry.
        const int before = a.currentFrame;
        if (a.Update()) frames.push_back(before);
    }
    return frames;
}

KS_TEXTURE g_Strip{0, 64, 16};

// Four 16 by 16 cells side by side.
G_ANIMATION Make(int frames, bool loop, bool pingPong, bool forward) {
    G_ANIMATION a;
    // The texture is set before the grid because SetGrid divides its size into cells, here 64 / 4
    // = 16 wide.
    a.texture = &g_Strip;
    a.SetGrid(4, 1);
    a.frameCount = frames;
    a.loop = loop;
    a.pingPong = pingPong;
    a.direction = forward;
    a.fps = 10.0f;
    return a;
}

// The length of frames is also the number of calls made, so a looping case lists enough frames to
// pass its turning point and a one-time case lists its whole run. stillPlaying is compared after
// the last of them.
struct SequenceCase {
    const char* label;
    bool loop, pingPong, forward;
    std::vector<int> frames;
    bool stillPlaying;
};

class AnimationSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(AnimationSequence, FramesShownOnePerCall) {
    const SequenceCase& c = GetParam();
    G_ANIMATION a = Make(4, c.loop, c.pingPong, c.forward);
    // A call gathers 10 * 0.2 = 2 but shows one frame, so a long step skips no frame.
    a.Play();
    // fps 10 at dt 0.2: the accumulator passes 1 at every call.
    EXPECT_EQ(Shown(a, static_cast<int>(c.frames.size()), 0.2f), c.frames) << c.label;
    EXPECT_EQ(a.IsPlaying(), c.stillPlaying) << c.label;
    if (!c.stillPlaying) {
        // A stopped animation keeps showing the last frame it showed.
        EXPECT_EQ(Shown(a, 5, 0.2f), std::vector<int>{}) << c.label;
        EXPECT_FLOAT_EQ(a.Quad()[0].u, 0.25f * static_cast<float>(c.frames.back())) << c.label;
    }
    a.texture = nullptr;
}

// Ping-pong shows an end frame once at a turn: four frames there and back make 0 1 2 3 2 1 0,
// which is seven calls and not eight.
INSTANTIATE_TEST_SUITE_P(
    Rules, AnimationSequence,
    ::testing::Values(
        SequenceCase{"loop", true, false, true, {0, 1, 2, 3, 0, 1, 2, 3, 0}, true},
        SequenceCase{"once", false, false, true, {0, 1, 2, 3}, false},
        SequenceCase{"ping-pong loop", true, true, true, {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2}, true},
        SequenceCase{"ping-pong once", false, true, true, {0, 1, 2, 3, 2, 1, 0}, false},
        SequenceCase{"reversed loop", true, false, false, {3, 2, 1, 0, 3, 2, 1, 0, 3}, true},
        SequenceCase{"reversed once", false, false, false, {3, 2, 1, 0}, false},
        SequenceCase{"reversed ping-pong loop", true, true, false, {3, 2, 1, 0, 1, 2, 3, 2, 1}, true},
        SequenceCase{"reversed ping-pong once", false, true, false, {3, 2, 1, 0, 1, 2, 3}, false}));

TEST(Animation, FrameRateAccumulatesAndDropsTheRemainder) {
    G_ANIMATION a = Make(4, true, false, true);
    a.fps = 12.0f;
    a.Play();
    g_DeltaTime = 0.0625f;
    // 0.75 per call: above 1 at every second call, the remainder of 0.5 dropped with each frame
    // (kept, it would show frames at calls 2, 3, 5, 6).
    std::vector<int> calls;
    for (int i = 1; i <= 6; ++i)
        if (a.Update()) calls.push_back(i);
    EXPECT_EQ(calls, (std::vector<int>{2, 4, 6}));
    g_DeltaTime = 0.0f;
    EXPECT_EQ(a.Update(), 0);
}

TEST(Animation, StartDelayHoldsTheFirstFrame) {
    G_ANIMATION a = Make(4, true, false, true);
    a.Play();
    a.startDelay = 0.5f;
    g_DeltaTime = 0.2f;
    // The delay left goes from 0.5 to 0.3 and 0.1, and is used up in the third call.
    EXPECT_EQ(a.Update(), 0);
    EXPECT_EQ(a.Update(), 0);
    EXPECT_EQ(a.Update(), 1);  // the delay runs out; the accumulator then passes 1 in the same call
    a.playing = 0;
    EXPECT_EQ(a.Update(), 0);
}

TEST(Animation, GridCellsAndFlip) {
    KS_TEXTURE t{0, 256, 128};
    G_ANIMATION a;
    a.texture = &t;
    a.SetGrid(4, 2);
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 64);
    EXPECT_FLOAT_EQ(a.cellWidth, 0.25f);
    EXPECT_FLOAT_EQ(a.cellHeight, 0.5f);
    a.frameCount = 8;
    a.SetFrame(5);
    // Frame 5 in a grid four across is column 1 of row 1, so u starts at 1/4 and v at 1/2. Corner
    // 2 lies opposite corner 0.
    EXPECT_FLOAT_EQ(a.Quad()[0].u, 0.25f);
    EXPECT_FLOAT_EQ(a.Quad()[0].v, 0.5f);
    EXPECT_FLOAT_EQ(a.Quad()[2].u, 0.5f);
    EXPECT_FLOAT_EQ(a.Quad()[2].v, 1.0f);
    a.flip = 1;
    a.SetFrame(5);
    // Flipping exchanges the left and right corners, so u now runs from 0.5 down to 0.25.
    EXPECT_FLOAT_EQ(a.Quad()[0].u, 0.5f);
    EXPECT_FLOAT_EQ(a.Quad()[1].u, 0.25f);
    EXPECT_GT(a.Quad()[0].u, a.Quad()[1].u);
    a.SetFrame(13);  // modulo the frame count
    EXPECT_EQ(a.currentFrame, 5);
    a.SetFrame(-3);  // the remainder keeps the sign; the cell shown is frame 5
    EXPECT_EQ(a.currentFrame, -3);
    EXPECT_FLOAT_EQ(a.Quad()[1].u, 0.25f);
    a.texture = nullptr;
}

TEST(AnimationXml, AttributesAsTheyAreSpelled) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<a><FILE>g anim.png</FILE>
        <ANIMATION loop="false" flip="yes" ping_pong="True" reverese="0" grid="4 2" frames="6" fps="12.5"/></a>)"));
    G_ANIMATION a;
    ASSERT_TRUE(a.LoadXml(doc.document_element()));
    EXPECT_EQ(a.textureName, "g anim.png");
    EXPECT_EQ(a.loop, 0);
    EXPECT_EQ(a.flip, 1);
    EXPECT_EQ(a.pingPong, 1);
    // The attribute is stored in direction as it stands: "0" gives 0, which plays backward, while
    // 1 is forward.
    EXPECT_EQ(a.direction, 0);
    EXPECT_EQ(a.gridColumns, 4);
    EXPECT_EQ(a.gridRows, 2);
    EXPECT_EQ(a.frameCount, 6);
    EXPECT_FLOAT_EQ(a.fps, 12.5f);
    // The current frame is shown: cell 0, mirrored.
    EXPECT_FLOAT_EQ(a.Quad()[0].u, 0.25f);
    EXPECT_FLOAT_EQ(a.Quad()[1].u, 0.0f);
}

TEST(AnimationXml, ContentCannotBreakTheFrameArithmetic) {
    const char* cases[] = {
        R"(<a><ANIMATION frames="0" grid="0 0"/></a>)",
        R"(<a><ANIMATION frames="" grid=""/></a>)",
        R"(<a><ANIMATION frames="-5" grid="3 0" fps=""/></a>)",
        R"(<a><ANIMATION frames="abc" grid="0 7"/></a>)",
    };
    for (const char* xml : cases) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(xml));
        G_ANIMATION a;
        ASSERT_TRUE(a.LoadXml(doc.document_element())) << xml;
        EXPECT_GE(a.frameCount, 1) << xml;
        EXPECT_GE(a.gridColumns, 1) << xml;
        EXPECT_GE(a.gridRows, 1) << xml;
        a.fps = 100.0f;
        a.Play();
        g_DeltaTime = 0.1f;
        for (int i = 0; i < 10; ++i) a.Update();
        EXPECT_TRUE(std::isfinite(a.Quad()[0].u)) << xml;
        EXPECT_TRUE(std::isfinite(a.Quad()[2].v)) << xml;
    }
}

TEST(AnimationXml, PresentButEmptyReadsFalseAndAbsentKeepsTheDefault) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(R"(<a><ANIMATION loop="" fps=""/></a>)"));
    G_ANIMATION a;
    ASSERT_TRUE(a.LoadXml(doc.document_element()));
    EXPECT_EQ(a.loop, 0);
    // An empty fps is read as 0 and does not fall back to the default of 1.
    EXPECT_EQ(a.fps, 0.0f);
    EXPECT_EQ(a.direction, 1);
    EXPECT_EQ(a.frameCount, 1);
    pugi::xml_document none;
    ASSERT_TRUE(none.load_string("<a><FILE>x</FILE></a>"));
    G_ANIMATION b;
    // Without an ANIMATION element there is nothing to load, and LoadXml refuses the node.
    EXPECT_FALSE(b.LoadXml(none.document_element()));
}

TEST(Animation, ResetState) {
    G_ANIMATION a;
    // The fields are moved off their defaults first, so that Reset has something to undo.
    a.renderState |= RS_ADDRESS_MASK;
    a.frameCount = 9;
    a.loop = 0;
    a.Play();
    a.Reset();
    EXPECT_EQ(a.renderState & RS_ADDRESS_MASK, 0u);
    EXPECT_EQ(a.frameCount, 1);
    EXPECT_EQ(a.loop, 1);
    EXPECT_EQ(a.playing, 0);
    EXPECT_EQ(a.step, 1);
    EXPECT_EQ(a.gridColumns, 1);
    EXPECT_EQ(a.fps, 1.0f);
}

class AnimationBinding : public kes_test::RepositoryTest {};

TEST_F(AnimationBinding, AcquireSizesTheQuadToOneCell) {
    kes_test::WriteResource("g/anim.png", kes_test::FakePicture(256, 128));
    LoadGroup();
    pugi::xml_document doc;
    ASSERT_TRUE(
        doc.load_string(R"(<a><FILE>g anim.png</FILE><ANIMATION grid="4 2" frames="8" fps="10"/></a>)"));
    G_ANIMATION a;
    ASSERT_TRUE(a.LoadXml(doc.document_element()));
    // After LoadXml the grid is known but the picture size is not; it comes with the texture,
    // giving 256 / 4 = 64 by 128 / 2 = 64.
    a.AcquireTexture();
    EXPECT_EQ(a.width, 64);
    EXPECT_EQ(a.height, 64);
    EXPECT_EQ(a.Quad()[2].x, 64);
    a.Play();
    a.SetFrame(6);
    // A copy takes over the frame and the playing state along with the texture. Frame 6 is column
    // 2 of row 1, hence u and v of 0.5.
    G_ANIMATION copy(a);
    EXPECT_TRUE(copy.IsBound());
    EXPECT_EQ(copy.currentFrame, 6);
    EXPECT_EQ(copy.playing, 1);
    EXPECT_EQ(copy.width, 64);
    EXPECT_FLOAT_EQ(copy.Quad()[0].u, 0.5f);
    EXPECT_FLOAT_EQ(copy.Quad()[0].v, 0.5f);
    G_ANIMATION assigned;
    assigned = a;
    EXPECT_EQ(assigned.gridColumns, 4);
    EXPECT_EQ(assigned.width, 64);
    // The original, the copy and the assigned animation hold one reference each.
    EXPECT_EQ(kes_test::RefCount("anim.png"), 3);
}

}  // namespace
