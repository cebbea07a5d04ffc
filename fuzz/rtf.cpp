// RTF from other programs: read, then laid out, drawn and written again.
#include "fuzz_support.h"
#include "richtext_check.h"

#include "platform/richtext/document.h"
#include "platform/richtext/rtf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QTextDocument doc;
    richtext::setupDocument(&doc);
    if (richtext::readRtf(&doc, fuzz::bytesOf(data, size))) fuzz::exerciseDocument(&doc);
    return 0;
}
