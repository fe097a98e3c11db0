#pragma once
// Checks a level file before it is bound to a level of its pack: a file the board would read with
// values no level can mean (a cell that is neither a picture cell nor an empty one, a picture
// without any picture cell, numbers that do not parse or come with extra ones) is refused with a
// reason that can be shown to the player.
#include <string>

#include <pugixml.hpp>

namespace KES {

// Bounds of the board geometry: far beyond any level, and small enough that the layout's integer
// arithmetic cannot overflow.
constexpr int MAX_LEVEL_GRID = 200;
constexpr int MAX_LEVEL_CELL_SIZE = 1024;
constexpr int MAX_LEVEL_SHIFT = 1024;

// "" when the level (the document's first element) can be played; otherwise why not, in English.
std::string CheckLevelDocument(const pugi::xml_node& level);

}  // namespace KES
