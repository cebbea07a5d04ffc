// deps: workspace model_projectfile model platform
// Opening a project of 12 programs with 32 regions each into the running
// workspace: the tree gets every node, the canvas binds the first program's
// panels, and the main window is painted once it shows them.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

namespace {

struct Workspace {
    QTemporaryDir dir;
    QString file;
    Workspace() {
        plat::setProgramFolder(dir.path());
        for (const char* name : {"led.ctl", "Weather.dll"})
            QFile::copy(QStringLiteral(LED_BIN_DIR "/") + name, plat::programFile(name));
        register_workspace_windows();
        create_registered_windows();
        Form1->show();
        QCoreApplication::processEvents();

        screen_struct* s = current_screen();
        s->max_programs = 12;
        s->max_regions = 32;
        for (int p = 0; p < 12; ++p) {
            add_program(s);
            for (int r = 0; r < 32; ++r) {
                add_window(s, r % 11);
                window_struct* w = s->play_list->current_program->current_region;
                w->Panel_Left = (r % 8) * 60, w->Panel_Top = (r / 8) * 8, w->Panel_Width = 56, w->Panel_Height = 8;
            }
        }
        file = dir.filePath("big.led");
        write_project_file(*current_screen(), file);
    }
    ~Workspace() {
        clear_window_registry();
        destroy_media_edt();
        plat::setProgramFolder(QString());
    }
};

void BM_OpenProjectIntoTreeAndCanvas(benchmark::State& state) {
    static Workspace& ws = *new Workspace;  // lives until the process ends, past the application
    for (auto _ : state) {
        const OpenResult r = open_project_file(*current_screen(), ws.file);
        QCoreApplication::processEvents();
        if (r.outcome != OpenOutcome::Opened || current_screen()->play_list->program_count != 12)
            state.SkipWithError("project not opened");
    }
}
BENCHMARK(BM_OpenProjectIntoTreeAndCanvas)->Unit(benchmark::kMillisecond);

}  // namespace
