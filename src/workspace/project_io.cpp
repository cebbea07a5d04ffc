#include "project_io.h"

#include <QFileInfo>

project_io_hooks& project_io() {
    static project_io_hooks hooks;
    return hooks;
}

QString free_project_name(const QString& folder) {
    for (qint64 n = 0;; ++n) {
        const QString name = QStringLiteral("%1led_%2.led").arg(folder).arg(n);
        if (!QFileInfo::exists(name)) return name;
    }
}
