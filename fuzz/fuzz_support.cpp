/*
 * Keeps one process-wide State holding the Qt application, a scratch folder and the log, notifier
 * and workspace doubles. init makes the offscreen application and scratch folder once and points
 * the program folder there; scratch reads that folder, so init must come first. freshModel resets
 * the model and services, installs fresh doubles and an emptied prj_tmp work folder, then rebuilds
 * the model.
 */
#include "fuzz_support.h"

#include "model/Struct.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "workspace_doubles.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <memory>

namespace fuzz {
namespace {

struct State {
    // Never destroyed: Qt's own globals are gone by the time static
    // destructors run at exit.
    QGuiApplication* app = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    RecordingLog log;
    RecordingNotifier notifier;
    std::unique_ptr<FakeWorkspace> workspace;
};

State& state() {
    static State s;
    return s;
}

}  // namespace

void init() {
    State& s = state();
    // Later calls stop here, so one application serves every input.
    if (s.app) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    s.app = new QGuiApplication(argc, argv);
    s.dir = std::make_unique<QTemporaryDir>();
    plat::setProgramFolder(scratch());
}

QString scratch() { return state().dir->path() + QLatin1Char('/'); }

QString writeScratch(const QString& name, const QByteArray& bytes) {
    const QString path = scratch() + name;
    QFile f(path);
    // A failed open leaves nothing written, yet the path is still returned.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

void freshModel() {
    State& s = state();
    destroy_media_edt();
    reset_services();
    s.workspace = std::make_unique<FakeWorkspace>();
    s.log.lines.clear();
    s.notifier.boxes.clear();
    services().log = &s.log;
    services().notifier = &s.notifier;
    services().workspace = s.workspace.get();
    const QString work = scratch() + QStringLiteral("prj_tmp/");
    // Emptied first so that files left by an earlier input never reach the next.
    QDir(work).removeRecursively();
    QDir().mkpath(work + QStringLiteral("doc"));
    QDir().mkpath(work + QStringLiteral("txt"));
    services().prj_tmp_path = work;
    ensure_media_edt();
    current_screen()->max_regions = 8;
}

}  // namespace fuzz
