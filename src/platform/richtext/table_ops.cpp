// Table commands of the text editor: ranges, new and filled tables, rows and
// columns, merging, cell alignment and borders, the controls' state.
#include "platform/richtext/table_ops.h"

#include "platform/richtext/table_split.h"

#include <QTextFrame>
#include <algorithm>
#include <set>

namespace richtext {

namespace {

// One undo step for what follows, opened once a command is sure to change
// the document: an empty block still reports a change.
class EditBlock {
public:
    // Holds the cursor by reference, so the cursor must outlive the block; the edit block opened
    // here is closed when the object leaves scope, on every return path.
    explicit EditBlock(QTextCursor& cursor) : cursor_(cursor) { cursor_.beginEditBlock(); }
    ~EditBlock() { cursor_.endEditBlock(); }
    EditBlock(const EditBlock&) = delete;
    EditBlock& operator=(const EditBlock&) = delete;

private:
    QTextCursor& cursor_;
};

// Adds `more` cells to the document's current table cells and compares the sum with
// kMaxTableCells; on refusal the limit's text goes to *error when one is given. Example: a row of
// 12 cells in a document holding 9,990 passes only when 10,002 is within the limit.
bool fits(const QTextDocument* doc, qint64 more, QString* error) {
    if (documentTableCells(doc) + more <= kMaxTableCells) return true;
    if (error) *error = tableTooLargeText();
    return false;
}

// Counts rows times columns of this frame when it is a table, then recurses into child frames, so
// tables nested in cells count too; a merged cell counts every grid position it covers.
int frameCells(QTextFrame* frame) {
    int n = 0;
    if (auto* t = qobject_cast<QTextTable*>(frame)) n += t->rows() * t->columns();
    for (QTextFrame* child : frame->childFrames()) n += frameCells(child);
    return n;
}

// Every distinct cell that has a grid position inside the range.
std::vector<QTextTableCell> cellsIn(QTextTable* t, const CellRange& r) {
    // A merged cell answers cellAt for each grid position it covers; keying on its start row and
    // column keeps one copy of it, in the order its first position is met.
    std::vector<QTextTableCell> out;
    std::set<std::pair<int, int>> seen;
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            QTextTableCell cell = t->cellAt(row, col);
            if (cell.isValid() && seen.insert({cell.row(), cell.column()}).second) out.push_back(cell);
        }
    return out;
}

// Taking out every row takes the whole table out of the document.
void removeTable(QTextTable* t) { t->removeRows(0, t->rows()); }

// Every cell of the range gets fn inside one edit block; the result is always true, even when the
// range yields no cells.
bool forEachCell(QTextCursor& cursor, QTextTable* t, const CellRange& r, auto&& fn) {
    EditBlock block(cursor);
    for (QTextTableCell cell : cellsIn(t, r)) fn(cell);
    return true;
}

using Action = bool (*)(QTextCursor&, QTextTable*, const CellRange&, const TableCommandArgs&, QString*);

// One new row (column) at `at`, or the rows (columns) [at, at + n) deleted.
bool insertLine(QTextCursor& c, QTextTable* t, bool rows, int at, QString* e) {
    // A new row adds one cell per column and a new column one per row; the limit is checked before
    // the edit block opens, so a refusal leaves no undo step.
    if (!fits(c.document(), rows ? t->columns() : t->rows(), e)) return false;
    EditBlock block(c);
    // A new cell starts where an empty cell ends: the caret stays in its cell.
    const bool keep = c.keepPositionOnInsert();
    c.setKeepPositionOnInsert(true);
    rows ? t->insertRows(at, 1) : t->insertColumns(at, 1);
    // The cursor's own setting is put back, so the change lasts only for this insertion.
    c.setKeepPositionOnInsert(keep);
    return true;
}
bool deleteLines(QTextCursor& c, QTextTable* t, bool rows, int at, int n) {
    EditBlock block(c);
    // Deleting as many lines as the table has, or more, removes the whole table instead of leaving
    // one with no rows or no columns.
    if (n >= (rows ? t->rows() : t->columns())) {
        removeTable(t);
        return true;
    }
    rows ? t->removeRows(at, n) : t->removeColumns(at, n);
    // Removing lines can leave rows or columns in which no cell starts any more; those are taken
    // out as well.
    removeEmptyRowsAndColumns(t);
    return true;
}

bool insertRowAbove(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString* e) {
    return insertLine(c, t, true, r.row, e);
}
bool insertRowBelow(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString* e) {
    // Below the range means after its last row: a range at row 2 spanning 3 rows inserts at row 5.
    return insertLine(c, t, true, r.row + r.rows, e);
}
bool insertColumnLeft(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString* e) {
    return insertLine(c, t, false, r.column, e);
}
bool insertColumnRight(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString* e) {
    return insertLine(c, t, false, r.column + r.columns, e);
}
bool deleteRows(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    return deleteLines(c, t, true, r.row, r.rows);
}
bool deleteColumns(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    return deleteLines(c, t, false, r.column, r.columns);
}
bool merge(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    // Checked before the edit block opens, so a refused merge changes nothing and adds no undo
    // step.
    if (!canMergeCells(t, r)) return false;
    EditBlock block(c);
    t->mergeCells(r.row, r.column, r.rows, r.columns);
    // A merge over several rows or columns leaves the merged-over lines with no cell starting in
    // them; they are removed here.
    removeEmptyRowsAndColumns(t);
    return true;
}
bool align(QTextCursor& c, QTextTable* t, const CellRange& r, VAlign a) {
    return forEachCell(c, t, r, [a](QTextTableCell& cell) { setCellVAlign(cell, a); });
}
bool alignTop(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    return align(c, t, r, VAlign::Top);
}
bool alignMiddle(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    return align(c, t, r, VAlign::Middle);
}
bool alignBottom(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs&, QString*) {
    return align(c, t, r, VAlign::Bottom);
}
bool borderColour(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs& a, QString*) {
    return forEachCell(c, t, r, [&a](QTextTableCell& cell) { setCellBorderColour(cell, a.borderColour, 1); });
}
bool splitColumnsCmd(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs& a, QString* e) {
    // A column split passes 1 for rows, so the row direction is left as it is.
    return splitSelectedCells(c, t, r, a.splitColumns, 1, e);
}
bool splitRowsCmd(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs& a, QString* e) {
    return splitSelectedCells(c, t, r, 1, a.splitRows, e);
}
bool splitByDialog(QTextCursor& c, QTextTable* t, const CellRange& r, const TableCommandArgs& a, QString* e) {
    return splitSelectedCells(c, t, r, a.splitColumns, a.splitRows, e);
}

struct TagAction {
    int tag;
    Action action;
};
// Searched by tag in runTableCommand; tags 8 to 10 have no entry and, like any tag not listed,
// make the command return false.
constexpr TagAction kActions[] = {
    {InsertRowAbove, insertRowAbove},
    {InsertRowBelow, insertRowBelow},
    {InsertColumnLeft, insertColumnLeft},
    {InsertColumnRight, insertColumnRight},
    {DeleteRows, deleteRows},
    {DeleteColumns, deleteColumns},
    {MergeCells, merge},
    {SplitIntoColumns, splitColumnsCmd},
    {SplitIntoRows, splitRowsCmd},
    {AlignTop, alignTop},
    {AlignMiddle, alignMiddle},
    {AlignBottom, alignBottom},
    {SplitByDialog, splitByDialog},
    {BorderColour, borderColour},
};

}  // namespace

// A null cursor gives null without currentTable being asked.
QTextTable* tableAtCursor(const QTextCursor& cursor) { return cursor.isNull() ? nullptr : cursor.currentTable(); }

std::optional<CellRange> commandCells(const QTextCursor& cursor) {
    QTextTable* t = tableAtCursor(cursor);
    if (!t) return std::nullopt;
    CellRange r;
    // With cells selected the selection's grid rectangle is used; a selection that yields no rows
    // or no columns falls through to the caret's cell.
    if (cursor.hasComplexSelection()) {
        cursor.selectedTableCells(&r.row, &r.rows, &r.column, &r.columns);
        if (r.rows > 0 && r.columns > 0) return r;
    }
    const QTextTableCell cell = t->cellAt(cursor);
    if (!cell.isValid()) return std::nullopt;
    // The caret's cell with its spans: a caret in a cell starting at (1, 2) merged over 2 rows
    // gives row 1, column 2, 2 rows, 1 column.
    return CellRange{cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()};
}

void selectCells(QTextCursor& cursor, QTextTable* t, const CellRange& r) {
    const QTextTableCell first = t->cellAt(r.row, r.column);
    // The bottom-right grid position of the range; when it lies in a merged cell, this is the cell
    // covering it.
    const QTextTableCell last = t->cellAt(r.row + r.rows - 1, r.column + r.columns - 1);
    cursor.setPosition(first.firstPosition());
    // Anchor in the first cell and position in the last makes Qt select the cells between; a
    // one-cell range leaves just the caret at the cell's start.
    if (first != last) cursor.setPosition(last.firstPosition(), QTextCursor::KeepAnchor);
}

int documentTableCells(const QTextDocument* doc) { return frameCells(doc->rootFrame()); }

QTextTable* insertNewTable(QTextCursor& cursor, const NewTableOptions& s, QString* error) {
    // Counts below 1 return null with *error left untouched.
    if (s.rows < 1 || s.columns < 1) return nullptr;
    // Multiplied in 64 bits so large row and column counts cannot overflow int before the limit
    // check.
    if (!fits(cursor.document(), qint64(s.rows) * s.columns, error)) return nullptr;
    cursor.beginEditBlock();
    // The percent is passed negated when autoPercent is set; a fixed-size table passes 0 and gets
    // its column widths below.
    QTextTable* t = insertEditorTable(cursor, s.rows, s.columns, s.autoPercent ? -s.percent : 0);
    if (!s.autoPercent) {
        QTextTableFormat f = t->format();
        f.setColumnWidthConstraints(
            QList<QTextLength>(s.columns, QTextLength(QTextLength::FixedLength, std::max(1, s.cellWidth))));
        t->setFormat(f);
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                QTextTableCell cell = t->cellAt(r, c);
                setCellBestSize(cell, s.cellWidth, s.cellHeight);
            }
    }
    cursor.endEditBlock();
    return t;
}

QTextTable* insertTextTable(QTextCursor& cursor, const std::vector<QStringList>& rows, int columns, int bestWidth,
                            QString* error) {
    if (rows.empty() || columns < 1) return nullptr;
    if (!fits(cursor.document(), qint64(rows.size()) * columns, error)) return nullptr;
    cursor.beginEditBlock();
    QTextTable* t = insertEditorTable(cursor, int(rows.size()), columns, bestWidth);
    const QTextCharFormat text = normalTextFormat();
    for (int r = 0; r < t->rows(); ++r)
        for (int c = 0; c < columns && c < rows[size_t(r)].size(); ++c) {
            QTextCursor at = t->cellAt(r, c).firstCursorPosition();
            at.insertText(rows[size_t(r)][c], text);
        }
    cursor.endEditBlock();
    return t;
}

bool runTableCommand(QTextCursor& cursor, int tag, const TableCommandArgs& args, QString* error) {
    // The tag, the table and the cells must all be found before anything runs; any one missing
    // returns false with the document as it was.
    const auto it =
        std::find_if(std::begin(kActions), std::end(kActions), [tag](const TagAction& a) { return a.tag == tag; });
    QTextTable* t = tableAtCursor(cursor);
    const auto range = commandCells(cursor);
    if (it == std::end(kActions) || !t || !range) return false;
    return it->action(cursor, t, *range, args, error);
}

int splitCount(const QString& text) {
    bool ok = false;
    // Surrounding spaces are ignored: " 12 " gives 12, "abc" gives 0. A negative number comes back
    // as it is; splitSelectedCells refuses counts below 1.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

bool canMergeCells(QTextTable* t, const CellRange& r) {
    // At least two grid positions, all inside the table's grid.
    if (r.rows * r.columns < 2 || r.row < 0 || r.column < 0 || r.row + r.rows > t->rows() ||
        r.column + r.columns > t->columns())
        return false;
    for (int row = r.row; row < r.row + r.rows; ++row)
        for (int col = r.column; col < r.column + r.columns; ++col) {
            const QTextTableCell cell = t->cellAt(row, col);
            // Every grid position must belong to a cell lying wholly inside the range: in a 2 x 2
            // range at (0, 0), a cell at (1, 1) spanning 2 columns ends at column 3, past 2, and
            // the merge is refused.
            if (cell.row() < r.row || cell.column() < r.column || cell.row() + cell.rowSpan() > r.row + r.rows ||
                cell.column() + cell.columnSpan() > r.column + r.columns)
                return false;
        }
    return true;
}

int removeEmptyRowsAndColumns(QTextTable* t) {
    // Qt cannot remove a row (column) that merged cells cover whole: the
    // covering cells are unmerged from that row on, the row removed, and the
    // cells merged again one shorter.
    const auto removeCovered = [t](int line, bool rows) {
        const int across = rows ? t->columns() : t->rows();
        std::vector<QTextTableCell> covering;
        std::set<std::pair<int, int>> seen;
        for (int a = 0; a < across; ++a) {
            const QTextTableCell cell = rows ? t->cellAt(line, a) : t->cellAt(a, line);
            // A cell starting in the line means the line stays: false, with nothing changed.
            if ((rows ? cell.row() : cell.column()) == line) return false;
            if (seen.insert({cell.row(), cell.column()}).second) covering.push_back(cell);
        }
        struct Span {
            int row, column, rows, columns;
        };
        std::vector<Span> spans;
        // Spans are taken before any split, while they still describe the covering cells.
        for (const QTextTableCell& c : covering) spans.push_back({c.row(), c.column(), c.rowSpan(), c.columnSpan()});
        for (const Span& s : spans)
            rows ? t->splitCell(s.row, s.column, line - s.row, s.columns)
                 : t->splitCell(s.row, s.column, s.rows, line - s.column);
        rows ? t->removeRows(line, 1) : t->removeColumns(line, 1);
        for (const Span& s : spans) {
            const int r = rows ? s.rows - 1 : s.rows, c = rows ? s.columns : s.columns - 1;
            // A cell that would be only one grid position after the removal is left unmerged.
            if (r * c > 1) t->mergeCells(s.row, s.column, r, c);
        }
        return true;
    };
    int removed = 0;
    // From the last line back, so a removal does not shift the lines still to be checked, and
    // never below one row or one column.
    for (int r = t->rows() - 1; r >= 0 && t->rows() > 1; --r) removed += removeCovered(r, true);
    for (int c = t->columns() - 1; c >= 0 && t->columns() > 1; --c) removed += removeCovered(c, false);
    return removed;
}

TableUiState tableUiState(const QTextCursor& cursor) {
    TableUiState s;
    QTextTable* t = tableAtCursor(cursor);
    const auto range = commandCells(cursor);
    if (!t || !range) return s;
    s.inTable = true;
    // Set whenever the cursor is in a table cell, whether cells are selected or not.
    s.hasSelection = true;
    s.canMerge = canMergeCells(t, *range);
    const QTextTableCell first = t->cellAt(range->row, range->column);
    // True when the range is exactly the top-left cell, merged or not.
    const bool oneCell = first.rowSpan() == range->rows && first.columnSpan() == range->columns;
    s.canSplit = s.canMerge || oneCell;
    // Alignment and border colour are the top-left cell's, whatever the other cells hold.
    s.align = cellVAlign(first);
    s.borderColour = cellBorderColour(first);
    return s;
}

}  // namespace richtext
