#pragma once
// The engine's 4 by 4 transform in Direct3D conventions: row vectors, a point p becomes p x M, the
// translation sits in the fourth row. Every in-place operation multiplies from the left, so the
// operation called last applies to points first.
#include "engine/core/geometry.h"

namespace KES {

struct KS_MATRIX {
    float m[4][4];  // m[row][column]: m11 is m[0][0], m44 is m[3][3]

    KS_MATRIX() { SetIdentity(); }

    void SetIdentity();
    // Identity with the diagonal (v.x, v.y, v.z, 1).
    void SetScale(const KS_VECTOR3& v);
    // out := other x this (other applies to points first). Returns out.
    KS_MATRIX& Multiply(KS_MATRIX& out, const KS_MATRIX& other) const;
    // this := T x this, T the identity with the fourth row (x, y, z, 1).
    void Translate(float x, float y, float z);
    // For each non-zero angle in the order x, y, z: this := R x this (D3DX rotation matrices).
    void Rotate(float ax, float ay, float az);
    // this := S x this, S the diagonal (x, y, z, 1).
    void Scale(float x, float y, float z);

    // p x M for a point (w = 1); the w column is ignored, as for the vertices of a batch.
    void TransformPoint(float& x, float& y, float& z) const;

    // The two D3DX builders the renderer needs.
    static KS_MATRIX RotationX(float angle);
    static KS_MATRIX RotationY(float angle);
    static KS_MATRIX RotationZ(float angle);
    // Roll about z first, then pitch about x, then yaw about y.
    static KS_MATRIX RotationYawPitchRoll(float yaw, float pitch, float roll);
    // Left-handed perspective: depth 0 at the near plane, 1 at the far plane.
    static KS_MATRIX PerspectiveFovLH(float fovY, float aspect, float nearPlane, float farPlane);
};

// a x b, for callers that want a fresh result.
KS_MATRIX operator*(const KS_MATRIX& a, const KS_MATRIX& b);

}  // namespace KES
