// One running copy per program folder, and one save of a file at a time: the
// locks are held while their objects live, refused to a second holder
// (another program, another name of the folder), and not kept by programs
// started meanwhile.
#include "platform/folder_lock.h"

#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "other_copies.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Where the folder's own lock file cannot be one (a folder stands at its
// name), the machine's lock file alone keeps a second copy out.
TEST(FolderLock, TheMachinesLockStandsWhereTheFoldersFileCannotBeOne) {
    QTemporaryDir a;
    ASSERT_TRUE(QDir(a.path()).mkdir(QStringLiteral(".instance.lock")));
    {
        FolderLock first(a.path());
        ASSERT_EQ(first.state(), FolderLock::State::Held) << first.error().toStdString();
        EXPECT_EQ(FolderLock(a.path()).state(), FolderLock::State::Taken);
    }
    EXPECT_EQ(FolderLock(a.path()).state(), FolderLock::State::Held);
}

namespace {

using testsupport::other_copy_lock;

// A folder named by bytes (QTemporaryDir cannot remove it).
struct byte_folder {
    QByteArray bytes;
    explicit byte_folder(QByteArray b) : bytes(std::move(b)) { ::mkdir(bytes.constData(), 0755); }
    ~byte_folder() { testsupport::removeTree(bytes); }
    QString text() const { return plat::file_name_text(bytes); }
};

}  // namespace

// Every copy finds the program folder's lock by every name of the folder:
// bytes that are no UTF-8, a link to it.
TEST(FolderLock, EveryNameOfTheFolderFindsTheOneLock) {
    QTemporaryDir dir;
    const byte_folder folder(QFile::encodeName(dir.path()) + "/prog\xff\xfe");
    ASSERT_EQ(::symlink("prog\xff\xfe", (QFile::encodeName(dir.path()) + "/lnk").constData()), 0);
    FolderLock first(folder.text());
    ASSERT_EQ(first.state(), FolderLock::State::Held) << first.error().toStdString();
    struct stat st;
    EXPECT_EQ(::stat((folder.bytes + "/.instance.lock").constData(), &st), 0) << "the file of its own bytes";
    EXPECT_EQ(FolderLock(folder.text()).state(), FolderLock::State::Taken);
    EXPECT_EQ(FolderLock(dir.filePath("lnk") + "/").state(), FolderLock::State::Taken);
}

// The lock of a save is found by every copy however it reaches the file (by
// its folder's own name, through a linked folder, by bytes that are no
// UTF-8, a file not there yet), in this program and in another.
TEST(SaveLock, EveryCopyFindsItHoweverItReachesTheFile) {
    QTemporaryDir dir;
    const QByteArray base = QFile::encodeName(dir.path());
    const byte_folder foreign(base + "/sh\xff" "ared");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("plain")));
    ASSERT_EQ(::symlink("plain", (base + "/lnk").constData()), 0);
    // Another program is given names as text: the foreign folder through a link.
    ASSERT_EQ(::symlink("sh\xff" "ared", (base + "/flnk").constData()), 0);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("plain/p.led"), "saved"));
    ASSERT_TRUE(testsupport::writeFile(foreign.text() + "/p.led", "saved"));
    const struct {
        const char* what;
        QString file, other_name;
    } ways[] = {
        {"its own name", dir.filePath("plain/p.led"), dir.filePath("lnk/p.led")},
        {"bytes that are no text", foreign.text() + "/p.led", dir.filePath("flnk/p.led")},
        {"a file not there yet", dir.filePath("plain/new.led"), dir.filePath("lnk/new.led")},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        {
            plat::SaveLock mine(plat::real_file_path(way.file), 0);
            ASSERT_TRUE(mine.held()) << mine.failure();
            EXPECT_TRUE(plat::SaveLock(plat::real_file_path(way.other_name), 0).busy());
            const other_copy_lock other(way.other_name, false);
            EXPECT_EQ(other.answer(), "busy");
        }
        const other_copy_lock other(way.other_name, false);
        ASSERT_EQ(other.answer(), "held");
        const plat::SaveLock mine(plat::real_file_path(way.file), 0);
        EXPECT_FALSE(mine.held());
        EXPECT_TRUE(mine.busy());
    }
}

// A copy on another machine sharing the folder holds its lock on the file
// itself: while it does, no save starts here; once it has put a new file in
// place, the new one is the file to lock, and the old one it still holds is
// let go. The lock of the machine is let go with a busy answer.
TEST(SaveLock, TheFileItselfIsLockedAndALockOnAReplacedFileIsPassedOver) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.led");
    ASSERT_TRUE(testsupport::writeFile(file, "first"));
    const int elsewhere = ::open(QFile::encodeName(file).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(elsewhere, 0);
    ASSERT_EQ(::flock(elsewhere, LOCK_EX), 0);
    {
        const plat::SaveLock mine(file, 0);
        EXPECT_FALSE(mine.held());
        EXPECT_TRUE(mine.busy());
        EXPECT_TRUE(plat::SaveLock(dir.filePath("other.led"), 0).held());
    }
    ASSERT_TRUE(plat::write_file_atomically(file, "second"));
    EXPECT_TRUE(plat::SaveLock(file, 0).held());
    ::close(elsewhere);
}

// An ordinary user who cannot read the project's folder (mode 0333, a drop
// folder) still finds the lock, and every other copy finds the one it took,
// whoever runs it. Where this test runs as root the other copies run as
// "nobody"; else as this user, who then cannot read the folder either.
TEST(SaveLock, ACopyThatCannotReadTheFolderFindsTheLockAndIsFound) {
    QTemporaryDir dir;
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString folder = dir.filePath("drop");
    const QString file = folder + "/p.led";
    ASSERT_TRUE(testsupport::writeFile(file, "saved"));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0333), 0);
    if (::geteuid() == 0) {
        // The build may lie where that user cannot reach it (a home folder).
        QProcess reach;
        reach.setChildProcessModifier(other_copy_lock::become_nobody);
        reach.start(QStringLiteral(LED_BIN_DIR "/atomic_save_child"), {});
        if (!reach.waitForFinished(30000) || reach.exitStatus() != QProcess::NormalExit || reach.exitCode() != 2)
            GTEST_SKIP() << "the user nobody cannot run " LED_BIN_DIR "/atomic_save_child";
    }
    // The premise: the other copies cannot read the folder.
    QProcess look;
    if (::geteuid() == 0) look.setChildProcessModifier(other_copy_lock::become_nobody);
    look.start(QStringLiteral("/bin/ls"), {folder});
    ASSERT_TRUE(look.waitForFinished(30000));
    ASSERT_NE(look.exitCode(), 0) << "the folder can be read";

    {
        const other_copy_lock first(file, true);
        ASSERT_EQ(first.answer(), "held");
        EXPECT_TRUE(plat::SaveLock(file, 0).busy());
        const other_copy_lock second(file, true);
        EXPECT_EQ(second.answer(), "busy");
    }
    {
        const plat::SaveLock mine(file, 0);
        ASSERT_TRUE(mine.held());
        const other_copy_lock other(file, true);
        EXPECT_EQ(other.answer(), "busy");
    }
    const other_copy_lock again(file, true);
    EXPECT_EQ(again.answer(), "held");
    ::chmod(QFile::encodeName(folder).constData(), 0755);
}
