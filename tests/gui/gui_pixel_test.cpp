// One frame of a small widget tree built from XML and drawn by the real renderer through the
// tree holder: nine-slice panel, buttons in two states, a checked box, a progress bar, both kinds
// of slider and the pager's dots. The frame is written to gui_widgets.png in the build folder.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/gui/checkbox.h"
#include "engine/gui/gui.h"
#include "engine/gui/page_number.h"
#include "engine/gui/progress_bar.h"
#include "engine/gui/slider.h"
#include "gui/gui_test_support.h"
#include "platform/gl_test_support.h"

namespace {

using kes_test::Png;
using kes_test::WriteGroupFile;

constexpr std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;
constexpr std::uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000, GRAY = 0xFF808080, NAVY = 0xFF000080;

class GuiPixelTest : public kes_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        WriteGroupFile("corner.png", Png(16, 16, [](int, int) { return BLUE; }));
        WriteGroupFile("edge.png", Png(16, 16, [](int, int) { return WHITE; }));
        WriteGroupFile("centre.png", Png(8, 8, [](int, int) { return GREEN; }));
        WriteGroupFile("button.png", Png(160, 32, [](int x, int) {
                           const std::uint32_t columns[5] = {RED, GREEN, BLUE, BLACK, GRAY};
                           return columns[x / 32];
                       }));
        // Column 3 is a check mark: transparent but for a yellow square in the middle.
        WriteGroupFile("check.png", Png(160, 32, [](int x, int y) -> std::uint32_t {
                           if (x / 32 != 3) return WHITE;
                           const int cx = x % 32;
                           return (cx >= 8 && cx < 24 && y >= 8 && y < 24) ? YELLOW : 0x00000000;
                       }));
        WriteGroupFile("bar.png", Png(200, 20, [](int x, int) { return x < 100 ? NAVY : RED; }));
        WriteGroupFile("track.png", Png(300, 10, [](int x, int) { return x < 150 ? GRAY : GREEN; }));
        WriteGroupFile("runner.png", Png(20, 20, [](int, int) { return WHITE; }));
        WriteGroupFile("dot.png", Png(20, 10, [](int x, int) { return x < 10 ? YELLOW : BLUE; }));
        // Thirteen columns of 10 by 20: arrows red and green, thumb white, caps blue, middle gray,
        // fill yellow.
        WriteGroupFile("slider13.png", Png(130, 20, [](int x, int) {
                           const std::uint32_t columns[13] = {RED,   RED,   RED,  GREEN, GREEN, GREEN, WHITE,
                                                              WHITE, WHITE, BLUE, GRAY,  BLUE,  YELLOW};
                           return columns[x / 10];
                       }));
        group = new kes_test::GroupRepository(true);
        group->Load();
    }
    void TearDown() override {
        delete group;
        GlTest::TearDown();
    }

    void ReadFrame() {
        render.Flush();
        width = render.BackBufferWidth();
        height = render.BackBufferHeight();
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::vector<std::uint8_t> topDown(pixels.size());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[static_cast<std::size_t>(height - 1 - y) * row], row,
                        &topDown[static_cast<std::size_t>(y) * row]);
        pixels.swap(topDown);
        const std::string out = std::string(KES_BUILD_DIR) + "/gui_widgets.png";
        EXPECT_TRUE(kes_test::WritePng(out, width, height, pixels.data())) << out;
    }

    ::testing::AssertionResult At(int x, int y, std::uint32_t argb) const {
        const std::uint8_t* p =
            &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
        return kes_test::PixelNear(kes_test::Pixel{p[0], p[1], p[2], p[3]}, (argb >> 16) & 0xFF,
                                   (argb >> 8) & 0xFF, argb & 0xFF, 3)
               << " at (" << x << ", " << y << ")";
    }

    kes_test::InputScript in;
    kes_test::GroupRepository* group = nullptr;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

const char* const SCENE = R"(<GUI>
  <PANEL9 ID="1" TX_1_1="g corner.png" TX_1_2="g edge.png" TX_1_3="g corner.png" TX_2_1="g edge.png"
          TX_2_2="g centre.png" TX_2_3="g edge.png" TX_3_1="g corner.png" TX_3_2="g edge.png" TX_3_3="g corner.png">
    <SIZE>120 80</SIZE><POSITION>200 200</POSITION>
    <CONTEXT><BUTTON5 ID="2" TEXTURE="g button.png"><POSITION>0 0</POSITION></BUTTON5></CONTEXT>
  </PANEL9>
  <BUTTON5 ID="3" TEXTURE="g button.png" ENABLE="0"><POSITION>500 150</POSITION></BUTTON5>
  <CHECKBOX ID="4" TEXTURE="g check.png"><POSITION>600 150</POSITION></CHECKBOX>
  <PROGRESS_BAR ID="5" TEXTURE="g bar.png"><POSITION>300 400</POSITION></PROGRESS_BAR>
  <SIMPLESLIDER ID="6" PROGRESS="g track.png" RUNNER="g runner.png"><POSITION>700 400</POSITION></SIMPLESLIDER>
  <PAGE_NUMBER ID="7" FILE="g dot.png"><POSITION>500 600</POSITION></PAGE_NUMBER>
  <SLIDER13 ID="9" TEXTURE="g slider13.png" START="100 500" END="400 500" VALUE="50"/>
  <IMAGE ID="8" TEXTURE="g corner.png" VISIBLE="0"><POSITION>800 150</POSITION></IMAGE>
</GUI>)";

TEST_F(GuiPixelTest, WidgetTreeDrawsDepthByDepth) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(SCENE));
    KES::KC_GUI gui;
    gui.LoadChildren(doc.child("GUI"));
    ASSERT_EQ(gui.root->children.size(), 8u);
    gui.root->AcquireTreeResources();
    static_cast<KES::KC_GUI_CHECKBOX_INTERFACE*>(gui.root->FindById(4))->SetChecked(true, true);
    auto* bar = static_cast<KES::KC_GUI_PROGRESS_BAR*>(gui.root->FindById(5));
    bar->value = 0.25f;
    bar->ApplyValue();
    static_cast<KES::KC_GUI_SIMPLE_SLIDER*>(gui.root->FindById(6))->SetValue(0.5f);
    auto* pager = static_cast<KES::KCGUI_PageNumber*>(gui.root->FindById(7));
    pager->state->pageCount = 4;
    pager->state->currentPage = 1;

    ASSERT_EQ(render.BeginFrame(), KES::FRAME_BEGUN);
    gui.Draw();
    ReadFrame();

    // The nine-slice panel: corners, edges, centre; the button inside it covers the centre.
    EXPECT_TRUE(At(142, 162, BLUE));
    EXPECT_TRUE(At(200, 165, WHITE));
    EXPECT_TRUE(At(150, 200, WHITE));
    EXPECT_TRUE(At(230, 220, GREEN));
    EXPECT_TRUE(At(200, 200, RED));   // normal look, drawn over its parent
    EXPECT_TRUE(At(500, 150, GRAY));  // disabled look
    // The checked box: the box frame with the check mark over it.
    EXPECT_TRUE(At(588, 140, WHITE));
    EXPECT_TRUE(At(600, 150, YELLOW));
    // The progress bar: 100 wide from 250, filled on its left quarter.
    EXPECT_TRUE(At(260, 400, RED));
    EXPECT_TRUE(At(330, 400, NAVY));
    EXPECT_TRUE(At(245, 400, 0xFF444444));
    // The simple slider: 150 wide from 625, filled to the runner in the middle.
    EXPECT_TRUE(At(650, 400, GREEN));
    EXPECT_TRUE(At(760, 400, GRAY));
    EXPECT_TRUE(At(700, 400, WHITE));
    // Four dots from 500 - 2 * 10, the second one current.
    EXPECT_TRUE(At(485, 600, BLUE));
    EXPECT_TRUE(At(495, 600, YELLOW));
    EXPECT_TRUE(At(515, 600, BLUE));
    EXPECT_TRUE(At(522, 600, 0xFF444444));
    // The thirteen-column slider: arrows at the ends, the fill up to the thumb in the middle.
    EXPECT_TRUE(At(104, 500, RED));
    EXPECT_TRUE(At(175, 500, YELLOW));
    EXPECT_TRUE(At(250, 500, WHITE));
    EXPECT_TRUE(At(320, 500, GRAY));
    EXPECT_TRUE(At(396, 500, GREEN));
    // The hidden image is not drawn.
    EXPECT_TRUE(At(800, 150, 0xFF444444));

    gui.root->ReleaseTreeResources();
    EXPECT_EQ(group->RefCount("button.png"), 0);
}

}  // namespace
