#pragma once
// Splitting table cells into columns and rows. Qt splits only merged cells,
// so a cell narrower than the count gets new columns (rows) beside it and the
// cells of the other rows (columns) are merged across them, leaving the rest
// of the table as it looked. A cell at least as wide (high) as the count is
// unmerged and merged again into that many parts.
#include "platform/richtext/table_ops.h"

namespace richtext {

// Splits every cell of the range into `columns` x `rows` cells, rows first,
// as one edit block, and selects the cells that result. Refused (false,
// nothing changed) for counts below 1 or above kMaxSplitColumns /
// kMaxSplitRows, and when the table could grow beyond the document's limit.
// The refusal text of a table that would go beyond kMaxTableCells.
QString tableTooLargeText();

bool splitSelectedCells(QTextCursor& cursor, QTextTable* table, const CellRange& range, int columns, int rows,
                        QString* error = nullptr);

}  // namespace richtext
