/*
 * Turns one level's XML node into board geometry and sprites, then answers lookups that depend on
 * that geometry. Load has to succeed first, because the animation and font lookups are keyed by
 * the cell width it reads. The gap calculation is static and works from its arguments alone.
 */
#include "game/gameplay/process_settings.h"

#include <pugixml.hpp>

#include "game/data/level_file.h"

bool gsProcess_Settings::Load(const pugi::xml_node& node) {
    if (!node) return false;
    // Keys and fields pair up by index, so both arrays must keep the same order.
    const char* const pointKeys[] = {"elSize", "grid", "block", "shiftBlock"};
    KES::KS_POINT* const pointFields[] = {&cellSize, &grid, &block, &blockShift};
    for (int i = 0; i < 4; ++i) {
        const pugi::xml_attribute attribute = node.attribute(pointKeys[i]);
        // A malformed value must not leave the previous level's in place.
        if (!attribute || !pointFields[i]->Parse(attribute.value())) return false;
    }
    const pugi::xml_attribute positionAttribute = node.attribute("position");
    if (!positionAttribute || !position.Parse(positionAttribute.value())) return false;
    const pugi::xml_attribute bonusAttribute = node.attribute("bonuses");
    if (!bonusAttribute) return false;
    // Text that is not a number reads as 0 here, so only a missing attribute or a negative count
    // is refused.
    bonuses = bonusAttribute.as_int();

    const char* const spriteKeys[] = {"block", "selection_yes", "selection_no"};
    KES::G_SPRITE* const sprites[] = {&blockSprite, &selectionYes, &selectionNo};
    for (int i = 0; i < 3; ++i) {
        const pugi::xml_node child = node.child(spriteKeys[i]);
        if (!child || !sprites[i]->LoadXml(child)) return false;
    }

    // Sizes no board can have would divide by zero in the pointer test or size lists negatively.
    if (cellSize.x < 1 || cellSize.y < 1 || grid.x < 1 || grid.y < 1 || block.x < 0 || block.y < 0 ||
        bonuses < 0)
        return false;

    blockCount = KES::LevelBlockCount(grid, block);
    boardSize = KES::LevelBoardSize(cellSize, grid, block, blockShift);
    // Halving in float keeps the half pixel: a board 101 wide starts 50.5 left of its centre.
    boardOrigin = {position.x - boardSize.x * 0.5f, position.y - boardSize.y * 0.5f};
    // Takes off the shift due before the first block, which GapBefore leaves out; a shift of -4
    // moves the cells 4 pixels inward.
    cellOrigin = {boardOrigin.x - blockShift.x, boardOrigin.y - blockShift.y};
    return true;
}

const KES::G_ANIMATION* gsProcess_Settings::FindAnimation(const std::string& name) const {
    if (const auto sized = sizedAnimations.find(cellSize.x); sized != sizedAnimations.end()) {
        const auto it = sized->second.find(name);
        // A sized set without this name falls through to the plain animations.
        if (it != sized->second.end()) return &it->second;
    }
    const auto it = animations.find(name);
    return it == animations.end() ? nullptr : &it->second;
}

const KCFontStyle& gsProcess_Settings::FontSelected() const {
    const auto sized = sizedFontSelected.find(cellSize.x);
    return sized != sizedFontSelected.end() ? sized->second : fontSelected;
}

int gsProcess_Settings::GapBefore(int index, int blockSize, int shift) {
    if (blockSize <= 0 || index <= 0) return 0;
    // Whole blocks passed, times the shift, negated: index 7, block size 5 and shift -4 give 4.
    return -(index / blockSize) * shift;
}
