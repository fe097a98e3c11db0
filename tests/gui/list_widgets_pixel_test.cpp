#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/gui/line_box.h"
#include "engine/gui/list_box.h"
#include "gui/gui_test_support.h"
#include "gui/list_widgets_test_support.h"
#include "platform/gl_test_support.h"

namespace {

constexpr std::uint32_t BLUE = 0xFF2040C0u;
constexpr std::uint32_t GREY = 0xFF808080u;
constexpr std::uint32_t RED = 0xFFC03030u;

class ListWidgetPixels : public kes_test::GlTest {
protected:
    void SetUp() override {
        GlTest::SetUp();
        if (HasFatalFailure()) return;
        kes_test::WriteGroupFile("font.xml", kes_test::ListFontXml());
        auto solid = [](std::uint32_t argb) { return [argb](int, int) { return argb; }; };
        kes_test::WriteGroupFile("font.png", kes_test::Png(64, 32, solid(0xFFFFFFFFu)));
        kes_test::WriteGroupFile("back.png", kes_test::Png(200, 40, solid(BLUE)));
        kes_test::WriteGroupFile("panel.png", kes_test::Png(200, 90, solid(GREY)));
        kes_test::WriteGroupFile("select.png", kes_test::Png(200, 30, solid(RED)));
        group = std::make_unique<kes_test::GroupRepository>(true);
        group->Load();
    }
    void TearDown() override {
        group.reset();
        GlTest::TearDown();
    }

    // The whole drawn frame, RGBA rows from the top.
    std::vector<std::uint8_t> Frame() {
        render.Flush();
        const int w = render.BackBufferWidth(), h = render.BackBufferHeight();
        std::vector<std::uint8_t> bottomUp(static_cast<std::size_t>(w) * h * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
        std::vector<std::uint8_t> rows(bottomUp.size());
        const std::size_t stride = static_cast<std::size_t>(w) * 4;
        for (int y = 0; y < h; ++y)
            std::copy_n(&bottomUp[static_cast<std::size_t>(h - 1 - y) * stride], stride,
                        &rows[static_cast<std::size_t>(y) * stride]);
        return rows;
    }

    std::unique_ptr<kes_test::GroupRepository> group;
    kes_test::InputScript input;
};

::testing::AssertionResult Colour(const std::vector<std::uint8_t>& frame, int width, int x, int y,
                                  std::uint32_t argb) {
    const std::uint8_t* p = &frame[(static_cast<std::size_t>(y) * width + x) * 4];
    return kes_test::PixelNear(kes_test::Pixel{p[0], p[1], p[2], p[3]}, (argb >> 16) & 0xFF,
                               (argb >> 8) & 0xFF, argb & 0xFF, 2)
           << " at (" << x << ", " << y << ")";
}

TEST_F(ListWidgetPixels, LineBoxAndListBoxDrawTheirTextOverTheirBackgrounds) {
    KES::KC_GUI_LINEBOX box(2, "g back.png", "g font.png", "g font.xml");
    box.SetPosition(300.0f, 200.0f, 0.0f);
    box.AcquireTreeResources();
    box.SetText(L"ab");

    KES::KC_GUI_LISTBOX list(4, "g select.png", "g panel.png", "g slider.png", "g font.png", "g font.xml",
                             1.5f);
    list.SetPosition(500.0f, 500.0f, 0.0f);
    list.AcquireTreeResources();
    for (const wchar_t* row : {L"ab", L"W", L"b", L"a"}) list.AddItem(row);
    list.selected = 1;

    ASSERT_EQ(render.BeginFrame(), 1);
    box.Draw();
    list.Draw();
    const std::vector<std::uint8_t> frame = Frame();
    render.EndFrame();
    const int w = render.BackBufferWidth();
    ASSERT_TRUE(kes_test::WritePng(std::string(KES_BUILD_DIR) + "/list_widgets.png", w,
                                   render.BackBufferHeight(), frame.data()));

    // Line box: the background, then the text anchored 10 pixels inside the area's left edge (at
    // x 214) and 4 pixels above the middle, and the caret 2 pixels before the first letter.
    EXPECT_TRUE(Colour(frame, w, 210, 186, BLUE));
    EXPECT_TRUE(Colour(frame, w, 390, 210, BLUE));
    EXPECT_TRUE(Colour(frame, w, 219, 204, 0xFFFFFFFFu));  // "a": x 215..223, y 198..210
    EXPECT_TRUE(Colour(frame, w, 229, 204, 0xFFFFFFFFu));  // "b": x 225..233
    EXPECT_TRUE(Colour(frame, w, 224, 204, BLUE));         // between the letters
    EXPECT_TRUE(Colour(frame, w, 213, 204, 0xFFFFFFFFu));  // the caret: x 212..214

    // List box: the panel (x 400..600, y 455..545), the selection behind row 1 (y 485..515),
    // black text from x 410 (a twentieth of the panel inside its left edge).
    EXPECT_TRUE(Colour(frame, w, 590, 470, GREY));
    EXPECT_TRUE(Colour(frame, w, 590, 500, RED));
    EXPECT_TRUE(Colour(frame, w, 590, 530, GREY));
    EXPECT_TRUE(Colour(frame, w, 415, 470, 0xFF000000u));  // "a" of row 0: x 411..419, y 464..476
    EXPECT_TRUE(Colour(frame, w, 419, 500, 0xFF000000u));  // "W" of row 1: x 411..427, y 494..506
    EXPECT_TRUE(Colour(frame, w, 415, 530, 0xFF000000u));  // "b" of row 2
    // The fourth row is not shown: nothing is drawn below the panel.
    EXPECT_TRUE(Colour(frame, w, 415, 560, 0xFF444444u));

    // Selecting the fourth row scrolls by one: rows show "W", "b", "a", the last one selected.
    list.SelectByText(L"a");
    ASSERT_EQ(render.BeginFrame(), 1);
    list.Draw();
    const std::vector<std::uint8_t> scrolled = Frame();
    render.EndFrame();
    EXPECT_TRUE(Colour(scrolled, w, 420, 470, 0xFF000000u));  // inside "W", between "a" and "b" of "ab"
    EXPECT_TRUE(Colour(scrolled, w, 590, 500, GREY));
    EXPECT_TRUE(Colour(scrolled, w, 590, 530, RED));
}

}  // namespace
