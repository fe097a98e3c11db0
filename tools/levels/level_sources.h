#pragma once
// Level sources (pixel-art pictures kept as text, one file per pack) and their conversion into the
// level files and pack folders of the game: policy checks, solvability checks, board layout and
// byte-exact output.
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/nonogram_solver.h"

namespace levels {

// Board geometry, policy limits and the values written into the pack files; read from
// "layout.txt" beside the pack sources.
struct Layout {
    int screen_width = 1024;
    int screen_height = 768;
    int cell = 26;         // cell width and height in pixels
    int block = 5;         // cells per block in both directions
    int block_shift = -4;  // "shiftBlock": a negative shift opens a gap between blocks
    int ear_left = 160;    // depth of the row clue strip left of the board
    int ear_up = 160;      // depth of the column clue strip above the board
    int clue_interval_left = 16;
    int clue_interval_up = 16;
    int area_left = 200;  // the board and its clue strips are centred in this rectangle
    int area_top = 0;
    int area_right = 1024;
    int area_bottom = 768;
    int min_grid = 5;
    int max_grid = 20;
    int bonus_cells = 40;  // one bonus cell, plus one per this many picture cells
    // Boards up to `side` cells a side use these instead of the values above (first match).
    struct BoardSize {
        int side = 0;
        int cell = 0;
        int ear_left = 0;
        int ear_up = 0;
        int clue_interval_left = 0;
        int clue_interval_up = 0;
    };
    std::vector<BoardSize> board_sizes;
    std::string block_texture;
    std::string selection_yes_texture;
    std::string selection_no_texture;
    std::string pack_item = "pack.xml";
    std::string background = "image background.png";  // within the pack folder: "<pack>/" + this
    std::string icon = "image icon.png";              // the pack's thumbnail, within the pack folder likewise
    // Attributes of the level list element of "pages.xml", in order.
    std::vector<std::pair<std::string, std::string>> pages;
    std::string level_item_size;
    std::string pack_item_size;
    // Widget ids that the pack and level lists read from each item's properties, in order.
    std::vector<std::pair<std::string, std::string>> level_properties;
    std::vector<std::pair<std::string, std::string>> pack_properties;
    // Widget XML of each item's "GUI" element, one line each; in the pack's, "{title}", "{price}" and
    // "{icon}" stand for the pack's title key, price and thumbnail.
    std::vector<std::string> level_gui;
    std::vector<std::string> pack_gui;
};

struct LevelSource {
    std::string name;   // short id: lower-case letters and digits, unique over all packs
    std::string title;  // English title
    nonogram::Picture picture;
    int line = 0;       // source line of the "level" keyword
    int first_row = 0;  // source line of the picture's first row
};

struct PackSource {
    std::filesystem::path file;
    std::string folder;  // "pack01", "tutorial1": the folder under Resources
    std::string title;   // English name of the pack
    bool tutorial = false;
    int is_lock = 0;
    int price = 0;
    int condition_to_pass = 0;
    std::string icon;  // the level whose answer is the pack's thumbnail; empty: the last one played
    std::vector<LevelSource> levels;
};

// One problem, with the place it refers to ("file:line: ...").
using Errors = std::vector<std::string>;

bool ParseLayout(const std::filesystem::path& file, const std::string& text, Layout& out, Errors& errors);
bool ParsePackSource(const std::filesystem::path& file, const std::string& text, PackSource& out,
                     Errors& errors);

// Board placement of a level, as the level file states it and the game derives it.
struct BoardGeometry {
    int columns = 0;
    int rows = 0;
    int width = 0;  // board width and height in pixels
    int height = 0;
    int x = 0;  // "position": the centre of the board
    int y = 0;
    int left() const { return x - width / 2; }
    int top() const { return y - height / 2; }
};
BoardGeometry PlaceBoard(const Layout& layout, int columns, int rows);

// The layout a board of that size is drawn with: the first "board" size that holds its longer side
// replaces the cell size, strip depths and clue intervals, and the three sprite textures get the
// cell size in their names ("block.png" becomes "block_52.png") unless it is the default cell.
Layout LayoutForBoard(const Layout& layout, int columns, int rows);

struct BuiltLevel {
    const LevelSource* source = nullptr;
    nonogram::Analysis analysis;
    double difficulty = 0;
    int bonuses = 0;
    std::string file_name;  // "lvl01.xml"
};

struct BuiltPack {
    const PackSource* source = nullptr;
    std::vector<BuiltLevel> levels;     // in the order of the level files
    const LevelSource* icon = nullptr;  // the level drawn as the pack's thumbnail
};

// Everything made from the sources: the packs and every output file, keyed by its path relative
// to the Resources folder ("pack01/lvl01.xml", "pack01/main/pages.xml" ...).
struct Content {
    Layout layout;
    std::vector<PackSource> packs;
    std::vector<BuiltPack> built;
    std::map<std::string, std::string> files;
};

// Reads "layout.txt" and every "*.txt" pack source of the folder (in name order), checks every
// rule and builds every output. False, with messages naming the level and the source line, when
// any check fails; every problem of every picture is reported, also after a syntax error.
// search_budget: 0 refuses a picture as soon as line logic stalls; a budget (nonogram::kSearchBudget)
// searches on to tell several answers from one that needs guessing, which may take many seconds.
bool BuildContent(const std::filesystem::path& sources, Content& out, Errors& errors, long search_budget = 0);

// Checks one pack against the rules and builds its levels in file order (no files).
bool BuildPack(const Layout& layout, const PackSource& pack, BuiltPack& out, Errors& errors,
               long search_budget = 0);

// The text of one level file, of a pack's "pages.xml" and of its description.
std::string LevelFileText(const Layout& layout, const LevelSource& level, int bonuses);
std::string PagesFileText(const Layout& layout, const BuiltPack& pack);
std::string PackFileText(const Layout& layout, const PackSource& pack);

// The pack's thumbnail: the answer of one level as small rounded cells in ink on paper, kIconSize
// pixels square, as PNG bytes. Integer drawing, so the bytes are the same on every build.
constexpr int kIconSize = 74;
std::string PackIconPng(const nonogram::Picture& picture);
// The resource id of a pack's thumbnail ("pack01/image icon.png") and its file below Resources.
std::string PackIconId(const Layout& layout, const PackSource& pack);
std::string PackIconFile(const Layout& layout, const PackSource& pack);

// Localization keys of the titles.
std::string LevelTitleKey(const LevelSource& level);
std::string PackTitleKey(const PackSource& pack);

// The whole content of a file, byte for byte; false when it cannot be read.
bool ReadTextFile(const std::filesystem::path& file, std::string& out);

// The picture of a level file as the game reads it: "grid" and the "type" of the "gElements"
// children (100 picture cell). False with a message when the file does not describe a picture.
bool ReadLevelPicture(const std::string& text, nonogram::Picture& out, std::string& error);

}  // namespace levels
