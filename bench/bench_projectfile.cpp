// deps: model_projectfile model_borders model platform
// Saving and opening a project of 12 programs with 32 regions each (all
// region types in turn, two files in every image/text and subtitle region).
#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

void build_project() {
    destroy_media_edt();
    ensure_media_edt();
    screen_struct* s = current_screen();
    s->max_programs = 12;
    s->max_regions = 32;
    for (int p = 0; p < 12; ++p) {
        add_program(s);
        program_struct* prg = s->play_list->current_program;
        prg->Frame = 1, prg->Frame_Mode = 1, prg->Frame_Style = 5, prg->Frame_Width = 3;
        for (int r = 0; r < 32; ++r) {
            const int type = r % 11;
            add_window(s, type);
            window_struct* w = prg->current_region;
            w->Panel_Frame = 2, w->Panel_Frame_Style = 7;
            if (type == REGION_IMAGE_TEXT || type == REGION_SUBTITLE) {
                add_file(s, QStringLiteral("/data/content/file_%1_%2_a.bmp").arg(p).arg(r));
                add_file(s, QStringLiteral("/data/content/file_%1_%2_b.bmp").arg(p).arg(r));
            }
        }
    }
}

struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture() {
        plat::setProgramFolder(dir.path() + "/");
        file = dir.path() + "/bench.led";
        build_project();
        write_project_file(*current_screen(), file);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SaveProject(benchmark::State& state) {
    Fixture& f = fixture();
    build_project();
    const QString out = f.dir.path() + "/save.led";
    for (auto _ : state) {
        const SaveResult r = write_project_file(*current_screen(), out);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const OpenResult r = open_project_file(*current_screen(), f.file);
        if (r.outcome != OpenOutcome::Opened) state.SkipWithError(r.error.toStdString().c_str());
    }
    screen_struct* s = current_screen();
    state.counters["programs"] = s->play_list->program_count;
    state.counters["regions"] = s->play_list->first_program->region_count;
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

}  // namespace
