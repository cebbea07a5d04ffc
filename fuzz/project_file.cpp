// Project files (".led") from other people: opened into a fresh model, then
// saved and the saved file opened again.
#include "fuzz_support.h"

#include "model/Struct.h"
#include "model/projectfile/project_file.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::freshModel();
    const QString path = fuzz::writeScratch(QStringLiteral("input.led"), fuzz::bytesOf(data, size));
    if (open_project_file(*current_screen(), path).outcome != OpenOutcome::Opened) return 0;
    const QString saved = fuzz::scratch() + QStringLiteral("saved.led");
    if (!write_project_file(*current_screen(), saved).ok) std::abort();
    if (open_project_file(*current_screen(), saved).outcome != OpenOutcome::Opened) std::abort();
    return 0;
}
