#pragma once
// The boards and lines the help pages draw, as data. A board is a picture with the marks a player
// has made on it so far; its clue numbers are the runs of the picture, and a number is crossed out
// once every cell of its run is filled, as on a real board. make_help_art draws them, and the level
// tests check them with the line solver.
#include <string>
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

}  // namespace help_boards
