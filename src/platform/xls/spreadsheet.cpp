// Sheets of ".xls" workbooks through libfreexl.
#include "platform/xls/spreadsheet.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <freexl.h>

namespace xls {

namespace {

QString formatError() { return QStringLiteral("文件格式错误"); }
QString passwordText() { return QStringLiteral("文件有密码保护，无法读取"); }

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString cellText(const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(v.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return QString();
    }
}

}  // namespace

QString numberText(double value) {
    if (!std::isfinite(value)) return QString();
    if (value == std::trunc(value) && std::fabs(value) < 1e15) return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

Workbook::~Workbook() { close(); }

void Workbook::close() {
    if (handle_) freexl_close(handle_);
    handle_ = nullptr;
    names_.clear();
}

bool Workbook::open(const QString& path, QString* error) {
    close();
    if (!QFile::exists(path)) return fail(error, formatError());
    const void* h = nullptr;
    const int rc = freexl_open(QFile::encodeName(path).constData(), &h);
    if (rc != FREEXL_OK) {
        if (h) freexl_close(h);
        return fail(error, formatError());
    }
    // libfreexl stops at the password record of an encrypted workbook and
    // answers success without a handle.
    if (!h) return fail(error, passwordText());
    handle_ = h;
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED) {
        close();
        return fail(error, passwordText());
    }
    unsigned int count = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        close();
        return fail(error, formatError());
    }
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            close();
            return fail(error, formatError());
        }
        names_ << QString::fromUtf8(name ? name : "");
    }
    return true;
}

bool Workbook::select(int index, QString* error) {
    if (!handle_ || index < 0 || index >= names_.size() ||
        freexl_select_active_worksheet(handle_, static_cast<unsigned short>(index)) != FREEXL_OK)
        return fail(error, formatError());
    return true;
}

bool Workbook::sheetSize(int index, int* rows, int* columns, QString* error) {
    unsigned int r = 0;
    unsigned short c = 0;
    if (!select(index, error)) return false;
    if (freexl_worksheet_dimensions(handle_, &r, &c) != FREEXL_OK) return fail(error, formatError());
    // An empty sheet may report rows without columns or the other way round.
    if (r == 0 || c == 0) r = 0, c = 0;
    *rows = int(std::min<unsigned int>(r, 0x7FFFFFFF));
    *columns = c;
    return true;
}

bool Workbook::readSheet(int index, Sheet* sheet, QString* error) {
    *sheet = Sheet{};
    int rows = 0, columns = 0;
    if (!sheetSize(index, &rows, &columns, error)) return false;
    if (rows == 0) return fail(error, QStringLiteral("工作表是空的，没有可插入的内容"));
    if (columns > kMaxSheetColumns || qint64(rows) * columns > kMaxSheetCells)
        return fail(error, QStringLiteral("工作表太大（%1 行 %2 列）：最多 %3 列、%4 个单元格")
                               .arg(rows)
                               .arg(columns)
                               .arg(kMaxSheetColumns)
                               .arg(kMaxSheetCells));
    Sheet out;
    out.rows = rows;
    out.columns = columns;
    out.cells.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(handle_, unsigned(r), static_cast<unsigned short>(c), &v) != FREEXL_OK)
                return fail(error, formatError());
            row << cellText(v);
        }
        out.cells.push_back(std::move(row));
    }
    *sheet = std::move(out);
    return true;
}

bool readSheetFile(const QString& path, int index, Sheet* sheet, QString* error) {
    Workbook book;
    *sheet = Sheet{};
    return book.open(path, error) && book.readSheet(index, sheet, error);
}

}  // namespace xls
