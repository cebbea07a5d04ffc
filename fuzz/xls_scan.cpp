// The reader child's own look at a workbook before libfreexl sees it: the
// compound file's directory and chains and the BIFF records, all outside
// bytes.
#include "fuzz_support.h"

#include <QBuffer>

#include "platform/xls/reader/workbook_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QByteArray bytes = fuzz::bytesOf(data, size);
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    xls::scanWorkbook(file);
    return 0;
}
