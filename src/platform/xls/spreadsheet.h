#pragma once
// Reading the sheets of an ".xls" workbook (BIFF2 to BIFF8) with libfreexl,
// for the text editor's spreadsheet import: every row of a sheet is a record,
// the first included, and every cell is given as its text: integers without
// a decimal point, other numbers in their shortest exact form, dates as
// year-month-day, date-times as "yyyy-MM-dd hh:mm:ss", empty cells as "".
// A sheet's size is its used range from row 0 and column 0.
//
// Refused, with a message for the operator: a file that is missing,
// unreadable, damaged or not a workbook ("文件格式错误"), a workbook with a
// password (its cells are encrypted), a sheet of more than kMaxSheetColumns
// columns or kMaxSheetCells cells (checked before any cell is read), an
// empty sheet. A failed read leaves the Sheet empty.
#include <QString>
#include <QStringList>
#include <vector>

namespace xls {

constexpr int kMaxSheetColumns = 256;
constexpr int kMaxSheetCells = 10'000;

struct Sheet {
    int rows = 0;
    int columns = 0;
    std::vector<QStringList> cells;  // rows x columns texts
};

class Workbook {
public:
    Workbook() = default;
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // Opens the workbook and reads its sheet names; any earlier one is closed.
    bool open(const QString& path, QString* error = nullptr);
    void close();
    bool isOpen() const { return handle_ != nullptr; }
    const QStringList& sheetNames() const { return names_; }

    // The used size of a sheet without reading its cells.
    bool sheetSize(int index, int* rows, int* columns, QString* error = nullptr);
    // Reads a whole sheet within the limits above.
    bool readSheet(int index, Sheet* sheet, QString* error = nullptr);

private:
    bool select(int index, QString* error);
    const void* handle_ = nullptr;
    QStringList names_;
};

// Opens the file, reads the sheet of that index and closes the file.
bool readSheetFile(const QString& path, int index, Sheet* sheet, QString* error = nullptr);

// The text a cell's number takes: "12" for 12.0, "3.5", "-0.001", "1e+20".
QString numberText(double value);

}  // namespace xls
