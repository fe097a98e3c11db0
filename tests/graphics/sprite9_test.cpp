/*
 * Checks how a G_SPRITE9 builds one resizable frame from nine textured pieces. The fixture writes
 * small pictures into a resource group and parses a frame description. Its tests load a frame from
 * that description, set a size where they need one, and let AcquireTextures bind the textures and
 * lay the pieces out; a later size change is followed by Layout. Results are read back from each
 * piece's quad, transform and render state, and from the texture reference counts.
 */
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include "engine/graphics/sprite9.h"
#include "graphics_test_support.h"

namespace {

using namespace KES;

// Compared exactly, which works because the expected edges are small whole numbers that a float
// holds without rounding.
struct Rect {
    float left, top, right, bottom;
    friend bool operator==(const Rect&, const Rect&) = default;
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ") .. (" << r.right << ", " << r.bottom << ")";
}

// Where a piece lands on the screen (no rotation or scale involved).
Rect Placed(const G_SPRITE& piece) {
    const KS_TRANSFORM3 world = piece.transform->GetWorld();
    // The world position is where the pivot lands, so taking the pivot away gives the upper left
    // corner.
    const float left = world.position.x - world.pivot.x;
    const float top = world.position.y - world.pivot.y;
    // Vertex 2 is the lower right corner, measured from the piece's own upper left.
    return {left, top, left + piece.Quad()[2].x, top + piece.Quad()[2].y};
}

class NineSlice : public kes_test::RepositoryTest {
protected:
    void SetUp() override {
        RepositoryTest::SetUp();
        for (const char* corner : {"ul", "ur", "dl", "dr"})
            kes_test::WriteResource(std::string("g/") + corner + ".png", kes_test::FakePicture(16, 16));
        // Edges are 8 pixels along the direction they repeat in and 16 across, the same thickness
        // as the corners.
        kes_test::WriteResource("g/up.png", kes_test::FakePicture(8, 16));
        kes_test::WriteResource("g/dn.png", kes_test::FakePicture(8, 16));
        kes_test::WriteResource("g/lt.png", kes_test::FakePicture(16, 8));
        kes_test::WriteResource("g/rt.png", kes_test::FakePicture(16, 8));
        kes_test::WriteResource("g/mid.png", kes_test::FakePicture(8, 8));
        kes_test::WriteResource("g/other.png", kes_test::FakePicture(4, 4));
        LoadGroup();
        ASSERT_TRUE(
            doc.load_string(R"(<frame ul="g ul.png" up="g up.png" ur="g ur.png" lt="g lt.png" mid="g mid.png"
            rt="g rt.png" dl="g dl.png" dn="g dn.png" dr="g dr.png"/>)"));
    }
    // Nodes handed to LoadXml are handles into this document, so it has to live as long as the
    // test body.
    pugi::xml_document doc;
};

TEST_F(NineSlice, LaysOutAroundItsPosition) {
    G_SPRITE9 frame;
    frame.LoadXml(doc.document_element());
    EXPECT_EQ(frame.pieces[G_SPRITE9::TOP].textureName, "g up.png");
    EXPECT_EQ(frame.pieces[G_SPRITE9::LEFT].textureName, "g lt.png");
    frame.width = 100;
    frame.height = 60;
    frame.transform.position = {500, 300, 0};
    frame.AcquireTextures();
    // Two 16 pixel corners side by side: 16 + 16 = 32, and the same downwards.
    EXPECT_EQ(frame.minWidth, 32);
    EXPECT_EQ(frame.minHeight, 32);
    // The position is the frame's centre: 500 - 100 / 2 = 450 and 300 - 60 / 2 = 270. The middle
    // column is 100 - 32 = 68 wide and the middle row 60 - 32 = 28 high. Pieces run clockwise from
    // the top left, with the centre last.
    const Rect expected[9] = {
        {450, 270, 466, 286}, {466, 270, 534, 286}, {534, 270, 550, 286},  // top row
        {534, 286, 550, 314}, {534, 314, 550, 330}, {466, 314, 534, 330},  // right, bottom-right, bottom
        {450, 314, 466, 330}, {450, 286, 466, 314}, {466, 286, 534, 314},  // bottom-left, left, centre
    };
    for (int i = 0; i < 9; ++i) EXPECT_EQ(Placed(frame.pieces[i]), expected[i]) << "piece " << i;
}

TEST_F(NineSlice, EdgesAndCentreRepeatInsteadOfStretching) {
    G_SPRITE9 frame;
    frame.LoadXml(doc.document_element());
    frame.width = 100;
    frame.height = 60;
    frame.AcquireTextures();
    const G_SPRITE& centre = frame.pieces[G_SPRITE9::CENTER];
    // The middle is 68 by 28 and its picture 8 by 8, so it repeats 8.5 times across and 3.5 times
    // down.
    EXPECT_FLOAT_EQ(centre.Quad()[2].u, 68.0f / 8.0f);
    EXPECT_FLOAT_EQ(centre.Quad()[2].v, 28.0f / 8.0f);
    EXPECT_FLOAT_EQ(frame.pieces[G_SPRITE9::TOP].Quad()[2].u, 68.0f / 8.0f);
    EXPECT_FLOAT_EQ(frame.pieces[G_SPRITE9::TOP].Quad()[2].v, 1.0f);
    EXPECT_FLOAT_EQ(frame.pieces[G_SPRITE9::LEFT].Quad()[2].u, 1.0f);
    EXPECT_FLOAT_EQ(frame.pieces[G_SPRITE9::LEFT].Quad()[2].v, 28.0f / 8.0f);
    EXPECT_FLOAT_EQ(frame.pieces[G_SPRITE9::TOP_LEFT].Quad()[2].u, 1.0f);
    // The mode is 1 where only u passes 1, 2 where only v does, 3 for both and 0 for corners.
    const struct {
        int piece;
        KS_RENDER_STATE mode;
    } modes[] = {{G_SPRITE9::TOP, 1},         {G_SPRITE9::BOTTOM, 1}, {G_SPRITE9::LEFT, 2},
                 {G_SPRITE9::RIGHT, 2},       {G_SPRITE9::CENTER, 3}, {G_SPRITE9::TOP_LEFT, 0},
                 {G_SPRITE9::BOTTOM_RIGHT, 0}};
    for (const auto& m : modes)
        EXPECT_EQ((frame.pieces[m.piece].renderState & RS_ADDRESS_MASK) >> RS_ADDRESS_SHIFT, m.mode)
            << m.piece;
}

TEST_F(NineSlice, TakesItsMinimumSizeByDefaultAndNeverTurnsOver) {
    G_SPRITE9 frame;
    frame.LoadXml(doc.document_element());
    frame.AcquireTextures();
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 32);
    EXPECT_EQ(frame.pieces[G_SPRITE9::CENTER].Quad()[2].x, 0);
    frame.width = 10;  // smaller than its corners
    frame.height = 5;
    frame.Layout();
    // 10 - 32 would be -22; the middle stops at zero instead of turning inside out.
    EXPECT_EQ(frame.pieces[G_SPRITE9::CENTER].Quad()[2].x, 0);
    EXPECT_EQ(frame.pieces[G_SPRITE9::LEFT].Quad()[2].y, 0);
}

TEST_F(NineSlice, SetTexturesRenamesAndSwitchesBoundPieces) {
    G_SPRITE9 frame;
    frame.LoadXml(doc.document_element());
    frame.AcquireTextures();
    // An empty argument keeps that piece's name. The centre is the fifth argument here, although
    // it is the last piece in layout order.
    frame.SetTextures("", "", "", "", "g other.png", "", "", "", "");
    EXPECT_EQ(frame.pieces[G_SPRITE9::CENTER].texture->width, 4u);
    EXPECT_EQ(frame.pieces[G_SPRITE9::TOP_LEFT].textureName, "g ul.png");
    EXPECT_EQ(kes_test::RefCount("mid.png"), 0);
    EXPECT_EQ(kes_test::RefCount("other.png"), 1);
    // A frame that was never bound only takes the name; no texture is fetched.
    G_SPRITE9 fresh;
    fresh.SetTextures("", "", "", "", "g mid.png", "", "", "", "");
    EXPECT_FALSE(fresh.pieces[G_SPRITE9::CENTER].IsBound());
    EXPECT_EQ(fresh.pieces[G_SPRITE9::CENTER].textureName, "g mid.png");
}

TEST(NineSliceLinks, PiecesHangUnderTheImagesTransform) {
    G_SPRITE9 frame;
    for (const G_SPRITE& piece : frame.pieces) EXPECT_EQ(piece.transform->parent, &frame.transform);
    // Neither start value is a usable size; AcquireTextures replaces both with the minimum.
    EXPECT_EQ(frame.width, -1);
    EXPECT_EQ(frame.height, 0);
}

}  // namespace
