// Drawing primitives shared by the art tools: an RGBA picture, anti-aliased shapes given as signed
// distance fields, gradients, soft shadows, outlines, text from a TrueType file, and PNG writing.
//
// Every art tool is one translation unit, so this header carries the stb implementations; include
// it once per tool and do not define STB_IMAGE_WRITE_IMPLEMENTATION or STB_TRUETYPE_IMPLEMENTATION
// yourself.
//
// Conventions: pixel (x, y) covers [x, x + 1) x [y, y + 1) and shapes are sampled at pixel centres.
// A Field returns the signed distance to a shape's outline in pixels, negative inside; painting it
// gives one pixel of smooth edge. Colours are 0xAARRGGBB. Pictures are kept premultiplied in float
// and written with straight alpha.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "../font_faces.h"

namespace paint {

namespace detail {
inline bool g_written = false;       // a file has been written: too late to stop cleanly
inline bool g_readingFaces = false;  // within ReadFaces: name every missing face, then stop
inline bool g_faceMissing = false;
}  // namespace detail

constexpr float kPi = 3.14159265358979f;

// The palette of the game's look.
constexpr std::uint32_t kPaper = 0xFFF6F1E7;
constexpr std::uint32_t kInk = 0xFF2E3A4A;
constexpr std::uint32_t kCrossGrey = 0xFFB8B0A4;
constexpr std::uint32_t kError = 0xFFD9534F;
constexpr std::uint32_t kAccent = 0xFF3E8EDE;
constexpr std::uint32_t kGold = 0xFFF2B233;
constexpr std::uint32_t kHeart = 0xFFE2556B;
constexpr std::uint32_t kSuccess = 0xFF5CB85C;
constexpr std::uint32_t kSkyTop = 0xFF8EC5E8;
constexpr std::uint32_t kSkyBottom = 0xFFCFE8D5;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kRim = 0xFFE2D8C6;  // warm rim of paper shapes
constexpr std::uint32_t kBlack = 0xFF000000;

// A straight-alpha colour, channels 0..1.
struct Rgba {
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

inline Rgba FromArgb(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

inline std::uint32_t ToArgb(Rgba c) {
    auto byte = [](float v) {
        return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return byte(c.a) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
}

// Multiplies the colour channels (above 1 lightens, below darkens); alpha stays.
inline std::uint32_t Tone(std::uint32_t argb, float tone) {
    Rgba c = FromArgb(argb);
    c.r = std::min(1.0f, c.r * tone);
    c.g = std::min(1.0f, c.g * tone);
    c.b = std::min(1.0f, c.b * tone);
    return ToArgb(c);
}

// Linear mix of two colours, t = 0 gives a, 1 gives b.
inline std::uint32_t Mix(std::uint32_t a, std::uint32_t b, float t) {
    const Rgba x = FromArgb(a), y = FromArgb(b);
    auto lerp = [t](float p, float q) { return p + (q - p) * t; };
    return ToArgb({lerp(x.r, y.r), lerp(x.g, y.g), lerp(x.b, y.b), lerp(x.a, y.a)});
}

// Mixes towards white (t > 0) or black (t < 0) by |t|.
inline std::uint32_t Shade(std::uint32_t argb, float t) {
    const std::uint32_t target = (t >= 0.0f ? 0x00FFFFFFu : 0x00000000u) | (argb & 0xFF000000u);
    return Mix(argb, target, std::fabs(t));
}

inline std::uint32_t WithAlpha(std::uint32_t argb, float alpha) {
    return (argb & 0x00FFFFFFu) |
           static_cast<std::uint32_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f)) << 24;
}

// ---- Signed distance shapes -------------------------------------------------------------------

using Field = std::function<float(float x, float y)>;
// A colour for each pixel centre, for gradients and other shaded fills.
using Shader = std::function<std::uint32_t(float x, float y)>;

// Coverage of a pixel from a signed distance, one pixel of smoothing.
inline float Cover(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

inline float Smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// A rectangle of half sizes hw, hh around (cx, cy) with corner radius r.
inline Field RoundRect(float cx, float cy, float hw, float hh, float r) {
    r = std::min({r, hw, hh});
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hw - r);
        const float qy = std::fabs(y - cy) - (hh - r);
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    };
}

// The same from a box's corner and size.
inline Field RoundBox(float x, float y, float w, float h, float r) {
    return RoundRect(x + w / 2.0f, y + h / 2.0f, w / 2.0f, h / 2.0f, r);
}

inline Field Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

inline Field Ellipse(float cx, float cy, float rx, float ry) {
    // Scaled circle distance: exact enough for gentle ellipses.
    const float k = std::min(rx, ry);
    return [=](float x, float y) { return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * k; };
}

// A ring of the given thickness centred on radius r.
inline Field Ring(float cx, float cy, float r, float thickness) {
    return [=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - thickness / 2.0f; };
}

inline float SegmentDistance(float x, float y, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0.0f ? std::clamp(((x - ax) * dx + (y - ay) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// A stroke from (ax, ay) to (bx, by) with round ends.
inline Field Stroke(float ax, float ay, float bx, float by, float thickness) {
    return [=](float x, float y) { return SegmentDistance(x, y, ax, ay, bx, by) - thickness / 2.0f; };
}

struct Point {
    float x, y;
};

// A stroke along a polyline with round joins.
inline Field Polyline(std::vector<Point> points, float thickness) {
    return [points = std::move(points), thickness](float x, float y) {
        float d = 1e9f;
        for (std::size_t i = 1; i < points.size(); ++i)
            d = std::min(d,
                         SegmentDistance(x, y, points[i - 1].x, points[i - 1].y, points[i].x, points[i].y));
        return d - thickness / 2.0f;
    };
}

// A closed polygon (any winding, even-odd inside).
inline Field Polygon(std::vector<Point> points) {
    return [points = std::move(points)](float x, float y) {
        bool inside = false;
        float d = 1e9f;
        for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            const Point a = points[j], b = points[i];
            if ((b.y > y) != (a.y > y) && x < (a.x - b.x) * (y - b.y) / (a.y - b.y) + b.x) inside = !inside;
            d = std::min(d, SegmentDistance(x, y, a.x, a.y, b.x, b.y));
        }
        return inside ? -d : d;
    };
}

// The corners of a star with `points` tips, the first pointing up (rotated by `turn` radians).
inline std::vector<Point> StarPoints(float cx, float cy, float outer, float inner, int points = 5,
                                     float turn = 0.0f) {
    std::vector<Point> corners;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = turn - kPi / 2.0f + static_cast<float>(i) * kPi / static_cast<float>(points);
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return corners;
}

// A star whose tips are rounded by `round` pixels (the star is shrunk by it, then grown back).
inline Field Star(float cx, float cy, float outer, float inner, float round = 0.0f, int points = 5,
                  float turn = 0.0f) {
    Field shape = Polygon(StarPoints(cx, cy, outer - round * 1.6f, inner - round * 0.6f, points, turn));
    return [shape, round](float x, float y) { return shape(x, y) - round; };
}

// A heart about `size` pixels wide centred on (cx, cy).
inline Field Heart(float cx, float cy, float size) {
    return [=](float px, float py) {
        // The classic heart distance in a unit box, point down, lobes up.
        float x = std::fabs(px - cx) / size * 1.25f;
        float y = (cy - py) / size * 1.25f + 0.62f;
        float d;
        if (x + y > 1.0f) {
            d = std::hypot(x - 0.25f, y - 0.75f) - std::sqrt(2.0f) / 4.0f;
        } else {
            const float m = 0.5f * std::max(x + y, 0.0f);
            d = std::min(std::hypot(x, y - 1.0f), std::hypot(x - m, y - m)) * (x > y ? 1.0f : -1.0f);
        }
        return d * size / 1.25f;
    };
}

// Combinations of fields.
inline Field Union(Field a, Field b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::min(a(x, y), b(x, y)); };
}
inline Field Intersect(Field a, Field b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), b(x, y)); };
}
inline Field Subtract(Field a, Field b) {
    return [a = std::move(a), b = std::move(b)](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}
// Grows (positive) or shrinks (negative) a shape.
inline Field Grow(Field a, float by) {
    return [a = std::move(a), by](float x, float y) { return a(x, y) - by; };
}
// The band of the given width centred on a shape's outline.
inline Field Outline(Field a, float width) {
    return [a = std::move(a), width](float x, float y) { return std::fabs(a(x, y)) - width / 2.0f; };
}
inline Field Move(Field a, float dx, float dy) {
    return [a = std::move(a), dx, dy](float x, float y) { return a(x - dx, y - dy); };
}
// Turns a shape by `angle` radians (clockwise on the screen) about (cx, cy).
inline Field Rotate(Field a, float cx, float cy, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return [a = std::move(a), cx, cy, c, s](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        return a(cx + c * dx + s * dy, cy - s * dx + c * dy);
    };
}
// The half plane above the line y = level (negative inside).
inline Field Above(float level) {
    return [level](float, float y) { return y - level; };
}
inline Field LeftOf(float level) {
    return [level](float x, float) { return x - level; };
}

// ---- Gradients ---------------------------------------------------------------------------------

// From `top` at y0 to `bottom` at y1, clamped beyond.
inline Shader Vertical(std::uint32_t top, std::uint32_t bottom, float y0, float y1) {
    return [=](float, float y) { return Mix(top, bottom, std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f)); };
}

inline Shader Horizontal(std::uint32_t left, std::uint32_t right, float x0, float x1) {
    return [=](float x, float) { return Mix(left, right, std::clamp((x - x0) / (x1 - x0), 0.0f, 1.0f)); };
}

// From `inner` at (cx, cy) to `outer` at radius r.
inline Shader Radial(std::uint32_t inner, std::uint32_t outer, float cx, float cy, float r) {
    return [=](float x, float y) {
        return Mix(inner, outer, std::clamp(std::hypot(x - cx, y - cy) / r, 0.0f, 1.0f));
    };
}

inline Shader Solid(std::uint32_t argb) {
    return [argb](float, float) { return argb; };
}

// ---- Pictures ----------------------------------------------------------------------------------

struct Clip {
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // x1/y1 < 0: to the picture's edge
};

// Gives empty pixels next to a shape the shape's colour (alpha stays 0), so that filtering
// between a shape's edge and the empty pixels beside it does not darken the edge. `out` holds
// straight-alpha 8-bit RGBA rows; `known` tells the pixels that any shape touched.
inline void BleedColour(std::vector<std::uint8_t>& out, int width, int height, std::vector<bool> known) {
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<bool> next = known;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * width + x;
                if (known[at]) continue;
                int sum[3] = {0, 0, 0}, count = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                        const std::size_t n = static_cast<std::size_t>(ny) * width + nx;
                        if (!known[n]) continue;
                        for (int c = 0; c < 3; ++c) sum[c] += out[n * 4 + c];
                        ++count;
                    }
                if (count == 0) continue;
                for (int c = 0; c < 3; ++c)
                    out[at * 4 + c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
                next[at] = true;
            }
        known.swap(next);
    }
}

// Writes straight-alpha 8-bit RGBA rows as a PNG at zlib level 9, the same bytes at every run;
// pictures that are opaque everywhere are written as RGB.
inline bool WritePng(const std::filesystem::path& path, int width, int height,
                     const std::vector<std::uint8_t>& out) {
    detail::g_written = true;
    bool opaque = true;
    for (std::size_t i = 3; i < out.size() && opaque; i += 4) opaque = out[i] == 255;
    stbi_write_png_compression_level = 9;
    if (!opaque) return stbi_write_png(path.string().c_str(), width, height, 4, out.data(), width * 4) != 0;
    std::vector<std::uint8_t> rgb;
    rgb.reserve(out.size() / 4 * 3);
    for (std::size_t i = 0; i < out.size(); i += 4) rgb.insert(rgb.end(), {out[i], out[i + 1], out[i + 2]});
    return stbi_write_png(path.string().c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

class Image {
public:
    Image() = default;
    Image(int w, int h) : width_(w), height_(h), rgba_(static_cast<std::size_t>(w) * h * 4, 0.0f) {}

    int Width() const { return width_; }
    int Height() const { return height_; }

    // Lays a colour with coverage k (0..1) over pixel (x, y).
    void Blend(int x, int y, Rgba c, float k) {
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
        k = std::clamp(k, 0.0f, 1.0f) * c.a;
        if (k <= 0.0f) return;
        float* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        p[0] = c.r * k + p[0] * (1.0f - k);
        p[1] = c.g * k + p[1] * (1.0f - k);
        p[2] = c.b * k + p[2] * (1.0f - k);
        p[3] = k + p[3] * (1.0f - k);
    }

    // Paints with a coverage function (0..1 at pixel centres) inside the clip.
    void Cover(const std::function<float(float, float)>& coverage, const Shader& shader, Clip clip = {}) {
        ForEach(clip, [&](int x, int y) {
            const float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
            const float k = coverage(fx, fy);
            if (k > 0.0f) Blend(x, y, FromArgb(shader(fx, fy)), k);
        });
    }
    void Cover(const std::function<float(float, float)>& coverage, std::uint32_t argb, Clip clip = {}) {
        Cover(coverage, Solid(argb), clip);
    }

    // Fills a shape, anti-aliased.
    void Fill(const Field& shape, const Shader& shader, Clip clip = {}) {
        Cover([&](float x, float y) { return paint::Cover(shape(x, y)); }, shader, clip);
    }
    void Fill(const Field& shape, std::uint32_t argb, Clip clip = {}) { Fill(shape, Solid(argb), clip); }

    // A band of the given width along the inside of the shape's outline.
    void Border(const Field& shape, float width, std::uint32_t argb, Clip clip = {}) {
        Fill([&](float x, float y) { return std::fabs(shape(x, y) + width / 2.0f) - width / 2.0f; }, argb,
             clip);
    }

    // A soft shadow of the shape moved by (dx, dy), fading over `blur` pixels across its outline.
    void Shadow(const Field& shape, float dx, float dy, float blur, std::uint32_t argb = 0x59000000,
                Clip clip = {}) {
        Cover(
            [&](float x, float y) {
                const float d = shape(x - dx, y - dy);
                return 1.0f - Smoothstep(-blur, blur, d);
            },
            argb, clip);
    }

    // A glow inside the shape's outline: strongest at the edge, gone `depth` pixels in.
    void InnerGlow(const Field& shape, float depth, std::uint32_t argb, Clip clip = {}) {
        Cover(
            [&](float x, float y) {
                const float d = shape(x, y);
                return paint::Cover(d) * Smoothstep(-depth, 0.0f, d);
            },
            argb, clip);
    }

    // Lays another picture over this one with its top-left corner at (x, y) and an overall opacity.
    void Draw(const Image& other, int x, int y, float opacity = 1.0f) {
        for (int sy = 0; sy < other.height_; ++sy)
            for (int sx = 0; sx < other.width_; ++sx) {
                const int tx = x + sx, ty = y + sy;
                if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
                const float* s = &other.rgba_[(static_cast<std::size_t>(sy) * other.width_ + sx) * 4];
                const float k = s[3] * opacity;
                if (k <= 0.0f) continue;
                float* p = &rgba_[(static_cast<std::size_t>(ty) * width_ + tx) * 4];
                for (int i = 0; i < 3; ++i) p[i] = s[i] * opacity + p[i] * (1.0f - k);
                p[3] = k + p[3] * (1.0f - k);
            }
    }

    // Lays another picture over this one turned by `angle` radians (clockwise on the screen) about its
    // centre, which lands on (cx, cy); sampled bilinearly.
    void DrawTurned(const Image& other, float cx, float cy, float angle, float opacity = 1.0f) {
        const float c = std::cos(angle), s = std::sin(angle);
        const float hw = static_cast<float>(other.width_) / 2.0f,
                    hh = static_cast<float>(other.height_) / 2.0f;
        const float reach = std::hypot(hw, hh) + 2.0f;
        const int x0 = std::max(0, static_cast<int>(cx - reach)),
                  x1 = std::min(width_, static_cast<int>(cx + reach) + 1);
        const int y0 = std::max(0, static_cast<int>(cy - reach)),
                  y1 = std::min(height_, static_cast<int>(cy + reach) + 1);
        auto texel = [&](int x, int y, int i) {
            if (x < 0 || y < 0 || x >= other.width_ || y >= other.height_) return 0.0f;
            return other.rgba_[(static_cast<std::size_t>(y) * other.width_ + x) * 4 + i];
        };
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
                const float u = c * dx + s * dy + hw - 0.5f, v = -s * dx + c * dy + hh - 0.5f;
                const int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
                const float fu = u - static_cast<float>(iu), fv = v - static_cast<float>(iv);
                float p[4];
                for (int i = 0; i < 4; ++i)
                    p[i] = (texel(iu, iv, i) * (1 - fu) + texel(iu + 1, iv, i) * fu) * (1 - fv) +
                           (texel(iu, iv + 1, i) * (1 - fu) + texel(iu + 1, iv + 1, i) * fu) * fv;
                const float k = p[3] * opacity;
                if (k <= 0.0f) continue;
                float* d = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
                for (int i = 0; i < 3; ++i) d[i] = p[i] * opacity + d[i] * (1.0f - k);
                d[3] = k + d[3] * (1.0f - k);
            }
    }

    // Straight-alpha colour of a pixel.
    Rgba At(int x, int y) const {
        const float* p = &rgba_[(static_cast<std::size_t>(y) * width_ + x) * 4];
        if (p[3] <= 0.0f) return {};
        return {p[0] / p[3], p[1] / p[3], p[2] / p[3], p[3]};
    }

    // Straight-alpha 8-bit RGBA rows.
    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> out(rgba_.size());
        for (std::size_t i = 0; i < rgba_.size(); i += 4) {
            const float alpha = std::clamp(rgba_[i + 3], 0.0f, 1.0f);
            for (int c = 0; c < 3; ++c)
                out[i + c] = static_cast<std::uint8_t>(
                    std::lround(alpha > 0.0f ? std::clamp(rgba_[i + c] / alpha, 0.0f, 1.0f) * 255.0f : 0.0f));
            out[i + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
        std::vector<bool> painted(rgba_.size() / 4);
        for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = rgba_[i * 4 + 3] > 0.0f;
        BleedColour(out, width_, height_, std::move(painted));
        return out;
    }

    // Writes a PNG with straight alpha (see WritePng).
    bool Write(const std::filesystem::path& path) const { return WritePng(path, width_, height_, Bytes()); }

private:
    template <typename F>
    void ForEach(Clip clip, F&& f) {
        const int x0 = std::max(clip.x0, 0), y0 = std::max(clip.y0, 0);
        const int x1 = clip.x1 < 0 ? width_ : std::min(clip.x1, width_);
        const int y1 = clip.y1 < 0 ? height_ : std::min(clip.y1, height_);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) f(x, y);
    }

    int width_ = 0;
    int height_ = 0;
    std::vector<float> rgba_;  // premultiplied, 0..1
};

// ---- Text --------------------------------------------------------------------------------------

// A TrueType face read at tool time: the DejaVu faces of fonts-dejavu-core and fonts-dejavu-extra
// (tools/font_faces.h), from the folder KES_FONT_FOLDER names, else the system's DejaVu folder.
// A face that cannot be read stops the tool, naming the file and the Debian package that installs
// it, so that no picture is written without its text: tools make their faces with ReadFaces at the
// start of main, before they write anything.
class Font {
public:
    // `file` is a name in that folder ("DejaVuSans-Bold.ttf") or a path.
    explicit Font(const std::string& file) {
        std::filesystem::path path = file;
        if (!path.has_parent_path()) path = font_faces::Folder() / file;
        if (detail::g_written) {
            // Some pictures are out already: a face made this late could not stop the tool cleanly.
            std::fprintf(stderr,
                         "%s: the face %s is made after a picture was written; make it with ReadFaces\n",
                         program_invocation_short_name, path.string().c_str());
            std::exit(1);
        }
        if (font_faces::LoadFace(path, data_, info_)) return;
        std::fprintf(stderr, "%s\n", font_faces::CannotRead(program_invocation_short_name, path).c_str());
        if (!detail::g_readingFaces) std::exit(1);
        detail::g_faceMissing = true;
    }

    // Advance width of a UTF-8 line at `pixels` height (the font's ascent minus descent).
    float Measure(const std::string& text, float pixels, float tracking = 0.0f) const {
        const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
        float width = 0.0f;
        int previous = 0;
        for (const int code : Decode(text)) {
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&info_, code, &advance, &bearing);
            if (previous)
                width += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&info_, previous, code));
            width += scale * static_cast<float>(advance) + (previous ? tracking : 0.0f);
            previous = code;
        }
        return width;
    }

    // Coverage of a line of text whose baseline starts at (x, baseline): a picture's alpha mask.
    std::vector<float> Mask(const std::string& text, float pixels, float x, float baseline, int width,
                            int height, float tracking = 0.0f) const {
        std::vector<float> mask(static_cast<std::size_t>(width) * height, 0.0f);
        const float scale = stbtt_ScaleForPixelHeight(&info_, pixels);
        float pen = x;
        int previous = 0;
        for (const int code : Decode(text)) {
            if (previous)
                pen += scale * static_cast<float>(stbtt_GetCodepointKernAdvance(&info_, previous, code));
            int advance, bearing;
            stbtt_GetCodepointHMetrics(&info_, code, &advance, &bearing);
            const float shiftX = pen - std::floor(pen), shiftY = baseline - std::floor(baseline);
            int gw = 0, gh = 0, ox = 0, oy = 0;
            unsigned char* glyph = stbtt_GetCodepointBitmapSubpixel(&info_, scale, scale, shiftX, shiftY,
                                                                    code, &gw, &gh, &ox, &oy);
            const int left = static_cast<int>(std::floor(pen)) + ox;
            const int top = static_cast<int>(std::floor(baseline)) + oy;
            for (int gy = 0; gy < gh; ++gy)
                for (int gx = 0; gx < gw; ++gx) {
                    const int tx = left + gx, ty = top + gy;
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                    float& m = mask[static_cast<std::size_t>(ty) * width + tx];
                    m = std::min(1.0f, m + static_cast<float>(glyph[gy * gw + gx]) / 255.0f);
                }
            stbtt_FreeBitmap(glyph, nullptr);
            pen += scale * static_cast<float>(advance) + tracking;
            previous = code;
        }
        return mask;
    }

    // Height above the baseline of capital letters at `pixels` height.
    float CapHeight(float pixels) const {
        int x0, y0, x1, y1;
        stbtt_GetCodepointBox(&info_, 'H', &x0, &y0, &x1, &y1);
        return static_cast<float>(y1) * stbtt_ScaleForPixelHeight(&info_, pixels);
    }

private:
    static std::vector<int> Decode(const std::string& text) {
        std::vector<int> codes;
        for (std::size_t i = 0; i < text.size();) {
            const auto c = static_cast<unsigned char>(text[i]);
            int code = c, extra = 0;
            if (c >= 0xF0)
                code = c & 0x07, extra = 3;
            else if (c >= 0xE0)
                code = c & 0x0F, extra = 2;
            else if (c >= 0xC0)
                code = c & 0x1F, extra = 1;
            ++i;
            for (; extra > 0 && i < text.size(); --extra, ++i)
                code = code << 6 | (static_cast<unsigned char>(text[i]) & 0x3F);
            codes.push_back(code);
        }
        return codes;
    }

    std::vector<unsigned char> data_;  // info_ points into it
    stbtt_fontinfo info_{};
};

// Makes every face a tool draws with, given as the functions that hold them, before anything is
// drawn: each face that cannot be read is named, then the tool stops, having written nothing.
inline void ReadFaces(std::initializer_list<const Font& (*)()> faces) {
    detail::g_readingFaces = true;
    for (const auto face : faces) face();
    detail::g_readingFaces = false;
    if (detail::g_faceMissing) std::exit(1);
}

// How a line of text is laid on a picture.
struct TextStyle {
    float pixels = 32.0f;         // font height
    std::uint32_t colour = kInk;  // fill
    Shader shader;                // fill, when set, instead of `colour`
    float outline = 0.0f;         // dark rim width in pixels (0: none)
    std::uint32_t outlineColour = 0xFF1E2733;
    float shadow = 0.0f;  // drop of a soft shadow (0: none)
    std::uint32_t shadowColour = 0x50000000;
    float tracking = 0.0f;  // extra space between letters
};

// Draws one line of text centred on cx with its capital letters centred on cy. Returns the width.
inline float DrawText(Image& image, const Font& font, const std::string& text, float cx, float cy,
                      const TextStyle& style) {
    const float width = font.Measure(text, style.pixels, style.tracking);
    const float baseline = cy + font.CapHeight(style.pixels) / 2.0f;
    const std::vector<float> mask = font.Mask(text, style.pixels, cx - width / 2.0f, baseline, image.Width(),
                                              image.Height(), style.tracking);
    const int w = image.Width(), h = image.Height();
    auto sample = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return 0.0f;
        return mask[static_cast<std::size_t>(y) * w + x];
    };
    // A mask grown by `radius` pixels (maximum over a disc), for outlines and shadows.
    auto grown = [&](float radius) {
        std::vector<float> out(mask.size(), 0.0f);
        const int r = static_cast<int>(std::ceil(radius));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                float best = 0.0f;
                for (int oy = -r; oy <= r; ++oy)
                    for (int ox = -r; ox <= r; ++ox) {
                        const float d = std::hypot(static_cast<float>(ox), static_cast<float>(oy));
                        if (d > radius + 0.5f) continue;
                        const float k = std::clamp(radius + 0.5f - d, 0.0f, 1.0f);
                        best = std::max(best, sample(x + ox, y + oy) * k);
                    }
                out[static_cast<std::size_t>(y) * w + x] = best;
            }
        return out;
    };
    auto layMask = [&](const std::vector<float>& m, int dx, int dy, const Shader& shader) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int sx = x - dx, sy = y - dy;
                if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                const float k = m[static_cast<std::size_t>(sy) * w + sx];
                if (k > 0.0f)
                    image.Blend(x, y,
                                FromArgb(shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f)),
                                k);
            }
    };
    const std::vector<float> rim = style.outline > 0.0f ? grown(style.outline) : mask;
    if (style.shadow > 0.0f) {
        // Soften the shadow with two box blurs.
        std::vector<float> soft = rim;
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<float> next(soft.size(), 0.0f);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    float sum = 0.0f;
                    for (int oy = -1; oy <= 1; ++oy)
                        for (int ox = -1; ox <= 1; ++ox) {
                            const int sx = std::clamp(x + ox, 0, w - 1), sy = std::clamp(y + oy, 0, h - 1);
                            sum += soft[static_cast<std::size_t>(sy) * w + sx];
                        }
                    next[static_cast<std::size_t>(y) * w + x] = sum / 9.0f;
                }
            soft.swap(next);
        }
        const int drop = static_cast<int>(std::lround(style.shadow));
        layMask(soft, drop / 2, drop, Solid(style.shadowColour));
    }
    if (style.outline > 0.0f) layMask(rim, 0, 0, Solid(style.outlineColour));
    layMask(mask, 0, 0, style.shader ? style.shader : Solid(style.colour));
    return width;
}

// ---- Shared pictures ---------------------------------------------------------------------------

// The gold coin of the money displays, `size` pixels square.
inline Image CoinPicture(int size) {
    Image image(size, size);
    const float c = static_cast<float>(size) / 2.0f, s = static_cast<float>(size) / 48.0f;
    const Field coin = Circle(c, c - 1 * s, 19.0f * s);
    image.Shadow(coin, 0, 2 * s, 2.5f * s, 0x50000000);
    image.Fill(coin, Vertical(Shade(kGold, 0.3f), Shade(kGold, -0.15f), c - 20 * s, c + 18 * s));
    image.Fill(Ring(c, c - 1 * s, 14.5f * s, 2.0f * s), WithAlpha(Shade(kGold, -0.25f), 0.7f));
    image.Fill(Move(Star(c, c - 1 * s, 9.0f * s, 4.5f * s, 1.0f * s), 0, 1 * s),
               WithAlpha(Shade(kGold, -0.3f), 0.6f));
    image.Fill(Star(c, c - 1 * s, 9.0f * s, 4.5f * s, 1.0f * s), Shade(kGold, 0.45f));
    image.Border(coin, 1.6f * s, Shade(kGold, -0.35f));
    return image;
}

// ---- Output ------------------------------------------------------------------------------------

// Writes a picture under `folder`, reporting a failure; returns whether it was written.
inline bool Save(const Image& image, const std::filesystem::path& folder, const std::string& name) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / name;
    if (image.Write(path)) return true;
    std::fprintf(stderr, "cannot write %s\n", path.string().c_str());
    return false;
}

// Writes a text file (a picture's description) under `folder`.
inline bool SaveText(const std::string& text, const std::filesystem::path& folder, const std::string& name) {
    detail::g_written = true;
    std::filesystem::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out << text;
    if (out) return true;
    std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
    return false;
}

}  // namespace paint
