// deps: model_projectfile model_borders model platform pugixml::static
// Saving and opening a project of 12 programs with 32 regions each (all
// region types in turn, two files in every image/text and subtitle region),
// beside pugixml's own parse and serialisation of the same file: the bare
// XML work that opening and saving cannot do without. The parse takes the
// options opening uses, the serialisation those of saving.
#include "big_project.h"
#include "model/Struct.h"
#include "model/projectfile/project_disk.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <ctime>
#include <sstream>
#include <vector>

namespace {

struct Fixture {
    QTemporaryDir dir;
    QString file;
    Fixture() {
        plat::setProgramFolder(dir.path() + "/");
        file = dir.path() + "/bench.led";
        build_big_project();
        write_project_file(*current_screen(), file);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SaveProject(benchmark::State& state) {
    Fixture& f = fixture();
    build_big_project();
    const QString out = f.dir.path() + "/save.led";
    for (auto _ : state) {
        const SaveResult r = write_project_file(*current_screen(), out);
        if (!r.ok) state.SkipWithError(r.error.toStdString().c_str());
    }
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

// The document's text alone: saving without the atomic write and disk sync.
void BM_ProjectBytes(benchmark::State& state) {
    fixture();
    build_big_project();
    for (auto _ : state) benchmark::DoNotOptimize(project_file_bytes(*current_screen()));
}
BENCHMARK(BM_ProjectBytes)->Unit(benchmark::kMillisecond);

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

// Telling whether an opened project holds edits of its own, as a close does
// (the open not counted): the project as this program writes it, compared
// with the bytes the open kept; a file this program writes otherwise (here
// one attribute of each program left out) is read again first.
void BM_TellEdits(benchmark::State& state) {
    Fixture& f = fixture();
    QString file = f.file;
    if (state.range(0)) {
        file = f.dir.path() + "/otherwise.led";
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(QString::fromUtf8(project_file_bytes(*current_screen()))
                      .remove(QRegularExpression(" Play_Week=\"[0-9]*\""))
                      .toUtf8());
    }
    for (auto _ : state) {
        state.PauseTiming();
        open_project_file(*current_screen(), file);
        state.ResumeTiming();
        if (project_has_edits(*current_screen(), file)) state.SkipWithError("edited");
    }
}
BENCHMARK(BM_TellEdits)->ArgName("written_otherwise")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PugixmlParse(benchmark::State& state) {
    QFile file(fixture().file);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(
            doc.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default | pugi::parse_declaration));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);

void BM_PugixmlSerialise(benchmark::State& state) {
    QFile file(fixture().file);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    for (auto _ : state) {
        std::ostringstream out;
        doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
        benchmark::DoNotOptimize(out.str());
    }
}
BENCHMARK(BM_PugixmlSerialise)->Unit(benchmark::kMillisecond);

// The goals are ratios: opening against pugixml's parse of the same bytes,
// saving against pugixml's serialisation of the same document. On a loaded
// machine two benchmarks run one after the other meet different loads, so
// these run both sides in turn in every iteration and count each side's CPU
// time (time spent waiting for the processor is left out); the ratio is
// that of the two medians.
double thread_cpu_us() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

template <typename Ours, typename Reference>
void in_turn(benchmark::State& state, const char* ours_name, Ours ours, Reference reference) {
    std::vector<double> a, b;
    for (auto _ : state) {
        const double t0 = thread_cpu_us();
        ours();
        const double t1 = thread_cpu_us();
        reference();
        const double t2 = thread_cpu_us();
        a.push_back(t1 - t0);
        b.push_back(t2 - t1);
    }
    const double ma = median(a), mb = median(b);
    state.counters[std::string(ours_name) + "_us"] = ma;
    state.counters["pugixml_us"] = mb;
    state.counters["ratio"] = mb > 0 ? ma / mb : 0;
}

void BM_OpenOverParse(benchmark::State& state) {
    Fixture& f = fixture();
    QFile file(f.file);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    in_turn(
        state, "open",
        [&] {
            const OpenResult r = open_project_file(*current_screen(), f.file);
            if (r.outcome != OpenOutcome::Opened) state.SkipWithError(r.error.toStdString().c_str());
        },
        [&] {
            pugi::xml_document doc;
            benchmark::DoNotOptimize(doc.load_buffer(bytes.constData(), size_t(bytes.size()),
                                                     pugi::parse_default | pugi::parse_declaration));
        });
}
BENCHMARK(BM_OpenOverParse)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SaveOverSerialise(benchmark::State& state) {
    Fixture& f = fixture();
    build_big_project();
    QFile file(f.file);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    pugi::xml_document doc;
    doc.load_buffer(bytes.constData(), size_t(bytes.size()));
    in_turn(
        state, "save", [&] { benchmark::DoNotOptimize(project_file_bytes(*current_screen())); },
        [&] {
            std::ostringstream out;
            doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
            benchmark::DoNotOptimize(out.str());
        });
}
BENCHMARK(BM_SaveOverSerialise)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace
