// deps: model_package model platform
// Exporting the package of a project whose image/text region names 300 MB
// of content files (ten pictures of 30 MB that do not compress): the time,
// and the process's peak memory above what it held just before the export,
// as the kernel counts it (VmHWM, brought back to the current size before
// each export). The export streams the archive into its file: the peak stays
// far below the archive's size.
#include "content_project.h"
#include "model/package/project_package.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kFiles = 10;
constexpr qint64 kFileBytes = qint64(30) << 20;

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS"); -1 when absent.
qint64 status_bytes(const char* key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix)) return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

// Brings the peak back to the current size (Linux 4.0 and later).
bool reset_peak() {
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

struct Project {
    QTemporaryDir dir;
    const bool made = build_content_project(dir.path() + QLatin1Char('/'), kFiles, kFileBytes, 5);
};

void BM_ExportPackage300MB(benchmark::State& state) {
    static Project project;
    if (!project.made) {
        state.SkipWithError("the project's content files could not be made");
        return;
    }
    const QString target = project.dir.path() + QStringLiteral("/out.lez");
    qint64 worst = 0;
    for (auto _ : state) {
        QFile::remove(target);
        state.PauseTiming();
        const bool measured = reset_peak();
        const qint64 before = status_bytes("VmRSS");
        state.ResumeTiming();
        const PackageResult r = export_project_package(*current_screen(), target);
        if (!r.ok) {
            state.SkipWithError(r.error.toStdString().c_str());
            return;
        }
        if (!measured || before < 0) {
            state.SkipWithError("the kernel does not reset the peak memory here");
            return;
        }
        worst = std::max(worst, status_bytes("VmHWM") - before);
    }
    state.counters["peak_over_before_MB"] = double(worst) / (1 << 20);
    state.counters["archive_MB"] = double(QFile(target).size()) / (1 << 20);
    state.SetBytesProcessed(state.iterations() * kFiles * kFileBytes);
}
BENCHMARK(BM_ExportPackage300MB)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
