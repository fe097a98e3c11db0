// Draws the pictures of the board that the level files and the cell animations name, one set per
// cell size the levels use (26 px keeps the plain names, other sizes add "_<size>": block_40.png):
//   Resources/data/share/gameplay/block.png          138 by 138: one block of 5 by 5 cells of 26 px
//                                                    on paper, light cell lines, a darker frame in
//                                                    the 4-pixel gaps around it (drawn every 134 px)
//   Resources/data/share/gameplay/selection_yes.png  26 by 26: accent tint with a rounded accent rim
//   Resources/data/share/gameplay/selection_no.png   26 by 26: accent rim with a thin accent cross
//   Resources/data/share/gameplay/square.png         4 frames of 26 by 26 in a row: the ink tile
//                                                    growing into its cell
//   Resources/data/share/gameplay/cross.png          4 frames of 26 by 26 in a row: the grey cross
//                                                    drawn from its centre out
//   Resources/data/share/gameplay/wrong.png          4 frames of 26 by 26 in a row: the error
//                                                    colour over a wrongly opened cell, fading out
// Shapes scale with the cell; line widths grow by half as much, so larger cells stay crisp.
// Run: make_board_art <Resources folder>.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "paint.h"

namespace {

// The cell sizes of the levels (tools/levels/sources/layout.txt); the first is the plain one.
constexpr int kCells[] = {26, 30, 40, 56};
constexpr int kBlockCells = 5;
constexpr int kGap = 4;
constexpr int kFrames = 4;
constexpr std::uint32_t kPaper = 0xFFF6F1E7;
constexpr std::uint32_t kInk = 0xFF2E3A4A;
constexpr std::uint32_t kCrossGrey = 0xFFB8B0A4;
constexpr std::uint32_t kAccent = 0xFF3E8EDE;
constexpr std::uint32_t kError = 0xFFD9534F;
constexpr std::uint32_t kGridLine = 0xFFDCD4C6;  // the paper, darker: light cell lines

struct Image {
    int width;
    int height;
    std::vector<float> rgba;  // straight alpha, 0..1
    Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0.0f) {}

    // Blends the colour over the pixel with the coverage a (0..1).
    void Blend(int x, int y, std::uint32_t argb, float a) {
        if (x < 0 || y < 0 || x >= width || y >= height || a <= 0.0f) return;
        a = std::min(a, 1.0f) * static_cast<float>((argb >> 24) & 0xFF) / 255.0f;
        float* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        const float outA = a + p[3] * (1.0f - a);
        for (int c = 0; c < 3; ++c) {
            const float src = static_cast<float>((argb >> (16 - 8 * c)) & 0xFF) / 255.0f;
            p[c] = outA > 0.0f ? (src * a + p[c] * p[3] * (1.0f - a)) / outA : 0.0f;
        }
        p[3] = outA;
    }

    // Written as every art tool writes its pictures: empty pixels beside a shape take its colour.
    bool Write(const std::filesystem::path& path) const {
        std::vector<std::uint8_t> bytes(rgba.size());
        for (std::size_t i = 0; i < rgba.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(std::lround(std::clamp(rgba[i], 0.0f, 1.0f) * 255.0f));
        std::vector<bool> painted(rgba.size() / 4);
        for (std::size_t i = 0; i < painted.size(); ++i) painted[i] = rgba[i * 4 + 3] > 0.0f;
        paint::BleedColour(bytes, width, height, std::move(painted));
        return paint::WritePng(path, width, height, bytes);
    }
};

// Coverage of a rounded rectangle (centre cx, cy; half sizes hw, hh; corner radius r) at a pixel
// centre, with one pixel of soft edge.
float RoundedBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(px - cx) - (hw - r);
    const float qy = std::fabs(py - cy) - (hh - r);
    const float outside =
        std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
    return std::clamp(0.5f - outside, 0.0f, 1.0f);
}

// Coverage of a segment of the given half width.
float Segment(float px, float py, float ax, float ay, float bx, float by, float halfWidth) {
    const float dx = bx - ax;
    const float dy = by - ay;
    const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    const float d = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
    return std::clamp(halfWidth + 0.5f - d, 0.0f, 1.0f);
}

Image DrawBlock(int cell) {
    const int size = kBlockCells * cell + 2 * kGap;
    Image image(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const bool frame = x < kGap / 2 || y < kGap / 2 || x >= size - kGap / 2 || y >= size - kGap / 2;
            const bool inGap = x < kGap || y < kGap || x >= size - kGap || y >= size - kGap;
            std::uint32_t colour = kPaper;
            if (frame)
                colour = kInk;
            else if (inGap)
                colour = kGridLine;
            else if ((x - kGap) % cell == 0 || (y - kGap) % cell == 0)
                colour = kGridLine;
            image.Blend(x, y, colour, frame ? 0.55f : 1.0f);
        }
    }
    return image;
}

// The rounded tile that fills a cell and the inside of its rim, as coverages at a pixel centre.
struct CellTile {
    float outer;
    float inner;
};

CellTile TileAt(float px, float py, int cell) {
    const float c = cell / 2.0f;
    const float k = static_cast<float>(cell) / 26.0f;  // shapes scale with the cell
    const float rim = 1.0f + (k - 1.0f) * 0.5f;        // lines grow by half as much
    return {RoundedBox(px, py, c, c, c - 1.0f, c - 1.0f, 4.0f * k),
            RoundedBox(px, py, c, c, c - 1.0f - 2.0f * rim, c - 1.0f - 2.0f * rim, 3.0f * k)};
}

Image DrawSelection(int cell, bool cross) {
    Image image(cell, cell);
    const float k = static_cast<float>(cell) / 26.0f;
    const float rim = 1.0f + (k - 1.0f) * 0.5f;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            const float px = x + 0.5f;
            const float py = y + 0.5f;
            const auto [outer, inner] = TileAt(px, py, cell);
            if (!cross) image.Blend(x, y, kAccent, inner * 0.35f);
            image.Blend(x, y, kAccent, outer - inner);
            if (cross) {
                const float lo = 7.0f * k, hi = cell - 7.0f * k;
                const float a =
                    std::max(Segment(px, py, lo, lo, hi, hi, rim), Segment(px, py, hi, lo, lo, hi, rim));
                image.Blend(x, y, kAccent, a * 0.8f);
            }
        }
    }
    return image;
}

// One frame per cell of the row; t runs from the first frame's share to 1 on the last.
Image DrawCellAnimation(int cell, bool cross) {
    Image image(cell * kFrames, cell);
    const float k = static_cast<float>(cell) / 26.0f;
    for (int f = 0; f < kFrames; ++f) {
        const float t = static_cast<float>(f + 1) / kFrames;
        const float c = cell / 2.0f;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const float px = x + 0.5f;
                const float py = y + 0.5f;
                float a;
                if (cross) {
                    const float reach = 8.0f * k * t;
                    const float half = 1.5f + (k - 1.0f) * 0.75f;
                    a = std::max(Segment(px, py, c - reach, c - reach, c + reach, c + reach, half),
                                 Segment(px, py, c + reach, c - reach, c - reach, c + reach, half));
                } else {
                    const float half = (cell / 2.0f - 1.0f) * (0.55f + 0.45f * t);
                    a = RoundedBox(px, py, c, c, half, half, 3.0f * k);
                }
                image.Blend(f * cell + x, y, cross ? kCrossGrey : kInk, a);
            }
        }
    }
    return image;
}

// The flash of a wrong opening: a rounded tile of the error colour with a stronger rim, fading
// from the first frame to the last.
Image DrawWrongFlash(int cell) {
    Image image(cell * kFrames, cell);
    for (int f = 0; f < kFrames; ++f) {
        const float strength = 1.0f - static_cast<float>(f) / kFrames;
        for (int y = 0; y < cell; ++y) {
            for (int x = 0; x < cell; ++x) {
                const auto [outer, inner] = TileAt(x + 0.5f, y + 0.5f, cell);
                image.Blend(f * cell + x, y, kError, (inner * 0.45f + (outer - inner)) * strength);
            }
        }
    }
    return image;
}

// "name.png" for the plain cell size, "name_<cell>.png" for the others.
std::string FileName(const char* name, int cell) {
    return cell == kCells[0] ? std::string(name) + ".png"
                             : std::string(name) + "_" + std::to_string(cell) + ".png";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_board_art <Resources folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "data" / "share" / "gameplay";
    std::filesystem::create_directories(folder);
    bool ok = true;
    for (int cell : kCells) {
        ok = ok && DrawBlock(cell).Write(folder / FileName("block", cell)) &&
             DrawSelection(cell, false).Write(folder / FileName("selection_yes", cell)) &&
             DrawSelection(cell, true).Write(folder / FileName("selection_no", cell)) &&
             DrawCellAnimation(cell, false).Write(folder / FileName("square", cell)) &&
             DrawCellAnimation(cell, true).Write(folder / FileName("cross", cell)) &&
             DrawWrongFlash(cell).Write(folder / FileName("wrong", cell));
    }
    if (!ok) {
        std::fprintf(stderr, "make_board_art: cannot write under %s\n", folder.string().c_str());
        return 1;
    }
    return 0;
}
