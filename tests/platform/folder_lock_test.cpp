// One running copy per program folder: the lock is held while its object
// lives, refused to a second holder, and not kept by programs started
// meanwhile.
#include "platform/folder_lock.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

using plat::FolderLock;

TEST(FolderLock, OneHolderPerFolderUntilItLetsGo) {
    QTemporaryDir a, b;
    {
        FolderLock first(a.path());
        ASSERT_EQ(first.state(), FolderLock::State::Held) << first.error().toStdString();
        EXPECT_EQ(FolderLock(a.path()).state(), FolderLock::State::Taken);
        EXPECT_EQ(FolderLock(b.path()).state(), FolderLock::State::Held);
    }
    EXPECT_EQ(FolderLock(a.path()).state(), FolderLock::State::Held);

    // A program started while the lock was held (the preview player) and
    // still running does not keep it from the next start.
    qint64 child = 0;
    {
        FolderLock held(a.path());
        ASSERT_EQ(held.state(), FolderLock::State::Held);
        ASSERT_TRUE(QProcess::startDetached(QStringLiteral("sleep"), {QStringLiteral("30")}, QString(), &child));
    }
    EXPECT_EQ(FolderLock(a.path()).state(), FolderLock::State::Held);
    if (child > 0) ::kill(pid_t(child), SIGKILL);

    // No folder to lock in: no lock, and nothing that says another copy runs.
    const FolderLock nowhere(a.filePath(QStringLiteral("missing")));
    EXPECT_EQ(nowhere.state(), FolderLock::State::Unavailable);
    EXPECT_TRUE(nowhere.error().contains(QStringLiteral("missing"))) << nowhere.error().toStdString();
}
