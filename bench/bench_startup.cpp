// deps: model_projectfile model platform
// Start-up as the operator meets it, timed as whole processes: the editor
// started, painted and closed, once with no project and once reopening a
// project of 12 programs of 32 regions, beside a bare Qt main window. A
// probe plugin loaded into each process notes its first paint and closes the
// window; the programs carry no hook of their own.
//
// Every start runs in a program folder of its own (the editor keeps its
// settings, lock and project beside itself) under Xvfb: the display in
// BENCH_DISPLAY, else a server started here. One iteration starts the three
// in turn, and the ratios are taken start by start, so that a machine whose
// speed drifts still compares like with like; the counters are medians
// (and the ratios' ranges) over the iterations.
#include "big_project.h"
#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kWaitMs = 60000;  // one start, shown and closed

qint64 monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// The X display the starts use: BENCH_DISPLAY, else an Xvfb of our own on
// a display number the server picks itself.
class Display {
public:
    Display() {
        name_ = qEnvironmentVariable("BENCH_DISPLAY");
        if (!name_.isEmpty()) return;
        server_.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                       QStringLiteral("tcp")});
        if (!server_.waitForStarted(10000)) return;
        QByteArray number;
        while (!number.endsWith('\n') && server_.waitForReadyRead(10000)) number += server_.readAllStandardOutput();
        if (!number.trimmed().isEmpty()) name_ = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    }
    ~Display() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(5000)) server_.kill();
        server_.waitForFinished(5000);
    }
    const QString& name() const { return name_; }

private:
    QProcess server_;
    QString name_;
};

enum class Start { bare, empty, project };

struct Timing {
    double paint_ms = 0;  // start to the first paint
    double whole_ms = 0;  // start to the end of the process
};

class Starts {
public:
    Starts() {
        plat::setProgramFolder(root_.path());
        build_big_project();
        screen_struct* s = current_screen();
        s->play_list->card.Screen_Width = 512;
        s->play_list->card.Screen_Height = 64;
        program_struct* p = s->play_list->first_program;
        for (int k = 0; k < s->play_list->program_count; ++k, p = p->next) {
            window_struct* w = p->first_region;
            for (int r = 0; r < p->region_count; ++r, w = w->next)
                w->Panel_Left = (r % 8) * 64, w->Panel_Top = (r / 8) * 16, w->Panel_Width = 60, w->Panel_Height = 14;
        }
        project_ = root_.filePath(QStringLiteral("big.led"));
        ok_ = write_project_file(*s, project_).ok;
        destroy_media_edt();
        plat::setProgramFolder(QString());
    }

    const QString& display() const { return display_.name(); }
    bool ready() const { return ok_ && root_.isValid() && !display_.name().isEmpty(); }

    // One start in a fresh folder; false when it did not paint and end.
    bool run(Start kind, Timing& t) {
        const QString folder = root_.filePath(QStringLiteral("run%1").arg(++runs_));
        QDir().mkpath(folder);
        const bool done = prepare(kind, folder) && time(kind, folder, t);
        QDir(folder).removeRecursively();
        return done;
    }

private:
    static QString bin(const QString& name) { return QStringLiteral(LED_BIN_DIR "/") + name; }

    // The editor's folder as installed: the program (a hard link, so that it
    // takes this folder for its own), its start-up files and libraries.
    bool prepare(Start kind, const QString& folder) {
        if (kind == Start::bare) return true;
        const QString exe = folder + QStringLiteral("/led_editor");
        if (::link(QFile::encodeName(bin(QStringLiteral("led_editor"))).constData(),
                   QFile::encodeName(exe).constData()) != 0 &&
            !QFile::copy(bin(QStringLiteral("led_editor")), exe))
            return false;
        for (const char* name : {"led.ctl", "Weather.dll", "dvkExec.dll", "Icon.ico", "config.cfg"})
            if (QFile::exists(bin(QLatin1String(name))) &&
                !QFile::copy(bin(QLatin1String(name)), folder + QLatin1Char('/') + QLatin1String(name)))
                return false;
        for (const char* sub : {"lang", "zx"}) {
            const QDir from(bin(QLatin1String(sub)));
            QDir().mkpath(folder + QLatin1Char('/') + QLatin1String(sub));
            for (const QString& f : from.entryList(QDir::Files))
                QFile::copy(from.filePath(f), folder + QLatin1Char('/') + QLatin1String(sub) + QLatin1Char('/') + f);
        }
        if (kind == Start::project) {
            const QString copy = folder + QStringLiteral("/prj/big.led");
            QDir().mkpath(folder + QStringLiteral("/prj"));
            if (!QFile::copy(project_, copy)) return false;
            plat::IniFile config(folder + QStringLiteral("/config.cfg"));
            if (!config.writeString(QStringLiteral("setting"), QStringLiteral("last_prj"), copy)) return false;
        }
        return true;
    }

    bool time(Start kind, const QString& folder, Timing& t) {
        const QString stamp = folder + QStringLiteral("/first_paint");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display());
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LED_PROBE_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("firstpaintprobe"));
        env.insert(QStringLiteral("FIRST_PAINT_FILE"), stamp);
        env.insert(QStringLiteral("FIRST_PAINT_CLOSE"), QStringLiteral("1"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(folder);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString exe =
            kind == Start::bare ? bin(QStringLiteral("startup_bare_window")) : folder + QStringLiteral("/led_editor");
        const qint64 start = monotonic_ns();
        p.start(exe, {});
        const bool ended = p.waitForFinished(kWaitMs);
        const qint64 end = monotonic_ns();
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        QFile f(stamp);
        if (!f.open(QIODevice::ReadOnly)) return false;
        const qint64 painted = f.readLine().trimmed().toLongLong();
        if (painted < start || painted > end || p.exitCode() != 0) return false;
        t.paint_ms = (painted - start) / 1e6;
        t.whole_ms = (end - start) / 1e6;
        return true;
    }

    QTemporaryDir root_;
    Display display_;
    QString project_;
    bool ok_ = false;
    int runs_ = 0;
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_StartToFirstPaint(benchmark::State& state) {
    Starts starts;
    if (!starts.ready()) {
        state.SkipWithError("no project or no display for the starts");
        return;
    }
    std::vector<double> paint[3], whole[3], empty_vs_bare, project_vs_empty;
    for (auto _ : state) {
        Timing t[3];
        for (Start kind : {Start::bare, Start::empty, Start::project}) {
            if (!starts.run(kind, t[int(kind)])) {
                state.SkipWithError("a start did not paint and end");
                return;
            }
        }
        for (int k = 0; k < 3; ++k) paint[k].push_back(t[k].paint_ms), whole[k].push_back(t[k].whole_ms);
        empty_vs_bare.push_back(t[1].paint_ms / t[0].paint_ms);
        project_vs_empty.push_back(t[2].paint_ms / t[1].paint_ms);
    }
    const char* names[3] = {"bare", "empty", "project"};
    for (int k = 0; k < 3; ++k) {
        state.counters[std::string("paint_") + names[k] + "_ms"] = median(paint[k]);
        state.counters[std::string("whole_") + names[k] + "_ms"] = median(whole[k]);
    }
    auto range = [&](const char* name, std::vector<double>& r) {
        state.counters[name] = median(r);
        state.counters[std::string(name) + "_min"] = *std::min_element(r.begin(), r.end());
        state.counters[std::string(name) + "_max"] = *std::max_element(r.begin(), r.end());
    };
    range("empty_vs_bare", empty_vs_bare);
    range("project_vs_empty", project_vs_empty);
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

}  // namespace
