// A save killed at any point leaves the project file as it was or as it was
// being saved, whole: a child process saves the 12-program project over an
// older one and is killed at each step of the save, where it waits for the
// kill. (bench/kill_campaign kills saves at random moments, many times, by
// hand.)
#include "killed_saves.h"
#include "save_stops.h"
#include "test_support.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(LED_BIN_DIR "/project_save_loop");

QByteArray savedOnce(const QString& tag, const QString& path) {
    QProcess p;
    p.start(kHelper, {tag, path, QStringLiteral("once")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return killed_saves::without_stamp(testsupport::readFile(path));
}

QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".project.led.saving-*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// Killed at each step, in a row: before the rename the old file stays and
// the temporary file holds nothing (opened) or the whole new file (written,
// synced); from the rename on the new file is in place. Each save removes
// what the killed one before it left.
TEST(ProjectSave, KilledAtEachStepLeavesTheOldOrTheNewFileWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("project.led"));
    const QByteArray before = savedOnce(QStringLiteral("old"), dir.filePath(QStringLiteral("old.led")));
    const QByteArray after = savedOnce(QStringLiteral("new"), dir.filePath(QStringLiteral("new.led")));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    ASSERT_NE(before, after);

    struct Case {
        plat::SaveStep step;
        bool replaced;
        QByteArray temporary;  // what the temporary file holds when there is one
    };
    const Case cases[] = {
        {plat::SaveStep::Opened, false, ""},
        {plat::SaveStep::Written, false, after},
        {plat::SaveStep::Synced, false, after},
        {plat::SaveStep::Renamed, true, ""},
    };
    for (const Case& c : cases) {
        const char* step = save_stops::step_name(c.step);
        SCOPED_TRACE(step);
        ASSERT_TRUE(testsupport::writeFile(target, before));
        QProcess child;
        ASSERT_EQ(killed_saves::first_line(child, kHelper, {QStringLiteral("new"), target, "stop", step}), step)
            << child.readAllStandardError().toStdString();
        child.kill();
        ASSERT_TRUE(child.waitForFinished(30000));
        EXPECT_EQ(killed_saves::without_stamp(testsupport::readFile(target)), c.replaced ? after : before);
        const QStringList left = temporaries(dir.path());
        if (c.replaced) {
            EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
        } else {
            ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
            EXPECT_EQ(killed_saves::without_stamp(testsupport::readFile(dir.filePath(left[0]))), c.temporary);
        }
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "new.led old.led project.led");
}
