#pragma once
// Reading the sheets of an ".xls" workbook (BIFF2 to BIFF8) for the text
// editor's spreadsheet import: every row of a sheet is a record, the first
// included, and every cell is given as its text: integers without a decimal
// point, other numbers in their shortest exact form, dates as
// year-month-day, date-times as "yyyy-MM-dd hh:mm:ss", empty cells as "".
// A sheet's size is its used range from row 0 and column 0.
//
// The file is parsed by libfreexl in the child program "xls_reader" beside
// the editor (or the one named by $LED_XLS_READER): a crafted file that
// crashes or hangs the library ends the child (after kReaderTimeoutMs at the
// most), and the editor refuses the file.
//
// Refused, with a message for the operator: a file that is missing,
// unreadable, damaged or not a workbook, or that the reader could not finish
// ("文件格式错误"), a workbook with a password (its cells are encrypted), a
// sheet of more than kMaxSheetColumns columns or kMaxSheetCells cells
// (checked before any cell is read), an empty sheet. A failed read leaves
// the Sheet empty.
#include "platform/xls/sheet_reply.h"

namespace xls {

constexpr int kReaderTimeoutMs = 20'000;

class Workbook {
public:
    // Reads the workbook's sheet names and sizes; any earlier one is closed.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const { return !path_.isEmpty(); }
    const QStringList& sheetNames() const { return listing_.names; }

    // The used size of a sheet without reading its cells.
    bool sheetSize(int index, int* rows, int* columns, QString* error = nullptr);
    // Reads a whole sheet within the limits above.
    bool readSheet(int index, Sheet* sheet, QString* error = nullptr);

private:
    QString path_;
    workbook_listing listing_;
};

// Opens the file, reads the sheet of that index and closes the file.
bool readSheetFile(const QString& path, int index, Sheet* sheet, QString* error = nullptr);

}  // namespace xls
