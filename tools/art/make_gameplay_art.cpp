// Draws the pictures around the board that the numbers, effects and panel documents name, all in
// Resources/data/share/gameplay/:
//   cross_out.png       4 frames of 11 by 18: a slim accent strike along the middle of a one-digit
//                       clue of the 26-pixel boards; cross_out_30/40/56.png the same for the larger
//                       cells' numbers (the board widens a frame to the width of longer numbers)
//   frame_*.png         16 by 16 pieces of the ink frame around the board (corners, edges, empty middle)
//   ear_back.png        16 by 16 paper tile under the clue strips
//   stick.png           2 by 16 light cell separator; stick_block.png 4 by 16 ink block separator
//   highlight_row.png, highlight_column.png  16 by 16 translucent accent tiles of the selection bars
//   error.png           4 frames of 24 by 24: the error cross growing; lock.png 24 by 24 grey padlock
//   money.png           4 frames of 24 by 24: a gold coin turning
//   hint.png            4 frames of 32 by 32: an accent glow pulsing
//   end_level.png       4 frames of 26 by 26: a gold spark over a cell
//   particle.png        8 by 8 soft white dot
// Run: make_gameplay_art <Resources folder>.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <utility>

#include "paint.h"

namespace {

using paint::kAccent;
using paint::kCrossGrey;
using paint::kError;
using paint::kGold;
using paint::kInk;
using paint::kPaper;
using paint::SegmentDistance;
constexpr int kFrames = 4;

float Coverage(float distance) {
    return paint::Cover(distance);
}

// One picture: each pixel's colour and alpha from a shader returning (colour, alpha 0..1).
void Write(const std::filesystem::path& folder, const char* name, int width, int height,
           const std::function<std::pair<std::uint32_t, float>(float x, float y)>& shader) {
    paint::Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto [color, alpha] = shader(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            image.Blend(x, y, paint::FromArgb(color), alpha);
        }
    paint::Save(image, folder, name);
}

// A strip of w by h frames side by side; the shader gets the frame's progress 0..1.
void WriteFrames(const std::filesystem::path& folder, const char* name, int w, int h,
                 const std::function<std::pair<std::uint32_t, float>(float x, float y, float t)>& shader) {
    Write(folder, name, w * kFrames, h, [&](float x, float y) {
        const int frame = static_cast<int>(x) / w;
        const float t = static_cast<float>(frame + 1) / kFrames;
        return shader(x - static_cast<float>(frame * w), y, t);
    });
}

// A strip of frames side by side; the shader gets the frame's progress 0..1.
void WriteFrames(const std::filesystem::path& folder, const char* name, int size,
                 const std::function<std::pair<std::uint32_t, float>(float x, float y, float t)>& shader) {
    Write(folder, name, size * kFrames, size, [&](float x, float y) {
        const int frame = static_cast<int>(x) / size;
        const float t = static_cast<float>(frame + 1) / kFrames;
        return shader(x - static_cast<float>(frame * size), y, t);
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_gameplay_art <Resources folder>\n");
        return 1;
    }
    const std::filesystem::path out = std::filesystem::path(argv[1]) / "data" / "share" / "gameplay";
    std::filesystem::create_directories(out);

    // The cross-out: a slim accent strike along the middle of one digit, drawn in from the left over
    // the frames. It runs where the digits have (or lack) their middle bar, so the strokes that tell
    // them apart above and below it stay whole under the faded digit. The frame is the digit's
    // advance wide, so neighbouring marks never meet, and an even height, so that centred on its
    // number it lies on whole pixels: the strike covers whole rows about the digits' middle (`middle`,
    // in frame rows) and stays crisp. One per clue font size.
    struct CrossOut {
        const char* name;
        int width, height;
        float middle, thickness;
    };
    for (const CrossOut& c :
         {CrossOut{"cross_out.png", 11, 18, 9.0f, 2.0f}, CrossOut{"cross_out_30.png", 12, 20, 10.0f, 2.0f},
          CrossOut{"cross_out_40.png", 15, 24, 11.5f, 3.0f},
          CrossOut{"cross_out_56.png", 19, 28, 14.0f, 4.0f}}) {
        const float half = c.thickness * 0.5f;
        const float x0 = half, x1 = static_cast<float>(c.width) - half;
        WriteFrames(out, c.name, c.width, c.height, [&](float x, float y, float t) {
            const float end = x0 + (x1 - x0) * t;
            return std::pair{kAccent,
                             0.9f * Coverage(SegmentDistance(x, y, x0, c.middle, end, c.middle) - half)};
        });
    }

    // The frame: a 3-pixel ink line 6 pixels in from the outer edge, rounded at the corners; the
    // inner half stays clear so the frame never covers the outer cells.
    const float line = 3.0f, inset = 6.0f;
    auto edge = [&](float distanceFromOuter) {
        return std::pair{kInk, Coverage(std::fabs(distanceFromOuter - inset - line * 0.5f) - line * 0.5f)};
    };
    auto corner = [&](float x, float y) {
        // (x, y) measured from the corner's inner point (16, 16) outward.
        const float r = std::hypot(16.0f - x, 16.0f - y);
        return std::pair{kInk, Coverage(std::fabs(16.0f - r - inset - line * 0.5f) - line * 0.5f)};
    };
    Write(out, "frame_ul.png", 16, 16, [&](float x, float y) { return corner(x, y); });
    Write(out, "frame_ur.png", 16, 16, [&](float x, float y) { return corner(16.0f - x, y); });
    Write(out, "frame_dl.png", 16, 16, [&](float x, float y) { return corner(x, 16.0f - y); });
    Write(out, "frame_dr.png", 16, 16, [&](float x, float y) { return corner(16.0f - x, 16.0f - y); });
    Write(out, "frame_up.png", 16, 16, [&](float, float y) { return edge(y); });
    Write(out, "frame_dn.png", 16, 16, [&](float, float y) { return edge(16.0f - y); });
    Write(out, "frame_lt.png", 16, 16, [&](float x, float) { return edge(x); });
    Write(out, "frame_rt.png", 16, 16, [&](float x, float) { return edge(16.0f - x); });
    Write(out, "frame_mid.png", 16, 16, [](float, float) { return std::pair{kPaper, 0.0f}; });

    // Nearly opaque: the pack's background must not show through under the clue numbers.
    Write(out, "ear_back.png", 16, 16, [](float, float) { return std::pair{kPaper, 0.95f}; });
    Write(out, "stick.png", 2, 16, [](float, float) { return std::pair{kCrossGrey, 0.8f}; });
    Write(out, "stick_block.png", 4, 16, [](float, float) { return std::pair{kInk, 0.9f}; });
    Write(out, "highlight_row.png", 16, 16, [](float, float) { return std::pair{kAccent, 0.18f}; });
    Write(out, "highlight_column.png", 16, 16, [](float, float) { return std::pair{kAccent, 0.18f}; });

    WriteFrames(out, "error.png", 24, [](float x, float y, float t) {
        const float half = 8.0f * t;
        const float d = std::min(SegmentDistance(x, y, 12 - half, 12 - half, 12 + half, 12 + half),
                                 SegmentDistance(x, y, 12 - half, 12 + half, 12 + half, 12 - half));
        return std::pair{kError, Coverage(d - 2.0f)};
    });
    Write(out, "lock.png", 24, 24, [](float x, float y) {
        const float body = std::max(std::fabs(x - 12.0f) - 7.0f, std::fabs(y - 15.5f) - 5.5f);
        const float shackle = std::fabs(std::hypot(x - 12.0f, y - 10.0f) - 4.5f) - 1.25f;
        const float d = std::min(body, y < 10.5f ? shackle : 99.0f);
        return std::pair{kCrossGrey, Coverage(d)};
    });
    WriteFrames(out, "money.png", 24, [](float x, float y, float t) {
        const float squeeze = 0.35f + 0.65f * std::fabs(std::cos(t * 3.14159265f));
        const float d = std::hypot((x - 12.0f) / squeeze, y - 12.0f) - 10.0f;
        const float rim = std::fabs(d + 2.0f) < 1.0f ? 0.8f : 1.0f;
        return std::pair{rim < 1.0f ? kInk : kGold, Coverage(d * squeeze) * (rim < 1.0f ? 0.5f : 1.0f)};
    });
    WriteFrames(out, "hint.png", 32, [](float x, float y, float t) {
        const float r = std::hypot(x - 16.0f, y - 16.0f);
        const float radius = 9.0f + 5.0f * std::sin(t * 3.14159265f);
        return std::pair{kAccent, std::clamp(1.0f - r / radius, 0.0f, 1.0f)};
    });
    WriteFrames(out, "end_level.png", 26, [](float x, float y, float t) {
        const float dx = std::fabs(x - 13.0f), dy = std::fabs(y - 13.0f);
        const float star = std::min(dx, dy) + 0.25f * std::max(dx, dy) - 3.0f * std::sin(t * 3.14159265f);
        return std::pair{kGold, Coverage(star)};
    });
    Write(out, "particle.png", 8, 8, [](float x, float y) {
        return std::pair{0xFFFFFFFFu, std::clamp(1.0f - std::hypot(x - 4.0f, y - 4.0f) / 4.0f, 0.0f, 1.0f)};
    });
    return 0;
}
