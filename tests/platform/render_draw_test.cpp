/*
 * Checks the finished picture: frames, blending, pixel placement, sampling, depth, letterboxing
 * and points. Most tests open a frame, queue shapes with known coordinates and compare single
 * pixels just inside and just outside the expected edges. Because reading flushes the queue, a
 * test can check one quad and then draw another over it in the same frame. The mode and point ring
 * tests look at renderer state instead, since their effects do not show in a pixel.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/core/callback.h"
#include "engine/platform/render.h"
#include "gl_test_support.h"

namespace {

using KES::KC_RENDER;
using kes_test::ADDITIVE_QUADS;
using kes_test::ALPHA_QUADS;
using kes_test::OPAQUE_QUADS;
using kes_test::PixelNear;
using kes_test::TRIANGLES;

// Unlike a fixture that opens a frame for its tests, this one leaves frames to them, because
// several change modes between frames or check the opening itself.
class RenderDraw : public kes_test::GlTest {};

TEST_F(RenderDraw, FramesOpenOnceAndClearToTheClearColour) {
    render.SetClearColor(0xFF204060);
    EXPECT_EQ(render.BeginFrame(), 1);
    // A refused second opening must leave the first frame usable, which the reads below confirm.
    EXPECT_EQ(render.BeginFrame(), -1);  // already open
    EXPECT_TRUE(render.FrameOpen());
    EXPECT_TRUE(PixelNear(Read(0, 0), 0x20, 0x40, 0x60));
    EXPECT_TRUE(PixelNear(Read(1023, 767), 0x20, 0x40, 0x60));
    render.EndFrame();
    EXPECT_FALSE(render.FrameOpen());
    render.EndFrame();  // no frame: nothing
    EXPECT_EQ(render.BeginFrame(), 1);
    render.EndFrame();
}

// Worked for red 255 at alpha 128 over 68: alpha blending gives 255 x 0.502 + 68 x 0.498 = 162 in
// red and 68 x 0.498 = 34 in the others. Additive keeps the whole background: 128 + 68 = 196, and
// 68 where the source is 0.
TEST_F(RenderDraw, EachBlendWordGivesItsPixel) {
    struct Case {
        const char* name;
        KES::KS_RENDER_STATE state;
        std::uint32_t color;
        int r, g, b;
    };
    // Over the clear colour 0x44: alpha 128 is 128/255 of the source; additive adds source x alpha.
    const Case cases[] = {
        {"opaque", OPAQUE_QUADS, 0xFFFF0000, 255, 0, 0},
        {"opaque ignores alpha", OPAQUE_QUADS, 0x80FF0000, 255, 0, 0},
        {"alpha", ALPHA_QUADS, 0x80FF0000, 162, 34, 34},
        {"additive", ADDITIVE_QUADS, 0x80FF0000, 196, 68, 68},
        {"colour channels in order", OPAQUE_QUADS, 0xFF102030, 0x10, 0x20, 0x30},
        {"lighting without lights", OPAQUE_QUADS | KES::RS_LIGHTING, 0xFFFF8040, 0, 0, 0},
        {"primitive kind 4 draws nothing", KES::RS_OPAQUE | (4u << KES::RS_PRIMITIVE_SHIFT), 0xFFFF0000, 68,
         68, 68},
    };
    for (const Case& c : cases) {
        // A new frame clears the picture, so every case blends over 68 and not over the result of
        // the case before.
        ASSERT_EQ(render.BeginFrame(), 1);
        Quad(100, 100, 300, 200, c.color, nullptr, c.state);
        // The tolerance of 1 allows for rounding in the blend.
        EXPECT_TRUE(PixelNear(Read(200, 150), c.r, c.g, c.b, 1)) << c.name;
        EXPECT_TRUE(PixelNear(Read(50, 50), 68, 68, 68)) << c.name;
        render.EndFrame();
    }
}

TEST_F(RenderDraw, QuadEdgesFallOnLogicalPixels) {
    ASSERT_EQ(render.BeginFrame(), 1);
    // The right and bottom edges are exclusive: 10 to 30 covers columns 10 to 29, and 20 to 40
    // covers rows 20 to 39. The reads take the pixel on each side of those edges.
    Quad(10, 20, 30, 40, 0xFFFF0000, nullptr, OPAQUE_QUADS);
    Quad(1000, 700, 1024, 768, 0xFF00FF00, nullptr, OPAQUE_QUADS);
    EXPECT_TRUE(PixelNear(Read(10, 20), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(29, 39), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(9, 20), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(30, 20), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(10, 19), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(10, 40), 68, 68, 68));
    // The second quad ends at 1024 and 768 and must fill the very last pixel.
    EXPECT_TRUE(PixelNear(Read(1023, 767), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(999, 699), 68, 68, 68));
    render.EndFrame();
}

TEST_F(RenderDraw, ModelMatrixMovesTheVerticesOnTheCpu) {
    ASSERT_EQ(render.BeginFrame(), 1);
    render.model.SetIdentity();
    render.model.Translate(500.0f, 300.0f, 0.0f);
    // Called last, so applied first: the corner (10, 10) becomes (20, 20) and then moves to (520,
    // 320).
    render.model.Scale(2.0f, 2.0f, 1.0f);
    Quad(0, 0, 10, 10, 0xFF0000FF, nullptr, OPAQUE_QUADS);  // becomes (500, 300) - (520, 320)
    // The quad is still queued here, yet the reset does not move it, because its vertices were
    // transformed when they were added. A transform delayed until the flush would break this.
    render.model.SetIdentity();
    EXPECT_TRUE(PixelNear(Read(519, 319), 0, 0, 255));
    EXPECT_TRUE(PixelNear(Read(521, 310), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(5, 5), 68, 68, 68));
    render.EndFrame();
}

// Each texel covers 100 pixels, with centres at 50 and 150. Pixel 75 is sampled at 75.5, so linear
// filtering gives 25.5 / 100 x 255 = 65, and pixel 100 gives 50.5 / 100 x 255 = 129. Point
// sampling takes the texel itself: 0 at pixel 75 and 255 at pixel 100.
TEST_F(RenderDraw, FilterAndAddressBitsChooseTheSampling) {
    // Two texels, black and white, stretched over 200 pixels.
    KES::KS_TEXTURE* texture = Texture(2, 1, {0xFF000000, 0xFFFFFFFF});
    ASSERT_NE(texture, nullptr);
    struct Case {
        const char* name;
        KES::KS_RENDER_STATE filter;
        int at75, at100, tolerance;
    };
    // Anisotropic filtering is linear filtering with more samples, which may weigh a little apart.
    const Case cases[] = {
        {"point (0)", 0x00, 0, 255, 0},
        {"point (1)", 0x10, 0, 255, 0},
        {"linear", 0x20, 65, 129, 2},
        {"anisotropic", 0x30, 65, 129, 8},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(render.BeginFrame(), 1);
        Quad(0, 0, 200, 100, 0xFFFFFFFF, texture, OPAQUE_QUADS | KES::RS_TEXTURED | c.filter);
        EXPECT_TRUE(PixelNear(Read(75, 50), c.at75, c.at75, c.at75, c.tolerance)) << c.name;
        EXPECT_TRUE(PixelNear(Read(100, 50), c.at100, c.at100, c.at100, c.tolerance)) << c.name;
        render.EndFrame();
    }
    // u from 0 to 2: clamped, the right half is the edge texel; wrapped, the texture repeats.
    ASSERT_EQ(render.BeginFrame(), 1);
    // Pixel 120 has u = 120.5 / 200 x 2 = 1.205. Clamped, it stays on the white edge texel;
    // wrapped, it becomes 0.205 and hits the black one. Pixel 160 wraps to 0.605, which is white.
    Quad(0, 0, 200, 100, 0xFFFFFFFF, texture, OPAQUE_QUADS | KES::RS_TEXTURED, 0.0f, 2.0f);
    EXPECT_TRUE(PixelNear(Read(120, 50), 255, 255, 255)) << "clamp";
    Quad(0, 200, 200, 300, 0xFFFFFFFF, texture, OPAQUE_QUADS | KES::RS_TEXTURED | 0x8000, 0.0f, 2.0f);
    EXPECT_TRUE(PixelNear(Read(120, 250), 0, 0, 0)) << "wrap";
    EXPECT_TRUE(PixelNear(Read(160, 250), 255, 255, 255)) << "wrap";
    render.EndFrame();
}

TEST_F(RenderDraw, TextureTimesVertexColourAndTheDefaultTextureIsInvisible) {
    KES::KS_TEXTURE* texture = Texture(1, 1, {0xFF8080FF});
    ASSERT_EQ(render.BeginFrame(), 1);
    // Channels are multiplied: red is 128 x 255 / 255 = 128, while green and blue are multiplied
    // by 0.
    Quad(0, 0, 100, 100, 0xFFFF0000, texture, OPAQUE_QUADS | KES::RS_TEXTURED);
    EXPECT_TRUE(PixelNear(Read(50, 50), 128, 0, 0, 1));
    // The textured bit decides: without it the vertex colour alone.
    Quad(100, 0, 200, 100, 0xFF00FF00, texture, OPAQUE_QUADS);
    EXPECT_TRUE(PixelNear(Read(150, 50), 0, 255, 0));
    // Drawn as a sprite with opaque white vertices, the default texture still leaves the clear
    // colour.
    Quad(200, 0, 300, 100, 0xFFFFFFFF, render.DefaultTexture(), KES::RS_SPRITE);
    EXPECT_TRUE(PixelNear(Read(250, 50), 68, 68, 68));
    render.EndFrame();
}

// A larger z is nearer to the camera. Perspective also shifts the quads' edges when z is not 0,
// but (200, 200) lies inside all of them, so only depth decides the colour there.
TEST_F(RenderDraw, DepthBitHidesWhatLiesBehind) {
    ASSERT_EQ(render.BeginFrame(), 1);
    const KES::KS_RENDER_STATE depth = OPAQUE_QUADS | KES::RS_DEPTH;
    Quad(0, 0, 400, 400, 0xFFFF0000, nullptr, depth);
    Quad(0, 0, 400, 400, 0xFF00FF00, nullptr, depth, -100.0f);  // farther: hidden
    EXPECT_TRUE(PixelNear(Read(200, 200), 255, 0, 0));
    Quad(0, 0, 400, 400, 0xFF0000FF, nullptr, depth, 100.0f);  // nearer
    EXPECT_TRUE(PixelNear(Read(200, 200), 0, 0, 255));
    // Without the depth bit the order of drawing decides, even against the nearer blue quad.
    Quad(0, 0, 400, 400, 0xFFFFFF00, nullptr, OPAQUE_QUADS, -100.0f);  // no depth test: drawn over
    EXPECT_TRUE(PixelNear(Read(200, 200), 255, 255, 0));
    render.EndFrame();
}

TEST_F(RenderDraw, FullScreenLetterboxKeepsTheSideBandsVisible) {
    // An 800 by 768 logical screen on the 1024 by 768 drawable: bars of 112 pixels at each side,
    // where the game draws its band pictures (outside 0..800).
    window.SetMode(800, 768, true, true);
    render.SetDisplayMode(800, 768, true, true);
    EXPECT_EQ(render.BackBufferWidth(), 1024);
    // The scale is 800 / 1024 = 0.78125, and the bars are (1024 - 800) / 2 = 112 pixels wide.
    EXPECT_FLOAT_EQ(render.LetterboxMatrix().m[0][0], 0.78125f);
    EXPECT_FLOAT_EQ(render.LetterboxMatrix().m[1][1], 1.0f);
    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(0, 0, 800, 768, 0xFF00FF00, nullptr, OPAQUE_QUADS);
    // Logical -112 to 0 lands on window columns 0 to 111, so the bars must not be clipped away.
    Quad(-112, 0, 0, 768, 0xFF0000FF, nullptr, OPAQUE_QUADS);
    EXPECT_TRUE(PixelNear(Read(112, 0), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(911, 767), 0, 255, 0));
    // Nothing was drawn in the right bar, so it shows the clear colour.
    EXPECT_TRUE(PixelNear(Read(912, 300), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(111, 300), 0, 0, 255));
    EXPECT_TRUE(PixelNear(Read(0, 300), 0, 0, 255));
    render.EndFrame();

    // Taller than the drawable's shape: bars above and below.
    render.SetDisplayMode(1024, 600, true, true);
    EXPECT_FLOAT_EQ(render.LetterboxMatrix().m[0][0], 1.0f);
    // The scale is 600 / 768 = 0.78125 and each bar is (768 - 600) / 2 = 84 rows high, so the
    // picture fills rows 84 to 683.
    EXPECT_FLOAT_EQ(render.LetterboxMatrix().m[1][1], 0.78125f);
    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(0, 0, 1024, 600, 0xFF00FF00, nullptr, OPAQUE_QUADS);
    EXPECT_TRUE(PixelNear(Read(500, 83), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(500, 84), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(500, 683), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(500, 684), 68, 68, 68));
    render.EndFrame();

    // Back in a window: no letterbox.
    render.SetDisplayMode(1024, 768, false, true);
    // A windowed mode must replace the previous letterbox with the identity matrix.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(render.LetterboxMatrix().m[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(RenderDraw, ProjectionDerivesTheFarPlaneAndModeChangesResetTheDevice) {
    EXPECT_NEAR(render.FarPlane(), 1856.53f, 0.01f);
    ASSERT_NE(render.Camera2D(), nullptr);
    EXPECT_EQ(render.CurrentCamera(), render.Camera2D());
    EXPECT_FLOAT_EQ(render.Camera2D()->eye.x, 512.0f);
    // The lambda captures nothing, so it can reach the counter only if that is static.
    static int resets = 0;
    // A static is initialised once per process; this assignment keeps the count right if the test
    // is repeated.
    resets = 0;
    KES::OnDeviceReset = KES::CreateCallback([](void*) {
        ++resets;
        return 0;
    });
    render.SetDisplayMode(1024, 768, false, false);  // unchanged: nothing
    EXPECT_EQ(resets, 0);
    // Only the last flag differs from the current mode, and that alone is enough for a reset.
    render.SetDisplayMode(1024, 768, false, true);
    EXPECT_EQ(resets, 1);
    // A reset also returns the current word to the starting value 0x20002.
    EXPECT_EQ(render.CurrentState(), 0x20002u);
    // The hook is global and would otherwise stay installed for later tests.
    KES::FreeHook(KES::OnDeviceReset);
}

// A point with a link to the next one, for the DrawPoints call that takes no count; the null link
// of the last point ends the list.
struct Particle : KES::KS_POINT_VERTEX {
    Particle* next = nullptr;
};

TEST_F(RenderDraw, PointsAreSizedSquaresAndSpritesSpreadTheTexture) {
    ASSERT_EQ(render.BeginFrame(), 1);
    const KES::KS_RENDER_STATE plain = KES::RS_OPAQUE;  // point list
    KES::KS_POINT_VERTEX point;
    point.x = 100.0f;
    point.y = 100.0f;
    point.size = 8.0f;
    point.color = 0xFFFF0000;
    KC_RENDER::DrawPoints(&point, 1, nullptr, &plain);
    // A point of size 8 centred on 100 spans 96 to 104 with the far edge excluded, so 103 is lit
    // and 104 is not.
    EXPECT_TRUE(PixelNear(Read(96, 96), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(103, 103), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(95, 100), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(104, 100), 68, 68, 68));
    EXPECT_TRUE(PixelNear(Read(100, 104), 68, 68, 68));

    // Point sprites: the texture across the point, its first row at the top.
    KES::KS_TEXTURE* quarters = Texture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    const KES::KS_RENDER_STATE sprites = KES::RS_OPAQUE | KES::RS_TEXTURED | (3u << KES::RS_PRIMITIVE_SHIFT);
    Particle a, b;
    a.x = 300.0f;
    a.y = 300.0f;
    // The square spans 292 to 308, so each texel fills a block of 8 by 8 pixels, and the reads at
    // 296 and 303 fall on either side of the centre.
    a.size = 16.0f;
    a.next = &b;
    b.x = 400.0f;
    b.y = 300.0f;
    // Cut to 64, the square spans 368 to 432. At the full 100 it would start at 350 and cover the
    // pixel read at 360.
    b.size = 100.0f;  // larger than the device allows: 64
    KC_RENDER::DrawPoints(&a, quarters, &sprites);
    EXPECT_TRUE(PixelNear(Read(296, 296), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(303, 296), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(296, 303), 0, 0, 255));
    EXPECT_TRUE(PixelNear(Read(303, 303), 255, 255, 255));
    EXPECT_TRUE(PixelNear(Read(360, 300), 68, 68, 68));  // inside 100 pixels, outside 64
    EXPECT_TRUE(PixelNear(Read(431, 300), 255, 255, 255));
    EXPECT_TRUE(PixelNear(Read(432, 300), 68, 68, 68));
    render.EndFrame();
}

// The position moves in whole steps of 512, even for a chunk that is only partly filled: 1030
// points take three steps and end at 1536, and 6 points take one more.
TEST_F(RenderDraw, PointListsStreamThroughTheRingInChunks) {
    ASSERT_EQ(render.BeginFrame(), 1);
    const KES::KS_RENDER_STATE state = KES::RS_PARTICLES;
    std::vector<KES::KS_POINT_VERTEX> points(1030);
    EXPECT_EQ(render.PointRingPosition(), 0u);
    KC_RENDER::DrawPoints(points.data(), 1030, nullptr, &state);  // 512 + 512 + 6
    EXPECT_EQ(render.PointRingPosition(), 1536u);
    KC_RENDER::DrawPoints(points.data(), 6, nullptr, &state);
    EXPECT_EQ(render.PointRingPosition(), 2048u);
    KC_RENDER::DrawPoints(points.data(), 0, nullptr, &state);  // empty: nothing moves
    EXPECT_EQ(render.PointRingPosition(), 2048u);
    // Exactly 512 points move the position by two steps, from 2048 to 3072, and not by one. A
    // change to how lists are split into chunks would show here first.
    KC_RENDER::DrawPoints(points.data(), 512, nullptr, &state);
    EXPECT_EQ(render.PointRingPosition(), 3072u);
    // The step after 3584 would reach 4096, so the last 6 points go to position 0 and the next
    // free position is 512.
    KC_RENDER::DrawPoints(points.data(), 1030, nullptr, &state);  // 3072, 3584, then 0 after the wrap
    EXPECT_EQ(render.PointRingPosition(), 512u);
    render.EndFrame();
}

}  // namespace
