// The one atomic save: a file is replaced whole or not at all, and no
// temporary file stays behind either way.
#include "platform/atomic_file.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using testsupport::readFile;
using testsupport::writeFile;

namespace {
QStringList folder_entries(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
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
