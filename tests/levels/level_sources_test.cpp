/*
 * Tests the step that turns a layout file and pack sources into the game's level, page, pack and
 * thumbnail files. The fixture writes the sources into a temporary folder and runs BuildContent
 * over it; a test then looks either at the collected error messages or at the generated files,
 * parsed again as XML or PNG. Refusals are matched by a piece of the message, with file name and
 * line where these matter. The last tests call the thumbnail writer and the level reader directly,
 * without a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include <pugixml.hpp>

#include "thumbnail.h"
#include "tools/levels/level_sources.h"

namespace fs = std::filesystem;

namespace {

// The layout that each fixture test starts from. Tests change it by appending lines, and a later
// line for the same key replaces the earlier one. As it stands, a clue strip of 160 with clues 16
// apart holds 10 of them.
const char* kLayout =
    "screen 1024 768\n"
    "cell 26\n"
    "block 5\n"
    "block_shift -4\n"
    "ear_left 160\n"
    "ear_up 160\n"
    "clue_interval_left 16\n"
    "clue_interval_up 16\n"
    "area 200 0 1024 768\n"
    "min_grid 5\n"
    "max_grid 20\n"
    "bonus_cells 40\n"
    "block_texture data/share/gameplay block.png\n"
    "selection_yes_texture data/share/gameplay selection_yes.png\n"
    "selection_no_texture data/share/gameplay selection_no.png\n"
    "pack_item pack.xml\n"
    "background image background.png\n"
    "icon image icon.png\n"
    "pack_gui <IMAGE ID=\"0\" TEXTURE=\"{icon}\"/>\n"
    "pages cols 4\n"
    "pages rows 3\n"
    "level_item_size 128 128\n"
    "level_property gui_open 1\n"
    "pack_item_size 240 300\n"
    "pack_property gui_open 1\n";

// Sixteen filled cells, fewer than the 40 of bonus_cells. Line logic solves it, but it rates
// harder than the bars below, which the ordering and thumbnail tests depend on.
const char* kHeart =
    ".#.#.\n"
    "#####\n"
    "#####\n"
    ".###.\n"
    "..#..\n";

// Ten picture cells in five full rows: read off in one pass.
const char* kBars =
    "#####\n"
    ".....\n"
    "#####\n"
    ".....\n"
    "#####\n";

// Each row and column has the single clue 1, so any arrangement with one cell per row and column
// fits, 5! = 120 in all, and line logic cannot open even one of the 25 cells.
const char* kDiagonal =
    "#....\n"
    ".#...\n"
    "..#..\n"
    "...#.\n"
    "....#\n";

// Owns one source folder per test, which already holds a valid layout.txt but no pack, so a test
// adds its packs before it calls Build.
class SourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number in the folder name keeps test processes that run at the same time out
        // of each other's files.
        dir_ = fs::temp_directory_path() / ("level_sources_test_" + std::to_string(std::random_device{}()));
        fs::create_directories(dir_);
        Write("layout.txt", kLayout);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Replaces a file that already exists, which lets a test swap the layout or run several cases
    // through one pack file.
    void Write(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }

    static std::string Pack(const std::string& folder, const std::string& type, const std::string& levels) {
        return "pack " + folder + "\ntitle A Pack\ntype " + type +
               "\nis_lock 1\nprice 300\ncondition_to_pass 20\n\n" + levels;
    }

    // With the default budget of 0 the solver stops where line logic stalls; a test that wants
    // several answers told apart from a guess passes a real budget.
    bool Build(levels::Content& content, levels::Errors& errors, long search_budget = 0) {
        return levels::BuildContent(dir_, content, errors, search_budget);
    }

    std::string AllErrors(const levels::Errors& errors) {
        std::string s;
        for (const std::string& e : errors) s += e + "\n";
        return s;
    }

    fs::path dir_;
};

TEST_F(SourcesTest, ReadsLevelsWithNamesTitlesAndPictureLines) {
    Write("pack01.txt",
          Pack("pack01", "ordinary", "; a comment\nlevel heart Big Heart\n" + std::string(kHeart)));
    levels::Content content;
    levels::Errors errors;
    ASSERT_TRUE(Build(content, errors)) << AllErrors(errors);
    ASSERT_EQ(content.packs.size(), 1u);
    const levels::PackSource& pack = content.packs[0];
    EXPECT_EQ(pack.folder, "pack01");
    EXPECT_FALSE(pack.tutorial);
    EXPECT_EQ(pack.is_lock, 1);
    EXPECT_EQ(pack.price, 300);
    EXPECT_EQ(pack.condition_to_pass, 20);
    ASSERT_EQ(pack.levels.size(), 1u);
    EXPECT_EQ(pack.levels[0].name, "heart");
    EXPECT_EQ(pack.levels[0].title, "Big Heart");
    EXPECT_EQ(pack.levels[0].line, 9);
    EXPECT_EQ(pack.levels[0].first_row, 10);
    EXPECT_EQ(pack.levels[0].picture.width, 5);
    EXPECT_TRUE(pack.levels[0].picture.At(1, 0));
    EXPECT_FALSE(pack.levels[0].picture.At(0, 0));
}

struct RefusalCase {
    const char* what;
    std::string levels;
    std::string expected;  // a piece of the message
};

TEST_F(SourcesTest, RefusesBrokenPicturesNamingLevelAndLine) {
    const std::string head = "pack pack01\ntitle T\ntype ordinary\n\n";  // the first level is on line 5
    const std::vector<RefusalCase> cases = {
        {"ragged row", "level bad Bad\n#####\n####\n#####\n#####\n#####\n",
         "pack01.txt:7: level 'bad': row 1"},
        {"grid not in blocks", "level bad Bad\n######\n######\n######\n######\n######\n",
         "pack01.txt:5: pack01 level 'bad': grid 6x5"},
        {"too large",
         "level bad Bad\n" +
             [] {
                 std::string s;
                 for (int i = 0; i < 25; ++i) s += std::string(25, '#') + "\n";
                 return s;
             }(),
         "grid 25x25"},
        {"no picture cell", "level bad Bad\n.....\n.....\n.....\n.....\n.....\n",
         "'bad': the picture has no picture cell"},
        {"two answers", "level bad Bad\n" + std::string(kDiagonal),
         "pack01.txt:5: pack01 level 'bad': not uniquely line-solvable (line logic stalls); line logic "
         "leaves "
         "25 cells open, first at row 0 column 0"},
        {"no title", "level bad\n" + std::string(kHeart), "level 'bad' has no title"},
        {"name with an underscore", "level bad_name Bad\n" + std::string(kHeart),
         "must be lower-case letters and digits"},
        {"no rows", "level bad Bad\n\n", "has no picture rows"},
    };
    // Content and errors are new for each case, so a message left from an earlier one cannot
    // satisfy a later check.
    for (const RefusalCase& c : cases) {
        Write("pack01.txt", head + c.levels);
        levels::Content content;
        levels::Errors errors;
        EXPECT_FALSE(Build(content, errors)) << c.what;
        EXPECT_NE(AllErrors(errors).find(c.expected), std::string::npos) << c.what << "\n"
                                                                         << AllErrors(errors);
    }
}

// Asked for, the search tells a picture with one answer that needs guessing from one with several.
TEST_F(SourcesTest, TheSearchTellsAGuessFromSeveralAnswers) {
    // Rows 1 1 / 2 over one cell per column has one answer, which line logic cannot reach.
    Write("pack01.txt", Pack("pack01", "ordinary",
                             "level guess Guess\n#..#.\n.##..\n.....\n.....\n.....\n\nlevel two Two\n" +
                                 std::string(kDiagonal)));
    levels::Content content;
    levels::Errors errors;
    // Without the budget both pictures would get the same text, "line logic stalls". In the first,
    // the run of 2 must leave two columns that do not touch for the row above, which only columns
    // 1 and 2 do.
    EXPECT_FALSE(Build(content, errors, nonogram::kSearchBudget));
    EXPECT_NE(AllErrors(errors).find("'guess': not uniquely line-solvable (unique but not line-solvable)"),
              std::string::npos)
        << AllErrors(errors);
    EXPECT_NE(
        AllErrors(errors).find("'two': not uniquely line-solvable (several answers); line logic leaves 25 "
                               "cells open, first at row 0 column 0"),
        std::string::npos)
        << AllErrors(errors);
    EXPECT_NE(AllErrors(errors).find("another answer differs at"), std::string::npos) << AllErrors(errors);
}

// A syntax error in one picture used to hide the other pictures' problems and to add a false "no
// pack sources"; a picture that breaks a rule still has its solvability told.
TEST_F(SourcesTest, EveryProblemOfEveryPictureIsTold) {
    std::string layout = kLayout;
    layout += "clue_interval_left 60\n";  // 160 / 60: two clues a row
    Write("layout.txt", layout);
    // Four pictures, one of each kind: a syntax error, an ambiguous one, one that breaks two rules
    // at once, and a good one that must not be mentioned.
    Write("pack01.txt", Pack("pack01", "ordinary",
                             "level ragged Ragged\n#####\n####\n#####\n#####\n#####\n\n"
                             "level diagonal Diagonal\n" +
                                 std::string(kDiagonal) +
                                 "\nlevel dots Dots\n#.#.#\n.....\n.....\n.#...\n...#.\n\n"
                                 "level heart Heart\n" +
                                 kHeart));
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    const std::string all = AllErrors(errors);
    EXPECT_NE(all.find("level 'ragged': row 1"), std::string::npos) << all;
    EXPECT_NE(all.find("'diagonal': not uniquely line-solvable (line logic stalls)"), std::string::npos)
        << all;
    EXPECT_NE(all.find("'dots': row 0 has 3 clues, the clue strip holds 2"), std::string::npos) << all;
    // The second fault of this picture: its top row is settled, but the cells in columns 1 and 3
    // can trade places between rows 3 and 4 without changing a clue.
    EXPECT_NE(all.find("'dots': not uniquely line-solvable"), std::string::npos) << all;
    EXPECT_EQ(all.find("'heart'"), std::string::npos) << all;
    // The pack file was found, even though one of its levels could not be read, so this message
    // would be untrue.
    EXPECT_EQ(all.find("no pack sources"), std::string::npos) << all;
}

// The folder holds only layout.txt here. Building nothing counts as a failure, not as an empty
// success.
TEST_F(SourcesTest, NoPackSourceIsAProblem) {
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    EXPECT_NE(AllErrors(errors).find("no pack sources"), std::string::npos) << AllErrors(errors);
}

TEST_F(SourcesTest, RefusesMoreCluesThanTheStripHolds) {
    std::string layout = kLayout;
    layout += "clue_interval_left 60\n";  // 160 / 60: two clues a row
    Write("layout.txt", layout);
    Write("pack01.txt", Pack("pack01", "ordinary", "level dots Dots\n#.#.#\n#####\n#####\n#####\n#####\n"));
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    EXPECT_NE(AllErrors(errors).find(
                  "pack01.txt:9: pack01 level 'dots': row 0 has 3 clues, the clue strip holds 2"),
              std::string::npos)
        << AllErrors(errors);
}

TEST_F(SourcesTest, RefusesBadPackNamesAndDuplicateLevels) {
    // The folder name under test is the one on the "pack" line; the file is pack01.txt throughout.
    // Folder name and type must agree about tutorials in both directions: tutorial1 may not be
    // ordinary, and pack01 may not be a tutorial.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {Pack("pack_1", "ordinary", "level a A\n" + std::string(kHeart)), "the folder name must begin"},
        {Pack("images", "ordinary", "level a A\n" + std::string(kHeart)), "the folder name must begin"},
        {Pack("tutorial1", "ordinary", "level a A\n" + std::string(kHeart)), "is a tutorial pack"},
        {Pack("pack01", "tutorial", "level a A\n" + std::string(kHeart)), "is a tutorial pack"},
        {Pack("pack01", "special", "level a A\n" + std::string(kHeart)), "'type' must be"},
        {Pack("pack01", "ordinary", ""), "a pack holds 1 to 99 levels"},
    };
    for (const auto& [text, expected] : cases) {
        Write("pack01.txt", text);
        levels::Content content;
        levels::Errors errors;
        EXPECT_FALSE(Build(content, errors)) << expected;
        EXPECT_NE(AllErrors(errors).find(expected), std::string::npos) << AllErrors(errors);
    }

    Write("pack01.txt", Pack("pack01", "ordinary", "level heart Heart\n" + std::string(kHeart)));
    Write("pack02.txt", Pack("pack02", "ordinary", "\nlevel heart Heart\n" + std::string(kHeart)));
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    EXPECT_NE(AllErrors(errors).find("pack02.txt:9: level name 'heart' is already used at"),
              std::string::npos)
        << AllErrors(errors);
}

TEST_F(SourcesTest, LevelFileHoldsTheBoardAsTheGameLaysItOut) {
    // With the 5x5 heart, the full 20x20 board covers both ends of the range that min_grid and
    // max_grid allow.
    std::string big = "level big Big\n";
    for (int y = 0; y < 20; ++y) big += std::string(20, '#') + "\n";
    Write("pack01.txt", Pack("pack01", "ordinary", "level heart Heart\n" + std::string(kHeart) + "\n" + big));
    levels::Content content;
    levels::Errors errors;
    ASSERT_TRUE(Build(content, errors)) << AllErrors(errors);

    for (const levels::BuiltLevel& level : content.built[0].levels) {
        const std::string& text = content.files.at("pack01/" + level.file_name);
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(text.c_str()));
        const pugi::xml_node settings = doc.document_element().child("settings");
        int cw, ch, cols, rows, bc, br, sx, sy;
        float px, py;
        // These attributes hold two numbers separated by a space, which the streams split.
        std::istringstream(settings.attribute("elSize").as_string()) >> cw >> ch;
        std::istringstream(settings.attribute("grid").as_string()) >> cols >> rows;
        std::istringstream(settings.attribute("block").as_string()) >> bc >> br;
        std::istringstream(settings.attribute("shiftBlock").as_string()) >> sx >> sy;
        std::istringstream(settings.attribute("position").as_string()) >> px >> py;
        EXPECT_EQ(cols, level.source->picture.width);
        EXPECT_EQ(settings.attribute("bonuses").as_int(-1), level.bonuses);
        for (const char* sprite : {"block", "selection_yes", "selection_no"})
            EXPECT_FALSE(settings.child(sprite).attribute("TEXTURE").empty()) << sprite;

        // The board as the game derives it: whole blocks, one gap before each block and after
        // the last; the clue strips above and to the left must stay on the screen.
        const int across = (cols + bc - 1) / bc, down = (rows + br - 1) / br;
        // The shift is negative, so subtracting it adds the gaps. The 20-cell board has 4 blocks:
        // 4 * 26 * 5 + 5 * 4 = 540. The heart has one: 130 + 2 * 4 = 138.
        const int width = across * cw * bc - (across + 1) * sx;
        const int height = down * ch * br - (down + 1) * sy;
        // The stored position is the centre of the board, so half its size leads to the top left
        // corner.
        const float left = px - width * 0.5f, top = py - height * 0.5f;
        // The 160 is the clue strip, and the limits are the "area" line of the layout. Even the
        // largest board fits: 540 + 160 = 700, within a width of 824 and a height of 768.
        EXPECT_GE(left - 160, 200);
        EXPECT_GE(top - 160, 0);
        EXPECT_LE(left + width, 1024);
        EXPECT_LE(top + height, 768);

        // Reads the cells back from the generated file, which proves that writer and reader agree
        // on the cell types and their order.
        nonogram::Picture read;
        std::string error;
        ASSERT_TRUE(levels::ReadLevelPicture(text, read, error)) << error;
        EXPECT_EQ(read.cells, level.source->picture.cells);
    }
    // Both numbers fit one bonus plus one for each full 40 cells: 16 / 40 gives 0 and 400 / 40
    // gives 10.
    for (const levels::BuiltLevel& level : content.built[0].levels)
        EXPECT_EQ(level.bonuses, level.source->name == "heart" ? 1 : 1 + 10);  // 16 or 400 picture cells
}

// Smaller boards are drawn with larger cells: the "board" size that holds a level's longer side
// gives its cell size, strips and clue intervals, and the sprites drawn for that cell size.
TEST_F(SourcesTest, ABoardSizeGivesItsLevelsTheirCellSizeStripsAndPictures) {
    std::string layout = kLayout;
    // After the side and the cell size come two strip sizes and two clue intervals, six numbers in
    // all.
    layout += "board 5 56 128 128 34 34\nboard 10 40 150 150 26 26\n";
    Write("layout.txt", layout);
    std::string ten = "level ten Ten\n";
    // Odd rows are full and even rows lack their last cell, so the last column reads 1 1 1 1 1.
    // Those five clues just fit the strip of this board size: 150 / 26 is 5 in whole numbers.
    for (int y = 0; y < 10; ++y) ten += y % 2 ? "##########\n" : "#########.\n";
    std::string fifteen = "level fifteen Fifteen\n";
    for (int y = 0; y < 15; ++y) fifteen += std::string(15, '#') + "\n";
    Write("pack01.txt", Pack("pack01", "ordinary",
                             "level heart Heart\n" + std::string(kHeart) + "\n" + ten + "\n" + fifteen));
    levels::Content content;
    levels::Errors errors;
    ASSERT_TRUE(Build(content, errors)) << AllErrors(errors);
    // The sprite size follows from the cell size, for example 5 * 56 + 2 * 4 = 288 and 5 * 26 + 2
    // * 4 = 138. Textures of a board size carry the cell size in their name; the plain cell keeps
    // the name from the layout.
    struct Case {
        const char* name;
        const char* elSize;
        const char* block;  // the block sprite's texture
        int blockSize;      // its size: five cells and the 4-pixel gap on each side
    } const cases[] = {
        {"heart", "56 56", "data/share/gameplay block_56.png", 288},
        {"ten", "40 40", "data/share/gameplay block_40.png", 208},
        {"fifteen", "26 26", "data/share/gameplay block.png", 138},  // no size of its own: the plain cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Looked up by name, because an ordinary pack is sorted by difficulty and its built order
        // need not be the order of the source.
        const auto built =
            std::find_if(content.built[0].levels.begin(), content.built[0].levels.end(),
                         [&](const levels::BuiltLevel& l) { return l.source->name == c.name; });
        ASSERT_NE(built, content.built[0].levels.end());
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(content.files.at("pack01/" + built->file_name).c_str()));
        const pugi::xml_node settings = doc.document_element().child("settings");
        EXPECT_STREQ(settings.attribute("elSize").as_string(), c.elSize);
        EXPECT_STREQ(settings.child("block").attribute("TEXTURE").as_string(), c.block);
        const std::string size = std::to_string(c.blockSize);
        EXPECT_EQ(std::string(settings.child("block").child_value("SIZE")), size + " " + size);
        const std::string cell = std::string(c.elSize);
        EXPECT_EQ(std::string(settings.child("selection_yes").child_value("SIZE")), cell);
    }
    // Asks for the derived layout directly: strips, intervals and texture names must change
    // together with the cell size.
    const levels::Layout five = levels::LayoutForBoard(content.layout, 5, 5);
    EXPECT_EQ(five.ear_left, 128);
    EXPECT_EQ(five.clue_interval_up, 34);
    EXPECT_EQ(five.selection_no_texture, "data/share/gameplay selection_no_56.png");
    EXPECT_EQ(levels::LayoutForBoard(content.layout, 10, 5).cell, 40);  // by the longer side
}

TEST_F(SourcesTest, RefusesABoardLineWithoutAllItsNumbers) {
    std::string layout = kLayout;
    // Only four of the six numbers are given. The line must be refused, not completed with values
    // from the plain layout.
    layout += "board 5 56 128 128\n";
    Write("layout.txt", layout);
    Write("pack01.txt", Pack("pack01", "ordinary", "level heart Heart\n" + std::string(kHeart)));
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    EXPECT_NE(AllErrors(errors).find("'board' needs a side, a cell size"), std::string::npos)
        << AllErrors(errors);
}

TEST_F(SourcesTest, OrdinaryPacksPlayEasiestFirstTutorialsKeepTheirOrder) {
    // The harder heart is written first, so the ordinary pack has to swap the two, while the
    // tutorial shows that its order is left alone. The tutorial's levels get other names because a
    // name may be used only once across packs.
    const std::string levels = "level heart Heart\n" + std::string(kHeart) + "\nlevel bars Bars\n" + kBars;
    Write("pack01.txt", Pack("pack01", "ordinary", levels));
    Write("tutorial1.txt",
          Pack("tutorial1", "tutorial",
               "level heart2 Heart\n" + std::string(kHeart) + "\nlevel bars2 Bars\n" + kBars));
    levels::Content content;
    levels::Errors errors;
    ASSERT_TRUE(Build(content, errors)) << AllErrors(errors);
    ASSERT_EQ(content.built.size(), 2u);
    const levels::BuiltPack& ordinary = content.built[0];
    const levels::BuiltPack& tutorial = content.built[1];
    EXPECT_EQ(ordinary.levels[0].source->name, "bars");
    // Files are numbered after sorting: bars stands second in the source but becomes lvl01.xml.
    EXPECT_EQ(ordinary.levels[0].file_name, "lvl01.xml");
    EXPECT_EQ(ordinary.levels[1].source->name, "heart");
    EXPECT_LE(ordinary.levels[0].difficulty, ordinary.levels[1].difficulty);
    EXPECT_EQ(tutorial.levels[0].source->name, "heart2");
    // The heart earns one bonus in an ordinary pack; in a tutorial it has none.
    EXPECT_EQ(tutorial.levels[0].bonuses, 0);
    EXPECT_EQ(tutorial.levels[1].file_name, "lvl02.xml");
}

TEST_F(SourcesTest, OutputIsTheSameBytesEveryTimeAndListsEveryLevel) {
    Write("pack01.txt", Pack("pack01", "ordinary",
                             "level heart Heart\n" + std::string(kHeart) + "\nlevel bars Bars\n" + kBars));
    // Two separate results from the same sources. Comparing their file maps covers the paths as
    // well as the bytes, so anything random or time-dependent in the output would show up here.
    levels::Content first, second;
    levels::Errors errors;
    ASSERT_TRUE(Build(first, errors)) << AllErrors(errors);
    ASSERT_TRUE(Build(second, errors)) << AllErrors(errors);
    EXPECT_EQ(first.files, second.files);
    EXPECT_EQ(first.files.size(), 5u);  // two levels, pages.xml, pack.xml and the thumbnail

    pugi::xml_document pages;
    ASSERT_TRUE(pages.load_string(first.files.at("pack01/main/pages.xml").c_str()));
    int items = 0;
    for (pugi::xml_node item : pages.document_element().children("level")) {
        ++items;
        EXPECT_STREQ(item.attribute("size").as_string(), "128 128");
        EXPECT_TRUE(item.child("property").find_child_by_attribute("param", "key", "title"));
    }
    EXPECT_EQ(items, 2);
    EXPECT_EQ(pages.document_element().attribute("cols").as_int(), 4);

    pugi::xml_document pack;
    ASSERT_TRUE(pack.load_string(first.files.at("pack01/main/pack.xml").c_str()));
    const pugi::xml_node props = pack.document_element().child("property");
    // A missing key gives an empty string and no crash, since pugixml lets attributes be read from
    // a null node; the comparison then fails with a readable message.
    auto value = [&](const char* key) {
        return std::string(props.find_child_by_attribute("param", "key", key).attribute("value").as_string());
    };
    EXPECT_EQ(value("is_lock"), "1");
    EXPECT_EQ(value("price"), "300");
    EXPECT_EQ(value("condition_to_pass"), "20");
    EXPECT_EQ(value("background"), "pack01/image background.png");
    // The pack file holds a text key made from the folder name, not the title "A Pack" from the
    // source.
    EXPECT_EQ(value("title"), "pack_txt_pack01");
    // The pack's name comes from its folder; a description must never set it.
    EXPECT_FALSE(props.find_child_by_attribute("param", "key", "name"));
}

// The thumbnail shows the answer of the level the source names, else of the last one played; the
// pack's widgets name it by its resource id.
TEST_F(SourcesTest, ThePackThumbnailShowsTheNamedLevelOrTheLastOne) {
    const std::string levels = "level heart Heart\n" + std::string(kHeart) + "\nlevel bars Bars\n" + kBars;
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"", kHeart},  // the heart is harder than the bars, so it is played last
        {"icon bars\n", kBars},
        {"icon heart\n", kHeart},
    };
    for (const auto& [line, expected] : cases) {
        // The optional "icon" line is put in front of the whole pack header. An empty one leaves
        // the choice to the builder, which takes the last level in playing order, not in source
        // order.
        Write("pack01.txt", line + Pack("pack01", "ordinary", levels));
        levels::Content content;
        levels::Errors errors;
        ASSERT_TRUE(Build(content, errors)) << AllErrors(errors);
        ASSERT_TRUE(content.files.count("pack01/image/icon.png")) << line;
        levels_test::Decoded image;
        ASSERT_TRUE(levels_test::DecodePng(content.files.at("pack01/image/icon.png"), image)) << line;
        EXPECT_EQ(image.width, levels::kIconSize);
        EXPECT_EQ(image.height, levels::kIconSize);
        nonogram::Picture picture{5, 5, {}};
        // The line breaks are skipped, which leaves the 25 cells row by row, as Picture stores
        // them.
        for (const char* c = expected; *c; ++c)
            if (*c != '\n') picture.cells.push_back(*c == '#');
        std::string why;
        EXPECT_TRUE(levels_test::ShowsPicture(image, picture, why)) << line << why;
        EXPECT_NE(content.files.at("pack01/main/pack.xml").find("TEXTURE=\"pack01/image icon.png\""),
                  std::string::npos);
    }

    // An icon name that matches no level fails the build and does not fall back to the last level.
    Write("pack01.txt", "icon owl\n" + Pack("pack01", "ordinary", levels));
    levels::Content content;
    levels::Errors errors;
    EXPECT_FALSE(Build(content, errors));
    EXPECT_NE(AllErrors(errors).find("'icon' names no level of this pack: 'owl'"), std::string::npos)
        << AllErrors(errors);
}

// A board that is not square sits in the middle of the thumbnail, and every cell keeps its place.
TEST(PackIconPng, CentresABoardThatIsNotSquare) {
    nonogram::Picture picture{10, 5, {}};
    // Fills the cells whose column and row leave the same remainder when divided by 3: columns 0,
    // 3, 6 and 9 in row 0, then 1, 4 and 7 in row 1. As each row differs from its neighbours, a
    // board drawn one cell off or mirrored would not match.
    for (int i = 0; i < 50; ++i) picture.cells.push_back((i * 7 + i / 10) % 3 == 0);
    levels_test::Decoded image;
    ASSERT_TRUE(levels_test::DecodePng(levels::PackIconPng(picture), image));
    std::string why;
    EXPECT_TRUE(levels_test::ShowsPicture(image, picture, why)) << why;
    // The rows above and below the board are plain paper, with no cells drawn.
    const std::uint8_t* above = &image.rgba[(static_cast<std::size_t>(12) * image.width + 37) * 4];
    // A pixel takes four bytes, so its offset is (row * width + column) * 4. Rows 12 and 62 are
    // equally far from row 37, one on each side of the board, and must have the same colour.
    const std::uint8_t* below = &image.rgba[(static_cast<std::size_t>(62) * image.width + 37) * 4];
    EXPECT_EQ(std::vector<std::uint8_t>(above, above + 4), std::vector<std::uint8_t>(below, below + 4));
    // The fourth byte is alpha: the paper is opaque, not a transparent border.
    EXPECT_EQ(above[3], 255);
}

// The number of cells must equal width times height, so one cell is refused for a 2x1 grid. A cell
// without a type attribute counts as type 0 and is refused too. In the accepted file, type 100
// reads as a filled cell and 101 as an empty one.
TEST(ReadLevelPicture, RejectsFilesTheGameCouldNotPlay) {
    nonogram::Picture p;
    std::string error;
    EXPECT_FALSE(levels::ReadLevelPicture(
        "<level><settings grid=\"2 1\"/><gElements><c type=\"100\"/></gElements></level>", p, error));
    EXPECT_NE(error.find("1 cells for a 2x1 grid"), std::string::npos);
    EXPECT_FALSE(levels::ReadLevelPicture(
        "<level><settings grid=\"2 1\"/><gElements><c type=\"100\"/><c/></gElements></level>", p, error));
    EXPECT_NE(error.find("has type 0"), std::string::npos);
    EXPECT_TRUE(levels::ReadLevelPicture(
        "<level><settings grid=\"2 1\"/><gElements><c type=\"100\"/><c type=\"101\"/></gElements></level>", p,
        error));
    EXPECT_EQ(p.cells, (std::vector<bool>{true, false}));
}

}  // namespace
