#pragma once
// The small value types of the engine's 2D world: vectors, integer points, the transform with its
// parent chain, anchor names, curve points and angles. Positions are logical screen pixels
// (x to the right, y downward); angles are radians. Texts hold blank-separated numbers.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace KES {

struct KS_VECTOR2 {
    float x = 0.0f;
    float y = 0.0f;

    // Two numbers into x, y; with fewer the vector is unchanged (false).
    bool Parse(std::string_view text);

    friend bool operator==(const KS_VECTOR2&, const KS_VECTOR2&) = default;
};

struct KS_VECTOR3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend bool operator==(const KS_VECTOR3&, const KS_VECTOR3&) = default;
};

// Three numbers into x, y, z; with fewer the vector is unchanged (false).
bool ParseVector3(KS_VECTOR3& v, std::string_view text);

struct KS_POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;

    KS_POINT() = default;
    KS_POINT(std::int32_t px, std::int32_t py) : x(px), y(py) {}
    // Zero, then Parse.
    explicit KS_POINT(std::string_view text);

    // Two decimal integers (a number that does not start with digits reads 0); with fewer than two
    // numbers the point is unchanged (false).
    bool Parse(std::string_view text);

    friend bool operator==(const KS_POINT&, const KS_POINT&) = default;
};

// Points separated by "|" ("3 4|5 6"); a piece with fewer than two numbers gives (0, 0).
std::vector<KS_POINT> ParsePointList(std::string_view text);

// The anchor of a quad or a text block, row by row from the upper left.
enum KE_HOT_SPOT : int {
    HS_UL = 0,
    HS_MU = 1,
    HS_UR = 2,
    HS_ML = 3,
    HS_MID = 4,
    HS_MR = 5,
    HS_DL = 6,
    HS_MD = 7,
    HS_DR = 8,
};

// Exact, case-sensitive names ("HS_DR"); anything else is HS_MID.
KE_HOT_SPOT ParseHotSpot(std::string_view text);

// Places every drawable and widget. The pivot is the point of the drawable, in its own unscaled
// coordinates, that sits at the position and about which it rotates and scales. Only rotation z
// turns anything in 2D. The parent is not owned.
struct KS_TRANSFORM3 {
    KS_VECTOR3 pivot;
    KS_VECTOR3 rotation;
    KS_VECTOR3 scale{1.0f, 1.0f, 1.0f};
    KS_VECTOR3 position;
    KS_TRANSFORM3* parent = nullptr;

    // The transform in screen terms: combined with the parent's world transform, up the whole chain.
    // The result keeps this transform's parent pointer.
    KS_TRANSFORM3 GetWorld() const;

    // Applies a parent's (world) transform to this one: scale, then position, then rotation.
    void Combine(const KS_TRANSFORM3& parent, bool ignorePosition, bool ignoreRotation, bool ignoreScale);

    // Twelve numbers: position xyz, pivot xyz, rotation xyz, scale xyz. With fewer the transform is
    // unchanged (false).
    bool Parse(std::string_view text);
};

// Screen point to the transform's local frame (through GetWorld): rotated back about the position,
// scale undone, then the position mapped to the pivot. A zero scale maps every point outside.
void WorldToLocal(float& x, float& y, const KS_TRANSFORM3& transform);

// Screen point to the scaled frame of a hit shape, for the transform's own values only (no parent
// chain): rotated back about the position, then measured from the shape's scaled upper-left corner.
void WorldToHotSpotLocal(float& x, float& y, const KS_TRANSFORM3& transform);

KS_VECTOR3 QuadBezierPoint(const KS_VECTOR3& p0, const KS_VECTOR3& p1, const KS_VECTOR3& p2, float t);
KS_VECTOR3 CubicBezierPoint(const KS_VECTOR3& p0, const KS_VECTOR3& p1, const KS_VECTOR3& p2,
                            const KS_VECTOR3& p3, float t);

// Angle turned from a to b in (0, 2 pi]: vectors pointing the same way give 2 pi, opposite ones pi,
// and a zero vector 2 pi. Never NaN.
float AngleBetween(const KS_VECTOR2& a, const KS_VECTOR2& b);

// Per-vertex helpers for a mesh given as {vertex array, vertex count}; the vertex type has the
// fields color (ARGB), u and v.
template <class Vertex>
void SetMeshColor(Vertex* vertices, std::size_t count, std::uint32_t argb) {
    for (std::size_t i = 0; i < count; ++i) vertices[i].color = argb;
}

template <class Vertex>
void ShiftMeshUV(Vertex* vertices, std::size_t count, float du, float dv) {
    for (std::size_t i = 0; i < count; ++i) {
        vertices[i].u += du;
        vertices[i].v += dv;
    }
}

}  // namespace KES
