// Draws the pictures of the board that the level files and the cell animations name:
//   Resources/data/share/gameplay/block.png          138 by 138: one block of 5 by 5 cells of 26 px
//                                                    on paper, light cell lines, a darker frame in
//                                                    the 4-pixel gaps around it (drawn every 134 px)
//   Resources/data/share/gameplay/selection_yes.png  26 by 26: accent tint with a rounded accent rim
//   Resources/data/share/gameplay/selection_no.png   26 by 26: accent rim with a thin accent cross
//   Resources/data/share/gameplay/square.png         4 frames of 26 by 26 in a row: the ink tile
//                                                    growing into its cell
//   Resources/data/share/gameplay/cross.png          4 frames of 26 by 26 in a row: the grey cross
//                                                    drawn from its centre out
// Run: make_board_art <Resources folder>.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "paint.h"

namespace {

using paint::Image;

constexpr int kCell = 26;
constexpr int kBlockCells = 5;
constexpr int kGap = 4;
constexpr int kBlock = kBlockCells * kCell + 2 * kGap;  // 138
constexpr int kFrames = 4;
constexpr std::uint32_t kGridLine = 0xFFDCD4C6;  // the paper, darker: light cell lines

// Blends the colour over the pixel with the coverage a (0..1).
void Blend(Image& image, int x, int y, std::uint32_t argb, float a) {
    image.Blend(x, y, paint::FromArgb(argb), a);
}

// Coverage of a rounded rectangle (centre cx, cy; half sizes hw, hh; corner radius r) at a pixel
// centre, with one pixel of soft edge.
float RoundedBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    return paint::Cover(paint::RoundRect(cx, cy, hw, hh, r)(px, py));
}

// Coverage of a segment of the given half width.
float Segment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
    return paint::Cover(paint::SegmentDistance(px, py, ax, ay, bx, by) - halfWidth);
}

Image DrawBlock() {
    Image image(kBlock, kBlock);
    for (int y = 0; y < kBlock; ++y) {
        for (int x = 0; x < kBlock; ++x) {
            const bool frame =
                x < kGap / 2 || y < kGap / 2 || x >= kBlock - kGap / 2 || y >= kBlock - kGap / 2;
            const bool inGap = x < kGap || y < kGap || x >= kBlock - kGap || y >= kBlock - kGap;
            std::uint32_t colour = paint::kPaper;
            if (frame)
                colour = paint::kInk;
            else if (inGap)
                colour = kGridLine;
            else if ((x - kGap) % kCell == 0 || (y - kGap) % kCell == 0)
                colour = kGridLine;
            Blend(image, x, y, colour, frame ? 0.55f : 1.0f);
        }
    }
    return image;
}

Image DrawSelection(bool cross) {
    Image image(kCell, kCell);
    const float c = kCell / 2.0f;
    for (int y = 0; y < kCell; ++y) {
        for (int x = 0; x < kCell; ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const float outer = RoundedBox(px, py, c, c, c - 1.0f, c - 1.0f, 4.0f);
            const float inner = RoundedBox(px, py, c, c, c - 3.0f, c - 3.0f, 3.0f);
            if (!cross) Blend(image, x, y, paint::kAccent, inner * 0.35f);
            Blend(image, x, y, paint::kAccent, outer - inner);
            if (cross) {
                const float a =
                    std::max(Segment(px, py, 7, 7, 19, 19, 1.0f), Segment(px, py, 19, 7, 7, 19, 1.0f));
                Blend(image, x, y, paint::kAccent, a * 0.8f);
            }
        }
    }
    return image;
}

// One frame per cell of the row; t runs from the first frame's share to 1 on the last.
Image DrawCellAnimation(bool cross) {
    Image image(kCell * kFrames, kCell);
    for (int f = 0; f < kFrames; ++f) {
        const float t = static_cast<float>(f + 1) / kFrames;
        const float c = kCell / 2.0f;
        for (int y = 0; y < kCell; ++y) {
            for (int x = 0; x < kCell; ++x) {
                const float px = x + 0.5f;
                const float py = y + 0.5f;
                float a;
                if (cross) {
                    const float reach = 8.0f * t;
                    a = std::max(Segment(px, py, c - reach, c - reach, c + reach, c + reach, 1.5f),
                                 Segment(px, py, c + reach, c - reach, c - reach, c + reach, 1.5f));
                } else {
                    const float half = (kCell / 2.0f - 1.0f) * (0.55f + 0.45f * t);
                    a = RoundedBox(px, py, c, c, half, half, 3.0f);
                }
                Blend(image, f * kCell + x, y, cross ? paint::kCrossGrey : paint::kInk, a);
            }
        }
    }
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_board_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "data" / "share" / "gameplay";
    std::filesystem::create_directories(folder);
    const bool ok = DrawBlock().Write(folder / "block.png") &&
                    DrawSelection(false).Write(folder / "selection_yes.png") &&
                    DrawSelection(true).Write(folder / "selection_no.png") &&
                    DrawCellAnimation(false).Write(folder / "square.png") &&
                    DrawCellAnimation(true).Write(folder / "cross.png");
    if (!ok) {
        std::fprintf(stderr, "make_board_art: cannot write under %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
