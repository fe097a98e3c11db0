/*
 * Checks a single G_SPRITE: reading it from XML, binding its texture, copying it and hit testing
 * it. A sprite starts with a texture name only; AcquireTexture looks the name up in the loaded
 * group, counts a reference and, if no size was given, takes the picture's size, which in turn
 * sets the quad and the pivot. Releasing, renaming, copying and destroying must keep the reference
 * count in step, so the binding tests read it after such steps. The mouse test works through the
 * global g_Input, which it points at a local object and clears again.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/graphics/sprite.h"
#include "engine/platform/input.h"
#include "graphics_test_support.h"

namespace {

using namespace KES;

// The returned node is a handle into doc, so the caller's document must outlive its use. A failed
// parse is reported without stopping, since gtest's fatal checks need a function returning void.
pugi::xml_node Parse(pugi::xml_document& doc, const char* text) {
    EXPECT_TRUE(doc.load_string(text));
    return doc.document_element();
}

TEST(SpriteXml, ReadsEveryElement) {
    pugi::xml_document doc;
    G_SPRITE s(Parse(doc, R"(<s TEXTURE="ignored">
        <FILE>g pic.png</FILE><HOT_SPOT>HS_DR</HOT_SPOT><POS>10 20</POS><SIZE>100 40</SIZE>
        <COLOR>128 255 0 16</COLOR><TEXEL>0.25 0.5 0.75 1</TEXEL></s>)"));
    // The FILE element wins over the TEXTURE attribute.
    EXPECT_EQ(s.textureName, "g pic.png");
    EXPECT_EQ(s.hotSpot, HS_DR);
    EXPECT_EQ(s.transform->position, (KS_VECTOR3{10, 20, 0}));
    EXPECT_EQ(s.width, 100);
    EXPECT_EQ(s.height, 40);
    EXPECT_EQ(s.Quad()[2].x, 100);
    EXPECT_EQ(s.Quad()[2].y, 40);
    EXPECT_EQ(s.transform->pivot, (KS_VECTOR3{100, 40, 0}));  // re-applied after the size
    // The four numbers fill the colour from the top byte down: 128 is 0x80, 255 is 0xFF, 0 is 0x00
    // and 16 is 0x10.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.Quad()[i].color, 0x80FF0010u);
    // TEXEL gives u and v of the upper left corner, then of the lower right. Vertices 1 and 3 mix
    // them: vertex 1 takes the right u, vertex 3 the lower v.
    EXPECT_EQ(s.Quad()[0].u, 0.25f);
    EXPECT_EQ(s.Quad()[0].v, 0.5f);
    EXPECT_EQ(s.Quad()[2].u, 0.75f);
    EXPECT_EQ(s.Quad()[2].v, 1.0f);
    EXPECT_EQ(s.Quad()[1].u, 0.75f);
    EXPECT_EQ(s.Quad()[3].v, 1.0f);
    // Loading only stores the name; binding is a separate step.
    EXPECT_FALSE(s.IsBound());
}

TEST(SpriteXml, FallbacksForShortOrMissingValues) {
    // Too few numbers are handled differently per element: a short POS gives 0 rather than the 7
    // it holds, a short SIZE gives 0 by 0 rather than the unset -1, a short COLOR stays opaque
    // white, and a short TEXEL sets u to 0.
    struct Case {
        const char* xml;
        const char* name;
        KS_VECTOR3 position;
        float width, height;
        std::uint32_t color;
        float u1;
    } cases[] = {
        {R"(<s TEXTURE="a b.png"/>)", "a b.png", {0, 0, 0}, -1, -1, 0xFFFFFFFF, 1},
        {R"(<s/>)", "", {0, 0, 0}, -1, -1, 0xFFFFFFFF, 1},
        {R"(<s><POS>7</POS><SIZE>3</SIZE><COLOR>1 2 3</COLOR><TEXEL>1 1 1</TEXEL></s>)",
         "",
         {0, 0, 0},
         0,
         0,
         0xFFFFFFFF,
         0},
        // TRANSFORM overrides POS; with eleven numbers it changes nothing.
        {R"(<s><POS>7 8</POS><TRANSFORM>1 2 3 0 0 0 0 0 0 1 1 1</TRANSFORM></s>)",
         "",
         {1, 2, 3},
         -1,
         -1,
         0xFFFFFFFF,
         1},
        {R"(<s><POS>7 8</POS><TRANSFORM>1 2 3 0 0 0 0 0 0 1 1</TRANSFORM></s>)",
         "",
         {7, 8, 0},
         -1,
         -1,
         0xFFFFFFFF,
         1},
        {R"(<s><HOT_SPOT>nonsense</HOT_SPOT></s>)", "", {0, 0, 0}, -1, -1, 0xFFFFFFFF, 1},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        G_SPRITE s;
        ASSERT_TRUE(s.LoadXml(Parse(doc, c.xml)));
        EXPECT_EQ(s.textureName, c.name) << c.xml;
        EXPECT_EQ(s.transform->position, c.position) << c.xml;
        EXPECT_EQ(s.width, c.width) << c.xml;
        EXPECT_EQ(s.height, c.height) << c.xml;
        EXPECT_EQ(s.Quad()[0].color, c.color) << c.xml;
        EXPECT_EQ(s.Quad()[2].u, c.u1) << c.xml;
        EXPECT_EQ(s.hotSpot, HS_MID) << c.xml;
    }
    G_SPRITE s;
    // An empty node is the one input here that LoadXml refuses.
    EXPECT_FALSE(s.LoadXml(pugi::xml_node()));
}

TEST(Sprite, NewSpriteDefaults) {
    G_SPRITE s("g x.png");
    EXPECT_EQ(s.textureName, "g x.png");
    EXPECT_EQ(s.renderState, 0x2432u);
    // -1 marks a size that was not given, which is what lets AcquireTexture fill it in later.
    EXPECT_EQ(s.width, -1);
    EXPECT_EQ(s.ownTransform, 1);
    ASSERT_NE(s.transform, nullptr);
    EXPECT_EQ(s.transform->scale, (KS_VECTOR3{1, 1, 1}));
    EXPECT_EQ(s.transform->parent, nullptr);
    EXPECT_EQ(s.hotSpot, HS_MID);
    EXPECT_FALSE(s.IsBound());
    // An unbound sprite without a size has no extent.
    EXPECT_EQ(s.Quad()[2].x, 0);
}

class SpriteBinding : public kes_test::RepositoryTest {};

TEST_F(SpriteBinding, AcquireTakesTheSizeUnlessOneWasGiven) {
    kes_test::WriteResource("g/pic.png", kes_test::FakePicture(64, 64));
    LoadGroup();
    G_SPRITE sized;
    sized.textureName = "g pic.png";
    // A given size survives binding, although the picture is 64 by 64.
    sized.SetSize(100, 40);
    sized.AcquireTexture();
    EXPECT_TRUE(sized.IsBound());
    EXPECT_EQ(sized.width, 100);
    EXPECT_EQ(sized.height, 40);

    G_SPRITE plain("g pic.png");
    plain.AcquireTexture();
    EXPECT_EQ(plain.width, 64);
    EXPECT_EQ(plain.Quad()[2].x, 64);
    // The default hot spot is the middle, so the pivot follows the new size: 64 / 2 = 32.
    EXPECT_EQ(plain.transform->pivot, (KS_VECTOR3{32, 32, 0}));
    // One reference is held by each of the two sprites.
    EXPECT_EQ(kes_test::RefCount("pic.png"), 2);

    plain.AcquireTexture();  // bound already: nothing
    EXPECT_EQ(kes_test::RefCount("pic.png"), 2);
    plain.ReleaseTexture();
    plain.ReleaseTexture();  // unbound: nothing
    EXPECT_EQ(kes_test::RefCount("pic.png"), 1);
    EXPECT_FALSE(plain.IsBound());
    // An unbound sprite points at the shared default texture, not at null.
    EXPECT_EQ(plain.texture, defaultTexture);
}

TEST_F(SpriteBinding, MissingOrBrokenPicturesStayOnTheDefaultTexture) {
    kes_test::WriteResource("g/broken.png", "not a picture");
    LoadGroup();
    // Three ways to fail: a name not in the group, a file that does not decode, and no name at
    // all.
    for (const char* name : {"g missing.png", "g broken.png", ""}) {
        G_SPRITE s(name);
        s.AcquireTexture();
        EXPECT_FALSE(s.IsBound()) << name;
        EXPECT_EQ(s.texture, defaultTexture) << name;
    }
}

TEST_F(SpriteBinding, DestructionGivesTheReferenceBack) {
    kes_test::WriteResource("g/pic.png", kes_test::FakePicture(8, 8));
    LoadGroup();
    {
        // The inner block ends the sprite's life before the count is read again.
        G_SPRITE s("g pic.png");
        s.AcquireTexture();
        EXPECT_EQ(kes_test::RefCount("pic.png"), 1);
    }
    EXPECT_EQ(kes_test::RefCount("pic.png"), 0);
}

TEST_F(SpriteBinding, SetTextureNameSwitchesABoundSpriteAtOnce) {
    kes_test::WriteResource("g/a.png", kes_test::FakePicture(8, 8));
    kes_test::WriteResource("g/b.png", kes_test::FakePicture(16, 4));
    LoadGroup();
    G_SPRITE s("g a.png");
    s.SetTextureName("g b.png");  // unbound: only the name
    EXPECT_FALSE(s.IsBound());
    s.AcquireTexture();
    EXPECT_EQ(s.texture->width, 16u);
    s.SetTextureName("g a.png");
    EXPECT_TRUE(s.IsBound());
    EXPECT_EQ(s.texture->width, 8u);
    // The switch takes a reference on the new texture and gives the old one back.
    EXPECT_EQ(kes_test::RefCount("a.png"), 1);
    EXPECT_EQ(kes_test::RefCount("b.png"), 0);
}

TEST_F(SpriteBinding, CopiesTakeTheirOwnReferenceAndTransform) {
    kes_test::WriteResource("g/pic.png", kes_test::FakePicture(8, 8));
    LoadGroup();
    pugi::xml_document doc;
    G_SPRITE source(Parse(doc, "<s><FILE>g pic.png</FILE><COLOR>255 1 2 3</COLOR><POS>5 6</POS></s>"));
    source.AcquireTexture();
    {
        G_SPRITE copy(source);
        EXPECT_TRUE(copy.IsBound());
        EXPECT_EQ(kes_test::RefCount("pic.png"), 2);
        // The source owns its transform, so the copy gets a separate one with the same values;
        // moving one leaves the other in place.
        EXPECT_NE(copy.transform, source.transform);
        EXPECT_EQ(copy.transform->position, (KS_VECTOR3{5, 6, 0}));
        EXPECT_EQ(copy.Quad()[3].color, 0xFF010203u);

        G_SPRITE assigned("g other.png");
        KS_TRANSFORM3 shared;
        assigned.SetTransform(&shared);
        assigned = copy;
        EXPECT_EQ(kes_test::RefCount("pic.png"), 3);
        // Going through a second name is still self-assignment, and the reference must be neither
        // dropped nor taken twice.
        const G_SPRITE& alias = assigned;
        assigned = alias;  // itself: nothing happens
        EXPECT_EQ(kes_test::RefCount("pic.png"), 3);

        G_SPRITE sharing;
        sharing.SetTransform(&shared);
        G_SPRITE sharer(sharing);
        // A transform set from outside is not owned, so the copy points at the same object and
        // does not own it either.
        EXPECT_EQ(sharer.transform, &shared);
        EXPECT_EQ(sharer.ownTransform, 0);
        EXPECT_FALSE(sharer.IsBound());
    }
    // The sprites in the block have given their references back; only source still holds one.
    EXPECT_EQ(kes_test::RefCount("pic.png"), 1);
}

TEST(Sprite, TileTextureUsesWholePixels) {
    KS_TEXTURE t{0, 32, 32};
    G_SPRITE s;
    s.SetSize(100.7f, 50);
    s.texture = &t;
    s.TileTexture();
    // The width is cut to 100 before dividing: 100 / 32 = 3.125, where 100.7 / 32 would give about
    // 3.147.
    EXPECT_FLOAT_EQ(s.Quad()[2].u, 3.125f);
    EXPECT_FLOAT_EQ(s.Quad()[2].v, 1.5625f);
    s.texture = nullptr;
    s.TileTexture();  // no texture: unchanged
    EXPECT_FLOAT_EQ(s.Quad()[2].u, 3.125f);
}

TEST(Sprite, MouseOverCountsEdgesAndFollowsTheParent) {
    KC_INPUT input;
    g_Input = &input;
    KS_TRANSFORM3 parent;
    parent.position = {100, 100, 0};
    G_SPRITE s;
    s.SetSize(20, 10);  // HS_MID: pivot (10, 5)
    s.transform->parent = &parent;
    s.transform->position = {10, 0, 0};
    // The sprite's world position is (110, 100); taking off the pivot gives 100 to 120 across and
    // 95 to 105 down. All four borders count as inside, so 120 hits and 121 misses.
    struct {
        int x, y;
        bool over;
    } cases[] = {{100, 95, true},   {120, 105, true}, {110, 100, true}, {99, 100, false},
                 {121, 100, false}, {110, 94, false}, {110, 106, false}};
    for (const auto& c : cases) {
        input.mouse.x = c.x;
        input.mouse.y = c.y;
        EXPECT_EQ(s.IsMouseOver(), c.over) << c.x << "," << c.y;
    }
    // Cleared before the local input goes away, as the global would otherwise point at a dead
    // object. Without input nothing is hovered.
    g_Input = nullptr;
    EXPECT_FALSE(s.IsMouseOver());
}

TEST(Sprite, HotSpotOutsideTheRangeIsStoredButChangesNothing) {
    G_SPRITE s;
    s.SetSize(10, 10);
    // HS_UL puts the pivot at (0, 0), so a fall back to the middle, (5, 5), would show up below.
    s.SetHotSpot(HS_UL, 0, 0);
    s.SetHotSpot(12, 0, 0);
    EXPECT_EQ(s.hotSpot, 12);
    EXPECT_EQ(s.transform->pivot, (KS_VECTOR3{0, 0, 0}));
}

}  // namespace
