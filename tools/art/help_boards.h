#pragma once
// The boards and lines the help pages draw, as data. A board is a picture with the marks a player
// has made on it so far; its clue numbers are the runs of the picture, and a number is crossed out
// once every cell of its run is filled, as on a real board. make_help_art draws them, and the level
// tests check them with the line solver.
#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "tools/levels/nonogram_solver.h"

namespace help_boards {

struct Board {
    const char* picture;                // the help picture it is drawn in
    std::vector<std::string> solution;  // '#' picture cell, '.' empty cell
    // '#' filled, 'h' filled by a hint, 'b' a bonus cell found, 'x' crossed, 'r' a wrong cell
    // flashing (filled where the picture is empty), '.' not opened yet.
    std::vector<std::string> marks;
    bool showClues = true;
    int highlightRow = -1;
    // Numbers of finished runs crossed out, as the board does; off where the numbers are explained.
    bool crossOut = true;
};

// A single line of the solving tips: what line logic makes of `before` with `clue`.
struct Line {
    const char* picture;
    nonogram::Clue clue;
    std::string before;  // '.' unknown
    std::string after;   // '#' filled, 'x' empty, '.' still unknown
};

inline const std::vector<Board>& Boards() {
    static const std::vector<Board> boards = {
        // The overview: a small solved heart.
        {.picture = "hub.png",
         .solution = {".#.#.", "#####", "#####", ".###.", "..#.."},
         .marks = {".#.#.", "#####", "#####", ".###.", "..#.."},
         .crossOut = false},
        // What the numbers mean: a sailing boat, its row "1 2" opened with the gaps crossed.
        {.picture = "clues.png",
         .solution = {"...#.", ".#.##", "##.##", "#####", ".###."},
         .marks = {".....", "x#x##", ".....", ".....", "....."},
         .highlightRow = 1,
         .crossOut = false},
        // Finished runs have their numbers crossed out: a house half built.
        {.picture = "crossed.png",
         .solution = {"..#..", ".###.", "#####", "##.##", "##.##"},
         .marks = {"..#..", "x###.", "#####", "##x..", "....."}},
        // A wrong cell flashes; a cross on an empty cell is no error: a car.
        {.picture = "errors.png",
         .solution = {".##..", "#####", "#####", ".#.#."},
         .marks = {".##r.", "##...", ".....", "x...."}},
        // A cell opened by a hint and a bonus cell found.
        {.picture = "hints.png",
         .solution = {"##..", ".##.", ".###", ".#.."},
         .marks = {"#h..", "....", ".b..", "...."},
         .showClues = false},
        // Crosses narrow down where a run can go.
        {.picture = "crosses.png",
         .solution = {"..#..", ".###.", "#####", ".###.", "..#.."},
         .marks = {"xx.xx", "x...x", "..#..", "x...x", "xx.xx"}},
    };
    return boards;
}

inline const std::vector<Line>& Lines() {
    static const std::vector<Line> lines = {
        // A run of 8 in a line of 10 always covers the middle 6 cells; a 3 among 5 the middle one.
        {"overlap.png", {8}, "..........", "..######.."},
        {"overlap.png", {3}, ".....", "..#.."},
        // 3 + 1 + 2 + 1 + 3 = 10 cells: the line is solved at once.
        {"full_line.png", {3, 2, 3}, "..........", "###x##x###"},
    };
    return lines;
}

inline nonogram::Cell MarkCell(char mark) {
    switch (mark) {
        case '#':
        case 'h':
        case 'b':
            return nonogram::Cell::Filled;
        case 'x':
        case 'r':
            return nonogram::Cell::Empty;
        default:
            return nonogram::Cell::Unknown;
    }
}

inline nonogram::Picture PictureOf(const Board& board) {
    nonogram::Picture picture;
    picture.height = static_cast<int>(board.solution.size());
    picture.width = picture.height ? static_cast<int>(board.solution[0].size()) : 0;
    for (const std::string& row : board.solution)
        for (char c : row) picture.cells.push_back(c == '#');
    return picture;
}

inline nonogram::Clues CluesOf(const Board& board) {
    return nonogram::CluesOf(PictureOf(board));
}

// What the player has marked, as the solver's cells.
inline nonogram::Grid MarkedGrid(const Board& board) {
    const nonogram::Picture picture = PictureOf(board);
    nonogram::Grid grid(picture.width, picture.height);
    for (int y = 0; y < picture.height && y < static_cast<int>(board.marks.size()); ++y)
        for (int x = 0; x < picture.width && x < static_cast<int>(board.marks[y].size()); ++x)
            grid.Set(x, y, MarkCell(board.marks[y][x]));
    return grid;
}

// A run of a line: its first cell and its length.
struct Run {
    int start = 0;
    int length = 0;
};

inline std::vector<Run> RunsOf(const std::vector<nonogram::Cell>& line) {
    std::vector<Run> runs;
    for (int i = 0; i < static_cast<int>(line.size()); ++i) {
        if (line[i] != nonogram::Cell::Filled) continue;
        if (i > 0 && line[i - 1] == nonogram::Cell::Filled)
            ++runs.back().length;
        else
            runs.push_back({i, 1});
    }
    return runs;
}

// For every line (rows, then columns, as the solver numbers them) and every number of its clue,
// whether the number is drawn crossed out: every cell of its run is filled. A line without picture
// cells shows one 0, crossed out once every cell of the line is known empty.
inline std::vector<std::vector<bool>> CrossedOut(const Board& board) {
    const nonogram::Picture picture = PictureOf(board);
    nonogram::Grid answer(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            answer.Set(x, y, picture.At(x, y) ? nonogram::Cell::Filled : nonogram::Cell::Empty);
    const nonogram::Grid marked = MarkedGrid(board);
    std::vector<std::vector<bool>> crossed(static_cast<std::size_t>(answer.LineCount()));
    std::vector<nonogram::Cell> solutionLine, markedLine;
    for (int line = 0; line < answer.LineCount(); ++line) {
        answer.ReadLine(line, solutionLine);
        marked.ReadLine(line, markedLine);
        const std::vector<Run> runs = RunsOf(solutionLine);
        auto allAre = [&](int from, int to, nonogram::Cell cell) {
            if (!board.crossOut) return false;
            for (int i = from; i < to; ++i)
                if (markedLine[static_cast<std::size_t>(i)] != cell) return false;
            return true;
        };
        if (runs.empty())
            crossed[line].push_back(allAre(0, static_cast<int>(markedLine.size()), nonogram::Cell::Empty));
        for (const Run& run : runs)
            crossed[line].push_back(allAre(run.start, run.start + run.length, nonogram::Cell::Filled));
    }
    return crossed;
}

// ---- Where the pictures put things ---------------------------------------------------------------

struct Point {
    float x = 0.0f, y = 0.0f;
};

// Where a board's grid lies in its picture: its top-left corner and the size of a cell, and how
// many numbers deep the row and column numbers stand before it.
struct Placement {
    float left = 0.0f, top = 0.0f, cell = 0.0f;
    std::size_t rowDepth = 0, colDepth = 0;
    Point Corner(int column, int row) const { return {left + column * cell, top + row * cell}; }
    Point Centre(int column, int row) const {
        return {left + (column + 0.5f) * cell, top + (row + 0.5f) * cell};
    }
    // The cell under a point, or {-1, -1} off the grid of that many columns and rows.
    std::pair<int, int> CellAt(Point p, int columns, int rows) const {
        const int column = p.x < left ? -1 : static_cast<int>((p.x - left) / cell);
        const int row = p.y < top ? -1 : static_cast<int>((p.y - top) / cell);
        if (column < 0 || row < 0 || column >= columns || row >= rows) return {-1, -1};
        return {column, row};
    }
};

// The numbers a line shows: its clue, or one 0 for a line without picture cells.
inline nonogram::Clue ShownNumbers(const nonogram::Clues& clues, int line) {
    const nonogram::Clue& clue = nonogram::ClueOfLine(clues, line);
    return clue.empty() ? nonogram::Clue{0} : clue;
}

// The grid of a board drawn with cells of `cell` pixels and `clue` pixels for each number, the
// whole block of numbers and grid centred on (cx, cy).
inline Placement PlaceBoard(const Board& board, float cell, float clue, float cx, float cy) {
    const nonogram::Clues clues = CluesOf(board);
    std::size_t rowDepth = 0, colDepth = 0;
    if (board.showClues) {
        for (int r = 0; r < clues.height; ++r) rowDepth = std::max(rowDepth, ShownNumbers(clues, r).size());
        for (int c = 0; c < clues.width; ++c)
            colDepth = std::max(colDepth, ShownNumbers(clues, clues.height + c).size());
    }
    const float gridW = clues.width * cell, gridH = clues.height * cell;
    return {cx - (gridW + rowDepth * clue) / 2 + rowDepth * clue,
            cy - (gridH + colDepth * clue) / 2 + colDepth * clue, cell, rowDepth, colDepth};
}

// The hints picture: a hint flies from the bulb to the cell it opens (the board's 'h' mark), along a
// curve of dots that ends on that cell.
struct HintFlight {
    const char* picture;
    Point boardCentre;  // the board's block is drawn centred here
    float cell;
    float clue;
    Point bulb;
    float bulbRadius;
    Point control;  // the curve's control point: it comes in from below, over cells not yet opened
    int dots;
};

inline const HintFlight& HintFlightPicture() {
    static const HintFlight flight{.picture = "hints.png",
                                   .boardCentre = {180, 120},
                                   .cell = 34,
                                   .clue = 22,
                                   .bulb = {58, 200},
                                   .bulbRadius = 30,
                                   .control = {140, 150},
                                   .dots = 9};
    return flight;
}

// The cell a board's hint opened (its 'h' mark), or {-1, -1}.
inline std::pair<int, int> HintCell(const Board& board) {
    for (int row = 0; row < static_cast<int>(board.marks.size()); ++row) {
        const std::size_t column = board.marks[row].find('h');
        if (column != std::string::npos) return {static_cast<int>(column), row};
    }
    return {-1, -1};
}

// The centres of the trail's dots, from just above the bulb to the middle of the cell the hint opened.
inline std::vector<Point> HintTrail(const HintFlight& flight, const Board& board) {
    const Placement grid =
        PlaceBoard(board, flight.cell, flight.clue, flight.boardCentre.x, flight.boardCentre.y);
    const auto [column, row] = HintCell(board);
    const Point from{flight.bulb.x, flight.bulb.y - flight.bulbRadius - 2};
    const Point to = grid.Centre(column, row);
    std::vector<Point> dots;
    for (int i = 1; i <= flight.dots; ++i) {
        const float t = static_cast<float>(i) / flight.dots, u = 1 - t;
        dots.push_back({u * u * from.x + 2 * u * t * flight.control.x + t * t * to.x,
                        u * u * from.y + 2 * u * t * flight.control.y + t * t * to.y});
    }
    return dots;
}

}  // namespace help_boards
