#pragma once
// The geometry of the level being played, read from the level file's "settings" element, and the
// templates the board draws with (sprites from the level; animations, board properties and the
// selected-count text style from the effects document). One record serves every level.
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/geometry.h"
#include "engine/core/property_map.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/font.h"
#include "engine/graphics/sprite.h"
#include "game/data/level_file.h"  // ChildForCellSize

namespace pugi {
class xml_node;
}

struct gsProcess_Settings {
    KES::KS_POINT cellSize;       // "elSize"
    KES::KS_POINT blockShift;     // "shiftBlock"; negative values open gaps between blocks
    KES::KS_POINT grid;           // columns, rows
    KES::KS_POINT block;          // columns and rows of one block
    KES::KS_POINT boardSize;      // derived
    KES::KS_VECTOR2 position;     // the board's centre
    KES::KS_VECTOR2 boardOrigin;  // derived: the board's top-left corner
    KES::KS_VECTOR2 cellOrigin;   // derived: the first cell's top-left corner
    std::int32_t bonuses = 0;
    KES::KS_POINT blockCount;  // derived: blocks across and down
    KES::G_SPRITE blockSprite;
    KES::G_SPRITE selectionYes;
    KES::G_SPRITE selectionNo;
    std::map<std::string, KES::G_ANIMATION> animations;
    // Animations and selected-count styles drawn for one cell size, by that size (the effects
    // document's "variant" elements); they stand in for the plain ones on boards of that size.
    std::map<int, std::map<std::string, KES::G_ANIMATION>> sizedAnimations;
    std::map<int, KCFontStyle> sizedFontSelected;
    KCPropertyMap properties;  // "open_delay", "end_level_time"
    KCFontStyle fontSelected;

    // Reads the node's attributes and sprite children, then derives the layout. False for a null
    // node, a missing attribute or child, or values no board can have (a grid or cell size below 1,
    // a negative block size or bonus count); the derived values are then left as they were.
    bool Load(const pugi::xml_node& node);

    // The named animation drawn for this board's cell width when there is one, else the plain one;
    // null when the effects document did not name it.
    const KES::G_ANIMATION* FindAnimation(const std::string& name) const;
    // The selected-count style for this board's cell width, else the plain one.
    const KCFontStyle& FontSelected() const;
    float OpenDelay() const { return properties.GetConst("open_delay").GetFloat(); }

    // The pixel offset of the gaps before the block holding cell `index` along one axis: the layout
    // subtracts the shift once before every block.
    static int GapBefore(int index, int blockSize, int shift);
};
