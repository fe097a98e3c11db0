#pragma once
// The view the renderer puts in front of every draw: an eye over the middle of the logical screen,
// far enough back that the plane z = 0 shows one unit per logical pixel through a pi/4 field of view.
#include "engine/core/geometry.h"
#include "engine/platform/matrix.h"

namespace KES {

class KC_CAMERA {
public:
    KS_MATRIX view;  // first, so a camera can be handed on as a matrix
    KS_VECTOR3 eye;
    KS_VECTOR3 look{0.0f, 0.0f, 1.0f};
    KS_VECTOR3 up{0.0f, 1.0f, 0.0f};
    KS_VECTOR3 right{1.0f, 0.0f, 0.0f};

    KC_CAMERA(float width, float height);
    // Eye over the middle of a screen of this size, default axes, then the view matrix.
    void SetSize(float width, float height);
    // Re-orthonormalises the axes and rebuilds the view matrix from them and the eye.
    void UpdateView();
};

}  // namespace KES
