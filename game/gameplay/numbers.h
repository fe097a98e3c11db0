#pragma once
// A clue-number panel: the numbers of every row to the left of the board (left panel) or of every
// column above it (upper panel), one per bundle with the last clue nearest the board, drawn in the
// number colour or, once crossed out, in the cross colour under a playing cross-out mark.
#include <cstdint>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/color.h"
#include "engine/core/geometry.h"
#include "engine/graphics/animation.h"
#include "game/gameplay/bundles.h"

class KCFont;

class gcNumbers {
public:
    // Where one bundle's number stands: its centre, in whole pixels.
    struct Place {
        int line;
        int index;  // of the bundle in its line
        int x;
        int y;
    };

    std::int32_t left;       // 1: row clues left of the board; 0: column clues above it
    KCFont* font = nullptr;  // borrowed, looked up when the board takes its graphics
    // "font_narrow" (optional, upper panel): a smaller face for the column numbers that would not
    // stand apart in their column, with the gap to each side, in the main font.
    KCFont* narrowFont = nullptr;
    std::string narrowFontName;
    std::vector<gcBundleLine>* lines = nullptr;  // borrowed from the board's bundles
    KES::KS_COLOR32 crossColor{0xFFFFFFFF};
    KES::KS_COLOR32 numberColor{0xFFFFCC00};
    std::string fontName;
    KES::G_ANIMATION crossOut;  // the template every bundle's mark is copied from
    KES::KS_VECTOR2 shiftFirst;
    std::int32_t interval = 10;
    // "gap" (optional): the least room left between two numbers of a row, so that numbers wider
    // than the interval still stand apart.
    std::int32_t gap = 6;
    float originX = 0.0f;
    float originY = 0.0f;
    // Along the panel's lines: the block shift, cell size, line count and block size.
    std::int32_t blockShift = 0;
    std::int32_t cellSize = 0;
    std::int32_t lineCount = 0;
    std::int32_t blockSize = 0;

    explicit gcNumbers(int leftSide);
    gcNumbers(const gcNumbers&) = delete;
    gcNumbers& operator=(const gcNumbers&) = delete;

    // False (nothing stored) for a null element, or at the first of "font", "font_color",
    // "font_cross", "interval" and "shift_first" that is missing; then the cross-out template.
    bool Load(pugi::xml_node element, int blockShift, int cellSize, int lineCount, int blockSize);
    void SetOrigin(float x, float y) {
        originX = x;
        originY = y;
    }
    // Gives every bundle a copy of the cross-out template standing at its number.
    void Layout(std::vector<gcBundleLine>* lines);
    // Once the font is known the row numbers are spaced by their widths: the marks move with them.
    void SetFont(KCFont* newFont, KCFont* newNarrowFont = nullptr);
    // The places of the numbers, line by line and within a line from the last bundle to the first.
    // Row numbers stand an interval apart, or their width plus the gap apart when that is more (with
    // the font known), the nearest to the board keeping the right edge of its interval.
    std::vector<Place> Places() const;
    // The width of a number in the main font; 0 without the font.
    int NumberWidth(int value) const;
    // The font that draws a number: the narrow one for a column number whose width and the gap
    // exceed the cell, when there is one; else the main font.
    KCFont* FontFor(int value) const;
    // The number colour, or the cross colour for a crossed-out bundle.
    KES::KS_COLOR32 ColorOf(const gsProcess_Bundle& bundle) const;

    void Update();
    void DrawLeft();
    void DrawUp();
    void DrawCrossOuts();
    void ReleaseGraphics() { crossOut.ReleaseTexture(); }

private:
    void DrawNumbers();
    // Moves (and, with the font, widens) every bundle's mark onto its number.
    void PlaceCrossOuts();
};
