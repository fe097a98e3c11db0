/*
 * Fixture and assertion for tests that judge rendering by the pixels it leaves. SetUp creates the
 * window and then starts the renderer on its handle, so a test body can go straight to opening a
 * frame. Quads are queued through the static KC_RENDER::AddVertices, and Read flushes that queue
 * before it samples, so a test can draw and check in consecutive lines. Colours go in as ARGB
 * words and come back as separate channels.
 */
#pragma once
// A real window with an OpenGL context (the offscreen driver on CI) and helpers to draw quads and
// read the pixels back.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/platform/render.h"
#include "engine/platform/window.h"

namespace kes_test {

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

// Alpha is not compared. The tolerance is inclusive: with 1, a channel expected to be 128 passes
// from 127 to 129.
inline ::testing::AssertionResult PixelNear(const Pixel& actual, int r, int g, int b, int tolerance = 0) {
    auto off = [tolerance](int x, int y) { return x - y > tolerance || y - x > tolerance; };
    if (off(actual.r, r) || off(actual.g, g) || off(actual.b, b))
        return ::testing::AssertionFailure() << "pixel (" << actual.r << ", " << actual.g << ", " << actual.b
                                             << ") instead of (" << r << ", " << g << ", " << b << ")";
    return ::testing::AssertionSuccess();
}

class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.Create("gl test"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(0xFF444444);
    }

    // Reads the drawn picture at window pixel (x, y), y counted from the top.
    Pixel Read(int x, int y) {
        // Quads may still be waiting in the batch, and without the flush the read would miss them.
        render.Flush();
        std::uint8_t p[4] = {};
        // OpenGL counts rows from the bottom: with a height of 768, window row 0 is row 767 here.
        glReadPixels(x, render.BackBufferHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Pixel{p[0], p[1], p[2], p[3]};
    }

    static std::vector<KES::KS_VERTEX3> QuadVertices(float x0, float y0, float x1, float y1,
                                                     std::uint32_t color, float z = 0.0f, float u1 = 1.0f,
                                                     float v1 = 1.0f) {
        std::vector<KES::KS_VERTEX3> v(4);
        const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
        const float us[4] = {0.0f, u1, u1, 0.0f}, vs[4] = {0.0f, 0.0f, v1, v1};
        for (int i = 0; i < 4; ++i) {
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].z = z;
            v[i].color = color;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
        return v;
    }

    static void Quad(float x0, float y0, float x1, float y1, std::uint32_t color,
                     const KES::KS_TEXTURE* texture, KES::KS_RENDER_STATE state, float z = 0.0f,
                     float u1 = 1.0f, float v1 = 1.0f) {
        // Two triangles sharing the diagonal from corner 0 to corner 2, matching the corner order
        // of QuadVertices.
        static const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        const auto v = QuadVertices(x0, y0, x1, y1, color, z, u1, v1);
        KES::KC_RENDER::AddVertices(v.data(), texture, &state, 4, indices, 6);
    }

    // A texture with the given ARGB pixels, row by row.
    KES::KS_TEXTURE* Texture(std::uint32_t width, std::uint32_t height,
                             const std::vector<std::uint32_t>& argb) {
        KES::KS_TEXTURE* t = render.CreateTexture(width, height);
        EXPECT_NE(t, nullptr);
        // EXPECT is used because the ASSERT macros need a function returning void; the check keeps
        // a null texture from being written.
        if (t) {
            EXPECT_TRUE(render.WriteTexture(t, argb.data()));
        }
        return t;
    }

    // Members are destroyed in reverse order of declaration, so this must stay above render.
    KES::KC_APP_WINDOW window;  // outlives the renderer
    KES::KC_RENDER render;
};

// Plain triangle words used by the tests.
constexpr KES::KS_RENDER_STATE TRIANGLES = 2u << KES::RS_PRIMITIVE_SHIFT;
constexpr KES::KS_RENDER_STATE OPAQUE_QUADS = KES::RS_OPAQUE | TRIANGLES;
constexpr KES::KS_RENDER_STATE ALPHA_QUADS = KES::RS_ALPHA_BLEND | TRIANGLES;
constexpr KES::KS_RENDER_STATE ADDITIVE_QUADS = KES::RS_ALPHA_BLEND | KES::RS_ADDITIVE | TRIANGLES;

}  // namespace kes_test
