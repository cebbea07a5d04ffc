// Packages with crafted entry lists: each input line is the raw name of one
// entry (the first byte of a line picks its content: a small project, a
// content file or nothing), packed with the package password and imported.
// A failed import must leave the work folder as it was.
#include "fuzz_support.h"

#include "model/Struct.h"
#include "model/package/project_package.h"
#include "model/services.h"
#include "platform/zip/zip_archive.h"

#include <QDirIterator>

#include <cstdlib>

namespace {

QStringList listing(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) out << it.next();
    out.sort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::init();
    fuzz::freshModel();
    const QByteArray project = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Media Version=\"1.0.0\"><Screen>"
                               "<Program Program_Name=\"P\"/></Screen></Media>";
    const QString archive = fuzz::scratch() + QStringLiteral("entries.lez");
    plat::ZipWriter zip;
    if (!zip.create(archive)) return 0;
    zip.setPassword(package_password());
    int entries = 0;
    for (const QByteArray& line : fuzz::bytesOf(data, size).split('\n')) {
        if (line.isEmpty() || ++entries > 64) continue;
        const QByteArray name = line.mid(1);
        const char kind = line[0] % 3;
        if (!zip.addData(name, kind == 0 ? project : kind == 1 ? QByteArray("text") : QByteArray())) {
            zip.discard();
            return 0;
        }
    }
    if (!zip.close()) return 0;
    const QString work = services().prj_tmp_path;
    const QStringList before = listing(work);
    if (!import_project_package(*current_screen(), archive).ok && listing(work) != before) std::abort();
    return 0;
}
