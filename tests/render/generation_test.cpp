// Whole runs over a screen: folders, rows, refusals and the faults mended on
// the way (stale files, unwritable items, oversized tables, kinds without a
// writer).
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "render/generation.h"
#include "render/generation_progress.h"
#include "render/program_file.h"
#include "disk_faults.h"
#include "render_fixture.h"
#include "test_support.h"

using testsupport::readFile;
using namespace rtest;

namespace {

// Keeps only the program reports and the item labels, in the order the run made them, so a test
// can compare the whole sequence at once.
struct RecordingProgress : GenerationProgress {
    void set_program(int position, int maximum, const QString& name) override {
        programs << QString("%1/%2 %3").arg(position).arg(maximum).arg(name);
    }
    void set_item_label(const QString& text) override { labels << text; }
    QStringList programs, labels;
};

// Lists plain files sorted by name, leaving subfolders out, so a folder standing where an item
// file should go is not counted as a file.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

}  // namespace

// Tests whole runs over a screen. Each test uses its own folder under path(), and any page writer
// a test plugs in is put back when the test ends.
class GenerationTest : public PlayFileTest {
protected:
    void TearDown() override {
        set_generation_progress(nullptr);
        // Restores the built-in writer only when a test replaced it, and does so before the base
        // teardown, so later tests never inherit a test's writer.
        if (plugged) render::set_item_writer(REGION_IMAGE_TEXT, std::move(builtIn));
        PlayFileTest::TearDown();
    }
    // Puts a test's own writer in place of the built-in one until the end of the test.
    void plugPageWriter(render::item_writer w) {
        // set_item_writer hands back the writer it replaces; that writer is kept here so TearDown
        // can put it back.
        builtIn = render::set_item_writer(REGION_IMAGE_TEXT, std::move(w));
        plugged = true;
    }
    render::item_writer builtIn;
    bool plugged = false;
};

TEST_F(GenerationTest, SendWritesEveryProgramAndItsBundle) {
    HandScreen s(64, 32, 0);
    for (const char* name : {"Program-1", "Program-2"}) {
        program_struct* p = s.program(name);
        s.region(p, QString(name) + "-W", REGION_DYNAMIC_DRAWING, 0, 0, 32, 32);
        s.region(p, QString(name) + "-F", REGION_FESTIVAL, 32, 0, 32, 32);
    }
    RecordingProgress progress;
    set_generation_progress(&progress);

    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(notifier.messages.empty());
    ASSERT_EQ(rows.size(), 2);
    for (int k = 1; k <= 2; ++k) {
        const QString folder = path(QString("tmp/prg%1").arg(k));
        EXPECT_EQ(rows[k - 1].program_name, QString("Program-%1").arg(k));
        EXPECT_EQ(rows[k - 1].bundle_path, folder + QString("/prg%1.prz").arg(k));
        // 240 bytes of program file and 128 + 0 bytes of items.
        EXPECT_EQ(rows[k - 1].size, 368);
        EXPECT_EQ(filesIn(folder),
                  QStringList({"pnl1.pnl", "pnl2.pnl", QString("prg%1.prg").arg(k), QString("prg%1.prz").arg(k)}));
        // The XOR of every byte in the bundle must come to zero.
        EXPECT_EQ(xorAll(readFile(folder + QString("/prg%1.prz").arg(k))), 0u);
    }
    // With two programs the reported maximum is 3. The labels are the region names, one per item,
    // in the order the regions were added.
    EXPECT_EQ(progress.programs, QStringList({"1/3 Program-1", "2/3 Program-2"}));
    EXPECT_EQ(progress.labels, QStringList({"Program-1-W", "Program-1-F", "Program-2-W", "Program-2-F"}));
}

// USB: the total gauge counts the programs alone and shows 2 when it opens.
TEST_F(GenerationTest, TheUsbGaugeOpensAtTwoOfTheProgramCount) {
    HandScreen s(64, 32, 0);
    for (int k = 1; k <= 4; ++k) s.region(s.program(QString("P%1").arg(k)), "F", REGION_FESTIVAL, 0, 0, 8, 8);
    RecordingProgress progress;
    set_generation_progress(&progress);
    // The last two arguments give the gauge its program count (4) and its opening value (2). That
    // is why an unnamed "2/4 " report comes before the four named ones.
    ASSERT_TRUE(render::write_screen_bundles(s.screen, nullptr, 4, 2));
    EXPECT_EQ(progress.programs, QStringList({"2/4 ", "1/4 P1", "2/4 P2", "3/4 P3", "4/4 P4"}));

    HandScreen empty(64, 32, 0);
    progress.programs.clear();
    // With no programs nothing is reported at all, not even the opening value.
    ASSERT_TRUE(render::write_screen_bundles(empty.screen, nullptr, 0, 2));
    EXPECT_TRUE(progress.programs.isEmpty());  // nothing to write: no window
}

TEST_F(GenerationTest, StaleFilesOfAnEarlierRunAreRemoved) {
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg1/pnl7.pnl"), "old item"));
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg1/pnl2.pnl"), "old"));
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg1/prg1.prz"), "old bundle"));
    HandScreen s(64, 32, 0);
    program_struct* p = s.program("P");
    s.region(p, "W", REGION_DYNAMIC_DRAWING, 0, 0, 64, 32);

    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    // The old pnl7, the old pnl2 (only one region remains) and the old bundle are gone. What is
    // left was all written by this run.
    EXPECT_EQ(filesIn(path("tmp/prg1")), QStringList({"pnl1.pnl", "prg1.prg", "prg1.prz"}));
    // One drawing region: a 208-byte program file plus its 128-byte item.
    EXPECT_EQ(rows[0].size, 208 + 128);
}

TEST_F(GenerationTest, AnItemThatCannotBeWrittenStopsTheRun) {
    HandScreen s(64, 32, 0);
    program_struct* p1 = s.program("P1");
    s.region(p1, "W", REGION_DYNAMIC_DRAWING, 0, 0, 32, 32);
    s.region(p1, "F", REGION_FESTIVAL, 32, 0, 32, 32);
    program_struct* p2 = s.program("P2");
    s.region(p2, "W", REGION_DYNAMIC_DRAWING, 0, 0, 32, 32);
    // A folder where the second item's file should go; an earlier bundle too.
    ASSERT_TRUE(QDir().mkpath(path("tmp/prg1/pnl2.pnl")));
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg1/prg1.prz"), "old bundle"));

    QList<render::bundle_row> rows;
    // Making pnl2.pnl fails because a folder already stands there. The run stops inside program 1,
    // so no row is returned.
    EXPECT_FALSE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_EQ(notifier.messages,
              std::vector<QString>{"生成文件失败!" + path("tmp/prg1/pnl2.pnl") + QStringLiteral(u": 这是一个文件夹")});
    // Told once: one box, one red line.
    EXPECT_EQ(log.lines, std::vector<QString>{"ff " + notifier.messages[0]});
    // No program file, no bundle, nothing of the next program.
    EXPECT_TRUE(filesIn(path("tmp/prg1")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("tmp/prg2")));
}

// Send and Preview with the program folder on a disk that fails: the box
// says which file or folder and why, in the language of the windows, in one
// box and one red line. A read-only folder says read-only, not that a file
// is missing; a full disk says so instead of the path alone.
TEST_F(GenerationTest, ADiskThatFailsIsToldWithTheFileAndTheReason) {
    // Each case says where the disk fails, whether tmp/prg1 already exists, which path the message
    // must name, and the message text, with %1 for that path.
    struct Case {
        const char* what;
        bool read_only;   // else full
        bool work_made;   // tmp/prg1 there before the disk fails
        bool english;
        const char* failed;  // the file or folder named, below the program folder
        const char16_t* told;
    } cases[] = {
        {"full", false, true, false, "tmp/prg1/pnl1.pnl", u"生成文件失败!%1: 磁盘空间不足"},
        {"read-only", true, false, false, "tmp", u"生成文件失败!%1: 只读文件系统"},
        {"read-only, folders there", true, true, false, "tmp/prg1/pnl1.pnl", u"生成文件失败!%1: 只读文件系统"},
        {"read-only, in English", true, false, true, "tmp", u"Cannot create the file: %1: Read-only file system"},
    };
    IniLanguageFile english(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"));
    for (const Case& c : cases) {
        for (const bool preview : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (preview ? ", preview" : ", send"));
            // The disk is made fresh for every case and mode. The case is skipped where no small
            // disk can be had.
            testsupport::SmallDisk disk;
            SKIP_WITHOUT_SMALL_DISK(disk);
            // The program folder moves onto the small disk, so the run's tmp tree is written
            // there.
            plat::setProgramFolder(disk.path());
            if (c.work_made) {
                ASSERT_TRUE(QDir().mkpath(disk.path() + "tmp/prg1"));
            }
            // A read-only disk with no folders yet fails when tmp itself is made. Once tmp/prg1
            // exists, the failure moves to the first item file, as the cases expect.
            ASSERT_TRUE(c.read_only ? disk.make_read_only() : disk.fill());
            // No language file means the built-in Chinese messages; the English file changes only
            // the text around the path.
            services().language_ini = c.english ? &english : nullptr;
            notifier.messages.clear();
            log.lines.clear();

            HandScreen s(64, 32, 0);
            s.region(s.program("P1"), "W", REGION_DYNAMIC_DRAWING, 0, 0, 32, 32);
            s.list.current_program_index = 0;
            QString play_file;
            EXPECT_FALSE(preview ? render::write_current_program(s.screen, &play_file)
                                 : render::write_screen_bundles(s.screen, nullptr));
            const QString told = QString::fromUtf16(c.told).arg(disk.path() + c.failed);
            EXPECT_EQ(notifier.messages, std::vector<QString>{told});
            EXPECT_EQ(log.lines, std::vector<QString>{"ff " + told});
        }
    }
    // Clears the English file so that later tests get the Chinese messages again.
    services().language_ini = nullptr;
}

TEST_F(GenerationTest, AWriterThatFailsStopsTheRun) {
    // This writer refuses every image-text item. The run must then name the item file without any
    // reason, and leave the program folder empty.
    plugPageWriter([](window_struct&, QByteArray&, const render::item_write_context&) { return false; });
    HandScreen s(64, 32, 0);
    program_struct* p = s.program("P");
    s.region(p, "page", REGION_IMAGE_TEXT, 0, 0, 64, 32);
    EXPECT_FALSE(render::write_screen_bundles(s.screen, nullptr));
    EXPECT_EQ(notifier.messages, std::vector<QString>{"生成文件失败!" + path("tmp/prg1/pnl1.pnl")});
    EXPECT_TRUE(filesIn(path("tmp/prg1")).isEmpty());
}

TEST_F(GenerationTest, AKindWithoutAWriterIsRefusedBeforeAnythingIsWritten) {
    // Every kind has its writer; one taken away stands for a kind still waiting.
    for (int type = REGION_IMAGE_TEXT; type <= REGION_WEATHER; ++type)
        EXPECT_TRUE(render::region_type_writable(type)) << type;
    // Codes outside the listed kinds, such as 11 and -1, also count as writable. Only a kind whose
    // writer was taken away is refused.
    for (int type : {11, -1}) EXPECT_TRUE(render::region_type_writable(type)) << type;
    plugPageWriter({});
    EXPECT_FALSE(render::region_type_writable(REGION_IMAGE_TEXT));

    HandScreen s(64, 32, 0);
    s.region(s.program("P1"), "ok", REGION_FESTIVAL, 0, 0, 8, 8);
    program_struct* p = s.program("P2");
    s.region(p, "ok", REGION_DYNAMIC_DRAWING, 0, 0, 8, 8);
    s.region(p, "R", REGION_IMAGE_TEXT, 8, 0, 8, 8);
    // P1 has nothing wrong with it, but the refusal comes before any writing, so not even the tmp
    // folder is made.
    EXPECT_FALSE(render::write_screen_bundles(s.screen, nullptr));
    EXPECT_EQ(notifier.messages, std::vector<QString>{"[ P2 ] 的 [ R ] 是暂不能生成节目文件的窗口类型,请删除后重试!"});
    EXPECT_FALSE(QFileInfo::exists(path("tmp")));
}

TEST_F(GenerationTest, ASetWriterFillsItsRegionsItem) {
    plugPageWriter([](window_struct& r, QByteArray& out, const render::item_write_context& ctx) {
        EXPECT_EQ(ctx.name, "pnl1");
        EXPECT_EQ(ctx.card->Screen_Width, 64);
        // A 64 x 32 region with a border of 2 leaves a 60 x 28 content area.
        EXPECT_EQ(r.content_rect.width, 60);  // stored before the writer runs
        out = "page";
        return true;
    });
    HandScreen s(64, 32, 0);
    program_struct* p = s.program("P");
    s.region(p, "page", REGION_IMAGE_TEXT, 0, 0, 64, 32, 2);
    QList<render::bundle_row> rows;
    ASSERT_TRUE(render::write_screen_bundles(s.screen, &rows));
    const QByteArray prg = readFile(path("tmp/prg1/prg1.prg"));
    // In the program file's item record, 003C and 001C are that 60 x 28 area. 00000004 is the
    // length of the four bytes the writer returned.
    EXPECT_EQ(prg.mid(176, 14), testsupport::hex("AA 42 0002 0002 003C 001C 00000004"));
    EXPECT_EQ(readFile(path("tmp/prg1/pnl1.pnl")), QByteArray("page"));
}

TEST_F(GenerationTest, ItemTableLimit) {
    // 96 entries fit the bundle's table; 97 are refused before anything is written.
    for (int regions : {96, 97}) {
        notifier.messages.clear();
        QDir(path("tmp")).removeRecursively();
        HandScreen s(512, 32, 0);
        program_struct* p = s.program("Big %2");  // a name that looks like a placeholder stays as it is
        // 97 regions 5 wide reach x = 485, which is still inside the 512-wide screen. Only the
        // entry count decides the outcome.
        for (int i = 0; i < regions; ++i) s.region(p, QString("F%1").arg(i), REGION_FESTIVAL, i * 5, 0, 5, 8);
        QList<render::bundle_row> rows;
        const bool ok = render::write_screen_bundles(s.screen, &rows);
        if (regions == 96) {
            ASSERT_TRUE(ok);
            const QByteArray bundle = readFile(path("tmp/prg1/prg1.prz"));
            // A 176-byte head plus one 32-byte table entry per item. Byte 161 holds the entry
            // count.
            EXPECT_EQ(bundle.size(), 176 + 96 * 32);
            EXPECT_EQ(bundle[161], char(96));
            EXPECT_EQ(xorAll(bundle), 0u);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(notifier.messages,
                      std::vector<QString>{"[ Big %2 ] 的节目条目数 97 超过上限 96,请减少窗口或边框!"});
            // Going over the limit is found before any file or folder is made.
            EXPECT_FALSE(QFileInfo::exists(path("tmp")));
        }
    }
}

TEST_F(GenerationTest, PreviewWritesOnlyTheCurrentProgram) {
    HandScreen s(64, 32, 0);
    for (int k = 1; k <= 5; ++k) s.region(s.program(QString("P%1").arg(k)), "W", REGION_DYNAMIC_DRAWING, 0, 0, 64, 32);
    s.list.current_program_index = 2;
    QString playFile;
    // Index 2 is the third program, so the play file is prg3.prg.
    ASSERT_TRUE(render::write_current_program(s.screen, &playFile));
    EXPECT_EQ(playFile, path("tmp/prg3/prg3.prg"));
    for (int k = 1; k <= 5; ++k) {
        // Every program gets its folder, but only the current one gets files. A preview writes no
        // .prz bundle.
        EXPECT_TRUE(QFileInfo(path(QString("tmp/prg%1").arg(k))).isDir()) << k;
        EXPECT_EQ(filesIn(path(QString("tmp/prg%1").arg(k))).isEmpty(), k != 3) << k;
    }
    EXPECT_EQ(filesIn(path("tmp/prg3")), QStringList({"pnl1.pnl", "prg3.prg"}));

    s.list.current_program_index = -1;
    // Without a current program the preview fails and clears the play file path.
    EXPECT_FALSE(render::write_current_program(s.screen, &playFile));
    EXPECT_TRUE(playFile.isEmpty());
}

TEST_F(GenerationTest, AScreenWithoutProgramsGivesNoRows) {
    HandScreen s(64, 32, 0);
    QList<render::bundle_row> rows;
    // A screen with no programs is still a success; it simply gives no rows.
    EXPECT_TRUE(render::write_screen_bundles(s.screen, &rows));
    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(notifier.messages.empty());
}

TEST_F(GenerationTest, ABundleThatCannotBeMeasuredGetsNoRow) {
    render::bundle_row row{"kept", "kept", 7};
    // measuring a missing bundle fails with the path and a reason, and leaves the row's old values
    // as they were.
    EXPECT_FALSE(render::measure_bundle("P", path("tmp/prg9/prg9.prz"), &row));
    EXPECT_EQ(notifier.messages, std::vector<QString>{QString("生成文件失败!") + path("tmp/prg9/prg9.prz") +
                                                      QStringLiteral(u": 文件或文件夹不存在")});
    EXPECT_EQ(row.program_name, "kept");
    ASSERT_TRUE(testsupport::writeFile(path("tmp/prg9/prg9.prz"), "12345"));
    ASSERT_TRUE(render::measure_bundle("P", path("tmp/prg9/prg9.prz"), &row));
    // The size is the file's byte count: five bytes written, five measured.
    EXPECT_EQ(row.size, 5);
}
