// Kills project saves and package exports at random moments, many times, and
// checks after each kill that the old file or the new one is there, whole
// (the tests kill them once at each step; this looks for what falls between).
// Run by hand; it takes a minute or more:
//   kill_campaign [project|package] [RUNS]
// RUNS defaults to 200 saves and 40 exports. Prints how many kills left the
// old and how many the new file; exits 1 at the first kill that left neither.
#include "killed_saves.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

const QString kSaver = QStringLiteral(LED_BIN_DIR "/project_save_loop");
const QString kExporter = QStringLiteral(LED_BIN_DIR "/package_export_loop");

bool ran(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool fail(const QString& what) {
    std::fprintf(stderr, "kill_campaign: %s\n", qPrintable(what));
    return false;
}

void kill(QProcess& child) {
    child.kill();
    child.waitForFinished(30000);
}

// The saver saves the large project over an older one until it is killed, at
// a random moment within its first few saves.
bool project_campaign(int runs) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("project.led"));
    const QString old_file = dir.filePath(QStringLiteral("old.led")), new_file = dir.filePath(QStringLiteral("new.led"));
    QElapsedTimer clock;
    clock.start();
    if (!ran(kSaver, {QStringLiteral("old"), old_file, QStringLiteral("once")}) ||
        !ran(kSaver, {QStringLiteral("new"), new_file, QStringLiteral("once")}))
        return fail(QStringLiteral("the saver does not save"));
    const int spread = int(std::clamp<qint64>(clock.elapsed() / 4, 5, 200));
    const QByteArray before = testsupport::readFile(old_file);
    const QByteArray after = killed_saves::without_stamp(testsupport::readFile(new_file));
    QRandomGenerator rng(27);
    int old_seen = 0, new_seen = 0;
    for (int run = 0; run < runs; ++run) {
        if (!testsupport::writeFile(target, before)) return fail(QStringLiteral("cannot write ") + target);
        QProcess child;
        if (killed_saves::first_line(child, kSaver, {QStringLiteral("new"), target, QStringLiteral("loop")}) != "ready")
            return fail(QStringLiteral("run %1: the saver did not start").arg(run));
        QThread::usleep(rng.bounded(spread * 1000));
        kill(child);
        const QByteArray now = testsupport::readFile(target);
        if (now != before && killed_saves::without_stamp(now) != after)
            return fail(QStringLiteral("run %1: the project file is neither, %2 bytes").arg(run).arg(now.size()));
        (now == before ? old_seen : new_seen) += 1;
    }
    if (!ran(kSaver, {QStringLiteral("new"), target, QStringLiteral("once")}))
        return fail(QStringLiteral("the last save failed"));
    const QString left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ');
    if (left != QStringLiteral("new.led old.led project.led")) return fail(QStringLiteral("left behind: ") + left);
    std::printf("project saves: %d kills left the old file, %d the new\n", old_seen, new_seen);
    return true;
}


// The exporter exports until it is killed, as soon as it tells that a random
// part of an archive is written: the kill lands anywhere from there on (in a
// write, at the rename, in the next export).
bool package_campaign(int runs) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program")), packages = dir.filePath(QStringLiteral("packages"));
    const QString target = packages + QStringLiteral("/p.lez");
    QDir().mkpath(program);
    QDir().mkpath(packages);
    if (!ran(kExporter, {program, target, QStringLiteral("once")})) return fail(QStringLiteral("the exporter does not export"));
    const QStringList program_files = killed_saves::everything(program);
    const QByteArray before = "an earlier package";
    QRandomGenerator rng(41);
    int old_seen = 0, new_seen = 0;
    for (int run = 0; run < runs; ++run) {
        if (!testsupport::writeFile(target, before)) return fail(QStringLiteral("cannot write ") + target);
        QProcess child;
        const QString at = QString::number(rng.generateDouble());
        if (killed_saves::first_line(child, kExporter, {program, target, QStringLiteral("loop"), at}) != "inside")
            return fail(QStringLiteral("run %1: the exporter did not start").arg(run));
        kill(child);
        const bool old = testsupport::readFile(target) == before;
        if (!old && !killed_saves::whole_package(target))
            return fail(QStringLiteral("run %1 (at %2): the package is neither").arg(run).arg(at));
        (old ? old_seen : new_seen) += 1;
    }
    if (!ran(kExporter, {program, target, QStringLiteral("once")})) return fail(QStringLiteral("the last export failed"));
    if (killed_saves::everything(packages) != QStringList{QStringLiteral("p.lez")})
        return fail(QStringLiteral("left beside the package: ") + killed_saves::everything(packages).join(' '));
    if (killed_saves::everything(program) != program_files)
        return fail(QStringLiteral("left in the program's folder: ") + killed_saves::everything(program).join(' '));
    std::printf("package exports: %d kills left the earlier package, %d the new\n", old_seen, new_seen);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const QString which = args.value(0);
    const int runs = args.value(1).toInt();
    if (!which.isEmpty() && which != QLatin1String("project") && which != QLatin1String("package")) {
        std::fprintf(stderr, "usage: kill_campaign [project|package] [RUNS]\n");
        return 2;
    }
    if (which != QLatin1String("package") && !project_campaign(runs > 0 ? runs : 200)) return 1;
    if (which != QLatin1String("project") && !package_campaign(runs > 0 ? runs : 40)) return 1;
    return 0;
}
