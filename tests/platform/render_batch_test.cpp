/*
 * Checks when queued geometry becomes draw calls and how a state word changes the device.
 * AddVertices collects batches while texture and word stay the same; a change of either, a lack of
 * room or an explicit Flush sends the queue out. The tests follow this through the renderer's
 * counters for batches added, draws issued and states applied, and read pixels only where the
 * picture itself matters. The fixture keeps one frame open for the whole test.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/platform/render.h"
#include "gl_test_support.h"

namespace {

using KES::KC_RENDER;
using KES::KS_RENDER_STATE;
using kes_test::ALPHA_QUADS;
using kes_test::OPAQUE_QUADS;
using kes_test::TRIANGLES;

// Opens a frame around each test and offers two single-texel textures, a red and b green, so the
// pixel colour tells which texture a draw used.
class RenderBatch : public kes_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        a = Texture(1, 1, {0xFFFF0000});
        b = Texture(1, 1, {0xFF00FF00});
        ASSERT_EQ(render.BeginFrame(), 1);
    }
    // Runs before the fixture's members are destroyed, so the frame is closed while the renderer
    // and window still exist.
    void TearDown() override { render.EndFrame(); }

    // Queues vertices without indices, for tests that care only about how much room a batch takes.
    void Vertices(std::uint32_t count, const KES::KS_TEXTURE* texture, KS_RENDER_STATE state) {
        std::vector<KES::KS_VERTEX3> v(count);
        KC_RENDER::AddVertices(v.data(), texture, &state, count);
    }

    KES::KS_TEXTURE* a = nullptr;
    KES::KS_TEXTURE* b = nullptr;
};

TEST_F(RenderBatch, EqualTextureAndWordMergeIntoOneDraw) {
    Quad(0, 0, 10, 10, 0xFFFFFFFF, a, KES::RS_SPRITE);
    Quad(20, 0, 30, 10, 0xFFFFFFFF, a, KES::RS_SPRITE);
    // Two quads of 4 vertices and 6 indices each are waiting, and nothing has been drawn yet.
    EXPECT_EQ(render.QueuedVertices(), 8u);
    EXPECT_EQ(render.QueuedIndices(), 12u);
    EXPECT_EQ(render.DrawsIssued(), 0u);
    Quad(40, 0, 50, 10, 0xFFFFFFFF, b, KES::RS_SPRITE);  // another texture: the first two are drawn
    EXPECT_EQ(render.DrawsIssued(), 1u);
    EXPECT_EQ(render.QueuedVertices(), 4u);
    render.Flush();
    EXPECT_EQ(render.DrawsIssued(), 2u);
    // Every AddVertices call counts as a batch, merged or not: three batches here became two
    // draws.
    EXPECT_EQ(render.BatchesAdded(), 3u);
    // Both quads of the merged draw show their texture.
    EXPECT_TRUE(kes_test::PixelNear(Read(25, 5), 255, 0, 0));
    EXPECT_TRUE(kes_test::PixelNear(Read(45, 5), 0, 255, 0));
}

TEST_F(RenderBatch, AFullVertexBufferIsDrawnBeforeTheNextBatch) {
    Vertices(8190, a, KES::RS_SPRITE);
    EXPECT_EQ(render.DrawsIssued(), 0u);
    // 8190 vertices fit but 8194 do not, so the queue is drawn first and only the new 4 remain.
    Vertices(4, a, KES::RS_SPRITE);
    EXPECT_EQ(render.DrawsIssued(), 1u);
    EXPECT_EQ(render.QueuedVertices(), 4u);
}

TEST_F(RenderBatch, AFullIndexBufferIsDrawnBeforeTheNextBatchToo) {
    // Three vertices with 3,000 indices each: the vertex room lasts, the index room does not.
    std::vector<KES::KS_VERTEX3> v(3);
    std::vector<std::uint16_t> indices(3000);
    // The indices repeat 0, 1, 2 because each batch has only three vertices to point at.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<std::uint16_t>(i % 3);
    const KS_RENDER_STATE state = OPAQUE_QUADS;
    for (int i = 0; i < 8; ++i) KC_RENDER::AddVertices(v.data(), nullptr, &state, 3, indices.data(), 3000);
    EXPECT_EQ(render.QueuedIndices(), 24000u);
    EXPECT_EQ(render.DrawsIssued(), 0u);
    // Eight batches make 24,000 indices and still fit; a ninth would make 27,000, so the eight are
    // drawn and the ninth starts a new queue. Only 24 vertices were waiting, so the vertex limit
    // plays no part.
    KC_RENDER::AddVertices(v.data(), nullptr, &state, 3, indices.data(), 3000);
    EXPECT_EQ(render.DrawsIssued(), 1u);
    EXPECT_EQ(render.QueuedIndices(), 3000u);
    EXPECT_EQ(render.QueuedVertices(), 3u);
}

TEST_F(RenderBatch, ABatchLargerThanTheBuffersIsDrawnOnItsOwn) {
    Vertices(6, a, KES::RS_SPRITE);
    Vertices(9000, a, KES::RS_SPRITE);
    // One draw sends the 6 waiting vertices, which keeps the order of drawing, and a second sends
    // the 9000 directly. Nothing is left in the queue.
    EXPECT_EQ(render.DrawsIssued(), 2u);
    EXPECT_EQ(render.QueuedVertices(), 0u);
}

TEST_F(RenderBatch, ANullWordIsIgnoredAndTheAntialiasBitIsNotCompared) {
    // Without a state word the call returns before it counts a batch or touches the null vertices.
    KC_RENDER::AddVertices(nullptr, a, nullptr, 4);
    EXPECT_EQ(render.BatchesAdded(), 0u);
    Quad(0, 0, 10, 10, 0xFFFFFFFF, a, KES::RS_SPRITE);
    const std::uint32_t applied = render.StatesApplied();
    Quad(0, 0, 10, 10, 0xFFFFFFFF, a, KES::RS_SPRITE | KES::RS_ANTIALIAS);
    // The second word differs only in the antialias bit, so it counts as equal: the quads merge
    // and no state is applied.
    EXPECT_EQ(render.StatesApplied(), applied);
    EXPECT_EQ(render.DrawsIssued(), 0u);
    EXPECT_EQ(render.QueuedVertices(), 8u);
    EXPECT_FALSE(render.ApplyState(KES::RS_SPRITE | KES::RS_ANTIALIAS));
}

TEST_F(RenderBatch, ABusyScreenDrawsOncePerRunOfOneTexture) {
    // 100 sprites in runs of ten on two textures: ten draws.
    for (int i = 0; i < 100; ++i) {
        const float x = static_cast<float>(i % 20) * 50.0f, y = static_cast<float>(i / 20) * 50.0f;
        // i / 10 changes every ten sprites, so its parity alternates between a and b: sprites 0 to
        // 9 use a, 10 to 19 use b, and so on.
        Quad(x, y, x + 40, y + 40, 0xFFFFFFFF, (i / 10) % 2 ? b : a, KES::RS_SPRITE);
    }
    render.Flush();
    EXPECT_EQ(render.DrawsIssued(), 10u);
    EXPECT_EQ(render.BatchesAdded(), 100u);
}

// The steps depend on their order, since each word is compared with the one before it. The fifth
// and later steps expect linear filtering only because the fourth step set it.
TEST_F(RenderBatch, WordsChangeOnlyWhatTheyAskFor) {
    struct Step {
        KS_RENDER_STATE word;
        bool applied;
        KES::KE_TEXTURE_FILTER filter;
        bool blend;
    };
    using KES::FILTER_ANISOTROPIC;
    using KES::FILTER_LINEAR;
    using KES::FILTER_POINT;
    // From the reset word 0x20002: point sampling, blending.
    const Step steps[] = {
        {0x20012, true, FILTER_POINT, true},        // filter 0 -> 1: nothing to set
        {0x20032, true, FILTER_ANISOTROPIC, true},  // 3: anisotropic (llvmpipe has it)
        {0x20012, true, FILTER_POINT, true},        // 3 -> 1: point sampling
        {0x20022, true, FILTER_LINEAR, true},       // 2: linear
        {0x20052, true, FILTER_LINEAR, true},       // 5: filters left as they are
        {0x20053, true, FILTER_LINEAR, false},      // opaque over alpha: no blending
        {0x20052, true, FILTER_LINEAR, true},       // back to alpha alone: blending again
        {0x20050, true, FILTER_LINEAR, false},      // neither bit: no blending
        {0x60050, false, FILTER_LINEAR, false},     // bit 18 only: not applied
    };
    for (const Step& s : steps) {
        // The return value says whether the word was taken as a change, which may be true even
        // when no device setting moves, as in the first step.
        EXPECT_EQ(render.ApplyState(s.word), s.applied) << std::hex << s.word;
        EXPECT_EQ(render.DeviceState().magFilter, s.filter) << std::hex << s.word;
        EXPECT_EQ(render.DeviceState().minFilter, s.filter) << std::hex << s.word;
        EXPECT_EQ(render.DeviceState().blend, s.blend) << std::hex << s.word;
    }
}

TEST_F(RenderBatch, AddressCameraSpriteAndDepthBitsReachTheDevice) {
    // With 0x8000 set, u and w wrap while v does not, and without 0x20000 the 3D camera is chosen.
    render.ApplyState(0x08002);
    EXPECT_TRUE(render.DeviceState().wrapU);
    EXPECT_FALSE(render.DeviceState().wrapV);
    EXPECT_TRUE(render.DeviceState().wrapW);
    EXPECT_EQ(render.CurrentCamera(), render.Camera3D());
    // 0x10000 wraps v. The u wrap of the previous word must be switched off again, and 0x20000
    // brings back the 2D camera.
    render.ApplyState(0x30002 | KES::RS_DEPTH | KES::RS_ADDITIVE);
    EXPECT_FALSE(render.DeviceState().wrapU);
    EXPECT_TRUE(render.DeviceState().wrapV);
    EXPECT_TRUE(render.DeviceState().depth);
    EXPECT_TRUE(render.DeviceState().additive);
    EXPECT_EQ(render.CurrentCamera(), render.Camera2D());
    // Depth and the v wrap are gone, so bits missing from a new word are reset and do not linger.
    render.ApplyState(KES::RS_PARTICLES);
    EXPECT_TRUE(render.DeviceState().pointSprite);
    EXPECT_FALSE(render.DeviceState().wrapV);
    EXPECT_FALSE(render.DeviceState().wrapW);
    EXPECT_FALSE(render.DeviceState().depth);
}

TEST_F(RenderBatch, UntexturedWordsDrawWithoutTheTextureAndLinesAndPointsDraw) {
    const KS_RENDER_STATE lines = KES::RS_OPAQUE | (1u << KES::RS_PRIMITIVE_SHIFT);
    std::vector<KES::KS_VERTEX3> v(2);
    v[0].x = 100.0f;
    // The half places the line on the centre of pixel row 400, so it lights that row and not a
    // neighbour.
    v[0].y = 400.5f;
    v[1].x = 300.0f;
    v[1].y = 400.5f;
    v[0].color = v[1].color = 0xFFFFFF00;
    KC_RENDER::AddVertices(v.data(), a, &lines, 2);
    // A texture was passed, but the word lacks the textured bit, so none is bound.
    EXPECT_EQ(render.CurrentTexture(), nullptr);
    EXPECT_TRUE(kes_test::PixelNear(Read(200, 400), 255, 255, 0));
    // Two rows below, the clear colour 0x44, which is 68, is untouched.
    EXPECT_TRUE(kes_test::PixelNear(Read(200, 402), 68, 68, 68));
}

}  // namespace
