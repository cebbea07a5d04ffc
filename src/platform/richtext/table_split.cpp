// Splitting table cells: new columns or rows beside a plain cell, unmerge and
// merge again for a merged one.
#include "platform/richtext/table_split.h"

#include "platform/file_failure.h"

#include <algorithm>
#include <utility>

namespace richtext {

namespace {

// The grid seen along the split direction: for a column split, positions
// are (row, column); for a row split the two are swapped, so one routine
// serves both.
struct Axis {
    bool columns;
    int along(const QTextTableCell& c) const { return columns ? c.column() : c.row(); }
    int across(const QTextTableCell& c) const { return columns ? c.row() : c.column(); }
    int spanAlong(const QTextTableCell& c) const { return columns ? c.columnSpan() : c.rowSpan(); }
    int spanAcross(const QTextTableCell& c) const { return columns ? c.rowSpan() : c.columnSpan(); }
    int countAlong(QTextTable* t) const { return columns ? t->columns() : t->rows(); }
    int countAcross(QTextTable* t) const { return columns ? t->rows() : t->columns(); }
    QTextTableCell cell(QTextTable* t, int across, int along) const {
        return columns ? t->cellAt(across, along) : t->cellAt(along, across);
    }
    void insert(QTextTable* t, int at, int n) const { columns ? t->insertColumns(at, n) : t->insertRows(at, n); }
    // Merges the block starting at (across, along) of the given extents.
    void merge(QTextTable* t, int across, int along, int nAcross, int nAlong) const {
        if (nAcross * nAlong < 2) return;
        columns ? t->mergeCells(across, along, nAcross, nAlong) : t->mergeCells(along, across, nAlong, nAcross);
    }
};

void splitOne(QTextTable* t, const Axis& ax, int across, int along, int k) {
    const QTextTableCell cell = ax.cell(t, across, along);
    const int spanAcross = ax.spanAcross(cell), span = ax.spanAlong(cell);
    if (span >= k) {
        t->splitCell(cell.row(), cell.column(), 1, 1);
        for (int i = 0; i < k; ++i) {
            const int from = along + i * span / k, to = along + (i + 1) * span / k;
            ax.merge(t, across, from, spanAcross, to - from);
        }
        return;
    }
    const int add = k - span, at = along + span;
    ax.insert(t, at, add);
    // Qt widens cells that reach across the new lines by itself; those that
    // end just before them are widened here, except the cell being split.
    for (int a = 0; a < ax.countAcross(t); ++a) {
        if (a >= across && a < across + spanAcross) continue;
        const QTextTableCell before = ax.cell(t, a, at - 1);
        if (ax.across(before) == a && ax.along(before) + ax.spanAlong(before) == at)
            ax.merge(t, a, ax.along(before), ax.spanAcross(before), ax.spanAlong(before) + add);
    }
    for (int i = 0; i < add; ++i) ax.merge(t, across, at + i, spanAcross, 1);
}

// Splits each cell of the range along one axis, far cells first so that the
// positions of those still to do stay where they were.
CellRange splitAlong(QTextTable* t, const Axis& ax, CellRange r, int k) {
    if (k <= 1) return r;
    std::vector<std::pair<int, int>> cells;  // (along, across) of each cell's start
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell c = t->cellAt(row, col);
            const std::pair<int, int> key{ax.along(c), ax.across(c)};
            if (std::find(cells.begin(), cells.end(), key) == cells.end()) cells.push_back(key);
        }
    std::sort(cells.begin(), cells.end(), std::greater<>());
    const int before = ax.countAlong(t);
    for (const auto& [along, across] : cells) splitOne(t, ax, across, along, k);
    (ax.columns ? r.columns : r.rows) += ax.countAlong(t) - before;
    return r;
}

}  // namespace

QString tableTooLargeText() { return plat::system_reason(plat::kTableTooLarge).arg(kMaxTableCells); }

bool splitSelectedCells(QTextCursor& cursor, QTextTable* t, const CellRange& range, int columns, int rows,
                        QString* error) {
    if (columns < 1 || columns > kMaxSplitColumns || rows < 1 || rows > kMaxSplitRows) {
        if (error)
            *error = plat::system_reason(plat::kSplitOutOfRange)
                         .arg(QString::number(kMaxSplitColumns), QString::number(kMaxSplitRows));
        return false;
    }
    const qint64 grown = (qint64(t->rows()) + qint64(rows - 1) * range.rows) *
                         (qint64(t->columns()) + qint64(columns - 1) * range.columns);
    if (documentTableCells(cursor.document()) - qint64(t->rows()) * t->columns() + grown > kMaxTableCells) {
        if (error) *error = tableTooLargeText();
        return false;
    }
    cursor.beginEditBlock();
    CellRange r = splitAlong(t, Axis{false}, range, rows);
    r = splitAlong(t, Axis{true}, r, columns);
    cursor.endEditBlock();
    selectCells(cursor, t, r);
    return true;
}

}  // namespace richtext
