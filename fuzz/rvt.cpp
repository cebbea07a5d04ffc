// ".rvt" documents from other people: read whole and inserted at a cursor,
// then laid out, drawn and written again.
#include "fuzz_support.h"
#include "richtext_check.h"

#include "platform/richtext/document.h"
#include "platform/richtext/rvt.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    const QByteArray bytes = fuzz::bytesOf(data, size);
    QTextDocument doc;
    richtext::setupDocument(&doc);
    const bool read = richtext::loadRvt(&doc, bytes);
    QTextDocument host;
    richtext::setupDocument(&host);
    QTextCursor cursor(&host);
    cursor.insertText(QStringLiteral("x"));
    if (richtext::insertRvt(cursor, bytes) != read) std::abort();  // one check for both
    if (read) fuzz::exerciseDocument(&doc);
    return 0;
}
