// A save killed at any point leaves the project file as it was or as it was
// being saved, whole: a child process saves the 12-program project over an
// older one in a loop and is killed at a random moment, many times.
#include "test_support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

const QString kHelper = QStringLiteral(LED_BIN_DIR "/project_save_loop");

// The file without the time of saving that its comment carries.
QByteArray withoutStamp(QByteArray bytes) {
    const qsizetype from = bytes.indexOf("<!--"), to = bytes.indexOf("-->", from);
    if (from >= 0 && to > from) bytes.remove(from, to + 3 - from);
    return bytes;
}

QByteArray savedOnce(const QString& tag, const QString& path) {
    QProcess p;
    p.start(kHelper, {tag, path, QStringLiteral("once")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
    return withoutStamp(testsupport::readFile(path));
}

}  // namespace

TEST(ProjectSave, KilledAtRandomPointsLeavesTheOldOrTheNewFileWhole) {
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("project.led"));
    const QByteArray before = savedOnce(QStringLiteral("old"), dir.filePath(QStringLiteral("old.led")));
    const QByteArray after = savedOnce(QStringLiteral("new"), dir.filePath(QStringLiteral("new.led")));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_FALSE(after.isEmpty());
    ASSERT_NE(before, after);

    // How long one save takes here, so that the kills fall within the first
    // few saves of each run.
    QElapsedTimer clock;
    clock.start();
    ASSERT_FALSE(savedOnce(QStringLiteral("new"), target).isEmpty());
    const int spread = int(std::clamp<qint64>(clock.elapsed() / 2, 5, 200));

    QRandomGenerator rng(27);
    int oldSeen = 0, newSeen = 0;
    for (int run = 0; run < 200; ++run) {
        ASSERT_TRUE(testsupport::writeFile(target, before));
        QProcess child;
        child.start(kHelper, {QStringLiteral("new"), target, QStringLiteral("loop")});
        ASSERT_TRUE(child.waitForStarted(10000));
        ASSERT_TRUE(child.waitForReadyRead(30000)) << "run " << run;
        QThread::usleep(rng.bounded(spread * 1000));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        const QByteArray now = withoutStamp(testsupport::readFile(target));
        ASSERT_TRUE(now == before || now == after) << "run " << run << ": " << now.size() << " bytes";
        (now == before ? oldSeen : newSeen) += 1;
    }
    // What the killed saves left beside the file (their temporary files) goes
    // with the next save of it.
    ASSERT_FALSE(savedOnce(QStringLiteral("new"), target).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString(),
              "new.led old.led project.led");
    RecordProperty("old", oldSeen);
    RecordProperty("new", newSeen);
}
