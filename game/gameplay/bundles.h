#pragma once
// The clues of a level, computed from its cells: one bundle per run of picture cells in a row or a
// column (one bundle of length 0 for a line without any). While cells open, the bundles of their
// row and column are crossed out once they are settled; an undo takes the cross-outs of the undone
// cells back.
#include <cstdint>
#include <vector>

#include "engine/core/events.h"
#include "engine/core/geometry.h"
#include "engine/graphics/animation.h"

class gcElement;

struct gsProcess_Bundle {
    std::int32_t firstColumn = 0;
    std::int32_t firstRow = 0;
    std::int32_t lastColumn = 0;
    std::int32_t lastRow = 0;
    std::int32_t length = 0;
    KES::G_ANIMATION crossOut;  // replaced by the panel's template when laid out
    std::uint8_t crossedOut = 0;

    // Crossed out, its animation playing from the start; a crossed-out bundle stays as it is.
    void CrossOut();
    bool ContainsCell(const KES::KS_POINT& p) const;
};

using gcBundleLine = std::vector<gsProcess_Bundle*>;

class gcBundles : public KES::gListener {
public:
    // Subscribes to 18, 19 and 22 and joins the dispatcher (none when null).
    explicit gcBundles(KES::gDispatcher* dispatcher);
    ~gcBundles();
    gcBundles(const gcBundles&) = delete;
    gcBundles& operator=(const gcBundles&) = delete;

    // The cells in row order, index = row x columns + column; a shorter list leaves positions
    // without a cell.
    void BuildBundles(const std::vector<gcElement*>* cells, int columns, int rows);
    void Clear();

    bool OnCellOpened(gcElement* cell);
    void OnOpenUndone(const std::vector<gcElement*>* cells);
    bool UpdateLines(int row, int column);

    bool IsRowSegmentDone(int row, int from, int to) const;
    bool IsColumnSegmentDone(int column, int from, int to) const;
    int LongestFreeStretch(int firstColumn, int firstRow, int lastColumn, int lastRow) const;
    bool IsUniqueInRow(const gsProcess_Bundle* b) const;
    bool IsUniqueInColumn(const gsProcess_Bundle* b) const;
    gsProcess_Bundle* LargestUniqueInRow(int row) const;
    gsProcess_Bundle* LargestUniqueInColumn(int column) const;

    // The cell at (column, row); null outside the grid or where the list has none.
    gcElement* CellAt(int column, int row) const;

    std::vector<gcBundleLine> rowLines;
    std::vector<gcBundleLine> columnLines;
    std::int32_t columns = 0;
    std::int32_t rows = 0;

private:
    // One row (horizontal) or column pass of the crossing-out rules; true when a per-bundle rule
    // crossed something out.
    bool UpdateLine(bool horizontal, int index);
    bool IsSegmentDone(bool horizontal, int line, int from, int to) const;
    bool IsUnique(bool horizontal, const gsProcess_Bundle* b) const;
    gsProcess_Bundle* LargestUnique(const gcBundleLine& line) const;

    static void OnCellOpenedThunk(void* self, gcElement* cell);
    static void OnOpenUndoneThunk(void* self, const std::vector<gcElement*>* cells);

    const std::vector<gcElement*>* m_cells = nullptr;
};
