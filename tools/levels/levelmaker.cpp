// levelmaker: turns the pack sources into the level files and pack folders of the game, and helps
// while drawing (a difficulty report, the cells line logic leaves open, pixel changes that would
// make a picture line-solvable).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>

#include "tools/levels/level_sources.h"

namespace fs = std::filesystem;
using nonogram::Cell;

namespace {

// The text goes to stderr, which keeps it out of the stdout results; main returns 2 after printing
// it.
void Usage() {
    std::cerr
        << "usage: levelmaker [--sources DIR] [--out DIR] [--search] [--check | --report | --titles |\n"
           "                  --show NAME | --suggest NAME]\n"
           "  (no mode)       check every level and write the pack folders into the output folder\n"
           "  --search        where line logic stalls, search on to tell several answers from one\n"
           "                  that needs guessing (may take many seconds a picture)\n"
           "  --check         write nothing; fail when an output file differs from what the sources give\n"
           "  --report        print every level with its size, difficulty and bonus count\n"
           "  --titles        print the title keys with their English texts, tab-separated\n"
           "  --show NAME     print what line logic finds for a level ('?' = left open)\n"
           "  --suggest NAME  list single-cell changes that make a level line-solvable or leave fewer\n"
           "                  cells open, and a greedy series of such changes\n";
}

// Searches the parsed packs rather than the built ones and stops at the first match. *pack is
// written only when a level is found, so callers test the returned pointer before using it. Both
// pointers refer into content and last only as long as its vectors stay unchanged.
const levels::LevelSource* FindLevel(const levels::Content& content, const std::string& name,
                                     const levels::PackSource** pack) {
    for (const levels::PackSource& p : content.packs)
        for (const levels::LevelSource& l : p.levels)
            if (l.name == name) {
                *pack = &p;
                return &l;
            }
    return nullptr;
}

void PrintGrid(const nonogram::Grid& g) {
    for (int y = 0; y < g.Height(); ++y) {
        for (int x = 0; x < g.Width(); ++x) {
            const Cell c = g.At(x, y);
            std::cout << (c == Cell::Filled ? '#' : c == Cell::Empty ? '.' : '?');
        }
        std::cout << "\n";
    }
}

// Analyses the picture again from its own clues, so it needs nothing from content.built and also
// works for a level that failed the checks.
int Show(const levels::PackSource* pack, const levels::LevelSource* level) {
    const nonogram::Analysis a = nonogram::Analyse(nonogram::CluesOf(level->picture));
    std::cout << pack->folder << " " << level->name << " (" << level->title << "), " << level->picture.width
              << "x" << level->picture.height << ": " << nonogram::VerdictText(a.verdict) << ", passes "
              << a.logic.passes << ", steps " << a.logic.steps << ", hardest line " << a.logic.hardest
              << " placements, difficulty " << nonogram::Difficulty(a.logic) << "\n";
    // The grid holds only what line logic settled, even when the verdict printed above rests on
    // more than that.
    PrintGrid(a.logic.grid);
    return 0;
}

// Cells line logic leaves open in a picture; a picture without any picture cell counts as hopeless.
int OpenCells(const nonogram::Picture& p) {
    // The hopeless value is one more than the number of cells: 26 for a 5x5 picture, where at most
    // 25 can be open. Such a picture therefore sorts behind every real result. The same value
    // stands for clues that contradict each other.
    if (std::count(p.cells.begin(), p.cells.end(), true) == 0) return p.width * p.height + 1;
    const nonogram::LineLogic logic = nonogram::SolveByLines(nonogram::CluesOf(p));
    return logic.contradiction ? p.width * p.height + 1 : logic.grid.CountUnknown();
}

// Tries each change by solving the whole picture again, so the cost grows quickly: a 20x20 picture
// takes 400 line solves for the list and 400 more for each greedy step, up to about 5200 in all.
int Suggest(const levels::LevelSource* level) {
    struct Option {
        int x, y, open;
    };
    // Every single-cell change, best first.
    auto options_for = [](nonogram::Picture p) {
        std::vector<Option> options;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * p.width + x);
                p.cells[i] = !p.cells[i];
                options.push_back({x, y, OpenCells(p)});
                // Flipping the cell back makes each option differ from the given picture in
                // exactly one cell.
                p.cells[i] = !p.cells[i];
            }
        }
        // A stable sort keeps equal results in row order, then column order, so the output is
        // repeatable and front() is the topmost, then leftmost, of the best changes.
        std::stable_sort(options.begin(), options.end(),
                         [](const Option& a, const Option& b) { return a.open < b.open; });
        return options;
    };
    const nonogram::Picture& original = level->picture;
    std::cout << level->name << ": " << OpenCells(original) << " cells open now. Best single-cell changes:\n";
    const std::vector<Option> options = options_for(original);
    for (std::size_t i = 0; i < options.size() && i < 10; ++i) {
        const Option& o = options[i];
        std::cout << "  row " << o.y << " column " << o.x << " (source line " << level->first_row + o.y
                  << ") " << (original.At(o.x, o.y) ? "# -> ." : ". -> #") << ": "
                  << (o.open == 0 ? std::string("line-solvable") : std::to_string(o.open) + " open") << "\n";
    }
    // A greedy path of changes, shown on the picture: '+' a new picture cell, '-' a removed one.
    nonogram::Picture p = original;
    int open = OpenCells(p);
    int changes = 0;
    // The best change is taken even when it leaves as many cells open as before, so the limit of
    // 12 is what ends a series that never reaches zero. A picture that is already solvable skips
    // the loop and shows no changes.
    for (; open > 0 && changes < 12; ++changes) {
        const Option best = options_for(p).front();
        const std::size_t i = static_cast<std::size_t>(best.y * p.width + best.x);
        p.cells[i] = !p.cells[i];
        // The option was measured with this very flip applied, so no further solve is needed.
        open = best.open;
    }
    std::cout << "Greedy changes (" << changes << ", " << open << " open after them):\n";
    for (int y = 0; y < p.height; ++y) {
        std::cout << "  ";
        for (int x = 0; x < p.width; ++x) {
            const bool was = original.At(x, y), now = p.At(x, y);
            // Compares the end result with the original, so a cell flipped twice shows as
            // unchanged although both flips are counted.
            std::cout << (was == now ? (now ? '#' : '.') : (now ? '+' : '-'));
        }
        std::cout << "\n";
    }
    return 0;
}

// Reads the built packs, which main passes on only after every check succeeded. The file column
// drops the extension by keeping five characters: "lvl01.xml" prints as "lvl01".
int Report(const levels::Content& content) {
    std::printf("%-10s %-9s %-12s %-22s %5s %6s %5s %9s %6s %s\n", "pack", "file", "name", "title", "size",
                "passes", "steps", "hardest", "diff", "bonuses");
    for (const levels::BuiltPack& pack : content.built)
        for (const levels::BuiltLevel& l : pack.levels)
            std::printf("%-10s %-9s %-12s %-22s %2dx%-2d %6d %5d %9.0f %6.1f %d\n",
                        pack.source->folder.c_str(), l.file_name.substr(0, 5).c_str(), l.source->name.c_str(),
                        l.source->title.c_str(), l.source->picture.width, l.source->picture.height,
                        l.analysis.logic.passes, l.analysis.logic.steps, l.analysis.logic.hardest,
                        l.difficulty, l.bonuses);
    return 0;
}

// The localization keys of the pack and level titles with their English texts, tab-separated.
int Titles(const levels::Content& content) {
    for (const levels::BuiltPack& pack : content.built) {
        std::cout << levels::PackTitleKey(*pack.source) << "\t" << pack.source->title << "\n";
        for (const levels::BuiltLevel& l : pack.levels)
            std::cout << levels::LevelTitleKey(*l.source) << "\t" << l.source->title << "\n";
    }
    return 0;
}

// Level files that a pack folder holds but the sources no longer give.
std::vector<fs::path> StaleLevelFiles(const levels::Content& content, const fs::path& out) {
    // The whole name must match, so other files in a pack folder are never listed and thus never
    // removed.
    static const std::regex level_file("lvl[0-9]+\\.xml");
    std::vector<fs::path> stale;
    for (const levels::PackSource& pack : content.packs) {
        // With an error code, a pack folder that does not exist yet gives an empty listing instead
        // of an exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(out / pack.folder, ec)) {
            const std::string name = entry.path().filename().string();
            // The lookup key must be built like those of content.files, with a forward slash on
            // every platform: "pack01/lvl12.xml".
            if (entry.is_regular_file() && std::regex_match(name, level_file) &&
                !content.files.count(pack.folder + "/" + name))
                stale.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the messages in the same order on every run.
    std::sort(stale.begin(), stale.end());
    return stale;
}

}  // namespace

// Returns 0 on success, 1 when a check fails, a file cannot be written or --check finds a
// difference, and 2 for bad arguments or an unknown level name.
int main(int argc, char** argv) {
    fs::path sources = fs::path(LEVELS_REPO_DIR) / "tools/levels/sources";
    fs::path out = fs::path(LEVELS_REPO_DIR) / "Resources";
    std::string mode, name;
    long search_budget = 0;
    // When several modes are given, the last one wins. An option that lacks its value falls
    // through to the usage text.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--search") {
            search_budget = nonogram::kSearchBudget;
        } else if (arg == "--sources" && i + 1 < argc) {
            sources = argv[++i];
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (arg == "--check" || arg == "--report" || arg == "--titles") {
            mode = arg;
        } else if ((arg == "--show" || arg == "--suggest") && i + 1 < argc) {
            mode = arg;
            name = argv[++i];
        } else {
            Usage();
            return 2;
        }
    }

    levels::Content content;
    levels::Errors errors;
    const bool ok = levels::BuildContent(sources, content, errors, search_budget);
    // These modes run before ok is looked at, because they serve pictures that do not pass yet.
    // The collected errors are not printed here.
    if (mode == "--show" || mode == "--suggest") {
        const levels::PackSource* pack = nullptr;
        const levels::LevelSource* level = FindLevel(content, name, &pack);
        if (!level) {
            std::cerr << "no level named '" << name << "'\n";
            return 2;
        }
        return mode == "--show" ? Show(pack, level) : Suggest(level);
    }
    for (const std::string& e : errors) std::cerr << e << "\n";
    // Leaving here, before the first write, means a problem in one pack keeps the output of all
    // packs untouched.
    if (!ok) {
        std::cerr << "levelmaker: " << errors.size() << " problem(s); nothing written\n";
        return 1;
    }
    if (mode == "--report") return Report(content);
    if (mode == "--titles") return Titles(content);

    int differing = 0;
    for (const auto& [relative, text] : content.files) {
        const fs::path file = out / relative;
        std::string old;
        // Files that already match byte for byte are left alone and keep their timestamps; a
        // missing or unreadable one counts as differing.
        if (levels::ReadTextFile(file, old) && old == text) continue;
        ++differing;
        if (mode == "--check") {
            std::cerr << file.generic_string() << ": differs from its source\n";
            continue;
        }
        fs::create_directories(file.parent_path());
        // Binary mode prevents newline translation, which would make the file differ from the
        // content again on the next run.
        std::ofstream o(file, std::ios::binary | std::ios::trunc);
        o << text;
        // Flushing first brings out errors that buffered output would otherwise hide. Files
        // written before a failure stay, and a later run skips those that match.
        if (!o.flush()) {
            std::cerr << file.generic_string() << ": cannot write\n";
            return 1;
        }
    }
    // Covers levels dropped from a pack: when it shrinks from 12 levels to 11, lvl12.xml is no
    // longer among the outputs and is reported or removed.
    for (const fs::path& file : StaleLevelFiles(content, out)) {
        ++differing;
        if (mode == "--check") {
            std::cerr << file.generic_string() << ": no source gives this level file\n";
        } else {
            fs::remove(file);
            std::cout << "removed " << file.generic_string() << "\n";
        }
    }
    // Both kinds of difference count here, outdated or missing files as well as leftover level
    // files.
    if (mode == "--check") return differing ? 1 : 0;
    std::size_t level_count = 0;
    for (const levels::BuiltPack& p : content.built) level_count += p.levels.size();
    std::cout << "levelmaker: " << content.built.size() << " packs, " << level_count << " levels, "
              << differing << " file(s) written or removed\n";
    return 0;
}
