/*
 * Checks the arithmetic behind textured quads: texture coordinates for frames, regions and tiling,
 * pivots for the nine anchors, the model matrix and the fading of vertex colours. Textures are
 * plain structs that carry just a size, so no file or window is needed, and even the draw calls
 * run without a renderer being set up here. The tests read back the vertices, the transform or the
 * return value to see what an operation left behind.
 */
#include <gtest/gtest.h>

#include "engine/core/app.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_color_action.h"

namespace {

using namespace KES;

struct UV {
    float u0, v0, u1, v1;
};

UV QuadUV(const KC_SPRITE& s) {
    // Vertices 0 and 2 are opposite corners, the ends of the diagonal that both triangles share,
    // so they are enough to describe the rectangle.
    return {s.vertices[0].u, s.vertices[0].v, s.vertices[2].u, s.vertices[2].v};
}

KS_TEXTURE MakeTexture(std::uint32_t w, std::uint32_t h) {
    return KS_TEXTURE{0, w, h};
}

KS_TEXTURE_REGION Region(const KS_TEXTURE* texture, float width, float height, float left, float top,
                         float right, float bottom) {
    KS_TEXTURE_REGION region;
    region.texture = texture;
    region.width = width;
    region.height = height;
    region.left = left;
    region.top = top;
    region.right = right;
    region.bottom = bottom;
    return region;
}

TEST(Sprite, DefaultIsAnEmptyQuad) {
    KC_SPRITE s;
    EXPECT_EQ(s.vertexCount, 4);
    EXPECT_EQ(s.indexCount, 6);
    EXPECT_EQ(s.renderState, 0x2432u);
    EXPECT_EQ(s.texture, nullptr);
    EXPECT_EQ(s.transform, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.vertices[i].color, 0u);
    const std::uint16_t expected[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.indices[i], expected[i]);
}

TEST(Sprite, SetTextureShowsTheWholeTextureAtItsSize) {
    KS_TEXTURE t = MakeTexture(64, 32);
    KC_SPRITE s;
    // A null texture is refused, and no transform is created on the way.
    EXPECT_EQ(s.SetTexture(nullptr, nullptr), -1);
    EXPECT_EQ(s.transform, nullptr);
    ASSERT_EQ(s.SetTexture(&t, nullptr), 1);
    EXPECT_EQ(s.Width(), 64);
    EXPECT_EQ(s.Height(), 32);
    ASSERT_NE(s.transform, nullptr);
    // Given no transform, the sprite makes one and marks it as its own.
    EXPECT_EQ(s.ownTransform, 1);
    EXPECT_EQ(s.transform->scale, (KS_VECTOR3{1, 1, 1}));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.vertices[i].color, 0xFFFFFFFFu);
    const UV uv = QuadUV(s);
    EXPECT_EQ(uv.u0, 0);
    EXPECT_EQ(uv.v1, 1);

    KS_TRANSFORM3 shared;
    // A transform passed in is borrowed. It lives on the stack here, so the sprite must not delete
    // it.
    KC_SPRITE other(&t, &shared);
    EXPECT_EQ(other.transform, &shared);
    EXPECT_EQ(other.ownTransform, 0);
}

TEST(Sprite, FramesDoNotAccumulate) {
    KS_TEXTURE t = MakeTexture(100, 20);
    KC_SPRITE s(&t, nullptr);
    // Five columns are 0.2 wide each, so frame 3 runs from 0.6 to 0.8.
    s.SetFrame(5, 3);
    UV uv = QuadUV(s);
    EXPECT_FLOAT_EQ(uv.u0, 0.6f);
    EXPECT_FLOAT_EQ(uv.u1, 0.8f);
    EXPECT_EQ(uv.v0, 0);
    EXPECT_EQ(uv.v1, 1);
    // Worked out from the whole texture again; cutting up the rectangle left by frame 3 would give
    // 0.6 to 0.64.
    s.SetFrame(5, 0);
    uv = QuadUV(s);
    EXPECT_FLOAT_EQ(uv.u0, 0.0f);
    EXPECT_FLOAT_EQ(uv.u1, 0.2f);
    // No columns: nothing changes instead of a division by zero.
    s.SetFrame(0, 1);
    EXPECT_FLOAT_EQ(QuadUV(s).u1, 0.2f);
}

TEST(Sprite, SubRectangleFramesStayInsideIt) {
    KS_TEXTURE t = MakeTexture(256, 256);
    KC_SPRITE s;
    const KS_TEXTURE_REGION region = Region(&t, 40, 10, 0.5f, 0.25f, 1.0f, 0.5f);
    ASSERT_EQ(s.SetTextureRegion(&region, nullptr), 1);
    // The region is 0.5 wide, so a column is 0.125 and frame 1 starts at 0.5 + 0.125 = 0.625. The
    // rows keep the region's own limits.
    s.SetFrame(4, 1);
    const UV uv = QuadUV(s);
    EXPECT_FLOAT_EQ(uv.u0, 0.625f);
    EXPECT_FLOAT_EQ(uv.u1, 0.75f);
    EXPECT_FLOAT_EQ(uv.v0, 0.25f);
    EXPECT_FLOAT_EQ(uv.v1, 0.5f);
    EXPECT_EQ(s.SetTextureRegion(nullptr, nullptr), -1);
}

TEST(Sprite, TilingRepeatsAtThePixelSize) {
    KS_TEXTURE t = MakeTexture(32, 32);
    KS_TEXTURE big = MakeTexture(100, 50);
    KC_SPRITE s(&big, nullptr);
    // Setting the member directly keeps the quad at 100 by 50 while the tile is 32 by 32: 100 / 32
    // = 3.125 and 50 / 32 = 1.5625 repeats.
    s.texture = &t;
    s.TileTexture();
    const UV uv = QuadUV(s);
    EXPECT_FLOAT_EQ(uv.u1, 3.125f);
    EXPECT_FLOAT_EQ(uv.v1, 1.5625f);
    // Tiling without a texture (or an empty one) leaves the quad as it is.
    KC_SPRITE bare;
    bare.TileTexture();
    KS_TEXTURE empty = MakeTexture(0, 0);
    s.texture = &empty;
    s.TileTexture();
    EXPECT_FLOAT_EQ(QuadUV(s).u1, 3.125f);
}

TEST(Sprite, HotSpotsAtAllNineAnchors) {
    KS_TEXTURE t = MakeTexture(64, 32);
    KC_SPRITE s(&t, nullptr);
    // Anchors count row by row: the column is hs % 3 and the row hs / 3. Anchor 5 is the right
    // edge at mid height, so with the offset its pivot is (65, 18).
    const float xs[3] = {0, 32, 64}, ys[3] = {0, 16, 32};
    for (int hs = 0; hs < 9; ++hs) {
        s.SetHotSpot(hs, 1, 2);
        EXPECT_EQ(s.transform->pivot.x, xs[hs % 3] + 1) << hs;
        EXPECT_EQ(s.transform->pivot.y, ys[hs / 3] + 2) << hs;
    }
    s.SetHotSpot(HS_MID, 0, 0);
    // Numbers outside 0 to 8 are ignored, offset included, so the pivot set just before stays.
    s.SetHotSpot(9, 5, 5);
    s.SetHotSpot(-1, 5, 5);
    EXPECT_EQ(s.transform->pivot, (KS_VECTOR3{32, 16, 0}));
    KC_SPRITE bare;
    bare.SetHotSpot(HS_MID, 0, 0);  // no transform: nothing to set
}

TEST(Mesh, SwapTexture) {
    KS_TEXTURE t = MakeTexture(8, 8);
    KC_SPRITE s(&t, nullptr);
    // With vertices present, null is a valid choice: the quad stays and loses its textured bit.
    EXPECT_EQ(s.SwapTexture(nullptr), 1);
    EXPECT_EQ(s.renderState & RS_TEXTURED, 0u);
    EXPECT_EQ(s.SwapTexture(&t), 1);
    EXPECT_EQ(s.renderState & RS_TEXTURED, RS_TEXTURED);
    KC_MESH empty;
    empty.texture = &t;
    // Without vertices the swap is refused and the old texture kept.
    EXPECT_EQ(empty.SwapTexture(nullptr), -1);
    EXPECT_EQ(empty.texture, &t);
}

TEST(Mesh, ModelMatrixPivotScaleRotatePosition) {
    KS_TRANSFORM3 t;
    t.pivot = {10, 5, 0};
    t.scale = {2, 3, 1};
    t.rotation = {0, 0, 1.5707963f};
    t.position = {100, 200, 0};
    KS_MATRIX m;
    BuildModelMatrix(m, t);
    float x = 10, y = 5, z = 0;  // the pivot lands on the position
    m.TransformPoint(x, y, z);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 200, 1e-4);
    x = 11, y = 5, z = 0;  // one pixel right of the pivot: scaled by 2, turned a quarter
    // The offset (1, 0) from the pivot becomes (2, 0) and then (0, 2). Turning before scaling
    // would use the y scale of 3 and end at 203.
    m.TransformPoint(x, y, z);
    EXPECT_NEAR(x, 100, 1e-4);
    EXPECT_NEAR(y, 202, 1e-4);
}

TEST(Mesh, DrawAtPutsTheTransformBack) {
    KS_TEXTURE t = MakeTexture(8, 8);
    KS_TRANSFORM3 place;
    place.position = {3, 4, 9};
    place.rotation = {0.1f, 0.2f, 0.3f};
    place.scale = {2, 5, 7};
    KC_SPRITE s(&t, &place);
    s.DrawAt(50, 60, 1.0f, 3.0f, 0.0f);
    // x and y come back as they were, but z does not: position z ends as 0 and scale z as 1,
    // whatever they held before.
    EXPECT_EQ(place.position, (KS_VECTOR3{3, 4, 0}));
    EXPECT_EQ(place.rotation, (KS_VECTOR3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(place.scale, (KS_VECTOR3{2, 5, 1}));
    KC_SPRITE bare;
    bare.DrawAt(1, 2, 0, 1, 1);  // no transform: drawn at the place, nothing to put back
    // Unlike DrawAt, this creates a transform when there is none and leaves it at the drawing
    // position.
    bare.DrawRegion(1, 2, 0, 0, 1, 1, 4, 4);
    ASSERT_NE(bare.transform, nullptr);
    EXPECT_EQ(bare.transform->position.x, 1);
}

TEST(Sprite, DrawRegionMapsFractionsOfTheUVRectangle) {
    KS_TEXTURE t = MakeTexture(128, 128);
    KC_SPRITE s;
    const KS_TEXTURE_REGION region = Region(&t, 128, 128, 0.5f, 0.0f, 1.0f, 1.0f);
    s.SetTextureRegion(&region, nullptr);
    // Moves the pivot to the middle first, so the zero pivot found later shows that DrawRegion put
    // it back to the top left.
    s.SetHotSpot(HS_MID, 0, 0);
    // Fractions count within the current rectangle: u runs from 0.5 + 0.5 x 0.5 = 0.75 to 1.0,
    // while v spans the full height and stays 0.25 to 0.5. The last two numbers become the size.
    s.DrawRegion(10, 20, 0.5f, 0.25f, 1.0f, 0.5f, 7, 9);
    EXPECT_EQ(s.transform->position.x, 10);
    EXPECT_EQ(s.transform->position.y, 20);
    EXPECT_EQ(s.transform->pivot, (KS_VECTOR3{0, 0, 0}));
    EXPECT_EQ(s.Width(), 7);
    EXPECT_EQ(s.Height(), 9);
    const UV uv = QuadUV(s);
    EXPECT_FLOAT_EQ(uv.u0, 0.75f);
    EXPECT_FLOAT_EQ(uv.v0, 0.25f);
    EXPECT_FLOAT_EQ(uv.u1, 1.0f);
    EXPECT_FLOAT_EQ(uv.v1, 0.5f);
}

TEST(MeshColorAction, FadesEveryVertexFromTheFirstVertexColour) {
    KS_TEXTURE t = MakeTexture(8, 8);
    KC_SPRITE s(&t, nullptr);
    // The other three vertices stay white, so equal colours later prove that the fade starts from
    // vertex 0 for them as well.
    s.vertices[0].color = 0x00000000;
    KC_BOT_COLOR fade(&s, 0xFF0080FF, 0.0f, 1.0f);
    EXPECT_EQ(fade.name, "bot_color");
    EXPECT_EQ(fade.drawGroup, 0);
    g_DeltaTime = 0.5f;
    fade.HandleMessage(MSG_TICK, 0, 0, 0, nullptr);
    fade.HandleMessage(MSG_TICK, 0, 0, 0, nullptr);
    // The first tick does not advance the colour, so two ticks of half a second reach the middle
    // of the fade: 0xFF halves to 0x7F, rounded down, and 0x80 to 0x40.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.vertices[i].color, 0x7F00407Fu) << i;
    EXPECT_EQ(fade.HandleMessage(MSG_TICK, 0, 0, 0, nullptr), RESULT_FINISHED);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.vertices[i].color, 0xFF0080FFu);

    KC_MESH empty;  // no vertices: nothing to read or write
    KC_BOT_COLOR none(&empty, 0xFFFFFFFF, 0.0f, 0.1f);
    // Longer than the whole fade, yet it still takes a second tick to finish.
    g_DeltaTime = 0.2f;
    none.HandleMessage(MSG_TICK, 0, 0, 0, nullptr);
    EXPECT_EQ(none.HandleMessage(MSG_TICK, 0, 0, 0, nullptr), RESULT_FINISHED);
}

}  // namespace
