#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/platform/frame_record.h"
#include "engine/platform/render.h"
#include "gl_test_support.h"

namespace {

using KES::KC_RENDER;
using kes_test::ALPHA_QUADS;
using kes_test::OPAQUE_QUADS;
using kes_test::PixelNear;

class RenderPresent : public kes_test::GlTest {
protected:
    // One frame of a red quad, a textured sprite and a few points; returns how many frames reached
    // the window during it.
    std::uint32_t Frame(float x = 100.0f) {
        const std::uint32_t before = render.FramesPresented();
        EXPECT_EQ(render.BeginFrame(), 1);
        Scene(x);
        render.EndFrame();
        return render.FramesPresented() - before;
    }

    void Scene(float x) {
        Quad(x, 100, x + 100, 200, 0xFFFF0000, nullptr, OPAQUE_QUADS);
        Quad(400, 100, 500, 200, 0xFFFFFFFF, texture, KES::RS_SPRITE);
        const KES::KS_RENDER_STATE points = KES::RS_PARTICLES;
        std::vector<KES::KS_POINT_VERTEX> dots(3);
        for (std::size_t i = 0; i < dots.size(); ++i) dots[i].x = 600.0f + 10.0f * static_cast<float>(i);
        KC_RENDER::DrawPoints(dots.data(), dots.size(), nullptr, &points);
    }

    void SetUp() override {
        GlTest::SetUp();
        texture = Texture(1, 1, {0xFF00FF00});
    }

    KES::KS_TEXTURE* texture = nullptr;
};

TEST_F(RenderPresent, AFrameThatRepeatsTheScreenIsNeitherDrawnNorPresented) {
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Frame(101.0f), 1u);  // one quad moved by a pixel
    EXPECT_EQ(Frame(101.0f), 0u);
    render.SetClearColor(0xFF000000);
    EXPECT_EQ(Frame(101.0f), 1u);
    // A frame with fewer draws than the screen is a new frame.
    ASSERT_EQ(render.BeginFrame(), 1);
    Quad(101, 100, 201, 200, 0xFFFF0000, nullptr, OPAQUE_QUADS);
    const std::uint32_t before = render.FramesPresented();
    render.EndFrame();
    EXPECT_EQ(render.FramesPresented(), before + 1);
}

TEST_F(RenderPresent, WhatChangesTheWindowOrATexturePresentsTheNextFrameAgain) {
    auto windowEvent = [](Uint8 kind) {
        return [kind](KES::KC_RENDER&) {
            SDL_Event event{};
            event.type = SDL_WINDOWEVENT;
            event.window.event = kind;
            SDL_PushEvent(&event);
            SDL_FlushEvent(SDL_WINDOWEVENT);
        };
    };
    struct Case {
        const char* name;
        std::function<void(KES::KC_RENDER&)> change;
    };
    KES::KS_TEXTURE* sprite = texture;
    const Case cases[] = {
        {"exposed", windowEvent(SDL_WINDOWEVENT_EXPOSED)},
        {"shown", windowEvent(SDL_WINDOWEVENT_SHOWN)},
        {"restored", windowEvent(SDL_WINDOWEVENT_RESTORED)},
        {"resized", windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)},
        {"focus gained", windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {"focus lost", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
        {"texture rewritten",
         [sprite](KES::KC_RENDER& r) {
             const std::uint32_t blue = 0xFF0000FF;
             r.WriteTexture(sprite, &blue);
         }},
        {"display mode", [](KES::KC_RENDER& r) { r.SetDisplayMode(1024, 768, false, true); }},
        {"asked", [](KES::KC_RENDER& r) { r.Invalidate(); }},
    };
    for (const Case& c : cases) {
        Frame();
        ASSERT_EQ(Frame(), 0u) << c.name;
        c.change(render);
        EXPECT_EQ(Frame(), 1u) << c.name;
        EXPECT_EQ(Frame(), 0u) << c.name;
    }
    // Asked for within a frame that repeats the screen, that very frame is presented.
    Frame();
    ASSERT_EQ(render.BeginFrame(), 1);
    Scene(100.0f);
    render.Invalidate();
    const std::uint32_t before = render.FramesPresented();
    render.EndFrame();
    EXPECT_EQ(render.FramesPresented(), before + 1);
    // The pointer moving over the window changes nothing on it.
    Frame();
    ASSERT_EQ(Frame(), 0u);
    windowEvent(SDL_WINDOWEVENT_ENTER)(render);
    EXPECT_EQ(Frame(), 0u);
}

TEST_F(RenderPresent, FlushingARepeatedFrameDrawsItForTheReader) {
    Frame();
    ASSERT_EQ(render.BeginFrame(), 1);
    Scene(100.0f);
    EXPECT_TRUE(PixelNear(Read(150, 150), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(450, 150), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(50, 50), 68, 68, 68));
    const std::uint32_t before = render.FramesPresented();
    render.EndFrame();
    EXPECT_EQ(render.FramesPresented(), before + 1);
}

TEST_F(RenderPresent, ATextureRewrittenWithinARepeatedFrameKeepsTheOldPixelsForEarlierDraws) {
    Frame();
    ASSERT_EQ(render.BeginFrame(), 1);
    Scene(100.0f);  // held back: the screen shows it already
    const std::uint32_t blue = 0xFF0000FF;
    ASSERT_TRUE(render.WriteTexture(texture, &blue));
    Quad(400, 300, 500, 400, 0xFFFFFFFF, texture, KES::RS_SPRITE);
    EXPECT_TRUE(PixelNear(Read(450, 150), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(450, 350), 0, 0, 255));
    render.EndFrame();
}

TEST_F(RenderPresent, AlphaWordsOverOpaquePicturesGiveTheBlendedPixels) {
    // An alpha word over an opaque texture with opaque vertices is drawn without blending; any
    // translucent texel or vertex keeps the blend.
    KES::KS_TEXTURE* opaque = Texture(2, 1, {0xFF3366CC, 0xFF3366CC});
    KES::KS_TEXTURE* translucent = Texture(2, 1, {0xFF3366CC, 0x803366CC});
    struct Case {
        const char* name;
        KES::KS_TEXTURE* texture;
        std::uint32_t vertexColor;
        int x, r, g, b;
    };
    // Over the clear colour 0x44; alpha 128 mixes 128/255 of the source.
    const Case cases[] = {
        {"opaque texture", opaque, 0xFFFFFFFF, 75, 0x33, 0x66, 0xCC},
        {"opaque texel of a translucent texture", translucent, 0xFFFFFFFF, 20, 0x33, 0x66, 0xCC},
        {"translucent texel", translucent, 0xFFFFFFFF, 180, 59, 85, 136},
        {"translucent vertex", opaque, 0x80FFFFFF, 75, 59, 85, 136},
        {"untextured opaque colour", nullptr, 0xFF3366CC, 75, 0x33, 0x66, 0xCC},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(render.BeginFrame(), 1);
        const KES::KS_RENDER_STATE word = c.texture ? KES::RS_SPRITE & ~0xF0u : ALPHA_QUADS;  // point filter
        Quad(0, 0, 200, 100, c.vertexColor, c.texture, word);
        EXPECT_TRUE(PixelNear(Read(c.x, 50), c.r, c.g, c.b, 1)) << c.name;
        render.EndFrame();
    }
}

// The offscreen window keeps its picture between frames, as a back buffer of known age does: a
// changed frame is drawn only where it differs, and gives the pixels of a whole drawing.
TEST_F(RenderPresent, AChangedFrameIsDrawnOnlyWhereItDiffersAndLooksAsIfDrawnWhole) {
    const auto scene = [this](float x) {
        ASSERT_EQ(render.BeginFrame(), 1);
        Quad(x, 100, x + 100, 200, 0xFFFF0000, nullptr, OPAQUE_QUADS);
        Quad(x + 50, 150, x + 150, 250, 0x800000FF, nullptr, ALPHA_QUADS);  // blends over the red
        Quad(400, 100, 500, 200, 0xFFFFFFFF, texture, KES::RS_SPRITE);
        Quad(x + 20, 120, x + 40, 140, 0xFFFFFF00, texture, KES::RS_SPRITE);  // same texture, later
        render.EndFrame();
    };
    const int width = render.BackBufferWidth(), height = render.BackBufferHeight();
    const auto readAll = [&] {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    scene(100.0f);
    // Pixels no later frame has a reason to touch, marked behind the renderer's back.
    glEnable(GL_SCISSOR_TEST);
    glScissor(900, 700, 10, 10);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const std::uint32_t before = render.FramesPresented();
    scene(130.0f);
    EXPECT_EQ(render.FramesPresented(), before + 1);
    EXPECT_TRUE(PixelNear(Read(905, height - 1 - 705), 0, 0, 255)) << "the mark was drawn over";
    EXPECT_TRUE(PixelNear(Read(110, 150), 68, 68, 68)) << "the quad's old place was not cleared";
    EXPECT_TRUE(PixelNear(Read(200, 120), 255, 0, 0));
    const std::vector<std::uint8_t> partly = readAll();

    render.Invalidate();
    scene(130.0f);
    const std::vector<std::uint8_t> whole = readAll();
    int differing = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (x >= 900 && x < 910 && y >= 700 && y < 710) continue;
            const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
            differing += std::memcmp(&partly[at], &whole[at], 3) != 0 ? 1 : 0;
        }
    EXPECT_EQ(differing, 0);
}

}  // namespace

namespace {

TEST_F(RenderPresent, TheShownPictureDrawsAgainWithoutTheDrawsOfDestroyedTextures) {
    EXPECT_EQ(render.ShownFrame(), nullptr) << "nothing is shown yet";
    Frame();  // a red quad, a green sprite and points
    const std::shared_ptr<const KES::KS_FRAME_RECORD> picture = render.ShownFrame();
    ASSERT_NE(picture, nullptr);

    // Under something drawn over it.
    ASSERT_EQ(render.BeginFrame(), 1);
    render.DrawFrame(*picture);
    Quad(0, 0, 50, 50, 0xFF0000FF, nullptr, OPAQUE_QUADS);
    EXPECT_TRUE(PixelNear(Read(150, 150), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(450, 150), 0, 255, 0));
    EXPECT_TRUE(PixelNear(Read(25, 25), 0, 0, 255));
    render.EndFrame();

    // The sprite's texture is gone: its draw is left out, the rest stays.
    EXPECT_TRUE(render.DestroyTexture(texture));
    texture = nullptr;
    ASSERT_EQ(render.BeginFrame(), 1);
    render.DrawFrame(*picture);
    EXPECT_TRUE(PixelNear(Read(150, 150), 255, 0, 0));
    EXPECT_TRUE(PixelNear(Read(450, 150), 0x44, 0x44, 0x44));
    render.EndFrame();

    // A picture the window may no longer show is not handed out.
    render.Invalidate();
    EXPECT_EQ(render.ShownFrame(), nullptr);
}

}  // namespace
