// Draws the level screen's background of every pack, Resources/<pack>/image/background.png, 1024 by
// 768: a soft vertical gradient in the pack's colours with a few large, quiet shapes of its theme
// (hills, waves, bubbles, tiles ...) kept pale, so the board and its clue strips stay the brightest
// and sharpest things on the screen.
// Run: make_pack_art <Resources folder>.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tools/zlib_compress.h"

#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr float kPi = 3.14159265f;

struct Rgb {
    float r, g, b;
};

Rgb FromArgb(std::uint32_t argb) {
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f};
}

Rgb Mix(Rgb a, Rgb b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// An opaque picture in linear floats; shapes are laid over it with a coverage.
struct Canvas {
    std::vector<Rgb> pixels = std::vector<Rgb>(static_cast<std::size_t>(kWidth) * kHeight);

    Rgb& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * kWidth + x]; }

    void Gradient(std::uint32_t top, std::uint32_t bottom) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                At(x, y) = Mix(FromArgb(top), FromArgb(bottom), y / (kHeight - 1.0f));
    }

    // Lays the colour over every pixel with the coverage the shape gives at its centre (0..1),
    // times the opacity.
    void Fill(std::uint32_t argb, float opacity, const std::function<float(float x, float y)>& coverage) {
        const Rgb c = FromArgb(argb);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const float a = coverage(x + 0.5f, y + 0.5f) * opacity;
                if (a > 0.0f) At(x, y) = Mix(At(x, y), c, a);
            }
    }

    // Ordered dithering keeps the long gradients free of bands.
    bool Write(const std::filesystem::path& path) const {
        static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        std::vector<unsigned char> bytes(static_cast<std::size_t>(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const Rgb& p = pixels[static_cast<std::size_t>(y) * kWidth + x];
                const float d = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
                unsigned char* out = &bytes[(static_cast<std::size_t>(y) * kWidth + x) * 3];
                const float channels[3] = {p.r, p.g, p.b};
                for (int c = 0; c < 3; ++c)
                    out[c] = static_cast<unsigned char>(
                        std::clamp(std::lround(channels[c] * 255.0f + d), 0L, 255L));
            }
        return stbi_write_png(path.string().c_str(), kWidth, kHeight, 3, bytes.data(), kWidth * 3) != 0;
    }
};

// Coverage from a signed distance (negative inside) with a soft edge `soft` pixels wide.
float Soft(float distance, float soft = 1.0f) {
    return std::clamp(0.5f - distance / soft, 0.0f, 1.0f);
}

float Circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float RoundedBox(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - (hw - r);
    const float qy = std::fabs(y - cy) - (hh - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The ground below a gentle wave: negative under the curve.
float Below(float x, float y, float base, float amplitude, float period, float phase) {
    return base + amplitude * std::sin(2.0f * kPi * x / period + phase) - y;
}

// A soft shadow under a shape: the same shape, offset and blurred.
void Shadowed(Canvas& canvas, std::uint32_t colour, float opacity,
              const std::function<float(float, float)>& shape) {
    canvas.Fill(0xFF2E3A4A, opacity * 0.10f,
                [&](float x, float y) { return Soft(shape(x, y - 6.0f), 14.0f); });
    canvas.Fill(colour, opacity, [&](float x, float y) { return Soft(shape(x, y)); });
}

// A small deterministic generator for scattered shapes.
struct Scatter {
    std::uint32_t state;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f;
    }
};

void Hills(Canvas& c, std::uint32_t back, std::uint32_t front) {
    Shadowed(c, back, 0.55f, [](float x, float y) { return Below(x, y, 600.0f, 26.0f, 900.0f, 0.6f); });
    Shadowed(c, front, 0.65f, [](float x, float y) { return Below(x, y, 672.0f, 18.0f, 640.0f, 2.1f); });
}

void Clouds(Canvas& c, int count, std::uint32_t seed) {
    Scatter s{seed};
    for (int i = 0; i < count; ++i) {
        const float cx = 60.0f + s.Next() * 900.0f, cy = 50.0f + s.Next() * 160.0f,
                    w = 50.0f + s.Next() * 40.0f;
        Shadowed(c, 0xFFFFFFFF, 0.55f, [=](float x, float y) {
            return std::min({Circle(x, y, cx, cy, w * 0.55f),
                             Circle(x, y, cx - w * 0.6f, cy + 10.0f, w * 0.4f),
                             Circle(x, y, cx + w * 0.6f, cy + 8.0f, w * 0.45f),
                             RoundedBox(x, y, cx, cy + 18.0f, w * 1.0f, w * 0.22f, w * 0.22f)});
        });
    }
}

void Bubbles(Canvas& c, std::uint32_t seed) {
    Scatter s{seed};
    for (int i = 0; i < 40; ++i) {
        const float cx = s.Next() * kWidth, cy = s.Next() * kHeight, r = 6.0f + s.Next() * 22.0f;
        c.Fill(0xFFFFFFFF, 0.35f,
               [=](float x, float y) { return Soft(std::fabs(Circle(x, y, cx, cy, r)) - 1.5f); });
        c.Fill(0xFFFFFFFF, 0.30f, [=](float x, float y) {
            return Soft(Circle(x, y, cx - r * 0.35f, cy - r * 0.35f, r * 0.22f));
        });
    }
}

void Confetti(Canvas& c, std::uint32_t seed, const std::vector<std::uint32_t>& colours) {
    Scatter s{seed};
    for (int i = 0; i < 36; ++i) {
        const float cx = s.Next() * kWidth, cy = s.Next() * kHeight, r = 5.0f + s.Next() * 12.0f;
        const std::uint32_t colour =
            colours[static_cast<std::size_t>(s.Next() * colours.size()) % colours.size()];
        if (i % 2 == 0)
            c.Fill(colour, 0.22f, [=](float x, float y) { return Soft(Circle(x, y, cx, cy, r)); });
        else
            c.Fill(colour, 0.18f,
                   [=](float x, float y) { return Soft(RoundedBox(x, y, cx, cy, r, r, r * 0.35f)); });
    }
}

void Tiles(Canvas& c, std::uint32_t colour, float size, float opacity) {
    c.Fill(colour, opacity, [=](float x, float y) {
        const int i = static_cast<int>(std::floor(x / size)), j = static_cast<int>(std::floor(y / size));
        if ((i + j) % 2 != 0) return 0.0f;
        const float cx = (i + 0.5f) * size, cy = (j + 0.5f) * size;
        return Soft(RoundedBox(x, y, cx, cy, size * 0.5f - 3.0f, size * 0.5f - 3.0f, 8.0f));
    });
}

void Stripes(Canvas& c, std::uint32_t colour, float period, float opacity) {
    c.Fill(colour, opacity, [=](float x, float) {
        const float u = std::fmod(x, period);
        return Soft(std::fabs(u - period * 0.5f) - period * 0.18f, 2.0f);
    });
}

void Leaves(Canvas& c, std::uint32_t seed, std::uint32_t colour) {
    Scatter s{seed};
    for (int i = 0; i < 26; ++i) {
        const float cx = s.Next() * kWidth, cy = s.Next() * kHeight, len = 18.0f + s.Next() * 22.0f;
        const float angle = s.Next() * 2.0f * kPi;
        const float ca = std::cos(angle), sa = std::sin(angle);
        c.Fill(colour, 0.35f, [=](float x, float y) {
            const float u = (x - cx) * ca + (y - cy) * sa, v = -(x - cx) * sa + (y - cy) * ca;
            if (std::fabs(u) >= len) return 0.0f;
            // Two arcs meeting at the tips: a leaf.
            const float w = len * 0.42f * std::max(0.0f, 1.0f - (u * u) / (len * len));
            return Soft(std::fabs(v) - w);
        });
    }
}

void Paws(Canvas& c, std::uint32_t seed, std::uint32_t colour) {
    Scatter s{seed};
    for (int i = 0; i < 22; ++i) {
        const float cx = s.Next() * kWidth, cy = s.Next() * kHeight, k = 0.8f + s.Next() * 0.6f;
        c.Fill(colour, 0.30f, [=](float x, float y) {
            float d = Circle(x, y, cx, cy + 6.0f * k, 11.0f * k);
            for (int t = 0; t < 4; ++t) {
                const float a = kPi * (1.15f + 0.23f * t);
                d = std::min(
                    d, Circle(x, y, cx + std::cos(a) * 17.0f * k, cy + std::sin(a) * 15.0f * k, 5.0f * k));
            }
            return Soft(d);
        });
    }
}

void Sun(Canvas& c, float cx, float cy, float r, std::uint32_t colour) {
    c.Fill(colour, 0.25f, [=](float x, float y) { return Soft(Circle(x, y, cx, cy, r * 1.6f), 40.0f); });
    c.Fill(colour, 0.75f, [=](float x, float y) { return Soft(Circle(x, y, cx, cy, r)); });
}

void Waves(Canvas& c, std::uint32_t colour) {
    for (int i = 0; i < 4; ++i) {
        const float base = 540.0f + i * 60.0f;
        c.Fill(colour, 0.14f + 0.05f * i, [=](float x, float y) {
            return Soft(Below(x, y, base, 14.0f, 420.0f - 40.0f * i, 1.3f * i));
        });
    }
}

void Road(Canvas& c) {
    // A soft road winding along the bottom, with its centre line.
    auto centre = [](float x) { return 700.0f + 22.0f * std::sin(x / 260.0f); };
    c.Fill(0xFF6B7684, 0.35f, [=](float x, float y) { return Soft(std::fabs(y - centre(x)) - 34.0f); });
    c.Fill(0xFFFFFFFF, 0.55f, [=](float x, float y) {
        const bool dash = std::fmod(x, 80.0f) < 44.0f;
        return dash ? Soft(std::fabs(y - centre(x)) - 2.5f) : 0.0f;
    });
}

struct Pack {
    const char* folder;
    std::function<void(Canvas&)> draw;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_pack_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path resources = argv[1];
    const std::vector<Pack> packs = {
        {"tutorial1",
         [](Canvas& c) {
             c.Gradient(0xFF8EC5E8, 0xFFCFE8D5);  // the menu backdrop
             Tiles(c, 0xFFFFFFFF, 64.0f, 0.10f);
             Clouds(c, 4, 7);
         }},
        {"pack01",
         [](Canvas& c) {
             c.Gradient(0xFFFBE3D0, 0xFFF3CFC0);
             Confetti(c, 11, {0xFFF2B233, 0xFF3E8EDE, 0xFFE2556B, 0xFF5CB85C});
         }},
        {"pack02",
         [](Canvas& c) {
             c.Gradient(0xFFBFE3F2, 0xFFDDEFD0);
             Sun(c, 110.0f, 96.0f, 44.0f, 0xFFF2B233);
             Leaves(c, 23, 0xFF5CB85C);
             Hills(c, 0xFFA6D49A, 0xFF86C27B);
         }},
        {"pack03",
         [](Canvas& c) {
             c.Gradient(0xFFFFF1DC, 0xFFF6DEC2);
             Tiles(c, 0xFFE2556B, 96.0f, 0.10f);
         }},
        {"pack04",
         [](Canvas& c) {
             c.Gradient(0xFFFFF4CC, 0xFFF7E2B0);
             Paws(c, 5, 0xFFB08A5A);
         }},
        {"pack05",
         [](Canvas& c) {
             c.Gradient(0xFF9FD0EE, 0xFFE6F1E2);
             Clouds(c, 5, 31);
             Hills(c, 0xFFB7DBA8, 0xFF9CCB8E);
             Road(c);
         }},
        {"pack06",
         [](Canvas& c) {
             c.Gradient(0xFF8ACBE6, 0xFF3F8FBF);
             Waves(c, 0xFF2A6F9E);
             Bubbles(c, 17);
         }},
        {"pack07",
         [](Canvas& c) {
             c.Gradient(0xFFF4E6D4, 0xFFE9D3BA);
             Stripes(c, 0xFFFFFFFF, 48.0f, 0.22f);
             // The floor and its skirting board.
             c.Fill(0xFFC49A6C, 0.45f, [](float, float y) { return Soft(700.0f - y); });
             c.Fill(0xFFFFFFFF, 0.55f, [](float, float y) { return Soft(std::fabs(y - 694.0f) - 5.0f); });
         }},
        {"pack08",
         [](Canvas& c) {
             c.Gradient(0xFFFAD7A0, 0xFFF2B98A);
             Sun(c, 860.0f, 150.0f, 70.0f, 0xFFFFF1C9);
             Hills(c, 0xFFE0A36C, 0xFFC98A57);
         }},
    };
    bool ok = true;
    for (const Pack& pack : packs) {
        const std::filesystem::path folder = resources / pack.folder / "image";
        std::filesystem::create_directories(folder);
        Canvas canvas;
        pack.draw(canvas);
        if (!canvas.Write(folder / "background.png")) {
            std::fprintf(stderr, "make_pack_art: cannot write %s\n",
                         (folder / "background.png").string().c_str());
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
