/*
 * Supplies the font description and group files that the line box and list box tests load. The
 * description is returned as text, so a test can pair it with pictures of its own, while
 * WriteListWidgetFiles stores the same text beside fake textures.
 */
#include "gui/list_widgets_test_support.h"

#include "gui/gui_test_support.h"

namespace kes_test {

std::string ListFontXml() {
    // The glyph boxes must stay inside the 64 by 32 sheet, the size font.png is written with.
    return R"(<font>
  <common lineHeight="16" base="12" scaleW="64" scaleH="32"/>
  <chars>
    <char id="97" x="0" y="0" width="8" height="12" xoffset="1" yoffset="2" xadvance="10"/>
    <char id="98" x="8" y="0" width="8" height="12" xoffset="1" yoffset="2" xadvance="10"/>
    <char id="87" x="16" y="0" width="16" height="12" xoffset="1" yoffset="2" xadvance="30"/>
    <char id="124" x="32" y="0" width="2" height="16" xoffset="0" yoffset="0" xadvance="2"/>
    <char id="63" x="40" y="0" width="8" height="12" xoffset="0" yoffset="2" xadvance="8"/>
  </chars>
</font>)";
}

void WriteListWidgetFiles() {
    WriteGroupFile("font.xml", ListFontXml());
    WriteGroupFile("font.png", FakePicture(64, 32));
    WriteGroupFile("back.png", FakePicture(200, 40));
    WriteGroupFile("panel.png", FakePicture(200, 90));
    WriteGroupFile("select.png", FakePicture(200, 30));
    WriteGroupFile("row.png", FakePicture(200, 30));
    WriteGroupFile("short.png", FakePicture(200, 2));
}

}  // namespace kes_test
