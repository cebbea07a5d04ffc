// A package export killed at any point leaves the earlier package or the new
// one, whole, and nothing that stays: a child process exports a project with
// large content files and is killed where it waits for the kill, inside the
// write of the archive and at each step of the save. (bench/kill_campaign
// kills exports at random moments, many times, by hand.)
#include "killed_saves.h"
#include "save_stops.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(LED_BIN_DIR "/package_export_loop");

bool exportedOnce(const QString& folder, const QString& target) {
    QProcess p;
    p.start(kHelper, {folder, target, QStringLiteral("once")});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

class PackageExport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(program));
        ASSERT_TRUE(QDir().mkpath(packages));
        ASSERT_TRUE(exportedOnce(program, target));
        ASSERT_TRUE(killed_saves::whole_package(target));
        programFiles = killed_saves::everything(program);
    }
    // Started with the mode and its argument, until it waits to be killed
    // where it tells `where`; then killed.
    void kill_at(const char* mode, const QString& at, const char* where) {
        QProcess child;
        ASSERT_EQ(killed_saves::first_line(child, kHelper, {program, target, QString::fromLatin1(mode), at}), where)
            << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
    }
    QStringList temporaries() const {
        return QDir(packages).entryList({".p.lez.saving-*"}, QDir::Files | QDir::Hidden);
    }
    // What the killed exports left beside the package goes with the next
    // export of it; the work folder never held anything of theirs.
    void expect_nothing_stays() {
        ASSERT_TRUE(exportedOnce(program, target));
        EXPECT_EQ(killed_saves::everything(packages).join(' ').toStdString(), "p.lez");
        EXPECT_EQ(killed_saves::everything(program).join(' ').toStdString(), programFiles.join(' ').toStdString());
    }

    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("program"));
    const QString packages = dir.filePath(QStringLiteral("packages"));
    const QString target = packages + QStringLiteral("/p.lez");
    const QByteArray before = "an earlier package";
    QStringList programFiles;
};

}  // namespace

// Killed inside the write of the archive (in the first, the third and the
// last content file): the earlier package stays, and the temporary file it
// was writing, part of an archive, shows where the kill landed (the one of
// the run before went with this run's export).
TEST_F(PackageExport, KilledWhileWritingLeavesTheEarlierPackage) {
    for (const double at : {0.1, 0.5, 0.7}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(testsupport::writeFile(target, before));
        ASSERT_NO_FATAL_FAILURE(kill_at("pause", QString::number(at), "inside"));
        EXPECT_EQ(testsupport::readFile(target), before);
        const QStringList writing = temporaries();
        ASSERT_EQ(writing.size(), 1);
        const QByteArray part = testsupport::readFile(packages + '/' + writing[0]);
        EXPECT_TRUE(part.startsWith("PK\x03\x04"));
        EXPECT_FALSE(killed_saves::whole_package(packages + '/' + writing[0]));
    }
    expect_nothing_stays();
}

// Killed at each step of the save: before the rename the earlier package
// stays beside a temporary file that holds nothing (opened) or the whole new
// package (written, synced); from the rename on the new package is in place.
TEST_F(PackageExport, KilledAtEachStepLeavesTheEarlierOrTheNewPackage) {
    struct Case {
        plat::SaveStep step;
        bool replaced;
        bool whole_temporary;
    };
    const Case cases[] = {
        {plat::SaveStep::Opened, false, false},
        {plat::SaveStep::Written, false, true},
        {plat::SaveStep::Synced, false, true},
        {plat::SaveStep::Renamed, true, false},
    };
    for (const Case& c : cases) {
        const char* step = save_stops::step_name(c.step);
        SCOPED_TRACE(step);
        ASSERT_TRUE(testsupport::writeFile(target, before));
        ASSERT_NO_FATAL_FAILURE(kill_at("stop", QString::fromLatin1(step), step));
        const QStringList left = temporaries();
        if (c.replaced) {
            EXPECT_TRUE(killed_saves::whole_package(target));
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
            continue;
        }
        EXPECT_EQ(testsupport::readFile(target), before);
        ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
        const QString temporary = packages + '/' + left[0];
        if (c.whole_temporary)
            EXPECT_TRUE(killed_saves::whole_package(temporary));
        else
            EXPECT_EQ(QFileInfo(temporary).size(), 0);
    }
    expect_nothing_stays();
}
