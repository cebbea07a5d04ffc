// Plain-text files inserted into a document, in each of the encodings.
#include "fuzz_support.h"

#include "platform/richtext/document.h"
#include "platform/richtext/textfile.h"

// The first byte, modulo 4, picks the encoding; the rest is written to a scratch file, inserted at
// the start of a fresh document and walked by character. Empty input returns at once.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    if (size == 0) return 0;
    const auto encoding = richtext::TextEncoding(data[0] % 4);
    const QString path = fuzz::writeScratch(QStringLiteral("input.txt"), fuzz::bytesOf(data + 1, size - 1));
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor cursor(&doc);
    richtext::insertTextFile(cursor, path, encoding);
    richtext::characterWalk(&doc);
    return 0;
}
