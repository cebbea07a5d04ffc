// The main window's start-up reopen and shutdown save use the project file.
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "workspace/project_io.h"

void bind_project_files() {
    project_io().write = [](const QString& path) {
        const SaveResult r = write_project_file(path);
        if (!r.ok) log_message(255, r.error);
        return r.ok;
    };
    project_io().open = [](const QString& path) {
        const OpenResult r = open_project_file(path);
        if (r.outcome == OpenOutcome::ReadFailed) message_box(r.error);
    };
}
