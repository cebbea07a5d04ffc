// Opening and saving: the failure table, the commands, the shutdown save.
#include "disk_faults.h"
#include "doubles.h"
#include "model/projectfile/project_keeping.h"

#include <QDir>
#include <QFile>


namespace {

// A minimal document that opens: Media of version 1.0.0, one screen attribute and one named
// program.
const char* kGood = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Media Version=\"1.0.0\"><Screen Screen_Color=\"2\">"
                    "<Program Program_Name=\"P\"/></Screen></Media>";

}  // namespace

// Each case starts from a model holding one program and an old project path, so the table shows
// what each outcome leaves: the programs, the path, the boxes and the refreshes.
TEST_F(ProjectFileTest, OpenFailureTable) {
    struct Case {
        const char* name;
        const char* content;  // null: no file at all
        OpenOutcome outcome;
        const char* box;  // message shown by open_project_file ("%1" the file), "" none
        int programs;
        bool path_kept;
        int refreshes;
    };
    // Load failures name the file, and a missing file adds the reason. A Media with another
    // version or none is refused before any reading. Another root element empties the model
    // without a box. In the conversion case, programs a and b are made before Panel_Left="x" fails
    // and c is never reached, which leaves two. A Program without its name is still counted.
    const Case cases[] = {
        {"missing", nullptr, OpenOutcome::LoadFailed, "文件已损坏无法识别的格式\n%1: 文件或文件夹不存在", 0, false, 0},
        {"not well-formed", "<Media Version=\"1.0.0\"><Screen>", OpenOutcome::LoadFailed, "文件已损坏无法识别的格式\n%1",
         0, false, 0},
        {"empty file", "", OpenOutcome::LoadFailed, "文件已损坏无法识别的格式\n%1", 0, false, 0},
        {"other root",
         "<?xml version=\"1.0\"?><Project Version=\"1.0.0\"><Screen><Program Program_Name=\"x\"/>"
         "</Screen></Project>",
         OpenOutcome::NotMedia, "", 0, false, 1},
        {"other version", "<Media Version=\"1.0\"><Screen><Program Program_Name=\"x\"/></Screen></Media>",
         OpenOutcome::BadVersion, "无法识别的版本", 0, false, 0},
        {"no version", "<Media><Screen/></Media>", OpenOutcome::BadVersion, "无法识别的版本", 0, false, 0},
        {"value does not convert",
         "<Media Version=\"1.0.0\"><Screen><Program Program_Name=\"a\"/><Program Program_Name=\"b\">"
         "<Panel Panel_Name=\"n\" Panel_Left=\"x\" Panel_Top=\"0\" Panel_Width=\"1\" Panel_Height=\"1\" "
         "Panel_Type=\"87\"><Attribute/></Panel></Program><Program Program_Name=\"c\"/></Screen></Media>",
         OpenOutcome::ReadFailed, "", 2, false, 1},
        {"required attribute absent", "<Media Version=\"1.0.0\"><Screen><Program/></Screen></Media>",
         OpenOutcome::ReadFailed, "", 1, false, 1},
        {"good", kGood, OpenOutcome::Opened, "", 1, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh_model();
        // A program added through ws, so the counts below show whether opening cleared it.
        ws->sbtn_programClick();  // a project in memory that opening replaces
        card().Prj_File = "/old/project.led";
        const QString file = path("case.led");
        // Removed each time: the missing case needs no file, and the other cases must not see an
        // earlier case's content.
        QFile::remove(file);
        if (c.content) {
            ASSERT_TRUE(testsupport::writeFile(file, c.content));
        }

        const OpenResult r = open_project_file(*screen(), file);
        EXPECT_EQ(r.outcome, c.outcome);
        // The boxes joined by '|' must equal the case's message with the file filled in; an empty
        // message means no box.
        EXPECT_EQ(notifier.boxes.join('|'), QString::fromUtf8(c.box).arg(file));
        EXPECT_EQ(screen()->play_list->program_count, c.programs);
        EXPECT_EQ(int(ws->programs.size()), c.programs);
        EXPECT_EQ(card().Prj_File, c.path_kept ? file : QString());
        // Every outcome, failures included, leaves project_loading back at 0.
        EXPECT_EQ(services().project_loading, 0);
        EXPECT_EQ(ws->refresh_calls, c.refreshes);
        // Every case clears the model once, even a load failure.
        EXPECT_EQ(ws->new_calls, 1);
        // Only a ReadFailed outcome carries an error text.
        EXPECT_EQ(r.error.isEmpty(), c.outcome != OpenOutcome::ReadFailed);
    }
}

TEST_F(ProjectFileTest, OpenCommandShowsTheReadErrorAndCancelDoesNothing) {
    // An empty path is a cancelled dialog, so nothing is cleared.
    open_project_command(QString());
    EXPECT_EQ(ws->new_calls, 0);
    const QString file = path("bad.led");
    // Screen_Color of 300 is refused; the command shows the read error in a box naming the
    // attribute, where open_project_file alone showed none for ReadFailed.
    ASSERT_TRUE(testsupport::writeFile(file, "<Media Version=\"1.0.0\"><Screen Screen_Color=\"300\"/></Media>"));
    open_project_command(file);
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].contains("Screen_Color")) << notifier.boxes[0].toStdString();
    EXPECT_TRUE(card().Prj_File.isEmpty());
}

TEST_F(ProjectFileTest, SaveCommandWritesWithoutTakingThePath) {
    // An empty path is a cancelled dialog and returns false.
    EXPECT_FALSE(save_project_command(QString()));  // cancelled
    card().Prj_File = "/old/project.led";
    const QString file = path("saved.led");
    // The old file is longer than the new document, so any tail of x's left over would show an
    // in-place overwrite.
    ASSERT_TRUE(testsupport::writeFile(file, QByteArray(100000, 'x')));  // a longer old file
    EXPECT_TRUE(save_project_command(file));
    EXPECT_EQ(card().Prj_File, "/old/project.led");
    const QByteArray saved = testsupport::readFile(file);
    // A save starts with the XML declaration, a newline and then a comment.
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--"));
    EXPECT_FALSE(saved.contains("xxx"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
    // No temporary or side file is left next to the target.
    EXPECT_TRUE(QDir(dir.path()).entryList({"saved.led?*", "*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());

    // A failed save is reported and leaves no file behind.
    const QString nowhere = path("missing/folder/x.led");
    // A target in a folder that does not exist gives false, one box naming the file, and no file
    // made.
    EXPECT_FALSE(save_project_command(nowhere));
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].contains("x.led"));
    EXPECT_FALSE(QFile::exists(nowhere));

    // Opened again, the saved file becomes the project path.
    open_project_command(file);
    EXPECT_EQ(card().Prj_File, file);
}

// Save As over a project when the bytes cannot be written (an injected
// failure everywhere, a full disk where one can be mounted): the old file
// stays byte for byte and the message names the file and the reason. It once
// emptied the file and said nothing.
TEST_F(ProjectFileTest, SaveThatCannotBeWrittenKeepsTheOldFileAndSaysWhy) {
    // Two programs make the document longer than kRoom, as the assertion checks, so the size limit
    // below is reached.
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_program(screen()));
    constexpr int kRoom = 1000;
    ASSERT_GT(project_file_bytes(*screen()).size(), kRoom);
    const QByteArray old(4096, 'p');
    // One box and one red line, naming the file and the reason.
    const auto refused = [&](const QString& target, const QString& reason) {
        EXPECT_EQ(testsupport::readFile(target), old);
        ASSERT_EQ(notifier.boxes.size(), 1);
        EXPECT_EQ(notifier.boxes[0], QStringLiteral(u"保存工程失败: %1: %2").arg(target, reason));
        EXPECT_EQ(log.texts(LOG_RED), notifier.boxes);
        notifier.boxes.clear();
        log.lines.clear();
    };

    const QString target = path("old.led");
    ASSERT_TRUE(testsupport::writeFile(target, old));
    {
        // The limit holds only inside this block, so it is lifted before the disk part.
        testsupport::FileSizeLimit limit(kRoom);
        EXPECT_FALSE(save_project_command(target));
    }
    refused(target, QStringLiteral(u"文件过大"));

    // A 64 KiB disk, skipped where none can be mounted; fill leaves no room for the new bytes,
    // while the 4096-byte old file stays.
    testsupport::SmallDisk disk(64 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString full = disk.path() + "old.led";
    ASSERT_TRUE(testsupport::writeFile(full, old));
    ASSERT_TRUE(disk.fill());
    EXPECT_FALSE(save_project_command(full));
    refused(full, QStringLiteral(u"磁盘空间不足"));
}

TEST_F(ProjectFileTest, ShutdownSaveChoosesAFreeNameAndTellsAFailureOnce) {
    // With no project path, a closing keep writes led_0.led in the prj folder under the program
    // folder.
    EXPECT_EQ(keep_project(*screen(), keeping_for::closing, {}).path, plat::programFolder() + "prj/led_0.led");
    EXPECT_TRUE(QFile::exists(plat::programFolder() + "prj/led_0.led"));
    card().Prj_File.clear();
    // led_0.led now exists, so the next free name is led_1.led.
    EXPECT_EQ(shutdown_project_path(*screen()), plat::programFolder() + "prj/led_1.led");
    card().Prj_File = "/kept.led";
    // A project that has a path keeps it.
    EXPECT_EQ(shutdown_project_path(*screen()), "/kept.led");

    // The counting never stops at an existing project, not even past 1000.
    const QString prj = path("many/");
    QDir().mkpath(prj);
    // led_0 through led_1000 all exist, 1001 files in all, so the search goes past 1000 and gives
    // led_1001.led.
    for (int i = 0; i <= 1000; ++i) ASSERT_TRUE(testsupport::writeFile(prj + QStringLiteral("led_%1.led").arg(i), "x"));
    card().Prj_File.clear();
    EXPECT_EQ(shutdown_project_path(*screen(), prj), prj + "led_1001.led");

    // Stopping, nobody is asked: the failure and what is lost are told once.
    card().Prj_File = path("no/such/folder/p.led");
    const kept_project kept = keep_project(*screen(), keeping_for::stopping, {});
    // Stopping goes on despite the failure, with no path and no question asked.
    EXPECT_TRUE(kept.go_on);
    EXPECT_TRUE(kept.path.isEmpty());
    EXPECT_TRUE(notifier.questions.isEmpty());
    // The one message names the path twice: once as the failed save with its reason, and once as
    // the file that will not be saved.
    const QString told = QStringLiteral(u"保存工程失败: %1: 文件或文件夹不存在\n以下文件将不会被保存:\n%1")
                             .arg(path("no/such/folder/p.led"));
    EXPECT_EQ(notifier.boxes, QStringList{told});
    EXPECT_EQ(log.texts(LOG_RED), QStringList{told});
}
