// The shipped window-kit pictures: every picture the art README lists is there, decodes, has its
// size and frame layout, sheet columns are told apart, nine-slice pieces repeat without seams and
// frames do not bleed into their neighbours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/image.h"

namespace {

using KES::KS_IMAGE;

// The layout picks the extra checks a picture gets beyond its size and having something visible in
// each frame. A new value needs a case in the switch of the size test, or it gets no extra check.
enum class Layout {
    kSingle,    // one picture
    kButton,    // five columns: normal, hover, pressed, fourth, disabled
    kCheckbox,  // five columns; the fourth is the check mark alone
    kHalves,    // two halves side by side
    kFrames,    // frames of an animation side by side
    kOpaque,    // a full picture with no transparent pixel
};

// One expected picture. The width is that of the whole sheet and must divide evenly by frames; the
// height is shared by all columns.
struct Picture {
    std::string file;  // under Resources/data/share/image/
    int width;
    int height;
    Layout layout;
    int frames;  // columns of a sheet
};

// Built once, on first use, and shared by the tests that walk the list. The panel pieces are not
// in it: they have their own size tables below, and the README test adds their names itself.
const std::vector<Picture>& Kit() {
    static const std::vector<Picture> kit = [] {
        // Sizes are for whole sheets: a 1200 wide button with five columns has cells of 1200 / 5 =
        // 240.
        std::vector<Picture> list = {
            {"gui/button_wide.png", 1200, 56, Layout::kButton, 5},
            {"gui/button_wide_green.png", 1200, 56, Layout::kButton, 5},
            {"gui/button_medium.png", 900, 48, Layout::kButton, 5},
            {"gui/button_medium_green.png", 900, 48, Layout::kButton, 5},
            {"gui/button_medium_red.png", 900, 48, Layout::kButton, 5},
            {"gui/button_medium_light.png", 900, 48, Layout::kButton, 5},
            {"gui/level_tile.png", 480, 96, Layout::kButton, 5},
            {"gui/level_tile_done.png", 480, 96, Layout::kButton, 5},
            {"gui/pack_tile.png", 1100, 160, Layout::kButton, 5},
            {"gui/checkbox.png", 240, 48, Layout::kCheckbox, 5},
            {"gui/switch_track.png", 104, 48, Layout::kSingle, 1},
            {"gui/switch_knob.png", 44, 44, Layout::kSingle, 1},
            {"gui/slider_track.png", 640, 32, Layout::kHalves, 2},
            {"gui/slider_knob.png", 40, 40, Layout::kSingle, 1},
            {"gui/progress_bar.png", 800, 28, Layout::kHalves, 2},
            {"gui/page_dots.png", 48, 24, Layout::kHalves, 2},
            {"gui/menu_back.png", 1024, 768, Layout::kOpaque, 1},
            {"gui/title_back.png", 1024, 768, Layout::kOpaque, 1},
            {"gui/logo.png", 560, 220, Layout::kSingle, 1},
            {"gui/dim.png", 8, 8, Layout::kSingle, 1},
            {"gui/white.png", 4, 4, Layout::kOpaque, 1},
            {"gui/editbox.png", 360, 52, Layout::kSingle, 1},
            {"gui/listbox_panel.png", 400, 240, Layout::kSingle, 1},
            {"gui/listbox_row.png", 400, 48, Layout::kSingle, 1},
            {"gui/star_big.png", 128, 64, Layout::kHalves, 2},
            {"gui/star_big_empty.png", 64, 64, Layout::kSingle, 1},
            {"gui/star_big_full.png", 64, 64, Layout::kSingle, 1},
            {"gui/star_small.png", 48, 24, Layout::kHalves, 2},
            {"gui/star_small_empty.png", 24, 24, Layout::kSingle, 1},
            {"gui/star_small_full.png", 24, 24, Layout::kSingle, 1},
            {"gui/heart_full.png", 48, 48, Layout::kSingle, 1},
            {"gui/heart_empty.png", 48, 48, Layout::kSingle, 1},
            {"gui/heart_badge.png", 64, 64, Layout::kSingle, 1},
            {"gui/coin.png", 48, 48, Layout::kSingle, 1},
            {"gui/lock.png", 48, 48, Layout::kSingle, 1},
            {"gui/level_active.png", 112, 112, Layout::kSingle, 1},
            {"gui/pack_active.png", 236, 176, Layout::kSingle, 1},
            {"loading/splash_studio.png", 1024, 768, Layout::kOpaque, 1},
            {"loading/splash_engine.png", 1024, 768, Layout::kOpaque, 1},
            {"loading/back.png", 1024, 768, Layout::kOpaque, 1},
            {"loading/logo.png", 560, 220, Layout::kSingle, 1},
            {"loading/anim.png", 512, 64, Layout::kFrames, 8},
        };
        static const char* const kIcons[] = {"close",     "back",   "prev",    "next",  "play",     "pause",
                                             "restart",   "home",   "levels",  "packs", "tutorial", "shop",
                                             "offerwall", "trophy", "options", "help"};
        // Icons share one shape, five square cells of 280 / 5 = 56, so only their names differ.
        for (const char* icon : kIcons)
            list.push_back({std::string("gui/icon_") + icon + ".png", 280, 56, Layout::kButton, 5});
        return list;
    }();
    return kit;
}

// The nine pieces of a panel: corners 28 wide, rows 28 (top) and 36 (bottom) high, edges 4.
constexpr int kPieceWidth[3] = {28, 4, 28};
// Widths are indexed by column and heights by row, so the piece in row 2, column 0 is 28 wide and
// 36 high.
constexpr int kPieceHeight[3] = {28, 4, 36};
const char* const kPanels[] = {"panel", "panel_header"};

// Pictures are read straight from the source tree, so the tests do not depend on the working
// directory.
std::filesystem::path ImageFolder() {
    return std::filesystem::path(KES_SOURCE_DIR) / "Resources" / "data" / "share" / "image";
}

// A failed decode is reported but does not stop the caller, because gtest's fatal checks cannot be
// used in a function that returns a value. Tests that check the size with ASSERT_EQ stop there.
KS_IMAGE Load(const std::string& file) {
    KS_IMAGE image;
    EXPECT_TRUE(KES::DecodeImageFile((ImageFolder() / file).string(), image)) << file;
    return image;
}

// Pixels are four bytes each, row after row without padding, with alpha in the fourth byte. The
// caller keeps x and y inside the picture. Widening y first makes the whole offset calculation run
// in size_t. The pointer is into the image's own buffer and must not outlive it.
const std::uint8_t* Pixel(const KS_IMAGE& image, int x, int y) {
    return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
}

// Mean difference per pixel and channel between two equal regions (premultiplied colours, so
// fully transparent pixels compare equal whatever their colour).
double Difference(const KS_IMAGE& image, int ax, int bx, int width) {
    // The result runs from 0 to 255. An opaque white pixel against a transparent one gives 3 * 255
    // for the colours plus 255 for alpha, 1020 in all, and 1020 / 4 = 255. Opaque white against
    // opaque black differs in colour only: 765 / 4 = 191.25.
    double sum = 0.0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* a = Pixel(image, ax + x, y);
            const std::uint8_t* b = Pixel(image, bx + x, y);
            // Colour times alpha reaches 255 * 255 = 65025; dividing by 255 brings it back to the
            // scale of the alpha term.
            for (int c = 0; c < 3; ++c) sum += std::abs(a[c] * a[3] - b[c] * b[3]) / 255.0;
            sum += std::abs(a[3] - b[3]);
        }
    return sum / (static_cast<double>(width) * image.height * 4);
}

// Counts pixels of a vertical strip over the full height. Alpha must be above 32, so a faint glow
// or soft edge does not count as visible.
int VisiblePixels(const KS_IMAGE& image, int x0, int width) {
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = x0; x < x0 + width; ++x) count += Pixel(image, x, y)[3] > 32;
    return count;
}

// The largest alpha along one pixel column.
int ColumnAlpha(const KS_IMAGE& image, int x) {
    int most = 0;
    // The explicit int is needed because the running maximum is an int and the pixel a byte, and
    // std::max cannot deduce one type from both.
    for (int y = 0; y < image.height; ++y) most = std::max<int>(most, Pixel(image, x, y)[3]);
    return most;
}

TEST(WindowKitArt, EveryPictureHasItsSizeAndLayout) {
    for (const Picture& picture : Kit()) {
        SCOPED_TRACE(picture.file);
        const KS_IMAGE image = Load(picture.file);
        // Size mismatches end the whole test, since the steps below cut the picture up by the
        // listed numbers.
        ASSERT_EQ(image.width, picture.width);
        ASSERT_EQ(image.height, picture.height);
        ASSERT_EQ(image.width % picture.frames, 0);
        // Frame n covers the columns from n * cell up to, but not including, (n + 1) * cell.
        const int cell = image.width / picture.frames;
        for (int frame = 0; frame < picture.frames; ++frame)
            EXPECT_GT(VisiblePixels(image, frame * cell, cell), 0) << "frame " << frame << " is empty";
        // Only sheets and opaque pictures have more to check; a single picture falls through to
        // the default.
        switch (picture.layout) {
            case Layout::kButton:
            case Layout::kCheckbox:
            case Layout::kHalves:
            case Layout::kFrames:
                // Nothing touches a frame's side edges, so filtering never picks up the neighbour.
                for (int frame = 0; frame < picture.frames; ++frame) {
                    // Both border columns must be fully transparent. With cells of 240, frame 1 is
                    // checked at x = 240 and x = 479.
                    EXPECT_EQ(ColumnAlpha(image, frame * cell), 0) << "frame " << frame;
                    EXPECT_EQ(ColumnAlpha(image, frame * cell + cell - 1), 0) << "frame " << frame;
                }
                break;
            case Layout::kOpaque:
                // Alpha is every fourth byte, starting at index 3. The fatal check stops at the
                // first bad pixel instead of reporting thousands.
                for (std::size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255);
                break;
            default:
                break;
        }
    }
}

TEST(WindowKitArt, SheetColumnsAreToldApart) {
    for (const Picture& picture : Kit()) {
        // A picture with one frame has nothing to compare with.
        if (picture.frames < 2) continue;
        SCOPED_TRACE(picture.file);
        const KS_IMAGE image = Load(picture.file);
        const int cell = image.width / picture.frames;
        std::vector<int> columns;
        // Button sheets leave the fourth column out of the pairwise check, so it may look just
        // like hover. The check box goes the other way and has all five columns compared.
        if (picture.layout == Layout::kButton) {
            // Normal, hover, pressed and disabled differ pairwise; the fourth is shown like hover and
            // differs from normal.
            columns = {0, 1, 2, 4};
            EXPECT_GT(Difference(image, 0, 3 * cell, cell), 1.0);
        } else {
            for (int frame = 0; frame < picture.frames; ++frame) columns.push_back(frame);
        }
        // Starting j after i takes each pair once and keeps a column from being compared with
        // itself, which would give 0 and fail. Four button columns make 6 pairs, eight animation
        // frames 28. The limit of 1.0 is a mean over the whole cell, so a few changed pixels in a
        // large cell are not enough.
        for (std::size_t i = 0; i < columns.size(); ++i)
            for (std::size_t j = i + 1; j < columns.size(); ++j)
                EXPECT_GT(Difference(image, columns[i] * cell, columns[j] * cell, cell), 1.0)
                    << "columns " << columns[i] << " and " << columns[j];
    }
}

TEST(WindowKitArt, CheckMarkColumnIsTheMarkAlone) {
    const KS_IMAGE image = Load("gui/checkbox.png");
    // Cells are 240 / 5 = 48 wide, so the mark's column starts at x = 144.
    const int cell = image.width / 5;
    // The mark covers less than the box does and leaves the box's corners clear.
    EXPECT_LT(VisiblePixels(image, 3 * cell, cell), VisiblePixels(image, 0, cell) / 2);
    // The same spot, middle of the cell and 6 pixels down, is read in both columns: x = 168 must
    // be empty in the mark's column, while x = 24 must be nearly solid in the normal one. That
    // shows the box itself is absent from the mark's column.
    EXPECT_EQ(Pixel(image, 3 * cell + cell / 2, 6)[3], 0);
    EXPECT_GT(Pixel(image, cell / 2, 6)[3], 200);
}

TEST(WindowKitArt, NineSlicePiecesRepeatWithoutSeams) {
    for (const char* panel : kPanels) {
        // All nine are loaded before anything is compared, since the seam checks need neighbouring
        // pieces together.
        KS_IMAGE pieces[3][3];
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col) {
                // File names count from 1, row first: row 0, column 2 of the first panel is
                // gui/panel_1_3.png.
                const std::string file = std::string("gui/") + panel + "_" + std::to_string(row + 1) + "_" +
                                         std::to_string(col + 1) + ".png";
                SCOPED_TRACE(file);
                pieces[row][col] = Load(file);
                // Fatal, because the loops below index neighbouring pieces with one shared set of
                // sizes.
                ASSERT_EQ(pieces[row][col].width, kPieceWidth[col]);
                ASSERT_EQ(pieces[row][col].height, kPieceHeight[row]);
            }
        SCOPED_TRACE(panel);
        // Compares all four bytes exactly. No tolerance is given, as even a small step would show
        // as a line once the piece repeats.
        auto same = [](const std::uint8_t* a, const std::uint8_t* b) { return std::equal(a, a + 4, b); };
        // Edges repeat along their length: every column of the top and bottom edges is the same,
        // every row of the side edges, and the centre is one colour.
        for (int row : {0, 2}) {
            // Once each column equals column 0, that column stands for the whole edge, and
            // comparing the corners with it alone is enough.
            const KS_IMAGE& edge = pieces[row][1];
            for (int y = 0; y < edge.height; ++y)
                for (int x = 1; x < edge.width; ++x) ASSERT_TRUE(same(Pixel(edge, x, y), Pixel(edge, 0, y)));
            // And they meet the corners without a step.
            for (int y = 0; y < edge.height; ++y) {
                // The left corner is met at its last column, x = 27, and the right corner at its
                // first, x = 0.
                EXPECT_TRUE(same(Pixel(pieces[row][0], kPieceWidth[0] - 1, y), Pixel(edge, 0, y))) << y;
                EXPECT_TRUE(same(Pixel(pieces[row][2], 0, y), Pixel(edge, 0, y))) << y;
            }
        }
        for (int col : {0, 2}) {
            // The same check turned by a quarter: row 0 stands for the whole side edge, met by the
            // last row of the upper corner, y = 27, and the first row of the lower one.
            const KS_IMAGE& edge = pieces[1][col];
            for (int y = 1; y < edge.height; ++y)
                for (int x = 0; x < edge.width; ++x) ASSERT_TRUE(same(Pixel(edge, x, y), Pixel(edge, x, 0)));
            for (int x = 0; x < edge.width; ++x) {
                EXPECT_TRUE(same(Pixel(pieces[0][col], x, kPieceHeight[0] - 1), Pixel(edge, x, 0))) << x;
                EXPECT_TRUE(same(Pixel(pieces[2][col], x, 0), Pixel(edge, x, 0))) << x;
            }
        }
        // The centre repeats both ways, so each pixel has to match the first one, and it must be
        // fully opaque.
        const KS_IMAGE& centre = pieces[1][1];
        for (int y = 0; y < centre.height; ++y)
            for (int x = 0; x < centre.width; ++x) {
                ASSERT_TRUE(same(Pixel(centre, x, y), Pixel(centre, 0, 0)));
                ASSERT_EQ(Pixel(centre, x, y)[3], 255);
            }
    }
}

TEST(WindowKitArt, FadeAndDimTexturesAreFlat) {
    const KS_IMAGE white = Load("gui/white.png");
    // Covers alpha as well as colour, so the picture is solid white.
    for (std::uint8_t value : white.rgba) EXPECT_EQ(value, 255);
    const KS_IMAGE dim = Load("gui/dim.png");
    for (int y = 0; y < dim.height; ++y)
        for (int x = 0; x < dim.width; ++x) {
            EXPECT_TRUE(std::equal(Pixel(dim, x, y), Pixel(dim, x, y) + 4, Pixel(dim, 0, 0)));
            EXPECT_EQ(Pixel(dim, x, y)[0], 0);
        }
    // Alpha must lie between 65 and 191, so the picture darkens what is behind it without hiding
    // it. One pixel is enough, as the loop has shown the others to be equal.
    EXPECT_GT(Pixel(dim, 0, 0)[3], 64);
    EXPECT_LT(Pixel(dim, 0, 0)[3], 192);
}

// The README's list and this test's list name the same pictures, and the folders hold no others.
TEST(WindowKitArt, ReadmeListsExactlyTheShippedPictures) {
    std::ifstream in(std::filesystem::path(KES_SOURCE_DIR) / "tools" / "art" / "README.md");
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    // Names before this heading do not count. The section runs to the end of the README, so
    // picture names in later parts count too.
    const std::size_t kit = readme.find("## The window kit");
    ASSERT_NE(kit, std::string::npos);

    std::set<std::string> listed;
    const std::string section = readme.substr(kit);
    // A slash is outside the character class, so a name written with its folder still yields the
    // bare file name. Names with capitals or hyphens are not picked up whole.
    const std::regex name(R"(\b([a-z0-9_]+\.png)\b)");
    // The iterator keeps pointers into section and name, so both must be named variables that
    // outlive the loop.
    for (auto it = std::sregex_iterator(section.begin(), section.end(), name); it != std::sregex_iterator();
         ++it)
        listed.insert((*it)[1].str());
    // The nine-slice pieces are named by pattern in the README.
    for (const char* panel : kPanels)
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= 3; ++col)
                listed.insert(std::string(panel) + "_" + std::to_string(row) + "_" + std::to_string(col) +
                              ".png");

    // Looks directly inside the two folders, not in subfolders, and keeps bare names. A name used
    // in both, such as logo.png, is one entry in each of the three sets.
    std::set<std::string> shipped;
    for (const char* folder : {"gui", "loading"})
        for (const auto& entry : std::filesystem::directory_iterator(ImageFolder() / folder))
            if (entry.path().extension() == ".png") shipped.insert(entry.path().filename().string());

    // What the other tests cover: the list from Kit() plus the nine pieces of each panel, which it
    // leaves out.
    std::set<std::string> tested;
    for (const Picture& picture : Kit())
        tested.insert(std::filesystem::path(picture.file).filename().string());
    for (const char* panel : kPanels)
        for (int row = 1; row <= 3; ++row)
            for (int col = 1; col <= 3; ++col)
                tested.insert(std::string(panel) + "_" + std::to_string(row) + "_" + std::to_string(col) +
                              ".png");

    // Both sets are held against the files on disk, so all three must agree. Adding or removing a
    // picture means changing the folder, the README and the list here together.
    EXPECT_EQ(listed, shipped);
    EXPECT_EQ(tested, shipped);
}

}  // namespace
