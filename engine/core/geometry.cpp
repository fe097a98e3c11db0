/*
 * Parses vectors, points, transforms and hot spot names from text, and does the transform, curve
 * and angle maths. The number parsers give ReadFields their output pointers in text order.
 * GetWorld folds a transform into its ancestors through Combine, and WorldToLocal takes a point
 * back through that result. Rotation of points is about the z axis only, by angles in radians.
 */
#include "engine/core/geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>

#include "engine/core/string_utils.h"

namespace KES {

namespace {

template <class T>
T ReadField(std::string_view field) {
    if constexpr (std::is_same_v<T, float>) {
        float value = 0.0f;
        FromStringFloat(value, field);
        return value;
    } else {
        return ToInt(field);
    }
}

// Fills the outputs in order when the text holds at least as many numbers; otherwise changes nothing.
template <class T, std::size_t N>
bool ReadFields(std::string_view text, T* const (&out)[N]) {
    const auto fields = SplitNumberFields(text);
    // Surplus numbers are ignored: a point read from three numbers takes the first two.
    if (fields.size() < N) return false;
    for (std::size_t i = 0; i < N; ++i) *out[i] = ReadField<T>(fields[i]);
    return true;
}

// Turns (x, y) about (cx, cy) by the angle.
void RotateAbout(float& x, float& y, float cx, float cy, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Both offsets are taken before x is overwritten, since the new y still needs the old x.
    const float dx = x - cx;
    const float dy = y - cy;
    x = dx * c - dy * s + cx;
    y = dx * s + dy * c + cy;
}

}  // namespace

bool KS_VECTOR2::Parse(std::string_view text) {
    float* const out[] = {&x, &y};
    return ReadFields(text, out);
}

bool ParseVector3(KS_VECTOR3& v, std::string_view text) {
    float* const out[] = {&v.x, &v.y, &v.z};
    return ReadFields(text, out);
}

KS_POINT::KS_POINT(std::string_view text) {
    Parse(text);
}

bool KS_POINT::Parse(std::string_view text) {
    std::int32_t* const out[] = {&x, &y};
    return ReadFields(text, out);
}

std::vector<KS_POINT> ParsePointList(std::string_view text) {
    std::vector<KS_POINT> points;
    // A piece that does not parse still adds a point, so positions in the result match the pieces
    // from Split.
    for (const std::string& piece : Split(text, '|', true)) points.emplace_back(piece);
    return points;
}

KE_HOT_SPOT ParseHotSpot(std::string_view text) {
    // The order must follow the values of KE_HOT_SPOT from 0 to 8, because the index is cast to
    // the enum. Names match exactly, case included; other text gives HS_MID.
    static constexpr std::string_view kNames[] = {"HS_UL", "HS_MU", "HS_UR", "HS_ML", "HS_MID",
                                                  "HS_MR", "HS_DL", "HS_MD", "HS_DR"};
    for (int i = 0; i < 9; ++i) {
        if (text == kNames[i]) return static_cast<KE_HOT_SPOT>(i);
    }
    return HS_MID;
}

KS_TRANSFORM3 KS_TRANSFORM3::GetWorld() const {
    KS_TRANSFORM3 world = *this;
    // Recurses to the root, so the parent chain must not contain a loop.
    if (parent) world.Combine(parent->GetWorld(), false, false, false);
    return world;
}

void KS_TRANSFORM3::Combine(const KS_TRANSFORM3& p, bool ignorePosition, bool ignoreRotation,
                            bool ignoreScale) {
    // The order matters: the offset is scaled in the parent's units, then moved, then turned about
    // the parent's position. A child at (10, 0) under a parent at (100, 50) with scale 2 and a
    // quarter turn goes to (20, 0), (120, 50) and finally (100, 70). The z position is left alone.
    if (!ignoreScale) {
        scale.x *= p.scale.x;
        scale.y *= p.scale.y;
        scale.z *= p.scale.z;
        position.x *= p.scale.x;
        position.y *= p.scale.y;
    }
    if (!ignorePosition) {
        position.x += p.position.x;
        position.y += p.position.y;
    }
    if (!ignoreRotation) {
        if (p.rotation.z != 0.0f)
            RotateAbout(position.x, position.y, p.position.x, p.position.y, p.rotation.z);
        rotation.x += p.rotation.x;
        rotation.y += p.rotation.y;
        rotation.z += p.rotation.z;
    }
}

bool KS_TRANSFORM3::Parse(std::string_view text) {
    // The text order is position, pivot, rotation, scale, three numbers each; fewer than twelve
    // leave the transform unchanged.
    float* const out[] = {&position.x, &position.y, &position.z, &pivot.x, &pivot.y, &pivot.z,
                          &rotation.x, &rotation.y, &rotation.z, &scale.x, &scale.y, &scale.z};
    return ReadFields(text, out);
}

void WorldToLocal(float& x, float& y, const KS_TRANSFORM3& transform) {
    const KS_TRANSFORM3 p = transform.GetWorld();
    RotateAbout(x, y, p.position.x, p.position.y, -p.rotation.z);
    // A drawable scaled to nothing covers no point.
    constexpr float kOutside = -std::numeric_limits<float>::infinity();
    // With position 100, scale 2 and pivot 8, a world x of 120 becomes 20 / 2 + 8 = 18.
    x = p.scale.x != 0.0f ? (x - p.position.x) / p.scale.x + p.pivot.x : kOutside;
    y = p.scale.y != 0.0f ? (y - p.position.y) / p.scale.y + p.pivot.y : kOutside;
}

void WorldToHotSpotLocal(float& x, float& y, const KS_TRANSFORM3& t) {
    if (t.rotation.z != 0.0f) RotateAbout(x, y, t.position.x, t.position.y, -t.rotation.z);
    // The shape spans [position - pivot * scale, position + (size - pivot) * scale] on screen.
    x = x - t.position.x + t.pivot.x * t.scale.x;
    // Unlike WorldToLocal, this ignores parents and leaves the result in scaled units: position
    // 100, scale 2 and pivot 8 turn 120 into 36, not 18.
    y = y - t.position.y + t.pivot.y * t.scale.y;
}

KS_VECTOR3 QuadBezierPoint(const KS_VECTOR3& p0, const KS_VECTOR3& p1, const KS_VECTOR3& p2, float t) {
    // The ends are returned untouched, so a path starts and finishes exactly on its points. Other
    // values of t are not clamped.
    if (t == 0.0f) return p0;
    if (t == 1.0f) return p2;
    const float u = 1.0f - t;
    const float k0 = u * u, k1 = 2.0f * t * u, k2 = t * t;
    return {k0 * p0.x + k1 * p1.x + k2 * p2.x, k0 * p0.y + k1 * p1.y + k2 * p2.y,
            k0 * p0.z + k1 * p1.z + k2 * p2.z};
}

KS_VECTOR3 CubicBezierPoint(const KS_VECTOR3& p0, const KS_VECTOR3& p1, const KS_VECTOR3& p2,
                            const KS_VECTOR3& p3, float t) {
    if (t == 0.0f) return p0;
    if (t == 1.0f) return p3;
    const float u = 1.0f - t;
    // The weights add up to 1; at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    const float k0 = u * u * u, k1 = 3.0f * t * u * u, k2 = 3.0f * t * t * u, k3 = t * t * t;
    return {k0 * p0.x + k1 * p1.x + k2 * p2.x + k3 * p3.x, k0 * p0.y + k1 * p1.y + k2 * p2.y + k3 * p3.y,
            k0 * p0.z + k1 * p1.z + k2 * p2.z + k3 * p3.z};
}

float AngleBetween(const KS_VECTOR2& a, const KS_VECTOR2& b) {
    constexpr double kFullTurn = 2.0 * std::numbers::pi;
    // Double keeps the lengths' product finite for any float input.
    const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
    const double d = std::sqrt(ax * ax + ay * ay) * std::sqrt(bx * bx + by * by);
    // A vector without length has no direction and gives a full turn; the negated test also
    // catches NaN.
    if (!(d > 0.0) || !std::isfinite(d)) return static_cast<float>(kFullTurn);
    // Rounding can carry the cosine of parallel vectors past 1, where acos gives NaN.
    const double cosine = std::clamp((ax * bx + ay * by) / d, -1.0, 1.0);
    const double angle = std::acos(cosine);
    // The sign tells which way b lies from a: (1, 0) to (0, 1) gives a quarter turn, the reverse
    // three quarters. Vectors of the same direction have a cross product of 0 and give a full
    // turn, not 0.
    const double cross = by * ax - bx * ay;
    return static_cast<float>(cross > 0.0 ? angle : kFullTurn - angle);
}

}  // namespace KES
