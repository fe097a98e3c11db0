#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/platform/camera.h"
#include "engine/platform/matrix.h"

namespace {

using KES::KC_CAMERA;
using KES::KS_MATRIX;

constexpr float PI = std::numbers::pi_v<float>;

struct Point {
    float x, y, z;
};

Point Apply(const KS_MATRIX& m, Point p) {
    m.TransformPoint(p.x, p.y, p.z);
    return p;
}

void ExpectPoint(Point actual, Point expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Matrix, StartsAsIdentityAndThreeZeroAnglesChangeNothing) {
    KS_MATRIX m;
    m.Translate(3.0f, 4.0f, 5.0f);
    const KS_MATRIX before = m;
    m.Rotate(0.0f, 0.0f, 0.0f);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(m.m[r][c], before.m[r][c]);
    EXPECT_EQ(m.m[3][0], 3.0f);  // translation in the fourth row
    EXPECT_EQ(m.m[3][2], 5.0f);
}

TEST(Matrix, TheOperationCalledLastAppliesToPointsFirst) {
    KS_MATRIX m;
    m.Translate(10.0f, 20.0f, 0.0f);
    m.Scale(2.0f, 2.0f, 1.0f);
    ExpectPoint(Apply(m, {1.0f, 1.0f, 0.0f}), {12.0f, 22.0f, 0.0f});

    // A sprite's order: move to (100, 50), turn a quarter about z, double, all on a pivot-free point.
    KS_MATRIX sprite;
    sprite.Translate(100.0f, 50.0f, 0.0f);
    sprite.Rotate(0.0f, 0.0f, PI / 2.0f);
    sprite.Scale(2.0f, 2.0f, 1.0f);
    // (3, 0) -> scaled (6, 0) -> D3DX z rotation by +90 degrees gives (0, 6) -> moved (100, 56).
    ExpectPoint(Apply(sprite, {3.0f, 0.0f, 0.0f}), {100.0f, 56.0f, 0.0f});
}

TEST(Matrix, RotationsAreTheD3dxOnesAppliedZThenYThenX) {
    // Worked by hand: (1, 0, 0) about z by 90 degrees is (0, 1, 0) (row (c, s, 0) with s = 1);
    // then about x by 90 degrees (0, 1, 0) x rows (1,0,0), (0,c,s), (0,-s,c) is (0, 0, 1).
    KS_MATRIX m;
    m.Rotate(PI / 2.0f, 0.0f, PI / 2.0f);
    ExpectPoint(Apply(m, {1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, 1.0f});

    // About y by 90 degrees: (1, 0, 0) x rows (c,0,-s), (0,1,0), (s,0,c) is (0, 0, -1).
    KS_MATRIX y;
    y.Rotate(0.0f, PI / 2.0f, 0.0f);
    ExpectPoint(Apply(y, {1.0f, 0.0f, 0.0f}), {0.0f, 0.0f, -1.0f});
}

TEST(Matrix, MultiplyPutsTheOtherMatrixFirstAndAllowsAnOperandAsResult) {
    KS_MATRIX scale;
    scale.SetScale(KES::KS_VECTOR3{2.0f, 3.0f, 4.0f});
    KS_MATRIX move;
    move.Translate(1.0f, 1.0f, 1.0f);
    KS_MATRIX out;
    // out := scale x move: scaled first, then moved.
    move.Multiply(out, scale);
    ExpectPoint(Apply(out, {1.0f, 1.0f, 1.0f}), {3.0f, 4.0f, 5.0f});
    // The same with out aliasing this.
    move.Multiply(move, scale);
    ExpectPoint(Apply(move, {1.0f, 1.0f, 1.0f}), {3.0f, 4.0f, 5.0f});
}

TEST(Matrix, ViewTurnFlipsYAndZ) {
    const KS_MATRIX turn = KS_MATRIX::RotationYawPitchRoll(PI, 0.0f, PI);
    ExpectPoint(Apply(turn, {5.0f, 7.0f, 9.0f}), {5.0f, -7.0f, -9.0f}, 1e-5f);
}

TEST(Matrix, PerspectiveIsLeftHandedWithDepthZeroToOne) {
    const float fov = PI / 4.0f, aspect = 1025.0f / 769.0f, zn = 0.1f, zf = 1856.53f;
    const KS_MATRIX p = KS_MATRIX::PerspectiveFovLH(fov, aspect, zn, zf);
    const float yScale = 1.0f / std::tan(PI / 8.0f);  // 2.41421
    EXPECT_NEAR(p.m[1][1], 2.414214f, 1e-5f);
    EXPECT_NEAR(p.m[0][0], yScale / aspect, 1e-5f);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    // Depth: z at the near plane gives 0, at the far plane w.
    EXPECT_NEAR(zn * p.m[2][2] + p.m[3][2], 0.0f, 1e-5f);
    EXPECT_NEAR((zf * p.m[2][2] + p.m[3][2]) / zf, 1.0f, 1e-5f);
}

TEST(Camera, ScreenCentreLiesOnTheAxisOneUnitPerPixel) {
    KC_CAMERA camera(1024.0f, 768.0f);
    EXPECT_FLOAT_EQ(camera.eye.x, 512.0f);
    EXPECT_FLOAT_EQ(camera.eye.y, 384.0f);
    EXPECT_NEAR(camera.eye.z, 927.058f, 1e-3f);  // 384 / tan(pi/8)
    ExpectPoint(Apply(camera.view, {512.0f, 384.0f, 0.0f}), {0.0f, 0.0f, -927.058f}, 1e-3f);
    ExpectPoint(Apply(camera.view, {0.0f, 768.0f, 0.0f}), {-512.0f, 384.0f, -927.058f}, 1e-3f);
    EXPECT_EQ(camera.view.m[0][3], 0.0f);
    EXPECT_EQ(camera.view.m[3][3], 1.0f);

    camera.SetSize(800.0f, 600.0f);
    EXPECT_FLOAT_EQ(camera.eye.x, 400.0f);
    EXPECT_NEAR(camera.eye.z, 300.0f / std::tan(PI / 8.0f), 1e-3f);
}

TEST(Camera, UpdateViewReorthonormalisesTheAxes) {
    KC_CAMERA camera(100.0f, 100.0f);
    camera.look = KES::KS_VECTOR3{0.0f, 0.0f, 5.0f};
    camera.up = KES::KS_VECTOR3{0.0f, 2.0f, 0.0f};
    camera.UpdateView();
    EXPECT_FLOAT_EQ(camera.look.z, 1.0f);
    EXPECT_FLOAT_EQ(camera.up.y, 1.0f);
    EXPECT_FLOAT_EQ(camera.right.x, 1.0f);  // up x look
}

// The whole chain the renderer uses: a logical point reaches the clip space with one unit per pixel.
TEST(Camera, LogicalScreenMapsOntoTheClipSquare) {
    KC_CAMERA camera(1024.0f, 768.0f);
    const KS_MATRIX full = camera.view * KS_MATRIX::RotationYawPitchRoll(PI, 0.0f, PI) *
                           KS_MATRIX::PerspectiveFovLH(PI / 4.0f, 1025.0f / 769.0f, 0.1f, 1856.53f);
    auto ndc = [&](float x, float y) {
        const float cx = x * full.m[0][0] + y * full.m[1][0] + full.m[3][0];
        const float cy = x * full.m[0][1] + y * full.m[1][1] + full.m[3][1];
        const float cw = x * full.m[0][3] + y * full.m[1][3] + full.m[3][3];
        return Point{cx / cw, cy / cw, 0.0f};
    };
    // y points down; x overshoots the edges by the small error of the (w+1)/(h+1) aspect.
    ExpectPoint(ndc(512.0f, 384.0f), {0.0f, 0.0f, 0.0f}, 1e-5f);
    ExpectPoint(ndc(0.0f, 0.0f), {-1.000325f, 1.0f, 0.0f}, 1e-4f);
    ExpectPoint(ndc(1024.0f, 768.0f), {1.000325f, -1.0f, 0.0f}, 1e-4f);
}

}  // namespace
