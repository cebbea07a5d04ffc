/*
 * Resolves the program's own folder, preferring one set through setProgramFolder over the
 * executable's. Either way it ends in a slash, so programFile can simply append a relative name.
 */
#include "apppaths.h"

#include <QCoreApplication>
#include <QDir>

namespace plat {
namespace {
QString& overrideFolder() {
    static QString folder;
    return folder;
}
QString withSlash(QString f) {
    if (!f.endsWith('/')) f += '/';
    return f;
}
}  // namespace

QString programFolder() {
    if (!overrideFolder().isEmpty()) return overrideFolder();
    return withSlash(QCoreApplication::applicationDirPath());
}

void setProgramFolder(const QString& folder) {
    // Empty clears the override; any other folder is made absolute first.
    overrideFolder() = folder.isEmpty() ? QString() : withSlash(QDir(folder).absolutePath());
}

QString programFile(const QString& relative) { return programFolder() + relative; }

}  // namespace plat
