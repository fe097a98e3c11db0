#pragma once
// Nonogram analysis for the level tools: exact line logic iterated to a fixed point, a measure of
// how hard the logical path is, and a small search that tells a unique answer from several.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nonogram {

enum class Cell : std::uint8_t { Unknown = 0, Filled = 1, Empty = 2 };

// Run lengths of one row or column, in order; empty for a line without picture cells.
using Clue = std::vector<int>;

// A black and white picture, row by row: cells[y * width + x] is true for a picture cell.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<bool> cells;

    bool At(int x, int y) const { return cells[static_cast<std::size_t>(y * width + x)]; }
};

struct Clues {
    int width = 0;
    int height = 0;
    std::vector<Clue> rows;
    std::vector<Clue> columns;
};

// The state of every cell of a board while it is being solved.
class Grid {
public:
    Grid() = default;
    Grid(int width, int height) : m_width(width), m_height(height), m_cells(std::size_t(width) * height) {}

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    Cell At(int x, int y) const { return m_cells[Index(x, y)]; }
    void Set(int x, int y, Cell c) { m_cells[Index(x, y)] = c; }
    int CountUnknown() const;
    bool Matches(const Picture& picture) const;
    bool operator==(const Grid&) const = default;

    // Lines are numbered rows first (0 .. height-1), then columns (height .. height+width-1).
    int LineCount() const { return m_width + m_height; }
    int LineLength(int line) const { return line < m_height ? m_width : m_height; }
    void ReadLine(int line, std::vector<Cell>& out) const;
    void WriteLine(int line, const std::vector<Cell>& cells);
    // The cell at position i of a line, as (x, y).
    void LineCell(int line, int i, int& x, int& y) const;

private:
    std::size_t Index(int x, int y) const { return static_cast<std::size_t>(y * m_width + x); }

    int m_width = 0;
    int m_height = 0;
    std::vector<Cell> m_cells;
};

Clue LineClue(std::span<const Cell> line);
Clues CluesOf(const Picture& picture);
const Clue& ClueOfLine(const Clues& clues, int line);

// Exact line logic. On entry the line holds the cells known so far; on success every unknown
// cell that has the same value in all placements of the clue consistent with the known cells
// takes that value. False when no placement fits (the line is left unchanged then); a clue with a
// run shorter than 1, or longer with its gaps than the line, has none.
bool SolveLine(const Clue& clue, std::span<Cell> line);

// How many placements of the clue agree with the known cells (a double: it may be huge); 0 for a
// clue with a run shorter than 1 or one longer than the line.
double CountPlacements(const Clue& clue, std::span<const Cell> line);

// Runs line logic over every row and column until nothing changes. False on a contradiction.
bool Propagate(const Clues& clues, Grid& grid);

// Line logic with a record of how hard the path was.
struct LineLogic {
    bool contradiction = false;
    Grid grid;           // the cells known at the fixed point
    int passes = 0;      // sweeps over all rows then all columns that deduced something
    int steps = 0;       // productive line deductions when the easiest line is always taken first
    double hardest = 1;  // placements of the hardest line that this easiest-first path needs
};
LineLogic SolveByLines(const Clues& clues);

enum class Verdict {
    LineSolvable,  // unique, and line logic alone finds it
    NeedsSearch,   // unique, but line logic stops before the end
    SeveralAnswers,
    NoAnswer,
    Undecided,  // line logic stops and the search ran out of budget
    Stalled,    // line logic stops and no search was asked for
};
const char* VerdictText(Verdict v);

struct Analysis {
    Verdict verdict = Verdict::NoAnswer;
    LineLogic logic;
    std::optional<Grid> answer;        // one full answer, when one was found
    std::optional<Grid> other_answer;  // a second answer, for SeveralAnswers
    long search_nodes = 0;
};

// Line logic, then (when cells stay unknown) a depth-first search with line logic at every node
// that stops at the second answer or after search_budget nodes. A budget of 0 asks for no search:
// a picture that line logic cannot finish is Stalled at once (the search may take many seconds).
constexpr long kSearchBudget = 200000;
Analysis Analyse(const Clues& clues, long search_budget = kSearchBudget);

// One number for ordering levels by how hard they are to solve by logic (higher is harder):
// log2 of the hardest line's placements weighs most, then the passes, then the steps.
double Difficulty(const LineLogic& logic);

}  // namespace nonogram
