// One frame drawn by the real renderer: sprites at the nine anchors, a nine-slice panel at two
// sizes, an animation at two frames, additive particles and the custom cursor. The pixels are read
// back and checked, and the frame is written to graphics_scene.png in the build folder.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/app.h"
#include "engine/graphics/animation.h"
#include "engine/graphics/cursor.h"
#include "engine/graphics/particles.h"
#include "engine/graphics/sprite9.h"
#include "engine/platform/file_system.h"
#include "engine/platform/image.h"
#include "engine/platform/render.h"
#include "engine/platform/window.h"
#include "graphics_test_support.h"

namespace fs = std::filesystem;

namespace {

using namespace KES;

// Colours are written as alpha, red, green, blue from the highest byte down.
constexpr std::uint32_t RED = 0xFFFF0000, GREEN = 0xFF00FF00, BLUE = 0xFF0000FF, YELLOW = 0xFFFFFF00;
constexpr std::uint32_t WHITE = 0xFFFFFFFF, BLACK = 0xFF000000;
// Low enough that two additive particles of 0x40 give 0xC4, which does not hit the limit of 0xFF
// and hide a wrong sum.
constexpr int BACKGROUND = 0x44;

struct Rgb {
    int r, g, b;
};

::testing::AssertionResult Near(Rgb actual, std::uint32_t argb, int tolerance = 3) {
    // Splits the wanted colour into channels and drops its alpha, which is not compared.
    const Rgb want{static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
                   static_cast<int>(argb & 0xFF)};
    // A channel passes when it is off by no more than the tolerance, in either direction.
    auto off = [tolerance](int a, int b) { return a - b > tolerance || b - a > tolerance; };
    if (off(actual.r, want.r) || off(actual.g, want.g) || off(actual.b, want.b))
        return ::testing::AssertionFailure()
               << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") instead of (" << want.r
               << ", " << want.g << ", " << want.b << ")";
    return ::testing::AssertionSuccess();
}

std::uint32_t Gray(int level) {
    const auto l = static_cast<std::uint32_t>(level);
    return 0xFF000000u | (l << 16) | (l << 8) | l;
}

// Brings up window, renderer, files and repository in that order, since textures can be loaded
// only once the renderer is there. TearDown takes down the repository first, while window and
// renderer, being members, still exist.
class Scene : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.Create("scene"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(Gray(BACKGROUND));

        using kes_test::Png;
        using kes_test::WriteResource;
        // The lambda is asked for the colour of a pixel, so expected colours and picture come from
        // the same constants.
        WriteResource("scene/dot.png", Png(20, 20, [](int, int) { return RED; }));
        WriteResource("scene/corner.png", Png(16, 16, [](int, int) { return BLUE; }));
        // Edges: stripes 4 pixels wide across their length; the centre a checker of 4-pixel squares.
        WriteResource("scene/edge_h.png", Png(8, 16, [](int x, int) { return x < 4 ? WHITE : BLACK; }));
        WriteResource("scene/edge_v.png", Png(16, 8, [](int, int y) { return y < 4 ? WHITE : BLACK; }));
        WriteResource("scene/centre.png",
                      Png(8, 8, [](int x, int y) { return ((x < 4) == (y < 4)) ? GREEN : YELLOW; }));
        WriteResource("scene/strip.png", Png(64, 16, [](int x, int) {
                          const std::uint32_t cells[4] = {RED, GREEN, BLUE, YELLOW};
                          // Four cells of 16 pixels: x = 40 falls in cell 2, which is blue.
                          return cells[x / 16];
                      }));
        WriteResource("scene/spark.png", Png(8, 8, [](int, int) { return WHITE; }));
        // The engine's own pointer, as committed.
        const fs::path art = fs::path(KES_SOURCE_DIR) / "Resources/data/share/main/other";
        // Copied into the temporary Resources folder because the repository loads its packs from
        // there, not from the source tree.
        const fs::path other =
            fs::path(KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "data/share/main/other";
        fs::create_directories(other);
        for (const char* file : {"cursor.png", "gCursor.xml"})
            fs::copy_file(art / file, other / file, fs::copy_options::overwrite_existing);

        // An empty table leaves texture loading to the renderer instead of the fake services.
        g_ResourceServices = {};
        repo = new KC_REPOSITORY;  // with the renderer's texture services
        g_Repository = repo;
        ASSERT_EQ(repo->LoadPack("scene"), 1);
        ASSERT_EQ(repo->LoadPack("data/share/main/other"), 1);
    }

    void TearDown() override {
        // Frees the textures while the renderer is still alive to release them.
        repo->FreeUnreferenced();
        delete repo;
        g_Repository = nullptr;
        g_ResourceServices = {};
        std::error_code ec;
        fs::remove_all(fs::path(KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "scene", ec);
        fs::remove_all(fs::path(KC_FILE_SYSTEM::Instance().ResourcesFolder()) / "data", ec);
    }

    void ReadFrame() {
        // Geometry still waiting in a batch would be missing from the pixels read below.
        render.Flush();
        width = render.BackBufferWidth();
        height = render.BackBufferHeight();
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
        // Rows must follow each other without padding, because the offsets below count exactly
        // width x 4 bytes a row.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Rows come bottom up; the PNG goes top down.
        std::vector<std::uint8_t> topDown(pixels.size());
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        // Output row y comes from row height - 1 - y: with 768 rows, row 0 is taken from row 767.
        for (int y = 0; y < height; ++y)
            std::copy_n(&pixels[static_cast<std::size_t>(height - 1 - y) * row], row,
                        &topDown[static_cast<std::size_t>(y) * row]);
        pixels.swap(topDown);
        const std::string out = std::string(KES_BUILD_DIR) + "/graphics_scene.png";
        // A failed write is reported but does not stop the test, so the pixels are still checked.
        EXPECT_TRUE(kes_test::WritePng(out, width, height, pixels.data())) << out;
    }

    // The drawn pixel at logical (x, y), y from the top.
    Rgb At(int x, int y) const {
        // Four bytes a pixel, row after row. There is no range check, so x and y must lie within
        // the frame, and ReadFrame must have run.
        const std::uint8_t* p =
            &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4];
        return {p[0], p[1], p[2]};
    }

    // Members are destroyed in reverse order of declaration, so moving this below render would
    // close the window first.
    KC_APP_WINDOW window;  // outlives the renderer
    KC_RENDER render;
    KC_REPOSITORY* repo = nullptr;
    std::vector<std::uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(Scene, DrawablesLandWhereTheySayAndLookRight) {
    ASSERT_EQ(render.BeginFrame(), FRAME_BEGUN);

    // Sprites at the nine anchors: each anchor lands on its own grid point.
    G_SPRITE dots[9];
    for (int hs = 0; hs < 9; ++hs) {
        dots[hs].textureName = "scene dot.png";
        dots[hs].AcquireTexture();
        ASSERT_TRUE(dots[hs].IsBound());
        // Set once the texture is there, so the pivot follows from the real size of 20 by 20.
        dots[hs].SetHotSpot(hs, 0, 0);
        // Grid points are 80 pixels apart, three to a row: anchor 5 goes to (220, 140).
        dots[hs].transform->position = {60.0f + 80.0f * (hs % 3), 60.0f + 80.0f * (hs / 3), 0};
        dots[hs].Draw();
    }

    // A nine-slice panel at two sizes.
    pugi::xml_document panelXml;
    // The corner picture serves four times and each edge picture twice. Corners are 16 by 16,
    // edges repeat every 8 pixels along their length, and the centre repeats every 8 both ways.
    ASSERT_TRUE(
        panelXml.load_string(R"(<panel ul="scene corner.png" up="scene edge_h.png" ur="scene corner.png"
        lt="scene edge_v.png" mid="scene centre.png" rt="scene edge_v.png" dl="scene corner.png"
        dn="scene edge_h.png" dr="scene corner.png"/>)"));
    G_SPRITE9 small, large;
    for (G_SPRITE9* panel : {&small, &large}) panel->LoadXml(panelXml.document_element());
    // Both panels come from the same description; width and height belong to the panel, not to the
    // pictures.
    small.width = 100;
    small.height = 60;
    // The position is the centre of the panel, which is where the boxes checked below come from.
    small.transform.position = {400, 120, 0};
    large.width = 200;
    large.height = 120;
    large.transform.position = {400, 330, 0};
    for (G_SPRITE9* panel : {&small, &large}) {
        panel->AcquireTextures();
        panel->Draw();
    }

    // An animation at two frames, doubled in size.
    pugi::xml_document animationXml;
    // The strip of 64 by 16 splits into four cells of 16 by 16, shown as 32 by 32 by the scale
    // below.
    ASSERT_TRUE(animationXml.load_string(
        R"(<a><FILE>scene strip.png</FILE><ANIMATION grid="4 1" frames="4" fps="10"/></a>)"));
    G_ANIMATION first;
    ASSERT_TRUE(first.LoadXml(animationXml.document_element()));
    first.AcquireTexture();
    first.transform->scale = {2, 2, 1};
    first.transform->position = {700, 100, 0};
    // Started before the copy is made, so the copy is already playing and bound to the texture.
    first.Play();
    G_ANIMATION third(first);
    third.transform->position = {760, 100, 0};
    // Twice the 0.1 s that a frame lasts at 10 fps, yet an update moves on by at most one frame,
    // so three updates end on frame 2.
    g_DeltaTime = 0.2f;
    for (int i = 0; i < 3; ++i) third.Update();  // shows frames 0, 1, 2
    first.Draw();
    third.Draw();

    // Additive particles: two on one spot, one on another.
    pugi::xml_document particleXml;
    // The three colours are equal and so are the two sizes, so age has no influence on the
    // picture; without velocity and gravity the particles stay put.
    ASSERT_TRUE(particleXml.load_string(R"(<p texture="scene spark.png" multiply="true" frequency="1000"
        gravity="0 0" spreadAngle="0"><velocity>0 0</velocity><lifetime>100</lifetime>
        <startSize>16</startSize><endSize>16</endSize>
        <startColor>FF404040</startColor><averColor>FF404040</averColor><endColor>FF404040</endColor></p>)"));
    G_PARTICLES particles;
    particles.LoadXml(particleXml.document_element());
    particles.AcquireTexture();
    ASSERT_TRUE(particles.IsBound());
    KC_PARTICLE_SYSTEM& system = particles.system;
    system.emitting = 1;
    auto emitAt = [&system](float x, float y) {
        system.areaLeft = system.areaRight = x;  // a rectangle of no extent: exactly there
        system.areaTop = system.areaBottom = y;
        // Fills the timer to exactly one interval, so the Emit that follows is due.
        system.emitTimer = system.emitInterval;
        system.Emit();
    };
    emitAt(300, 600);
    emitAt(300, 600);
    emitAt(340, 600);
    // Update is never called for this system, so the three particles are drawn just as they were
    // born.
    ASSERT_EQ(system.liveCount, 3);
    system.Draw();

    // The pointer picture with its tip on the pointer.
    G_CURSOR cursor;
    ASSERT_TRUE(cursor.LoadFile("data/share/main/other gCursor.xml"));
    cursor.sprite->AcquireTexture();
    ASSERT_TRUE(cursor.sprite->IsBound());
    // Placed by hand at a fixed point, so the result does not depend on where the real pointer is.
    cursor.sprite->DrawAt(700, 600, 0, 1, 1);

    // Read while the frame is still open, since swapping buffers can leave the back buffer
    // undefined.
    ReadFrame();
    render.EndFrame();

    for (int hs = 0; hs < 9; ++hs) {
        // The anchor column moves the picture left by 0, 10 or 20 pixels from its grid point: for
        // the middle anchor, 60 + 80 - 10 = 130, so it covers 130 to 149.
        const int left = 60 + 80 * (hs % 3) - 10 * (hs % 3);
        const int top = 60 + 80 * (hs / 3) - 10 * (hs / 3);
        EXPECT_TRUE(Near(At(left + 10, top + 10), RED)) << "anchor " << hs;
        EXPECT_TRUE(Near(At(left + 1, top + 1), RED)) << "anchor " << hs;
        EXPECT_TRUE(Near(At(left + 18, top + 18), RED)) << "anchor " << hs;
        // The probes outside sit a pixel or two off the border, so blending at the very edge
        // cannot decide the result.
        EXPECT_TRUE(Near(At(left - 2, top + 10), Gray(BACKGROUND))) << "anchor " << hs;
        EXPECT_TRUE(Near(At(left + 21, top + 10), Gray(BACKGROUND))) << "anchor " << hs;
        EXPECT_TRUE(Near(At(left + 10, top - 2), Gray(BACKGROUND))) << "anchor " << hs;
        EXPECT_TRUE(Near(At(left + 10, top + 21), Gray(BACKGROUND))) << "anchor " << hs;
    }

    struct PanelBox {
        int left, top, right, bottom;
    };
    // From centre and size: 400 - 100 / 2 = 350 and 120 - 60 / 2 = 90 for the small panel, 400 -
    // 200 / 2 = 300 and 330 - 120 / 2 = 270 for the large one.
    for (const PanelBox box : {PanelBox{350, 90, 450, 150}, PanelBox{300, 270, 500, 390}}) {
        SCOPED_TRACE(box.left);
        // Corners and the outline of the whole panel.
        EXPECT_TRUE(Near(At(box.left + 1, box.top + 1), BLUE));
        // Right and bottom are the first pixels past the panel, so -2 is inside and +1 outside.
        EXPECT_TRUE(Near(At(box.right - 2, box.bottom - 2), BLUE));
        EXPECT_TRUE(Near(At(box.left - 2, box.top + 8), Gray(BACKGROUND)));
        EXPECT_TRUE(Near(At(box.right + 1, box.bottom - 8), Gray(BACKGROUND)));
        EXPECT_TRUE(Near(At(box.left + 30, box.top - 2), Gray(BACKGROUND)));
        // Edges repeat their 4-pixel stripes along their whole length instead of stretching them.
        const int innerLeft = box.left + 16, innerTop = box.top + 16;
        // Checks whole repeats only. The small panel has 100 - 32 = 68 pixels between its corners:
        // eight repeats of 8, and the 4 left over are not checked.
        for (int x = innerLeft; x + 8 <= box.right - 16; x += 8) {
            // Offsets 1 and 6 lie inside the two stripes, 0 to 3 and 4 to 7, away from the borders
            // where the filter may mix them.
            EXPECT_TRUE(Near(At(x + 1, box.top + 8), WHITE)) << x;
            EXPECT_TRUE(Near(At(x + 6, box.top + 8), BLACK)) << x;
            EXPECT_TRUE(Near(At(x + 1, box.bottom - 8), WHITE)) << x;
            // In the checker, (1, 1) has both coordinates in the first half and is green; (6, 1)
            // has one in each half and is yellow.
            EXPECT_TRUE(Near(At(x + 1, innerTop + 1), GREEN)) << x;
            EXPECT_TRUE(Near(At(x + 6, innerTop + 1), YELLOW)) << x;
        }
        // The same downwards: the small panel has 60 - 32 = 28 pixels between its corners, so
        // three whole repeats are checked.
        for (int y = innerTop; y + 8 <= box.bottom - 16; y += 8) {
            EXPECT_TRUE(Near(At(box.left + 8, y + 1), WHITE)) << y;
            EXPECT_TRUE(Near(At(box.left + 8, y + 6), BLACK)) << y;
            EXPECT_TRUE(Near(At(box.right - 8, y + 6), BLACK)) << y;
            EXPECT_TRUE(Near(At(innerLeft + 1, y + 6), YELLOW)) << y;
        }
    }

    // Frame 0 (red) and frame 2 (blue), each 32 by 32 about its position.
    EXPECT_TRUE(Near(At(700, 100), RED));
    // Frame 0 spans 684 to 715, so 686 is just inside and 682 just outside.
    EXPECT_TRUE(Near(At(686, 86), RED));
    EXPECT_TRUE(Near(At(682, 100), Gray(BACKGROUND)));
    EXPECT_TRUE(Near(At(760, 100), BLUE));
    // Frame 2 spans 744 to 775 across, so 772 is inside and 778 outside.
    EXPECT_TRUE(Near(At(772, 112), BLUE));
    EXPECT_TRUE(Near(At(778, 100), Gray(BACKGROUND)));

    // Additive: the background plus 0x40 for each particle on the pixel.
    EXPECT_TRUE(Near(At(300, 600), Gray(BACKGROUND + 0x80), 4));
    EXPECT_TRUE(Near(At(340, 600), Gray(BACKGROUND + 0x40), 4));
    // Halfway between the two spots and 20 pixels from either, out of reach of a 16-pixel
    // particle.
    EXPECT_TRUE(Near(At(320, 600), Gray(BACKGROUND)));

    // The pointer picture with its top-left corner on the pointer: every opaque pixel whose
    // neighbours have its colour (the filter blends the others with their neighbours).
    KS_IMAGE arrow;
    // Decoded straight from the source file, so the expected colours have not been through the
    // renderer.
    ASSERT_TRUE(
        DecodeImageFile(std::string(KES_SOURCE_DIR) + "/Resources/data/share/main/other/cursor.png", arrow));
    auto texel = [&arrow](int x, int y) -> std::uint32_t {
        // Outside the picture counts as transparent, so an opaque pixel on the border differs from
        // a neighbour and is skipped.
        if (x < 0 || y < 0 || x >= arrow.width || y >= arrow.height) return 0;
        const std::uint8_t* p = &arrow.rgba[(static_cast<std::size_t>(y) * arrow.width + x) * 4];
        // The bytes are stored as red, green, blue, alpha and are put together with alpha on top,
        // to match the colour constants.
        return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    };
    int opaque = 0;
    for (int y = 0; y < arrow.height; ++y)
        for (int x = 0; x < arrow.width; ++x) {
            const std::uint32_t c = texel(x, y);
            // A translucent pixel would show part of the background, so full alpha is required as
            // well.
            if ((c >> 24) != 255 || texel(x - 1, y) != c || texel(x + 1, y) != c || texel(x, y - 1) != c ||
                texel(x, y + 1) != c)
                continue;
            ++opaque;
            EXPECT_TRUE(Near(At(700 + x, 600 + y), c)) << x << ", " << y;
        }
    // Without this, a picture in which no pixel qualified would pass with nothing compared.
    EXPECT_GT(opaque, 20);
    // One pixel up and left of the pointer must be untouched, which shows that the picture does
    // not start before (700, 600).
    EXPECT_TRUE(Near(At(699, 599), Gray(BACKGROUND)));
}

}  // namespace
