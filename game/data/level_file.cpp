/*
 * Decides whether a level document can be laid out on the logical screen and returns the first
 * reason against it, or an empty string. Settings are parsed and held to ranges first, because the
 * board size, block count and picture buffer are computed from them. The board and its block tiles
 * are then placed, the cells are read into a picture, and the longest clues of that picture tell
 * how far the strips reach beyond the board. The size helpers at the end also serve callers
 * outside the check.
 */
#include "game/data/level_file.h"

#include <algorithm>
#include <vector>

#include "engine/core/string_utils.h"
#include "game/data/application.h"
#include "game/data/number_text.h"

namespace KES {

namespace {

constexpr int kPictureCell = 100;
constexpr int kEmptyCell = 101;

// Rounds up, so a partly filled block counts: 10 cells in blocks of 4 give 2 + 1 = 3. A size of 0
// means the axis is not divided and is one block.
int BlocksFor(int cells, int size) {
    return size != 0 ? cells / size + (cells % size != 0 ? 1 : 0) : 1;
}

std::string Pixels(int width, int height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Both ends belong to the range.
bool InRange(const int* values, int count, int low, int high) {
    for (int i = 0; i < count; ++i)
        if (values[i] < low || values[i] > high) return false;
    return true;
}

// "attribute \"name\" ..." texts for the reasons.
std::string Attribute(const char* name) {
    return std::string("\"") + name + "\"";
}

// The most clues any row (or column) shows: its runs of picture cells, and one "0" for a line
// without any.
int MostClues(const std::vector<bool>& picture, int columns, int rows, bool byRow) {
    const int lines = byRow ? rows : columns;
    const int length = byRow ? columns : rows;
    int most = 0;
    for (int line = 0; line < lines; ++line) {
        int runs = 0;
        bool previous = false;
        for (int i = 0; i < length; ++i) {
            // The picture is stored row by row: cell i of a row is at line * columns + i, cell i
            // of a column at i * columns + line.
            const bool filled =
                picture[static_cast<std::size_t>(byRow ? line * columns + i : i * columns + line)];
            // A run is counted where it starts, so filled, filled, empty, filled gives 2 clues.
            if (filled && !previous) ++runs;
            previous = filled;
        }
        most = std::max(most, std::max(runs, 1));
    }
    return most;
}

// How far out of the board a clue strip reaches: its own depth, or its numbers when they reach
// further. The first number stands the first shift from the board, each further one an interval
// out; a number takes half an interval either side of its place (the row numbers' slots).
double StripReach(const pugi::xml_node& ear, const pugi::xml_node& numbers, bool left, int clues) {
    // A missing strip element reaches 0, while one without a "size" gets the default depth from
    // ClueStripDepth.
    double reach = ear ? ClueStripDepth(ear) : 0.0;
    if (numbers) {
        float shift[2] = {};
        ParseExactFloats(numbers.attribute("shift_first").value(), shift, 2);
        const double interval = std::max(0, numbers.attribute("interval").as_int());
        // Row numbers move away from the board along x, column numbers along y. With a first shift
        // of 20, an interval of 30 and 3 clues, the rows give 20 - 15 + 90 = 95 and the columns 20
        // + 60 + 15 = 95.
        const double first = left ? shift[0] : shift[1];
        // The row numbers lay their slots from the board outward; the column numbers stand on
        // their places.
        const double numbersReach =
            left ? first - interval / 2 + clues * interval : first + (clues - 1) * interval + interval / 2;
        reach = std::max(reach, numbersReach);
    }
    return reach;
}

}  // namespace

std::string CheckLevelDocument(const pugi::xml_node& level, const LevelSurroundings& around) {
    const pugi::xml_node settings = level.child("settings");
    if (!settings) return "it has no \"settings\" element";

    struct Pair {
        const char* name;
        int low;
        int high;
        int values[2];
    };
    // Later steps read this array by index (0 cell size, 1 grid, 2 block, 3 shift), so the order
    // must stay. A grid of at least 1 keeps the picture buffer from being empty; a block of 0 is
    // allowed and means an undivided axis.
    Pair pairs[] = {{"elSize", 1, MAX_LEVEL_CELL_SIZE, {}},
                    {"grid", 1, MAX_LEVEL_GRID, {}},
                    {"block", 0, MAX_LEVEL_GRID, {}},
                    {"shiftBlock", -MAX_LEVEL_SHIFT, MAX_LEVEL_SHIFT, {}}};
    for (Pair& pair : pairs) {
        const pugi::xml_attribute attribute = settings.attribute(pair.name);
        if (!attribute) return "its settings have no " + Attribute(pair.name);
        if (!ParseExactInts(attribute.value(), pair.values, 2))
            return Attribute(pair.name) + " is \"" + attribute.value() + "\", not two whole numbers";
        if (!InRange(pair.values, 2, pair.low, pair.high))
            return Attribute(pair.name) + " is \"" + attribute.value() + "\", outside " +
                   std::to_string(pair.low) + " to " + std::to_string(pair.high);
    }
    float position[2] = {};
    const pugi::xml_attribute positionAttribute = settings.attribute("position");
    if (!positionAttribute) return "its settings have no \"position\"";
    if (!ParseExactFloats(positionAttribute.value(), position, 2))
        return std::string("\"position\" is \"") + positionAttribute.value() + "\", not two numbers";
    const pugi::xml_attribute bonusAttribute = settings.attribute("bonuses");
    int bonuses = 0;
    if (!bonusAttribute) return "its settings have no \"bonuses\"";
    if (!ParseExactInts(bonusAttribute.value(), &bonuses, 1) || bonuses < 0)
        return std::string("\"bonuses\" is \"") + bonusAttribute.value() +
               "\", not a whole number of 0 or more";
    // The values are in range, so the layout's integer arithmetic holds; the position is checked
    // in double, where no float can overflow.
    const auto point = [&](int i) { return KS_POINT(pairs[i].values[0], pairs[i].values[1]); };
    const KS_POINT board = LevelBoardSize(point(0), point(1), point(2), point(3));
    // "position" is the centre of the board: at x = 512 a board 600 wide has its left edge at 212.
    const double left = static_cast<double>(position[0]) - board.x * 0.5;
    const double top = static_cast<double>(position[1]) - board.y * 0.5;
    const int screenWidth = gcApplication::kLogicalWidth;
    const int screenHeight = gcApplication::kLogicalHeight;
    // Size is tested before place, so a board that could fit nowhere is reported as too large
    // rather than as badly positioned.
    if (board.x > screenWidth || board.y > screenHeight)
        return "its board is " + Pixels(board.x, board.y) + ", larger than the " +
               Pixels(screenWidth, screenHeight) + " screen";
    // Written as a negated "fits" so that a NaN position is refused too: comparisons with NaN are
    // false.
    if (!(left >= 0.0 && top >= 0.0 && left + board.x <= screenWidth && top + board.y <= screenHeight))
        return std::string("its board of ") + Pixels(board.x, board.y) + " at \"position\" \"" +
               positionAttribute.value() + "\" does not fit the " + Pixels(screenWidth, screenHeight) +
               " screen";
    for (const char* sprite : {"block", "selection_yes", "selection_no"}) {
        if (!settings.child(sprite)) return std::string("its settings have no \"") + sprite + "\" element";
    }
    // One "block" tile is drawn per block from the board's corner, each the block shift beyond the
    // last one's far edge: tiles larger than the blocks march off the board. A tile without a
    // SIZE has its picture's size, which is not known here.
    float tile[2] = {};
    if (const pugi::xml_node sizeNode = settings.child("block").child("SIZE");
        sizeNode && ParseExactFloats(sizeNode.child_value(), tile, 2)) {
        const KS_POINT blocks = LevelBlockCount(point(1), point(2));
        const double origin[2] = {left, top};
        const int screen[2] = {screenWidth, screenHeight};
        const int counts[2] = {blocks.x, blocks.y};
        for (int axis = 0; axis < 2; ++axis) {
            const double size = std::max(0.0f, tile[axis]);
            // Offset of the last tile from the first. With 3 blocks, a shift of -5 and tiles of
            // 100 it is 2 * 95 = 190, so the tiles end 290 from the corner. A negative shift
            // larger than the tile makes it negative and the tiles run backwards, which is why the
            // span below takes the minimum and maximum with 0.
            const double last = (counts[axis] - 1) * (pairs[3].values[axis] + size);
            const double first = origin[axis] + std::min(0.0, last);
            const double end = origin[axis] + std::max(0.0, last) + size;
            if (first < 0.0 || end > screen[axis])
                return std::string("its block tiles of ") + sizeNode.child_value() + " pixels span " +
                       std::to_string(static_cast<long long>(first)) + " to " +
                       std::to_string(static_cast<long long>(end)) + (axis == 0 ? " across" : " down") +
                       ", off the " + Pixels(screenWidth, screenHeight) + " screen";
        }
    }

    const pugi::xml_node elements = level.child("gElements");
    if (!elements) return "it has no \"gElements\" element";
    const int columns = pairs[1].values[0];
    const int rows = pairs[1].values[1];
    int cells = 0;
    int pictureCells = 0;
    std::vector<bool> picture(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows));
    for (const pugi::xml_node& cell : elements.children()) {
        // Comments and stray text between the cells must not count, or they would shift the cells
        // after them.
        if (cell.type() != pugi::node_element) continue;
        // Counted before the type is checked, so the message numbers cells from 1.
        ++cells;
        const pugi::xml_attribute type = cell.attribute("type");
        int value = 0;
        if (!type || !ParseExactInts(type.value(), &value, 1) ||
            (value != kPictureCell && value != kEmptyCell)) {
            return "cell " + std::to_string(cells) + " has the type \"" + type.value() +
                   "\"; a cell is 100 (picture) or 101 (empty)";
        }
        if (value == kPictureCell) ++pictureCells;
        // Counting goes on past the end of the grid so that the message below can give the real
        // total, but surplus cells must not be written beyond the buffer.
        if (cells <= columns * rows) picture[static_cast<std::size_t>(cells - 1)] = value == kPictureCell;
    }
    // Past this test each entry of the picture has been set from a cell, which MostClues relies
    // on.
    if (cells != columns * rows) {
        return "it has " + std::to_string(cells) + " cells for a grid of " + std::to_string(columns) +
               " by " + std::to_string(rows);
    }
    if (pictureCells == 0) return "it has no picture cell (type 100): the first move would win it";

    // The clue strips stand above and left of the board, as deep as their longest clues need.
    const int cellWidth = pairs[0].values[0];
    const int cellHeight = pairs[0].values[1];
    const pugi::xml_node numbers = around.numbers;
    // Column clues are as wide as a cell, so their variant is chosen by cell width; row clues go
    // by cell height.
    const double above = StripReach(ChildForCellSize(around.ambient, "up_ear", cellWidth),
                                    ChildForCellSize(numbers, "numbersUp", cellWidth), false,
                                    MostClues(picture, columns, rows, false));
    const double before = StripReach(ChildForCellSize(around.ambient, "left_ear", cellHeight),
                                     ChildForCellSize(numbers, "numbersLeft", cellHeight), true,
                                     MostClues(picture, columns, rows, true));
    // A strip may touch the screen edge: with the board's top at 160 a reach of 160 passes and 161
    // is refused.
    if (top - above < 0.0)
        return "its column clues reach " + std::to_string(static_cast<long long>(above)) +
               " pixels above its board at \"position\" \"" + positionAttribute.value() +
               "\", past the top of the screen";
    if (left - before < 0.0)
        return "its row clues reach " + std::to_string(static_cast<long long>(before)) +
               " pixels left of its board at \"position\" \"" + positionAttribute.value() +
               "\", past the left of the screen";
    return {};
}

int ClueStripDepth(const pugi::xml_node& ear) {
    const pugi::xml_attribute size = ear.attribute("size");
    return size ? ToInt(size.value()) : 160;
}

KS_POINT LevelBlockCount(const KS_POINT& grid, const KS_POINT& block) {
    return {BlocksFor(grid.x, block.x), BlocksFor(grid.y, block.y)};
}

// The shift is taken off once at each block edge, the outer two included. Cells of 30, a grid of
// 10, blocks of 5 and a shift of 2 give 2 * 150 - 3 * 2 = 294. A partial block takes full width:
// blocks of 4 give 3 * 120 - 4 * 2 = 352.
KS_POINT LevelBoardSize(const KS_POINT& cellSize, const KS_POINT& grid, const KS_POINT& block,
                        const KS_POINT& shift) {
    const KS_POINT blocks = LevelBlockCount(grid, block);
    // An undivided axis has one block as long as the whole grid.
    const int blockWidth = cellSize.x * (block.x != 0 ? block.x : grid.x);
    const int blockHeight = cellSize.y * (block.y != 0 ? block.y : grid.y);
    return {blocks.x * blockWidth - (blocks.x + 1) * shift.x,
            blocks.y * blockHeight - (blocks.y + 1) * shift.y};
}

}  // namespace KES

// Prefers a "variant" made for this cell size and falls back to the root's own child. A matching
// variant that lacks the child does not end the search. A variant without "cell" reads as 0, which
// no cell size accepted by CheckLevelDocument equals.
pugi::xml_node ChildForCellSize(pugi::xml_node root, const char* name, int cellSize) {
    for (const pugi::xml_node variant : root.children("variant"))
        if (variant.attribute("cell").as_int(0) == cellSize)
            if (const pugi::xml_node child = variant.child(name)) return child;
    return root.child(name);
}
