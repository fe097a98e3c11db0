/*
 * Turns the text sources of nonogram level packs into the game's XML files and PNG icons, and
 * reads a level file back into a picture. BuildContent drives the work: it parses the layout, then
 * the packs, checks names across packs and hands each pack to BuildPack, which applies the layout
 * rules and runs the solver before anything is written. Messages gather in one shared Errors list,
 * and a step succeeds if the list did not grow, so one run can report many problems. Results stay
 * in memory, keyed by relative path. Built packs and levels point into the parsed sources, which
 * must outlive them.
 */
#include "tools/levels/level_sources.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <pugixml.hpp>

#include "tools/zlib_compress.h"
// These macros must stand before the include to take effect. The PNG writer then compresses with
// ZlibCompress and releases the returned buffer itself, so that buffer has to come from an
// allocator matching the library's free.
#define STBIW_ZLIB_COMPRESS ZlibCompress
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace levels {

namespace fs = std::filesystem;

namespace {

std::string Place(const fs::path& file, int line) {
    return file.generic_string() + ":" + std::to_string(line);
}
std::string Where(const fs::path& file, int line) {
    return Place(file, line) + ": ";
}

// Carriage returns are stripped along with blanks, so files with Windows line ends parse like
// others. Text made only of these characters gives an empty string.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits "key rest of the line" at the first blank.
std::pair<std::string, std::string> SplitKey(const std::string& line) {
    // Applying it twice takes a level line apart: "level fox The Fox" gives "level" and "fox The
    // Fox", then "fox" and "The Fox". A lone word comes back with an empty value.
    const std::string t = Trim(line);
    const auto sp = t.find_first_of(" \t");
    if (sp == std::string::npos) return {t, {}};
    return {t.substr(0, sp), Trim(t.substr(sp + 1))};
}

// Accepts text only if all of it is a number within plus or minus one million; `out` keeps its old
// value on failure.
bool ParseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    std::size_t used = 0;
    try {
        // stol throws when there are no digits or the number overflows, which the catch turns into
        // false. It stops quietly at trailing text, so "12x" is caught by comparing the 2
        // characters used with the length 3.
        const long v = std::stol(text, &used);
        if (used != text.size() || v < -1000000 || v > 1000000) return false;
        out = static_cast<int>(v);
    } catch (...) {
        return false;
    }
    return true;
}

// Tests plain ASCII ranges, so the locale has no influence. Empty text fails, which also catches a
// missing name.
bool IsLowerAlnum(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(),
                                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

// Empty text is not a picture row; that is what lets a blank line end a picture.
bool IsPictureRow(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c == '#' || c == '.'; });
}

// Expects text that Trim has already handled. Blank lines count as comments too, so callers skip
// both with one test.
bool IsComment(const std::string& trimmed) {
    return trimmed.empty() || trimmed[0] == ';';
}

// Walks the input once and appends to a separate string, so the ampersand of an inserted entity is
// not escaped again. Apostrophes may pass because attributes are written in double quotes.
std::string XmlEscape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// ' name="value"', or nothing for an empty value.
std::string Attribute(const std::string& name, const std::string& value) {
    return value.empty() ? std::string() : " " + name + "=\"" + XmlEscape(value) + "\"";
}

// Unlike Attribute, this writes the element even when the value is empty.
std::string Param(const std::string& key, const std::string& value, const char* indent) {
    return std::string(indent) + "<param key=\"" + XmlEscape(key) + "\" value=\"" + XmlEscape(value) +
           "\"/>\n";
}

const char* kXmlDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

// The lines inside a "GUI" element with each placeholder replaced; nothing without lines.
std::string GuiElement(const std::vector<std::string>& lines,
                       const std::vector<std::pair<std::string, std::string>>& fields,
                       const std::string& indent) {
    // The lines are markup already and go in unescaped. Each line is copied because it is edited,
    // and the search resumes behind the inserted value, so a value that contains its own
    // placeholder cannot cause an endless loop.
    if (lines.empty()) return {};
    std::string s = indent + "<GUI>\n";
    for (std::string line : lines) {
        for (const auto& [name, value] : fields)
            for (std::size_t at = line.find(name); at != std::string::npos;
                 at = line.find(name, at + value.size()))
                line.replace(at, name.size(), value);
        s += indent + "\t" + line + "\n";
    }
    return s + indent + "</GUI>\n";
}

}  // namespace

// Fills `out` in place: a key that is absent keeps the value `out` came with, a repeated single
// value overwrites the earlier one, and list keys append. The result says whether this call added
// errors, whatever the list held before.
bool ParseLayout(const fs::path& file, const std::string& text, Layout& out, Errors& errors) {
    const std::size_t errors_before = errors.size();
    // Maps a key to the member it sets, so a new plain number or text needs only an entry in the
    // right table.
    const std::map<std::string, int*> numbers = {
        {"cell", &out.cell},
        {"block", &out.block},
        {"block_shift", &out.block_shift},
        {"ear_left", &out.ear_left},
        {"ear_up", &out.ear_up},
        {"clue_interval_left", &out.clue_interval_left},
        {"clue_interval_up", &out.clue_interval_up},
        {"min_grid", &out.min_grid},
        {"max_grid", &out.max_grid},
        {"bonus_cells", &out.bonus_cells},
    };
    const std::map<std::string, std::string*> texts = {
        {"block_texture", &out.block_texture},
        {"selection_yes_texture", &out.selection_yes_texture},
        {"selection_no_texture", &out.selection_no_texture},
        {"pack_item", &out.pack_item},
        {"background", &out.background},
        {"icon", &out.icon},
        {"level_item_size", &out.level_item_size},
        {"pack_item_size", &out.pack_item_size},
    };
    const std::map<std::string, std::vector<std::pair<std::string, std::string>>*> lists = {
        {"pages", &out.pages},
        {"level_property", &out.level_properties},
        {"pack_property", &out.pack_properties},
    };
    std::istringstream in(text);
    std::string raw;
    // Counts comment and blank lines as well, so reported numbers match those in an editor.
    for (int n = 1; std::getline(in, raw); ++n) {
        if (IsComment(Trim(raw))) continue;
        const auto [key, value] = SplitKey(raw);
        std::istringstream words(value);
        if (auto it = numbers.find(key); it != numbers.end()) {
            if (!ParseInt(value, *it->second))
                errors.push_back(Where(file, n) + "'" + key + "' needs a whole number");
        } else if (auto t = texts.find(key); t != texts.end()) {
            *t->second = value;
        } else if (auto l = lists.find(key); l != lists.end()) {
            // The value is split a second time: "pages size 10 20" stores the name "size" with the
            // value "10 20". An entry without a name is stored too, but its error makes the parse
            // fail.
            const auto [name, rest] = SplitKey(value);
            if (name.empty()) errors.push_back(Where(file, n) + "'" + key + "' needs a name and a value");
            l->second->emplace_back(name, rest);
        } else if (key == "board") {
            // A size is added only if all six numbers are read and positive. File order is kept
            // and matters, because LayoutForBoard takes the first entry that is large enough.
            Layout::BoardSize size;
            if (!(words >> size.side >> size.cell >> size.ear_left >> size.ear_up >>
                  size.clue_interval_left >> size.clue_interval_up) ||
                size.side <= 0 || size.cell <= 0 || size.ear_left <= 0 || size.ear_up <= 0 ||
                size.clue_interval_left <= 0 || size.clue_interval_up <= 0)
                errors.push_back(
                    Where(file, n) +
                    "'board' needs a side, a cell size, two strip depths and two clue intervals, all "
                    "positive");
            else
                out.board_sizes.push_back(size);
        } else if (key == "level_gui") {
            // Each such line adds one line of markup, with the blanks at its ends already removed.
            out.level_gui.push_back(value);
        } else if (key == "pack_gui") {
            out.pack_gui.push_back(value);
        } else if (key == "screen") {
            if (!(words >> out.screen_width >> out.screen_height))
                errors.push_back(Where(file, n) + "'screen' needs a width and a height");
        } else if (key == "area") {
            if (!(words >> out.area_left >> out.area_top >> out.area_right >> out.area_bottom))
                errors.push_back(Where(file, n) + "'area' needs left, top, right and bottom");
        } else {
            errors.push_back(Where(file, n) + "unknown key '" + key + "'");
        }
    }
    // Checked after the loop because keys may come in any order or be missing. The block size,
    // bonus_cells and the clue intervals are divisors later on, so a zero must not get past this
    // point.
    if (out.cell <= 0 || out.block <= 0 || out.min_grid <= 0 || out.max_grid < out.min_grid ||
        out.bonus_cells <= 0)
        errors.push_back(Where(file, 1) + "cell, block, grid limits and bonus_cells must be positive");
    if (out.clue_interval_left <= 0 || out.clue_interval_up <= 0)
        errors.push_back(Where(file, 1) + "clue intervals must be positive");
    for (const std::string* id : {&out.block_texture, &out.selection_yes_texture, &out.selection_no_texture})
        if (id->empty()) errors.push_back(Where(file, 1) + "the three sprite textures must be named");
    // This becomes the last part of an output path in BuildContent, below the pack's main folder.
    if (out.pack_item.empty() || out.pack_item.find(' ') != std::string::npos)
        errors.push_back(Where(file, 1) + "'pack_item' must be a file name without blanks");
    return errors.size() == errors_before;
}

// Collects what it can even when it reports errors: levels with a usable picture are kept, and the
// caller goes on to use the pack despite a false result.
bool ParsePackSource(const fs::path& file, const std::string& text, PackSource& out, Errors& errors) {
    const std::size_t errors_before = errors.size();
    out.file = file;
    // All lines are read first so that the level branch can look ahead to its picture rows.
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string raw;
        while (std::getline(in, raw)) lines.push_back(raw);
    }
    std::string type;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        const std::string t = Trim(lines[i]);
        if (IsComment(t)) continue;
        // The level branch consumes the rows that directly follow it, so a row seen here belongs
        // to no level.
        if (IsPictureRow(t)) {
            errors.push_back(Where(file, n) + "picture row outside a level (a blank line ends a picture)");
            continue;
        }
        const auto [key, value] = SplitKey(t);
        // Picks the member for the three numeric keys; null lets the chain below go on to its
        // other cases.
        int* number = key == "is_lock"             ? &out.is_lock
                      : key == "price"             ? &out.price
                      : key == "condition_to_pass" ? &out.condition_to_pass
                                                   : nullptr;
        if (key == "pack") {
            out.folder = value;
        } else if (key == "title") {
            out.title = value;
        } else if (key == "type") {
            // Held back until the end, so that a missing type is reported as well as a wrong one.
            type = value;
        } else if (key == "icon") {
            out.icon = value;
        } else if (number) {
            if (!ParseInt(value, *number) || *number < 0)
                errors.push_back(Where(file, n) + "'" + key + "' needs a whole number of 0 or more");
        } else if (key == "level") {
            LevelSource level;
            level.line = n;
            const auto [name, title] = SplitKey(value);
            level.name = name;
            level.title = title;
            // A bad name or a missing title is recorded but does not stop the reading; the picture
            // must still be consumed, or its rows would be reported as stray.
            if (!IsLowerAlnum(level.name))
                errors.push_back(Where(file, n) + "level name '" + level.name +
                                 "' must be lower-case letters and digits");
            if (level.title.empty())
                errors.push_back(Where(file, n) + "level '" + level.name + "' has no title");
            // The inner loop advances the outer index, so the main loop continues behind the
            // picture. A blank line or a comment ends the rows.
            std::vector<std::string> rows;
            while (i + 1 < lines.size() && IsPictureRow(Trim(lines[i + 1]))) rows.push_back(Trim(lines[++i]));
            level.first_row = n + 1;
            if (rows.empty()) {
                errors.push_back(Where(file, n) + "level '" + level.name + "' has no picture rows after it");
                continue;
            }
            level.picture.width = static_cast<int>(rows[0].size());
            level.picture.height = static_cast<int>(rows.size());
            for (std::size_t r = 0; r < rows.size(); ++r) {
                // Row 0 sets the width. The first row that differs ends the reading, and height 0
                // then marks the level as unusable, so it is not added below.
                if (rows[r].size() != rows[0].size()) {
                    errors.push_back(Where(file, level.first_row + static_cast<int>(r)) + "level '" +
                                     level.name + "': row " + std::to_string(r) + " is " +
                                     std::to_string(rows[r].size()) + " cells long, row 0 is " +
                                     std::to_string(rows[0].size()));
                    level.picture.height = 0;
                    break;
                }
                // Cells are stored row after row from left to right; '#' is a filled cell.
                for (char c : rows[r]) level.picture.cells.push_back(c == '#');
            }
            if (level.picture.height > 0) out.levels.push_back(std::move(level));
        } else {
            errors.push_back(Where(file, n) + "unknown key '" + key + "'");
        }
    }
    if (type == "tutorial")
        out.tutorial = true;
    else if (type != "ordinary")
        errors.push_back(Where(file, 1) + "'type' must be 'ordinary' or 'tutorial'");
    return errors.size() == errors_before;
}

namespace {

// "dir/name.png" with the cell size before the extension: "dir/name_52.png".
std::string SizedTexture(const std::string& id, int cell) {
    // The last dot marks the extension. Without a dot the suffix goes at the end of the id.
    const std::size_t dot = id.rfind('.');
    const std::string suffix = "_" + std::to_string(cell);
    return dot == std::string::npos ? id + suffix : id.substr(0, dot) + suffix + id.substr(dot);
}

}  // namespace

// Resolves the shared layout into the one for a given board. The longer side decides: with entries
// for sides 10 and 15, a 10x15 board passes over the first and takes the second. A board longer
// than all entries keeps the shared values.
Layout LayoutForBoard(const Layout& layout, int columns, int rows) {
    Layout out = layout;
    const int side = std::max(columns, rows);
    for (const Layout::BoardSize& size : layout.board_sizes) {
        // The first entry that fits wins, so sizes have to be listed from small to large; an entry
        // behind a larger one would never be reached.
        if (side > size.side) continue;
        out.cell = size.cell;
        out.ear_left = size.ear_left;
        out.ear_up = size.ear_up;
        out.clue_interval_left = size.clue_interval_left;
        out.clue_interval_up = size.clue_interval_up;
        break;
    }
    // The unsuffixed textures belong to the shared cell size, so ids change only when the chosen
    // size differs from it.
    if (out.cell != layout.cell) {
        out.block_texture = SizedTexture(layout.block_texture, out.cell);
        out.selection_yes_texture = SizedTexture(layout.selection_yes_texture, out.cell);
        out.selection_no_texture = SizedTexture(layout.selection_no_texture, out.cell);
    }
    // With the list empty, resolving the result again returns it unchanged. CheckPolicy and
    // LevelFileText depend on that when they pass their resolved layout to PlaceBoard.
    out.board_sizes.clear();
    return out;
}

// Works out a board's pixel size and centre. It accepts a shared layout or one already resolved
// for this board.
BoardGeometry PlaceBoard(const Layout& board_layout, int columns, int rows) {
    const Layout layout = LayoutForBoard(board_layout, columns, rows);
    BoardGeometry g;
    g.columns = columns;
    g.rows = rows;
    // The game's own layout: whole blocks, each gap the negative block shift wide, and one gap
    // before the first block and after the last.
    const int blocks_across = (columns + layout.block - 1) / layout.block;
    // Adding block - 1 before dividing rounds up, so 12 cells in blocks of 5 need 16 / 5 = 3
    // blocks.
    const int blocks_down = (rows + layout.block - 1) / layout.block;
    // Subtracting the negative shift adds the gaps. Ten columns of 30 pixels in blocks of 5 with a
    // shift of -4 give 2 * 30 * 5 + 3 * 4 = 312.
    g.width = blocks_across * layout.cell * layout.block - (blocks_across + 1) * layout.block_shift;
    g.height = blocks_down * layout.cell * layout.block - (blocks_down + 1) * layout.block_shift;
    // Centre the board together with its clue strips in the area; the board's centre then sits
    // half a strip right of and below the area's centre, whatever the board's size.
    g.x = (layout.area_left + layout.area_right) / 2 + layout.ear_left / 2;
    // The vertical centre follows the same rule as the horizontal one: an area from 100 to 900
    // with a strip of 120 puts the centre at 500 + 60 = 560.
    g.y = (layout.area_top + layout.area_bottom) / 2 + layout.ear_up / 2;
    return g;
}

namespace {

int CountFilled(const nonogram::Picture& p) {
    return static_cast<int>(std::count(p.cells.begin(), p.cells.end(), true));
}

std::string LineName(int line, int height) {
    return line < height ? "row " + std::to_string(line) : "column " + std::to_string(line - height);
}

// The rules that do not need the solver. Messages name the level and its source line.
void CheckPolicy(const Layout& shared_layout, const PackSource& pack, const LevelSource& level,
                 Errors& errors) {
    const nonogram::Picture& p = level.picture;
    // Strip depths and clue intervals depend on the board size, so the checks below must use the
    // resolved layout.
    const Layout layout = LayoutForBoard(shared_layout, p.width, p.height);
    const std::string at = Where(pack.file, level.line) + pack.folder + " level '" + level.name + "': ";
    for (int size : {p.width, p.height}) {
        // Returns at the first bad side: the message already names both, and a second pass would
        // repeat it.
        if (size < layout.min_grid || size > layout.max_grid || size % layout.block != 0) {
            errors.push_back(at + "grid " + std::to_string(p.width) + "x" + std::to_string(p.height) +
                             ": each side must be a multiple of " + std::to_string(layout.block) + " from " +
                             std::to_string(layout.min_grid) + " to " + std::to_string(layout.max_grid));
            return;
        }
    }
    if (CountFilled(p) == 0) errors.push_back(at + "the picture has no picture cell");
    const nonogram::Clues clues = nonogram::CluesOf(p);
    // Integer division counts only clues that fit completely: a strip 130 deep with an interval of
    // 25 holds 5.
    const int max_row_clues = layout.ear_left / layout.clue_interval_left;
    const int max_column_clues = layout.ear_up / layout.clue_interval_up;
    for (int line = 0; line < p.width + p.height; ++line) {
        // Uses the same line numbering as LineName, rows before columns.
        const bool row = line < p.height;
        const int count = static_cast<int>(nonogram::ClueOfLine(clues, line).size());
        const int limit = row ? max_row_clues : max_column_clues;
        // A row has a source line of its own to point to; a column runs through all rows, so its
        // message points to the level line.
        if (count > limit)
            errors.push_back(Where(pack.file, row ? level.first_row + line : level.line) + pack.folder +
                             " level '" + level.name + "': " + LineName(line, p.height) + " has " +
                             std::to_string(count) + " clues, the clue strip holds " + std::to_string(limit));
    }
    const BoardGeometry g = PlaceBoard(layout, p.width, p.height);
    // The clue strips lie to the left of the board and above it, so their depth is taken off only
    // on those two sides. The area itself must also lie within the screen.
    if (g.left() - layout.ear_left < layout.area_left || g.left() + g.width > layout.area_right ||
        g.top() - layout.ear_up < layout.area_top || g.top() + g.height > layout.area_bottom ||
        layout.area_right > layout.screen_width || layout.area_bottom > layout.screen_height ||
        layout.area_left < 0 || layout.area_top < 0)
        errors.push_back(at + "a " + std::to_string(g.width) + "x" + std::to_string(g.height) +
                         " board with its clue strips does not fit the screen area");
}

// Names the first cell that line logic leaves open, with its source line.
std::string FirstOpenCell(const PackSource& pack, const LevelSource& level, const nonogram::Grid& g) {
    // Scans row by row, so the first hit is the topmost one and leftmost in its row. The result is
    // empty if no cell is open.
    for (int y = 0; y < g.Height(); ++y)
        for (int x = 0; x < g.Width(); ++x)
            if (g.At(x, y) == nonogram::Cell::Unknown)
                return "first at row " + std::to_string(y) + " column " + std::to_string(x) + " (" +
                       Place(pack.file, level.first_row + y) + ")";
    return {};
}

std::string FirstDifference(const nonogram::Grid& a, const nonogram::Picture& p) {
    // Expects both to have the same size. An unknown cell counts as not filled, and the result is
    // empty when nothing differs.
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if ((a.At(x, y) == nonogram::Cell::Filled) != p.At(x, y))
                return "row " + std::to_string(y) + " column " + std::to_string(x);
    return {};
}

}  // namespace

// Checks, solves, orders and names the levels of one pack. `out` keeps pointers to `pack` and its
// levels, so `pack` must neither move nor change its level list while `out` is in use. After a
// false result `out` may be incomplete and must not be written.
bool BuildPack(const Layout& layout, const PackSource& pack, BuiltPack& out, Errors& errors,
               long search_budget) {
    const std::size_t errors_before = errors.size();
    out.source = &pack;
    out.levels.clear();
    const std::string at = Where(pack.file, 1) + pack.folder + ": ";
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    const bool named_tutorial = pack.folder.rfind("tutorial", 0) == 0;
    if (!IsLowerAlnum(pack.folder) || (!named_tutorial && pack.folder.rfind("pack", 0) != 0))
        errors.push_back(at +
                         "the folder name must begin with 'pack' or 'tutorial' and hold only lower-case "
                         "letters and digits");
    if (named_tutorial != pack.tutorial)
        errors.push_back(at +
                         "a folder named 'tutorial...' is a tutorial pack and only such a folder is one");
    if (pack.title.empty()) errors.push_back(at + "the pack has no title");
    // Up to 99 levels, the two digits used in the file names are enough.
    if (pack.levels.empty() || pack.levels.size() > 99) errors.push_back(at + "a pack holds 1 to 99 levels");

    for (const LevelSource& level : pack.levels) {
        // A picture that breaks a rule is still solved: every problem of it is told at once.
        CheckPolicy(layout, pack, level, errors);
        BuiltLevel built;
        built.source = &level;
        // The solver works from the clues alone and does not see the picture, so it can find out
        // whether they lead to one answer.
        built.analysis = nonogram::Analyse(nonogram::CluesOf(level.picture), search_budget);
        built.difficulty = nonogram::Difficulty(built.analysis.logic);
        // One bonus plus one for each full set of bonus_cells filled cells: 47 cells with
        // bonus_cells at 20 give 1 + 2 = 3. Tutorial levels get none.
        built.bonuses = pack.tutorial ? 0 : 1 + CountFilled(level.picture) / layout.bonus_cells;
        const nonogram::Analysis& a = built.analysis;
        // A level must be solvable by line logic alone; any other verdict rejects it and the
        // message says how far the logic came.
        if (a.verdict != nonogram::Verdict::LineSolvable) {
            std::string msg = Where(pack.file, level.line) + pack.folder + " level '" + level.name +
                              "': not uniquely line-solvable (" + nonogram::VerdictText(a.verdict) + ")";
            if (!a.logic.contradiction)
                msg += "; line logic leaves " + std::to_string(a.logic.grid.CountUnknown()) +
                       " cells open, " + FirstOpenCell(pack, level, a.logic.grid);
            if (a.other_answer) {
                // If the second answer is the drawn picture itself, the first one is compared
                // instead, so that the message names a real difference.
                const nonogram::Grid& other =
                    a.other_answer->Matches(level.picture) ? *a.answer : *a.other_answer;
                msg += "; another answer differs at " + FirstDifference(other, level.picture);
            }
            errors.push_back(msg);
            continue;
        }
        out.levels.push_back(std::move(built));
    }
    // One rejected level fails the pack. Past this point the pack has at least one level, since an
    // empty one was reported above, and the call to back() below depends on that.
    if (errors.size() != errors_before) return false;

    // Ordinary packs play from the easiest picture to the hardest; tutorial packs keep the
    // order of their lessons.
    if (!pack.tutorial)
        std::stable_sort(out.levels.begin(), out.levels.end(), [](const BuiltLevel& a, const BuiltLevel& b) {
            // Levels of equal difficulty keep their source order because the sort is stable, so
            // numbering does not vary between runs.
            return a.difficulty < b.difficulty;
        });
    // Numbers are given after sorting, so they follow the order of play: the first level becomes
    // lvl01.xml, the tenth lvl10.xml.
    for (std::size_t i = 0; i < out.levels.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        out.levels[i].file_name = "lvl" + std::string(number.size() < 2 ? 1 : 0, '0') + number + ".xml";
    }
    // Without a named icon the last level supplies it: the hardest of an ordinary pack, the final
    // lesson of a tutorial.
    out.icon = out.levels.back().source;
    if (!pack.icon.empty()) {
        // Looks the name up among the built levels, so an unknown name is an error and does not
        // fall back to the default.
        const auto named = std::find_if(out.levels.begin(), out.levels.end(),
                                        [&](const BuiltLevel& l) { return l.source->name == pack.icon; });
        if (named == out.levels.end()) {
            errors.push_back(at + "'icon' names no level of this pack: '" + pack.icon + "'");
            return false;
        }
        out.icon = named->source;
    }
    return true;
}

// The key holds no pack name, which is why BuildContent demands level names that are unique across
// all packs.
std::string LevelTitleKey(const LevelSource& level) {
    return "level_txt_" + level.name;
}
std::string PackTitleKey(const PackSource& pack) {
    return "pack_txt_" + pack.folder;
}

// Writes the XML for one level; ReadLevelPicture turns it back into a picture, so the grid
// attribute and the cell codes must stay in step in both.
std::string LevelFileText(const Layout& shared_layout, const LevelSource& level, int bonuses) {
    const nonogram::Picture& p = level.picture;
    const Layout layout = LayoutForBoard(shared_layout, p.width, p.height);
    const BoardGeometry g = PlaceBoard(layout, p.width, p.height);
    const std::string cell = std::to_string(layout.cell);
    // The shift is negative, so this enlarges the block: 5 cells of 30 pixels with a shift of -4
    // give 150 + 8 = 158.
    const std::string block_px = std::to_string(layout.block * layout.cell - 2 * layout.block_shift);
    std::string s = kXmlDeclaration;
    s += "<level>\n";
    s += "\t<settings elSize=\"" + cell + " " + cell + "\" grid=\"" + std::to_string(p.width) + " " +
         std::to_string(p.height) + "\" block=\"" + std::to_string(layout.block) + " " +
         std::to_string(layout.block) + "\" shiftBlock=\"" + std::to_string(layout.block_shift) + " " +
         std::to_string(layout.block_shift) + "\" position=\"" + std::to_string(g.x) + " " +
         std::to_string(g.y) + "\" bonuses=\"" + std::to_string(bonuses) + "\">\n";
    // The block picture frames its block and reaches half way into the gaps around it.
    s += "\t\t<block TEXTURE=\"" + XmlEscape(layout.block_texture) + "\"><HOT_SPOT>HS_UL</HOT_SPOT><SIZE>" +
         block_px + " " + block_px + "</SIZE></block>\n";
    s += "\t\t<selection_yes TEXTURE=\"" + XmlEscape(layout.selection_yes_texture) + "\"><SIZE>" + cell +
         " " + cell + "</SIZE></selection_yes>\n";
    s += "\t\t<selection_no TEXTURE=\"" + XmlEscape(layout.selection_no_texture) + "\"><SIZE>" + cell + " " +
         cell + "</SIZE></selection_no>\n";
    s += "\t</settings>\n";
    s += "\t<gElements>\n";
    for (int y = 0; y < p.height; ++y) {
        s += "\t\t";
        // 100 marks a filled cell and 101 an empty one. Cells carry no coordinates, so their order
        // alone places them.
        for (int x = 0; x < p.width; ++x) s += p.At(x, y) ? "<c type=\"100\"/>" : "<c type=\"101\"/>";
        s += "\n";
    }
    s += "\t</gElements>\n";
    s += "</level>\n";
    return s;
}

std::string PagesFileText(const Layout& layout, const BuiltPack& pack) {
    std::string s = kXmlDeclaration;
    s += "<pages";
    for (const auto& [name, value] : layout.pages) s += Attribute(name, value);
    s += ">\n";
    // The levels come in the order BuildPack gave them, so the n-th entry belongs to the file
    // numbered n.
    for (const BuiltLevel& level : pack.levels) {
        s += "\t<level" + Attribute("size", layout.level_item_size) + ">\n\t\t<property>\n";
        s += Param("title", LevelTitleKey(*level.source), "\t\t\t");
        for (const auto& [key, value] : layout.level_properties) s += Param(key, value, "\t\t\t");
        s += "\t\t</property>\n";
        // No fields are passed, so placeholders in the level lines stay as written.
        s += GuiElement(layout.level_gui, {}, "\t\t");
        s += "\t</level>\n";
    }
    s += "</pages>\n";
    return s;
}

std::string PackFileText(const Layout& layout, const PackSource& pack) {
    std::string s = kXmlDeclaration;
    s += "<pack" + Attribute("size", layout.pack_item_size) + ">\n\t<property>\n";
    s += Param("title", PackTitleKey(pack), "\t\t");
    // Any value other than 0 is written as 1.
    s += Param("is_lock", std::to_string(pack.is_lock ? 1 : 0), "\t\t");
    s += Param("price", std::to_string(pack.price), "\t\t");
    s += Param("condition_to_pass", std::to_string(pack.condition_to_pass), "\t\t");
    s += Param("background", pack.folder + "/" + layout.background, "\t\t");
    for (const auto& [key, value] : layout.pack_properties) s += Param(key, value, "\t\t");
    s += "\t</property>\n";
    // Here the pack's own title key, price and icon id replace the placeholders in the shared
    // markup.
    s += GuiElement(layout.pack_gui,
                    {{"{title}", PackTitleKey(pack)},
                     {"{price}", std::to_string(pack.price)},
                     {"{icon}", PackIconId(layout, pack)}},
                    "\t");
    s += "</pack>\n";
    return s;
}

namespace {

// Whether a point lies in a rounded rectangle centred on the origin: half size `half`, corner
// radius `radius`, all in the same whole units.
bool InRoundRect(std::int64_t x, std::int64_t y, std::int64_t half, std::int64_t radius) {
    // The shape is symmetric about both axes, so the test needs only the quadrant with positive
    // coordinates.
    x = x < 0 ? -x : x;
    y = y < 0 ? -y : y;
    if (x > half || y > half) return false;
    // Measures from the centre of the corner circle; only a point beyond it on both axes can be
    // cut off. With half 10 and radius 4, the point (9, 9) gives 9 + 9 = 18 > 16 and lies outside,
    // while (8, 8) gives 8 and lies inside.
    const std::int64_t dx = x - (half - radius), dy = y - (half - radius);
    return dx <= 0 || dy <= 0 || dx * dx + dy * dy <= radius * radius;
}

}  // namespace

// Draws the picture as small rounded squares on a rounded backing and returns the PNG bytes. Each
// pixel averages 16 samples, and the geometry is integer throughout, so no floating-point rounding
// affects it.
std::string PackIconPng(const nonogram::Picture& picture) {
    constexpr int kMargin = 5;   // paper around the cells
    constexpr int kSamples = 4;  // per pixel and axis, for soft edges
    constexpr std::uint32_t kBacking = 0xFFEFE8DB;
    constexpr std::uint32_t kEmpty = 0xFFE2D9C9;
    constexpr std::uint32_t kInk = 0xFF2E3A4A;
    // The longer side decides the scale; the 1 keeps the unit above zero for an empty picture.
    const std::int64_t n = std::max({picture.width, picture.height, 1});
    // Units: 1 / (2 kSamples n) pixel, so that sample centres and cell edges are whole numbers.
    const std::int64_t unit = 2 * kSamples * n;
    // The cell count cancels out, which leaves a whole number. With an icon of 90 pixels and 10
    // cells, a cell would be 80 * 8 = 640 units, or 8 pixels at 80 units each.
    const std::int64_t cell = (kIconSize - 2 * kMargin) * 2 * kSamples;
    // Shifts a narrow picture by half the unused cells to centre it. The cell size is a multiple
    // of 8, so halving loses nothing.
    const std::int64_t left = kMargin * unit + (n - picture.width) * cell / 2;
    const std::int64_t top = kMargin * unit + (n - picture.height) * cell / 2;
    // Doubling lets cell centres be whole numbers. In these units a half size of cell - gap is a
    // square 88% of the cell wide, and the corner is a radius of 22%.
    const std::int64_t gap = cell * 12 / 100, corner = cell * 44 / 100;  // doubled units below
    const std::int64_t whole = kIconSize * unit, backing_corner = 7 * unit * 2;

    // Starts at zero, so pixels that no sample covers remain fully transparent.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(kIconSize) * kIconSize * 4);
    for (int py = 0; py < kIconSize; ++py)
        for (int px = 0; px < kIconSize; ++px) {
            std::uint32_t sum[3] = {0, 0, 0}, covered = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit in the middle of their quarter of the pixel, at 1/8, 3/8, 5/8
                    // and 7/8 on each axis.
                    const std::int64_t x = (2 * kSamples * px + 2 * sx + 1) * n;
                    const std::int64_t y = (2 * kSamples * py + 2 * sy + 1) * n;
                    // Moves the origin to the middle of the icon. Samples outside the backing are
                    // left out of the colour sum as well as the coverage, so edges do not darken.
                    if (!InRoundRect(2 * x - whole, 2 * y - whole, whole, backing_corner)) continue;
                    std::uint32_t colour = kBacking;
                    const std::int64_t cx = x - left, cy = y - top;
                    // The bounds are tested before dividing because division rounds towards zero,
                    // which would put a point just left of the picture into column 0.
                    if (cx >= 0 && cy >= 0 && cx < picture.width * cell && cy < picture.height * cell) {
                        const int column = static_cast<int>(cx / cell), row = static_cast<int>(cy / cell);
                        // Distance from the cell's centre in doubled units, running from -cell up
                        // to cell.
                        const std::int64_t lx = 2 * (cx - column * cell) - cell;
                        const std::int64_t ly = 2 * (cy - row * cell) - cell;
                        if (InRoundRect(lx, ly, cell - gap, corner))
                            colour = picture.At(column, row) ? kInk : kEmpty;
                    }
                    sum[0] += colour >> 16 & 0xFF;
                    sum[1] += colour >> 8 & 0xFF;
                    sum[2] += colour & 0xFF;
                    ++covered;
                }
            unsigned char* out = &rgba[(static_cast<std::size_t>(py) * kIconSize + px) * 4];
            // Leaves the pixel transparent and avoids a division by zero below.
            if (covered == 0) continue;
            // Adding half the divisor rounds to the nearest value. The average is over covered
            // samples only, so the colour is not multiplied by alpha, as PNG expects.
            for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>((sum[c] + covered / 2) / covered);
            // Alpha is the covered share of the samples: 8 of 16 give (2040 + 8) / 16 = 128.
            out[3] =
                static_cast<unsigned char>((covered * 255 + kSamples * kSamples / 2) / (kSamples * kSamples));
        }
    std::string png;
    // The callback appends, so the result is right whether the bytes arrive in one piece or
    // several.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                       static_cast<std::size_t>(size));
        },
        &png, kIconSize, kIconSize, 4, rgba.data(), kIconSize * 4);
    return png;
}

std::string PackIconId(const Layout& layout, const PackSource& pack) {
    return pack.folder + "/" + layout.icon;
}

std::string PackIconFile(const Layout& layout, const PackSource& pack) {
    // A resource id is "<group> <file>", the group being the folder below Resources.
    std::string id = PackIconId(layout, pack);
    // An id such as "pack1/main icon.png" becomes the path "pack1/main/icon.png".
    std::replace(id.begin(), id.end(), ' ', '/');
    return id;
}

// Binary mode leaves the bytes as they are; Trim deals with carriage returns later. If the file
// cannot be opened, `out` is not touched.
bool ReadTextFile(const fs::path& file, std::string& out) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Builds all output in memory and writes nothing to disk. Even after a false result `out` can hold
// the files of packs that did build, so callers must check the result before using them.
bool BuildContent(const fs::path& sources, Content& out, Errors& errors, long search_budget) {
    const std::size_t errors_before = errors.size();
    out = Content{};
    std::string text;
    const fs::path layout_file = sources / "layout.txt";
    if (!ReadTextFile(layout_file, text)) {
        errors.push_back(layout_file.generic_string() + ": cannot read");
        return false;
    }
    // Stops here because the later steps divide by layout values that only a successful parse has
    // checked.
    if (!ParseLayout(layout_file, text, out.layout, errors)) return false;

    std::vector<fs::path> files;
    // With an error code, a folder that cannot be opened gives an empty listing instead of an
    // exception, and is then reported as having no pack sources.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(sources, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".txt" &&
            entry.path().filename() != "layout.txt")
            files.push_back(entry.path());
    // Directory order is unspecified; sorting makes the order of packs and messages repeatable.
    std::sort(files.begin(), files.end());
    out.packs.reserve(files.size());
    for (const fs::path& file : files) {
        if (!ReadTextFile(file, text)) {
            errors.push_back(file.generic_string() + ": cannot read");
            continue;
        }
        // Kept with its syntax errors, so that the problems of its other pictures are told too.
        PackSource pack;
        ParsePackSource(file, text, pack, errors);
        out.packs.push_back(std::move(pack));
    }
    if (files.empty()) errors.push_back(sources.generic_string() + ": no pack sources");

    // Two packs with one folder name would write to the same paths and replace each other's files.
    std::set<std::string> folders;
    std::map<std::string, std::string> level_names;  // name -> the place of its first use
    for (const PackSource& pack : out.packs) {
        if (!folders.insert(pack.folder).second)
            errors.push_back(Where(pack.file, 1) + "pack folder '" + pack.folder + "' is used twice");
        for (const LevelSource& level : pack.levels) {
            // emplace leaves an existing entry alone, so on a repeat `it` still gives the place of
            // the first use.
            const auto [it, fresh] = level_names.emplace(level.name, Place(pack.file, level.line));
            if (!fresh)
                errors.push_back(Where(pack.file, level.line) + "level name '" + level.name +
                                 "' is already used at " + it->second);
        }
    }
    // Begins only after the last pack was added: the built packs store addresses of elements of
    // out.packs, which must not be reallocated from here on.
    for (const PackSource& pack : out.packs) {
        BuiltPack built;
        // A pack that fails contributes no files, but the remaining ones are still built so that
        // their problems are reported too.
        if (!BuildPack(out.layout, pack, built, errors, search_budget)) continue;
        for (const BuiltLevel& level : built.levels)
            out.files[pack.folder + "/" + level.file_name] =
                LevelFileText(out.layout, *level.source, level.bonuses);
        out.files[pack.folder + "/main/pages.xml"] = PagesFileText(out.layout, built);
        out.files[pack.folder + "/main/" + out.layout.pack_item] = PackFileText(out.layout, pack);
        out.files[PackIconFile(out.layout, pack)] = PackIconPng(built.icon->picture);
        // Moving the built pack does not disturb its pointers, since they lead to the parsed
        // sources and not into the pack itself.
        out.built.push_back(std::move(built));
    }
    return errors.size() == errors_before;
}

// Reads back what LevelFileText writes. On failure `error` says why, and `out` may already hold
// part of the cells.
bool ReadLevelPicture(const std::string& text, nonogram::Picture& out, std::string& error) {
    pugi::xml_document doc;
    if (!doc.load_buffer(text.data(), text.size())) {
        error = "not XML";
        return false;
    }
    const pugi::xml_node root = doc.document_element();
    // A missing element or attribute gives empty text here, so the extraction below fails and no
    // separate test is needed.
    std::istringstream grid(root.child("settings").attribute("grid").as_string());
    int columns = 0, rows = 0;
    if (!(grid >> columns >> rows) || columns <= 0 || rows <= 0) {
        error = "no usable settings grid";
        return false;
    }
    out = nonogram::Picture{columns, rows, {}};
    for (pugi::xml_node c : root.child("gElements").children()) {
        // Passes over nodes such as comments, which are not cells.
        if (c.type() != pugi::node_element) continue;
        // A cell without a type reads as 0, which the next test rejects.
        const int type = c.attribute("type").as_int(0);
        if (type != 100 && type != 101) {
            error = "cell " + std::to_string(out.cells.size()) + " has type " + std::to_string(type);
            return false;
        }
        out.cells.push_back(type == 100);
    }
    // Catches missing and surplus cells alike. One side is widened first, so the product is
    // computed in size_t.
    if (out.cells.size() != static_cast<std::size_t>(columns) * rows) {
        error = std::to_string(out.cells.size()) + " cells for a " + std::to_string(columns) + "x" +
                std::to_string(rows) + " grid";
        return false;
    }
    return true;
}

}  // namespace levels
