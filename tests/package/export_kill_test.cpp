// A package export killed at any point leaves the earlier package or the new
// one, whole, and nothing that stays: a child process exports a project with
// large content files in a loop and is killed at a random moment, many times.
#include "platform/zip/zip_archive.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(LED_BIN_DIR "/package_export_loop");

bool exportedOnce(const QString& folder, const QString& target) {
    QProcess p;
    p.start(kHelper, {folder, target, QStringLiteral("once")});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A whole package: every entry decrypts and checks out.
bool wholePackage(const QString& file) {
    plat::ZipReader z;
    if (!z.open(file)) return false;
    z.setPassword("KarMWT");
    return z.entries().size() == 5 && z.test();
}

QStringList everything(const QString& folder) {
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

}  // namespace

TEST(PackageExport, KilledAtRandomPointsLeavesTheOldOrTheNewPackageAndNothingElse) {
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString packages = dir.filePath(QStringLiteral("packages"));
    ASSERT_TRUE(QDir().mkpath(program));
    ASSERT_TRUE(QDir().mkpath(packages));
    const QString target = packages + QStringLiteral("/p.lez");
    const QByteArray before = "an earlier package";

    // How long one export takes here (with the program's start), so that the
    // kills fall within the first few exports of each run.
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(exportedOnce(program, target));
    const int spread = int(std::clamp<qint64>(clock.elapsed(), 20, 1000));
    ASSERT_TRUE(wholePackage(target));
    const QStringList programFiles = everything(program);

    QRandomGenerator rng(41);
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 40; ++run) {
        ASSERT_TRUE(testsupport::writeFile(target, before));
        QProcess child;
        child.start(kHelper, {program, target, QStringLiteral("loop")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(60000)) << "run " << run;
        QThread::usleep(rng.bounded(spread * 1000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const bool old = testsupport::readFile(target) == before;
        ASSERT_TRUE(old || wholePackage(target)) << "run " << run;
        (old ? oldSeen : newSeen) += 1;
    }
    // What the killed exports left beside the package goes with the next
    // export of it; the work folder never held anything of theirs.
    ASSERT_TRUE(exportedOnce(program, target));
    EXPECT_EQ(everything(packages).join(' ').toStdString(), "p.lez");
    EXPECT_EQ(everything(program).join(' ').toStdString(), programFiles.join(' ').toStdString());
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}
