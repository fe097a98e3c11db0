/*
 * Solves nonogram clues by exact reasoning on single rows and columns, and falls back on a
 * guessing search where that stops. For one line, tables of how its runs fit into prefixes and
 * suffixes show which cells have the same value in every placement. Grid-wide loops apply this
 * line by line, and a newly known cell makes the line crossing it worth solving again. The
 * analysis runs the easiest-first path, then, if cells stay unknown and a budget is given,
 * searches from the grid that path reached. Rows and columns share one numbering, so the same code
 * handles both.
 */
#include "tools/levels/nonogram_solver.h"

#include <cmath>

namespace nonogram {

int Grid::CountUnknown() const {
    int n = 0;
    for (Cell c : m_cells) n += c == Cell::Unknown;
    return n;
}

// An Unknown cell equals neither Filled nor Empty, so a grid that is not fully solved does not
// match.
bool Grid::Matches(const Picture& picture) const {
    if (picture.width != m_width || picture.height != m_height) return false;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            if (At(x, y) != (picture.At(x, y) ? Cell::Filled : Cell::Empty)) return false;
    return true;
}

void Grid::LineCell(int line, int i, int& x, int& y) const {
    if (line < m_height) {
        x = i;
        y = line;
    } else {
        x = line - m_height;
        y = i;
    }
}

void Grid::ReadLine(int line, std::vector<Cell>& out) const {
    const int n = LineLength(line);
    out.resize(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        int x, y;
        LineCell(line, i, x, y);
        out[static_cast<std::size_t>(i)] = At(x, y);
    }
}

// The caller must pass at least LineLength(line) cells; they are read by position without a check.
void Grid::WriteLine(int line, const std::vector<Cell>& cells) {
    for (int i = 0; i < LineLength(line); ++i) {
        int x, y;
        LineCell(line, i, x, y);
        Set(x, y, cells[static_cast<std::size_t>(i)]);
    }
}

// An Unknown cell ends a run just as Empty does, so the result is the true clue only for a fully
// known line.
Clue LineClue(std::span<const Cell> line) {
    Clue clue;
    int run = 0;
    for (Cell c : line) {
        if (c == Cell::Filled) {
            ++run;
        } else if (run > 0) {
            clue.push_back(run);
            run = 0;
        }
    }
    // A run that touches the end of the line has no following cell to close it.
    if (run > 0) clue.push_back(run);
    return clue;
}

Clues CluesOf(const Picture& picture) {
    Clues clues;
    clues.width = picture.width;
    clues.height = picture.height;
    std::vector<Cell> line;
    for (int y = 0; y < picture.height; ++y) {
        line.clear();
        for (int x = 0; x < picture.width; ++x) line.push_back(picture.At(x, y) ? Cell::Filled : Cell::Empty);
        clues.rows.push_back(LineClue(line));
    }
    for (int x = 0; x < picture.width; ++x) {
        line.clear();
        for (int y = 0; y < picture.height; ++y)
            line.push_back(picture.At(x, y) ? Cell::Filled : Cell::Empty);
        clues.columns.push_back(LineClue(line));
    }
    return clues;
}

// Returns a reference into clues, which must outlive it. The line number must follow the numbering
// of Grid, rows before columns.
const Clue& ClueOfLine(const Clues& clues, int line) {
    return line < clues.height ? clues.rows[static_cast<std::size_t>(line)]
                               : clues.columns[static_cast<std::size_t>(line - clues.height)];
}

namespace {

// Every run is at least one cell long and the runs with their gaps fit the line: the placement
// tables index by run length, and a run longer than the line would overflow the index arithmetic.
bool RunsFitLine(const Clue& clue, std::size_t length) {
    std::uint64_t needed = 0;
    for (int run : clue) {
        if (run < 1) return false;
        // Each run after the first also needs one separating cell: the clue 3, 1 needs 3 and then
        // 3 + 1 + 1 = 5 cells. The sum is 64 bits wide and checked at every run, so large run
        // lengths cannot wrap it.
        needed += static_cast<std::uint64_t>(run) + (needed != 0 ? 1 : 0);
        if (needed > length) return false;
    }
    return true;
}

// Feasibility tables use bytes (0 or 1) and combine with "or"; counting tables use doubles and add.
inline std::uint8_t Plus(std::uint8_t a, std::uint8_t b) {
    return a | b;
}
inline double Plus(double a, double b) {
    return a + b;
}

// Placement tables of one line. before[j][i]: cells [0, i) can hold exactly runs 0 .. j-1;
// after[j][i]: cells [i, n) can hold exactly runs j .. k-1. T is a byte for feasibility or a double
// for counting; the recurrences are the same.
template <typename T>
struct LineTables {
    int n = 0;
    int k = 0;
    std::vector<T> before;            // (k + 1) x (n + 1)
    std::vector<T> after;             // (k + 1) x (n + 1)
    std::vector<int> no_empty_until;  // prefix count of cells known empty, for run fitting

    // Tables are stored flat with a stride of n + 1, because a prefix or suffix can have any
    // length from 0 to n.
    T& B(int j, int i) { return before[static_cast<std::size_t>(j * (n + 1) + i)]; }
    T& A(int j, int i) { return after[static_cast<std::size_t>(j * (n + 1) + i)]; }
};

// Callers check the clue with RunsFitLine first. The before table is filled by growing prefix and
// the after table by growing suffix, so the entries a step reads are already final.
template <typename T>
void BuildTables(const Clue& clue, std::span<const Cell> line, LineTables<T>& t, bool with_after) {
    const int n = static_cast<int>(line.size());
    const int k = static_cast<int>(clue.size());
    t.n = n;
    t.k = k;
    t.before.assign(static_cast<std::size_t>((k + 1) * (n + 1)), T(0));
    if (with_after) t.after.assign(static_cast<std::size_t>((k + 1) * (n + 1)), T(0));
    // Holds the number of Empty cells in each prefix. Equal counts at s and e mean that no cell in
    // [s, e) is known Empty, so a run can be tested there in constant time.
    t.no_empty_until.assign(static_cast<std::size_t>(n + 1), 0);
    for (int i = 0; i < n; ++i)
        t.no_empty_until[static_cast<std::size_t>(i + 1)] =
            t.no_empty_until[static_cast<std::size_t>(i)] +
            (line[static_cast<std::size_t>(i)] == Cell::Empty);
    auto fits = [&](int s, int e) {
        return t.no_empty_until[static_cast<std::size_t>(e)] == t.no_empty_until[static_cast<std::size_t>(s)];
    };
    auto filled = [&](int i) { return line[static_cast<std::size_t>(i)] == Cell::Filled; };

    // A run j placed at [s, s+len) needs, before it, either the start of the line (then j is the
    // first run) or an empty separator at s-1 with runs 0 .. j-1 in [0, s-1).
    auto lead_in = [&](int j, int s) -> T {
        if (s == 0) return T(j == 0 ? 1 : 0);
        return filled(s - 1) ? T(0) : t.B(j, s - 1);
    };
    // An empty prefix holds zero runs in exactly one way; the other entries build on this one.
    t.B(0, 0) = T(1);
    for (int i = 1; i <= n; ++i) {
        for (int j = 0; j <= k; ++j) {
            // Two disjoint cases add up: cell i-1 stays empty, or run j-1 ends exactly there. For
            // the clue 2 on three unknown cells, B(1, 3) is B(1, 2) = 1 plus a run starting at
            // cell 1, which gives 1 more, so 2 placements.
            T v = filled(i - 1) ? T(0) : t.B(j, i - 1);
            if (j >= 1) {
                const int len = clue[static_cast<std::size_t>(j - 1)];
                const int s = i - len;
                if (s >= 0 && fits(s, i)) v = Plus(v, lead_in(j - 1, s));
            }
            t.B(j, i) = v;
        }
    }
    // Counting needs just the full-line entry of before, so it skips the second table.
    if (!with_after) return;

    auto lead_out = [&](int j, int e) -> T {
        if (e == n) return T(j == k ? 1 : 0);
        return filled(e) ? T(0) : t.A(j, e + 1);
    };
    // The mirror image of the first half: the empty suffix holds no further runs, and suffixes
    // grow towards the start of the line.
    t.A(k, n) = T(1);
    for (int i = n - 1; i >= 0; --i) {
        for (int j = k; j >= 0; --j) {
            T v = filled(i) ? T(0) : t.A(j, i + 1);
            if (j < k) {
                const int len = clue[static_cast<std::size_t>(j)];
                if (i + len <= n && fits(i, i + len)) v = Plus(v, lead_out(j + 1, i + len));
            }
            t.A(j, i) = v;
        }
    }
}

}  // namespace

// A cell is decided when just one of "can be filled" and "can be empty" holds. An empty clue works
// too: no run covers a cell, so every unknown cell becomes Empty.
bool SolveLine(const Clue& clue, std::span<Cell> line) {
    if (!RunsFitLine(clue, line.size())) return false;
    const int n = static_cast<int>(line.size());
    const int k = static_cast<int>(clue.size());
    LineTables<std::uint8_t> t;
    BuildTables<std::uint8_t>(clue, line, t, true);
    // Nothing has been written to the line yet, which keeps it unchanged on failure.
    if (!t.B(k, n)) return false;

    auto filled = [&](int i) { return line[static_cast<std::size_t>(i)] == Cell::Filled; };
    auto fits = [&](int s, int e) {
        return t.no_empty_until[static_cast<std::size_t>(e)] == t.no_empty_until[static_cast<std::size_t>(s)];
    };
    // cover[i] > 0: some complete placement puts a run over cell i.
    std::vector<int> cover(static_cast<std::size_t>(n + 1), 0);
    // Tries each run at each start and keeps those where the earlier runs fit on the left and the
    // later ones on the right, with an empty separator or the line's end on either side.
    for (int j = 0; j < k; ++j) {
        const int len = clue[static_cast<std::size_t>(j)];
        for (int s = 0; s + len <= n; ++s) {
            if (!fits(s, s + len)) continue;
            const bool in = s == 0 ? j == 0 : !filled(s - 1) && t.B(j, s - 1);
            if (!in) continue;
            const int e = s + len;
            const bool out = e == n ? j + 1 == k : !filled(e) && t.A(j + 1, e + 1);
            if (!out) continue;
            // Marks a range by its two ends, to be summed up below; the extra entry takes e == n.
            // For the clue 3 on five unknown cells the starts 0, 1 and 2 give running sums 1, 2,
            // 3, 2, 1, so every cell can be filled, but just the middle one cannot be empty.
            ++cover[static_cast<std::size_t>(s)];
            --cover[static_cast<std::size_t>(e)];
        }
    }
    int running = 0;
    for (int i = 0; i < n; ++i) {
        running += cover[static_cast<std::size_t>(i)];
        const bool can_fill = running > 0;
        bool can_empty = false;
        // Cell i can be empty if some split puts the first j runs wholly before it and the rest
        // wholly after it. The tables were built from the line as it was on entry, so writing
        // cells in this loop does not affect them.
        if (!filled(i))
            for (int j = 0; j <= k && !can_empty; ++j) can_empty = t.B(j, i) && t.A(j, i + 1);
        Cell& c = line[static_cast<std::size_t>(i)];
        if (can_fill && !can_empty) c = Cell::Filled;
        if (!can_fill && can_empty) c = Cell::Empty;
    }
    return true;
}

// Uses the same recurrence as the solver, with sums in place of "or". The clue 1, 1 on five
// unknown cells gives 6.
double CountPlacements(const Clue& clue, std::span<const Cell> line) {
    if (!RunsFitLine(clue, line.size())) return 0;
    LineTables<double> t;
    BuildTables<double>(clue, line, t, false);
    return t.B(static_cast<int>(clue.size()), static_cast<int>(line.size()));
}

namespace {

// Solves one line of the grid in place. Returns false on a contradiction; changed reports
// whether any cell became known.
bool SolveGridLine(const Clues& clues, Grid& grid, int line, std::vector<Cell>& scratch, bool& changed) {
    grid.ReadLine(line, scratch);
    const std::vector<Cell> old = scratch;
    if (!SolveLine(ClueOfLine(clues, line), scratch)) return false;
    changed = scratch != old;
    if (changed) grid.WriteLine(line, scratch);
    return true;
}

}  // namespace

// A true result means that no line contradicts its clue, not that the grid is complete. On false,
// deductions already written stay in the grid.
bool Propagate(const Clues& clues, Grid& grid) {
    const int lines = grid.LineCount();
    std::vector<char> dirty(static_cast<std::size_t>(lines), 1);
    std::vector<Cell> before, scratch;
    bool any = true;
    while (any) {
        any = false;
        for (int line = 0; line < lines; ++line) {
            if (!dirty[static_cast<std::size_t>(line)]) continue;
            // Cleared before solving. The line need not be marked again for its own changes, since
            // SolveLine already takes everything its clue and known cells allow.
            dirty[static_cast<std::size_t>(line)] = 0;
            grid.ReadLine(line, before);
            bool changed = false;
            if (!SolveGridLine(clues, grid, line, scratch, changed)) return false;
            if (!changed) continue;
            any = true;
            for (int i = 0; i < grid.LineLength(line); ++i) {
                if (before[static_cast<std::size_t>(i)] == scratch[static_cast<std::size_t>(i)]) continue;
                int x, y;
                grid.LineCell(line, i, x, y);
                // A changed cell in a row marks its column, and the reverse. Columns marked by
                // rows are still reached in this sweep, while rows marked by columns wait for the
                // next one.
                dirty[static_cast<std::size_t>(line < grid.Height() ? grid.Height() + x : y)] = 1;
            }
        }
    }
    return true;
}

namespace {

// Sweeps of all rows then all columns against the current grid until a sweep deduces nothing.
int CountPasses(const Clues& clues) {
    Grid grid(clues.width, clues.height);
    std::vector<Cell> scratch;
    int passes = 0;
    for (;;) {
        bool any = false;
        for (int line = 0; line < grid.LineCount(); ++line) {
            bool changed = false;
            if (!SolveGridLine(clues, grid, line, scratch, changed)) return passes;
            any = any || changed;
        }
        if (!any) return passes;
        // The final sweep, which deduces nothing, is not counted.
        ++passes;
    }
}

}  // namespace

LineLogic SolveByLines(const Clues& clues) {
    LineLogic result;
    result.grid = Grid(clues.width, clues.height);
    Grid& grid = result.grid;
    const int lines = grid.LineCount();

    // Per line: whether its cached verdict is current, whether solving it would deduce
    // something, and how many placements it has now.
    struct Entry {
        bool current = false;
        bool productive = false;
        double placements = 0;
    };
    std::vector<Entry> entries(static_cast<std::size_t>(lines));
    std::vector<Cell> cells, solved;
    for (;;) {
        // Each round rescans the lines, but solves again just those whose cells changed, then
        // applies the productive line with the fewest placements. Ties go to the lower line
        // number.
        int best = -1;
        for (int line = 0; line < lines; ++line) {
            Entry& e = entries[static_cast<std::size_t>(line)];
            if (!e.current) {
                grid.ReadLine(line, cells);
                // Works on a copy: this only tests whether the line would yield something, and the
                // grid must not change until the best line is chosen.
                solved = cells;
                const Clue& clue = ClueOfLine(clues, line);
                if (!SolveLine(clue, solved)) {
                    result.contradiction = true;
                    return result;
                }
                e.productive = solved != cells;
                e.placements = e.productive ? CountPlacements(clue, cells) : 0;
                e.current = true;
            }
            if (e.productive &&
                (best < 0 || e.placements < entries[static_cast<std::size_t>(best)].placements))
                best = line;
        }
        // No line can deduce more, so the grid is at its fixed point.
        if (best < 0) break;

        Entry& e = entries[static_cast<std::size_t>(best)];
        grid.ReadLine(best, cells);
        solved = cells;
        // The result needs no check: a current entry means these same cells were solved without
        // contradiction during the scan.
        SolveLine(ClueOfLine(clues, best), solved);
        grid.WriteLine(best, solved);
        ++result.steps;
        if (e.placements > result.hardest) result.hardest = e.placements;
        // The entry must be dropped even though its line is exhausted; otherwise it would stay
        // productive and be chosen again forever.
        e.current = false;
        for (int i = 0; i < grid.LineLength(best); ++i) {
            if (cells[static_cast<std::size_t>(i)] == solved[static_cast<std::size_t>(i)]) continue;
            int x, y;
            grid.LineCell(best, i, x, y);
            const int crossing = best < grid.Height() ? grid.Height() + x : y;
            entries[static_cast<std::size_t>(crossing)].current = false;
        }
    }
    // Counted by separate sweeps from an empty grid, because the easiest-first order has no sweeps
    // of its own. After a contradiction it stays 0.
    result.passes = CountPasses(clues);
    return result;
}

const char* VerdictText(Verdict v) {
    switch (v) {
        case Verdict::LineSolvable:
            return "unique and line-solvable";
        case Verdict::NeedsSearch:
            return "unique but not line-solvable";
        case Verdict::SeveralAnswers:
            return "several answers";
        case Verdict::NoAnswer:
            return "no answer";
        case Verdict::Undecided:
            return "not line-solvable (search budget exhausted)";
        case Verdict::Stalled:
            return "line logic stalls";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

namespace {

// State shared by the whole recursion. The answer count and the budget flag stop the branches
// still waiting, while each call has its own grid.
struct Search {
    const Clues& clues;
    long budget;
    long nodes = 0;
    int found = 0;
    std::optional<Grid> first;
    std::optional<Grid> second;
    bool out_of_budget = false;

    // The grid is taken by value, so what line logic deduces under one guess does not leak into
    // the other.
    void Run(Grid grid) {
        if (found >= 2 || out_of_budget) return;
        // The node that exceeds the budget is counted too: with a budget of 10, nodes ends at 11.
        if (++nodes > budget) {
            out_of_budget = true;
            return;
        }
        // A contradiction rules out the guesses that led here, so this branch ends.
        if (!Propagate(clues, grid)) return;
        int ux = -1, uy = -1;
        for (int y = 0; y < grid.Height() && ux < 0; ++y)
            for (int x = 0; x < grid.Width(); ++x)
                if (grid.At(x, y) == Cell::Unknown) {
                    ux = x;
                    uy = y;
                    break;
                }
        // With no Unknown cell left, the grid satisfies every clue. The first answer goes to first
        // and the next to second; the check on entry prevents a third.
        if (ux < 0) {
            (found++ == 0 ? first : second) = grid;
            return;
        }
        // The two guesses differ in this cell, so answers from the two branches cannot be the same
        // grid.
        for (Cell guess : {Cell::Filled, Cell::Empty}) {
            Grid next = grid;
            next.Set(ux, uy, guess);
            Run(std::move(next));
        }
    }
};

}  // namespace

Analysis Analyse(const Clues& clues, long search_budget) {
    Analysis a;
    a.logic = SolveByLines(clues);
    if (a.logic.contradiction) {
        a.verdict = Verdict::NoAnswer;
        return a;
    }
    // Line logic writes just forced values, so a complete grid is also the only answer.
    if (a.logic.grid.CountUnknown() == 0) {
        a.verdict = Verdict::LineSolvable;
        a.answer = a.logic.grid;
        return a;
    }
    if (search_budget <= 0) {
        a.verdict = Verdict::Stalled;
        return a;
    }
    Search s{clues, search_budget, 0, 0, std::nullopt, std::nullopt, false};
    // Starts from the fixed point, so the cells already deduced are not searched again.
    s.Run(a.logic.grid);
    a.search_nodes = s.nodes;
    a.answer = s.first;
    a.other_answer = s.second;
    // An exhausted budget is tested before a single answer, because one answer proves nothing
    // about uniqueness while branches remain. In that case answer may be set although the verdict
    // is Undecided.
    if (s.found >= 2)
        a.verdict = Verdict::SeveralAnswers;
    else if (s.out_of_budget)
        a.verdict = Verdict::Undecided;
    else
        a.verdict = s.found == 1 ? Verdict::NeedsSearch : Verdict::NoAnswer;
    return a;
}

// The hardest count starts at 1 and only grows in SolveByLines, so the logarithm is not negative
// there. With hardest 8, 3 passes and 20 steps the result is 2 * 3 + 3 + 2 = 11.
double Difficulty(const LineLogic& logic) {
    return 2.0 * std::log2(logic.hardest) + logic.passes + logic.steps / 10.0;
}

}  // namespace nonogram
