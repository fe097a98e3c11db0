/*
 * Helpers for bitmap fonts: they read glyph records from XML, check their numbers against fixed
 * bounds, report a refused description and align text blocks. Checking is separate from reading,
 * so a caller has to pass a record through CheckGlyphDesc before relying on its bounds. An empty
 * string means accepted, any other is the reason, worded to fit ReportRefusedFont. Only the
 * reporting keeps state between calls.
 */
#include "engine/graphics/text_layout.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <set>

#include <pugixml.hpp>

#include "engine/core/message_box.h"
#include "engine/platform/main_thread.h"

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

// Both bounds are inclusive, and the check stops at the first value outside them.
std::string CheckFontValues(std::initializer_list<KS_FONT_VALUE> values) {
    for (const KS_FONT_VALUE& v : values)
        if (v.value < v.low || v.value > v.high)
            return "\"" + std::string(v.name) + "\" is " + std::to_string(v.value) + ", outside " +
                   std::to_string(v.low) + " to " + std::to_string(v.high);
    return {};
}

std::string CheckGlyphDesc(const KS_FONT_GLYPH_DESC& d) {
    // The id is checked on its own first, because the later messages use it to name the glyph, as
    // in: glyph 65: "width" is 20000, outside 0 to 16384.
    if (std::string reason = CheckFontValues({{"id", d.id, 0, MAX_FONT_CODE}}); !reason.empty())
        return "glyph " + reason;
    const std::string reason = CheckFontValues({{"x", d.x, 0, MAX_FONT_PAGE_SIZE},
                                                {"y", d.y, 0, MAX_FONT_PAGE_SIZE},
                                                {"width", d.width, 0, MAX_FONT_PAGE_SIZE},
                                                {"height", d.height, 0, MAX_FONT_PAGE_SIZE},
                                                {"xoffset", d.xoffset, -MAX_FONT_METRIC, MAX_FONT_METRIC},
                                                {"yoffset", d.yoffset, -MAX_FONT_METRIC, MAX_FONT_METRIC},
                                                {"xadvance", d.xadvance, -MAX_FONT_METRIC, MAX_FONT_METRIC}});
    return reason.empty() ? reason : "glyph " + std::to_string(d.id) + ": " + reason;
}

void ReportRefusedFont(const std::string& file, const std::string& reason) {
    const std::string text = "This font cannot be drawn and was left empty:\n" + file + ": " + reason + ".";
    bool shown = false;
    {
        // One description may be read by the font library and again by every widget that draws
        // with it (a line box reads its own letter font), each reader refusing it for a reason of
        // its own: the player hears of the file once, the log of every reason.
        static std::mutex mutex;
        static std::set<std::string> logged;
        static std::set<std::string> boxed;
        std::lock_guard<std::mutex> lock(mutex);
        // The text holds both file and reason, so only an exact repeat stops here; a new reason
        // for a known file still reaches the log.
        if (!logged.insert(text).second) return;
        // The insert fails when the file already had its box, so shown is true from the second
        // reason on.
        shown = !boxed.insert(file).second;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    if (shown) return;
    // Fonts load on the loading worker; boxes are shown by the main thread.
    RunOnMainThread(nullptr, [text] { ShowMessageBox("Fonts", text); });
}

int AlignLineOffset(int hotSpot, int width) {
    // The range check comes first, because the remainder and quotient below would also map a value
    // outside the nine anchors to some column or row.
    if (hotSpot < HS_UL || hotSpot > HS_DR) return 0;
    // Anchors count row by row, three to a row: value 5 gives 5 % 3 = 2, the right column, and 5 /
    // 3 = 1, the middle row.
    switch (hotSpot % 3) {
        case 1:
            // The division comes before the minus: a width of 7 gives -3.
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

// Without a line feed, find returns npos and substr takes the whole text. The result is a view
// into the caller's characters, which must outlive it.
std::wstring_view FirstLine(std::wstring_view text) {
    return text.substr(0, text.find(L'\n'));
}

// Empty text counts as one line, and a trailing line feed adds an empty last line: "a\nb\n" gives
// 3.
int CountLines(std::wstring_view text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), L'\n'));
}

}  // namespace KES
