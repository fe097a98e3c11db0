/*
 * Builds and combines 4 by 4 transforms for points written as row vectors. Each in-place operation
 * makes a fresh matrix, which the constructor sets to identity, fills in the few cells that differ
 * and puts it to the left of the current one. The perspective builder leaves a divide by w to be
 * done afterwards, which TransformPoint does not do.
 */
#include "engine/platform/matrix.h"

#include <cmath>

namespace KES {

KS_MATRIX operator*(const KS_MATRIX& a, const KS_MATRIX& b) {
    KS_MATRIX out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] =
                a.m[r][0] * b.m[0][c] + a.m[r][1] * b.m[1][c] + a.m[r][2] * b.m[2][c] + a.m[r][3] * b.m[3][c];
    return out;
}

void KS_MATRIX::SetIdentity() {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void KS_MATRIX::SetScale(const KS_VECTOR3& v) {
    SetIdentity();
    m[0][0] = v.x;
    m[1][1] = v.y;
    m[2][2] = v.z;
}

KS_MATRIX& KS_MATRIX::Multiply(KS_MATRIX& out, const KS_MATRIX& other) const {
    out = other * *this;  // through a temporary, so out may also be an operand
    return out;
}

// The shift passes through the transform already held: after Scale(2, 2, 2), Translate(5, 0, 0)
// moves points by 10.
void KS_MATRIX::Translate(float x, float y, float z) {
    KS_MATRIX t;
    t.m[3][0] = x;
    t.m[3][1] = y;
    t.m[3][2] = z;
    *this = t * *this;
}

void KS_MATRIX::Scale(float x, float y, float z) {
    KS_MATRIX s;
    s.SetScale(KS_VECTOR3{x, y, z});
    *this = s * *this;
}

void KS_MATRIX::Rotate(float ax, float ay, float az) {
    // Each factor goes to the left of the last, so points turn about z first, then y, then x.
    if (ax != 0.0f) *this = RotationX(ax) * *this;
    if (ay != 0.0f) *this = RotationY(ay) * *this;
    if (az != 0.0f) *this = RotationZ(az) * *this;
}

void KS_MATRIX::TransformPoint(float& x, float& y, float& z) const {
    // The inputs are overwritten one by one, while each later line still needs all three old
    // values.
    const float px = x, py = y, pz = z;
    x = m[0][0] * px + m[1][0] * py + m[2][0] * pz + m[3][0];
    y = m[0][1] * px + m[1][1] * py + m[2][1] * pz + m[3][1];
    z = m[0][2] * px + m[1][2] * py + m[2][2] * pz + m[3][2];
}

namespace {

// A D3DX rotation turns the plane of axes i and j: rows i and j hold (c, s) and (-s, c) there.
KS_MATRIX PlaneRotation(int i, int j, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    KS_MATRIX r;
    r.m[i][i] = c;
    r.m[i][j] = s;
    r.m[j][i] = -s;
    r.m[j][j] = c;
    return r;
}

}  // namespace

KS_MATRIX KS_MATRIX::RotationX(float angle) {
    return PlaneRotation(1, 2, angle);
}

KS_MATRIX KS_MATRIX::RotationY(float angle) {
    // The order (2, 0), not (0, 2), puts the minus sign at m[0][2].
    return PlaneRotation(2, 0, angle);
}

KS_MATRIX KS_MATRIX::RotationZ(float angle) {
    return PlaneRotation(0, 1, angle);
}

KS_MATRIX KS_MATRIX::RotationYawPitchRoll(float yaw, float pitch, float roll) {
    return RotationZ(roll) * RotationX(pitch) * RotationY(yaw);
}

KS_MATRIX KS_MATRIX::PerspectiveFovLH(float fovY, float aspect, float nearPlane, float farPlane) {
    const float yScale = 1.0f / std::tan(fovY * 0.5f);
    const float xScale = yScale / aspect;
    KS_MATRIX p;
    p.m[0][0] = xScale;
    p.m[1][1] = yScale;
    // With planes 1 and 3 this is 1.5 and m[3][2] is -1.5: z = 1 gives 0, z = 3 gives 3, which is
    // 1 after division by w = 3.
    p.m[2][2] = farPlane / (farPlane - nearPlane);
    p.m[2][3] = 1.0f;
    p.m[3][2] = -nearPlane * farPlane / (farPlane - nearPlane);
    // Clears the identity's 1, so that w is exactly the view depth.
    p.m[3][3] = 0.0f;
    return p;
}

}  // namespace KES
