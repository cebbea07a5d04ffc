// Project packages (".lez") from other people, imported into the work folder.
#include "fuzz_support.h"

#include "model/Struct.h"
#include "model/package/project_package.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::freshModel();
    const QString path = fuzz::writeScratch(QStringLiteral("input.lez"), fuzz::bytesOf(data, size));
    import_project_package(*current_screen(), path);
    return 0;
}
