// Two copies of the program on one project file (two installs on a share): a
// save never writes over what the other copy saved since, without a word.
#include "doubles.h"
#include "model/projectfile/project_keeping.h"
#include "platform/atomic_file.h"
#include "platform/file_identity.h"
#include "platform/folder_lock.h"
#include "other_copies.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRect>
#include <QRegularExpression>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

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
            // Closing has nothing to keep and says nothing; Save says why it wrote nothing.
            const QString left = changed + QStringLiteral(u"; 本程序没有修改工程, 该文件保持不变。");
            EXPECT_TRUE(notifier.boxes.isEmpty()) << notifier.boxes.join('|').toStdString();
            EXPECT_EQ(log.texts(LOG_BLUE), c.by == saved_by::command ? QStringList{left} : QStringList());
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

// The check and the save run under the lock that every copy's save of the
// file takes: while another copy holds it, no save starts. A file in a
// folder that is not there has no lock, and nothing says it is busy.
TEST(SaveLock, IsHeldByOneAtATime) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.led");
    plat::SaveLock first(file, 0);
    ASSERT_TRUE(first.held());
    plat::SaveLock second(file, 0);
    EXPECT_FALSE(second.held());
    EXPECT_TRUE(second.busy());
    EXPECT_EQ(second.failure(), 0);
    plat::SaveLock elsewhere(dir.path() + "/none/p.led", 0);
    EXPECT_FALSE(elsewhere.held());
    EXPECT_FALSE(elsewhere.busy());
    EXPECT_EQ(elsewhere.failure(), 0);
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

// Edits are what the operator changed since the file was read or saved: a
// file this program would write otherwise (written elsewhere, an attribute
// left out) holds none. Without edits nothing is written, and another copy's
// save is no conflict: nothing is asked, said or written beside it.
TEST_F(ProjectFileTest, AnUntouchedCopyWritesNothingAndAsksNothing) {
    ASSERT_TRUE(add_program(screen()));
    program(0)->Program_Name = QStringLiteral("one");
    const QByteArray own = project_file_bytes(*screen());
    const QByteArray left_out = QString::fromUtf8(own).remove(QRegularExpression(" Play_Week=\"[0-9]*\"")).toUtf8();
    ASSERT_NE(left_out, own);
    const struct {
        const char* what;
        QByteArray bytes;
    } files[] = {
        {"written by this program", own},
        {"one attribute left out", left_out},
        {"from elsewhere", testsupport::readFile(testsupport::fixture("projectfile/examples.led"))},
    };
    const keeping_for whys[] = {keeping_for::closing, keeping_for::replacing, keeping_for::stopping};
    int n = 0;
    for (const auto& f : files)
        for (const bool other_saved : {false, true})
            for (const keeping_for why : whys) {
                SCOPED_TRACE(testing::Message() << f.what << (other_saved ? ", another copy saved" : "") << ", why "
                                                << int(why));
                fresh_model();
                notifier.questions.clear();
                notifier.answer = false;
                const QString folder = path(QStringLiteral("untouched%1/").arg(n++));
                const QString project = folder + "p.led";
                ASSERT_TRUE(testsupport::writeFile(project, f.bytes));
                ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
                EXPECT_FALSE(project_has_edits(*screen(), project));
                log.lines.clear();
                notifier.boxes.clear();
                const QByteArray theirs = other_saved ? save_of_the_other_copy(project) : f.bytes;
                const QString identity = plat::fileIdentity(project);

                const kept_project kept = keep_project(*screen(), why, [] { return QString(); });
                EXPECT_TRUE(kept.go_on);
                EXPECT_EQ(kept.path, project);
                EXPECT_EQ(card().Prj_File, project);
                EXPECT_TRUE(notifier.questions.isEmpty()) << notifier.questions.join('|').toStdString();
                EXPECT_TRUE(notifier.boxes.isEmpty()) << notifier.boxes.join('|').toStdString();
                EXPECT_TRUE(log.lines.isEmpty());
                EXPECT_EQ(plat::fileIdentity(project), identity);
                EXPECT_EQ(testsupport::readFile(project), theirs);
                EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"p.led"});
            }

    // An edit is one, whatever the file held; one undone is none.
    for (const auto& f : files) {
        SCOPED_TRACE(f.what);
        fresh_model();
        const QString project = path(QStringLiteral("edited%1.led").arg(n++));
        ASSERT_TRUE(testsupport::writeFile(project, f.bytes));
        ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
        const QString name = program(0)->Program_Name.str();
        program(0)->Program_Name = QStringLiteral("mine");
        EXPECT_TRUE(project_has_edits(*screen(), project));
        program(0)->Program_Name = name;
        EXPECT_FALSE(project_has_edits(*screen(), project));
        program(0)->Program_Name = QStringLiteral("mine");
        const kept_project kept = keep_project(*screen(), keeping_for::closing, [] { return QString(); });
        EXPECT_EQ(kept.path, project);
        EXPECT_TRUE(testsupport::readFile(project).contains("Program_Name=\"mine\""));
        // Saved: no edits again.
        EXPECT_FALSE(project_has_edits(*screen(), project));
    }
}

// A project reached through a symbolic link, a linked folder or ".." is the
// file the name leads to: its folder's lock is the one every copy's save of
// that file takes, and what cannot go over it goes beside it.
TEST_F(ProjectFileTest, AProjectReachedByAnyNameIsOneFile) {
    const char* const names[] = {"lnk/p.led", "lnkdir/p.led", "deep/../../proj/p.led"};
    int n = 0;
    for (const char* name : names)
        for (const bool held : {true, false}) {
            SCOPED_TRACE(testing::Message() << name << (held ? ", the folder held" : ", saved by the other"));
            fresh_model();
            notifier.questions.clear();
            const QString base = path(QStringLiteral("names%1/").arg(n++));
            ASSERT_TRUE(QDir().mkpath(base + "proj") && QDir().mkpath(base + "lnk") && QDir().mkpath(base + "x/y"));
            ASSERT_TRUE(QFile::link("../proj/p.led", base + "lnk/p.led"));
            ASSERT_TRUE(QFile::link("proj", base + "lnkdir"));
            ASSERT_TRUE(QFile::link("x/y", base + "deep"));
            const QString real = base + "proj/p.led";
            ASSERT_TRUE(add_program(screen()));
            program(0)->Program_Name = QStringLiteral("one");
            ASSERT_TRUE(write_project_file(*screen(), real).ok);
            const QString project = base + name;
            ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
            program(0)->Program_Name = QStringLiteral("mine");

            QByteArray theirs = testsupport::readFile(real);
            std::unique_ptr<plat::SaveLock> other;
            if (held) {
                // Another copy within its save of the file.
                other = std::make_unique<plat::SaveLock>(real, 0);
                ASSERT_TRUE(other->held());
                notifier.answer = true;
                EXPECT_FALSE(save_project_command(project));
                EXPECT_EQ(notifier.boxes,
                          QStringList{QStringLiteral(u"保存工程失败: %1: 另一个本程序正在保存到此文件夹").arg(project)});
                EXPECT_TRUE(notifier.questions.isEmpty());
                notifier.boxes.clear();
            } else {
                theirs = save_of_the_other_copy(real);
            }
            const kept_project kept = keep_project(*screen(), keeping_for::stopping, [] { return QString(); });
            const QString beside = QFileInfo(real).canonicalPath() + "/p_1.led";
            EXPECT_EQ(kept.path, beside);
            EXPECT_EQ(card().Prj_File, beside);
            EXPECT_EQ(notifier.boxes,
                      QStringList{(held ? QStringLiteral(u"另一个本程序正在保存到工程文件 %1 所在的文件夹; 本程序的工程已保存为 %2。")
                                        : QStringLiteral(u"工程文件 %1 在本程序读取或保存之后已被其他程序修改; 本程序的工程已保存为 %2。"))
                                      .arg(project, beside)});
            EXPECT_EQ(testsupport::readFile(real), theirs);
            EXPECT_TRUE(testsupport::readFile(beside).contains("Program_Name=\"mine\""));
            EXPECT_EQ(QDir(base + "lnk").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"p.led"});
            EXPECT_EQ(QDir(base + "proj").entryList(QDir::Files | QDir::Hidden), (QStringList{"p.led", "p_1.led"}));
        }
}

// A file written elsewhere is told apart from edits by reading it again under
// what the open read it with: the clock then (a program without dates takes
// the day's), the language then (a clock, timer or sensor region without its
// styles and words takes the language's) and the screen it was read over (a
// width the file leaves out stays as it was). Changed since, these make no
// edit; an edit that gives the project what a reading now would give is one.
// A language that is no file cannot be read by again once replaced: edited.
// The reading again says nothing, asks nothing and leaves the workspace, the
// current items and the services as they were.
TEST_F(ProjectFileTest, EditsAreToldAgainstTheProjectAsTheOpenMadeIt) {
    const QByteArray file = R"(<?xml version="1.0" encoding="UTF-8"?>
<Media Version="1.0.0">
	<Screen Screen_Name="Hall" Screen_Height="32" Screen_W_Max="8" Screen_P_Max="4">
		<Program Program_Name="P1">
			<Panel Panel_Name="clock" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="67"><Attribute/></Panel>
			<Panel Panel_Name="timer" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="84"><Attribute/></Panel>
			<Panel Panel_Name="sensor" Panel_Left="0" Panel_Top="0" Panel_Width="64" Panel_Height="16" Panel_Type="82"><Attribute/></Panel>
		</Program>
		<Program Program_Name="P2"/>
	</Screen>
</Media>
)";
    const QDateTime opened(QDate(2020, 3, 4), QTime(23, 59, 59)), later(QDate(2020, 3, 5), QTime(0, 0, 1));
    const QString chinese = QStringLiteral(LED_SOURCE_DIR "/data/lang/Chinese.ini");
    const QString english = QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini");
    FakeLanguage fake_chinese, fake_english;
    fake_chinese.set("menu", "Language", QStringLiteral(u"语言&"));
    fake_chinese.set("attribute", "Days", QStringLiteral(u"天"));
    fake_english.set("menu", "Language", "Language");
    fake_english.set("attribute", "Days", "Days");
    struct conditions {
        QDateTime now;
        QString language_file;
        const LanguageFile* language = nullptr;
    };
    const struct {
        const char* what;
        conditions then, now;
        bool edited_untouched;
    } rows[] = {
        {"the date", {opened, chinese}, {later, chinese}, false},
        {"the language", {opened, chinese}, {opened, english}, false},
        {"both", {opened, english}, {later, chinese}, false},
        {"a language that is no file", {opened, {}, &fake_chinese}, {opened, {}, &fake_english}, true},
    };
    std::unique_ptr<IniLanguageFile> language_file;
    const auto take = [&](const conditions& c) {
        services().language_ini = nullptr;
        language_file = c.language_file.isEmpty() ? nullptr : std::make_unique<IniLanguageFile>(c.language_file);
        services().language_ini = language_file ? language_file.get() : c.language;
        services().now = [now = c.now] { return now; };
    };
    const auto fresh_screen = [&](const conditions& c) {
        fresh_model();
        take(c);
        card().Screen_Width = 96;  // left by the project before
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QString project = path(QStringLiteral("elsewhere%1.led").arg(n++));
        // What a reading under the later conditions makes of the file.
        fresh_screen(row.now);
        ASSERT_EQ(open_project_bytes(*screen(), file, project).outcome, OpenOutcome::Opened);
        const QByteArray now_made = project_file_bytes(*screen());

        for (const bool edited : {false, true}) {
            SCOPED_TRACE(edited ? "given what a reading now makes" : "untouched");
            fresh_screen(row.then);
            ASSERT_TRUE(testsupport::writeFile(project, file));
            ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
            ASSERT_NE(without_comment(project_file_bytes(*screen())), without_comment(now_made));
            take(row.now);
            if (edited) {
                ASSERT_EQ(open_project_bytes(*screen(), now_made, project).outcome, OpenOutcome::Opened);
            }
            log.lines.clear();
            const program_struct* program = screen()->play_list->current_program;
            const window_struct* region = program->current_region;
            const int calls = ws->program_calls + ws->new_calls, refreshes = ws->refresh_calls;
            const QString identity = plat::fileIdentity(project);

            EXPECT_EQ(project_has_edits(*screen(), project), edited || row.edited_untouched);
            EXPECT_TRUE(log.lines.isEmpty());
            EXPECT_TRUE(notifier.boxes.isEmpty()) << notifier.boxes.join('|').toStdString();
            EXPECT_EQ(ws->program_calls + ws->new_calls, calls);
            EXPECT_EQ(ws->refresh_calls, refreshes);
            EXPECT_EQ(screen()->play_list->current_program, program);
            EXPECT_EQ(program->current_region, region);
            EXPECT_EQ(services().workspace, ws.get());
            EXPECT_EQ(services().log, &log);
            EXPECT_EQ(services().notifier, &notifier);
            EXPECT_EQ(services().project_loading, 0);
            EXPECT_EQ(services().language_ini, language_file ? language_file.get() : row.now.language);
            EXPECT_EQ(local_now(), row.now.now);

            const kept_project kept = keep_project(*screen(), keeping_for::closing, [] { return QString(); });
            EXPECT_EQ(kept.path, project);
            if (edited || row.edited_untouched) {
                EXPECT_EQ(without_comment(testsupport::readFile(project)),
                          without_comment(project_file_bytes(*screen())));
            } else {
                EXPECT_EQ(plat::fileIdentity(project), identity);
            }
        }
    }
    services().language_ini = nullptr;
}

namespace {

// Applies `change` to the file until its identity is no longer `before`
// (a change within one tick of the file system's clock leaves the times as
// they were), within a bound.
void change_until_seen(const QString& file, const QString& before, const std::function<void(int n)>& change) {
    QElapsedTimer waited;
    waited.start();
    for (int n = 0; plat::fileIdentity(file) == before && waited.elapsed() < 20000; ++n) change(n);
    ASSERT_NE(plat::fileIdentity(file), before);
}

}  // namespace

// The bytes decide: a file whose identity changed since this copy read or
// wrote it (touched, its mode set again, linked by a backup tool, the same
// bytes put in place anew) but which holds what this copy saw is this
// copy's: the save goes into it, not beside, and nothing is asked or said.
// Other bytes of the same size are another program's save.
TEST_F(ProjectFileTest, AFileThatStillHoldsWhatThisCopySawIsSavedInPlace) {
    const struct {
        const char* what;
        std::function<void(const QByteArray& file, int n)> change;
        bool theirs;
    } cases[] = {
        {"touched", [](const QByteArray& f, int) { ASSERT_EQ(::utimensat(AT_FDCWD, f.constData(), nullptr, 0), 0); },
         false},
        {"its mode set again",
         [](const QByteArray& f, int) {
             struct stat st;
             ASSERT_EQ(::stat(f.constData(), &st), 0);
             ASSERT_EQ(::chmod(f.constData(), st.st_mode & 07777), 0);
         },
         false},
        {"a hard link made",
         [](const QByteArray& f, int n) { ASSERT_EQ(::link(f.constData(), f + ".bak" + QByteArray::number(n)), 0); },
         false},
        {"the same bytes put in place anew",
         [](const QByteArray& f, int) {
             ASSERT_TRUE(plat::write_file_atomically(QFile::decodeName(f), testsupport::readFile(QFile::decodeName(f))));
         },
         false},
        {"other bytes of its size",
         [](const QByteArray& f, int) {
             QByteArray bytes = testsupport::readFile(QFile::decodeName(f));
             bytes.replace("\"one\"", "\"two\"");
             ASSERT_TRUE(plat::write_file_atomically(QFile::decodeName(f), bytes));
         },
         true},
    };
    enum class seen { written, read, read_written_otherwise };
    int n = 0;
    for (const auto& c : cases)
        for (const seen how : {seen::written, seen::read, seen::read_written_otherwise}) {
            SCOPED_TRACE(testing::Message() << c.what << ", seen " << int(how));
            fresh_model();
            notifier.questions.clear();
            notifier.boxes.clear();
            const QString folder = path(QStringLiteral("bytes%1/").arg(n++));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString project = folder + "p.led";
            ASSERT_TRUE(add_program(screen()));
            program(0)->Program_Name = QStringLiteral("one");
            card().Prj_File = project;
            ASSERT_TRUE(write_project_file(*screen(), project).ok);
            if (how == seen::read_written_otherwise) {
                // An attribute left out: the file is read again to tell edits.
                ASSERT_TRUE(testsupport::writeFile(
                    project,
                    QString::fromUtf8(testsupport::readFile(project)).remove(QRegularExpression(" Play_Week=\"[0-9]*\"")).toUtf8()));
            }
            if (how != seen::written) {
                ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
            }
            ASSERT_NO_FATAL_FAILURE(change_until_seen(project, plat::fileIdentity(project),
                                                      [&](int k) { c.change(QFile::encodeName(project), k); }));
            const QByteArray before = testsupport::readFile(project);
            program(0)->Program_Name = QStringLiteral("mine");

            const kept_project kept = keep_project(*screen(), keeping_for::stopping, [] { return QString(); });
            const QString beside = folder + "p_1.led";
            EXPECT_EQ(kept.path, c.theirs ? beside : project);
            EXPECT_TRUE(notifier.questions.isEmpty()) << notifier.questions.join('|').toStdString();
            EXPECT_EQ(notifier.boxes.size(), c.theirs ? 1 : 0) << notifier.boxes.join('|').toStdString();
            EXPECT_TRUE(testsupport::readFile(kept.path).contains("Program_Name=\"mine\""));
            if (c.theirs) {
                EXPECT_EQ(testsupport::readFile(project), before);
            } else {
                EXPECT_FALSE(QFileInfo::exists(beside));
                // And the next save knows the file again.
                program(0)->Program_Name = QStringLiteral("again");
                EXPECT_TRUE(save_project_command(project));
                EXPECT_TRUE(testsupport::readFile(project).contains("Program_Name=\"again\""));
            }
        }
}

// Opening never writes: a program border over regions at the screen's edges
// has them fitted inside at every reading alike (as the canvas shows them and
// the play files take them), so a copy that only opened the project holds no
// edit and leaves the file as it was, whatever closes it; the screen's own
// name, which the file's Screen_Name does not set, is no edit either. An edit
// saves the fitted regions with it.
TEST_F(ProjectFileTest, OpeningAProjectWhoseBorderMeetsItsEdgeRegionsWritesNothing) {
    // And a program without a border, whose region is left as it is.
    const QByteArray file = QByteArray(testsupport::bordered_project())
                                .replace("\t</Screen>", "\t\t<Program Program_Name=\"P3\">\n"
                                                       "\t\t\t<Panel Panel_Name=\"plain\" Panel_Left=\"64\" Panel_Top=\"0\" "
                                                       "Panel_Width=\"64\" Panel_Height=\"32\" Panel_Type=\"67\"><Attribute/></Panel>\n"
                                                       "\t\t</Program>\n\t</Screen>");
    const auto rect = [](const window_struct* w) {
        return QRect(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height);
    };
    int n = 0;
    for (const keeping_for why : {keeping_for::closing, keeping_for::replacing, keeping_for::stopping}) {
        SCOPED_TRACE(int(why));
        fresh_model();
        const QString project = path(QStringLiteral("border%1.led").arg(n++));
        ASSERT_TRUE(testsupport::writeFile(project, file));
        ASSERT_EQ(open_project_file(*screen(), project).outcome, OpenOutcome::Opened);
        // Three pixels of border on every side: 122 x 26 inside.
        EXPECT_EQ(rect(region(0, 0)), QRect(0, 0, 64, 26));
        EXPECT_EQ(rect(region(0, 1)), QRect(58, 0, 64, 26));
        EXPECT_EQ(rect(region(1, 0)), QRect(0, 0, 122, 26));
        EXPECT_EQ(rect(region(2, 0)), QRect(64, 0, 64, 32));
        EXPECT_FALSE(project_has_edits(*screen(), project));
        const QString identity = plat::fileIdentity(project);

        const kept_project kept = keep_project(*screen(), why, [] { return QString(); });
        EXPECT_EQ(kept.path, project);
        EXPECT_EQ(testsupport::readFile(project), file);
        EXPECT_EQ(plat::fileIdentity(project), identity);
        EXPECT_TRUE(notifier.boxes.isEmpty()) << notifier.boxes.join('|').toStdString();
    }
    program(0)->Program_Name = QStringLiteral("mine");
    const kept_project kept = keep_project(*screen(), keeping_for::closing, [] { return QString(); });
    const QByteArray saved = testsupport::readFile(kept.path);
    EXPECT_TRUE(saved.contains("Program_Name=\"mine\""));
    EXPECT_TRUE(saved.contains("Panel_Left=\"58\" Panel_Top=\"0\" Panel_Width=\"64\" Panel_Height=\"26\""))
        << saved.toStdString();
}
