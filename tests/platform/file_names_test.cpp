// File names whose bytes are no UTF-8 survive the trip through text, and a
// file saved, found and read under such a name is the one on the disk.
#include "platform/atomic_file.h"
#include "platform/file_failure.h"
#include "platform/file_identity.h"
#include "platform/file_names.h"

#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

using testsupport::hex;

TEST(FileNames, BytesThatAreNoTextSurviveTheTripThroughText) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool text;  // valid UTF-8: read as QFile reads it
    } cases[] = {
        {"ASCII", "/prj/led_0.led", true},
        {"UTF-8", hex("2F E6 B5 8B E8 AF 95 2E 6C 65 64"), true},
        {"four-byte UTF-8", hex("2F F0 9F 98 80"), true},
        {"GBK", hex("2F B2 E2 CA D4 2E 6C 65 64"), false},
        {"a byte of no encoding", hex("2F FF"), false},
        {"a character cut short", hex("2F E6 B5"), false},
        {"an encoded surrogate", hex("2F ED A0 80"), false},
        {"an overlong slash", hex("61 C0 AF 62"), false},
        // A byte order mark is a character of the name wherever it stands.
        {"a byte order mark first", hex("EF BB BF 61 2E 6C 65 64"), true},
        {"a byte order mark after a byte of no encoding", hex("2F FF EF BB BF 61"), false},
        {"a byte order mark after a four-byte character", hex("2F F0 9F 98 80 EF BB BF"), true},
        {"a byte of no encoding after a four-byte character", hex("2F F0 9F 98 80 FF"), false},
    };
    for (const Case& c : cases) {
        const QString text = plat::file_name_text(c.bytes);
        EXPECT_EQ(plat::file_name_bytes(text), c.bytes) << c.what;
        EXPECT_EQ(plat::has_foreign_bytes(text), !c.text) << c.what;
        // What is text is the name QFile opens.
        if (c.text) {
            EXPECT_EQ(QFile::encodeName(text), c.bytes) << c.what;
        }
    }
    // A pair of surrogates is one character, not two escaped bytes.
    EXPECT_EQ(plat::file_name_bytes(QString::fromUtf8("\xf0\x9f\x98\x80")), hex("F0 9F 98 80"));
    // A lone surrogate that stands for no byte is written as QFile writes it.
    for (const char16_t lone : {u'\xD800', u'\xDBFF', u'\xDC7F', u'\xDD00', u'\xDFFF'}) {
        const QString text = QStringLiteral("a") + QChar(lone) + QStringLiteral("b");
        EXPECT_EQ(plat::file_name_bytes(text), QFile::encodeName(text)) << int(lone);
        EXPECT_EQ(plat::file_name_bytes(text), hex("61 EF BF BD 62")) << int(lone);
    }
}

TEST(FileNames, AFileUnderSuchANameIsSavedFoundAndRead) {
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + hex("2F B2 E2 FF");  // "/<GBK 测><FF>"
    const QByteArray file = folder + "/a.led";
    const QString name = plat::file_name_text(file);
    ASSERT_TRUE(plat::make_folder_for(name));
    ASSERT_TRUE(plat::write_file_atomically(name, "content"));
    struct stat st;
    ASSERT_EQ(::stat(file.constData(), &st), 0);
    EXPECT_EQ(st.st_size, 7);
    EXPECT_TRUE(plat::is_file(name));
    QByteArray back;
    EXPECT_TRUE(plat::read_whole_file(name, &back));
    EXPECT_EQ(back, "content");
    EXPECT_FALSE(plat::is_file(plat::file_name_text(folder)));
}

// Names from outside that are no regular file are refused with their name
// and the reason before anything reads them; none of them may hold the
// caller (the FIFO has no writer, /dev/zero no end). A regular file reads,
// and one past a reader's limit is refused whole.
TEST(FileNames, OnlyARegularFileIsOpenedAndNothingWaits) {
    QTemporaryDir dir;
    for (const testsupport::special_file& f : testsupport::special_files(dir.path())) {
        SCOPED_TRACE(f.what);
        const QString reason = plat::system_reason(QFileInfo(f.path).isDir() ? EISDIR : plat::kNotRegularFile);
        testsupport::within_deadline(f.what, [&] {
            QString why;
            EXPECT_EQ(plat::regular_file_refusal(f.path), plat::failure_text(f.path, reason));
            EXPECT_EQ(plat::open_regular_file(f.path, &why), -1);
            EXPECT_EQ(why, plat::failure_text(f.path, reason));
            EXPECT_EQ(plat::open_regular_qfile(f.path), nullptr);
            QByteArray bytes = "left";
            EXPECT_FALSE(plat::read_whole_file(f.path, &bytes, &why, 1 << 20));
            EXPECT_TRUE(bytes.isEmpty());
            EXPECT_EQ(plat::read_failure(f.path), plat::failure_text(f.path, reason));
        });
    }
    const QString file = dir.filePath("a.txt");
    ASSERT_TRUE(testsupport::writeFile(file, "12345"));
    QByteArray bytes;
    QString why;
    EXPECT_TRUE(plat::read_whole_file(file, &bytes, &why, 5));
    EXPECT_EQ(bytes, "12345");
    EXPECT_FALSE(plat::read_whole_file(file, &bytes, &why, 4));
    EXPECT_EQ(why, plat::failure_text(file, EFBIG));
    const std::unique_ptr<QFile> opened = plat::open_regular_qfile(file);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->readAll(), "12345");
    EXPECT_EQ(plat::read_failure(dir.filePath("missing")), plat::failure_text(dir.filePath("missing"), ENOENT));
}

// A regular file is read whole whether it tells its size (longer than one
// read's block, or empty) or not (a file of the system that says 0 and has
// more).
TEST(FileNames, AWholeFileIsReadWhateverItTellsOfItsSize) {
    QTemporaryDir dir;
    QByteArray big(200 * 1024 + 7, Qt::Uninitialized);
    for (qsizetype i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 251);
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("big"), big));
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("empty"), ""));
    QFile proc("/proc/self/status");
    ASSERT_TRUE(proc.open(QIODevice::ReadOnly));
    const QByteArray status_start = proc.readLine();

    QByteArray back;
    EXPECT_TRUE(plat::read_whole_file(dir.filePath("big"), &back));
    EXPECT_EQ(back, big);
    EXPECT_TRUE(plat::read_whole_file(dir.filePath("big"), &back, nullptr, big.size()));
    EXPECT_EQ(back, big);
    EXPECT_TRUE(plat::read_whole_file(dir.filePath("empty"), &back));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_TRUE(plat::read_whole_file("/proc/self/status", &back));
    EXPECT_TRUE(back.startsWith(status_start)) << back.left(80).toStdString();
    EXPECT_TRUE(back.contains("\nPid:")) << back.size();
    // One that says 0 is held to the limit by what it gives.
    QString why;
    EXPECT_FALSE(plat::read_whole_file("/proc/self/status", &back, &why, 16));
    EXPECT_TRUE(back.isEmpty());
    EXPECT_EQ(why, plat::failure_text("/proc/self/status", EFBIG));

    // The identity of what was read: the one the name gave then, not the file
    // put in its place since; none when nothing was read.
    QString identity;
    ASSERT_TRUE(plat::read_whole_file(dir.filePath("big"), &back, nullptr, -1, &identity));
    EXPECT_EQ(identity, plat::fileIdentity(dir.filePath("big")));
    EXPECT_FALSE(identity.isEmpty());
    ASSERT_TRUE(testsupport::writeFile(dir.filePath("other"), big));
    ASSERT_TRUE(QFile::remove(dir.filePath("big")) && QFile::rename(dir.filePath("other"), dir.filePath("big")));
    EXPECT_NE(identity, plat::fileIdentity(dir.filePath("big")));
    EXPECT_FALSE(plat::read_whole_file(dir.filePath("big"), &back, nullptr, 16, &identity));
    EXPECT_TRUE(identity.isEmpty());
}

// Every name that reaches a file gives its one real path, where its lock and
// its temporary files belong; a name nothing stands at yet gives its folder's.
TEST(FileNames, EveryNameOfAFileGivesItsOneRealPath) {
    QTemporaryDir dir;
    const QString base = dir.path() + '/';
    const QString real = QFileInfo(dir.path()).canonicalFilePath() + '/';
    ASSERT_TRUE(QDir().mkpath(base + "proj") && QDir().mkpath(base + "lnk") && QDir().mkpath(base + "x/y"));
    ASSERT_TRUE(testsupport::writeFile(base + "proj/p.led", "p"));
    ASSERT_TRUE(QFile::link("../proj/p.led", base + "lnk/p.led"));
    ASSERT_TRUE(QFile::link("lnk/p.led", base + "twice.led"));
    ASSERT_TRUE(QFile::link("proj", base + "lnkdir"));
    ASSERT_TRUE(QFile::link("x/y", base + "deep"));
    ASSERT_TRUE(QFile::link("proj/new.led", base + "dangling.led"));
    const QString was = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(base + "x"));

    const struct {
        QString name, real;
    } cases[] = {
        {base + "proj/p.led", real + "proj/p.led"},
        {base + "lnk/p.led", real + "proj/p.led"},
        {base + "twice.led", real + "proj/p.led"},
        {base + "lnkdir/p.led", real + "proj/p.led"},
        // ".." after a linked folder climbs from where the link leads.
        {base + "deep/../../proj/p.led", real + "proj/p.led"},
        {"../proj/p.led", real + "proj/p.led"},
        {"y/../../lnk/p.led", real + "proj/p.led"},
        {base + "lnkdir/new.led", real + "proj/new.led"},
        {base + "dangling.led", real + "proj/new.led"},
        {base + "lnk", real + "lnk"},
        {base + "missing/m.led", base + "missing/m.led"},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::real_file_path(c.name), c.real) << c.name.toStdString();
    EXPECT_EQ(plat::real_file_path(QString()), QString());
    ASSERT_TRUE(QDir::setCurrent(was));
}
