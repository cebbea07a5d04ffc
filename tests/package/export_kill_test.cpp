// A package export killed at any point leaves the earlier package or the new
// one, whole, and nothing that stays: a child process exports a project with
// large content files and is killed as it tells that a random part of the
// archive is written, many times.
#include "platform/zip/zip_archive.h"
#include "test_support.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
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

class PackageExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(packages));
        ASSERT_TRUE(exportedOnce(program, target));
        ASSERT_TRUE(wholePackage(target));
        programFiles = everything(program);
    }
    // Started with the mode and the part of the archive at which it tells
    // "inside"; that line is read.
    void start_until_inside(QProcess& child, const char* mode, double at) {
        child.start(kHelper, {program, target, QString::fromLatin1(mode), QString::number(at)});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(60000)) << child.readAllStandardError().toStdString();
        ASSERT_EQ(child.readLine(), QByteArray("inside\n"));
    }
    // What the killed exports left beside the package goes with the next
    // export of it; the work folder never held anything of theirs.
    void expect_nothing_stays() {
        ASSERT_TRUE(exportedOnce(program, target));
        EXPECT_EQ(everything(packages).join(' ').toStdString(), "p.lez");
        EXPECT_EQ(everything(program).join(' ').toStdString(), programFiles.join(' ').toStdString());
    }

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString packages = dir.filePath(QStringLiteral("packages"));
    const QString target = packages + QStringLiteral("/p.lez");
    const QByteArray before = "an earlier package";
    QStringList programFiles;
    QRandomGenerator rng{41};
};

}  // namespace

// Killed while it waits inside the write: the earlier package stays, and the
// temporary file it was writing, part of an archive, shows where the kill
// landed (the one of the run before went with this run's export).
TEST_F(PackageExport, KilledWhileWritingLeavesTheEarlierPackage) {
    for (int run = 0; run < 20; ++run) {
        ASSERT_TRUE(testsupport::writeFile(target, before));
        QProcess child;
        // Within the content files, four fifths of the archive.
        const double at = 0.1 + 0.65 * rng.generateDouble();
        ASSERT_NO_FATAL_FAILURE(start_until_inside(child, "pause", at)) << "run " << run;
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        EXPECT_EQ(testsupport::readFile(target), before) << "run " << run << " at " << at;
        const QStringList writing = QDir(packages).entryList({".p.lez.saving-*"}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(writing.size(), 1) << "run " << run;
        EXPECT_TRUE(testsupport::readFile(packages + '/' + writing[0]).startsWith("PK\x03\x04")) << "run " << run;
    }
    expect_nothing_stays();
}

// Killed as soon as it tells, while it goes on: the kill lands anywhere from
// there on (in a write, at the rename, in the next export).
TEST_F(PackageExport, KilledAtRandomPointsLeavesTheOldOrTheNewPackageAndNothingElse) {
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 40; ++run) {
        ASSERT_TRUE(testsupport::writeFile(target, before));
        QProcess child;
        ASSERT_NO_FATAL_FAILURE(start_until_inside(child, "loop", rng.generateDouble())) << "run " << run;
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const bool old = testsupport::readFile(target) == before;
        ASSERT_TRUE(old || wholePackage(target)) << "run " << run;
        (old ? oldSeen : newSeen) += 1;
    }
    expect_nothing_stays();
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}
