// The reading itself, through libfreexl. It runs only in the "xls_reader"
// child process: libfreexl has crashed on crafted workbooks, and such a crash
// must end the child, never the editor.
#include "platform/xls/reader/freexl_reader.h"
#include "platform/xls/reader/shared_strings_mark.h"
#include "platform/xls/reader/workbook_scan.h"

#include <QFile>
#include <fcntl.h>
#include <freexl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace xls {

namespace {

// Closes the handle and the descriptors whichever way a read ends.
struct open_book {
    const void* h = nullptr;
    int copy = -1;                 // the marked workbook the library reads
    std::vector<QString> strings;  // its shared strings, when marked
    ~open_book() {
        if (h) freexl_close(h);
        if (copy >= 0) ::close(copy);
    }
};

QString cellText(const open_book& book, const FreeXL_CellValue& v) {
    switch (v.type) {
    case FREEXL_CELL_INT:
        return QString::number(v.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(v.value.double_value);
    case FREEXL_CELL_SST_TEXT:
        if (!book.strings.empty()) {
            bool ok = false;
            const qulonglong n = QByteArray(v.value.text_value ? v.value.text_value : "").toULongLong(&ok);
            return ok && n < book.strings.size() ? book.strings[n] : QString();
        }
        [[fallthrough]];
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        return v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
    default:
        return QString();
    }
}

reply_status openBook(int fd, open_book& book) {
    // Only a regular file is read; the library is given that very file
    // through its descriptor, so a name swapped after the window's check
    // reaches nothing else.
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return reply_status::not_workbook;
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return reply_status::not_workbook;
    const workbook_scan scan = scanWorkbook(file);
    switch (scan.kind) {
    case workbook_scan::file_kind::workbook:
        break;
    case workbook_scan::file_kind::zip:
        return reply_status::zip;
    case workbook_scan::file_kind::damaged:
        return reply_status::damaged;
    default:
        return reply_status::not_workbook;
    }
    if (scan.password) return reply_status::password;
    if (scan.impossible_date) return reply_status::damaged;
    QByteArray same_file = "/proc/self/fd/" + QByteArray::number(fd);
    if (scan.long_shared_string) {
        // The library reads the shared strings by their numbers, this reader
        // the strings themselves.
        QByteArray stream;
        marked_workbook marked;
        if (!file.seek(0) || scanWorkbook(file, &stream).kind != workbook_scan::file_kind::workbook ||
            !markSharedStrings(stream, &marked))
            return reply_status::damaged;
        book.copy = ::memfd_create("workbook", MFD_CLOEXEC);
        if (book.copy < 0 ||
            ::write(book.copy, marked.file.constData(), size_t(marked.file.size())) != marked.file.size())
            return reply_status::format_error;
        book.strings = std::move(marked.texts);
        same_file = "/proc/self/fd/" + QByteArray::number(book.copy);
    }
    file.close();
    const int rc = freexl_open(same_file.constData(), &book.h);
    // Without a handle the library has stopped early: at a password record,
    // which the scan has already ruled out, or at something it cannot read.
    if (rc != FREEXL_OK || !book.h) return reply_status::damaged;
    unsigned int info = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return reply_status::password;
    return reply_status::ok;
}

bool sheetDimensions(const void* h, int index, sheet_size* size) {
    unsigned int r = 0;
    unsigned short c = 0;
    if (freexl_select_active_worksheet(h, static_cast<unsigned short>(index)) != FREEXL_OK ||
        freexl_worksheet_dimensions(h, &r, &c) != FREEXL_OK)
        return false;
    // An empty sheet may report rows without columns or the other way round.
    if (r == 0 || c == 0) r = 0, c = 0;
    size->rows = int(std::min<unsigned int>(r, 0x7FFFFFFF));
    size->columns = c;
    return true;
}

}  // namespace

workbook_listing listWorkbook(int fd) {
    workbook_listing out;
    open_book book;
    out.status = openBook(fd, book);
    if (out.status != reply_status::ok) return out;
    unsigned int count = 0;
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || count > kMaxSheets) {
        out.status = reply_status::damaged;
        return out;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char* name = nullptr;
        sheet_size size;
        if (freexl_get_worksheet_name(book.h, static_cast<unsigned short>(i), &name) != FREEXL_OK ||
            !sheetDimensions(book.h, int(i), &size)) {
            out = workbook_listing{reply_status::damaged, {}, {}};
            return out;
        }
        out.names << QString::fromUtf8(name ? name : "");
        out.sizes.push_back(size);
    }
    return out;
}

sheet_reply readWorkbookSheet(int fd, int index) {
    sheet_reply out;
    open_book book;
    out.status = openBook(fd, book);
    if (out.status != reply_status::ok) return out;
    unsigned int count = 0;
    sheet_size size;
    if (freexl_get_info(book.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK || index < 0 ||
        unsigned(index) >= count || !sheetDimensions(book.h, index, &size) || !sheetFits(size)) {
        out.status = reply_status::format_error;
        return out;
    }
    out.sheet.rows = size.rows;
    out.sheet.columns = size.columns;
    out.sheet.cells.reserve(size_t(size.rows));
    // Counted as the cells are read, so that a sheet whose cells all share
    // one long string stops at the limit instead of being copied whole.
    qint64 characters = 0;
    for (int r = 0; r < size.rows; ++r) {
        QStringList row;
        row.reserve(size.columns);
        for (int c = 0; c < size.columns; ++c) {
            FreeXL_CellValue v{};
            if (freexl_get_cell_value(book.h, unsigned(r), static_cast<unsigned short>(c), &v) != FREEXL_OK)
                return sheet_reply{reply_status::damaged, {}};
            row << cellText(book, v);
            characters += row.back().size();
            if (characters > kMaxSheetCharacters) return sheet_reply{reply_status::too_much_text, {}};
        }
        out.sheet.cells.push_back(std::move(row));
    }
    return out;
}

}  // namespace xls
