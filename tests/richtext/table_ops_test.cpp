/*
 * Tests the table operations of the rich-text layer on a QTextDocument prepared by setupDocument:
 * new and text-filled tables, inserting and deleting rows and columns, merging, splitting,
 * alignment, border colour and the state reported to the controls. The Doc helper owns one
 * document and the cursor the commands run on. grid writes "r,c" into each cell so a moved cell
 * can be traced by its text, and caretIn or select place the cursor before runTableCommand. Most
 * cases check the resulting layout through spans or owners, and that one undo step restores the
 * table.
 */
#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/table_ops.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Test document with a single cursor; the helpers below read the first table again on each call,
// so they follow the table through inserts, deletes and undo.
struct Doc {
    QTextDocument doc;
    // Initialised after doc because members are built in declaration order, so the cursor always
    // refers to a constructed document.
    QTextCursor cursor{&doc};
    Doc() { setupDocument(&doc); }
    QTextTable* table() {
        // Only direct children of the root frame are searched, and the first table found is
        // returned; nullptr once a command or undo has removed the table.
        for (QTextFrame* f : doc.rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) return t;
        return nullptr;
    }
    // A rows x columns table whose cells hold "r,c".
    QTextTable* grid(int rows, int columns) {
        NewTableOptions s;
        s.rows = rows;
        s.columns = columns;
        // The table goes in at the cursor's position, and the text is then typed through each
        // cell's own first cursor position, so it does not depend on where the cursor ends up.
        QTextTable* t = insertNewTable(cursor, s);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                t->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1,%2").arg(r).arg(c));
        return t;
    }
    // A split command (the dialog's by default) with these counts.
    bool split(int columns, int rows, int tag = SplitByDialog) {
        TableCommandArgs args;
        args.splitColumns = columns;
        args.splitRows = rows;
        return runTableCommand(cursor, tag, args);
    }
    // Replaces the cursor with a bare caret, which drops any earlier selection.
    void caretIn(int row, int column) { cursor = table()->cellAt(row, column).firstCursorPosition(); }
    void select(int row, int column, int rows, int columns) {
        selectCells(cursor, table(), CellRange{row, column, rows, columns});
    }
    QString text(int row, int column) {
        const QTextTableCell cell = table()->cellAt(row, column);
        QTextCursor c(&doc);
        c.setPosition(cell.firstPosition());
        // Selecting from the cell's first to its last position yields only that cell's text, and
        // an empty string for an empty cell.
        c.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        return c.selectedText();
    }
    // Each grid position as the (row, column) of the cell that covers it.
    std::vector<std::pair<int, int>> owners() {
        std::vector<std::pair<int, int>> out;
        for (int r = 0; r < table()->rows(); ++r)
            for (int c = 0; c < table()->columns(); ++c) {
                const QTextTableCell cell = table()->cellAt(r, c);
                out.push_back({cell.row(), cell.column()});
            }
        return out;
    }
};

TEST(NewTable, DefaultsAndCustomCellSize) {
    Doc d;
    QTextTable* t = insertNewTable(d.cursor, NewTableOptions{});
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 4);
    EXPECT_EQ(t->columns(), 3);
    // With default options, the stored best width -90 and a width of 90 percent go together.
    EXPECT_EQ(t->format().property(TableBestWidth).toInt(), -90);
    EXPECT_EQ(t->format().width(), QTextLength(QTextLength::PercentageLength, 90));
    EXPECT_EQ(cellBorderColour(t->cellAt(3, 2)), 0x0000FFu);

    Doc custom;
    NewTableOptions s;
    s.autoPercent = false;
    s.cellWidth = 20;
    s.cellHeight = 10;
    t = insertNewTable(custom.cursor, s);
    // With autoPercent off, the best width is 0, and the chosen size is stored on every cell as
    // CellBestWidth and CellBestHeight.
    EXPECT_EQ(t->format().property(TableBestWidth).toInt(), 0);
    EXPECT_NE(t->format().width().type(), QTextLength::PercentageLength);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            const QTextCharFormat f = t->cellAt(r, c).format();
            EXPECT_EQ(f.property(CellBestWidth).toInt(), 20);
            EXPECT_EQ(f.property(CellBestHeight).toInt(), 10);
        }
    // One undo step takes the whole table away.
    custom.doc.undo();
    EXPECT_EQ(custom.table(), nullptr);
}

// 255 x 255 = 65025 cells is refused with an error text, and nothing is inserted.
TEST(NewTable, RefusedBeyondTheDocumentCellLimit) {
    Doc d;
    NewTableOptions s;
    s.rows = 255;
    s.columns = 255;
    QString error;
    EXPECT_EQ(insertNewTable(d.cursor, s, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(d.table(), nullptr);
    // The limit counts the tables already there.
    s.rows = 100;
    s.columns = 60;
    // The first 100 x 60 = 6000-cell table fits, but a second one (12000 cells in all) is refused,
    // so the limit lies between these totals. The count remains 6000 afterwards.
    ASSERT_TRUE(insertNewTable(d.cursor, s));
    d.cursor.movePosition(QTextCursor::End);
    EXPECT_EQ(insertNewTable(d.cursor, s, &error), nullptr);
    EXPECT_EQ(documentTableCells(&d.doc), 6000);
}

TEST(TableCommands, InsertRowsAndColumnsBesideTheSelection) {
    struct Case {
        int tag, rows, columns;
        QString movedText;  // what now stands at (1, 1)
    };
    // Caret in the middle cell of a 3 x 3 grid: inserting above or to the left pushes "1,1" away,
    // leaving (1, 1) empty; inserting below or to the right leaves it in place.
    const Case cases[] = {
        {InsertRowAbove, 4, 3, QString()},
        {InsertRowBelow, 4, 3, QStringLiteral("1,1")},
        {InsertColumnLeft, 3, 4, QString()},
        {InsertColumnRight, 3, 4, QStringLiteral("1,1")},
    };
    for (const Case& c : cases) {
        Doc d;
        d.grid(3, 3);
        d.caretIn(1, 1);
        ASSERT_TRUE(runTableCommand(d.cursor, c.tag)) << c.tag;
        EXPECT_EQ(d.table()->rows(), c.rows) << c.tag;
        EXPECT_EQ(d.table()->columns(), c.columns) << c.tag;
        EXPECT_EQ(d.text(1, 1), c.movedText) << c.tag;
        // New cells keep the table's borders, and take typing as normal text.
        EXPECT_EQ(cellBorderColour(d.table()->cellAt(1, 1)), 0x0000FFu) << c.tag;
        const QTextCharFormat typed = d.table()->cellAt(1, 1).firstCursorPosition().charFormat();
        // charInfo reads the colour that text typed into a new cell would get.
        EXPECT_EQ(charInfo(&d.doc, typed, 0).colour, 0x0000FFu) << c.tag;
        d.doc.undo();
        // A single undo step takes the inserted row or column away again.
        EXPECT_EQ(d.table()->rows() * d.table()->columns(), 9) << c.tag;
    }
    // The caret stays in its cell, empty cells included.
    const std::pair<int, std::pair<int, int>> caret[] = {
        {InsertRowAbove, {2, 1}}, {InsertRowBelow, {1, 1}}, {InsertColumnLeft, {1, 2}}, {InsertColumnRight, {1, 1}}};
    for (const auto& [tag, at] : caret) {
        Doc d;
        insertNewTable(d.cursor, NewTableOptions{});
        d.caretIn(1, 1);
        ASSERT_TRUE(runTableCommand(d.cursor, tag)) << tag;
        const auto cells = commandCells(d.cursor);
        ASSERT_TRUE(cells);
        EXPECT_EQ(std::make_pair(cells->row, cells->column), at) << tag;
    }
}

TEST(TableCommands, DeleteRowsAndColumns) {
    Doc d;
    d.grid(3, 3);
    // This selects the whole middle column, so "0,2" slides into column 1. The later row deletion
    // with a bare caret works on the caret's row alone.
    d.select(0, 1, 3, 1);
    ASSERT_TRUE(runTableCommand(d.cursor, DeleteColumns));
    EXPECT_EQ(d.table()->columns(), 2);
    EXPECT_EQ(d.text(0, 1), QStringLiteral("0,2"));
    d.caretIn(1, 0);
    ASSERT_TRUE(runTableCommand(d.cursor, DeleteRows));
    EXPECT_EQ(d.table()->rows(), 2);
    EXPECT_EQ(d.text(1, 0), QStringLiteral("2,0"));

    // All rows, or all columns, selected: the table goes, in one undo step.
    for (int tag : {int(DeleteRows), int(DeleteColumns)}) {
        Doc all;
        all.grid(3, 3);
        // For DeleteRows this selects every row in column 0. For DeleteColumns, the next line
        // reselects the top row across all three columns.
        all.select(0, 0, 3, tag == DeleteRows ? 1 : 3);
        if (tag == DeleteColumns) all.select(0, 0, 1, 3);
        ASSERT_TRUE(runTableCommand(all.cursor, tag));
        EXPECT_EQ(all.table(), nullptr) << tag;
        all.doc.undo();
        ASSERT_TRUE(all.table()) << tag;
        EXPECT_EQ(all.text(2, 2), QStringLiteral("2,2"));
    }
}

TEST(TableCommands, MergeRemovesRowsLeftWithoutCells) {
    Doc d;
    d.grid(3, 3);
    // The merged cell is 2 rows by 3 columns, but row 1 then has no cell starting in it. The row
    // is removed, so the table has 2 rows and the cell a row span of 1.
    d.select(0, 0, 2, 3);  // two whole rows become one cell: one row remains of them
    EXPECT_TRUE(tableUiState(d.cursor).canMerge);
    ASSERT_TRUE(runTableCommand(d.cursor, MergeCells));
    EXPECT_EQ(d.table()->rows(), 2);
    EXPECT_EQ(d.table()->columns(), 3);
    EXPECT_EQ(d.table()->cellAt(0, 0).columnSpan(), 3);
    EXPECT_EQ(d.table()->cellAt(0, 0).rowSpan(), 1);
    // The merged text includes the last selected cell's text.
    EXPECT_TRUE(d.text(0, 0).contains(QStringLiteral("1,2")));

    // Two whole columns: one column remains of them, the third keeps its cells.
    Doc columns;
    columns.grid(3, 3);
    columns.select(0, 0, 3, 2);
    ASSERT_TRUE(runTableCommand(columns.cursor, MergeCells));
    EXPECT_EQ(columns.table()->columns(), 2);
    EXPECT_EQ(columns.table()->rows(), 3);
    // The third column keeps its cells at index 1, and column 0 becomes one cell spanning all
    // three rows.
    EXPECT_EQ(columns.table()->cellAt(2, 0).rowSpan(), 3);
    EXPECT_EQ(columns.table()->cellAt(0, 0).columnSpan(), 1);
    EXPECT_EQ(columns.text(1, 1), QStringLiteral("1,2"));
    // A selection that a merged cell crosses cannot be merged.
    Doc crossed;
    crossed.grid(3, 3);
    // Column 1 now has one cell covering rows 0 and 1.
    crossed.table()->mergeCells(0, 1, 2, 1);
    // Row 1, columns 0 to 1, cuts through that cell because the cell starts in row 0. The 2 x 2
    // range from (0, 0) contains it whole, so that one can be merged.
    EXPECT_FALSE(canMergeCells(crossed.table(), CellRange{1, 0, 1, 2}));
    EXPECT_TRUE(canMergeCells(crossed.table(), CellRange{0, 0, 2, 2}));
}

TEST(TableCommands, SplittingOneCellByTheDialog) {
    Doc d;
    d.grid(4, 3);
    d.caretIn(1, 1);
    ASSERT_TRUE(d.split(3, 2));
    QTextTable* t = d.table();
    // Splitting one cell of a 4 x 3 table into 3 columns and 2 rows adds 2 columns and 1 row,
    // giving 5 x 5.
    ASSERT_EQ(t->rows(), 5);
    ASSERT_EQ(t->columns(), 5);
    // 2 x 3 cells of their own where the cell stood, its text in the first.
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) {
            const QTextTableCell cell = t->cellAt(r, c);
            EXPECT_EQ(cell.row(), r);
            EXPECT_EQ(cell.column(), c);
            EXPECT_EQ(cell.rowSpan() * cell.columnSpan(), 1);
        }
    EXPECT_EQ(d.text(1, 1), QStringLiteral("1,1"));
    // The neighbours widen or heighten to keep their place.
    EXPECT_EQ(t->cellAt(1, 0).rowSpan(), 2);
    EXPECT_EQ(t->cellAt(1, 4).rowSpan(), 2);
    EXPECT_EQ(t->cellAt(0, 1).columnSpan(), 3);
    EXPECT_EQ(t->cellAt(3, 1).columnSpan(), 3);
    EXPECT_EQ(d.text(3, 1), QStringLiteral("2,1"));
    // The new cells are selected, and it all undoes in one step.
    const auto range = commandCells(d.cursor);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->rows, 2);
    EXPECT_EQ(range->columns, 3);
    d.doc.undo();
    EXPECT_EQ(d.table()->rows(), 4);
    EXPECT_EQ(d.table()->columns(), 3);
}

TEST(TableCommands, SplittingMergedAndSelectedCells) {
    // A merged cell three wide split into three columns adds no column.
    Doc merged;
    merged.grid(2, 3);
    merged.table()->mergeCells(0, 0, 1, 3);
    merged.caretIn(0, 0);
    // A cell already 3 columns wide, split into 3 columns, becomes three single cells in the
    // existing columns.
    ASSERT_TRUE(merged.split(3, 0, SplitIntoColumns));
    EXPECT_EQ(merged.table()->columns(), 3);
    EXPECT_EQ(merged.table()->cellAt(0, 2).column(), 2);

    // A merged cell reaching across the new column widens with it.
    Doc spanned;
    spanned.grid(2, 2);
    spanned.table()->mergeCells(0, 0, 1, 2);
    spanned.caretIn(1, 0);
    // Splitting (1, 0) into 2 columns adds a third column, and the merged top cell now covers all
    // three positions.
    ASSERT_TRUE(spanned.split(2, 0, SplitIntoColumns));
    const std::vector<std::pair<int, int>> widened = {{0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {1, 2}};
    EXPECT_EQ(spanned.owners(), widened);

    // Two cells of a column, each split into two rows: four rows there.
    Doc column;
    column.grid(2, 2);
    column.select(0, 0, 2, 1);
    TableCommandArgs two;
    two.splitRows = 2;
    ASSERT_TRUE(runTableCommand(column.cursor, SplitIntoRows, two));
    EXPECT_EQ(column.table()->rows(), 4);
    // Each cell of column 0 becomes two rows, while (0, 1) and (1, 1) each span the two rows that
    // replace them.
    const std::vector<std::pair<int, int>> owners = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {2, 0}, {2, 1}, {3, 0}, {2, 1}};
    EXPECT_EQ(column.owners(), owners);
}

TEST(TableCommands, SplitCountsAreCheckedBeforeAnything) {
    // Non-numeric and empty text both parse to 0, which the refused cases below treat as invalid.
    EXPECT_EQ(splitCount(QStringLiteral("3")), 3);
    EXPECT_EQ(splitCount(QStringLiteral("x")), 0);
    EXPECT_EQ(splitCount(QString()), 0);
    struct Case {
        int tag, columns, rows;
    };
    // Counts below 1 and counts over the per-direction maximum are refused, and so is a dialog
    // split of 100 x 200 = 20000 cells.
    const Case refused[] = {
        {SplitIntoColumns, 0, 1},
        {SplitIntoRows, 1, -2},
        {SplitIntoColumns, kMaxSplitColumns + 1, 1},
        {SplitIntoRows, 1, kMaxSplitRows + 1},
        {SplitByDialog, 100, 200},  // 20000 cells
    };
    for (const Case& c : refused) {
        Doc d;
        d.grid(2, 2);
        d.caretIn(0, 0);
        TableCommandArgs a;
        a.splitColumns = c.columns;
        a.splitRows = c.rows;
        QString error;
        const int steps = d.doc.availableUndoSteps();
        EXPECT_FALSE(runTableCommand(d.cursor, c.tag, a, &error)) << c.columns << "x" << c.rows;
        EXPECT_FALSE(error.isEmpty());
        // A refusal leaves the 4 cells of the 2 x 2 grid and adds no undo step.
        EXPECT_EQ(d.owners().size(), 4u);
        EXPECT_EQ(d.doc.availableUndoSteps(), steps);
    }
}

TEST(TableCommands, AlignmentBordersAndControlState) {
    Doc d;
    d.grid(3, 3);
    d.select(0, 0, 2, 2);
    ASSERT_TRUE(runTableCommand(d.cursor, AlignMiddle));
    TableCommandArgs green;
    green.borderColour = 0x00FF00;
    ASSERT_TRUE(runTableCommand(d.cursor, BorderColour, green));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Only the selected 2 x 2 block takes the middle alignment and the new colour; the
            // other cells keep the defaults.
            const bool in = r < 2 && c < 2;
            EXPECT_EQ(cellVAlign(d.table()->cellAt(r, c)), in ? VAlign::Middle : VAlign::Default);
            EXPECT_EQ(cellBorderColour(d.table()->cellAt(r, c)), in ? 0x00FF00u : 0x0000FFu);
        }
    TableUiState s = tableUiState(d.cursor);
    EXPECT_TRUE(s.inTable && s.hasSelection && s.canMerge && s.canSplit);
    EXPECT_EQ(s.align, VAlign::Middle);
    EXPECT_EQ(s.borderColour, 0x00FF00u);

    d.caretIn(2, 2);
    s = tableUiState(d.cursor);
    // A bare caret in a cell still counts as a selection that can be split, but a single cell
    // cannot be merged.
    EXPECT_TRUE(s.hasSelection && s.canSplit);
    EXPECT_FALSE(s.canMerge);

    d.cursor.movePosition(QTextCursor::End);
    EXPECT_FALSE(tableUiState(d.cursor).inTable);
    // Outside any table the state reports no table, and commands return false.
    EXPECT_FALSE(runTableCommand(d.cursor, InsertRowAbove));
}

TEST(TableCommands, EditedTablesSurviveTheOwnFormat) {
    Doc d;
    d.grid(3, 3);
    d.caretIn(0, 0);
    // The split leaves the four new cells selected, so AlignBottom applies to them, including (1,
    // 1).
    ASSERT_TRUE(d.split(2, 2));
    ASSERT_TRUE(runTableCommand(d.cursor, AlignBottom));
    QTextDocument back;
    setupDocument(&back);
    ASSERT_TRUE(loadRvt(&back, saveRvt(&d.doc)));
    QTextTable* t = nullptr;
    // Keeps the first table among the root's child frames.
    for (QTextFrame* f : back.rootFrame()->childFrames()) t = t ? t : qobject_cast<QTextTable*>(f);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 4);
    EXPECT_EQ(t->columns(), 4);
    // The old (0, 1) spans both rows created from row 0, so it has a row span of 2 after the save
    // and load.
    EXPECT_EQ(t->cellAt(0, 2).rowSpan(), 2);
    EXPECT_EQ(cellVAlign(t->cellAt(1, 1)), VAlign::Bottom);
}

TEST(TextTable, FillsEveryCellWithItsText) {
    Doc d;
    std::vector<QStringList> rows;
    // The third column is always empty text, so empty cells are covered as well.
    for (int r = 0; r < 5; ++r) rows.push_back({QStringLiteral("a%1").arg(r), QStringLiteral("%1").arg(r), QString()});
    // The last argument is stored as the table's best width unchanged.
    QTextTable* t = insertTextTable(d.cursor, rows, 3, -100);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 5);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(d.text(0, 0), QStringLiteral("a0"));
    EXPECT_EQ(d.text(4, 1), QStringLiteral("4"));
    EXPECT_EQ(d.text(4, 2), QString());
    EXPECT_EQ(t->format().property(TableBestWidth).toInt(), -100);
    const CharInfo ci = charInfo(&d.doc, t->cellAt(0, 0).firstCursorPosition().charFormat(), 0);
    EXPECT_EQ(ci.colour, 0x0000FFu);
    EXPECT_EQ(ci.size, 12);
    d.doc.undo();
    EXPECT_EQ(d.table(), nullptr);
    // With no rows, no table is inserted.
    EXPECT_EQ(insertTextTable(d.cursor, {}, 3, -100), nullptr);
}

}  // namespace
