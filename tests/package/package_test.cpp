// Export and import of project packages against outside tools and hostile archives.
#include "disk_faults.h"
#include "package_fixture.h"
#include "platform/atomic_file.h"
#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/zip/zip_archive.h"
#include "test_support.h"
#include "tool_run.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>
#include <dirent.h>

using testsupport::hex;
using testsupport::readFile;
using testsupport::writeFile;

namespace {

// One content file for the round-trip tests: source is relative to the temporary test folder, and
// bytes are what the package must carry unchanged, compared byte for byte after export and import.
struct Content {
    QString source;  // below the test folder
    QByteArray bytes;
};

// Content files: two "a.bmp" from different folders, a GBK-named picture and
// a subtitle document with a GBK name.
const Content kImages[] = {
    {QStringLiteral("one/a.bmp"), "first picture"},
    {QStringLiteral("two/a.bmp"), "second picture"},
    {QStringLiteral(u"图片/风景.bmp"), "gbk picture"},
};
// The subtitle is an RTF document under a folder with a Chinese name, so both its stored entry
// name and its bytes have to survive the package without being re-encoded.
const Content kSubtitle = {QStringLiteral(u"文档/字幕.rtf"),
                           "{\\rtf1\\ansi\\ansicpg936 {\\fonttbl{\\f0 SimSun;}}\\f0 \\'d7\\'d6\\'c4\\'bb}"};

// Walks the region's file chain by file_count rather than until null, so file_count and the next
// links must agree; the paths come back in play order.
QStringList file_paths(window_struct* w) {
    QStringList out;
    file_struct* f = w->first_file;
    for (i32 i = 0; i < w->file_count; ++i, f = f->next) out << f->path.str();
    return out;
}

// Follows next from the first region of the first program, index times, with no bound check: index
// must be below that program's region count, e.g. 1 gives the second region.
window_struct* region_at(screen_struct* s, int index) {
    window_struct* w = s->play_list->first_program->first_region;
    while (index-- > 0) w = w->next;
    return w;
}

// Everything below a folder, with the bytes of each file.
QStringList listing(const QString& folder) {
    QStringList out;
    // Hidden entries are included, so leftover hidden staging folders or temporary files show up
    // as a difference between two listings.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString entry = it.next();
        // Each line pairs the path with the hex of its bytes, so equal listings mean no file was
        // added, removed or changed.
        out << entry + QLatin1Char(' ') + QString::fromLatin1(readFile(entry).toHex());
    }
    // Sorted because QDirIterator gives no fixed order; two listings of the same folder then
    // compare equal.
    out.sort();
    return out;
}

// Builds one program with an image region of three files, two of them named a.bmp, and a subtitle
// region of one file, then checks the package entries.
class PackageRoundTrip : public PackageTest {
protected:
    // A failed ASSERT here only returns from this helper, so the calling test goes on; each test
    // calls it first, before anything it checks.
    void build_project() {
        screen_struct* s = screen();
        ASSERT_TRUE(add_program(s));
        s->play_list->current_program->Program_Name = QStringLiteral(u"节目一");
        ASSERT_TRUE(add_window(s, REGION_IMAGE_TEXT));
        // The two a.bmp files from different folders force a name clash inside the package's doc
        // folder.
        for (const Content& c : kImages) {
            ASSERT_TRUE(writeFile(path(c.source), c.bytes));
            ASSERT_TRUE(add_file(s, path(c.source)));
        }
        ASSERT_TRUE(add_window(s, REGION_SUBTITLE));
        ASSERT_TRUE(writeFile(path(kSubtitle.source), kSubtitle.bytes));
        ASSERT_TRUE(add_file(s, path(kSubtitle.source)));
        // After the last add_file the current file is the subtitle, so these playback settings
        // land on it and are checked again after an import.
        file_struct* f = s->play_list->current_program->current_region->current_file;
        f->In_Action = 7, f->In_Speed = 3, f->Stay = 12, f->Algin = 2, f->Rotate = 1, f->Enter_Stay = 4, f->V_Align = 2;
        // A project path that does not exist; export must leave it as it is.
        card().Prj_File = path("original.led");
    }
    // Images in region order under doc, then the subtitle under txt, media.led last; the second
    // a.bmp is stored as 0_a.bmp because doc/a.bmp is taken.
    QStringList expected_entries() const {
        return {"doc/a.bmp", "doc/0_a.bmp", QStringLiteral(u"doc/风景.bmp"), QStringLiteral(u"txt/字幕.rtf"),
                "media.led"};
    }
};

}  // namespace

TEST_F(PackageRoundTrip, ExportedPackageOpensWithInfoZipAndPython) {
    build_project();
    // Snapshot of the work folder, so the test can show that export writes nothing there.
    const QStringList work_before = listing(work());
    const QString archive = path("out.lez");
    const PackageResult r = export_project_package(*screen(), archive);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.entries, expected_entries());
    // The model is untouched and the work folder as it was.
    EXPECT_EQ(file_paths(region_at(screen(), 0)).first(), path("one/a.bmp"));
    EXPECT_EQ(card().Prj_File, path("original.led"));
    EXPECT_EQ(services().prj_tmp_path, work());
    EXPECT_EQ(listing(work()), work_before);
    // Only out.lez is left: no hidden or suffixed temporary file beside it from writing the
    // archive.
    EXPECT_EQ(QDir(dir.path()).entryList({"*.lez*", ".*.lez*"}, QDir::Files | QDir::Hidden), QStringList{"out.lez"});

    // A missing tool makes the test fail, not skip.
    const QString python = tool("python3");
    ASSERT_FALSE(python.isEmpty()) << "python3 is not installed (scripts/deps installs it)";
    {
        // Python's zipfile decodes names without the UTF-8 flag as cp437; encoding back to cp437
        // restores the stored bytes, which are then read as GBK.
        const QString script = QStringLiteral(R"PY(
import json, sys, zipfile
out = []
with zipfile.ZipFile(sys.argv[1]) as z:
    for i in z.infolist():
        out.append({"name": i.filename.encode("cp437").decode("gbk"), "flags": i.flag_bits,
                    "method": i.compress_type, "data": z.read(i, pwd=b"KarMWT").hex()})
print(json.dumps(out))
)PY");
        const ToolRun run = runTool(python, {"-c", script, archive});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        const QJsonArray list = QJsonDocument::fromJson(run.out).array();
        // Exactly the five expected entries, with no folder entries added.
        ASSERT_EQ(list.size(), 5);
        auto data = [&](int i) { return QByteArray::fromHex(list[i].toObject().value("data").toString().toLatin1()); };
        QStringList names;
        for (const QJsonValue& item : list) {
            const QJsonObject v = item.toObject();
            names << v["name"].toString();
            // Mask 0x801 keeps bit 0 (encrypted) and bit 11 (UTF-8 names); only bit 0 may be set.
            EXPECT_EQ(v["flags"].toInt() & 0x801, 0x1) << "encrypted, names not flagged as UTF-8";
            // Method 8 is deflate.
            EXPECT_EQ(v["method"].toInt(), 8);
        }
        EXPECT_EQ(names, expected_entries());
        EXPECT_EQ(data(0), kImages[0].bytes);
        EXPECT_EQ(data(1), kImages[1].bytes);
        EXPECT_EQ(data(2), kImages[2].bytes);
        EXPECT_EQ(data(3), kSubtitle.bytes);
        const QByteArray media = data(4);
        // media.led names the copies relative to itself with backslashes, not by the original
        // absolute paths.
        EXPECT_TRUE(media.contains("Name=\"..\\doc\\a.bmp\"")) << media.toStdString();
        EXPECT_TRUE(media.contains("Name=\"..\\doc\\0_a.bmp\""));
        EXPECT_TRUE(media.contains(QStringLiteral(u"Name=\"..\\txt\\字幕.rtf\"").toUtf8()));
    }
    const QString unzip = tool("unzip");
    ASSERT_FALSE(unzip.isEmpty()) << "Info-ZIP unzip is not installed (scripts/deps installs it)";
    {
        // -t checks every entry's data with the password; a wrong CRC or password gives a nonzero
        // exit code.
        const ToolRun test = runTool(unzip, {"-t", "-P", "KarMWT", archive});
        EXPECT_EQ(test.exitCode, 0) << test.out.toStdString();
        // Info-ZIP lists the names as stored: OEM code page bytes.
        const ToolRun names = runTool(unzip, {"-Z1", archive});
        ASSERT_EQ(names.exitCode, 0) << names.err.toStdString();
        QString listed;
        // The names must convert from the OEM code page, which only works if they were stored in
        // it.
        ASSERT_TRUE(plat::fromOem(names.out, &listed));
        EXPECT_EQ(listed.split('\n', Qt::SkipEmptyParts), expected_entries());
        // -p writes the chosen entry's data to standard output, so it can be compared with the
        // original bytes.
        const ToolRun subtitle = runTool(unzip, {"-p", "-P", "KarMWT", archive, "txt/*.rtf"});
        EXPECT_EQ(subtitle.exitCode, 0);
        EXPECT_EQ(subtitle.out, kSubtitle.bytes);
    }

    // A second export: the same names.
    const PackageResult again = export_project_package(*screen(), path("again.lez"));
    // A second export from the same model picks the same names, so the naming does not depend on
    // earlier exports.
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.entries, expected_entries());
    EXPECT_EQ(listing(work()), work_before);
}

TEST_F(PackageRoundTrip, ExportedPackageImportsIntoAnotherRun) {
    build_project();
    ASSERT_TRUE(export_project_package(*screen(), path("out.lez")).ok);
    // The originals go away: the imported project must use its own copies.
    ASSERT_TRUE(QDir(path("one")).removeRecursively());
    // A new model, but the work folder stays; export left it as it was.
    fresh_model();

    const PackageResult r = import_project_package(*screen(), path("out.lez"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The project path becomes the extracted media.led in the work folder.
    EXPECT_EQ(card().Prj_File, work() + "media.led");
    ASSERT_EQ(screen()->play_list->program_count, 1);
    EXPECT_EQ(screen()->play_list->first_program->Program_Name.str(), QStringLiteral(u"节目一"));
    window_struct* images = region_at(screen(), 0);
    window_struct* subtitles = region_at(screen(), 1);
    // File paths are rewritten to absolute paths in the work folder, in the same order as before
    // the export.
    EXPECT_EQ(file_paths(images),
              QStringList({work() + "doc/a.bmp", work() + "doc/0_a.bmp", work() + QStringLiteral(u"doc/风景.bmp")}));
    EXPECT_EQ(file_paths(subtitles), QStringList({work() + QStringLiteral(u"txt/字幕.rtf")}));
    EXPECT_EQ(readFile(work() + "doc/a.bmp"), kImages[0].bytes);
    EXPECT_EQ(readFile(work() + "doc/0_a.bmp"), kImages[1].bytes);
    EXPECT_EQ(readFile(work() + QStringLiteral(u"doc/风景.bmp")), kImages[2].bytes);
    EXPECT_EQ(readFile(work() + QStringLiteral(u"txt/字幕.rtf")), kSubtitle.bytes);
    // The subtitle's playback settings went through media.led unchanged.
    const file_struct* f = subtitles->first_file;
    EXPECT_EQ(f->In_Action, 7);
    EXPECT_EQ(f->In_Speed, 3);
    EXPECT_EQ(f->Stay, 12);
    EXPECT_EQ(f->Algin, 2);
    EXPECT_EQ(f->Rotate, 1);
    EXPECT_EQ(f->Enter_Stay, 4);
    EXPECT_EQ(f->V_Align, 2);

    // The staging folder the import uses, hidden or not, is gone after success.
    EXPECT_TRUE(QDir(work()).entryList({"import-*"}, QDir::Dirs | QDir::Hidden).isEmpty());

    // Imported once more over its own files, then exported again from the work
    // folder: the copies' own names come back.
    ASSERT_TRUE(import_project_package(*screen(), path("out.lez")).ok);
    EXPECT_EQ(readFile(work() + "doc/0_a.bmp"), kImages[1].bytes);
    EXPECT_TRUE(QDir(work()).entryList({"import-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
    // Exporting from paths already inside the work folder gives the same entry names, not a
    // further prefix on 0_a.bmp.
    const PackageResult again = export_project_package(*screen(), path("again.lez"));
    ASSERT_TRUE(again.ok) << again.error.toStdString();
    EXPECT_EQ(again.entries, expected_entries());
}

TEST_F(PackageTest, InfoZipPackageImports) {
    const QString zipTool = tool("zip");
    ASSERT_FALSE(zipTool.isEmpty()) << "Info-ZIP zip is not installed (scripts/deps installs it)";
    // A project written elsewhere whose files are named relative to it.
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_IMAGE_TEXT));
    // A project written elsewhere names its files relative to media.led, with backslashes.
    ASSERT_TRUE(add_file(screen(), "..\\doc\\p.bmp"));
    ASSERT_TRUE(add_window(screen(), REGION_SUBTITLE));
    ASSERT_TRUE(add_file(screen(), "..\\txt\\s.txt"));
    // The model's own serialization supplies a media.led that the import can read.
    const QByteArray project = project_file_bytes(*screen());
    ASSERT_TRUE(writeFile(path("made/media.led"), project));
    ASSERT_TRUE(writeFile(path("made/doc/p.bmp"), "picture bytes"));
    ASSERT_TRUE(writeFile(path("made/txt/s.txt"), "subtitle bytes"));
    // Run inside made so entries are relative; with -r Info-ZIP also stores the folders themselves
    // as entries, which the import has to accept.
    const ToolRun run =
        runTool(zipTool, {"-q", "-r", "-P", "KarMWT", path("made.lez"), "doc", "txt", "media.led"}, path("made"));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Drops the project used only to write media.led.
    fresh_model();

    const PackageResult r = import_project_package(*screen(), path("made.lez"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // The relative names are resolved against the work folder where media.led was extracted.
    EXPECT_EQ(file_paths(region_at(screen(), 0)), QStringList({work() + "doc/p.bmp"}));
    EXPECT_EQ(file_paths(region_at(screen(), 1)), QStringList({work() + "txt/s.txt"}));
    EXPECT_EQ(readFile(work() + "txt/s.txt"), QByteArray("subtitle bytes"));
}

// A time region holds no files, so the package holds media.led alone.
TEST_F(PackageTest, ProjectWithoutFilesGivesOneEntry) {
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_TIME));
    const PackageResult r = export_project_package(*screen(), path("time.lez"));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.entries, QStringList({"media.led"}));
    // Opened without a password: entry names are readable, and rawName gives the stored bytes.
    plat::ZipReader z;
    ASSERT_TRUE(z.open(path("time.lez")));
    ASSERT_EQ(z.entries().size(), 1);
    EXPECT_EQ(z.entries()[0].rawName, QByteArray("media.led"));
}

TEST_F(PackageTest, PasswordComesFromTheSettings) {
    // With no config.cfg yet, package_password returns the built-in password.
    EXPECT_EQ(package_password(), QByteArray("KarMWT"));
    // config.cfg lies in the program folder, which the fixture puts in the test folder; the next
    // call reads the new value.
    ASSERT_TRUE(writeFile(path("config.cfg"), "[setting]\r\npackage_password=Other1\r\n"));
    EXPECT_EQ(package_password(), QByteArray("Other1"));
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(export_project_package(*screen(), path("other.lez")).ok);
    plat::ZipReader z;
    ASSERT_TRUE(z.open(path("other.lez")));
    // test() reads each entry, so it fails with the old password and passes with the one from the
    // settings.
    z.setPassword("KarMWT");
    EXPECT_FALSE(z.test());
    z.setPassword("Other1");
    EXPECT_TRUE(z.test());
    // Import must make the work folder itself when it is missing.
    ASSERT_TRUE(QDir(work()).removeRecursively());  // made again by the import
    EXPECT_TRUE(import_project_package(*screen(), path("other.lez")).ok);
}

TEST_F(PackageTest, FailedExportLeavesNoArchive) {
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_IMAGE_TEXT));
    ASSERT_TRUE(writeFile(path("here.bmp"), "x"));
    ASSERT_TRUE(add_file(screen(), path("here.bmp")));
    // add_file accepts a path with no file behind it; export then fails on it.
    ASSERT_TRUE(add_file(screen(), path("gone.bmp")));  // no such file
    // An earlier package at the destination, to show a failed export does not replace it.
    ASSERT_TRUE(writeFile(path("old.lez"), "an earlier package"));

    // The command form reports a failure once in a message box and once as a red log line, with
    // the same text.
    export_package_command(path("old.lez"));
    const QString told = QStringLiteral(u"播放文件导出失败!\n%1: 文件或文件夹不存在").arg(path("gone.bmp"));
    EXPECT_EQ(notifier.boxes, QStringList{told});
    EXPECT_EQ(log.texts(LOG_RED), QStringList{told});
    // The earlier package is kept whole, so the archive is not written over the destination in
    // place.
    EXPECT_EQ(readFile(path("old.lez")), QByteArray("an earlier package"));

    // An archive that cannot be written: nothing half-made remains.
    ASSERT_TRUE(delete_file(screen()));
    const PackageResult r = export_project_package(*screen(), path("no/such/folder/x.lez"));
    EXPECT_FALSE(r.ok);
    // Export makes no folders on the way to a destination it cannot write.
    EXPECT_FALSE(QFileInfo::exists(path("no")));

    // A cancelled dialog does nothing.
    notifier.boxes.clear();
    // An empty path stands for a cancelled file dialog: no box, no log line.
    export_package_command(QString());
    import_package_command(QString());
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

namespace {

// A package made entry by entry, media.led valid unless given.
QString make_package(const QString& file, const QList<QPair<QByteArray, QByteArray>>& entries,
                     const QByteArray& password = "KarMWT") {
    // Writes the entries in the given order with the given names as stored bytes, each through the
    // same password.
    plat::ZipWriter w;
    EXPECT_TRUE(w.create(file));
    w.setPassword(password);
    for (const auto& e : entries) EXPECT_TRUE(w.addData(e.first, e.second));
    EXPECT_TRUE(w.close());
    return file;
}

// The smallest project the import accepts: version 1.0.0 and an empty screen.
const QByteArray kMedia = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Media Version=\"1.0.0\"><Screen/></Media>";

}  // namespace

TEST_F(PackageTest, HostileOrBrokenPackagesAreRefusedWholeAndChangeNothing) {
    // The current project and a stale media.led from an earlier run.
    ASSERT_TRUE(add_program(screen()));
    // Two programs, so a replaced model would show a different count.
    ASSERT_TRUE(add_program(screen()));
    card().Prj_File = path("mine.led");
    // Three programs: if the import ever read this stale file, the count would become 3.
    const QByteArray stale =
        "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen><Program/><Program/><Program/></Screen></Media>";
    ASSERT_TRUE(writeFile(work() + "media.led", stale));
    ASSERT_TRUE(writeFile(work() + "doc/keep.bmp", "kept"));

    // Each case is either entries written by make_package or rawFile written as is, with the
    // reason the message box must give.
    struct Case {
        const char* what;
        QList<QPair<QByteArray, QByteArray>> entries;
        QByteArray password = "KarMWT";
        QByteArray rawFile;    // instead of entries: the file's bytes
        const char* why = "";  // the reason the box gives
    } cases[] = {
        {"parent with slash",
         {{"doc/ok.bmp", "x"}, {"../evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 ../evil.txt 会写到工作文件夹之外"},
        {"parent with backslash",
         {{"doc/ok.bmp", "x"}, {"..\\evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 ..\\evil.txt 会写到工作文件夹之外"},
        {"parent deeper",
         {{"doc/../../evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 doc/../../evil.txt 会写到工作文件夹之外"},
        {"parent mixed",
         {{"doc\\..\\..\\evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 doc\\..\\..\\evil.txt 会写到工作文件夹之外"},
        {"absolute",
         {{"/tmp/evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 /tmp/evil.txt 会写到工作文件夹之外"},
        {"absolute backslash",
         {{"\\evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 \\evil.txt 会写到工作文件夹之外"},
        {"drive letter",
         {{"C:/evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 C:/evil.txt 会写到工作文件夹之外"},
        {"drive relative",
         {{"C:evil.txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "条目 C:evil.txt 会写到工作文件夹之外"},
        {"no media.led", {{"doc/ok.bmp", "x"}}, "KarMWT", {}, "文件包中没有 media.led"},
        {"not encrypted", {{"doc/ok.bmp", "x"}, {"media.led", kMedia}}, "", {}, "条目 doc/ok.bmp 没有加密"},
        {"wrong password", {{"doc/ok.bmp", "x"}, {"media.led", kMedia}}, "karmwt", {}, "文件包已损坏, 或密码不同"},
        {"media.led not a document",
         {{"doc/ok.bmp", "x"}, {"media.led", "<Media"}},
         "KarMWT",
         {},
         "media.led 中没有可以读取的工程"},
        {"media.led another version",
         {{"doc/ok.bmp", "x"}, {"media.led", "<Media Version=\"1.0\"/>"}},
         "KarMWT",
         {},
         "media.led 中没有可以读取的工程"},
        {"two media.led", {{"media.led", kMedia}, {"MEDIA.LED", kMedia}}, "KarMWT", {}, "文件包中有多个 media.led"},
        {"file where a folder goes",
         {{"doc/ok.bmp", "x"}, {"doc/ok.bmp/inner", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "doc/ok.bmp 既是文件又是文件夹"},
        {"file where the work folder has a folder",
         {{"doc/ok.bmp", "x"}, {"txt", "x"}, {"media.led", kMedia}},
         "KarMWT",
         {},
         "txt 在工作文件夹中是文件夹"},
        {"not a zip", {}, "KarMWT", "PK\x03\x04 but nothing more", "文件包已损坏, 或密码不同"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A file per case, so no case sees an earlier case's archive.
        const QString file = path(QString("bad%1.lez").arg(n++));
        // A nonempty rawFile replaces the archive entirely.
        if (!c.rawFile.isEmpty())
            ASSERT_TRUE(writeFile(file, c.rawFile));
        else
            make_package(file, c.entries, c.password);
        notifier.boxes.clear();
        log.lines.clear();
        import_package_command(file);
        // Every refusal uses the same title and names the package, then the reason for that case.
        EXPECT_EQ(notifier.boxes,
                  QStringList{QStringLiteral(u"格式错误或文件已损坏!\n%1: %2").arg(file, QString::fromUtf8(c.why))});
        EXPECT_EQ(log.texts(LOG_RED), notifier.boxes);
        // Nothing was written, inside the work folder or out of it.
        EXPECT_FALSE(QFileInfo::exists(work() + "doc/ok.bmp"));
        // Checks each place a path-escaping entry could have landed: beside the work folder, in
        // it, and under /tmp.
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/evil.txt"));
        EXPECT_FALSE(QFileInfo::exists(work() + "evil.txt"));
        EXPECT_FALSE(QFileInfo::exists("/tmp/evil.txt"));
        EXPECT_EQ(readFile(work() + "media.led"), stale);
        EXPECT_EQ(readFile(work() + "doc/keep.bmp"), QByteArray("kept"));
        // The project and its path are as they were; the stale file was not opened.
        EXPECT_EQ(screen()->play_list->program_count, 2);
        EXPECT_EQ(card().Prj_File, path("mine.led"));
    }
}

// A package that cannot be read at all is named once, with the system's
// reason, at once (a FIFO would hold a reader for ever).
TEST_F(PackageTest, APackageThatCannotBeReadIsNamedOnceWithTheReason) {
    ASSERT_TRUE(QDir().mkpath(path("special")));
    // Non-regular files from the test support, plus a missing file, none of which can be read as a
    // package.
    std::vector<testsupport::special_file> files = testsupport::special_files(path("special"));
    files.push_back({"a missing file", path("missing.lez")});
    for (const testsupport::special_file& f : files) {
        SCOPED_TRACE(f.what);
        notifier.boxes.clear();
        log.lines.clear();
        // Fails if the command does not return in time, e.g. waiting on a FIFO.
        testsupport::within_deadline(f.what, [&] { import_package_command(f.path); });
        const QString why = plat::read_failure(f.path);
        // The reason starts with the native path, so the box names the file once.
        ASSERT_TRUE(why.startsWith(QDir::toNativeSeparators(f.path) + ": ")) << why.toStdString();
        EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral(u"播放文件导入失败!\n") + why});
        EXPECT_EQ(log.texts(LOG_RED), notifier.boxes);
    }
}

TEST_F(PackageTest, ProjectThatFailsWhileReadingIsRolledBack) {
    ASSERT_TRUE(add_program(screen()));
    screen()->play_list->current_program->Program_Name = QStringLiteral(u"原来的");
    ASSERT_TRUE(add_window(screen(), REGION_IMAGE_TEXT));
    ASSERT_TRUE(writeFile(path("mine.bmp"), "x"));
    ASSERT_TRUE(add_file(screen(), path("mine.bmp")));
    card().Prj_File = path("mine.led");
    // Well-formed, right version, but a program whose play mode is not a number.
    const QByteArray broken = "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen>"
                              "<Program Program_Name=\"new\" Play_Mode=\"often\"/></Screen></Media>";
    const QString file =
        make_package(path("broken.lez"), {{"doc/new.bmp", "n"}, {"txt/s.txt", "s"}, {"media.led", broken}});
    // Files of an earlier import that the package would replace.
    ASSERT_TRUE(writeFile(work() + "doc/new.bmp", "earlier picture"));
    ASSERT_TRUE(writeFile(work() + "media.led", "earlier project"));

    import_package_command(file);
    // The reader's reason, in the windows' language.
    EXPECT_EQ(
        notifier.boxes,
        QStringList{QStringLiteral(
                        u"格式错误或文件已损坏!\n%1: media.led: 'often' 不是 Play_Mode 的有效值 (应为 0 到 255 的整数)")
                        .arg(file)});
    EXPECT_EQ(card().Prj_File, path("mine.led"));
    ASSERT_EQ(screen()->play_list->program_count, 1);
    EXPECT_EQ(screen()->play_list->first_program->Program_Name.str(), QStringLiteral(u"原来的"));
    ASSERT_EQ(screen()->play_list->first_program->region_count, 1);
    EXPECT_EQ(file_paths(screen()->play_list->first_program->first_region), QStringList({path("mine.bmp")}));
    // The copies of replaced files set aside during the import are removed after they are put
    // back.
    EXPECT_TRUE(QDir(work()).entryList({"restore-*"}, QDir::Files).isEmpty());
    // The work folder is as it was: replaced files back, new ones gone.
    EXPECT_EQ(readFile(work() + "doc/new.bmp"), QByteArray("earlier picture"));
    EXPECT_EQ(readFile(work() + "media.led"), QByteArray("earlier project"));
    // A file the failed import brought in is removed, not kept.
    EXPECT_FALSE(QFileInfo::exists(work() + "txt/s.txt"));
    EXPECT_TRUE(QDir(work()).entryList({"import-*"}, QDir::Dirs | QDir::Hidden).isEmpty());
}

// An import that fails when the project it brought cannot be read puts the
// project back from memory: the work folder that has just taken the package
// may have no room for anything more, and a project emptied by a failed
// restore, with the operator's path kept, was saved over the operator's file.
TEST_F(PackageTest, FailedImportPutsTheProjectBackWithoutWritingAnything) {
    // Two programs with subtitle regions make the saved document larger than kRoom.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(add_program(screen()));
        ASSERT_TRUE(add_window(screen(), REGION_SUBTITLE));
    }
    card().Prj_File = path("mine.led");
    // The document without its comment, which carries the time of writing.
    const auto document = [&] {
        const QByteArray bytes = project_file_bytes(*screen());
        // Cuts everything before the closing comment marker, so documents written at different
        // times can be compared.
        return bytes.mid(bytes.indexOf("-->"));
    };
    const QByteArray before = document();
    const QByteArray broken = "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen>"
                              "<Program Program_Name=\"new\" Play_Mode=\"often\"/></Screen></Media>";
    const QString file = make_package(path("broken.lez"), {{"media.led", broken}});
    // The package's files fit; the project before the import would not.
    constexpr int kRoom = 1000;
    ASSERT_LT(broken.size(), kRoom);
    ASSERT_GT(before.size(), kRoom);
    {
        // The limit holds only while the import runs and is lifted when the block ends.
        testsupport::FileSizeLimit limit(kRoom);
        import_package_command(file);
    }
    // The reader's reason, in the windows' language.
    EXPECT_EQ(
        notifier.boxes,
        QStringList{QStringLiteral(
                        u"格式错误或文件已损坏!\n%1: media.led: 'often' 不是 Play_Mode 的有效值 (应为 0 到 255 的整数)")
                        .arg(file)});
    EXPECT_EQ(card().Prj_File, path("mine.led"));
    EXPECT_EQ(screen()->play_list->program_count, 2);
    // The model serializes as before, so it was restored in memory, not read back from a file
    // written under the limit.
    EXPECT_TRUE(document() == before);
}

// A full disk fails an export (the package's folder on it) or an import (the
// work folder on it): each is told once, in the box and one red line, with
// the file and the reason; an import of a sound package is not called
// damaged. The earlier package, the project and the work folder stay as they
// were, and nothing is left beside them.
TEST_F(PackageTest, AFullDiskFailsExportAndImportWithTheReason) {
    // A 256 KiB disk; the test skips where none can be made.
    testsupport::SmallDisk disk(256 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    // The work folder lives on the small disk, so the import's writes hit the full disk.
    services().prj_tmp_path = disk.path();
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_program(screen()));
    card().Prj_File = path("mine.led");
    // The package itself lies on the normal disk, so it can be read.
    const QString package = make_package(path("good.lez"), {{"doc/new.bmp", "n"}, {"media.led", kMedia}});
    ASSERT_TRUE(writeFile(disk.path() + "media.led", "earlier project"));
    ASSERT_TRUE(writeFile(disk.path() + "out.lez", "earlier package"));
    ASSERT_TRUE(disk.fill());
    // Names on the full disk, to show the failed export leaves nothing beside them.
    const QStringList before = QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    export_package_command(disk.path() + "out.lez");
    EXPECT_EQ(notifier.boxes,
              QStringList{QStringLiteral(u"播放文件导出失败!\n%1out.lez: 磁盘空间不足").arg(disk.path())});
    EXPECT_EQ(log.texts(LOG_RED), notifier.boxes);
    EXPECT_EQ(readFile(disk.path() + "out.lez"), QByteArray("earlier package"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);

    notifier.boxes.clear();
    log.lines.clear();
    import_package_command(package);
    ASSERT_EQ(notifier.boxes.size(), 1);
    // The failing file is somewhere in the work folder; only its start and the reason are fixed.
    EXPECT_TRUE(notifier.boxes[0].startsWith(QStringLiteral(u"播放文件导入失败!\n") + disk.path()))
        << notifier.boxes[0].toStdString();
    EXPECT_TRUE(notifier.boxes[0].endsWith(QStringLiteral(u": 磁盘空间不足"))) << notifier.boxes[0].toStdString();
    EXPECT_EQ(log.texts(LOG_RED), notifier.boxes);
    EXPECT_EQ(readFile(disk.path() + "media.led"), QByteArray("earlier project"));
    // Nothing from the package remains after the failure.
    EXPECT_FALSE(QFileInfo::exists(disk.path() + "doc/new.bmp"));
    EXPECT_EQ(screen()->play_list->program_count, 2);
    EXPECT_EQ(card().Prj_File, path("mine.led"));
}

// A failed import takes back the folders it made, its own and those of its
// entries, down to the last one.
TEST_F(PackageTest, FailedImportLeavesTheWorkFolderExactlyAsItWas) {
    ASSERT_TRUE(writeFile(work() + "doc/keep.bmp", "kept"));
    // Listing with contents, including hidden entries, to compare after the failed import.
    const QStringList before = listing(work());
    const QByteArray unreadable = "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen>"
                                  "<Program Program_Name=\"new\" Play_Mode=\"often\"/></Screen></Media>";
    const QString file =
        make_package(path("deep.lez"),
                     {{"doc/a/b/c.bmp", "n"}, {"extra/", ""}, {"pictures/x/y.bmp", "y"}, {"media.led", unreadable}});
    EXPECT_FALSE(import_project_package(*screen(), file).ok);
    EXPECT_EQ(listing(work()), before);
}

// A work folder named by bytes that are no text (a byte of no encoding, then
// a byte order mark): an import puts the files it replaces aside and finds
// them there again, to take them away once the new project has opened or to
// put them back when it does not.
TEST_F(PackageTest, AWorkFolderNamedByBytesThatAreNoTextTakesImports) {
    // A folder name that is not valid text; file_name_text turns the bytes into a QString that the
    // plat functions map back to the same bytes.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/w\xff\xef\xbb\xbf/";
    const QString work = plat::file_name_text(folder);
    // Removes the folder by its bytes when the test ends, even after a failed ASSERT returns
    // early.
    const std::shared_ptr<void> removed(nullptr, [&](void*) { testsupport::removeTree(folder); });
    ASSERT_TRUE(plat::make_folders(work + "doc"));
    services().prj_tmp_path = work;
    // Reads through plat so the odd folder name resolves; an unread file gives empty bytes.
    const auto bytes_at = [&](const char* name) {
        QByteArray bytes;
        plat::read_whole_file(work + name, &bytes);
        return bytes;
    };
    // What the folder holds, read by its bytes.
    const auto entries = [&] {
        QStringList names;
        if (DIR* d = ::opendir(folder.constData())) {
            while (const dirent* e = ::readdir(d))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names << e->d_name;
            ::closedir(d);
        }
        names.sort();
        return names;
    };
    ASSERT_TRUE(plat::write_file_atomically(work + "doc/new.bmp", "earlier picture"));

    const QString good = make_package(path("good.lez"), {{"doc/new.bmp", "new picture"}, {"media.led", kMedia}});
    const PackageResult r = import_project_package(*screen(), good);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(bytes_at("doc/new.bmp"), "new picture");
    EXPECT_EQ(bytes_at("media.led"), kMedia);
    EXPECT_EQ(card().Prj_File, work + "media.led");
    // Only doc and media.led: the copy of the replaced picture set aside during the import is
    // gone.
    EXPECT_EQ(entries(), QStringList({"doc", "media.led"}));

    const QByteArray unreadable = "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen>"
                                  "<Program Program_Name=\"new\" Play_Mode=\"often\"/></Screen></Media>";
    const QString broken = make_package(
        path("broken.lez"), {{"doc/new.bmp", "broken picture"}, {"txt/s.txt", "s"}, {"media.led", unreadable}});
    // The failed import must find its set-aside copies again under the same name to put them back.
    EXPECT_FALSE(import_project_package(*screen(), broken).ok);
    EXPECT_EQ(bytes_at("doc/new.bmp"), "new picture");
    EXPECT_EQ(bytes_at("media.led"), kMedia);
    // The new txt folder and the set-aside copies are gone, and the earlier import's files are
    // back.
    EXPECT_EQ(entries(), QStringList({"doc", "media.led"}));
}

// libzip leaks a few hundred bytes on this archive's encryption method (its
// own fault); the import refuses it all the same.
TEST_F(PackageTest, ArchiveWithUnsupportedEncryptionIsRefused) {
    // A stored archive whose encryption method cannot be read; the import must fail with a reason.
    const PackageResult r = import_project_package(*screen(), testsupport::fixture("bad-inputs/package-leak.lez"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
    // Nothing was extracted.
    EXPECT_FALSE(QFileInfo::exists(work() + "media.led"));
}

// safe_entry_path accepts only names that stay inside a folder and gives them with forward
// slashes, without "." parts, doubled slashes or a trailing slash.
TEST(PackageEntryNames, SafeRelativePaths) {
    struct Case {
        const char* name;
        bool ok;
        const char* relative;
    } cases[] = {
        {"media.led", true, "media.led"},
        {"doc/a.bmp", true, "doc/a.bmp"},
        {"doc\\a.bmp", true, "doc/a.bmp"},
        {"./doc//a.bmp", true, "doc/a.bmp"},
        {"doc/", true, "doc"},
        {"a..b.bmp", true, "a..b.bmp"},
        {"..a.bmp", true, "..a.bmp"},
        {"", false, ""},
        {"..", false, ""},
        {"../a", false, ""},
        {"doc/..", false, ""},
        {"doc\\..\\..\\a", false, ""},
        {"doc/.../a", false, ""},
        {"doc/. ./a", false, ""},
        {"/etc/passwd", false, ""},
        {"\\\\server\\share\\a", false, ""},
        {"C:\\a.bmp", false, ""},
        {"c:a.bmp", false, ""},
        {"a.bmp:stream", false, ""},
        {"doc/a\nb", false, ""},
    };
    // The relative name is checked only for accepted names; for refused ones its value is not part
    // of the rule.
    for (const Case& c : cases) {
        QString relative;
        EXPECT_EQ(safe_entry_path(QString::fromUtf8(c.name), &relative), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(relative, QString::fromUtf8(c.relative)) << c.name;
        }
    }
}
