// Spreadsheets from other people: every sheet read, as the import does.
#include "fuzz_support.h"

#include "platform/xls/spreadsheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const QString path = fuzz::writeScratch(QStringLiteral("input.xls"), fuzz::bytesOf(data, size));
    xls::Workbook book;
    if (!book.open(path)) return 0;
    for (int i = 0; i < book.sheetNames().size() && i < 16; ++i) {
        xls::Sheet sheet;
        if (book.readSheet(i, &sheet)) {
            if (sheet.cells.size() != size_t(sheet.rows)) __builtin_trap();
            for (const QStringList& row : sheet.cells)
                if (row.size() != sheet.columns) __builtin_trap();
        }
    }
    return 0;
}
