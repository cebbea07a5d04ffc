// Two copies of the program on one project file (two installs on a share): a
// save never writes over what the other copy saved since, without a word.
#include "doubles.h"
#include "model/projectfile/project_keeping.h"
#include "platform/atomic_file.h"
#include "platform/folder_lock.h"

#include <QDir>
#include <QFile>
#include <cstring>

namespace {

// What the other copy saved: a new file put in place, as every save does.
QByteArray save_of_the_other_copy(const QString& file) {
    const QByteArray bytes = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Media Version=\"1.0.0\"><Screen>"
                             "<Program Program_Name=\"AAA\"/></Screen></Media>\n";
    EXPECT_TRUE(plat::write_file_atomically(file, bytes));
    return bytes;
}

}  // namespace

TEST_F(ProjectFileTest, ASaveNeverWritesOverWhatAnotherCopySavedSince) {
    enum class saved_by { closing, stopping, command };
    struct Case {
        const char* what;
        bool edited;
        saved_by by;
        QList<bool> answers;
        const char* mine;  // the file that holds this copy's project after the save, "" none
        bool go_on;
        int questions;
    };
    const Case cases[] = {
        {"no edits, closing", false, saved_by::closing, {}, "", true, 0},
        {"no edits, stopping", false, saved_by::stopping, {}, "", true, 0},
        {"no edits, Save", false, saved_by::command, {}, "", false, 0},
        {"edits, closing, saved elsewhere", true, saved_by::closing, {true}, "elsewhere.led", true, 1},
        {"edits, closing, saved over it", true, saved_by::closing, {false, true}, "p.led", true, 2},
        {"edits, closing, cancelled", true, saved_by::closing, {false, false}, "", false, 2},
        {"edits, stopping", true, saved_by::stopping, {}, "p_1.led", true, 0},
        {"edits, Save, saved elsewhere", true, saved_by::command, {true}, "elsewhere.led", true, 1},
        {"edits, Save, saved over it", true, saved_by::command, {false, true}, "p.led", true, 2},
        {"edits, Save, cancelled", true, saved_by::command, {false, false}, "", false, 2},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_model();
        notifier.questions.clear();
        const QString folder = path(QStringLiteral("case%1/").arg(n++));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString project = folder + "p.led";
        // This copy wrote the project once and read it back, as at a start.
        ASSERT_TRUE(add_program(screen()));
        program(0)->Program_Name = QStringLiteral("one");
        ASSERT_TRUE(write_project_file(*screen(), project).ok);
        ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
        const QByteArray theirs = save_of_the_other_copy(project);
        if (c.edited) program(0)->Program_Name = QStringLiteral("mine");

        notifier.answers = c.answers;
        notifier.answer = false;  // a question more than expected
        const auto choose = [&] { return folder + "elsewhere.led"; };
        bool go_on = false;
        switch (c.by) {
        case saved_by::closing:
        case saved_by::stopping: {
            const kept_project kept = keep_project(
                *screen(), c.by == saved_by::closing ? keeping_for::closing : keeping_for::stopping, choose);
            go_on = kept.go_on;
            EXPECT_EQ(kept.path, QString(*c.mine ? folder + c.mine : c.go_on ? project : QString()));
            break;
        }
        case saved_by::command:
            go_on = save_project_command(project, choose);
            break;
        }
        EXPECT_EQ(go_on, c.go_on);
        EXPECT_EQ(notifier.questions.size(), c.questions) << notifier.questions.join("|").toStdString();
        const bool over_theirs = std::strcmp(c.mine, "p.led") == 0;
        if (!over_theirs) {
            EXPECT_EQ(testsupport::readFile(project), theirs);
        }
        if (*c.mine) {
            EXPECT_TRUE(testsupport::readFile(folder + c.mine).contains("Program_Name=\"mine\""));
        }
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files.size(), *c.mine && !over_theirs ? 2 : 1) << files.join(' ').toStdString();

        const QString changed = QStringLiteral(u"工程文件 %1 在本程序读取或保存之后已被其他程序修改").arg(project);
        if (!c.edited) {
            // Said once, in the log or (stopping) to the log and error output.
            const QString left = changed + QStringLiteral(u"; 本程序没有修改工程, 该文件保持不变。");
            EXPECT_EQ(c.by == saved_by::stopping ? notifier.boxes : log.texts(LOG_BLUE), QStringList{left});
        } else if (c.by == saved_by::stopping) {
            EXPECT_EQ(notifier.boxes,
                      QStringList{changed + QStringLiteral(u"; 本程序的工程已保存为 %1。").arg(folder + "p_1.led")});
        } else {
            EXPECT_EQ(notifier.questions.value(0), changed + QStringLiteral(u"。\n是否将工程另存为其他文件?"));
            if (c.questions > 1) {
                EXPECT_EQ(notifier.questions.value(1),
                          changed + QStringLiteral(u"。\n是否覆盖该文件? 其他程序保存在其中的内容将会丢失。"));
            }
        }
    }
}

// The check and the save run under the lock on the project's folder that
// every copy's save takes: while another copy holds it, no save starts.
TEST(FolderMomentLock, IsHeldByOneAtATime) {
    QTemporaryDir dir;
    plat::FolderMomentLock first(dir.path(), 0);
    ASSERT_TRUE(first.held());
    plat::FolderMomentLock second(dir.path(), 0);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
    plat::FolderMomentLock elsewhere(dir.path() + "/none", 0);
    EXPECT_FALSE(elsewhere.held());
    EXPECT_FALSE(elsewhere.busy());
}

// A file opened again after it changed is compared with what the second
// opening read: with no edits since, a newer save of another copy is left.
TEST_F(ProjectFileTest, AProjectOpenedAgainIsComparedWithItsLastReading) {
    const QString project = path("again.led");
    ASSERT_TRUE(add_program(screen()));
    program(0)->Program_Name = QStringLiteral("one");
    ASSERT_TRUE(write_project_file(*screen(), project).ok);
    // Changed by others, in files of one size, between openings.
    for (const char* name : {"one", "two"}) {
        ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
        program(0)->Program_Name = QString::fromLatin1(name);
        ASSERT_TRUE(plat::write_file_atomically(project, project_file_bytes(*screen())));
    }
    ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
    ASSERT_EQ(program(0)->Program_Name.str(), QStringLiteral("two"));
    const QByteArray theirs = save_of_the_other_copy(project);

    notifier.answer = false;
    const kept_project kept = keep_project(*screen(), keeping_for::closing, [] { return QString(); });
    EXPECT_TRUE(kept.go_on);
    EXPECT_TRUE(notifier.questions.isEmpty()) << notifier.questions.join("|").toStdString();
    EXPECT_EQ(testsupport::readFile(project), theirs);
}
