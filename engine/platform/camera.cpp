/*
 * Turns an eye position and three axes into a view matrix, with the axes as columns of the upper
 * rows and the eye's offset in row 3. SetSize resets all of them and calls UpdateView; code that
 * changes the eye or an axis directly must call UpdateView itself, or view stays as it was.
 */
#include "engine/platform/camera.h"

#include <cmath>
#include <numbers>

namespace KES {

namespace {

float Dot(const KS_VECTOR3& a, const KS_VECTOR3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

KS_VECTOR3 Cross(const KS_VECTOR3& a, const KS_VECTOR3& b) {
    return KS_VECTOR3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void Normalize(KS_VECTOR3& v) {
    const float length = std::sqrt(Dot(v, v));
    // A zero vector is left as it is, since dividing by its length would fill the matrix with NaN.
    if (length == 0.0f) return;
    v.x /= length;
    v.y /= length;
    v.z /= length;
}

}  // namespace

KC_CAMERA::KC_CAMERA(float width, float height) {
    look = up = right = KS_VECTOR3{};
    SetSize(width, height);
}

void KC_CAMERA::SetSize(float width, float height) {
    eye.x = width * 0.5f;
    eye.y = height * 0.5f;
    // Half the pi/4 field of view is pi/8. For a height of 768, eye.y is 384 and the distance is
    // 384 / 0.4142, about 927.
    eye.z = eye.y / std::tan(std::numbers::pi_v<float> / 8.0f);
    look = KS_VECTOR3{0.0f, 0.0f, 1.0f};
    up = KS_VECTOR3{0.0f, 1.0f, 0.0f};
    right = KS_VECTOR3{1.0f, 0.0f, 0.0f};
    view.m[0][3] = view.m[1][3] = view.m[2][3] = 0.0f;
    UpdateView();
}

void KC_CAMERA::UpdateView() {
    Normalize(look);
    right = Cross(up, look);
    Normalize(right);
    up = Cross(look, right);
    Normalize(up);
    view.m[0][0] = right.x;
    view.m[0][1] = up.x;
    view.m[0][2] = look.x;
    view.m[1][0] = right.y;
    view.m[1][1] = up.y;
    view.m[1][2] = look.y;
    view.m[2][0] = right.z;
    view.m[2][1] = up.z;
    view.m[2][2] = look.z;
    view.m[3][0] = -Dot(eye, right);
    view.m[3][1] = -Dot(eye, up);
    view.m[3][2] = -Dot(eye, look);
    view.m[3][3] = 1.0f;
}

}  // namespace KES
