#pragma once
// Files of the group "g" for the line box and list box tests: a letter font and the textures.
#include <string>

namespace kes_test {

// Glyphs of the test letter font: "a" and "b" advance 10, "W" 30, "|" 2, "?" 8.
constexpr int LIST_FONT_GLYPHS = 5;

// The letter font description "font.xml" (line height 16).
std::string ListFontXml();

// font.xml with fake textures: font.png 64 by 32, back.png 200 by 40, panel.png 200 by 90,
// select.png 200 by 30, row.png 200 by 30, short.png 200 by 2.
void WriteListWidgetFiles();

}  // namespace kes_test
