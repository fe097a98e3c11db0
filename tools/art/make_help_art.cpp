// Draws the help pages' illustrations: small boards with their clue numbers, the two tools, crossed
// out numbers, errors, hints, hearts and stars, and the lines of the solving tips. Pictures carry no
// words, only numbers, so one set serves every language.
//
//   make_help_art <Resources folder>   writes data/share/image/help/*.png
#include <algorithm>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "help_boards.h"
#include "paint.h"

using namespace paint;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 280;
constexpr std::uint32_t kGrid = 0xFFD9D1C4;       // thin lines between cells
constexpr std::uint32_t kBlockLine = 0xFF9C9183;  // every fifth line and the frame
constexpr std::uint32_t kCell = 0xFFFFFDF8;       // a cell not yet opened

const Font& Numbers() {
    static const Font font("DejaVuSansCondensed-Bold.ttf");
    return font;
}

// The card every picture sits on: paper with a soft shadow, a warm rim and rounded corners.
Image Card() {
    Image image(kWidth, kHeight);
    const Field card = RoundBox(8, 6, kWidth - 16, kHeight - 18, 12);
    image.Shadow(card, 0, 3, 6, 0x40000000);
    image.Fill(card, Vertical(kWhite, Shade(kPaper, -0.02f), 6, kHeight - 12));
    image.Border(card, 1.5f, 0xFFE2D8C8);
    return image;
}

// How large a board is drawn: its cells and the room for one clue number.
struct Scale {
    float cell = 28.0f;
    float clue = 22.0f;
};

// The board of a picture, by the picture's name.
const help_boards::Board& BoardOf(const char* picture) {
    for (const help_boards::Board& board : help_boards::Boards())
        if (std::string_view(board.picture) == picture) return board;
    std::fprintf(stderr, "make_help_art: no board for %s\n", picture);
    std::exit(1);
}

// The lines of a picture, in order.
std::vector<help_boards::Line> LinesOf(const char* picture) {
    std::vector<help_boards::Line> lines;
    for (const help_boards::Line& line : help_boards::Lines())
        if (std::string_view(line.picture) == picture) lines.push_back(line);
    return lines;
}

void DrawNumber(Image& image, int value, float cx, float cy, float size, bool crossed) {
    TextStyle style;
    style.pixels = size;
    style.colour = crossed ? kCrossGrey : kInk;
    const float width = DrawText(image, Numbers(), std::to_string(value), cx, cy, style);
    // As on the board: a slim accent strike along the middle, the width of the number.
    if (crossed) {
        const float thickness = std::max(2.0f, size * 0.1f);
        image.Fill(
            Stroke(cx - (width - thickness) / 2.0f, cy, cx + (width - thickness) / 2.0f, cy, thickness),
            WithAlpha(kAccent, 0.9f));
    }
}

void DrawCross(Image& image, float cx, float cy, float half, std::uint32_t colour, float width) {
    image.Fill(Union(Stroke(cx - half, cy - half, cx + half, cy + half, width),
                     Stroke(cx - half, cy + half, cx + half, cy - half, width)),
               colour);
}

void DrawCell(Image& image, char state, float x, float y, float size) {
    const float inset = 1.5f;
    const Field box = RoundBox(x + inset, y + inset, size - 2 * inset, size - 2 * inset, 3);
    switch (state) {
        case '#':
            image.Fill(box, kInk);
            break;
        case 'h':
            image.Fill(box, kInk);
            image.Border(RoundBox(x, y, size, size, 4), 2.5f, kGold);
            break;
        case 'b':
            image.Fill(box,
                       Radial(Shade(kGold, 0.35f), kGold, x + size * 0.4f, y + size * 0.4f, size * 0.7f));
            image.Fill(Circle(x + size / 2, y + size / 2, size * 0.22f), Shade(kGold, -0.25f));
            image.Fill(Circle(x + size / 2, y + size / 2, size * 0.15f), Shade(kGold, 0.3f));
            break;
        case 'r':
            image.Shadow(box, 0, 0, 5, WithAlpha(kError, 0.8f));
            image.Fill(box, kError);
            DrawCross(image, x + size / 2, y + size / 2, size * 0.2f, kWhite, 2.5f);
            break;
        case 'x':
            DrawCross(image, x + size / 2, y + size / 2, size * 0.22f, kCrossGrey, 2.5f);
            break;
        default:
            break;
    }
}

// Draws the board with its clue numbers so that the whole block is centred on (cx, cy).
void DrawBoard(Image& image, const help_boards::Board& board, const Scale& scale, float cx, float cy) {
    const nonogram::Clues allClues = help_boards::CluesOf(board);
    const std::vector<std::vector<bool>> crossed = help_boards::CrossedOut(board);
    const int rows = allClues.height;
    const int cols = allClues.width;
    auto numbers = [&](int line) { return help_boards::ShownNumbers(allClues, line); };
    const help_boards::Placement grid = help_boards::PlaceBoard(board, scale.cell, scale.clue, cx, cy);
    const std::size_t rowDepth = grid.rowDepth, colDepth = grid.colDepth;
    const float s = scale.cell;
    const float gridW = cols * s, gridH = rows * s;
    const float left = grid.left;
    const float top = grid.top;

    // Clue strips.
    if (rowDepth)
        image.Fill(RoundBox(left - rowDepth * scale.clue - 4, top, rowDepth * scale.clue + 2, gridH, 5),
                   0xFFEDE5D8);
    if (colDepth)
        image.Fill(RoundBox(left, top - colDepth * scale.clue - 4, gridW, colDepth * scale.clue + 2, 5),
                   0xFFEDE5D8);
    if (board.highlightRow >= 0) {
        const float y = top + board.highlightRow * s;
        image.Fill(RoundBox(left - rowDepth * scale.clue - 4, y, gridW + rowDepth * scale.clue + 4, s, 5),
                   WithAlpha(kAccent, 0.22f));
    }
    const float numberSize = std::min(18.0f, scale.clue * 0.85f);
    if (board.showClues) {
        for (int r = 0; r < rows; ++r) {
            const nonogram::Clue clues = numbers(r);
            for (std::size_t i = 0; i < clues.size(); ++i) {
                const float x = left - (clues.size() - i) * scale.clue + scale.clue / 2 - 3;
                DrawNumber(image, clues[i], x, top + r * s + s / 2, numberSize, crossed[r][i]);
            }
        }
        for (int c = 0; c < cols; ++c) {
            const nonogram::Clue clues = numbers(rows + c);
            for (std::size_t i = 0; i < clues.size(); ++i) {
                const float y = top - (clues.size() - i) * scale.clue + scale.clue / 2 - 3;
                DrawNumber(image, clues[i], left + c * s + s / 2, y, numberSize, crossed[rows + c][i]);
            }
        }
    }

    // Cells and lines.
    image.Shadow(RoundBox(left, top, gridW, gridH, 3), 0, 2, 4, 0x30000000);
    image.Fill(RoundBox(left, top, gridW, gridH, 3), kCell);
    if (board.highlightRow >= 0)
        image.Fill(RoundBox(left, top + board.highlightRow * s, gridW, s, 2), WithAlpha(kAccent, 0.18f));
    for (int c = 1; c < cols; ++c)
        image.Fill(Stroke(left + c * s, top, left + c * s, top + gridH, c % 5 == 0 ? 2.0f : 1.0f),
                   c % 5 == 0 ? kBlockLine : kGrid);
    for (int r = 1; r < rows; ++r)
        image.Fill(Stroke(left, top + r * s, left + gridW, top + r * s, r % 5 == 0 ? 2.0f : 1.0f),
                   r % 5 == 0 ? kBlockLine : kGrid);
    image.Border(RoundBox(left, top, gridW, gridH, 3), 2.0f, kBlockLine);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) DrawCell(image, board.marks[r][c], left + c * s, top + r * s, s);
}

// A single line of cells with a clue in front, for the tips.
void DrawLine(Image& image, const std::string& cells, const std::vector<int>& clues, float y, float cell,
              std::uint32_t tint = 0) {
    const float clueW = 20.0f * clues.size() + 6;
    const float total = clueW + cells.size() * cell;
    const float left = (kWidth - total) / 2 + clueW;
    image.Fill(RoundBox(left - clueW, y, clueW - 4, cell, 4), 0xFFEDE5D8);
    for (std::size_t i = 0; i < clues.size(); ++i)
        DrawNumber(image, clues[i], left - clueW + 12 + i * 20.0f, y + cell / 2, 16, false);
    const float width = cells.size() * cell;
    image.Fill(RoundBox(left, y, width, cell, 3), kCell);
    if (tint) image.Fill(RoundBox(left, y, width, cell, 3), tint);
    for (std::size_t c = 1; c < cells.size(); ++c)
        image.Fill(Stroke(left + c * cell, y, left + c * cell, y + cell, 1.0f), kGrid);
    image.Border(RoundBox(left, y, width, cell, 3), 1.5f, kBlockLine);
    for (std::size_t c = 0; c < cells.size(); ++c) DrawCell(image, cells[c], left + c * cell, y, cell);
}

// A bar showing where a run could lie: from cell `from`, `length` cells long.
void DrawRunBar(Image& image, std::size_t lineCells, int clues, float cell, float y, int from, int length,
                std::uint32_t colour) {
    const float clueW = 20.0f * clues + 6;
    const float left = (kWidth - (clueW + lineCells * cell)) / 2 + clueW;
    const Field bar = RoundBox(left + from * cell + 2, y, length * cell - 4, 10, 5);
    image.Fill(bar, colour);
}

std::uint32_t Faded(std::uint32_t colour) {
    return WithAlpha(colour, 0.65f);
}

// ---- the pictures -------------------------------------------------------------------------------

// The overview: a small solved heart.
Image DrawHub() {
    Image image = Card();
    DrawBoard(image, BoardOf("hub.png"), {.cell = 32}, kWidth / 2 + 4, kHeight / 2 + 2);
    // Sparkles around the finished picture.
    for (const auto& [x, y, r] :
         std::vector<std::tuple<float, float, float>>{{40, 50, 9}, {262, 70, 7}, {250, 232, 8}})
        image.Fill(Star(x, y, r, r * 0.4f, 1.0f, 4), kGold);
    return image;
}

// What the numbers mean: a highlighted row "1 2" and its runs.
Image DrawClues() {
    Image image = Card();
    DrawBoard(image, BoardOf("clues.png"), {.cell = 34}, kWidth / 2, kHeight / 2 + 6);
    return image;
}

// The two tools: the mouse's left button fills, its right button crosses.
Image DrawTools() {
    Image image = Card();
    const float mx = 150, my = 100;
    const Field body = RoundRect(mx, my, 42, 62, 38);
    image.Shadow(body, 0, 3, 5, 0x40000000);
    image.Fill(body, Vertical(kWhite, 0xFFE9E4DA, my - 62, my + 62));
    image.Border(body, 2.0f, kBlockLine);
    const Field leftButton = Intersect(Intersect(body, Above(my - 6)), LeftOf(mx - 2));
    const Field rightButton =
        Intersect(Intersect(body, Above(my - 6)), [mx](float x, float) { return mx + 2 - x; });
    image.Fill(leftButton, kAccent);
    image.Fill(rightButton, kCrossGrey);
    image.Fill(Stroke(mx - 42, my - 6, mx + 42, my - 6, 2.0f), kBlockLine);
    image.Fill(Stroke(mx, my - 62, mx, my - 6, 2.0f), kBlockLine);
    // Arrows from each button down to its cell.
    image.Fill(Polyline({{mx - 26, my - 30}, {62, 150}, {62, 182}}, 3.0f), kAccent);
    image.Fill(Polygon({{52, 180}, {72, 180}, {62, 194}}), kAccent);
    image.Fill(Polyline({{mx + 26, my - 30}, {238, 150}, {238, 182}}, 3.0f), Shade(kCrossGrey, -0.25f));
    image.Fill(Polygon({{228, 180}, {248, 180}, {238, 194}}), Shade(kCrossGrey, -0.25f));
    // The filled cell and the crossed cell.
    for (const auto& [x, state] : std::vector<std::pair<float, char>>{{62, '#'}, {238, 'x'}}) {
        const Field cell = RoundBox(x - 26, 200, 52, 52, 6);
        image.Shadow(cell, 0, 2, 4, 0x30000000);
        image.Fill(cell, kCell);
        image.Border(cell, 2.0f, kBlockLine);
        if (state == '#')
            image.Fill(RoundBox(x - 21, 205, 42, 42, 4), kInk);
        else
            DrawCross(image, x, 226, 13, Shade(kCrossGrey, -0.15f), 4.0f);
    }
    // A drag along three cells between them.
    for (int i = 0; i < 3; ++i) {
        const float x = 112 + i * 26;
        image.Fill(RoundBox(x, 214, 24, 24, 3), kCell);
        image.Border(RoundBox(x, 214, 24, 24, 3), 1.0f, kBlockLine);
        image.Fill(RoundBox(x + 3, 217, 18, 18, 2), Faded(kAccent));
    }
    image.Fill(Polyline({{116, 250}, {184, 250}}, 2.5f), kAccent);
    image.Fill(Polygon({{182, 244}, {192, 250}, {182, 256}}), kAccent);
    return image;
}

// Finished runs: their numbers are crossed out.
Image DrawCrossedNumbers() {
    Image image = Card();
    DrawBoard(image, BoardOf("crossed.png"), {.cell = 34}, kWidth / 2, kHeight / 2 + 6);
    return image;
}

// A wrong cell flashes, and the errors allowed count down.
Image DrawErrors() {
    Image image = Card();
    DrawBoard(image, BoardOf("errors.png"), {.cell = 32}, kWidth / 2, kHeight / 2 - 14);
    // Errors left: one used (red), two still allowed.
    for (int i = 0; i < 3; ++i) {
        const float x = 112 + i * 38.0f, y = 246;
        const Field disc = Circle(x, y, 14);
        image.Fill(disc, i == 0 ? kError : 0xFFEDE5D8);
        image.Border(disc, 1.5f, i == 0 ? Shade(kError, -0.2f) : kCrossGrey);
        DrawCross(image, x, y, 6, i == 0 ? kWhite : kCrossGrey, 2.5f);
    }
    return image;
}

// A hint flies from the bulb to the cell it opens; bonus cells and coins.
Image DrawHints() {
    Image image = Card();
    const help_boards::HintFlight& flight = help_boards::HintFlightPicture();
    const help_boards::Board& board = BoardOf(flight.picture);
    DrawBoard(image, board, {.cell = flight.cell, .clue = flight.clue}, flight.boardCentre.x,
              flight.boardCentre.y);
    // The bulb.
    const float bx = flight.bulb.x, by = flight.bulb.y, br = flight.bulbRadius;
    image.Shadow(Circle(bx, by, br), 0, 3, 5, 0x40000000);
    image.Fill(Circle(bx, by, br), kAccent);
    image.Fill(Circle(bx, by - 5, 13), kGold);
    image.Fill(RoundBox(bx - 7, by + 7, 14, 10, 2), kWhite);
    image.Fill(Stroke(bx - 7, by + 12, bx + 7, by + 12, 1.5f), kCrossGrey);
    // Its path to the opened cell, growing stronger towards it.
    const std::vector<help_boards::Point> trail = help_boards::HintTrail(flight, board);
    for (std::size_t i = 0; i < trail.size(); ++i) {
        const float t = static_cast<float>(i + 1) / static_cast<float>(trail.size());
        image.Fill(Circle(trail[i].x, trail[i].y, 3.0f), WithAlpha(kGold, 0.5f + 0.5f * t));
    }
    // Coins.
    for (int i = 0; i < 3; ++i) {
        const float x = 200 + i * 22.0f, y = 236 - i * 4.0f;
        image.Shadow(Circle(x, y, 14), 0, 2, 3, 0x40000000);
        image.Fill(Circle(x, y, 14), kGold);
        image.Border(Circle(x, y, 10), 1.5f, Shade(kGold, -0.25f));
    }
    return image;
}

// Hearts and stars.
Image DrawHeartsAndStars() {
    Image image = Card();
    for (int i = 0; i < 3; ++i) {
        const float x = 90 + i * 60.0f, y = 90;
        const Field heart = Heart(x, y, 40);
        image.Shadow(heart, 0, 2, 4, 0x40000000);
        if (i < 2)
            image.Fill(heart, Vertical(Shade(kHeart, 0.25f), kHeart, y - 24, y + 24));
        else {
            image.Fill(heart, 0xFFEDE5D8);
            image.Border(heart, 2.5f, Shade(kHeart, 0.2f));
        }
    }
    // A clock beside the empty heart: it comes back with time.
    image.Fill(Circle(238, 116, 13), kWhite);
    image.Border(Circle(238, 116, 13), 2.0f, kInk);
    image.Fill(Polyline({{238, 108}, {238, 116}, {244, 119}}, 2.0f), kInk);
    for (int i = 0; i < 3; ++i) {
        const float x = 90 + i * 60.0f, y = 196 - (i == 1 ? 10.0f : 0.0f);
        const Field star = Star(x, y, 28, 12.5f, 2.0f);
        image.Shadow(star, 0, 2, 4, 0x40000000);
        image.Fill(star, Vertical(Shade(kGold, 0.3f), kGold, y - 28, y + 28));
    }
    return image;
}

// Overlap: a run of 8 in a line of 10 always covers the middle 6 cells.
Image DrawOverlap() {
    Image image = Card();
    const float cell = 24;
    // Above each line its run pushed to the start and to the end; the line shows where they meet.
    // The same rule on a shorter line below: a run of 3 among 5 cells always holds the middle one.
    float top = 50;
    for (const help_boards::Line& line : LinesOf("overlap.png")) {
        const int cells = static_cast<int>(line.before.size());
        const int run = line.clue.front();
        DrawRunBar(image, cells, 1, cell, top, 0, run, Faded(kAccent));
        DrawRunBar(image, cells, 1, cell, top + 18, cells - run, run, Faded(kSuccess));
        DrawLine(image, line.after, line.clue, top + 40, cell);
        top += 110;
    }
    return image;
}

// A full line: 3 + 1 + 2 + 1 + 3 = 10 cells, solved at once.
Image DrawFullLine() {
    Image image = Card();
    const float cell = 20;
    const help_boards::Line line = LinesOf("full_line.png").front();
    DrawLine(image, line.before, line.clue, 84, cell);
    image.Fill(Stroke(150, 116, 150, 136, 4.0f), kAccent);
    image.Fill(Polygon({{139, 134}, {161, 134}, {150, 150}}), kAccent);
    DrawLine(image, line.after, line.clue, 162, cell, WithAlpha(kSuccess, 0.12f));
    return image;
}

// Crosses narrow down where a run can go.
Image DrawCrosses() {
    Image image = Card();
    DrawBoard(image, BoardOf("crosses.png"), {.cell = 34}, kWidth / 2, kHeight / 2 + 6);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_help_art <Resources folder>\n");
        return 2;
    }
    ReadFaces({&Numbers});
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "data" / "share" / "image" / "help";
    std::filesystem::create_directories(folder);
    const std::pair<const char*, Image> pictures[] = {
        {"hub.png", DrawHub()},
        {"clues.png", DrawClues()},
        {"tools.png", DrawTools()},
        {"crossed.png", DrawCrossedNumbers()},
        {"errors.png", DrawErrors()},
        {"hints.png", DrawHints()},
        {"hearts.png", DrawHeartsAndStars()},
        {"overlap.png", DrawOverlap()},
        {"full_line.png", DrawFullLine()},
        {"crosses.png", DrawCrosses()},
    };
    for (const auto& [name, image] : pictures)
        if (!Save(image, folder, name)) return 1;
    return 0;
}
