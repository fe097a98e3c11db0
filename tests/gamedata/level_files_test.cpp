// Level and trophy files with values the game cannot mean are refused with the file and the reason;
// the rest of the pack keeps its places, and only level files bind to levels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/message_box.h"
#include "engine/platform/main_thread.h"
#include "game/data/application.h"
#include "game/data/level_file.h"
#include "game/data/pack.h"
#include "game/data/trophy.h"
#include "pack_fixture.h"

namespace {

using gamedata_test::WriteResource;

// A reference, not a copy, so boxes captured after this line runs still show up here. The list is
// shared by the tests in this file: one that loads several packs in a loop empties it before each,
// or the counts of boxes would add up.
std::vector<std::string>& g_Boxes = gamedata_test::CapturedBoxes();

// A 2 by 2 level; `settings` and `cells` replace the defaults when given.
std::string Level(const std::string& settings = "", const std::string& cells = "") {
    // An empty argument stands for the default, so neither part can be left out of the level
    // through this function. The cases without settings, without cells or without a selection tile
    // spell their XML out instead.
    const std::string attributes = settings.empty()
                                       ? "elSize=\"26 26\" grid=\"2 2\" block=\"5 5\" shiftBlock=\"-4 -4\" "
                                         "position=\"512 384\" bonuses=\"1\""
                                       : settings;
    // Type 100 is a picture cell and 101 an empty one, row by row, so the default level has its
    // picture on one diagonal. The count must match the grid, here 2 * 2 = 4 cells.
    const std::string elements =
        cells.empty() ? "<c type=\"100\"/><c type=\"101\"/><c type=\"101\"/><c type=\"100\"/>" : cells;
    return "<level><settings " + attributes +
           "><block/><selection_yes/><selection_no/></settings><gElements>" + elements +
           "</gElements></level>";
}

// The default settings with one attribute's text replaced.
std::string With(const std::string& name, const std::string& value) {
    // The same text as the default in Level, kept in step with it so that a case differs from the
    // playable level in the one attribute it names.
    std::string settings =
        "elSize=\"26 26\" grid=\"2 2\" block=\"5 5\" shiftBlock=\"-4 -4\" position=\"512 384\" "
        "bonuses=\"1\"";
    // The name must be one of the attributes above, since a failed search is not handled.
    // Searching for the name with its equals sign and quote keeps a value from matching, and the
    // capital B keeps "block" from matching inside "shiftBlock".
    const std::size_t at = settings.find(name + "=\"");
    // Skips the name, the equals sign and the opening quote. With("grid", "0 2") lands on the
    // first 2 of "2 2", and the next line replaces the three characters up to the closing quote.
    const std::size_t start = at + name.size() + 2;
    settings.replace(start, settings.find('"', start) - start, value);
    return settings;
}

// Each case is one whole level document put through the check directly, with no pack, resources or
// message box involved. Most cases change a single thing in the playable level, so the word looked
// for in the reason points at that change.
TEST(LevelFile, ValuesNoLevelCanMeanAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::string level;
        const char* reason;  // a word of the reason; "" for a playable level
    };
    // The expected word tells apart values that cannot be read from values that are read but
    // cannot be shown. 3e38 is still below the largest float, about 3.4e38, so it is read as a
    // position and then "does not fit"; 1e39 is above it and is refused as "position". Spaces
    // around a number are accepted, as in " 101 ", but trailing letters and exponents in a cell
    // type are not. A cell count is reported as found: three cells for a 2 by 2 grid give "3
    // cells".
    const std::vector<Case> cases = {
        {"playable", Level(), ""},
        {"comments among the cells",
         Level("", "<c type=\"100\"/><!-- x --><c type=\"101\"/><c type=\" 101 \"/><c type=\"100\"/>"), ""},
        {"negative shift and no blocks", Level(With("block", "0 0")), ""},
        {"cell type 5", Level("", "<c type=\"100\"/><c type=\"5\"/><c type=\"101\"/><c type=\"100\"/>"),
         "type"},
        {"cell without type", Level("", "<c type=\"100\"/><c/><c type=\"101\"/><c type=\"100\"/>"), "type"},
        {"cell type 100abc",
         Level("", "<c type=\"100abc\"/><c type=\"101\"/><c type=\"101\"/><c type=\"100\"/>"), "type"},
        {"cell type 1e2", Level("", "<c type=\"1e2\"/><c type=\"101\"/><c type=\"101\"/><c type=\"100\"/>"),
         "type"},
        {"no picture cell", Level("", "<c type=\"101\"/><c type=\"101\"/><c type=\"101\"/><c type=\"101\"/>"),
         "no picture cell"},
        {"too few cells", Level("", "<c type=\"100\"/><c type=\"101\"/><c type=\"101\"/>"), "3 cells"},
        {"too many cells",
         Level("", "<c type=\"100\"/><c type=\"101\"/><c type=\"101\"/><c type=\"100\"/><c type=\"100\"/>"),
         "5 cells"},
        {"bonuses that do not parse", Level(With("bonuses", "two")), "bonuses"},
        {"bonuses with an extra number", Level(With("bonuses", "1 2")), "bonuses"},
        {"negative bonuses", Level(With("bonuses", "-1")), "bonuses"},
        {"shiftBlock with one number", Level(With("shiftBlock", "-4")), "shiftBlock"},
        {"shiftBlock with an extra number", Level(With("shiftBlock", "-4 -4 3")), "shiftBlock"},
        {"shiftBlock that does not parse", Level(With("shiftBlock", "a b")), "shiftBlock"},
        {"grid with an extra number", Level(With("grid", "2 2 2")), "grid"},
        {"grid written 2x2", Level(With("grid", "2x2")), "grid"},
        {"empty grid", Level(With("grid", "0 2")), "grid"},
        {"grid beyond any board", Level(With("grid", "100000 1")), "grid"},
        {"cell size beyond any board", Level(With("elSize", "2147483647 26")), "elSize"},
        {"position not a number", Level(With("position", "512 nan")), "position"},
        {"position beyond any float", Level(With("position", "1e39 384")), "position"},
        {"infinite position", Level(With("position", "inf 384")), "position"},
        {"position near the float limit", Level(With("position", "3e38 -3e38")), "does not fit"},
        {"board half off the screen", Level(With("position", "20 384")), "does not fit"},
        {"board below the screen", Level(With("position", "512 760")), "does not fit"},
        {"grid the screen cannot show", Level(With("grid", "200 200")), "larger than"},
        {"cells the screen cannot show", Level(With("elSize", "1024 1024")), "larger than"},
        {"block gaps the screen cannot show", Level(With("shiftBlock", "-600 -4")), "larger than"},
        {"board touching the screen edges", Level(With("position", "69 69")), ""},
        {"no settings", "<level><gElements><c type=\"100\"/></gElements></level>", "settings"},
        {"no cells",
         "<level><settings " + With("grid", "2 2") +
             "><block/><selection_yes/><selection_no/></settings></level>",
         "gElements"},
        {"no selection_no",
         "<level><settings " + With("grid", "1 1") +
             "><block/><selection_yes/></settings><gElements><c type=\"100\"/></gElements></level>",
         "selection_no"},
    };
    for (const Case& c : cases) {
        // Adds the case's name to a failure inside this round of the loop; without it the message
        // would not tell which of the many levels failed.
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        // Each case must be well-formed XML, so that a refusal comes from the level check and not
        // from the parser. Broken XML is covered by lvl04.xml in the pack test below.
        ASSERT_TRUE(document.load_string(c.level.c_str()));
        // The check takes the root element and returns the reason as text, empty when the level is
        // playable. No surroundings are passed here, so no strip sizes or number spacings are
        // supplied.
        const std::string reason = KES::CheckLevelDocument(document.document_element());
        // The empty reason needs its own branch: searching for "" succeeds in every string, so a
        // playable level that was refused would pass the search below.
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

// A level of the given geometry and picture (row by row, "#" a picture cell), with a block tile
// as large as `tile` says ("" for none).
std::string Picture(const std::string& settings, const std::vector<std::string>& rows,
                    const std::string& tile = "") {
    // The rows are joined without separators, since the level file has none: the grid attribute
    // alone says where a row ends. The rows given must therefore match the grid in the settings,
    // or the level is refused for its cell count.
    std::string cells;
    for (const std::string& row : rows)
        for (char c : row) cells += c == '#' ? "<c type=\"100\"/>" : "<c type=\"101\"/>";
    // Without a tile size the block element stays empty, which is a playable level, and there is
    // no tile size to measure against the screen.
    const std::string block = tile.empty() ? "<block/>" : "<block><SIZE>" + tile + "</SIZE></block>";
    return "<level><settings " + settings + ">" + block +
           "<selection_yes/><selection_no/></settings><gElements>" + cells + "</gElements></level>";
}

// n rows of n cells, alternating (every line has n / 2 clues) or all picture cells (one clue).
std::vector<std::string> Checkers(int n) {
    std::vector<std::string> rows;
    for (int y = 0; y < n; ++y) {
        std::string row;
        // No two neighbours are both picture cells, so each picture cell is a run, and a clue, of
        // its own. With n = 20 each line has 10 clues. With n = 15 the rows with even y start and
        // end on a picture cell and have 8, the others 7.
        for (int x = 0; x < n; ++x) row += (x + y) % 2 == 0 ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}
std::vector<std::string> Solid(int n) {
    // Every row and column is one unbroken run of n cells. This gives the shortest clue list for
    // the same board size as Checkers, so a pair of cases can differ in the clues alone.
    return std::vector<std::string>(static_cast<std::size_t>(n),
                                    std::string(static_cast<std::size_t>(n), '#'));
}

// One number serves both axes for the cell size and the grid, so these boards are square, while
// the position is passed whole as "x y". Geometry("26", "20", "696 468") gives elSize "26 26" and
// grid "20 20".
std::string Geometry(const std::string& cell, const std::string& grid, const std::string& position) {
    return "elSize=\"" + cell + " " + cell + "\" grid=\"" + grid + " " + grid +
           "\" block=\"5 5\" shiftBlock=\"-4 -4\" position=\"" + position + "\" bonuses=\"0\"";
}

// The clue strips and their numbers stand beside the board, the block tiles under it: each must
// lie on the screen too. A 200 by 200 grid of 1-pixel cells fitted the board check, while its
// clues ran 1,600 pixels up over the top of the screen.
TEST(LevelFile, ClueStripsAndBlockTilesTheScreenCannotShowAreRefused) {
    // The shipped strips: 168 pixels, 176 for 30-pixel cells; numbers 16 pixels apart.
    pugi::xml_document ambient;
    // A variant replaces the strip depth for one cell size. The 31-pixel variant is there for a
    // single case: ten cells make 310 pixels, so a board centred at y 472 starts near 317. A
    // 168-pixel strip has room above it, a 400-pixel one has not, and the refusal shows that the
    // variant was used.
    ASSERT_TRUE(ambient.load_string(R"(<ambient><left_ear size="168"/><up_ear size="168"/>
        <variant cell="30"><left_ear size="176"/><up_ear size="176"/></variant>
        <variant cell="31"><left_ear size="400"/><up_ear size="400"/></variant></ambient>)"));
    pugi::xml_document numbers;
    // The 30-pixel variant also spaces its numbers wider. In the 15 by 15 layout 8 clues 20 pixels
    // apart take about 160 pixels and stay within the 176-pixel strip; in the 20 by 20 layout 10
    // clues 16 apart stay within 168.
    ASSERT_TRUE(numbers.load_string(R"(<numbers>
        <numbersLeft interval="16" shift_first="12 13"/><numbersUp interval="16" shift_first="13 12"/>
        <variant cell="30"><numbersLeft interval="20" shift_first="15 15"/>
            <numbersUp interval="20" shift_first="15 14"/></variant></numbers>)"));
    // The elements are pugixml handles into the two documents above and do not own them, so both
    // documents have to outlive the checks that use this.
    const KES::LevelSurroundings around{ambient.document_element(), numbers.document_element()};
    struct Case {
        const char* what;
        std::string level;
        const char* reason;  // a word of the reason; "" for a playable level
    };
    // The positions are chosen so that one side at a time runs out of room. Forty 8-pixel cells
    // make 320 pixels, so a board centred at y 468 has about 308 above it: too little for twenty
    // clues 16 pixels apart, about 320, but enough for the 168-pixel strip when a column has one
    // clue. At x 696 the row clues still have room. With solid 20 by 20 boards, half the board is
    // 260 pixels: moving the centre to y 370 leaves 110 above, less than the strip.
    const std::vector<Case> cases = {
        {"the shipped 20 by 20 layout", Picture(Geometry("26", "20", "696 468"), Checkers(20), "138 138"),
         ""},
        {"the shipped 15 by 15 layout", Picture(Geometry("30", "15", "700 472"), Checkers(15), "158 158"),
         ""},
        {"200 by 200 cells of 1 pixel", Picture(Geometry("1", "200", "696 468"), Checkers(200), "9 9"),
         "column clues"},
        {"one clue a line leaves the numbers in their strip",
         Picture(Geometry("8", "40", "696 468"), Solid(40), "44 44"), ""},
        {"twenty clues a column reach over the top",
         Picture(Geometry("8", "40", "696 468"), Checkers(40), "44 44"), "column clues"},
        {"twenty clues a row reach past the left edge",
         Picture(Geometry("8", "40", "480 560"), Checkers(40), "44 44"), "row clues"},
        {"a board that leaves its strip no room above",
         Picture(Geometry("26", "20", "696 370"), Solid(20), "138 138"), "column clues"},
        {"a board that leaves its strip no room to the left",
         Picture(Geometry("26", "20", "370 468"), Solid(20), "138 138"), "row clues"},
        {"the strip of its cell size is deeper",
         Picture(Geometry("31", "10", "700 472"), Solid(10), "163 163"), "column clues"},
        {"block tiles larger than the blocks", Picture(Geometry("26", "20", "696 468"), Solid(20), "400 400"),
         "block tiles"},
        {"block tiles of 1-pixel cells", Picture(Geometry("1", "200", "512 560"), Solid(200), "138 138"),
         "block tiles"},
        {"a block tile without a size", Picture(Geometry("26", "20", "696 468"), Solid(20)), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(c.level.c_str()));
        // The same check as in the test above, now given the strips and numbers, so a board that
        // fits by itself can still be refused for what stands around it.
        const std::string reason = KES::CheckLevelDocument(document.document_element(), around);
        if (*c.reason == '\0') {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
        }
    }
}

// Every shipped level fits the screen with the strips and numbers the game ships.
TEST(LevelFile, EveryShippedLevelFitsWithItsClueStrips) {
    // These files are read straight from the source tree, not through the resource repository, so
    // the test needs no fixture and no loaded pack.
    const std::filesystem::path shipped = std::filesystem::path(KES_SOURCE_DIR) / "Resources";
    pugi::xml_document ambient;
    pugi::xml_document numbers;
    ASSERT_TRUE(ambient.load_file((shipped / "data/share/gameplay/ambient.xml").c_str()));
    ASSERT_TRUE(numbers.load_file((shipped / "data/share/gameplay/numbers.xml").c_str()));
    const KES::LevelSurroundings around{ambient.document_element(), numbers.document_element()};
    int levels = 0;
    for (const auto& folder : std::filesystem::directory_iterator(shipped)) {
        const std::string name = folder.path().filename().string();
        // Levels lie in the folders with these two prefixes; the data folder, which holds the two
        // documents read above, is passed over.
        if (!folder.is_directory() || !(name.starts_with("pack") || name.starts_with("tutorial"))) continue;
        // Goes through the folder itself and not its subfolders, so XML files kept deeper down,
        // such as a pack's pages under main, are not taken for levels.
        for (const auto& file : std::filesystem::directory_iterator(folder.path())) {
            if (file.path().extension() != ".xml") continue;
            SCOPED_TRACE(file.path().string());
            pugi::xml_document document;
            ASSERT_TRUE(document.load_file(file.path().c_str()));
            EXPECT_EQ(KES::CheckLevelDocument(document.document_element(), around), "");
            ++levels;
        }
    }
    // Guards against an empty run: if the folders moved or their names changed, the loops would
    // find nothing and the test would pass without having checked a level.
    EXPECT_GT(levels, 100);
}

// Gives each test the pack fixture plus captured message boxes. The capture starts once the base
// fixture is set up and ends before it is torn down, so the observer is in place only while the
// fixture is.
class LevelFilesInAPack : public gamedata_test::PackFixture {
protected:
    void SetUp() override {
        PackFixture::SetUp();
        gamedata_test::CaptureBoxes();
    }
    void TearDown() override {
        // The observer is global, so it is taken off here; otherwise it would stay in force for
        // the tests that follow.
        KES::SetMessageBoxObserver(nullptr);
        PackFixture::TearDown();
    }
};

// Writes playable levels, refused levels and stray files into one pack, loads it, then compares
// each level's properties and the message box with the table. A refused level must still take up
// its number, so that the levels behind it do not move.
TEST_F(LevelFilesInAPack, RefusedLevelsKeepTheirPlaceAndStrayFilesDoNotBind) {
    gamedata_test::WriteDescription("pack01");
    // One page entry for each of the five lvl files in the table below.
    gamedata_test::WritePages("pack01", 5);
    struct File {
        const char* name;
        std::string content;
        const char* boundAs;  // the level name it binds to, "" when it binds to none
        bool playable;
    };
    // The rows that bind must stand in level order, since the loop below counts levels by walking
    // this table. Refused levels sit between playable ones: if lvl02 gave up its place, lvl03
    // would come out as number 2. lvl04 is not even XML and still keeps its place.
    const std::vector<File> files = {
        {"README.txt", "Levels of the first pack.", "", false},
        {".lvl00.xml.swp", "junk", "", false},
        {"lvl01.xml", Level(), "pack01.lvl01", true},
        {"lvl02.xml", Level("", "<c type=\"100\"/><c type=\"7\"/><c type=\"101\"/><c type=\"100\"/>"),
         "pack01.lvl02", false},
        {"lvl03.xml", Level(), "pack01.lvl03", true},
        {"lvl04.xml", "<level><settings", "pack01.lvl04", false},
        {"lvl05.xml", Level(With("bonuses", "lots")), "pack01.lvl05", false},
        {"notes.md", "# notes", "", false},
    };
    for (const File& f : files) WriteResource(std::string("pack01/") + f.name, f.content);

    KCPack pack;
    pack.Load("pack01", nullptr, KEPack::ORDINARY, "pack.xml");
    // Runs the tasks queued for the main thread before the boxes are looked at; the other pack
    // tests keep the same order.
    KES::RunMainThreadTasks();

    // An assertion that ends the test, because the loop below indexes the levels and must not go
    // past the last one.
    ASSERT_EQ(pack.LevelCount(), 5u);
    std::size_t level = 0;
    for (const File& f : files) {
        // A stray file has no level, so it is skipped without advancing the counter.
        if (*f.boundAs == '\0') continue;
        SCOPED_TRACE(f.name);
        const KCPropertyMap& properties = pack.LevelAt(level).properties;
        EXPECT_EQ(properties.GetConst("name").GetString(), f.boundAs);
        EXPECT_EQ(properties.GetConst("number").GetInt(), static_cast<int>(level) + 1);
        // A resource is named by its pack, a space and the file, as in "pack01 lvl01.xml". A
        // refused level keeps its name and number and has an empty path, so there is nothing to
        // start.
        EXPECT_EQ(properties.GetConst("path").GetString(), f.playable ? std::string("pack01 ") + f.name : "");
        ++level;
    }

    // One box names every refused file with its reason, and nothing else.
    ASSERT_EQ(g_Boxes.size(), 1u);
    for (const File& f : files) {
        const bool named = g_Boxes[0].find(std::string("pack01/") + f.name) != std::string::npos;
        // Both conditions are needed: stray files are marked unplayable too, yet must not be named
        // in the box. Only a file that binds to a level and was refused belongs there.
        EXPECT_EQ(named, *f.boundAs != '\0' && !f.playable) << f.name << "\n" << g_Boxes[0];
    }
    // The reasons for lvl02, a cell of type 7, and for lvl05, bonuses that are no number.
    EXPECT_NE(g_Boxes[0].find("type"), std::string::npos);
    EXPECT_NE(g_Boxes[0].find("bonuses"), std::string::npos);

    // Checking freed what it loaded: the pack's groups unload at once.
    pack.Unload();
    // A group still in use would stay in the repository after the unload, so finding none shows
    // that no reference was left behind by the checks.
    EXPECT_EQ(repo->FindPack("pack01"), nullptr);
}

// Values the board cannot show reach the player as the pack's "left out" message, each with its
// reason, and none of them gets a path to start.
TEST_F(LevelFilesInAPack, BoardsTheScreenCannotShowAreLeftOutWithTheirReason) {
    gamedata_test::WriteDescription("pack01");
    struct File {
        const char* name;
        std::string level;
        const char* reason;
    };
    // lvl04 and lvl05 lie on either side of what a float can hold: -1e30 is read and then does not
    // fit, while 1e40 cannot be read as a position at all. The last two fit as boards and fail
    // only against the strips or the tiles, so they depend on the gameplay documents written
    // below.
    const std::vector<File> files = {
        {"lvl01.xml", Level(With("position", "3e38 -3e38")), "does not fit"},
        {"lvl02.xml", Level(With("grid", "200 200")), "larger than"},
        {"lvl03.xml", Level(With("elSize", "1024 1024")), "larger than"},
        {"lvl04.xml", Level(With("position", "-1e30 384")), "does not fit"},
        {"lvl05.xml", Level(With("position", "1e40 384")), "position"},
        // The strips come from the gameplay documents the edition names.
        {"lvl06.xml", Picture(Geometry("1", "200", "696 468"), Checkers(200), "9 9"), "column clues"},
        {"lvl07.xml", Picture(Geometry("26", "20", "696 468"), Checkers(20), "400 400"), "block tiles"},
    };
    gamedata_test::WritePages("pack01", static_cast<int>(files.size()));
    for (const File& f : files) WriteResource(std::string("pack01/") + f.name, f.level);
    WriteResource("gameplay/ambient.xml", R"(<ambient><left_ear size="168"/><up_ear size="168"/></ambient>)");
    WriteResource("gameplay/numbers.xml", R"(<numbers><numbersLeft interval="16" shift_first="12 13"/>
        <numbersUp interval="16" shift_first="13 12"/></numbers>)");
    // The documents have to be in the repository before the settings name them and the pack is
    // loaded, as the level check finds them through those names.
    ASSERT_EQ(KES::LoadResources("gameplay"), 1);
    KCPropertyMap& gameplay = gcApplication::Instance().GameplaySettings();
    gameplay.SetString("ambient", "gameplay ambient.xml");
    gameplay.SetString("numbers", "gameplay numbers.xml");

    KCPack pack;
    pack.Load("pack01", nullptr, KEPack::ORDINARY, "pack.xml");
    KES::RunMainThreadTasks();
    // The settings belong to the one application instance and would carry over into later tests.
    // They are cleared before the first assertion that can end the test early.
    gameplay.SetString("ambient", "");
    gameplay.SetString("numbers", "");
    // The documents were given back.
    EXPECT_EQ(repo->Find("gameplay ambient.xml")->refCount, 0);

    ASSERT_EQ(g_Boxes.size(), 1u);
    EXPECT_NE(g_Boxes[0].find("left out"), std::string::npos) << g_Boxes[0];
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        EXPECT_EQ(pack.LevelAt(i).properties.GetConst("path").GetString(), "");
        const std::size_t line = g_Boxes[0].find(std::string("pack01/") + files[i].name);
        ASSERT_NE(line, std::string::npos) << g_Boxes[0];
        // Cuts out the file's own line, so that a reason given for another file cannot satisfy the
        // check. On the last line there may be no line break: the search then gives npos, the
        // length becomes huge, and substr stops at the end of the text.
        const std::string text = g_Boxes[0].substr(line, g_Boxes[0].find('\n', line) - line);
        EXPECT_NE(text.find(files[i].reason), std::string::npos) << text;
    }
}

// A level list of no column or no row would show no level and say nothing: it is read as 1, and
// the player is told.
TEST_F(LevelFilesInAPack, ALevelListWithoutColumnsOrRowsShowsItsLevels) {
    // The page counts follow from five levels and the corrected values. 1 column by 3 rows holds 3
    // a page, so 2 pages; 4 by 1 holds 4, so 2 pages; 1 by 1 needs 5. In pack03 both values are
    // wrong and the row message is the one looked for.
    const struct {
        const char* folder;
        const char* cols;
        const char* rows;
        int pages;  // of 5 levels
        const char* said;
    } cases[] = {{"pack01", "0", "3", 2, "\"cols\" is 0, read as 1"},
                 {"pack02", "4", "0", 2, "\"rows\" is 0, read as 1"},
                 {"pack03", "-2", "-3", 5, "\"rows\" is -3, read as 1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        // The list still holds the box of the previous case, and exactly one is expected below.
        g_Boxes.clear();
        const std::string folder = c.folder;
        gamedata_test::WriteDescription(folder);
        // The page list is written by hand, as the columns and rows are what this test varies.
        std::string pages = std::string("<pages cols=\"") + c.cols + "\" rows=\"" + c.rows + "\">";
        for (int i = 1; i <= 5; ++i) {
            pages += "<level size=\"128 128\"><property/></level>";
            WriteResource(folder + "/lvl0" + std::to_string(i) + ".xml", Level());
        }
        WriteResource(folder + "/main/pages.xml", pages + "</pages>");
        KCPack pack;
        pack.Load(folder, nullptr, KEPack::ORDINARY, "pack.xml");
        KES::RunMainThreadTasks();
        EXPECT_GE(pack.levels.cols, 1);
        EXPECT_GE(pack.levels.rows, 1);
        EXPECT_EQ(pack.levels.pageCount, c.pages);
        // One box for the pack, also when both columns and rows were corrected.
        ASSERT_EQ(g_Boxes.size(), 1u);
        EXPECT_NE(g_Boxes[0].find(folder + "/main/pages.xml"), std::string::npos) << g_Boxes[0];
        EXPECT_NE(g_Boxes[0].find(c.said), std::string::npos) << g_Boxes[0];
        pack.Unload();
    }
}

// A pack's price is refused as a store entry's is: "-5" read as 4294967291 and, bought, raised the
// money; "0x10", "", "false" and "true" gave the pack away. The pack is then not for sale, and the
// box says why.
TEST_F(LevelFilesInAPack, APackPriceTheGameCannotChargeIsRefusedWithItsFile) {
    // The limits are those of an unsigned 32-bit number: 4294967296 is one more than the largest.
    // Spaces around digits are accepted, so " 7 " is a price, but a lone space is not. 0 is a
    // valid price, and a pack without the param is not refused either: only a price that is
    // written and cannot be read counts.
    const struct {
        const char* folder;
        const char* param;  // the "price" param line, "" for none
        bool refused;
    } cases[] = {
        {"pack01", "<param key=\"price\" value=\"-5\"/>", true},
        {"pack02", "<param key=\"price\" value=\"0x10\"/>", true},
        {"pack03", "<param key=\"price\" value=\"\"/>", true},
        {"pack04", "<param key=\"price\" value=\" \"/>", true},
        {"pack05", "<param key=\"price\" value=\"1e3\"/>", true},
        {"pack06", "<param key=\"price\" value=\"4294967296\"/>", true},
        {"pack07", "<param key=\"price\" value=\"12abc\"/>", true},
        {"pack08", "<param key=\"price\" value=\"150\"/>", false},
        {"pack09", "<param key=\"price\" value=\" 7 \"/>", false},
        {"pack10", "<param key=\"price\" value=\"0\"/>", false},
        {"pack11", "", false},
        // Read as booleans, whose texts "0" and "1" passed for prices.
        {"pack12", "<param key=\"price\" value=\"false\"/>", true},
        {"pack13", "<param key=\"price\" value=\"true\"/>", true},
        // The last one written holds, as it does for the property.
        {"pack14", "<param key=\"price\" value=\"false\"/><param key=\"price\" value=\"20\"/>", false},
        {"pack15", "<param key=\"price\" value=\"20\"/><param key=\"price\" value=\"false\"/>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.param);
        g_Boxes.clear();
        // The pack has one level and is locked, and the price param, when there is one, comes
        // after the lock.
        gamedata_test::WritePack(c.folder, 1, std::string("<param key=\"is_lock\" value=\"1\"/>") + c.param);
        KCPack pack;
        pack.Load(c.folder, nullptr, KEPack::ORDINARY, "pack.xml");
        KES::RunMainThreadTasks();
        EXPECT_EQ(pack.priceRefused, c.refused);
        if (c.refused) {
            ASSERT_EQ(g_Boxes.size(), 1u);
            // The search text ends with the quote that opens the refused value, so the message
            // must name the file and quote what was written there.
            EXPECT_NE(g_Boxes[0].find(std::string(c.folder) + "/main/pack.xml: price \""), std::string::npos)
                << g_Boxes[0];
            EXPECT_NE(g_Boxes[0].find("not a whole number from 0 up"), std::string::npos) << g_Boxes[0];
        } else {
            // The text after the check is evaluated only when the check fails, and then the list
            // has a first box to print.
            EXPECT_TRUE(g_Boxes.empty()) << g_Boxes.front();
        }
        pack.Unload();
    }
}

TEST(TrophyTargets, TargetsThatAreNotNumbersOfTheirTypeAreLeftOut) {
    struct Case {
        const char* type;
        const char* value;
        bool kept;
    };
    // A number must be the whole text apart from surrounding spaces, and must fit its type:
    // 99999999999 is too large for an int, and -1 is no uint. A float takes a point, not a comma,
    // and must be finite. A bool target is kept whatever its text, as "maybe" shows.
    const Case cases[] = {
        {"int", "10", true},     {"int", " 10 ", true},         {"int", "-3", true},
        {"int", "ten", false},   {"int", "10abc", false},       {"int", "", false},
        {"int", "1e2", false},   {"int", "99999999999", false}, {"uint", "5", true},
        {"uint", "-1", false},   {"float", "2.5", true},        {"float", "nan", false},
        {"float", "inf", false}, {"float", "2,5", false},       {"bool", "yes", true},
        {"bool", "maybe", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " \"" + c.value + "\"");
        pugi::xml_document document;
        const std::string xml = std::string("<trophy name=\"t\"><condition value_type=\"") + c.type +
                                "\" value=\"" + c.value + "\" operator=\">=\"/></trophy>";
        ASSERT_TRUE(document.load_string(xml.c_str()));
        KES::G_TROPHY trophy(document.first_child());
        // Each target ends up in exactly one of the two lists: kept as a condition, or described
        // as refused.
        EXPECT_EQ(trophy.conditions.size(), c.kept ? 1u : 0u);
        EXPECT_EQ(trophy.refusedConditions.size(), c.kept ? 0u : 1u);
        if (!c.kept) {
            EXPECT_NE(trophy.refusedConditions.front().find(std::string("\"") + c.value + "\""),
                      std::string::npos);
            // Left out, it can never unlock by a report, least of all by the first one.
            KES::G_TROPHY::VALUE nothing;
            // With its only condition left out the trophy has none. A check that merely looked for
            // a failing condition would find none and unlock it, so having no conditions must
            // count as not met.
            EXPECT_FALSE(trophy.Check(nothing));
        }
    }
}

// Covers the same refusal through the manager, from the file to an update. The first target is
// written with the letter O in place of a zero, so it is not a number; the second trophy shows
// that its neighbour in the file still works.
TEST_F(LevelFilesInAPack, ARefusedTrophyTargetIsReportedWithItsFile) {
    WriteResource(
        "trophies.xml",
        "<trophies><trophy name=\"rich\"><condition value_type=\"int\" value=\"1O0\" operator=\">=\"/>"
        "</trophy><trophy name=\"fine\"><condition value_type=\"int\" value=\"100\" operator=\">=\"/>"
        "</trophy></trophies>");
    ASSERT_EQ(KES::LoadResources(""), 1);
    KCTrophyManager trophies;
    // Refused targets are reported in the log and not in a message box, so the error stream is
    // captured around the load alone.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(trophies.Load("trophies.xml"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("trophies.xml: trophy \"rich\""), std::string::npos) << log;
    EXPECT_NE(log.find("\"1O0\""), std::string::npos) << log;
    // The valid trophy must not be reported, or the log would not tell which one needs attention.
    EXPECT_EQ(log.find("\"fine\": the target"), std::string::npos) << log;
    KES::G_TROPHY::VALUE zero;
    // "rich" lost its only condition, so a report cannot unlock it.
    EXPECT_FALSE(trophies.UpdateTrophy("rich", zero));
    KES::G_TROPHY::VALUE hundred;
    // Exactly the target: with ">=" the value 100 is enough, and the update returns true for the
    // trophy it unlocks.
    hundred.i = 100;
    EXPECT_TRUE(trophies.UpdateTrophy("fine", hundred));
}

}  // namespace
