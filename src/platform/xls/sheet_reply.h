#pragma once
// What the "xls_reader" child tells the editor, and the limits both keep:
// a workbook's listing (sheet names and used sizes) or one sheet's cells.
// The bytes come from a process that has just parsed a file from outside, so
// decoding checks every count against its limit and refuses anything else.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace xls {

constexpr int kMaxSheetColumns = 256;
constexpr int kMaxSheetCells = 10'000;
// The text of all cells together, in UTF-16 units: what the editor can lay
// out in about a second (see bench_sheet_text).
constexpr qint64 kMaxSheetCharacters = 200'000;
constexpr unsigned kMaxSheets = 0xFFFF;

// too_much_text: the sheet's cells hold more than kMaxSheetCharacters;
// zip: a zip archive (as an .xlsx workbook is), not_workbook: anything else
// that holds no workbook; damaged: a workbook whose structure or records
// cannot be read; format_error: what the reader could not say more of.
enum class reply_status : qint32 {
    ok = 0,
    format_error = 1,
    password = 2,
    too_much_text = 3,
    zip = 4,
    not_workbook = 5,
    damaged = 6,
};

struct sheet_size {
    int rows = 0;
    int columns = 0;
};

struct Sheet {
    int rows = 0;
    int columns = 0;
    std::vector<QStringList> cells;  // rows x columns texts
};

struct workbook_listing {
    reply_status status = reply_status::format_error;
    QStringList names;
    std::vector<sheet_size> sizes;  // one per name
};

struct sheet_reply {
    reply_status status = reply_status::format_error;
    Sheet sheet;
};

// Within the import's limits (an empty sheet, no rows and no columns, fits
// too).
bool sheetFits(sheet_size size);

QByteArray encodeListing(const workbook_listing& listing);
QByteArray encodeSheet(const sheet_reply& reply);
// False for bytes that are not a whole, consistent reply.
bool decodeListing(const QByteArray& bytes, workbook_listing* listing);
bool decodeSheet(const QByteArray& bytes, sheet_reply* reply);

// The text a cell's number takes: "12" for 12.0, "3.5", "-0.001", "1e+20".
QString numberText(double value);

}  // namespace xls
