#pragma once
// Checks a level file before it is bound to a level of its pack: a file the board would read with
// values no level can mean (a cell that is neither a picture cell nor an empty one, a picture
// without any picture cell, numbers that do not parse or come with extra ones) is refused with a
// reason that can be shown to the player.
#include <string>

#include <pugixml.hpp>

#include "engine/core/geometry.h"

namespace KES {

// Bounds of the board geometry: far beyond any level, and small enough that the layout's integer
// arithmetic cannot overflow.
constexpr int MAX_LEVEL_GRID = 200;
constexpr int MAX_LEVEL_CELL_SIZE = 1024;
constexpr int MAX_LEVEL_SHIFT = 1024;

// The documents that lay out what is drawn around a board: "ambient" gives the depth of the two
// clue strips, "numbers" where the clue numbers stand in them. A null one is not checked.
struct LevelSurroundings {
    pugi::xml_node ambient;
    pugi::xml_node numbers;
};

// "" when the level (the document's first element) can be played; otherwise why not, in English.
// A playable board lies wholly on the logical screen, and so do its block tiles (as large as the
// "block" sprite's SIZE says) and its clue strips with their numbers, as far out as the level's
// longest clues reach.
std::string CheckLevelDocument(const pugi::xml_node& level, const LevelSurroundings& around = {});

// The depth of a clue strip described by the "left_ear" or "up_ear" element: its "size", 160 when
// it has none.
int ClueStripDepth(const pugi::xml_node& ear);

// Blocks across and down: whole blocks, rounded up; a block size of 0 makes the line one block.
KS_POINT LevelBlockCount(const KS_POINT& grid, const KS_POINT& block);
// The board's width and height in pixels: its blocks of cells, with the block shift taken once
// before every block and once after the last (a negative shift opens the gaps).
KS_POINT LevelBoardSize(const KS_POINT& cellSize, const KS_POINT& grid, const KS_POINT& block,
                        const KS_POINT& shift);

}  // namespace KES

// Gameplay documents drawn for one cell size may hold, beside their plain elements, "variant"
// elements whose "cell" attribute names the cell size they are drawn for. The child `name` of the
// variant for that cell size when it has one, else the root's own child.
pugi::xml_node ChildForCellSize(pugi::xml_node root, const char* name, int cellSize);
