// Every shipped level's screen as a player sees it: the pack's background, the panel around the
// board, the board and its clue numbers from the shipped documents, fonts and pictures, drawn by the
// real renderer, fresh and again with every other row solved (its numbers crossed out). From the
// pixels: neighbouring row numbers stand apart by a visible gap, stacked column numbers by at least
// a line of background, no number touches the board, and each board is drawn large enough for its
// size. The screens of the densest level of each board size go to <build>/screens/.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "engine/core/app.h"
#include "engine/graphics/font.h"
#include "engine/platform/file_system.h"
#include "engine/platform/render.h"
#include "engine/platform/repository.h"
#include "engine/platform/window.h"
#include "game/gameplay/ambient.h"
#include "game/gameplay/board_parts.h"
#include "game/gameplay/level_board.h"
#include "support/png.h"
#include "support/png_implementation.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(KES_SOURCE_DIR) / "Resources";

struct Rgb {
    int r, g, b;
};

int Distance(Rgb a, Rgb b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

constexpr Rgb kInk{0x2E, 0x3A, 0x4A};
// A pixel this far from the strip's own colour belongs to a number or its mark.
constexpr int kInkDistance = 30;

// One frame read back from the renderer, top row first.
struct Frame {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;

    Rgb At(int x, int y) const {
        const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

// The median colour of a rectangle: the strip's colour under its few thin numbers.
Rgb Median(const Frame& f, int x0, int y0, int x1, int y1) {
    static std::array<std::vector<int>, 3> c;  // reused: this runs for every line of every screen
    for (std::vector<int>& channel : c) channel.clear();
    for (int y = std::max(y0, 0); y < std::min(y1, f.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, f.width); ++x) {
            const Rgb p = f.At(x, y);
            c[0].push_back(p.r);
            c[1].push_back(p.g);
            c[2].push_back(p.b);
        }
    Rgb out{0, 0, 0};
    int* channels[3] = {&out.r, &out.g, &out.b};
    for (int i = 0; i < 3; ++i) {
        if (c[i].empty()) continue;
        std::nth_element(c[i].begin(), c[i].begin() + c[i].size() / 2, c[i].end());
        *channels[i] = c[i][c[i].size() / 2];
    }
    return out;
}

// The longest run of background (no ink) positions in [from, to), where inkAt(i) tells ink.
template <class InkAt>
int LongestBackgroundRun(int from, int to, InkAt inkAt) {
    int best = 0, run = 0;
    for (int i = from; i < to; ++i) {
        run = inkAt(i) ? 0 : run + 1;
        best = std::max(best, run);
    }
    return best;
}

// The widest gap between the inks of two digits side by side in one number, from the font's glyph
// boxes: a gap between two numbers must be wider to read as one.
int WidestGapInsideANumber(const KCFont& font) {
    int widest = 0;
    for (wchar_t a = L'0'; a <= L'9'; ++a)
        for (wchar_t b = L'0'; b <= L'9'; ++b) {
            const KCFontChar* left = font.FindGlyph(static_cast<std::uint32_t>(a));
            const KCFontChar* right = font.FindGlyph(static_cast<std::uint32_t>(b));
            if (!left || !right) continue;
            widest = std::max(widest, left->xadvance - (left->xoffset + left->width) + right->xoffset +
                                          right->Kerning(static_cast<std::uint32_t>(a)));
        }
    return widest;
}

struct ShippedLevel {
    std::string pack;
    std::string file;
};

std::vector<ShippedLevel> ShippedLevels() {
    std::vector<ShippedLevel> levels;
    std::vector<fs::path> packs;
    for (const auto& entry : fs::directory_iterator(kSource)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && (name.rfind("pack", 0) == 0 || name.rfind("tutorial", 0) == 0))
            packs.push_back(entry.path());
    }
    std::sort(packs.begin(), packs.end());
    for (const fs::path& pack : packs) {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(pack))
            if (entry.is_regular_file() && entry.path().extension() == ".xml")
                files.push_back(entry.path().filename().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) levels.push_back({pack.filename().string(), file});
    }
    return levels;
}

std::string PackBackground(const std::string& pack) {
    pugi::xml_document doc;
    if (!doc.load_file((kSource / pack / "main/pack.xml").c_str())) return {};
    return doc.document_element()
        .child("property")
        .find_child_by_attribute("param", "key", "background")
        .attribute("value")
        .as_string();
}

class LevelScreenPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.Create("level screen"), 1);
        ASSERT_EQ(render.Init(window.Handle(), 0.1f, 0.0f), 1);
        render.SetClearColor(0xFF444444);
        const fs::path resources = KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
        levels = ShippedLevels();
        ASSERT_FALSE(levels.empty());
        // The shipped documents, fonts and pictures, and every pack folder.
        std::vector<std::string> groups = {"data/share/gameplay", "data/share/font"};
        for (const ShippedLevel& level : levels)
            if (std::find(groups.begin(), groups.end(), level.pack) == groups.end()) {
                groups.push_back(level.pack);
                groups.push_back(level.pack + "/image");
            }
        for (const std::string& group : groups) {
            fs::create_directories(resources / group);
            for (const auto& entry : fs::directory_iterator(kSource / group))
                if (entry.is_regular_file())
                    fs::copy_file(entry.path(), resources / group / entry.path().filename(),
                                  fs::copy_options::overwrite_existing);
        }
        KES::g_ResourceServices = {};
        repo = new KES::KC_REPOSITORY;  // with the renderer's texture services
        KES::g_Repository = repo;
        for (const std::string& group : groups) ASSERT_EQ(repo->LoadPack(group), 1) << group;
        ASSERT_TRUE(fonts.LoadFile("data/share/font fonts.xml"));
        pugi::xml_document* effects = KES::AcquireXmlResource("data/share/gameplay effects.xml");
        ASSERT_NE(effects, nullptr);
        screen.LoadEffects(effects->document_element());
        KES::ReleaseXmlResource(effects);
        screen.board.SetParts(&parts);
    }

    void TearDown() override {
        screen.board.SetParts(nullptr);
        screen.board.Clear();
        fonts.ReleaseTextures();
        fonts.Clear();
        screen.settings = gsProcess_Settings();
        repo->FreeUnreferenced();
        delete repo;
        KES::g_Repository = nullptr;
        KES::g_ResourceServices = {};
        std::error_code ec;
        const fs::path resources = KES::KC_FILE_SYSTEM::Instance().ResourcesFolder();
        for (const auto& entry : fs::directory_iterator(resources, ec)) fs::remove_all(entry.path(), ec);
    }

    // Loads the level with its panel and takes their graphics.
    bool Start(const ShippedLevel& level) {
        pugi::xml_document* document = KES::AcquireXmlResource(level.pack + " " + level.file);
        if (document == nullptr) return false;
        const bool started = Start(document->document_element(), level.pack);
        KES::ReleaseXmlResource(document);
        return started;
    }
    bool Start(const pugi::xml_node& root, const std::string& pack) {
        if (!screen.Load(root) || !ambient.Load("data/share/gameplay ambient.xml")) return false;
        background.SetTextureName(PackBackground(pack));
        background.AcquireTexture();
        background.SetHotSpot(KES::HS_UL, 0.0f, 0.0f);
        ambient.AcquireTextures();
        screen.AcquireGraphics();
        return true;
    }

    void Stop() {
        screen.ReleaseGraphics();
        ambient.ReleaseTextures();
        background.ReleaseTexture();
        screen.board.Clear();
    }

    // Solves every other row and (or) every other column, from the first, as a player would: each
    // cell with its own tool.
    void SolveEveryOther(bool rows, bool columns) {
        const gsProcess_Settings& s = screen.settings;
        for (int row = 0; row < s.grid.y; ++row)
            for (int column = 0; column < s.grid.x; ++column) {
                if (!((rows && row % 2 == 0) || (columns && column % 2 == 0))) continue;
                gcElement* cell = screen.board.ElementAt({column, row});
                ASSERT_NE(cell, nullptr);
                ASSERT_TRUE(screen.board.BeginSelection(cell->type, {column, row}, true));
                ASSERT_TRUE(screen.board.OpenSelection(cell->type, true));
            }
        const float previous = KES::g_DeltaTime;
        KES::g_DeltaTime = 1.0f / 30.0f;
        for (int i = 0; i < 15; ++i) screen.Update();  // the marks play to their end
        KES::g_DeltaTime = previous;
    }

    // Draws the screen into `f`, whose buffer is reused from frame to frame.
    const Frame& Draw(Frame& f) {
        if (render.BeginFrame() != KES::FRAME_BEGUN) return f;
        background.DrawLocal();
        ambient.DrawUnder();
        screen.board.Draw();
        ambient.Draw();
        render.Flush();
        f.width = render.BackBufferWidth();
        f.height = render.BackBufferHeight();
        m_raw.resize(static_cast<std::size_t>(f.width) * f.height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, m_raw.data());
        f.rgba.resize(m_raw.size());
        const std::size_t row = static_cast<std::size_t>(f.width) * 4;
        for (int y = 0; y < f.height; ++y)
            std::copy_n(&m_raw[static_cast<std::size_t>(f.height - 1 - y) * row], row, &f.rgba[y * row]);
        render.EndFrame();
        return f;
    }

    // The numbers of one panel, line by line from the board outward: between neighbours at least
    // `between` positions of background, between the nearest and the board at least `beforeBoard`.
    // Row numbers are checked along x in a band of their row, column numbers along y.
    void CheckPanel(const Frame& f, const gcNumbers& panel, int between, int beforeBoard,
                    const std::string& what) {
        const bool rows = panel.left != 0;
        const gsProcess_Settings& s = screen.settings;
        const int board = static_cast<int>(rows ? s.boardOrigin.x : s.boardOrigin.y);
        const int strip =
            board - static_cast<int>((rows ? ambient.leftEar : ambient.upEar).background.height);
        const int cell = rows ? s.cellSize.y : s.cellSize.x;
        const char* line = rows ? " row " : " column ";
        std::map<int, std::vector<gcNumbers::Place>> lines;
        for (const gcNumbers::Place& place : panel.Places()) lines[place.line].push_back(place);
        for (const auto& [index, places] : lines) {
            // The line's band, clear of the separators between lines.
            const int centre = rows ? places.front().y : places.front().x;
            const int b0 = centre - cell / 2 + 3, b1 = centre + cell / 2 - 3;
            const Rgb paper = rows ? Median(f, strip, b0, board, b1) : Median(f, b0, strip, b1, board);
            auto ink = [&](int along) {
                for (int across = b0; across < b1; ++across)
                    if (Distance(rows ? f.At(along, across) : f.At(across, along), paper) > kInkDistance)
                        return true;
                return false;
            };
            auto at = [rows](const gcNumbers::Place& p) { return rows ? p.x : p.y; };
            const int half = std::max(panel.NumberWidth(0), 2) / 2;
            bool drawn = false;
            for (int along = at(places.front()) - half; along <= at(places.front()) + half; ++along)
                drawn = drawn || ink(along);
            ASSERT_TRUE(drawn) << what << line << index << ": no number drawn";
            EXPECT_GE(LongestBackgroundRun(at(places.front()), board, ink), beforeBoard)
                << what << line << index << ": the nearest number touches the board";
            for (std::size_t k = 1; k < places.size(); ++k)
                EXPECT_GE(LongestBackgroundRun(at(places[k]), at(places[k - 1]), ink), between)
                    << what << line << index << ": numbers " << k - 1 << " and " << k << " run together";
        }
    }

    // Column numbers side by side: each stands clear of its column's edges, where the separators
    // run, by at least `between` positions of background on both sides, so that two neighbours
    // never read as one number and no number touches a line.
    void CheckColumnNeighbours(const Frame& f, const gcNumbers& panel, int between, const std::string& what) {
        const gsProcess_Settings& s = screen.settings;
        const int board = static_cast<int>(s.boardOrigin.y);
        const int strip = board - static_cast<int>(ambient.upEar.background.height);
        const int cell = s.cellSize.x;
        const int half = panel.interval / 2;
        for (const gcNumbers::Place& place : panel.Places()) {
            const int y0 = place.y - half + 1, y1 = place.y + half - 1;
            const Rgb paper = Median(f, static_cast<int>(s.boardOrigin.x), y0,
                                     static_cast<int>(s.boardOrigin.x + s.boardSize.x), y1);
            auto ink = [&](int x) {
                for (int y = y0; y < y1; ++y)
                    if (Distance(f.At(x, y), paper) > kInkDistance) return true;
                return false;
            };
            ASSERT_GE(y0, strip) << what;
            EXPECT_GE(LongestBackgroundRun(place.x, place.x + cell / 2, ink), between)
                << what << " column " << place.line << " number " << place.index
                << ": crowds the next column or its line";
            EXPECT_GE(LongestBackgroundRun(place.x - cell / 2, place.x, ink), between)
                << what << " column " << place.line << " number " << place.index
                << ": crowds the previous column or its line";
        }
    }

    // Row numbers stand apart by more than the gaps inside a number, also before the board; column
    // numbers are stacked with at least a line of background between them and two before the board,
    // and stand as far apart side by side as row numbers do.
    void CheckNumbers(const Frame& f, const std::string& what) {
        ASSERT_NE(parts.left.font, nullptr) << what;
        const int visibleGap = WidestGapInsideANumber(*parts.left.font) + 1;
        CheckPanel(f, parts.left, visibleGap, visibleGap, what);
        CheckPanel(f, parts.up, 1, 2, what);
        CheckColumnNeighbours(f, parts.up, visibleGap, what);
    }

    // The board's width as drawn: between the outer edges of the frame's two ink lines, found
    // from the board's centre outward along its middle.
    int MeasuredBoardWidth(const Frame& f) {
        const gsProcess_Settings& s = screen.settings;
        const int y = static_cast<int>(s.position.y);
        auto isInk = [&](int x) { return Distance(f.At(x, y), kInk) < 60; };
        int left = static_cast<int>(s.position.x), right = left;
        while (left > 0 && !isInk(left)) --left;
        while (left > 0 && isInk(left - 1)) --left;
        while (right < f.width - 1 && !isInk(right)) ++right;
        while (right < f.width - 1 && isInk(right + 1)) ++right;
        return right - left + 1;
    }

    KES::KC_APP_WINDOW window;  // outlives the renderer
    KES::KC_RENDER render;
    KES::KC_REPOSITORY* repo = nullptr;
    KES::gDispatcher dispatcher;
    KCFontLibrary fonts;
    gcLevelBoard screen{&dispatcher, &fonts};
    gcBoardParts parts{"data/share/gameplay numbers.xml", &fonts};
    gcAmbient ambient{&screen.settings, &dispatcher, &fonts};
    KES::G_SPRITE background;
    std::vector<ShippedLevel> levels;
    Frame fresh, solved;

private:
    std::vector<std::uint8_t> m_raw;
};

TEST_F(LevelScreenPixels, EveryShippedLevelShowsItsCluesApartAndItsBoardLargeEnough) {
    // The least width a board of each size is drawn with: a comfortable share of the screen.
    const std::map<int, int> leastWidth = {{5, 250}, {10, 380}, {15, 440}, {20, 500}};
    struct Densest {
        ShippedLevel level;
        int numbers = -1;
        Frame screen;
    };
    std::map<int, Densest> densest;
    for (const ShippedLevel& level : levels) {
        const std::string what = level.pack + " " + level.file;
        SCOPED_TRACE(what);
        ASSERT_TRUE(Start(level));
        const gsProcess_Settings& s = screen.settings;
        const int side = std::max(s.grid.x, s.grid.y);

        Draw(fresh);
        ASSERT_EQ(fresh.width, 1024);
        CheckNumbers(fresh, what + " (fresh)");
        ASSERT_TRUE(leastWidth.count(side)) << what << ": a board size the screen was not laid out for";
        const int width = MeasuredBoardWidth(fresh);
        EXPECT_GE(width, leastWidth.at(side)) << what;
        // The board and both strips lie on the screen.
        EXPECT_GE(s.boardOrigin.x - ambient.leftEar.background.height, 0.0f) << what;
        EXPECT_GE(s.boardOrigin.y - ambient.upEar.background.height, 0.0f) << what;
        EXPECT_LE(s.boardOrigin.x + s.boardSize.x, 1024.0f) << what;
        EXPECT_LE(s.boardOrigin.y + s.boardSize.y, 768.0f) << what;

        SolveEveryOther(true, false);
        Draw(solved);
        CheckNumbers(solved, what + " (solved rows)");
        // The solved rows' numbers are crossed out.
        for (int row = 0; row < s.grid.y; row += 2)
            for (const gsProcess_Bundle* bundle :
                 screen.board.Bundles().rowLines[static_cast<std::size_t>(row)])
                EXPECT_TRUE(bundle->crossedOut) << what << " row " << row;

        int numbers = 0;
        for (const gcBundleLine& line : screen.board.Bundles().rowLines)
            numbers += static_cast<int>(line.size());
        if (numbers > densest[side].numbers) densest[side] = {level, numbers, solved};
        Stop();
    }
    EXPECT_EQ(densest.size(), leastWidth.size());
    // The screens with the most row numbers of each size, for a person to look at.
    const fs::path folder = fs::path(KES_BUILD_DIR) / "screens";
    fs::create_directories(folder);
    const std::map<int, const char*> names = {{5, "93-level-5x5.png"},
                                              {10, "92-level-10x10.png"},
                                              {15, "90-level-15x15.png"},
                                              {20, "91-level-20x20.png"}};
    for (const auto& [side, best] : densest) {
        if (!names.count(side)) continue;
        const std::string out = (folder / names.at(side)).string();
        EXPECT_TRUE(kes_test::WritePng(out, best.screen.width, best.screen.height, best.screen.rgba.data()))
            << out;
    }
}

// The longest clues each board size can have, on the layout of a shipped level of that size: rows
// of single cells (ten numbers on a 20-cell line), two-digit runs beside short ones ("1 12",
// "4 10 4"), a whole line and an empty one; then the same picture turned, so that the columns get
// these clues. The screens of the turned 20 by 20 picture go to <build>/screens/.
TEST_F(LevelScreenPixels, TheLongestCluesOfEveryBoardSizeStandApart) {
    std::map<int, ShippedLevel> sample;
    for (const ShippedLevel& level : levels) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kSource / level.pack / level.file).c_str()));
        int columns = 0;
        std::istringstream(doc.document_element().child("settings").attribute("grid").as_string()) >> columns;
        sample.emplace(columns, level);
    }
    for (const auto& [side, level] : sample) {
        std::vector<std::string> rows;
        for (int r = 0; rows.size() < static_cast<std::size_t>(side); ++r) {
            std::string row(static_cast<std::size_t>(side), '.');
            switch (r % 5) {
                case 0:  // 1 1 1 ...
                    for (int c = 0; c < side; c += 2) row[static_cast<std::size_t>(c)] = '#';
                    break;
                case 1:  // 1, then the longest run the rest holds
                    row[0] = '#';
                    for (int c = 2; c < side; ++c) row[static_cast<std::size_t>(c)] = '#';
                    break;
                case 2:  // a run of half the line between two short ones: 4 10 4 on 20 cells
                    for (int c = 0; c < side; ++c)
                        row[static_cast<std::size_t>(c)] =
                            c == side / 5 || c == side - side / 5 - 1 ? '.' : '#';
                    break;
                case 3:
                    row.assign(static_cast<std::size_t>(side), '#');
                    break;
                default:
                    break;  // empty: "0"
            }
            rows.push_back(row);
        }
        for (const bool turned : {false, true}) {
            const std::string what =
                "longest clues on " + std::to_string(side) + " cells" + (turned ? " in the columns" : "");
            SCOPED_TRACE(what);
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_file((kSource / level.pack / level.file).c_str()));
            pugi::xml_node cells = doc.document_element().child("gElements");
            while (cells.first_child()) cells.remove_child(cells.first_child());
            for (std::size_t r = 0; r < rows.size(); ++r)
                for (std::size_t c = 0; c < rows.size(); ++c)
                    cells.append_child("c").append_attribute("type") =
                        (turned ? rows[c][r] : rows[r][c]) == '#' ? 100 : 101;
            ASSERT_TRUE(Start(doc.document_element(), level.pack));
            const auto& lines = turned ? screen.board.Bundles().columnLines : screen.board.Bundles().rowLines;
            EXPECT_EQ(lines[0].size(), static_cast<std::size_t>((side + 1) / 2));
            CheckNumbers(Draw(fresh), what + " (fresh)");
            SolveEveryOther(!turned, turned);
            CheckNumbers(Draw(solved), what + " (solved " + (turned ? "columns)" : "rows)"));
            if (turned && side == 20) {
                const fs::path folder = fs::path(KES_BUILD_DIR) / "screens";
                fs::create_directories(folder);
                const std::string out = (folder / "94-level-20x20-column-clues.png").string();
                EXPECT_TRUE(kes_test::WritePng(out, solved.width, solved.height, solved.rgba.data())) << out;
            }
            Stop();
        }
    }
    EXPECT_EQ(sample.size(), 4u);
}

// A finished number stays readable: its mark changes the picture only along the number's middle,
// where the digits have (or lack) their middle bar, so the strokes above and below it that tell the
// digits apart stay whole; and it spans the number, so the number plainly reads as done. Checked
// on the levels where crossed numbers were hard to read and on one level of every board size, with
// every other row and column solved; the screens go to <build>/screens/.
TEST_F(LevelScreenPixels, CrossedOutNumbersKeepTheirShapeAboveAndBelowTheirMark) {
    std::vector<ShippedLevel> chosen = {{"pack05", "lvl05.xml"}, {"pack08", "lvl04.xml"}};
    std::map<int, bool> sizes;
    for (const ShippedLevel& level : levels) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file((kSource / level.pack / level.file).c_str()));
        int columns = 0;
        std::istringstream(doc.document_element().child("settings").attribute("grid").as_string()) >> columns;
        if (!sizes[columns]) chosen.push_back(level);
        sizes[columns] = true;
    }
    Frame plain;
    int checked = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const ShippedLevel& level = chosen[i];
        const std::string what = level.pack + " " + level.file;
        SCOPED_TRACE(what);
        ASSERT_TRUE(Start(level));
        SolveEveryOther(true, false);
        SolveEveryOther(false, true);
        Draw(solved);
        // The same screen without the marks.
        std::vector<std::pair<KES::KS_TRANSFORM3*, KES::KS_VECTOR3>> hidden;
        for (gcNumbers* panel : {&parts.left, &parts.up})
            for (gcBundleLine& line : *panel->lines)
                for (gsProcess_Bundle* bundle : line)
                    if (bundle->crossedOut && bundle->crossOut.transform != nullptr) {
                        hidden.emplace_back(bundle->crossOut.transform, bundle->crossOut.transform->scale);
                        bundle->crossOut.transform->scale = {0.0f, 0.0f, 0.0f};
                    }
        Draw(plain);
        for (auto& [transform, scale] : hidden) transform->scale = scale;
        ASSERT_FALSE(hidden.empty());

        for (const gcNumbers* panel : {&parts.left, &parts.up})
            for (const gcNumbers::Place& place : panel->Places()) {
                const gsProcess_Bundle& bundle = *(*panel->lines)[static_cast<std::size_t>(place.line)]
                                                                 [static_cast<std::size_t>(place.index)];
                if (!bundle.crossedOut) continue;
                const KCFont* font = panel->FontFor(bundle.length);
                ASSERT_NE(font, nullptr);
                const int width = font->GetLineWidth(std::to_wstring(bundle.length));
                const float digitHeight = static_cast<float>(font->FindGlyph('0')->height);
                int top = 1 << 20, bottom = -1, left = 1 << 20, right = -1;
                for (int y = place.y - font->lineHeight / 2; y < place.y + font->lineHeight / 2; ++y)
                    for (int x = place.x - width / 2 - 3; x <= place.x + width / 2 + 3; ++x)
                        if (Distance(solved.At(x, y), plain.At(x, y)) > kInkDistance) {
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                            left = std::min(left, x);
                            right = std::max(right, x);
                        }
                const std::string number = what + (panel->left ? " row " : " column ") +
                                           std::to_string(place.line) + " number " +
                                           std::to_string(place.index);
                ASSERT_GE(bottom, top) << number << ": no mark";
                // Pixel rows are centred half a pixel below their index; the number's middle is
                // its place.
                const float reach =
                    std::max(std::fabs(static_cast<float>(top) + 0.5f - static_cast<float>(place.y)),
                             std::fabs(static_cast<float>(bottom) + 0.5f - static_cast<float>(place.y)));
                EXPECT_LE(reach, digitHeight / 10.0f + 0.5f)
                    << number << ": the mark covers the digits' shape";
                EXPECT_GE(right - left + 1, width * 4 / 5) << number << ": the mark does not span the number";
                ++checked;
            }
        if (i < 2) {  // the two levels where crossed numbers were hard to read
            const fs::path folder = fs::path(KES_BUILD_DIR) / "screens";
            fs::create_directories(folder);
            const std::string out = (folder / ("95-crossed-" + level.pack + "-" +
                                               level.file.substr(0, level.file.find('.')) + ".png"))
                                        .string();
            EXPECT_TRUE(kes_test::WritePng(out, solved.width, solved.height, solved.rgba.data())) << out;
        }
        Stop();
    }
    EXPECT_GT(checked, 100);
}

}  // namespace
