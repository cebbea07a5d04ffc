/*
 * Builds the project read and write hooks from the project-file functions, holds them in one
 * static set that callers may replace, and finds an unused shutdown file name.
 */
#include "project_io.h"

#include <QFileInfo>

#include "model/projectfile/project_file.h"
#include "model/services.h"

project_io_hooks default_project_io() {
    project_io_hooks hooks;
    hooks.write = [](const QString& path) {
        const SaveResult r = write_project_file(path);
        if (!r.ok) log_message(255, r.error);
        return r.ok;
    };
    hooks.open = [](const QString& path) {
        const OpenResult r = open_project_file(path);
        if (r.outcome == OpenOutcome::ReadFailed) message_box(r.error);
    };
    return hooks;
}

project_io_hooks& project_io() {
    static project_io_hooks hooks = default_project_io();
    return hooks;
}

QString free_project_name(const QString& folder) {
    // There is no upper bound: with led_0.led and led_1.led taken, this returns led_2.led.
    for (qint64 n = 0;; ++n) {
        const QString name = QStringLiteral("%1led_%2.led").arg(folder).arg(n);
        if (!QFileInfo::exists(name)) return name;
    }
}
