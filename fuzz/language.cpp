// The language list "lang/language.ini" next to the program.
#include "fuzz_support.h"

#include "workspace/language.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    QDir().mkpath(fuzz::scratch() + QStringLiteral("lang"));
    fuzz::writeScratch(QStringLiteral("lang/language.ini"), fuzz::bytesOf(data, size));
    // A fixed English.ini is rewritten beside the fuzzed list on every input, so only the list's
    // bytes vary between runs.
    fuzz::writeScratch(QStringLiteral("lang/English.ini"), "[menu]\nFile=File\n");
    ws::read_language_list(fuzz::scratch());
    return 0;
}
