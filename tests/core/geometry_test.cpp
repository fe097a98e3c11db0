/*
 * Checks the engine's 2D maths and its text parsers against results worked out by hand. Transforms
 * come first: composing a child with its parent chain, then the two inverse mappings that take a
 * world point back into a drawable's own frame. After them come the parsers for vectors, points
 * and hot spots, then curves, angles, mesh edits and colours. Failed parses are checked for what
 * they leave behind as well as for their return value, because most of them must keep the old
 * contents. Each test builds its own values, so order does not matter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/geometry.h"

namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Needed wherever a turn is involved: the float cosine of kPi / 2 is tiny but not zero. Results
// without trigonometry are compared exactly.
constexpr float kEps = 1e-4f;

// Sets only the position and relies on the defaults for the rest: unit scale, no rotation, zero
// pivot and no parent.
KES::KS_TRANSFORM3 At(float x, float y) {
    KES::KS_TRANSFORM3 t;
    t.position = {x, y, 0.0f};
    return t;
}

// These defaults make a fresh transform an identity. The tests below set only the fields they need
// and would fail if a default moved.
TEST(Transform, CreatedZeroedWithUnitScale) {
    const KES::KS_TRANSFORM3 t;
    EXPECT_EQ(t.position, (KES::KS_VECTOR3{0, 0, 0}));
    EXPECT_EQ(t.pivot, (KES::KS_VECTOR3{0, 0, 0}));
    EXPECT_EQ(t.rotation, (KES::KS_VECTOR3{0, 0, 0}));
    EXPECT_EQ(t.scale, (KES::KS_VECTOR3{1, 1, 1}));
    EXPECT_EQ(t.parent, nullptr);
}

TEST(Transform, WorldOfAScaledTurnedParent) {
    KES::KS_TRANSFORM3 parent = At(100, 100);
    parent.scale = {2, 2, 2};
    parent.rotation.z = kPi / 2;
    KES::KS_TRANSFORM3 child = At(10, 0);
    child.scale = {1.5f, 1, 1};
    child.rotation.z = 0.25f;
    child.pivot = {3, 4, 0};
    child.parent = &parent;

    const KES::KS_TRANSFORM3 world = child.GetWorld();
    // The child's (10, 0) is scaled by 2 to (20, 0), turned a quarter to (0, 20), then moved by
    // (100, 100), giving (100, 120).
    EXPECT_NEAR(world.position.x, 100, kEps);
    EXPECT_NEAR(world.position.y, 120, kEps);
    EXPECT_EQ(world.position.z, 0);
    // Scales multiply per component, 1.5 * 2 = 3 on x, while rotations add.
    EXPECT_EQ(world.scale, (KES::KS_VECTOR3{3, 2, 2}));
    EXPECT_FLOAT_EQ(world.rotation.z, 0.25f + kPi / 2);
    EXPECT_EQ(world.pivot, child.pivot);   // the pivot is never combined
    EXPECT_EQ(world.parent, &parent);      // the result keeps the source's parent
    EXPECT_NEAR(child.position.x, 10, 0);  // the source is untouched
}

TEST(Transform, ChainComposesFromTheRootDown) {
    // Applying the grandparent to the parent first gives (20, 10); applying the parent to the child
    // first would give (20, 5).
    KES::KS_TRANSFORM3 grandparent;
    // Only an uneven scale tells the two orders apart. From the root down, the parent lands at
    // (20, 0) with scale (2, 1), so (5, 0) becomes (10, 0), turns to (0, 10) and ends at (20, 10).
    // The other way, the child first reaches (10, 5), and doubling x gives (20, 5).
    grandparent.scale = {2, 1, 1};
    KES::KS_TRANSFORM3 parent = At(10, 0);
    parent.rotation.z = kPi / 2;
    parent.parent = &grandparent;
    KES::KS_TRANSFORM3 child = At(5, 0);
    child.parent = &parent;

    const KES::KS_TRANSFORM3 world = child.GetWorld();
    EXPECT_NEAR(world.position.x, 20, kEps);
    EXPECT_NEAR(world.position.y, 10, kEps);
    EXPECT_EQ(world.scale, (KES::KS_VECTOR3{2, 1, 1}));
}

TEST(Transform, CombineHonoursItsIgnoreFlags) {
    KES::KS_TRANSFORM3 parent = At(100, 50);
    parent.position.z = 7;
    parent.scale = {2, 3, 4};
    parent.rotation = {0.1f, 0.2f, kPi};

    KES::KS_TRANSFORM3 t = At(10, 10);
    // The flags switch off position, rotation and scale, in that order. Scale acts on the offset
    // as well as on the scale field: (10, 10) becomes (10 * 2, 10 * 3).
    t.Combine(parent, true, true, false);                 // scale only
    EXPECT_EQ(t.position, (KES::KS_VECTOR3{20, 30, 0}));  // z is never scaled
    EXPECT_EQ(t.scale, (KES::KS_VECTOR3{2, 3, 4}));
    EXPECT_EQ(t.rotation, (KES::KS_VECTOR3{0, 0, 0}));

    t = At(10, 10);
    // The parent's position is added unscaled, 10 + 100 and 10 + 50, because its scale is ignored
    // here.
    t.Combine(parent, false, true, true);                  // position only
    EXPECT_EQ(t.position, (KES::KS_VECTOR3{110, 60, 0}));  // z is never moved
    EXPECT_EQ(t.scale, (KES::KS_VECTOR3{1, 1, 1}));

    t = At(110, 60);
    // The parent's position serves as the centre even though moving by it is ignored. The offset
    // (10, 10) turns to (-10, -10), giving (90, 40).
    t.Combine(parent, true, false, true);  // rotation only: a half turn about (100, 50)
    EXPECT_NEAR(t.position.x, 90, kEps);
    EXPECT_NEAR(t.position.y, 40, kEps);
    // Rotations about x and y are added up but do not move the point; only the z angle does.
    EXPECT_FLOAT_EQ(t.rotation.x, 0.1f);
    EXPECT_FLOAT_EQ(t.rotation.y, 0.2f);
    EXPECT_FLOAT_EQ(t.rotation.z, kPi);
}

TEST(Transform, AssignmentCopiesTheParent) {
    KES::KS_TRANSFORM3 parent;
    KES::KS_TRANSFORM3 a = At(1, 2);
    a.parent = &parent;
    KES::KS_TRANSFORM3 b;
    b = a;
    // The pointer itself is copied, so both transforms refer to one parent. They do not own it,
    // and it must outlive their use of it.
    EXPECT_EQ(b.parent, &parent);
    EXPECT_EQ(b.position, a.position);
}

TEST(Transform, ParseTwelveNumbersInTextOrder) {
    KES::KS_TRANSFORM3 t;
    // Any run of blanks, tabs or line breaks separates numbers. The order is position, pivot,
    // rotation, scale.
    EXPECT_TRUE(t.Parse("1 2 3  4 5 6\n7 8 9\t10 11 12"));
    EXPECT_EQ(t.position, (KES::KS_VECTOR3{1, 2, 3}));
    EXPECT_EQ(t.pivot, (KES::KS_VECTOR3{4, 5, 6}));
    EXPECT_EQ(t.rotation, (KES::KS_VECTOR3{7, 8, 9}));
    EXPECT_EQ(t.scale, (KES::KS_VECTOR3{10, 11, 12}));

    KES::KS_TRANSFORM3 unchanged = At(5, 5);
    // Parsing is all or nothing: with eleven numbers not even the position, whose three values are
    // present, is changed.
    EXPECT_FALSE(unchanged.Parse("1 2 3 4 5 6 7 8 9 10 11"));
    EXPECT_EQ(unchanged.position, (KES::KS_VECTOR3{5, 5, 0}));
    EXPECT_EQ(unchanged.scale, (KES::KS_VECTOR3{1, 1, 1}));
    EXPECT_FALSE(unchanged.Parse(""));
}

TEST(WorldToLocal, UndoesPositionRotationAndScale) {
    // A local point (20, 5) of a drawable with pivot (10, 5), scale 2, a quarter turn, at (100, 100)
    // is drawn at (100, 120).
    KES::KS_TRANSFORM3 parent = At(60, 100);
    KES::KS_TRANSFORM3 t = At(40, 0);
    t.parent = &parent;
    t.pivot = {10, 5, 0};
    t.scale = {2, 2, 1};
    t.rotation.z = kPi / 2;
    // The world position is (60, 100) + (40, 0) = (100, 100). Subtracting it leaves (0, 20),
    // turning back gives (20, 0), dividing by the scale gives (10, 0), and adding the pivot gives
    // (20, 5).
    float x = 100, y = 120;
    KES::WorldToLocal(x, y, t);
    EXPECT_NEAR(x, 20, kEps);
    EXPECT_NEAR(y, 5, kEps);

    t.scale = {0, 0, 1};  // scaled to nothing: no point is inside
    x = 100, y = 100;
    KES::WorldToLocal(x, y, t);
    // Written as a negated comparison so that NaN passes along with zero and negative values:
    // every ordered comparison with NaN is false.
    EXPECT_FALSE(x > 0);
    EXPECT_FALSE(y > 0);
}

TEST(WorldToHotSpotLocal, MeasuresFromTheScaledUpperLeftCorner) {
    // 20 by 10 shape, pivot (10, 5) in its own pixels, scale 2, at (100, 100): drawn over
    // x 80..120, y 90..110, which is 0..40 by 0..20 in the scaled local frame.
    KES::KS_TRANSFORM3 t = At(100, 100);
    t.pivot = {10, 5, 0};
    t.scale = {2, 2, 1};
    struct Case {
        float x, y, lx, ly;
    };
    // The pivot is multiplied by the scale, and the offset is not divided by it. For (81, 91) the
    // offset is (-19, -9), and adding (20, 10) gives (1, 1). The last case lies just left of the
    // shape and must come out negative.
    const Case cases[] = {{81, 91, 1, 1}, {119, 109, 39, 19}, {100, 100, 20, 10}, {79, 100, -1, 10}};
    for (const Case& c : cases) {
        float x = c.x, y = c.y;
        KES::WorldToHotSpotLocal(x, y, t);
        EXPECT_NEAR(x, c.lx, kEps) << c.x << "," << c.y;
        EXPECT_NEAR(y, c.ly, kEps) << c.x << "," << c.y;
    }

    // Upper-left pivot, a quarter turn: the local point (3, 5) is drawn at (-5, 3).
    KES::KS_TRANSFORM3 turned;
    turned.rotation.z = kPi / 2;
    float x = -5, y = 3;
    KES::WorldToHotSpotLocal(x, y, turned);
    EXPECT_NEAR(x, 3, kEps);
    EXPECT_NEAR(y, 5, kEps);

    // The parent chain is not followed.
    KES::KS_TRANSFORM3 parent = At(1000, 1000);
    KES::KS_TRANSFORM3 child;
    // WorldToLocal does take the parent into account. Doing so here would shift the result by
    // -1000 on both axes.
    child.parent = &parent;
    x = 4, y = 6;
    KES::WorldToHotSpotLocal(x, y, child);
    EXPECT_NEAR(x, 4, kEps);
    EXPECT_NEAR(y, 6, kEps);
}

TEST(Vector2, Parse) {
    struct Case {
        const char* text;
        bool parsed;
        KES::KS_VECTOR2 expected;
    };
    // Success depends on having two tokens, not on their being numbers: "a b" parses as (0, 0).
    // Extra tokens are ignored, and with fewer than two the vector keeps its old value.
    const Case cases[] = {{"3 4", true, {3, 4}}, {"3  4", true, {3, 4}}, {" -1.5 2e1 9", true, {-1.5f, 20}},
                          {"3", false, {7, 7}},  {"", false, {7, 7}},    {"a b", true, {0, 0}}};
    for (const Case& c : cases) {
        // Starting from 7, 7 tells a vector left alone apart from one reset to zero.
        KES::KS_VECTOR2 v{7, 7};
        EXPECT_EQ(v.Parse(c.text), c.parsed) << c.text;
        EXPECT_EQ(v, c.expected) << c.text;
    }
}

TEST(Vector3, Parse) {
    KES::KS_VECTOR3 v{1, 1, 1};
    EXPECT_FALSE(KES::ParseVector3(v, "5 6"));
    EXPECT_EQ(v, (KES::KS_VECTOR3{1, 1, 1}));
    EXPECT_TRUE(KES::ParseVector3(v, "5 6 -7.5"));
    EXPECT_EQ(v, (KES::KS_VECTOR3{5, 6, -7.5f}));
}

TEST(Point, ParseIntegers) {
    struct Case {
        const char* text;
        KES::KS_POINT expected;
    };
    // Each token is read as far as it forms an integer, so "5x" gives 5 and "2.9" gives 2. The
    // constructor has no way to report a failure and leaves (0, 0).
    const Case cases[] = {{"12 -3", {12, -3}}, {" 5x 9", {5, 9}}, {"2.9 1", {2, 1}},
                          {"7", {0, 0}},       {"", {0, 0}},      {"a b", {0, 0}}};
    for (const Case& c : cases) EXPECT_EQ(KES::KS_POINT(c.text), c.expected) << c.text;

    KES::KS_POINT p{4, 4};
    // Parse on an existing point keeps the old value on failure, unlike the constructor above,
    // which ends at zero.
    EXPECT_FALSE(p.Parse("1"));
    EXPECT_EQ(p, (KES::KS_POINT{4, 4}));
}

TEST(Point, ParseList) {
    using Points = std::vector<KES::KS_POINT>;
    EXPECT_EQ(KES::ParsePointList("1 2|3 4"), (Points{{1, 2}, {3, 4}}));
    EXPECT_EQ(KES::ParsePointList(""), Points{});
    // A piece that does not parse still yields a point, (0, 0), so later points keep their index.
    // The empty piece after the last separator adds none, while an empty one in front does.
    EXPECT_EQ(KES::ParsePointList("1 2|5|"), (Points{{1, 2}, {0, 0}}));
    EXPECT_EQ(KES::ParsePointList("|6 7"), (Points{{0, 0}, {6, 7}}));
}

TEST(HotSpot, NamesAndFallback) {
    // The order here is the numeric order of the constants, from HS_UL at 0 through HS_MID at 4 to
    // HS_DR at 8, so renumbering them breaks this test.
    const char* names[] = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID", "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(KES::ParseHotSpot(names[i]), i) << names[i];
    // Matching is exact: lower case, a trailing blank or a shortened name falls back to HS_MID
    // without any error.
    for (const char* other : {"hs_mid", "hs_dr", "", "HS_DR ", "HS", "UL"}) {
        EXPECT_EQ(KES::ParseHotSpot(other), KES::HS_MID) << other;
    }
}

TEST(Bezier, QuadraticAndCubic) {
    const KES::KS_VECTOR3 a{0, 0, 0}, b{10, 0, 0}, c{10, 10, 0}, d{0, 10, 4};
    // At 0.5 the weights are 1/4, 1/2, 1/4, so x = 5 + 2.5 and y = 2.5. The cubic uses 1/8, 3/8,
    // 3/8, 1/8, so z = 4 / 8. These fractions are exact in float, which allows exact comparison.
    EXPECT_EQ(KES::QuadBezierPoint(a, b, c, 0.5f), (KES::KS_VECTOR3{7.5f, 2.5f, 0}));
    EXPECT_EQ(KES::QuadBezierPoint(a, b, c, 0.0f), a);
    EXPECT_EQ(KES::QuadBezierPoint(a, b, c, 1.0f), c);
    EXPECT_EQ(KES::CubicBezierPoint(a, b, c, d, 0.5f), (KES::KS_VECTOR3{7.5f, 5, 0.5f}));
    EXPECT_EQ(KES::CubicBezierPoint(a, b, c, d, 0.0f), a);
    EXPECT_EQ(KES::CubicBezierPoint(a, b, c, d, 1.0f), d);
}

TEST(AngleBetween, Table) {
    struct Case {
        KES::KS_VECTOR2 a, b;
        float angle;
    };
    // The angle runs from a to b in one direction up to a full turn, so (0, -1) is three quarters
    // and not minus one quarter. Equal directions give 2 * kPi instead of 0, and so does a zero
    // vector on either side.
    const Case cases[] = {
        {{1, 0}, {0, 1}, kPi / 2},  {{1, 0}, {0, -1}, 3 * kPi / 2}, {{1, 0}, {2, 0}, 2 * kPi},
        {{1, 0}, {-3, 0}, kPi},     {{0, 0}, {1, 1}, 2 * kPi},      {{1, 1}, {0, 0}, 2 * kPi},
        {{1, 1}, {-1, 1}, kPi / 2},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(KES::AngleBetween(c.a, c.b), c.angle, kEps)
            << c.a.x << "," << c.a.y << " " << c.b.x << "," << c.b.y;
    }
}

TEST(AngleBetween, ParallelVectorsNeverGiveNaN) {
    // In float, the cosine of parallel vectors often rounds past 1.
    std::mt19937 random(12345);
    std::uniform_real_distribution<float> value(-1000.0f, 1000.0f);
    std::uniform_real_distribution<float> factor(0.001f, 1000.0f);
    // The factor is positive, so the first copy keeps a's direction and the negated one reverses
    // it. The fixed seed makes a failing run repeatable.
    for (int i = 0; i < 20000; ++i) {
        const KES::KS_VECTOR2 a{value(random), value(random)};
        const float k = factor(random);
        const float same = KES::AngleBetween(a, {a.x * k, a.y * k});
        const float opposite = KES::AngleBetween(a, {-a.x * k, -a.y * k});
        ASSERT_FALSE(std::isnan(same)) << a.x << "," << a.y << " x" << k;
        ASSERT_FALSE(std::isnan(opposite)) << a.x << "," << a.y << " x" << k;
        // Rounding leaves the scaled copy a hair to either side: a full turn or nearly none.
        EXPECT_NEAR(std::cos(same), 1.0f, 1e-5f);
        // The cosine cannot tell 0 from a full turn, or either from several turns; these bounds
        // hold the angle to a single turn.
        EXPECT_GE(same, 0.0f);
        EXPECT_LE(same, 2 * kPi);
        // The tolerance is wide because the arc cosine is steep near -1: an error of 1e-7 in the
        // cosine moves the angle by about 4.5e-4.
        EXPECT_NEAR(opposite, kPi, 1e-3f);
    }
    // Squaring this overflows float to infinity, and infinity divided by infinity is NaN, so the
    // result needs guarding at the top of the range too.
    const float huge = 3e38f;
    EXPECT_FALSE(std::isnan(KES::AngleBetween({huge, huge}, {huge, huge})));
    EXPECT_FALSE(std::isnan(KES::AngleBetween({NAN, 0}, {1, 0})));
}

struct TestVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t color;
    float u, v;
};

TEST(MeshHelpers, ColorAndUVShift) {
    // Three vertices are passed with a count of 2, leaving the last one to reveal a write too far.
    TestVertex vertices[3] = {};
    // A nonzero start shows that the shift adds to the old coordinate, 0.5 + 0.25 = 0.75, rather
    // than replacing it.
    vertices[1].u = 0.5f;
    KES::SetMeshColor(vertices, 2, 0xFF112233u);
    KES::ShiftMeshUV(vertices, 2, 0.25f, -1.0f);
    EXPECT_EQ(vertices[0].color, 0xFF112233u);
    EXPECT_EQ(vertices[1].color, 0xFF112233u);
    EXPECT_EQ(vertices[2].color, 0u);  // beyond the count
    EXPECT_FLOAT_EQ(vertices[1].u, 0.75f);
    EXPECT_FLOAT_EQ(vertices[1].v, -1.0f);
    EXPECT_FLOAT_EQ(vertices[2].u, 0.0f);
}

TEST(Color, FloatToArgbClampsAndRounds) {
    // Components are given as red, green, blue, alpha but packed with alpha on top. 0.5 * 255 =
    // 127.5 rounds up to 0x80.
    EXPECT_EQ((KES::KS_COLORf{1.2f, 0.5f, -0.1f, 1.0f}.ToARGB()), 0xFFFF8000u);
    EXPECT_EQ((KES::KS_COLORf{0, 0, 0, 0}.ToARGB()), 0u);
    // Rounding is to nearest: 0.998 * 255 = 254.49 gives 0xFE, and 0.002 * 255 = 0.51 gives 1.
    EXPECT_EQ((KES::KS_COLORf{1.0f / 255, 0.998f, 0.002f, 0.5f}.ToARGB()), 0x8001FE01u);
    // NaN must come out as 0, since converting it to an integer directly is undefined.
    EXPECT_EQ((KES::KS_COLORf{NAN, 1, 1, 1}.ToARGB()), 0xFF00FFFFu);
}

TEST(Color, PackedLayoutIsLittleEndianArgb) {
    const KES::KS_COLOR32 c(0xAA112233u);
    EXPECT_EQ(c.a, 0xAA);
    EXPECT_EQ(c.r, 0x11);
    EXPECT_EQ(c.g, 0x22);
    EXPECT_EQ(c.b, 0x33);
    EXPECT_EQ(c.ToU32(), 0xAA112233u);
    std::uint32_t raw;
    // Copying the raw bytes checks the memory layout itself, which the ToU32 check alone would not
    // prove.
    std::memcpy(&raw, &c, 4);
    EXPECT_EQ(raw, 0xAA112233u);
}

TEST(Color, ParseDecimalArgb) {
    struct Case {
        const char* text;
        bool parsed;
        std::uint32_t value;
    };
    // The text order is alpha, red, green, blue, so "255 0 128 64" packs to FF, 00, 80, 40. With
    // fewer than four numbers the colour keeps its starting value.
    const Case cases[] = {
        {"255 0 128 64", true, 0xFF008040u}, {"255  255\t255 255", true, 0xFFFFFFFFu},
        {"256 -1 0 1", true, 0x00FF0001u},  // each kept to its low byte
        {"255 0 128", false, 0x12345678u},   {"", false, 0x12345678u},
    };
    for (const Case& c : cases) {
        KES::KS_COLOR32 color(0x12345678u);
        EXPECT_EQ(color.Parse(c.text), c.parsed) << c.text;
        EXPECT_EQ(color.ToU32(), c.value) << c.text;
    }
}

TEST(Color, ParseHex) {
    EXPECT_EQ(KES::ParseHexColor("FF00FF80").ToU32(), 0xFF00FF80u);
    EXPECT_EQ(KES::ParseHexColor("0xff102030").ToU32(), 0xFF102030u);
    // Reading stops at the first character that is not a hex digit, and the digits so far are not
    // shifted up: the result is 0x000080FF.
    EXPECT_EQ(KES::ParseHexColor("80ffzz").ToU32(), 0x80FFu);
    EXPECT_EQ(KES::ParseHexColor("").ToU32(), 0u);
}

}  // namespace
