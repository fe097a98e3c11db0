// Draws the pictures of the controls beside the board, into Resources/data/share/gameplay/:
//   pause.png            5 columns of 64 by 64: the pause button (normal, hover, pressed, the
//                        fourth column as the widget uses it, disabled)
//   store.png            5 columns of 80 by 80: the store button, a gold coin with a plus
//   hint_count.png       5 columns by 3 rows of 64 by 64: the hint button showing 0 to 9, then
//                        "9+" for any larger count, in DejaVu Sans Bold
//   hint_glow.png        96 by 96: the soft glow behind the hint button
//   reset_selection.png  64 by 64: a dashed square with a cross, drawn white so that the control's
//                        colours tint it
//   tool_track.png       128 by 56: the tool switch's track, the square tool left, the cross right
//   tool_knob.png        56 by 56: the ring that marks the chosen tool
//   counter_back.png     144 by 52: the paper pill under the money counter, its coin on the left
//   error_back.png       128 by 88: the paper panel under the error display, one grey ring per
//                        slot (3 by 2, 32 pixels apart) so free slots show before they fill
// Run: make_controls_art <Resources folder>.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "paint.h"

namespace {

using paint::Circle;
using paint::Image;
using paint::kAccent;
using paint::kCrossGrey;
using paint::kGold;
using paint::kInk;
using paint::kPaper;
using paint::kWhite;
using paint::Ring;
using paint::RoundRect;
using paint::Stroke;

constexpr std::uint32_t kGrey = 0xFF9A9A9A;

// Tone of each column of a button sheet: normal, hover (lighter), pressed (darker), the fourth
// column like hover, disabled (grey, drawn separately).
constexpr float kColumnTone[5] = {1.0f, 1.15f, 0.82f, 1.15f, 1.0f};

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
        image.Fill(Circle(cx, cy + drop, half), 0x40000000, {x0, y0, x1, y1});
        image.Fill(Circle(cx, cy, half), paint::Tone(disabled ? kGrey : colour, tone), {x0, y0, x1, y1});
    } else {
        image.Fill(RoundRect(cx, cy + drop, half, half, 8.0f), 0x40000000, {x0, y0, x1, y1});
        image.Fill(RoundRect(cx, cy, half, half, 8.0f), paint::Tone(disabled ? kGrey : colour, tone),
                   {x0, y0, x1, y1});
    }
}

Image DrawPause() {
    Image image(5 * 64, 64);
    for (int column = 0; column < 5; ++column) {
        DrawButtonBody(image, column, 64, 64, 0, kAccent, false);
        const float cx = column * 64 + 32.0f;
        for (const float dx : {-7.0f, 7.0f})
            image.Fill(RoundRect(cx + dx, 32.0f, 4.0f, 13.0f, 2.0f), kWhite,
                       {column * 64, 0, column * 64 + 64, 64});
    }
    return image;
}

Image DrawStore() {
    Image image(5 * 80, 80);
    for (int column = 0; column < 5; ++column) {
        DrawButtonBody(image, column, 80, 80, 0, kGold, true);
        const float cx = column * 80 + 40.0f;
        const int x0 = column * 80, x1 = x0 + 80;
        image.Fill(Ring(cx, 40.0f, 27.0f, 3.0f), column == 4 ? kWhite : 0xFFFFE7A8, {x0, 0, x1, 80});
        image.Fill(Stroke(cx - 12.0f, 40.0f, cx + 12.0f, 40.0f, 7.0f), kWhite, {x0, 0, x1, 80});
        image.Fill(Stroke(cx, 28.0f, cx, 52.0f, 7.0f), kWhite, {x0, 0, x1, 80});
    }
    return image;
}

const paint::Font& BoldFont() {
    static const paint::Font font("DejaVuSans-Bold.ttf");
    return font;
}

// Counts 0 to 9, then the cell for more than 9: "9+".
constexpr int kHintCells = 11;

Image DrawHintCount() {
    Image image(5 * 64, 3 * 64);
    paint::TextStyle digits;
    digits.pixels = 34.0f;
    digits.colour = kWhite;
    for (int cell = 0; cell < kHintCells; ++cell) {
        const int column = cell % 5, row = cell / 5;
        const int x0 = column * 64, y0 = row * 64;
        const float cx = x0 + 32.0f, cy = y0 + 32.0f;
        const paint::Clip clip{x0, y0, x0 + 64, y0 + 64};
        image.Fill(Circle(cx, cy + 2.5f, 28.0f), 0x40000000, clip);
        image.Fill(Circle(cx, cy, 28.0f), kAccent, clip);
        image.Fill(Ring(cx, cy, 24.0f, 3.0f), kGold, clip);
        // Each count on its own layer, so no glyph spills into a neighbouring cell.
        Image layer(64, 64);
        paint::TextStyle style = digits;
        if (cell == 10) style.pixels = 26.0f;
        paint::DrawText(layer, BoldFont(), cell < 10 ? std::to_string(cell) : "9+", 32.0f, 32.0f, style);
        image.Draw(layer, x0, y0);
    }
    return image;
}

// The paper of the panels beside the board: soft shadow, warm rim.
void PaperShape(Image& image, const paint::Field& shape) {
    image.Shadow(shape, 0, 2, 4.0f, 0x40000000);
    image.Fill(shape, kPaper);
    image.Border(shape, 1.5f, paint::kRim);
}

Image DrawCounterBack() {
    Image image(144, 52);
    PaperShape(image, RoundRect(72, 25, 68, 21, 21));
    image.Draw(paint::CoinPicture(36), 8, 6);
    return image;
}

Image DrawErrorBack() {
    Image image(128, 88);
    PaperShape(image, RoundRect(64, 43, 60, 39, 12));
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            image.Fill(Ring(32.0f + 32.0f * column, 28.0f + 32.0f * row, 13.0f, 2.0f), kCrossGrey);
    return image;
}

Image DrawHintGlow() {
    Image image(96, 96);
    image.Cover(
        [](float x, float y) {
            const float d = std::hypot(x - 48.0f, y - 48.0f) / 48.0f;
            return d >= 1.0f ? 0.0f : 0.85f * (1.0f - d) * (1.0f - d);
        },
        kGold);
    return image;
}

Image DrawResetSelection() {
    Image image(64, 64);
    // A dashed square: the dashes follow the outline, 8 on each side.
    const paint::Field inner = RoundRect(32, 32, 24, 24, 6), outer = RoundRect(32, 32, 28, 28, 8);
    image.Cover(
        [&](float x, float y) {
            const float band = std::clamp(paint::Cover(outer(x, y)) - paint::Cover(inner(x, y)), 0.0f, 1.0f);
            const float along = (std::fabs(x - 32) > std::fabs(y - 32)) ? y : x;
            return std::fmod(along + 64.0f, 8.0f) < 5.0f ? band : 0.0f;
        },
        kWhite);
    image.Fill(Stroke(22, 22, 42, 42, 6.0f), kWhite);
    image.Fill(Stroke(42, 22, 22, 42, 6.0f), kWhite);
    return image;
}

Image DrawToolTrack() {
    Image image(128, 56);
    const paint::Field outer = RoundRect(64, 28, 62, 26, 26), inner = RoundRect(64, 28, 60, 24, 24);
    image.Fill(RoundRect(64, 30, 62, 25, 25), 0x40000000);
    image.Fill(outer, kPaper);
    image.Cover(
        [&](float x, float y) {
            return std::clamp(paint::Cover(outer(x, y)) - paint::Cover(inner(x, y)), 0.0f, 1.0f);
        },
        kCrossGrey);
    image.Fill(RoundRect(36, 28, 11, 11, 2), kInk);
    image.Fill(Stroke(82, 18, 102, 38, 5.0f), kInk);
    image.Fill(Stroke(102, 18, 82, 38, 5.0f), kInk);
    return image;
}

Image DrawToolKnob() {
    Image image(56, 56);
    image.Fill(Ring(28, 28, 23, 5.0f), kAccent);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_controls_art <Resources folder>\n");
        return 2;
    }
    paint::ReadFaces({&BoldFont});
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
        {"counter_back.png", DrawCounterBack()},
        {"error_back.png", DrawErrorBack()},
    };
    for (const auto& [name, image] : pictures)
        if (!image.Write(folder / name)) {
            std::fprintf(stderr, "cannot write %s\n", (folder / name).string().c_str());
            return 1;
        }
    return 0;
}
