// The one atomic save: a file is replaced whole or not at all, and no
// temporary file stays behind either way.
#include "platform/atomic_file.h"

#include "disk_faults.h"
#include "test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <vector>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

namespace {

const QString kChild = QStringLiteral(LED_BIN_DIR "/atomic_save_child");

// A streamed save of `path` in another program, held open before its commit.
class HeldSave {
public:
    HeldSave(const QString& path, const QByteArray& text) {
        child_.start(kChild, {QStringLiteral("hold"), path, QString::fromUtf8(text)});
        ready_ = child_.waitForStarted(30000) && child_.waitForReadyRead(30000) &&
                 child_.readLine().trimmed() == "ready";
    }
    ~HeldSave() {
        if (child_.state() != QProcess::NotRunning) {
            child_.kill();
            child_.waitForFinished(30000);
        }
    }
    bool ready() const { return ready_; }
    // Lets it commit; what it printed.
    QByteArray commit() {
        child_.write("go\n");
        child_.closeWriteChannel();
        if (!child_.waitForFinished(30000)) return "no answer";
        return child_.readAll().trimmed();
    }
    // Ends it as a crash would, before its rename.
    void kill() {
        child_.kill();
        child_.waitForFinished(30000);
    }

private:
    QProcess child_;
    bool ready_ = false;
};

QStringList temporaries(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".*saving*")}, QDir::Files | QDir::Hidden);
}

}  // namespace

// Two saves of one file at once (two programs, or a streamed and a
// whole-file save in one): neither removes the other's temporary file, and
// the last rename wins.
TEST(AtomicFile, ASaveLeavesTheTemporaryFileOfASaveUnderWay) {
    QTemporaryDir dir;
    const QString target = dir.filePath("p.led");
    for (const Way way : kWays) {
        SCOPED_TRACE(int(way));
        HeldSave other(target, "streamed elsewhere");
        ASSERT_TRUE(other.ready());
        QString error;
        ASSERT_TRUE(save(way, target, "whole", &error)) << error.toStdString();
        EXPECT_EQ(readFile(target), "whole");
        EXPECT_EQ(temporaries(dir.path()).size(), 1);
        EXPECT_EQ(other.commit(), "saved");
        EXPECT_EQ(readFile(target), "streamed elsewhere");
        EXPECT_EQ(folder_entries(dir.path()), QStringList{"p.led"});
    }
    // Both in this program.
    plat::AtomicFile streamed(target);
    ASSERT_TRUE(streamed.open());
    streamed.device()->write("streamed here");
    QString error;
    ASSERT_TRUE(plat::write_file_atomically(target, "whole", &error)) << error.toStdString();
    ASSERT_TRUE(streamed.commit()) << streamed.error().toStdString();
    EXPECT_EQ(readFile(target), "streamed here");
    EXPECT_EQ(folder_entries(dir.path()), QStringList{"p.led"});
}

// Names too long for ".<name>.saving-XXXXXX" are cut; the temporary files of
// two long names that begin alike, or of a long name and its own beginning,
// are still each their own. The cut falls between characters.
TEST(AtomicFile, CutNamesKeepToTheirOwnTemporaryFiles) {
    QTemporaryDir dir;
    const QString stem(240, QLatin1Char('x'));
    const QString chinese = QString(83, QChar(0x56FE)) + QStringLiteral(".led");  // 253 bytes
    for (const QString& killed : {stem + QStringLiteral("A.led"), chinese}) {
        SCOPED_TRACE(killed.left(8).toStdString());
        const QString others[] = {stem + QStringLiteral("B.led"), stem, chinese.left(82) + QStringLiteral(".led"),
                                  stem + QStringLiteral("A.led")};
        {
            HeldSave crashed(dir.filePath(killed), "half");
            ASSERT_TRUE(crashed.ready());
            crashed.kill();
        }
        const QStringList left = temporaries(dir.path());
        ASSERT_EQ(left.size(), 1);
        EXPECT_LE(QFile::encodeName(left.first()).size(), 255);
        EXPECT_EQ(QFile::encodeName(QFile::decodeName(QFile::encodeName(left.first()))),
                  QFile::encodeName(left.first()));  // whole characters
        for (const QString& other : others) {
            if (other == killed) continue;
            ASSERT_TRUE(plat::write_file_atomically(dir.filePath(other), "other"));
            EXPECT_EQ(temporaries(dir.path()), left) << other.toStdString();
        }
        ASSERT_TRUE(plat::write_file_atomically(dir.filePath(killed), "own"));
        EXPECT_TRUE(temporaries(dir.path()).isEmpty());
    }
}

// A name of the temporary-file pattern whose last six bytes are letters in
// an 8-bit locale (Latin-1 "é") was taken for a leftover and removed there.
TEST(AtomicFile, WhatCountsAsALeftoverDoesNotDependOnTheLocale) {
    QTemporaryDir locales;
    QProcess make;
    make.start(QStringLiteral("localedef"),
               {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"), QStringLiteral("ISO-8859-1"),
                locales.filePath(QStringLiteral("en_US.ISO-8859-1"))});
    if (!make.waitForFinished(60000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0)
        GTEST_SKIP() << "no Latin-1 locale can be made here (localedef)";

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + '/';
    const QByteArray latin1 = folder + ".p.led.saving-\xE9\xE9\xE9\xE9\xE9\xE9";
    const int fd = ::open(latin1.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    ASSERT_TRUE(writeFile(dir.filePath(".p.led.saving-Ab12Cd"), "left"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LOCPATH"), locales.path());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("en_US.ISO-8859-1"));
    child.setProcessEnvironment(env);
    child.start(kChild, {QStringLiteral("save"), dir.filePath("p.led"), QStringLiteral("new")});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.readAll().trimmed(), "saved");
    struct stat st;
    EXPECT_EQ(::stat(latin1.constData(), &st), 0) << "not a temporary file of ours";
    EXPECT_FALSE(QFile::exists(dir.filePath(".p.led.saving-Ab12Cd")));
}

// A save through a symbolic link, or a linked folder, replaces the file the
// link leads to, beside it: the link stays a link.
TEST(AtomicFile, ASaveThroughALinkReplacesTheFileItLeadsTo) {
    QTemporaryDir dir;
    const QString base = dir.path() + '/';
    ASSERT_TRUE(QDir().mkpath(base + "proj") && QDir().mkpath(base + "lnk"));
    ASSERT_TRUE(writeFile(base + "proj/p.led", "old"));
    ASSERT_TRUE(QFile::link("../proj/p.led", base + "lnk/p.led"));
    ASSERT_TRUE(QFile::link("proj", base + "lnkdir"));
    for (const Way way : kWays)
        for (const char* name : {"lnk/p.led", "lnkdir/p.led"}) {
            SCOPED_TRACE(testing::Message() << "way " << int(way) << ", " << name);
            QString error;
            ASSERT_TRUE(save(way, base + name, name, &error)) << error.toStdString();
            EXPECT_EQ(readFile(base + "proj/p.led"), name);
            EXPECT_EQ(QFileInfo(base + "lnk/p.led").symLinkTarget(), QFileInfo(base + "proj/p.led").absoluteFilePath());
            EXPECT_EQ(folder_entries(base + "lnk"), QStringList{"p.led"});
            EXPECT_EQ(folder_entries(base + "proj"), QStringList{"p.led"});
        }
}

// A new file beside others takes the first name where no file stands, and
// never one that another program made meanwhile.
TEST(AtomicFile, ANewFileNeverTakesTheNameOfAnother) {
    QTemporaryDir dir;
    const QString base = dir.path() + '/';
    const auto name = [&](int n) { return base + QStringLiteral("p_%1.led").arg(n); };
    ASSERT_TRUE(writeFile(name(1), "one"));
    ASSERT_TRUE(QFile::link("p_9.led", name(2)));  // a link to nothing is a name taken
    QString error;
    EXPECT_EQ(plat::write_new_file_atomically(name, "new", &error), name(3)) << error.toStdString();
    EXPECT_EQ(readFile(name(1)), "one");
    EXPECT_EQ(readFile(name(3)), "new");
    EXPECT_FALSE(QFileInfo::exists(name(9)));
    // Made by someone else just before the rename: the next name.
    static QString meanwhile;
    meanwhile = name(4);
    plat::set_save_step_watcher([](plat::SaveStep step) {
        if (step == plat::SaveStep::Written) writeFile(meanwhile, "theirs");
    });
    const QString written = plat::write_new_file_atomically([&](int n) { return name(n + 3); }, "mine", &error);
    plat::set_save_step_watcher(nullptr);
    EXPECT_EQ(written, name(5)) << error.toStdString();
    EXPECT_EQ(readFile(name(4)), "theirs");
    EXPECT_EQ(readFile(name(5)), "mine");
    EXPECT_EQ(folder_entries(dir.path()), (QStringList{"p_1.led", "p_2.led", "p_3.led", "p_4.led", "p_5.led"}));
    // Nowhere to write: said, nothing made.
    EXPECT_EQ(plat::write_new_file_atomically([&](int n) { return base + QStringLiteral("none/%1").arg(n); }, "x",
                                              &error),
              QString());
    EXPECT_TRUE(error.contains(base + "none/1")) << error.toStdString();
}

// Where the file system neither renames without replacing nor makes hard
// links (FAT, some shares: the two refused here by a library put before the C
// library, which also makes renames slow), files written beside one name at
// once never replace one
// another: six programs let go together, round after round, each get a name
// of their own and keep their bytes. The list of names ends where it is told
// to, with the reason.
TEST(AtomicFile, FilesWrittenBesideAtOnceNeverReplaceOneAnotherWithoutRenameOrLinks) {
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(LED_FAULT_SHIM));
    env.insert(QStringLiteral("LED_FAULT_NO_RENAME_NOREPLACE"), QStringLiteral("1"));
    env.insert(QStringLiteral("LED_FAULT_NO_LINK"), QStringLiteral("1"));
    // As slow as a share: a look before the rename would be long out of date.
    env.insert(QStringLiteral("LED_FAULT_SLOW_RENAME_MS"), QStringLiteral("20"));
    constexpr int kCopies = 6;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const QString folder = dir.filePath(QString::number(round));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = folder + "/p.led";
        std::vector<std::unique_ptr<QProcess>> copies;
        for (int k = 0; k < kCopies; ++k) {
            auto copy = std::make_unique<QProcess>();
            copy->setProcessEnvironment(env);
            copy->start(kChild, {QStringLiteral("beside"), target, QStringLiteral("copy %1").arg(k)});
            ASSERT_TRUE(copy->waitForStarted(30000));
            copies.push_back(std::move(copy));
        }
        for (auto& copy : copies) {
            while (!copy->canReadLine()) ASSERT_TRUE(copy->waitForReadyRead(30000));
            ASSERT_EQ(copy->readLine().trimmed(), "ready");
        }
        for (auto& copy : copies) copy->write("go\n");
        for (auto& copy : copies) ASSERT_TRUE(copy->waitForBytesWritten(30000));
        QStringList names;
        for (int k = 0; k < kCopies; ++k) {
            ASSERT_TRUE(copies[k]->waitForFinished(30000));
            const QString written = QString::fromUtf8(copies[k]->readAllStandardOutput().trimmed());
            EXPECT_EQ(copies[k]->exitCode(), 0) << written.toStdString();
            EXPECT_EQ(readFile(written), QStringLiteral("copy %1").arg(k).toUtf8()) << written.toStdString();
            names << QFileInfo(written).fileName();
        }
        names.sort();
        EXPECT_EQ(names, (QStringList{"p.led_1", "p.led_2", "p.led_3", "p.led_4", "p.led_5", "p.led_6"}));
        EXPECT_EQ(folder_entries(folder), names);
    }

    // The names end where the list does: the one name taken, nothing written.
    ASSERT_TRUE(writeFile(dir.filePath("q.led"), "theirs"));
    QString error;
    EXPECT_EQ(plat::write_new_file_atomically([&](int n) { return n == 1 ? dir.filePath("q.led") : QString(); }, "mine",
                                              &error),
              QString());
    EXPECT_TRUE(error.contains(dir.filePath("q.led"))) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath("q.led")), "theirs");
}
