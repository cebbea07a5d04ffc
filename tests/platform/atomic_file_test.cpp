// The one atomic save: a file is replaced whole or not at all, and no
// temporary file stays behind either way.
#include "platform/atomic_file.h"

#include "disk_faults.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {
QStringList folder_entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

unsigned mode_of(const QString& path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The three ways into a file: whole (synced or scratch) and streamed in pieces.
enum class Way { Synced, Scratch, Streamed };
constexpr Way kWays[] = {Way::Synced, Way::Scratch, Way::Streamed};

bool save(Way way, const QString& path, const QByteArray& bytes, QString* error) {
    if (way != Way::Streamed)
        return plat::write_file_atomically(
            path, bytes, error, way == Way::Synced ? plat::Durability::Synced : plat::Durability::Scratch);
    plat::AtomicFile f(path);
    bool ok = f.open();
    for (qsizetype at = 0; ok && at < bytes.size(); at += 1000) ok = f.device()->write(bytes.mid(at, 1000)) >= 0;
    ok = f.commit() && ok;
    *error = f.error();
    return ok;
}

// A failed save: false, the old bytes, a text naming the file and the
// system's reason, and nothing else left in the folder.
void expect_refused(const QString& target, const QByteArray& old, int reason, const QStringList& folder_holds) {
    for (const Way way : kWays)
        for (const qsizetype size : {qsizetype(500), qsizetype(200000)}) {
            SCOPED_TRACE(testing::Message() << "way " << int(way) << ", " << size << " bytes");
            QString error;
            EXPECT_FALSE(save(way, target, QByteArray(size, 'n'), &error));
            EXPECT_EQ(readFile(target), old);
            EXPECT_TRUE(error.contains(target)) << error.toStdString();
            EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(reason)))) << error.toStdString();
            EXPECT_EQ(folder_entries(QFileInfo(target).path()).join(' ').toStdString(),
                      folder_holds.join(' ').toStdString());
        }
}
}  // namespace

TEST(AtomicFile, ReplacesTheWholeFileAndLeavesNothingElse) {
    for (const auto durability : {plat::Durability::Synced, plat::Durability::Scratch}) {
        SCOPED_TRACE(int(durability));
        QTemporaryDir dir;
        const QString target = dir.filePath("p.led");
        ASSERT_TRUE(writeFile(target, QByteArray(5000, 'x')));  // longer than what replaces it
        QString error;
        ASSERT_TRUE(plat::write_file_atomically(target, "new", &error, durability)) << error.toStdString();
        EXPECT_EQ(readFile(target), "new");
        EXPECT_TRUE(error.isEmpty());
        // An empty file is a valid save too (the item of a festival region).
        ASSERT_TRUE(plat::write_file_atomically(dir.filePath("empty.pnl"), QByteArray(), nullptr, durability));
        EXPECT_TRUE(QFile::exists(dir.filePath("empty.pnl")));
        EXPECT_EQ(folder_entries(dir.path()), (QStringList{"empty.pnl", "p.led"}));
    }
}

TEST(AtomicFile, FailuresKeepTheOldFileAndSayWhy) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("taken")));
    for (const auto durability : {plat::Durability::Synced, plat::Durability::Scratch}) {
        SCOPED_TRACE(int(durability));
        // No folder to write in: reported with the file's name.
        QString error;
        const QString nowhere = dir.filePath("missing/x.prg");
        EXPECT_FALSE(plat::write_file_atomically(nowhere, "x", &error, durability));
        EXPECT_TRUE(error.contains("x.prg")) << error.toStdString();
        EXPECT_FALSE(QFile::exists(nowhere));

        // The target is a folder: it stays one, and no temporary file is left.
        EXPECT_FALSE(plat::write_file_atomically(dir.filePath("taken"), "x", &error, durability));
        EXPECT_TRUE(QFileInfo(dir.filePath("taken")).isDir());
        EXPECT_TRUE(folder_entries(dir.path()).isEmpty());
    }

    // A streamed save that is discarded, or dropped without a commit, leaves
    // the old content.
    const QString target = dir.filePath("p.led");
    ASSERT_TRUE(writeFile(target, "old"));
    {
        plat::AtomicFile f(target);
        ASSERT_TRUE(f.open());
        f.device()->write("half");
        f.discard();
        EXPECT_FALSE(f.commit());
        EXPECT_FALSE(f.error().isEmpty());
    }
    {
        plat::AtomicFile f(target);
        ASSERT_TRUE(f.open());
        f.device()->write("half");
    }
    EXPECT_EQ(readFile(target), "old");
    {
        plat::AtomicFile f(target);
        ASSERT_TRUE(f.open());
        f.device()->write("wh");
        f.device()->write("ole");
        ASSERT_TRUE(f.commit()) << f.error().toStdString();
    }
    EXPECT_EQ(readFile(target), "whole");
    EXPECT_EQ(folder_entries(dir.path()), QStringList{"p.led"});
}

// Small saves fail only when their bytes are written out at the end; such a
// failure once left an empty file in place of the old one and said nothing.
TEST(AtomicFile, AFullDiskKeepsTheOldFileAndSaysWhy) {
    testsupport::SmallDisk disk(64 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString target = disk.path() + "p.led";
    const QByteArray old(4000, 'o');
    ASSERT_TRUE(writeFile(target, old));
    ASSERT_TRUE(disk.fill());
    expect_refused(target, old, ENOSPC, {"filler", "p.led"});
}

TEST(AtomicFile, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString target = dir.filePath("p.led");
    const QByteArray old(4000, 'o');
    ASSERT_TRUE(writeFile(target, old));
    testsupport::FileSizeLimit limit(100);
    expect_refused(target, old, EFBIG, {"p.led"});
}

TEST(AtomicFile, NewFilesTakeTheUsualPermissionsAndReplacedOnesKeepTheirs) {
    const mode_t saved_mask = ::umask(022);
    QTemporaryDir dir;
    for (const Way way : kWays) {
        SCOPED_TRACE(int(way));
        const QString target = dir.filePath(QStringLiteral("f%1").arg(int(way)));
        QString error;
        ASSERT_TRUE(save(way, target, "new", &error)) << error.toStdString();
        EXPECT_EQ(mode_of(target), 0644u);
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        ASSERT_TRUE(save(way, target, "again", &error)) << error.toStdString();
        EXPECT_EQ(mode_of(target), 0640u);
    }
    ::umask(saved_mask);
}

// A save killed before its rename leaves its temporary file; the next save of
// the same file removes it, and nothing that is not one.
TEST(AtomicFile, LeftoversOfAKilledSaveGoAtTheNextSaveOfThatFile) {
    QTemporaryDir dir;
    const QStringList leftovers = {".p.led.saving-Ab12Cd", ".p.led.saving-000000"};
    const QStringList others = {".q.led.saving-Ab12Cd", ".p.led.saving-Ab12", ".p.led.saving-Ab12Cd.x",
                                "p.led.Ab12Cd", "p.led.saving-Ab12Cd"};
    for (const Way way : kWays) {
        SCOPED_TRACE(int(way));
        for (const QString& name : leftovers + others) ASSERT_TRUE(writeFile(dir.filePath(name), "left"));
        QString error;
        ASSERT_TRUE(save(way, dir.filePath("p.led"), "new", &error)) << error.toStdString();
        QStringList expected = others;
        expected << "p.led";
        expected.sort();
        EXPECT_EQ(folder_entries(dir.path()).join(' ').toStdString(), expected.join(' ').toStdString());
    }
}
