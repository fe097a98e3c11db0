#include "engine/graphics/text_layout.h"

#include <algorithm>

#include <pugixml.hpp>

namespace KES {

std::int32_t ReadIntAttribute(const pugi::xml_node& element, const char* name) {
    return element.attribute(name).as_int(0);
}

KS_FONT_GLYPH_DESC ReadGlyphDesc(const pugi::xml_node& element) {
    KS_FONT_GLYPH_DESC d;
    d.id = ReadIntAttribute(element, "id");
    d.x = ReadIntAttribute(element, "x");
    d.y = ReadIntAttribute(element, "y");
    d.width = ReadIntAttribute(element, "width");
    d.height = ReadIntAttribute(element, "height");
    d.xoffset = ReadIntAttribute(element, "xoffset");
    d.yoffset = ReadIntAttribute(element, "yoffset");
    d.xadvance = ReadIntAttribute(element, "xadvance");
    return d;
}

int AlignLineOffset(int hotSpot, int width) {
    if (hotSpot < HS_UL || hotSpot > HS_DR) return 0;
    switch (hotSpot % 3) {
        case 1:
            return -(width / 2);
        case 2:
            return -width;
        default:
            return 0;
    }
}

int AlignBlockOffset(int hotSpot, int height) {
    if (hotSpot < HS_UL || hotSpot > HS_DR) return 0;
    switch (hotSpot / 3) {
        case 1:
            return -(height / 2);
        case 2:
            return -height;
        default:
            return 0;
    }
}

std::wstring_view FirstLine(std::wstring_view text) {
    return text.substr(0, text.find(L'\n'));
}

int CountLines(std::wstring_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
}

}  // namespace KES
