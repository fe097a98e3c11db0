#pragma once
// What the two bitmap fonts share: the glyph records of a BMFont-style description and the
// placement of a text block by a nine-point anchor (each line aligned on its own width, the whole
// block vertically).
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/core/geometry.h"

namespace pugi {
class xml_node;
}

namespace KES {

// One "char" element: the glyph's pixel rectangle in the page, its offsets from the pen position
// to its top-left corner and the pen's advance. Missing numbers read as 0.
struct KS_FONT_GLYPH_DESC {
    std::int32_t id = 0;
    std::int32_t x = 0, y = 0;
    std::int32_t width = 0, height = 0;
    std::int32_t xoffset = 0, yoffset = 0;
    std::int32_t xadvance = 0;
};

KS_FONT_GLYPH_DESC ReadGlyphDesc(const pugi::xml_node& element);

// Bounds of what a font description may say: far beyond any real font, and small enough that the
// integer sums of a layout (a line of the most glyphs a text can hold, a block of as many lines)
// cannot overflow.
constexpr std::int32_t MAX_FONT_PAGE_SIZE = 16384;  // page pixels: glyph rectangles, page size
constexpr std::int32_t MAX_FONT_METRIC = 4096;      // offsets, advances, kerning, line height
constexpr std::int32_t MAX_FONT_CODE = 0x10FFFF;    // character codes

// One number of a description with its bounds.
struct KS_FONT_VALUE {
    const char* name;  // the attribute, as the description spells it
    std::int32_t value, low, high;
};

// "" when every value lies in its bounds; otherwise "\"<name>\" is <value>, outside <low> to <high>"
// for the first that does not.
std::string CheckFontValues(std::initializer_list<KS_FONT_VALUE> values);

// "" when every number of the glyph lies in the bounds above; otherwise the first that does not.
std::string CheckGlyphDesc(const KS_FONT_GLYPH_DESC& d);

// Tells that a font description was refused (standard error and a message box): the font draws
// nothing, and the game goes on. The same file refused for the same reason is told only once.
void ReportRefusedFont(const std::string& file, const std::string& reason);

// Fills a glyph record (fields width, height, xoffset, yoffset, xadvance and the texture rectangle
// left, top, right, bottom) from a description on a page of the given pixel size.
template <class Glyph>
void FillGlyph(Glyph& g, const KS_FONT_GLYPH_DESC& d, float pageWidth, float pageHeight) {
    g.width = d.width;
    g.height = d.height;
    g.xoffset = d.xoffset;
    g.yoffset = d.yoffset;
    g.xadvance = d.xadvance;
    g.left = static_cast<float>(d.x) / pageWidth;
    g.top = static_cast<float>(d.y) / pageHeight;
    g.right = static_cast<float>(d.x + d.width) / pageWidth;
    g.bottom = static_cast<float>(d.y + d.height) / pageHeight;
}

// A decimal integer attribute; 0 when it is missing.
std::int32_t ReadIntAttribute(const pugi::xml_node& element, const char* name);

// Horizontal offset of a line of width w: 0 for the left column of anchors, -(w / 2) (halved toward
// zero) for the middle column, -w for the right column; 0 for anything outside HS_UL..HS_DR.
int AlignLineOffset(int hotSpot, int width);

// Vertical offset of a block of height h: 0 for the top row, -(h / 2) for the middle row, -h for
// the bottom row; 0 for anything outside HS_UL..HS_DR.
int AlignBlockOffset(int hotSpot, int height);

// The text up to its first line feed (the whole text when it has none).
std::wstring_view FirstLine(std::wstring_view text);

// 1 + the number of line feeds.
int CountLines(std::wstring_view text);

}  // namespace KES
