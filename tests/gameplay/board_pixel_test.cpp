// A small board drawn by the real renderer with the shipped board pictures: opened picture and
// empty cells, a closed cell and a selection over the block background. The pixels are read back
// and checked, and the frame is written to gameplay_board.png in the build folder.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <pugixml.hpp>

#include "board_fixture.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace fs = std::filesystem;

namespace gameplay_test {
namespace {

// Colours are written as 0xAARRGGBB; Near compares red, green and blue and ignores the alpha byte.
constexpr std::uint32_t kPaper = 0xFFF6F1E7, kInk = 0xFF2E3A4A, kCrossGrey = 0xFFB8B0A4, kAccent = 0xFF3E8EDE;

::testing::AssertionResult Near(const std::uint8_t* p, std::uint32_t argb, int tolerance = 6) {
    // Unpacks the colour into the channel order of a GL_RGBA pixel, so p[c] and want[c] are the
    // same channel: 0xFF2E3A4A gives 46, 58, 74.
    const int want[3] = {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                         static_cast<int>(argb & 0xFF)};
    for (int c = 0; c < 3; ++c) {
        if (std::abs(p[c] - want[c]) > tolerance)
            return ::testing::AssertionFailure()
                   << "(" << int(p[0]) << ", " << int(p[1]) << ", " << int(p[2]) << ") instead of ("
                   << want[0] << ", " << want[1] << ", " << want[2] << ")";
    }
    return ::testing::AssertionSuccess();
}

// Adds a real window, renderer and repository to the board fixture. They are set up in that order,
// and the repository is deleted in TearDown while the window and renderer members are still alive.
class BoardPixelTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        ASSERT_EQ(window.Create("board"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(0xFF444444);
        const fs::path from = fs::path(KES_SOURCE_DIR) / "Resources/data/share/gameplay";
        const fs::path to =
            fs::path(KES::KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "data/share/gameplay";
        fs::create_directories(to);
        // The pack is loaded from the engine's resources folder, so the pictures are copied there
        // first. Overwriting matters on a second run, when copy_file would otherwise throw on the
        // files already present.
        for (const char* file :
             {"block.png", "selection_yes.png", "selection_no.png", "square.png", "cross.png"})
            fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
        KES::g_ResourceServices = {};
        repo = new KES::KC_REPOSITORY;  // with the renderer's texture services
        KES::g_Repository = repo;
        ASSERT_EQ(repo->LoadPack("data/share/gameplay"), 1);
    }

    void TearDown() override {
        // The board and then the settings let go of their pictures before FreeUnreferenced runs,
        // and the repository is deleted last. The global pointer is cleared so that nothing later
        // reaches the deleted object.
        board.ReleaseGraphics();
        board.Clear();
        settings = gsProcess_Settings();
        repo->FreeUnreferenced();
        delete repo;
        KES::g_Repository = nullptr;
        KES::g_ResourceServices = {};
        BoardFixture::TearDown();
    }

    KES::KC_APP_WINDOW window;  // outlives the renderer
    KES::KC_RENDER render;
    KES::KC_REPOSITORY* repo = nullptr;
};

TEST_F(BoardPixelTest, OpenedCellsShowTheirTrueKindAndTheSelectionItsMark) {
    // Five cells of 26 pixels take 130, so the block picture of 138 leaves 8 over, a rim of 4 on
    // each side, which matches the shift of -4.
    const std::string level =
        "<level><settings elSize='26 26' grid='5 5' block='5 5' shiftBlock='-4 -4' position='512 384' "
        "bonuses='0'>"
        "<block TEXTURE='data/share/gameplay block.png'><HOT_SPOT>HS_UL</HOT_SPOT><SIZE>138 "
        "138</SIZE></block>"
        "<selection_yes TEXTURE='data/share/gameplay selection_yes.png'><SIZE>26 26</SIZE></selection_yes>"
        "<selection_no TEXTURE='data/share/gameplay selection_no.png'><SIZE>26 26</SIZE></selection_no>"
        "</settings><gElements>" +
        std::string(5, ' ') + "</gElements></level>";
    std::string cells;
    for (const char* row : {"##...", "#.#.#", ".....", "#####", "....#"}) {
        for (const char* c = row; *c; ++c) cells += *c == '#' ? "<c type='100'/>" : "<c type='101'/>";
    }
    std::string xml = level;
    // The five spaces between the gElements tags are the only such run in the text, so find lands
    // exactly where the cells belong.
    xml.replace(xml.find(std::string(5, ' ')), 5, cells);
    ASSERT_TRUE(LoadLevel(xml));

    pugi::xml_document effects;
    ASSERT_TRUE(
        effects.load_string("<a><square TEXTURE='data/share/gameplay square.png'><SIZE>26 26</SIZE>"
                            "<ANIMATION loop='false' grid='4 1' frames='4' fps='30'/></square>"
                            "<cross TEXTURE='data/share/gameplay cross.png'><SIZE>26 26</SIZE>"
                            "<ANIMATION loop='false' grid='4 1' frames='4' fps='30'/></cross></a>"));
    for (const char* name : {"square", "cross"}) {
        ASSERT_TRUE(settings.animations[name].LoadXml(effects.child("a").child(name)));
        // The texture is acquired after LoadXml, since the XML is what names it.
        settings.animations[name].AcquireTexture();
    }
    settings.blockSprite.AcquireTexture();
    settings.selectionYes.AcquireTexture();
    settings.selectionNo.AcquireTexture();
    board.AcquireGraphics();

    // Row 0 opened with the square tool, row 1's first three cells too, then a selection on row 3.
    ASSERT_TRUE(board.BeginSelection(GEElement::square, {0, 0}, false));
    board.ExtendSelection(GEElement::square, {4, 0}, false);
    ASSERT_TRUE(board.OpenSelection(GEElement::square, false));
    // Row 1 starts with picture, empty, picture, so the cross tool is wrong for columns 0 and 2
    // and right for column 1.
    ASSERT_TRUE(board.BeginSelection(GEElement::cross, {0, 1}, false));
    board.ExtendSelection(GEElement::cross, {2, 1}, false);
    ASSERT_TRUE(board.OpenSelection(GEElement::cross, false));
    // Forty steps make about 1.33 seconds, far longer than the 0.13 seconds that four frames at 30
    // fps take, so the one-shot animations have ended before the pixels are read.
    for (int i = 0; i < 40; ++i) Step(1.0f / 30.0f);
    // This selection is left unopened on purpose: its mark has to be on the board when the frame
    // is drawn.
    ASSERT_TRUE(board.BeginSelection(GEElement::square, {1, 3}, false));
    board.ExtendSelection(GEElement::square, {3, 3}, false);

    ASSERT_EQ(render.BeginFrame(), KES::FRAME_BEGUN);
    // The block has its hot spot at the upper left, so it is placed at the board origin, and it is
    // drawn first so that the cells lie over it.
    settings.blockSprite.transform->position = {settings.boardOrigin.x, settings.boardOrigin.y, 0.0f};
    settings.blockSprite.Draw();
    board.Draw();
    // Batched drawing has to reach OpenGL before glReadPixels, and the reading has to come before
    // EndFrame, while the back buffer still holds this picture.
    render.Flush();

    const int width = render.BackBufferWidth();
    const int height = render.BackBufferHeight();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    std::vector<std::uint8_t> topDown(pixels.size());
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // OpenGL returns the bottom row first. Copying row height - 1 - y to row y gives an image
    // whose y grows downwards, as the cell positions do.
    for (int y = 0; y < height; ++y)
        std::copy_n(&pixels[static_cast<std::size_t>(height - 1 - y) * row], row, &topDown[y * row]);
    render.EndFrame();
    const std::string out = std::string(KES_BUILD_DIR) + "/gameplay_board.png";
    // The picture is written before the pixel checks, and with EXPECT, so a failed check still
    // leaves an image to look at and a failed write does not stop the checks.
    EXPECT_TRUE(stbi_write_png(out.c_str(), width, height, 4, topDown.data(), static_cast<int>(row)) != 0)
        << out;

    // The lookups below use cell positions directly as pixel indexes, which needs one unit per
    // pixel; another width would make them read the wrong places.
    ASSERT_EQ(width, 1024);
    auto centre = [&](int column, int r) {
        const gcElement* cell = At(column, r);
        const int x = static_cast<int>(cell->transform.position.x);
        const int y = static_cast<int>(cell->transform.position.y);
        return &topDown[(static_cast<std::size_t>(y) * width + x) * 4];
    };
    EXPECT_TRUE(Near(centre(0, 0), kInk));        // picture cell, right tool
    EXPECT_TRUE(Near(centre(2, 0), kCrossGrey));  // empty cell opened with the square tool: its cross
    EXPECT_TRUE(Near(centre(0, 1), kInk));        // picture cell opened with the cross tool: still a picture
    EXPECT_TRUE(Near(centre(1, 1), kCrossGrey));
    EXPECT_TRUE(Near(centre(4, 1), kPaper));  // closed
    EXPECT_TRUE(Near(centre(0, 2), kPaper));
    // Selected cells: the paper tinted towards the accent.
    const std::uint8_t* selected = centre(2, 3);
    // Passes when at least one channel is more than 20 away from the paper colour.
    EXPECT_FALSE(Near(selected, kPaper, 20));
    // Paper has more red than blue, 246 against 231, while the accent has 62 against 222, so blue
    // above red shows the tint.
    EXPECT_GT(selected[2], selected[0]);
    const gcElement* rim = At(1, 3);
    // Samples the top edge of the first selected cell: one pixel below its top and 13 across, half
    // of its 26 pixels.
    const std::uint8_t* edge =
        &topDown[(static_cast<std::size_t>(rim->top + 1) * width + static_cast<int>(rim->left) + 13) * 4];
    EXPECT_TRUE(Near(edge, kAccent, 40));
}

}  // namespace
}  // namespace gameplay_test
