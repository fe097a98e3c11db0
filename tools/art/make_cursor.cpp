// Draws the game's mouse pointer and its description:
//   Resources/data/share/main/other/cursor.png   32 by 32, straight alpha, tip at the top-left
//   Resources/data/share/main/other/gCursor.xml  names the picture
// The arrow is the ink colour with a white outline and a soft shadow, anti-aliased by 8 by 8
// supersampling. Run: make_cursor <Resources folder>.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int kSize = 32;
constexpr int kSamples = 8;       // per pixel side
constexpr float kOutline = 1.5f;  // white ring around the arrow, pixels
constexpr float kShadowX = 1.5f;  // shadow offset
constexpr float kShadowY = 2.0f;
constexpr float kShadowAlpha = 0.35f;
constexpr std::uint32_t kInk = 0xFF2E3A4A;  // the palette's ink

struct Point {
    float x, y;
};

// The arrow, tip first, clockwise; placed so that its outline starts at the top-left pixel.
const std::array<Point, 7> kArrow = {{{0.0f, 0.0f},
                                      {0.0f, 22.0f},
                                      {5.2f, 17.2f},
                                      {9.0f, 25.6f},
                                      {12.6f, 24.0f},
                                      {8.9f, 15.8f},
                                      {16.0f, 15.8f}}};

float DistanceToSegment(Point p, Point a, Point b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Negative inside the arrow, positive outside: the distance to its outline.
float SignedDistance(Point p) {
    bool inside = false;
    float nearest = 1e9f;
    for (std::size_t i = 0, j = kArrow.size() - 1; i < kArrow.size(); j = i++) {
        const Point a = kArrow[j], b = kArrow[i];
        if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
        nearest = std::min(nearest, DistanceToSegment(p, a, b));
    }
    return inside ? -nearest : nearest;
}

// Coverage of the arrow grown by `grow` pixels, shifted by (dx, dy), over one pixel.
float Coverage(int x, int y, float grow, float dx, float dy) {
    int hits = 0;
    for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
            const Point p{x + (sx + 0.5f) / kSamples - kOutline - dx,
                          y + (sy + 0.5f) / kSamples - kOutline - dy};
            if (SignedDistance(p) < grow) ++hits;
        }
    return static_cast<float>(hits) / (kSamples * kSamples);
}

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;  // straight alpha
};

// Straight-alpha "over".
Rgba Over(Rgba top, Rgba bottom) {
    const float a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f) return {};
    auto mix = [&](float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return {mix(top.r, bottom.r), mix(top.g, bottom.g), mix(top.b, bottom.b), a};
}

Rgba FromArgb(std::uint32_t argb, float alpha) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f, alpha};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_cursor <Resources folder>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(argv[1]) / "data" / "share" / "main" / "other";
    fs::create_directories(folder);

    // The shadow: the outlined arrow, offset and softened by two box blurs.
    std::vector<float> shadow(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) shadow[y * kSize + x] = Coverage(x, y, kOutline, kShadowX, kShadowY);
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<float> blurred(shadow.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                float sum = 0.0f;
                for (int oy = -1; oy <= 1; ++oy)
                    for (int ox = -1; ox <= 1; ++ox) {
                        const int sx = std::clamp(x + ox, 0, kSize - 1),
                                  sy = std::clamp(y + oy, 0, kSize - 1);
                        sum += shadow[sy * kSize + sx];
                    }
                blurred[y * kSize + x] = sum / 9.0f;
            }
        shadow.swap(blurred);
    }

    std::vector<std::uint8_t> pixels(kSize * kSize * 4);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgba c{0, 0, 0, shadow[y * kSize + x] * kShadowAlpha};
            c = Over(FromArgb(0xFFFFFFFF, Coverage(x, y, kOutline, 0, 0)), c);
            c = Over(FromArgb(kInk, Coverage(x, y, 0.0f, 0, 0)), c);
            std::uint8_t* p = &pixels[(y * kSize + x) * 4];
            const float channels[4] = {c.r, c.g, c.b, c.a};
            for (int i = 0; i < 4; ++i)
                p[i] = static_cast<std::uint8_t>(std::lround(std::clamp(channels[i], 0.0f, 1.0f) * 255.0f));
        }
    const fs::path png = folder / "cursor.png";
    if (!stbi_write_png(png.c_str(), kSize, kSize, 4, pixels.data(), kSize * 4)) {
        std::fprintf(stderr, "cannot write %s\n", png.c_str());
        return 1;
    }
    std::ofstream xml(folder / "gCursor.xml", std::ios::binary);
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<cursor>\n"
           "\t<file>data/share/main/other cursor.png</file>\n"
           "</cursor>\n";
    if (!xml) {
        std::fprintf(stderr, "cannot write gCursor.xml\n");
        return 1;
    }
    std::printf("%s\n", png.c_str());
    return 0;
}
