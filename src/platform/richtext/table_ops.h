#pragma once
// The text editor's table commands on the table at a cursor: new tables from
// the insert-table dialog, tables filled with texts (spreadsheet import),
// rows and columns inserted and deleted, cells merged and split, vertical
// alignment and border colour of cells, and the state the editor's table
// controls show. Each command is one edit block, so one undo step; a command
// refused (outside a table, a bad count, a table above the cell limit)
// leaves the document as it was and says why in *error.
//
// The cells a command acts on are the selected cells of the table, or the
// caret's cell when no cells are selected. A document holds at most
// kMaxTableCells table cells in all, as its readers allow: a new table, a
// filled table or a split that would go beyond that is refused.
#include "platform/colour.h"
#include "platform/richtext/document.h"

#include <QString>
#include <QStringList>
#include <QTextCursor>
#include <QTextTable>
#include <optional>
#include <vector>

namespace richtext {

struct CellRange {
    int row = 0;
    int column = 0;
    int rows = 0;
    int columns = 0;
};

// The table the cursor is in (innermost), or null.
QTextTable* tableAtCursor(const QTextCursor& cursor);
// The cells a command acts on; nothing outside a table.
std::optional<CellRange> commandCells(const QTextCursor& cursor);
// Selects the range's cells (the caret in the cell when it is one cell).
void selectCells(QTextCursor& cursor, QTextTable* table, const CellRange& range);
// Table cells of the whole document, nested tables included.
int documentTableCells(const QTextDocument* doc);

// The insert-table dialog's values. With autoPercent the table is percent of
// the available width wide; otherwise every cell's best size is cellWidth x
// cellHeight pixels and the table has no width of its own.
struct NewTableOptions {
    int rows = 4;
    int columns = 3;
    bool autoPercent = true;
    int percent = 90;
    int cellWidth = 1;
    int cellHeight = 1;
};
QTextTable* insertNewTable(QTextCursor& cursor, const NewTableOptions& options, QString* error = nullptr);

// A table of rows.size() rows and `columns` columns in the editor's style,
// each cell one paragraph in the editor's normal text holding its text (a
// missing text leaves the cell empty). Null, and nothing inserted, when the
// table would be empty or too large.
QTextTable* insertTextTable(QTextCursor& cursor, const std::vector<QStringList>& rows, int columns, int bestWidth,
                            QString* error = nullptr);

// The commands, by the tag of the control that runs them.
enum TableTag : int {
    InsertRowAbove = 1,
    InsertRowBelow = 2,
    InsertColumnLeft = 3,
    InsertColumnRight = 4,
    DeleteRows = 5,
    DeleteColumns = 6,
    MergeCells = 7,
    SplitIntoColumns = 11,
    SplitIntoRows = 12,
    AlignTop = 13,
    AlignMiddle = 14,
    AlignBottom = 15,
    SplitByDialog = 16,
    BorderColour = 17,
};
struct TableCommandArgs {
    int splitColumns = 0;             // tags 11 and 16
    int splitRows = 0;                // tags 12 and 16
    plat::WinColor borderColour = 0;  // tag 17
};
// Runs the command of the tag on the table at the cursor; false (nothing
// changed) outside a table, for an unknown tag or when refused. Deleting all
// rows, or all columns, removes the table. Deleting and merging are followed
// by the removal of rows and columns left without cells of their own.
bool runTableCommand(QTextCursor& cursor, int tag, const TableCommandArgs& args = {}, QString* error = nullptr);

// Split counts: at least 1, at most these.
constexpr int kMaxSplitColumns = 100;
constexpr int kMaxSplitRows = 500;
// A count typed by the operator: its number, or 0 when it is not a number.
int splitCount(const QString& text);

// Whether the range's cells form a rectangle of more than one cell that no
// merged cell crosses.
bool canMergeCells(QTextTable* table, const CellRange& range);
// Removes rows (then columns) in which no cell starts; returns how many.
int removeEmptyRowsAndColumns(QTextTable* table);

// What the editor's table controls show for the cursor.
struct TableUiState {
    bool inTable = false;
    bool hasSelection = false;  // cells selected, or a caret in a cell
    bool canMerge = false;
    bool canSplit = false;           // a selection that can be merged, or one cell
    VAlign align = VAlign::Default;  // of the top-left selected cell
    plat::WinColor borderColour = 0;
    bool operator==(const TableUiState&) const = default;
};
TableUiState tableUiState(const QTextCursor& cursor);

}  // namespace richtext
