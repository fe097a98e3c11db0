// Draws the pictures of the controls beside the board, into Resources/data/share/gameplay/:
//   pause.png            5 columns of 64 by 64: the pause button (normal, hover, pressed, the
//                        fourth column as the widget uses it, disabled)
//   store.png            5 columns of 80 by 80: the store button, a gold coin with a plus
//   hint_count.png       5 columns by 2 rows of 64 by 64: the hint button showing 0 to 9
//   hint_glow.png        96 by 96: the soft glow behind the hint button
//   reset_selection.png  64 by 64: a dashed square with a cross, drawn white so that the control's
//                        colours tint it
//   tool_track.png       128 by 56: the tool switch's track, the square tool left, the cross right
//   tool_knob.png        56 by 56: the ring that marks the chosen tool
// Run: make_controls_art <Resources folder>.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace {

constexpr std::uint32_t kPaper = 0xFFF6F1E7;
constexpr std::uint32_t kInk = 0xFF2E3A4A;
constexpr std::uint32_t kCross = 0xFFB8B0A4;
constexpr std::uint32_t kAccent = 0xFF3E8EDE;
constexpr std::uint32_t kGold = 0xFFF2B233;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;
constexpr std::uint32_t kGrey = 0xFF9A9A9A;

// Tone of each column of a button sheet: normal, hover (lighter), pressed (darker), the fourth
// column like hover, disabled (grey, drawn separately).
constexpr float kColumnTone[5] = {1.0f, 1.15f, 0.82f, 1.15f, 1.0f};

struct Image {
    int width;
    int height;
    std::vector<float> rgba;  // premultiplied, 0..1

    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w * h * 4), 0.0f) {}

    // Paints a colour over the pixels with the coverage the shape gives (0..1) at each pixel centre.
    void Paint(std::uint32_t argb, float tone, const std::function<float(float, float)>& coverage, int x0 = 0,
               int y0 = 0, int x1 = -1, int y1 = -1) {
        if (x1 < 0) x1 = width;
        if (y1 < 0) y1 = height;
        const float a = static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
        const float c[3] = {std::min(1.0f, static_cast<float>((argb >> 16) & 0xFF) / 255.0f * tone),
                            std::min(1.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f * tone),
                            std::min(1.0f, static_cast<float>(argb & 0xFF) / 255.0f * tone)};
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const float k =
                    std::clamp(coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 0.0f,
                               1.0f) *
                    a;
                if (k <= 0.0f) continue;
                float* p = &rgba[static_cast<std::size_t>((y * width + x) * 4)];
                for (int i = 0; i < 3; ++i) p[i] = c[i] * k + p[i] * (1.0f - k);
                p[3] = k + p[3] * (1.0f - k);
            }
    }

    bool Write(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> out(rgba.size());
        for (std::size_t i = 0; i < rgba.size(); i += 4) {
            const float alpha = rgba[i + 3];
            for (int c = 0; c < 3; ++c)
                out[i + c] = static_cast<std::uint8_t>(
                    std::lround(alpha > 0.0f ? std::min(1.0f, rgba[i + c] / alpha) * 255.0f : 0.0f));
            out[i + 3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        }
        return stbi_write_png(path.string().c_str(), width, height, 4, out.data(), width * 4) != 0;
    }
};

// Coverage from a signed distance (negative inside), one pixel of smoothing.
float Cover(float distance) {
    return std::clamp(0.5f - distance, 0.0f, 1.0f);
}

auto RoundRect(float cx, float cy, float hw, float hh, float r) {
    return [=](float x, float y) {
        const float qx = std::fabs(x - cx) - (hw - r);
        const float qy = std::fabs(y - cy) - (hh - r);
        const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return Cover(outside + std::min(std::max(qx, qy), 0.0f) - r);
    };
}

auto Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return Cover(std::hypot(x - cx, y - cy) - r); };
}

auto Ring(float cx, float cy, float r, float thickness) {
    return
        [=](float x, float y) { return Cover(std::fabs(std::hypot(x - cx, y - cy) - r) - thickness / 2.0f); };
}

// A stroke from (ax, ay) to (bx, by) with round ends.
auto Stroke(float ax, float ay, float bx, float by, float thickness) {
    return [=](float x, float y) {
        const float dx = bx - ax, dy = by - ay;
        const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return Cover(std::hypot(x - (ax + t * dx), y - (ay + t * dy)) - thickness / 2.0f);
    };
}

// The button shape of one sheet cell with its shadow; disabled cells are grey.
void DrawButtonBody(Image& image, int column, int cell, int cellHeight, int row, std::uint32_t colour,
                    bool round) {
    const float cx = static_cast<float>(column * cell) + cell / 2.0f;
    const float cy = static_cast<float>(row * cellHeight) + cellHeight / 2.0f;
    const float half = std::min(cell, cellHeight) / 2.0f - 4.0f;
    const bool disabled = column == 4;
    const float tone = kColumnTone[column];
    const int x0 = column * cell, x1 = x0 + cell, y0 = row * cellHeight, y1 = y0 + cellHeight;
    const float drop = column == 2 ? 1.0f : 2.5f;
    if (round) {
        image.Paint(0x40000000, 1.0f, Circle(cx, cy + drop, half), x0, y0, x1, y1);
        image.Paint(disabled ? kGrey : colour, tone, Circle(cx, cy, half), x0, y0, x1, y1);
    } else {
        image.Paint(0x40000000, 1.0f, RoundRect(cx, cy + drop, half, half, 8.0f), x0, y0, x1, y1);
        image.Paint(disabled ? kGrey : colour, tone, RoundRect(cx, cy, half, half, 8.0f), x0, y0, x1, y1);
    }
}

Image DrawPause() {
    Image image(5 * 64, 64);
    for (int column = 0; column < 5; ++column) {
        DrawButtonBody(image, column, 64, 64, 0, kAccent, false);
        const float cx = column * 64 + 32.0f;
        for (const float dx : {-7.0f, 7.0f})
            image.Paint(kWhite, 1.0f, RoundRect(cx + dx, 32.0f, 4.0f, 13.0f, 2.0f), column * 64, 0,
                        column * 64 + 64, 64);
    }
    return image;
}

Image DrawStore() {
    Image image(5 * 80, 80);
    for (int column = 0; column < 5; ++column) {
        DrawButtonBody(image, column, 80, 80, 0, kGold, true);
        const float cx = column * 80 + 40.0f;
        const int x0 = column * 80, x1 = x0 + 80;
        image.Paint(column == 4 ? kWhite : 0xFFFFE7A8, 1.0f, Ring(cx, 40.0f, 27.0f, 3.0f), x0, 0, x1, 80);
        image.Paint(kWhite, 1.0f, Stroke(cx - 12.0f, 40.0f, cx + 12.0f, 40.0f, 7.0f), x0, 0, x1, 80);
        image.Paint(kWhite, 1.0f, Stroke(cx, 28.0f, cx, 52.0f, 7.0f), x0, 0, x1, 80);
    }
    return image;
}

// Seven-segment digits: segments a (top), b, c (right, top to bottom), d (bottom), e, f (left,
// bottom to top), g (middle).
constexpr std::uint8_t kSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

void DrawDigit(Image& image, int digit, float cx, float cy, float w, float h, float t, int x0, int y0, int x1,
               int y1) {
    const float l = cx - w / 2, r = cx + w / 2, top = cy - h / 2, mid = cy, bottom = cy + h / 2;
    const float segments[7][4] = {{l, top, r, top},       {r, top, r, mid},    {r, mid, r, bottom},
                                  {l, bottom, r, bottom}, {l, mid, l, bottom}, {l, top, l, mid},
                                  {l, mid, r, mid}};
    for (int s = 0; s < 7; ++s)
        if (kSegments[digit] & (1 << s))
            image.Paint(kWhite, 1.0f,
                        Stroke(segments[s][0], segments[s][1], segments[s][2], segments[s][3], t), x0, y0, x1,
                        y1);
}

Image DrawHintCount() {
    Image image(5 * 64, 2 * 64);
    for (int count = 0; count < 10; ++count) {
        const int column = count % 5, row = count / 5;
        const int x0 = column * 64, y0 = row * 64;
        const float cx = x0 + 32.0f, cy = y0 + 32.0f;
        image.Paint(0x40000000, 1.0f, Circle(cx, cy + 2.5f, 28.0f), x0, y0, x0 + 64, y0 + 64);
        image.Paint(kAccent, 1.0f, Circle(cx, cy, 28.0f), x0, y0, x0 + 64, y0 + 64);
        image.Paint(kGold, 1.0f, Ring(cx, cy, 24.0f, 3.0f), x0, y0, x0 + 64, y0 + 64);
        DrawDigit(image, count, cx, cy, 14.0f, 24.0f, 4.5f, x0, y0, x0 + 64, y0 + 64);
    }
    return image;
}

Image DrawHintGlow() {
    Image image(96, 96);
    image.Paint(kGold, 1.0f, [](float x, float y) {
        const float d = std::hypot(x - 48.0f, y - 48.0f) / 48.0f;
        return d >= 1.0f ? 0.0f : 0.85f * (1.0f - d) * (1.0f - d);
    });
    return image;
}

Image DrawResetSelection() {
    Image image(64, 64);
    // A dashed square: the dashes follow the outline, 8 on each side.
    image.Paint(kWhite, 1.0f, [](float x, float y) {
        const float inner = RoundRect(32, 32, 24, 24, 6)(x, y);
        const float outer = RoundRect(32, 32, 28, 28, 8)(x, y);
        const float band = std::clamp(outer - inner, 0.0f, 1.0f);
        const float along = (std::fabs(x - 32) > std::fabs(y - 32)) ? y : x;
        return std::fmod(along + 64.0f, 8.0f) < 5.0f ? band : 0.0f;
    });
    image.Paint(kWhite, 1.0f, Stroke(22, 22, 42, 42, 6.0f));
    image.Paint(kWhite, 1.0f, Stroke(42, 22, 22, 42, 6.0f));
    return image;
}

Image DrawToolTrack() {
    Image image(128, 56);
    image.Paint(0x40000000, 1.0f, RoundRect(64, 30, 62, 25, 25));
    image.Paint(kPaper, 1.0f, RoundRect(64, 28, 62, 26, 26));
    image.Paint(kCross, 1.0f, [](float x, float y) {
        return std::clamp(RoundRect(64, 28, 62, 26, 26)(x, y) - RoundRect(64, 28, 60, 24, 24)(x, y), 0.0f,
                          1.0f);
    });
    image.Paint(kInk, 1.0f, RoundRect(36, 28, 11, 11, 2));
    image.Paint(kInk, 1.0f, Stroke(82, 18, 102, 38, 5.0f));
    image.Paint(kInk, 1.0f, Stroke(102, 18, 82, 38, 5.0f));
    return image;
}

Image DrawToolKnob() {
    Image image(56, 56);
    image.Paint(kAccent, 1.0f, Ring(28, 28, 23, 5.0f));
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_controls_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "data" / "share" / "gameplay";
    std::filesystem::create_directories(folder);
    const std::pair<const char*, Image> pictures[] = {
        {"pause.png", DrawPause()},
        {"store.png", DrawStore()},
        {"hint_count.png", DrawHintCount()},
        {"hint_glow.png", DrawHintGlow()},
        {"reset_selection.png", DrawResetSelection()},
        {"tool_track.png", DrawToolTrack()},
        {"tool_knob.png", DrawToolKnob()},
    };
    for (const auto& [name, image] : pictures)
        if (!image.Write(folder / name)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
            return 1;
        }
    return 0;
}
