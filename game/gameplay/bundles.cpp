/*
 * Derives the clue bundles from the cell grid and decides when each can be crossed out.
 * BuildBundles makes the row and column lines once per grid; after that, each opened cell, right
 * or wrong, leads to UpdateLines for its row and column, and an undo lifts the cross-outs that
 * cover the undone cells. The bundles are owned here and freed by Clear, while the cells are
 * borrowed through m_cells, so the list must stay alive and unmoved as long as cells are looked
 * up.
 */
#include "game/gameplay/bundles.h"

#include <algorithm>
#include <cstdlib>

#include "game/gameplay/element.h"

void gsProcess_Bundle::CrossOut() {
    if (crossedOut) return;
    crossedOut = 1;
    crossOut.Play();
}

bool gsProcess_Bundle::ContainsCell(const KES::KS_POINT& p) const {
    if (firstColumn == lastColumn && firstRow == lastRow) return p.x == firstColumn && p.y == firstRow;
    const int dx = lastColumn - firstColumn;
    const int dy = lastRow - firstRow;
    KES::KS_POINT step;
    // Steps along the longer axis by one cell. This relies on a bundle lying within a single row
    // or column; otherwise the walk would miss the last cell and not end. From (2,5) to (4,5) it
    // visits columns 2, 3 and 4.
    if (std::abs(dx) >= std::abs(dy))
        step.x = dx > 0 ? 1 : -1;
    else
        step.y = dy > 0 ? 1 : -1;
    KES::KS_POINT at{firstColumn, firstRow};
    for (;;) {
        if (at == p) return true;
        if (at.x == lastColumn && at.y == lastRow) return false;
        at.x += step.x;
        at.y += step.y;
    }
}

gcBundles::gcBundles(KES::gDispatcher* dispatcher) {
    SubscribeElement<gcElement>(EV_CELL_OPENED_RIGHT, this, &OnCellOpenedThunk);
    SubscribeElement<gcElement>(EV_CELL_OPENED_WRONG, this, &OnCellOpenedThunk);
    SubscribeElementList<gcElement>(EV_OPEN_UNDONE, this, &OnOpenUndoneThunk);
    if (dispatcher != nullptr) dispatcher->AddListener(this);
}

gcBundles::~gcBundles() {
    Clear();
}

void gcBundles::OnCellOpenedThunk(void* self, gcElement* cell) {
    static_cast<gcBundles*>(self)->OnCellOpened(cell);
}

void gcBundles::OnOpenUndoneThunk(void* self, const std::vector<gcElement*>* cells) {
    static_cast<gcBundles*>(self)->OnOpenUndone(cells);
}

gcElement* gcBundles::CellAt(int column, int row) const {
    if (m_cells == nullptr || column < 0 || row < 0 || column >= columns || row >= rows) return nullptr;
    // With 10 columns, column 3 of row 2 is index 23. The size check covers a list shorter than
    // the grid.
    const std::size_t index = static_cast<std::size_t>(row) * columns + column;
    return index < m_cells->size() ? (*m_cells)[index] : nullptr;
}

void gcBundles::BuildBundles(const std::vector<gcElement*>* cells, int gridColumns, int gridRows) {
    // Pointers to earlier bundles are invalid from here on.
    Clear();
    // Only the pointer is kept: later changes to the cells' opened state are seen without a
    // rebuild, but picture cells that change need one.
    m_cells = cells;
    columns = std::max(gridColumns, 0);
    rows = std::max(gridRows, 0);
    rowLines.assign(rows, {});
    columnLines.assign(columns, {});
    // The rows (horizontal) and then the columns: runs of picture cells along each line.
    for (int pass = 0; pass < 2; ++pass) {
        const bool horizontal = pass == 0;
        std::vector<gcBundleLine>& lines = horizontal ? rowLines : columnLines;
        const int lineCount = horizontal ? rows : columns;
        const int lineLength = horizontal ? columns : rows;
        for (int line = 0; line < lineCount; ++line) {
            gcBundleLine& bundles = lines[line];
            bool inRun = false;
            for (int at = 0; at < lineLength; ++at) {
                const gcElement* cell = horizontal ? CellAt(at, line) : CellAt(line, at);
                // A gap, or a position without a cell, closes the run, so the next picture cell
                // starts a new bundle. Picture cells in columns 0, 1 and 3 give a bundle of length
                // 2 over columns 0 to 1 and one of length 1 at column 3.
                if (cell == nullptr || !cell->IsPicture()) {
                    inRun = false;
                    continue;
                }
                const int column = horizontal ? at : line;
                const int row = horizontal ? line : at;
                if (inRun) {
                    gsProcess_Bundle* last = bundles.back();
                    last->length += 1;
                    last->lastColumn = column;
                    last->lastRow = row;
                } else {
                    gsProcess_Bundle* bundle = new gsProcess_Bundle;
                    bundle->firstColumn = bundle->lastColumn = column;
                    bundle->firstRow = bundle->lastRow = row;
                    bundle->length = 1;
                    bundles.push_back(bundle);
                    inRun = true;
                }
            }
            // A line without picture cells still gets one bundle, of length 0 but spanning the
            // whole line. Its span lets UpdateLine cross it out once the line is done, and lets
            // ContainsCell find it when any cell of that line is undone.
            if (bundles.empty()) {
                gsProcess_Bundle* bundle = new gsProcess_Bundle;
                bundle->firstColumn = horizontal ? 0 : line;
                bundle->firstRow = horizontal ? line : 0;
                bundle->lastColumn = horizontal ? columns - 1 : line;
                bundle->lastRow = horizontal ? line : rows - 1;
                bundles.push_back(bundle);
            }
        }
    }
}

void gcBundles::Clear() {
    for (std::vector<gcBundleLine>* lines : {&rowLines, &columnLines}) {
        for (gcBundleLine& line : *lines) {
            for (gsProcess_Bundle* bundle : line) delete bundle;
        }
        lines->clear();
    }
}

bool gcBundles::OnCellOpened(gcElement* cell) {
    return UpdateLines(cell->row, cell->column);
}

void gcBundles::OnOpenUndone(const std::vector<gcElement*>* cells) {
    if (cells == nullptr) return;
    for (const gcElement* cell : *cells) {
        for (std::vector<gcBundleLine>* lines : {&rowLines, &columnLines}) {
            for (gcBundleLine& line : *lines) {
                for (gsProcess_Bundle* bundle : line) {
                    // A bundle with a length covers just its picture cells, so undoing an empty
                    // cell beside it leaves it crossed out. The flag is cleared so that CrossOut
                    // can play its animation again later.
                    if (bundle->crossedOut && bundle->ContainsCell(cell->Point())) {
                        bundle->crossedOut = 0;
                        bundle->crossOut.playing = 0;
                    }
                }
            }
        }
    }
}

// Tells whether positions from to to, both included, are settled. With picture cells in the
// segment it is enough that those are opened; without any, every position must be opened, and one
// lacking a cell counts as not opened. For 0 to 4 with pictures at 1 and 2, opening these two
// suffices; with no pictures all five are needed.
bool gcBundles::IsSegmentDone(bool horizontal, int line, int from, int to) const {
    // An empty segment, where from is just past to, counts as done; a more reversed range does
    // not.
    if (from > to) return from == to + 1;
    int pictures = 0;
    int opened = 0;
    for (int at = from; at <= to; ++at) {
        const gcElement* cell = horizontal ? CellAt(at, line) : CellAt(line, at);
        if (cell == nullptr) continue;
        if (cell->IsPicture()) {
            if (!cell->opened) return false;
            ++pictures;
        }
        if (cell->opened) ++opened;
    }
    return pictures > 0 || opened == to - from + 1;
}

bool gcBundles::IsRowSegmentDone(int row, int from, int to) const {
    return IsSegmentDone(true, row, from, to);
}

bool gcBundles::IsColumnSegmentDone(int column, int from, int to) const {
    return IsSegmentDone(false, column, from, to);
}

// Returns the longest run of closed cells that could still hold a new bundle, given that bundles
// need an empty cell between them. It scans a row when both row numbers are equal, otherwise the
// first column.
int gcBundles::LongestFreeStretch(int firstColumn, int firstRow, int lastColumn, int lastRow) const {
    if (firstRow > lastRow || firstColumn > lastColumn) return 0;
    const bool horizontal = firstRow == lastRow;
    const int from = horizontal ? firstColumn : firstRow;
    const int to = horizontal ? lastColumn : lastRow;
    int best = 0;
    int run = 0;
    for (int at = from; at <= to; ++at) {
        const gcElement* cell = horizontal ? CellAt(at, firstRow) : CellAt(firstColumn, at);
        // A position without a cell can hold nothing: it ends a stretch like an opened empty cell.
        if (cell == nullptr || (cell->opened && !cell->IsPicture())) {
            best = std::max(best, run);
            run = 0;
        } else if (!cell->opened) {
            run += 1;
        } else {
            // An opened picture cell spoils the closed cell on each side, since a separate bundle
            // may not touch it. Hence one is taken off the run before it, and the next run starts
            // at -1. Three closed cells, an opened picture cell and three more closed cells give 2
            // on both sides, so 2 in all.
            best = std::max(best, run - 1);
            run = -1;
        }
    }
    return std::max(best, run);
}

// True as soon as one side of the bundle has no free stretch of its own length; the other side may
// still have room.
bool gcBundles::IsUnique(bool horizontal, const gsProcess_Bundle* b) const {
    const int n = b->length;
    const int line = horizontal ? b->firstRow : b->firstColumn;
    const int x0 = horizontal ? b->firstColumn : b->firstRow;
    const int x1 = horizontal ? b->lastColumn : b->lastRow;
    const int length = horizontal ? columns : rows;
    auto freeStretch = [&](int from, int to) {
        return horizontal ? LongestFreeStretch(from, line, to, line)
                          : LongestFreeStretch(line, from, line, to);
    };
    // One position next to the bundle is left as a gap, so the search starts at x0 + n + 1 to the
    // right and ends at x1 - n - 1 = x0 - 2 to the left. In a line of 10, a bundle of 3 at
    // positions 4 to 6 has just 8 and 9 to its right, too few for 3, so the result is true.
    if (x0 + n + 1 > length - 1) return true;
    if (freeStretch(x0 + n + 1, length - 1) < n) return true;
    if (x1 - n - 1 < 0) return true;
    return freeStretch(0, x1 - n - 1) < n;
}

bool gcBundles::IsUniqueInRow(const gsProcess_Bundle* b) const {
    return IsUnique(true, b);
}

bool gcBundles::IsUniqueInColumn(const gsProcess_Bundle* b) const {
    return IsUnique(false, b);
}

// The longest bundle, or null when another one is equally long: lengths 2, 4, 1 give the 4, and 3,
// 1, 3 give null.
gsProcess_Bundle* gcBundles::LargestUnique(const gcBundleLine& line) const {
    if (line.empty()) return nullptr;
    gsProcess_Bundle* candidate = line.front();
    for (gsProcess_Bundle* b : line) {
        if (b->length > candidate->length) candidate = b;
    }
    for (gsProcess_Bundle* b : line) {
        if (b != candidate && b->length == candidate->length) return nullptr;
    }
    return candidate;
}

gsProcess_Bundle* gcBundles::LargestUniqueInRow(int row) const {
    if (row < 0 || row >= static_cast<int>(rowLines.size())) return nullptr;
    return LargestUnique(rowLines[row]);
}

gsProcess_Bundle* gcBundles::LargestUniqueInColumn(int column) const {
    if (column < 0 || column >= static_cast<int>(columnLines.size())) return nullptr;
    return LargestUnique(columnLines[column]);
}

bool gcBundles::UpdateLine(bool horizontal, int index) {
    const std::vector<gcBundleLine>& lines = horizontal ? rowLines : columnLines;
    if (index < 0 || index >= static_cast<int>(lines.size())) return false;
    const gcBundleLine& line = lines[index];
    if (line.empty()) return false;
    const int length = horizontal ? columns : rows;
    // A finished line needs no further rules. False is returned although bundles may have been
    // crossed out, because nothing is left in this line for another pass.
    if (IsSegmentDone(horizontal, index, 0, length - 1)) {
        for (gsProcess_Bundle* b : line) b->CrossOut();
        return false;
    }
    bool changed = false;
    const std::size_t last = line.size() - 1;
    for (std::size_t i = 0; i < line.size(); ++i) {
        gsProcess_Bundle* b = line[i];
        if (b->crossedOut) continue;
        const int from = horizontal ? b->firstColumn : b->firstRow;
        const int to = horizontal ? b->lastColumn : b->lastRow;
        if (!IsSegmentDone(horizontal, index, from, to)) continue;
        const bool u = IsUnique(horizontal, b);
        // A completed run is crossed out when its clue can be told apart: it is the single
        // longest; it is the first or last in the line and u holds; a neighbour is already crossed
        // out; or it is longer than a neighbour and u holds.
        const bool cross = b == LargestUnique(line) || (i == 0 && u) || (i == last && u) ||
                           (i > 0 && line[i - 1]->crossedOut) || (i < last && line[i + 1]->crossedOut) ||
                           (i > 0 && line[i - 1]->length < b->length && u) ||
                           (i < last && line[i + 1]->length < b->length && u);
        if (cross) {
            // Takes effect within the same pass for the bundles to the right; those to the left
            // see it in the next pass of UpdateLines.
            b->CrossOut();
            changed = true;
        }
    }
    return changed;
}

bool gcBundles::UpdateLines(int row, int column) {
    // Repeats because a crossed-out bundle can settle its neighbours. It ends, since a pass
    // reports a change only after crossing out a bundle that was not crossed out before.
    for (;;) {
        bool changed = UpdateLine(true, row);
        // The call comes before the "or", so the column is updated even when the row has already
        // changed.
        changed = UpdateLine(false, column) || changed;
        if (!changed) break;
    }
    return false;
}
