/*
 * Checks the platform zip writer and reader against each other and against outside tools: archives
 * written by ZipWriter must read back through ZipReader, Info-ZIP's unzip and Python's zipfile,
 * and an archive made by Info-ZIP zip must read back through ZipReader. Each test gets a fresh
 * temporary directory from the ZipTest fixture, and most build the same three-entry sample archive
 * with it. The later tests cover refusals: a wrong or missing password, damaged data, files that
 * are not archives, and entries with encryption the reader does not support. They also check
 * failed writes, which must keep any earlier archive and leave no temporary file, and that the
 * archive is written into a hidden temporary file that gets the final name only once it is
 * complete.
 */
#include "platform/file_failure.h"
#include "platform/zip/zip_archive.h"
#include "test_support.h"
#include "tool_run.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>

#include "disk_faults.h"

using plat::ZipReader;
using plat::ZipWriter;
using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// The same password appears literally in the Python script and in the Info-ZIP zip call below, so
// all three must change together.
const QByteArray kPassword = "KarMWT";
// GBK names: "图片" happens to be valid UTF-8 as well; "運" (DF 5C) ends in a
// backslash byte.
const QByteArray kPictureName = hex("cdbc c6ac") + ".bmp";  // 图片.bmp
const QByteArray kBackslashTrail = hex("df5c") + ".txt";    // 運.txt

// Each test owns its QTemporaryDir, which is removed with the fixture, so every test can reuse
// names such as "sample.lez" and "old.lez".
class ZipTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // An archive with a GBK picture name in a folder, a second entry and some bulk.
    QString writeSample(const QByteArray& password = kPassword) {
        const QString src = path("src.bin");
        QByteArray bulk;
        // The 20000 bytes repeat 'a' to 'g' with a period of 7, so they deflate well; the first
        // test relies on this when it expects under 2000 compressed bytes.
        for (int i = 0; i < 20000; ++i) bulk.append(char('a' + i % 7));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // returning void, and this one returns the archive path.
        EXPECT_TRUE(writeFile(src, bulk));
        ZipWriter w;
        QString error;
        EXPECT_TRUE(w.create(path("sample.lez"), &error)) << error.toStdString();
        w.setPassword(password);
        // Entry order is fixed here (picture, subtitle, media.led), and the tests address entries
        // by index 0, 1 and 2 on that basis.
        EXPECT_TRUE(w.addFile("doc/" + kPictureName, src, &error)) << error.toStdString();
        EXPECT_TRUE(w.addData("txt/" + kBackslashTrail, "subtitle text", &error)) << error.toStdString();
        EXPECT_TRUE(w.addData("media.led", "<Media/>", &error)) << error.toStdString();
        EXPECT_TRUE(w.close(&error)) << error.toStdString();
        return path("sample.lez");
    }
};

}  // namespace

TEST_F(ZipTest, WrittenArchiveReadsBackWithThePassword) {
    const QString archive = writeSample();
    ZipReader r;
    QString error;
    ASSERT_TRUE(r.open(archive, &error)) << error.toStdString();
    // The reader lists entries in the order they were added, and it keeps names as raw bytes
    // rather than decoding them.
    ASSERT_EQ(r.entries().size(), 3);
    EXPECT_EQ(r.entries()[0].rawName, "doc/" + kPictureName);
    EXPECT_EQ(r.entries()[1].rawName, "txt/" + kBackslashTrail);
    EXPECT_EQ(r.entries()[2].rawName, QByteArray("media.led"));
    // The encrypted flag is visible before any password is set, because the directory itself is
    // not encrypted.
    for (const plat::ZipEntry& e : r.entries()) EXPECT_TRUE(e.encrypted);
    EXPECT_LT(r.entries()[0].compressedSize, 2000);  // deflated
    r.setPassword(kPassword);
    // test() decrypts and checks every entry with the password set just before it.
    ASSERT_TRUE(r.test(&error)) << error.toStdString();
    QByteArray data;
    ASSERT_TRUE(r.read(1, &data, &error)) << error.toStdString();
    EXPECT_EQ(data, QByteArray("subtitle text"));
    ASSERT_TRUE(r.extract(0, path("out.bmp"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(path("out.bmp")), readFile(path("src.bin")));
}

TEST_F(ZipTest, InfoZipAcceptsOurArchive) {
    const QString unzip = tool("unzip");
    ASSERT_FALSE(unzip.isEmpty()) << "Info-ZIP unzip is not installed (scripts/deps installs it)";
    const QString archive = writeSample();
    // -t tests every entry; -P passes the password on the command line as Latin-1 bytes.
    const ToolRun test = runTool(unzip, {"-t", "-P", QString::fromLatin1(kPassword), archive});
    ASSERT_TRUE(test.started);
    EXPECT_EQ(test.exitCode, 0) << test.out.toStdString() << test.err.toStdString();
    EXPECT_TRUE(test.out.contains("No errors detected")) << test.out.toStdString();

    // A tool that fails to start also leaves exitCode at -1, which this check would also accept.
    const ToolRun wrong = runTool(unzip, {"-t", "-P", "wrong", archive});
    EXPECT_NE(wrong.exitCode, 0);

    // Contents, extracted by Info-ZIP.
    const ToolRun extract = runTool(unzip, {"-P", QString::fromLatin1(kPassword), "-p", archive, "media.led"});
    // -p writes only the named entry's data to stdout, so the output must equal the stored bytes
    // exactly.
    EXPECT_EQ(extract.exitCode, 0);
    EXPECT_EQ(extract.out, QByteArray("<Media/>"));
}

TEST_F(ZipTest, PythonZipfileAcceptsOurArchiveWithOemNames) {
    const QString python = tool("python3");
    ASSERT_FALSE(python.isEmpty()) << "python3 is not installed (scripts/deps installs it)";
    const QString archive = writeSample();
    // zipfile decodes names that lack the UTF-8 flag as cp437, so encoding them back to cp437
    // restores the raw bytes before GBK decoding. The loop walks the extra field as records made
    // of a 2-byte id, a 2-byte size and that many data bytes, collecting the ids. The output has
    // one object per entry, followed by the wrong-password summary.
    const QString script = QStringLiteral(R"PY(
import json, sys, zipfile, zlib
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        data = z.read(i, pwd=b"KarMWT")
        ids, e = [], i.extra
        while len(e) >= 4:
            ids.append(int.from_bytes(e[0:2], "little"))
            e = e[4 + int.from_bytes(e[2:4], "little"):]
        out.append({"name": i.filename.encode("cp437").decode("gbk"), "flags": i.flag_bits,
                    "method": i.compress_type, "size": len(data), "head": data[:13].decode("latin-1"),
                    "extras": ids, "version": i.extract_version})
    # A wrong password passes the one-byte check of traditional encryption
    # one time in 256; the data it then gives is no deflate stream or fails
    # its CRC. Each of sixteen wrong passwords must be refused one way or the
    # other, and the check byte must refuse some.
    refused = set()
    for n in range(16):
        try:
            z.read(z.infolist()[0], pwd=b"wrong%d" % n)
            refused.add("accepted")
        except RuntimeError:
            refused.add("by the check byte")
        except (zlib.error, zipfile.BadZipFile, EOFError):
            refused.add("as damaged")
    out.append({"wrong": sorted(refused)})
print(json.dumps(out))
)PY");
    // With -c, the archive path becomes sys.argv[1] inside the script.
    const ToolRun r = runTool(python, {"-c", script, archive});
    ASSERT_TRUE(r.started);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QJsonArray list = QJsonDocument::fromJson(r.out).array();
    // Four items: the three entries plus the wrong-password summary.
    ASSERT_EQ(list.size(), 4) << r.out.toStdString();
    EXPECT_EQ(list[0]["name"].toString(), QString::fromUtf8("doc/图片.bmp"));
    // The trailing 0x5C byte must stay inside the GBK character; otherwise the name would come out
    // split or altered.
    EXPECT_EQ(list[1]["name"].toString(), QStringLiteral("txt/") + QChar(0x904B) + ".txt")
        << list[1]["name"].toString().toStdString();
    EXPECT_EQ(list[2]["name"].toString(), QStringLiteral("media.led"));
    for (int i = 0; i < 3; ++i) {
        const int flags = list[i]["flags"].toInt();
        // In the zip general-purpose flags, bit 0 marks encryption, bit 11 (0x800) marks UTF-8
        // names, and for deflate bits 1–2 give the level, where the value 0x4 (binary 10) means
        // fast.
        EXPECT_EQ(flags & 0x1, 0x1) << "encrypted";
        EXPECT_EQ(flags & 0x800, 0) << "no UTF-8 flag: names are in the OEM code page";
        EXPECT_EQ(flags & 0x6, 0x4) << "deflate marked as a fast level";
        // Compression method 8 is deflate.
        EXPECT_EQ(list[i]["method"].toInt(), 8);
        // No Unicode path field that would override the OEM name, no Zip64 field.
        for (const QJsonValue id : list[i]["extras"].toArray()) {
            EXPECT_NE(id.toInt(), 0x7075);
            EXPECT_NE(id.toInt(), 0x0001);
        }
        // Version needed 20 (2.0) is the zip level that covers deflate and traditional encryption.
        EXPECT_EQ(list[i]["version"].toInt(), 20);
    }
    // size is the length of the decrypted, inflated data, so it must match the 20000 bulk bytes
    // written in writeSample.
    EXPECT_EQ(list[0]["size"].toInt(), 20000);
    // head holds the first 13 bytes, and "subtitle text" is exactly 13 characters.
    EXPECT_EQ(list[1]["head"].toString(), QStringLiteral("subtitle text"));
    const QJsonArray wrong = list[3]["wrong"].toArray();
    EXPECT_FALSE(wrong.contains(QStringLiteral("accepted"))) << r.out.toStdString();
    EXPECT_TRUE(wrong.contains(QStringLiteral("by the check byte"))) << r.out.toStdString();
}

TEST_F(ZipTest, InfoZipArchiveReadsWithItsPassword) {
    const QString zipTool = tool("zip");
    ASSERT_FALSE(zipTool.isEmpty()) << "Info-ZIP zip is not installed (scripts/deps installs it)";
    ASSERT_TRUE(writeFile(path("in/media.led"), "<Media Version=\"1.0.0\"/>"));
    ASSERT_TRUE(writeFile(path("in/doc/a.bmp"), QByteArray(5000, 'x')));
    // The working directory is "in", so the stored names are relative, and -r also adds a "doc/"
    // directory entry.
    const ToolRun r = runTool(zipTool, {"-q", "-r", "-P", "KarMWT", path("made.zip"), "media.led", "doc"}, path("in"));
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    ZipReader reader;
    QString error;
    ASSERT_TRUE(reader.open(path("made.zip"), &error)) << error.toStdString();
    reader.setPassword(kPassword);
    ASSERT_TRUE(reader.test(&error)) << error.toStdString();
    // Entries are matched by name, not position, since Info-ZIP chooses its own order; e.index is
    // what read() takes.
    for (const plat::ZipEntry& e : reader.entries()) {
        if (e.rawName == "doc/a.bmp") {
            QByteArray data;
            ASSERT_TRUE(reader.read(e.index, &data, &error));
            EXPECT_EQ(data, QByteArray(5000, 'x'));
            EXPECT_TRUE(e.encrypted);
        }
        if (e.rawName == "doc/") {
            EXPECT_TRUE(e.directory);
        }
    }
}

TEST_F(ZipTest, WrongOrMissingPasswordAndDamageAreRefused) {
    const QString archive = writeSample();
    QString error;
    {
        ZipReader r;
        ASSERT_TRUE(r.open(archive));
        // The password differs only in the case of its last letter. If the one-byte check passes
        // by chance, the damaged deflate stream or CRC still makes test() fail.
        r.setPassword("KarMWt");
        EXPECT_FALSE(r.test(&error));
        EXPECT_FALSE(error.isEmpty());
    }
    {
        ZipReader r;
        ASSERT_TRUE(r.open(archive));
        // No password is set at all, so both test() and read() must refuse.
        EXPECT_FALSE(r.test(&error));
        QByteArray data;
        EXPECT_FALSE(r.read(2, &data, &error));
    }
    {
        // A damaged byte inside the deflated, encrypted data of the first entry.
        QByteArray bytes = readFile(archive);
        // XOR with 0x55 always changes the byte. Only entry data is touched, so the central
        // directory still parses and open() succeeds.
        bytes[30 + 4 + 12 + 40] = char(bytes[30 + 4 + 12 + 40] ^ 0x55);
        ASSERT_TRUE(writeFile(path("damaged.lez"), bytes));
        // The directory is intact, so the archive opens; the entry's data does not check out.
        ZipReader r;
        ASSERT_TRUE(r.open(path("damaged.lez"), &error)) << error.toStdString();
        r.setPassword(kPassword);
        EXPECT_FALSE(r.test(&error));
        EXPECT_FALSE(r.extract(0, path("never.bmp"), &error));
        // A failed extract must not leave a partial output file behind.
        EXPECT_FALSE(QFile::exists(path("never.bmp")));
        QByteArray data;
        EXPECT_TRUE(r.read(1, &data, &error)) << "the other entries stay readable";
    }
    {
        // Refused, and neither a refusal nor an archive read leaves its file open.
        ASSERT_TRUE(QDir().mkpath(path("special")));
        const std::vector<testsupport::special_file> special = testsupport::special_files(path("special"));
        // Only the difference between two counts matters, so constant entries in the /proc/self/fd
        // listing cancel out.
        const auto open_files = [] { return QDir(QStringLiteral("/proc/self/fd")).count(); };
        const uint before = open_files();
        ASSERT_TRUE(writeFile(path("plain.lez"), "not a zip archive at all"));
        ZipReader r;
        EXPECT_FALSE(r.open(path("plain.lez"), &error));
        EXPECT_FALSE(r.open(path("missing.lez"), &error));
        for (const testsupport::special_file& f : special) {
            SCOPED_TRACE(f.what);
            testsupport::within_deadline(f.what, [&] {
                EXPECT_FALSE(r.open(f.path, &error));
                // The error must be exactly the platform's read-failure text for that path, not a
                // libzip message.
                EXPECT_EQ(error, plat::read_failure(f.path));
            });
        }
        // The same reader opens a good archive after the refusals; after close() the descriptor
        // count must be back to where it started.
        EXPECT_TRUE(r.open(archive, &error)) << error.toStdString();
        r.close();
        EXPECT_EQ(open_files(), before);
    }
}

// libzip leaks what it set up for an encryption method it does not support,
// so such an entry is refused before libzip is asked to open it (the error
// is ours, not libzip's). The archive's last entry declares strong
// encryption; the leak-checking fuzz replay of the package reads it too.
TEST_F(ZipTest, ForeignEncryptionIsRefusedUnopened) {
    ZipReader r;
    QString error;
    ASSERT_TRUE(r.open(testsupport::fixture(QStringLiteral("bad-inputs/package-leak.lez")), &error))
        << error.toStdString();
    r.setPassword(kPassword);
    ASSERT_EQ(r.entries().size(), 3);
    EXPECT_FALSE(r.entries()[1].foreignEncryption);
    const plat::ZipEntry& media = r.entries()[2];
    EXPECT_TRUE(media.encrypted);
    EXPECT_TRUE(media.foreignEncryption);
    QByteArray data;
    EXPECT_FALSE(r.read(media.index, &data, &error));
    // The reason is the platform's own text for unsupported entry encryption, which shows the
    // entry was refused before libzip opened it.
    EXPECT_TRUE(error.endsWith(plat::system_reason(plat::kEntryEncryption))) << error.toStdString();
}

TEST_F(ZipTest, FailedWriteLeavesNoArchive) {
    // A source that vanishes before the archive is written, or that is
    // swapped for what is no regular file: the close ends at once, naming it.
    ASSERT_TRUE(writeFile(path("old.lez"), "previous archive"));
    ASSERT_TRUE(QDir().mkpath(path("special")));
    struct Case {
        const char* what;
        QString swapped_in;  // empty: the file is removed
        QString reason;
    };
    std::vector<Case> cases{{"removed", QString(), plat::system_reason(ENOENT)}};
    // Entries under /dev are skipped, because each swapped-in file is moved into place with
    // ::rename and moved back afterwards.
    for (const testsupport::special_file& f : testsupport::special_files(path("special")))
        if (!f.path.startsWith(QLatin1String("/dev/")))
            cases.push_back(
                {f.what, f.path, plat::system_reason(QFileInfo(f.path).isDir() ? EISDIR : plat::kNotRegularFile)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(writeFile(path("gone.bin"), "data"));
        ZipWriter w;
        ASSERT_TRUE(w.create(path("new.lez")));
        w.setPassword(kPassword);
        // addFile succeeds while the source exists, and the source is read only at close(), which
        // is why removing or swapping it afterwards makes close() fail.
        ASSERT_TRUE(w.addFile("gone.bin", path("gone.bin")));
        ASSERT_TRUE(QFile::remove(path("gone.bin")));
        if (!c.swapped_in.isEmpty()) {
            ASSERT_EQ(::rename(QFile::encodeName(c.swapped_in), QFile::encodeName(path("gone.bin"))), 0);
        }
        QString error;
        testsupport::within_deadline(c.what, [&] { EXPECT_FALSE(w.close(&error)); });
        EXPECT_EQ(error, plat::failure_text(path("gone.bin"), c.reason));
        if (!c.swapped_in.isEmpty()) {
            // Moving the special file back restores it for the next case and for the directory
            // removal after the loop.
            ASSERT_EQ(::rename(QFile::encodeName(path("gone.bin")), QFile::encodeName(c.swapped_in)), 0);
        }
        // The failed close must leave nothing under the target name.
        EXPECT_FALSE(QFile::exists(path("new.lez")));
    }
    QDir(path("special")).removeRecursively();
    {
        ZipWriter w;
        ASSERT_TRUE(w.create(path("old.lez")));
        QString error;
        // A source already missing when it is added is refused at once, and the error names it.
        EXPECT_FALSE(w.addFile("x", path("does-not-exist"), &error));
        EXPECT_TRUE(error.contains("does-not-exist"));
    }  // dropped without close
    // Dropping the writer without close() keeps the earlier archive unchanged.
    EXPECT_EQ(readFile(path("old.lez")), QByteArray("previous archive"));
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // QDir::Hidden is needed because temporary archives start with a dot; only old.lez may remain.
    EXPECT_EQ(left, QStringList({"old.lez"})) << left.join(",").toStdString();
}

// The archive is packed straight into its temporary file: by the time the
// last entry is packed, the first entry and most of the second (1 MB each)
// are on the disk, while the archive's own name appears only once it is
// whole.
TEST_F(ZipTest, TheArchiveGoesToItsFileAsItIsPacked) {
    // A fixed seed keeps the data the same from run to run.
    QRandomGenerator random(3);
    for (const char* name : {"one.bin", "two.bin"}) {
        QByteArray bytes(1 << 20, Qt::Uninitialized);  // does not compress
        // fillRange fills 32-bit words, so bytes.size() / 4 = 262144 words cover all 1 MB.
        random.fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        ASSERT_TRUE(writeFile(path(name), bytes));
    }
    ZipWriter w;
    ASSERT_TRUE(w.create(path("stream.lez")));
    w.setPassword(kPassword);
    ASSERT_TRUE(w.addFile("one.bin", path("one.bin")));
    ASSERT_TRUE(w.addFile("two.bin", path("two.bin")));
    ASSERT_TRUE(w.addData("media.led", "<Media/>"));
    // What lies on the disk as the last of three entries is packed.
    qint64 on_disk = -1;
    bool target_seen = false;
    w.setProgress([&](double done) {
        // Progress at or above 2/3 means the first two entries are done and the third is being
        // packed; once on_disk is set (not -1), later calls return early, so only the first such
        // call is recorded.
        if (done < 2.0 / 3 || done >= 1 || on_disk >= 0) return;
        const QStringList temporary = QDir(dir.path()).entryList({".stream.lez.saving-*"}, QDir::Files | QDir::Hidden);
        // Zero is recorded unless exactly one temporary file is found.
        on_disk = temporary.size() == 1 ? QFileInfo(path(temporary[0])).size() : 0;
        target_seen = QFile::exists(path("stream.lez"));
    });
    QString error;
    ASSERT_TRUE(w.close(&error)) << error.toStdString();
    // 3 << 19 is 1572864 bytes (1.5 MB), which needs the whole first entry plus more than half of
    // the second on disk.
    EXPECT_GT(on_disk, 3 << 19);
    EXPECT_FALSE(target_seen);
    ZipReader r;
    ASSERT_TRUE(r.open(path("stream.lez")));
    r.setPassword(kPassword);
    EXPECT_TRUE(r.test(&error)) << error.toStdString();
    // After a successful close, neither the archive's temporary file nor any other file starting
    // with ".stream.lez" is left.
    EXPECT_EQ(QDir(dir.path()).entryList({".stream.lez*"}, QDir::Files | QDir::Hidden), QStringList());
}

// A write that fails part-way (here past a size limit on every file of the
// process) names the archive and the system's reason, keeps the earlier
// archive and leaves no temporary file.
TEST_F(ZipTest, AWriteThatFailsKeepsTheEarlierArchiveAndSaysWhy) {
    // The 256 KB of random bytes do not compress, so the archive must exceed the 100 KB limit.
    QByteArray bytes(256 * 1024, Qt::Uninitialized);
    QRandomGenerator(4).fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    ASSERT_TRUE(writeFile(path("big.bin"), bytes));
    ASSERT_TRUE(writeFile(path("old.lez"), "previous archive"));
    ZipWriter w;
    ASSERT_TRUE(w.create(path("old.lez")));
    w.setPassword(kPassword);
    ASSERT_TRUE(w.addFile("big.bin", path("big.bin")));
    QString error;
    {
        // Only close() runs inside the block that sets the limit, so the checks below write and
        // read files without it.
        testsupport::FileSizeLimit limit(100 * 1024);
        EXPECT_FALSE(w.close(&error));
    }
    // The expected error is the archive path, a colon, and the program's Chinese wording for a
    // file that is too large.
    EXPECT_EQ(error.toStdString(), (path("old.lez") + QStringLiteral(u": 文件过大")).toStdString());
    EXPECT_EQ(readFile(path("old.lez")), QByteArray("previous archive"));
    // Only the source and the untouched earlier archive remain, with no temporary file left.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"big.bin", "old.lez"}));
}
