// Every level the game ships: found by walking the pack folders as the game does, solved from its
// clues, and compared byte for byte with what its source gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "support/png.h"
#include "thumbnail.h"
#include "tools/levels/level_sources.h"

namespace fs = std::filesystem;

namespace {

// The tests read the source tree the build passes in as KES_SOURCE_DIR, so they do not depend on
// the directory they are run from.
const fs::path kResources = fs::path(KES_SOURCE_DIR) / "Resources";
const fs::path kSources = fs::path(KES_SOURCE_DIR) / "tools/levels/sources";

std::string ReadFile(const fs::path& file) {
    std::string text;
    levels::ReadTextFile(file, text);
    return text;
}

// Pack folders as the pack store finds them: sub-folders of Resources named "pack..." or
// "tutorial...", in name order.
std::vector<fs::path> PackFolders() {
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(kResources)) {
        const std::string name = entry.path().filename().string();
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "pack1" passes, "mypack" does not.
        if (entry.is_directory() && (name.rfind("pack", 0) == 0 || name.rfind("tutorial", 0) == 0))
            folders.push_back(entry.path());
    }
    // directory_iterator gives no fixed order, and the growth test compares each pack with the one
    // before it. The order is by characters, not by number: "pack10" comes before "pack2".
    std::sort(folders.begin(), folders.end());
    return folders;
}

// The files of a pack folder's root, which the pack binds in name order to its level items.
std::vector<fs::path> RootFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    // The walk does not descend, and sub-folders are not regular files, so main/pages.xml and the
    // pack description stay out of the list.
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// BuildContent runs once, before the first test of the suite, and the tests share its result and
// only read it. A test that uses content_ must first assert built_; tests that look at nothing but
// the shipped files can do without it.
class ShippedLevels : public ::testing::Test {
protected:
    static void SetUpTestSuite() { built_ = levels::BuildContent(kSources, content_, errors_); }
    static levels::Content content_;
    static levels::Errors errors_;
    static bool built_;
};
levels::Content ShippedLevels::content_;
levels::Errors ShippedLevels::errors_;
bool ShippedLevels::built_ = false;

TEST_F(ShippedLevels, EveryLevelIsUniquelyLineSolvable) {
    const std::vector<fs::path> folders = PackFolders();
    // Without this, a wrong resource path would leave the loops with nothing to do and the test
    // would pass.
    ASSERT_FALSE(folders.empty());
    int checked = 0;
    for (const fs::path& folder : folders) {
        for (const fs::path& file : RootFiles(folder)) {
            nonogram::Picture picture;
            std::string error;
            ASSERT_TRUE(levels::ReadLevelPicture(ReadFile(file), picture, error)) << file << ": " << error;
            const nonogram::Analysis a = nonogram::Analyse(nonogram::CluesOf(picture));
            EXPECT_EQ(a.verdict, nonogram::Verdict::LineSolvable)
                << file << ": " << nonogram::VerdictText(a.verdict) << ", " << a.logic.grid.CountUnknown()
                << " cells left open by line logic";
            // The clues were taken from this same picture, so the grid reached by line logic has
            // to lead back to it cell for cell.
            EXPECT_TRUE(a.logic.grid.Matches(picture)) << file;
            ++checked;
        }
    }
    // Catches folders that exist but hold no level files.
    EXPECT_GT(checked, 0);
}

TEST_F(ShippedLevels, PackFoldersHoldOnlyTheirLevelsAndListThemAll) {
    // regex_match must cover the whole name, so "lvl01.xml.bak" fails. Two digits limit a pack to
    // lvl99.xml.
    static const std::regex level_file("lvl[0-9][0-9]\\.xml");
    ASSERT_TRUE(built_);
    for (const fs::path& folder : PackFolders()) {
        const std::vector<fs::path> files = RootFiles(folder);
        for (std::size_t i = 0; i < files.size(); ++i) {
            // A stray file would shift the binding of every later level.
            EXPECT_TRUE(std::regex_match(files[i].filename().string(), level_file)) << files[i];
            char expected[16];
            // Files are in name order, so index 0 must be lvl01.xml. If lvl03.xml is missing,
            // index 2 holds lvl04.xml, and that file and each one after it is reported.
            std::snprintf(expected, sizeof expected, "lvl%02d.xml", static_cast<int>(i + 1));
            EXPECT_EQ(files[i].filename().string(), expected) << "level files must be numbered without gaps";
        }
        pugi::xml_document pages;
        ASSERT_TRUE(pages.load_file((folder / "main/pages.xml").c_str())) << folder;
        std::size_t items = 0;
        // Comments and text between the items are nodes too, and would upset the count if they
        // were not filtered out.
        for (pugi::xml_node item : pages.document_element().children())
            if (item.type() == pugi::node_element) ++items;
        EXPECT_EQ(items, files.size()) << folder << ": every level file needs one item in pages.xml";

        pugi::xml_document pack;
        ASSERT_TRUE(pack.load_file((folder / "main" / content_.layout.pack_item).c_str())) << folder;
        EXPECT_TRUE(pack.document_element().child("property")) << folder;

        // The level screen's background the description names is shipped, a whole screen large.
        const std::string background = pack.document_element()
                                           .child("property")
                                           .find_child_by_attribute("param", "key", "background")
                                           .attribute("value")
                                           .as_string();
        // The value is a folder and a file name parted by the first blank, as in
        // "data/share/image/gui lock.png"; further blanks belong to the file name. pugixml returns
        // null handles for missing nodes and an empty string for a missing attribute, so a gap
        // anywhere in the chain above ends up here as npos.
        const std::size_t blank = background.find(' ');
        ASSERT_NE(blank, std::string::npos) << folder << ": background '" << background << "'";
        const fs::path picture =
            folder.parent_path() / background.substr(0, blank) / background.substr(blank + 1);
        int width = 0, height = 0;
        ASSERT_TRUE(kes_test::PngSize(picture, width, height)) << picture;
        EXPECT_EQ(width, 1024) << picture;
        EXPECT_EQ(height, 768) << picture;
    }
}

TEST_F(ShippedLevels, BoardsFitTheScreenBesideTheirClueStrips) {
    ASSERT_TRUE(built_);
    const levels::Layout& layout = content_.layout;
    for (const fs::path& folder : PackFolders()) {
        for (const fs::path& file : RootFiles(folder)) {
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file(file.c_str())) << file;
            const pugi::xml_node s = doc.document_element().child("settings");
            // The zeros matter: a missing attribute reads as an empty string, the extraction then
            // leaves its variables untouched, and the check below sees 0.
            int cw = 0, ch = 0, cols = 0, rows = 0, bc = 0, br = 0, sx = 0, sy = 0;
            float px = 0, py = 0;
            std::istringstream(s.attribute("elSize").as_string()) >> cw >> ch;
            std::istringstream(s.attribute("grid").as_string()) >> cols >> rows;
            std::istringstream(s.attribute("block").as_string()) >> bc >> br;
            std::istringstream(s.attribute("shiftBlock").as_string()) >> sx >> sy;
            std::istringstream(s.attribute("position").as_string()) >> px >> py;
            // Must come before the remainders and divisions below, which would otherwise divide by
            // zero.
            ASSERT_TRUE(cw > 0 && ch > 0 && bc > 0 && br > 0) << file;
            EXPECT_EQ(cols % bc, 0) << file << ": partial blocks are drawn wrongly";
            EXPECT_EQ(rows % br, 0) << file;
            // empty() on a pugixml attribute asks whether the attribute is absent, so bonuses=""
            // passes.
            EXPECT_FALSE(s.attribute("bonuses").empty()) << file;
            const int across = cols / bc, down = rows / br;
            // One shift comes off for each vertical block edge, and n blocks in a row have n + 1
            // of them. With 10 columns in blocks of 5, cells 30 wide and a shift of 2, across is 2
            // and the width is 300 - 3 * 2 = 294.
            const float width = float(across * cw * bc - (across + 1) * sx);
            const float height = float(down * ch * br - (down + 1) * sy);
            // The position is the centre of the board: a width of 294 at px 600 puts the left edge
            // at 453.
            const float left = px - width / 2, top = py - height / 2;
            const levels::Layout board = levels::LayoutForBoard(layout, cols, rows);
            EXPECT_EQ(cw, board.cell) << file;
            // Room for the ears is needed only to the left and above; on the right and at the
            // bottom the board itself may reach the edge of the screen.
            EXPECT_GE(left - board.ear_left, 0) << file;
            EXPECT_GE(top - board.ear_up, 0) << file;
            EXPECT_LE(left + width, layout.screen_width) << file;
            EXPECT_LE(top + height, layout.screen_height) << file;
        }
    }
}

TEST_F(ShippedLevels, FilesAgreeWithTheirSources) {
    // The lambda is evaluated only when the assertion fails, and needs no capture because errors_
    // is static.
    ASSERT_TRUE(built_) << [] {
        std::string s;
        for (const std::string& e : errors_) s += e + "\n";
        return s;
    }();
    // The comparison runs both ways: first every generated file must be shipped unchanged, then
    // every shipped pack folder and root file must have a source. The second half does not look
    // into sub-folders.
    for (const auto& [relative, text] : content_.files) {
        const fs::path file = kResources / relative;
        ASSERT_TRUE(fs::exists(file)) << relative << " is missing: run levelmaker";
        // Comparing inside EXPECT_TRUE keeps the full text of both files out of the failure
        // message.
        EXPECT_TRUE(ReadFile(file) == text) << relative << " differs from its source: run levelmaker";
    }
    std::set<std::string> source_folders;
    for (const levels::PackSource& pack : content_.packs) source_folders.insert(pack.folder);
    for (const fs::path& folder : PackFolders()) {
        const std::string name = folder.filename().string();
        EXPECT_TRUE(source_folders.count(name)) << name << " has no source";
        for (const fs::path& file : RootFiles(folder))
            EXPECT_TRUE(content_.files.count(name + "/" + file.filename().string()))
                << file << " has no source";
    }
}

// Every pack's tile in the pack list shows its own thumbnail, under the lock of a locked pack: the
// image its description names is shipped in that pack's folder and shows one of the pack's levels.
TEST_F(ShippedLevels, EveryPackTileShowsItsOwnThumbnail) {
    ASSERT_TRUE(built_);
    std::set<std::string> thumbnails;
    for (const fs::path& folder : PackFolders()) {
        const std::string name = folder.filename().string();
        pugi::xml_document pack;
        ASSERT_TRUE(pack.load_file((folder / "main" / content_.layout.pack_item).c_str())) << folder;
        // The images of the tile in drawing order, and the first that comes from the pack's folder.
        std::vector<std::string> images;
        for (const pugi::xpath_node& node : pack.document_element().child("GUI").select_nodes(".//IMAGE"))
            images.push_back(node.node().attribute("TEXTURE").as_string());
        // The slash keeps "pack1" from accepting an image out of "pack10/".
        const auto own = std::find_if(images.begin(), images.end(),
                                      [&](const std::string& id) { return id.rfind(name + "/", 0) == 0; });
        ASSERT_NE(own, images.end()) << name << ": the tile shows no picture of its own";
        // For a tile without a lock, find returns end(), which lies after the thumbnail, so the
        // order check below passes for it too.
        const auto lock = std::find(images.begin(), images.end(), "data/share/image/gui lock.png");
        EXPECT_LT(own, lock) << name << ": the lock must be drawn over the thumbnail";

        const std::size_t blank = own->find(' ');
        ASSERT_NE(blank, std::string::npos) << *own;
        const fs::path file = kResources / own->substr(0, blank) / own->substr(blank + 1);
        const std::string bytes = ReadFile(file);
        levels_test::Decoded image;
        ASSERT_TRUE(levels_test::DecodePng(bytes, image)) << file;
        EXPECT_EQ(image.width, levels::kIconSize) << file;
        EXPECT_EQ(image.height, levels::kIconSize) << file;
        // The set holds the bytes of the files, so a copy under another name is still caught.
        EXPECT_TRUE(thumbnails.insert(bytes).second) << file << " is the same picture as another pack's";

        // It shows the answer of one of the pack's own levels.
        bool shown = false;
        for (const fs::path& level : RootFiles(folder)) {
            nonogram::Picture picture;
            std::string error, why;
            ASSERT_TRUE(levels::ReadLevelPicture(ReadFile(level), picture, error)) << level << ": " << error;
            // One match is enough. After it ShowsPicture is no longer called, but the remaining
            // levels are still read and must parse.
            shown = shown || levels_test::ShowsPicture(image, picture, why);
        }
        EXPECT_TRUE(shown) << file << " shows none of the pack's levels";
    }
}

// Read from the shipped files: ordinary packs hold at least 12 levels played easiest first, their
// boards grow from pack to pack, and the tutorial keeps to small boards.
TEST_F(ShippedLevels, PacksGrowFromSmallBoardsToLargeOnes) {
    int ordinary = 0, tutorial = 0;
    std::set<int> sizes;
    // Lives across packs, while previous_difficulty starts again at 0 in each one: difficulty has
    // to rise only within a pack.
    int previous_largest = 0;
    for (const fs::path& folder : PackFolders()) {
        const bool is_tutorial = folder.filename().string().rfind("tutorial", 0) == 0;
        int largest = 0;
        double previous_difficulty = 0;
        const std::vector<fs::path> files = RootFiles(folder);
        for (const fs::path& file : files) {
            nonogram::Picture picture;
            std::string error;
            ASSERT_TRUE(levels::ReadLevelPicture(ReadFile(file), picture, error)) << file << ": " << error;
            largest = std::max(largest, picture.width * picture.height);
            if (is_tutorial) {
                // The limit is on area: 10 by 10 just passes, 15 by 10 does not. Tutorial levels
                // then skip the width and difficulty records.
                EXPECT_LE(picture.width * picture.height, 100) << file;
                continue;
            }
            sizes.insert(picture.width);
            const double difficulty =
                nonogram::Difficulty(nonogram::SolveByLines(nonogram::CluesOf(picture)));
            // Equal difficulty is allowed, so levels of the same rating may follow each other.
            EXPECT_LE(previous_difficulty, difficulty) << file << " is easier than the level before it";
            previous_difficulty = difficulty;
        }
        // Leaves before previous_largest is touched, so tutorial boards never count in the
        // comparison between ordinary packs.
        if (is_tutorial) {
            ++tutorial;
            continue;
        }
        ++ordinary;
        EXPECT_GE(files.size(), 12u) << folder;
        EXPECT_GE(largest, previous_largest) << folder << " has smaller boards than the pack before";
        previous_largest = largest;
    }
    EXPECT_GE(ordinary, 8);
    EXPECT_GE(tutorial, 1);
    // An exact match: a width no ordinary pack uses fails as much as an extra one. Only widths are
    // collected, so a board 20 wide and 15 high counts as 20.
    EXPECT_EQ(sizes, (std::set<int>{5, 10, 15, 20}));
}

}  // namespace
