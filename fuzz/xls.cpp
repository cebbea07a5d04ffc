// What the workbook reader child sends back: the editor decodes it after the
// child has parsed a file from outside, so it is treated as outside bytes.
// (libfreexl itself runs only in the child, where a crash ends the child.)
#include "fuzz_support.h"

#include "platform/xls/sheet_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    xls::workbook_listing listing;
    if (xls::decodeListing(bytes, &listing) && listing.sizes.size() != size_t(listing.names.size())) __builtin_trap();
    xls::sheet_reply reply;
    if (xls::decodeSheet(bytes, &reply)) {
        if (!xls::sheetFits({reply.sheet.rows, reply.sheet.columns})) __builtin_trap();
        if (reply.sheet.cells.size() != size_t(reply.sheet.rows)) __builtin_trap();
        qint64 characters = 0;
        for (const QStringList& row : reply.sheet.cells) {
            if (row.size() != reply.sheet.columns) __builtin_trap();
            for (const QString& cell : row) characters += cell.size();
        }
        if (characters > xls::kMaxSheetCharacters) __builtin_trap();
    }
    return 0;
}
