#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "engine/platform/frame_record.h"

namespace {

using KES::KS_DRAW_RECORD;
using KES::KS_FRAME_DAMAGE;
using KES::KS_FRAME_RECORD;
using KES::KS_PIXEL_RECT;

constexpr int W = 1024, H = 768;

// Vertices in window pixels (origin bottom left), as the draw matrix maps them.
KES::KS_MATRIX PixelMatrix() {
    KES::KS_MATRIX m;
    m.m[0][0] = 2.0f / W;
    m.m[1][1] = 2.0f / H;
    m.m[3][0] = -1.0f;
    m.m[3][1] = -1.0f;
    return m;
}

struct QuadSpec {
    float x0, y0, x1, y1;
    std::uint32_t color = 0xFFFFFFFF;
};

// One batch of quads, indexed as the renderer's batches are.
void AddQuads(KS_FRAME_RECORD& frame, const std::vector<QuadSpec>& quads, std::uint32_t texture = 1,
              bool depth = false) {
    KS_DRAW_RECORD draw;
    draw.texture = texture;
    draw.mode = GL_TRIANGLES;
    draw.device.depth = depth;
    draw.matrix = PixelMatrix();
    draw.firstVertex = static_cast<std::uint32_t>(frame.vertices.size());
    draw.firstIndex = static_cast<std::uint32_t>(frame.indices.size());
    std::uint16_t base = 0;
    for (const QuadSpec& q : quads) {
        const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.y0, q.y0, q.y1, q.y1};
        for (int i = 0; i < 4; ++i) {
            KES::KS_VERTEX3 v;
            v.x = xs[i];
            v.y = ys[i];
            v.color = q.color;
            frame.vertices.push_back(v);
        }
        for (std::uint16_t i : {0, 1, 2, 0, 2, 3})
            frame.indices.push_back(static_cast<std::uint16_t>(base + i));
        base = static_cast<std::uint16_t>(base + 4);
    }
    draw.vertexCount = static_cast<std::uint32_t>(quads.size() * 4);
    draw.indexCount = static_cast<std::uint32_t>(quads.size() * 6);
    draw.count = static_cast<std::int32_t>(draw.indexCount);
    frame.draws.push_back(draw);
}

void AddPoints(KS_FRAME_RECORD& frame, const std::vector<KES::KS_POINT_VERTEX>& points) {
    KS_DRAW_RECORD draw;
    draw.points = true;
    draw.mode = GL_POINTS;
    draw.matrix = PixelMatrix();
    draw.firstVertex = static_cast<std::uint32_t>(frame.points.size());
    draw.vertexCount = static_cast<std::uint32_t>(points.size());
    draw.count = static_cast<std::int32_t>(points.size());
    frame.points.insert(frame.points.end(), points.begin(), points.end());
    frame.draws.push_back(draw);
}

KS_FRAME_RECORD Empty() {
    KS_FRAME_RECORD frame;
    frame.Reset(0xFF444444, W, H);
    return frame;
}

// A row of ten cells, as a board's row is drawn: one batch.
std::vector<QuadSpec> Row(float y, int highlighted = -1) {
    std::vector<QuadSpec> cells;
    for (int i = 0; i < 10; ++i)
        cells.push_back({100.0f + 30.0f * i, y, 126.0f + 30.0f * i, y + 26.0f,
                         i == highlighted ? 0xFFFFFF00u : 0xFFFFFFFFu});
    return cells;
}

// The expected rectangle, within a pixel of float rounding outwards.
::testing::AssertionResult Around(const KS_PIXEL_RECT& actual, const KS_PIXEL_RECT& expected) {
    const bool ok = actual.x0 <= expected.x0 && actual.x0 >= expected.x0 - 1 && actual.y0 <= expected.y0 &&
                    actual.y0 >= expected.y0 - 1 && actual.x1 >= expected.x1 &&
                    actual.x1 <= expected.x1 + 1 && actual.y1 >= expected.y1 && actual.y1 <= expected.y1 + 1;
    if (ok) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "[" << actual.x0 << ", " << actual.y0 << ", " << actual.x1 << ", "
                                         << actual.y1 << ") instead of [" << expected.x0 << ", "
                                         << expected.y0 << ", " << expected.x1 << ", " << expected.y1 << ")";
}

long long Area(const KS_FRAME_DAMAGE& damage) {
    long long area = 0;
    for (const KS_PIXEL_RECT& r : damage.rects) area += r.Area();
    return area;
}

TEST(FrameDamage, IdenticalFramesDamageNothing) {
    KS_FRAME_RECORD a = Empty(), b = Empty();
    AddQuads(a, Row(100));
    AddQuads(b, Row(100));
    // Where the data lies in the frame's arrays does not matter, only what it is.
    b.vertices.insert(b.vertices.begin(), KES::KS_VERTEX3{});
    ++b.draws[0].firstVertex;
    const KS_FRAME_DAMAGE damage = FrameDamage(a, b);
    EXPECT_FALSE(damage.whole);
    EXPECT_TRUE(damage.rects.empty());
}

// Each case: the frame shown, the new frame, and what must be redrawn.
struct DamageCase {
    const char* name;
    void (*shown)(KS_FRAME_RECORD&);
    void (*now)(KS_FRAME_RECORD&);
    bool whole;
    std::vector<KS_PIXEL_RECT> rects;  // when not whole
};

class FrameDamageCases : public ::testing::TestWithParam<DamageCase> {};

TEST_P(FrameDamageCases, RedrawsWhatChangedAndLittleElse) {
    const DamageCase& c = GetParam();
    KS_FRAME_RECORD shown = Empty(), now = Empty();
    c.shown(shown);
    c.now(now);
    const KS_FRAME_DAMAGE damage = FrameDamage(now, shown);
    EXPECT_EQ(damage.whole, c.whole);
    if (!c.whole) {
        ASSERT_EQ(damage.rects.size(), c.rects.size());
        for (std::size_t i = 0; i < c.rects.size(); ++i) EXPECT_TRUE(Around(damage.rects[i], c.rects[i]));
    }
    // Damage is symmetric: going back changes the same pixels.
    const KS_FRAME_DAMAGE back = FrameDamage(shown, now);
    EXPECT_EQ(back.whole, c.whole);
    EXPECT_EQ(Area(back), Area(damage));
}

// Rectangles are the changed geometry two pixels wider on every side.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameDamageCases,
    ::testing::Values(
        // One cell of a batch lights up: that cell alone.
        DamageCase{"OneCellOfABatch",
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100)); },
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 3)); },
                   false,
                   {{188, 98, 218, 128}}},
        // The light moves to the next cell: both cells, drawn as one rectangle.
        DamageCase{"NeighbourCellsJoin",
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 3)); },
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 4)); },
                   false,
                   {{188, 98, 248, 128}}},
        // Cells far apart stay apart.
        DamageCase{"DistantCellsStayApart",
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 0)); },
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 9)); },
                   false,
                   {{98, 98, 128, 128}, {368, 98, 398, 128}}},
        // A row strip and a column strip that cross are two rectangles, not their bounding box.
        DamageCase{"CrossingStripsStayApart",
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, {{100, 300, 600, 326, 0xFF0000FF}});
                       AddQuads(f, {{300, 100, 326, 600, 0xFF0000FF}}, 2);
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, {{100, 330, 600, 356, 0xFF0000FF}});
                       AddQuads(f, {{330, 100, 356, 600, 0xFF0000FF}}, 2);
                   },
                   false,
                   {{98, 298, 602, 358}, {298, 98, 358, 602}}},
        // A draw whose texture changes is redrawn whole.
        DamageCase{"OtherTextureTakesTheWholeDraw",
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100), 1);
                       AddQuads(f, {{500, 500, 520, 520}}, 5);
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100), 1);
                       AddQuads(f, {{500, 500, 520, 520}}, 6);
                   },
                   false,
                   {{498, 498, 522, 522}}},
        // A draw that appears between others: its pixels only, the draws after it are matched.
        DamageCase{"InsertedDrawAlone",
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100), 1);
                       AddQuads(f, Row(200), 2);
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100), 1);
                       AddQuads(f, {{700, 600, 740, 640}}, 3);
                       AddQuads(f, Row(200), 2);
                   },
                   false,
                   {{698, 598, 742, 642}}},
        // A moved point reaches half its size around its centre.
        DamageCase{"PointsByTheirSize",
                   [](KS_FRAME_RECORD& f) {
                       AddPoints(f, {{50, 50, 0, 10, 0xFFFFFFFF}, {80, 80, 0, 4, 0xFFFFFFFF}});
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddPoints(f, {{50, 50, 0, 10, 0xFFFFFFFF}, {90, 80, 0, 4, 0xFFFFFFFF}});
                   },
                   false,
                   {{76, 76, 94, 84}}},
        // Depth testing ties a draw's pixels to draws anywhere in the list.
        DamageCase{"DepthTestingRedrawsAll",
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 1), 1, true); },
                   [](KS_FRAME_RECORD& f) { AddQuads(f, Row(100, 2), 1, true); },
                   true,
                   {}},
        // Most of the picture changing costs less drawn whole.
        DamageCase{"MostOfThePictureRedrawsAll",
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, {{0, 0, 1024, 768, 0xFF000000}});
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, {{0, 0, 1024, 768, 0xFF000010}});
                   },
                   true,
                   {}},
        // A vertex at the eye's plane cannot be bounded.
        DamageCase{"UnboundedVertexRedrawsAll",
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100));
                       f.draws[0].matrix.m[3][3] = 0.0f;
                   },
                   [](KS_FRAME_RECORD& f) {
                       AddQuads(f, Row(100, 1));
                       f.draws[0].matrix.m[3][3] = 0.0f;
                   },
                   true,
                   {}}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

// Changes scattered over a corner of the picture: a few rectangles that hold them all.
TEST(FrameDamage, ScatteredChangesComeAsAFewRectangles) {
    KS_FRAME_RECORD shown = Empty(), now = Empty();
    std::vector<QuadSpec> a, b;
    for (int i = 0; i < 200; ++i) {
        const float x = static_cast<float>((i * 97) % 300), y = static_cast<float>((i * 61) % 300);
        a.push_back({x, y, x + 4, y + 4, 0xFFFFFFFF});
        b.push_back({x, y, x + 4, y + 4, 0xFFFFFFFE});
    }
    AddQuads(shown, a);
    AddQuads(now, b);
    const KS_FRAME_DAMAGE damage = FrameDamage(now, shown);
    ASSERT_FALSE(damage.whole);
    EXPECT_LE(damage.rects.size(), 8u);
    // Every changed quad lies inside one of them.
    for (const QuadSpec& q : b) {
        bool inside = false;
        for (const KS_PIXEL_RECT& r : damage.rects)
            inside = inside || (r.x0 <= q.x0 && r.y0 <= q.y0 && q.x1 <= r.x1 && q.y1 <= r.y1);
        EXPECT_TRUE(inside) << q.x0 << "," << q.y0;
    }
}

}  // namespace
