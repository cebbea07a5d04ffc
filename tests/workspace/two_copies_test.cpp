// Two copies of the program, started from two program folders whose
// "last_prj" names the same project (two installs on one share): neither
// copy's saved work is lost without a word. Real processes, each driven as
// an operator would through the probe plugin's commands.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMap>
#include <QRegularExpression>

#include <csignal>
#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "fixture.h"
#include "other_copies.h"
#include "platform/atomic_file.h"
#include "platform/file_names.h"
#include "platform/profile.h"
#include "test_support.h"
#include "workspace/appconfig.h"
#include "workspace/mainform.h"
#include "workspace/stop_signals.h"
#include "workspace_doubles.h"

namespace {

class program_copy {
public:
    explicit program_copy(const QString& folder) : folder_(folder) {}
    ~program_copy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Its own program folder with the start-up files, remembering `project`
    // (by its bytes: file_names.h).
    void install(const QString& project) {
        ASSERT_TRUE(QDir().mkpath(folder_));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"), folder_ + "led.ctl"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), folder_ + "Weather.dll"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/led_editor"), folder_ + "led_editor"));
        ASSERT_TRUE(testsupport::writeFile(folder_ + "config.cfg",
                                           "[setting]\r\nlast_prj=" + plat::file_name_bytes(project) + "\r\n"));
    }

    // What the copy runs with besides the system's environment.
    void set_environment(const QList<std::pair<QString, QString>>& more) { more_ = more; }

    // Started offscreen; returns once its window is painted.
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : more_) env.insert(name, value);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LED_PROBE_PLUGIN_DIR));
        env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("firstpaintprobe"));
        env.insert(QStringLiteral("FIRST_PAINT_FILE"), QStringLiteral("-"));
        env.insert(QStringLiteral("FIRST_PAINT_COMMANDS"), QStringLiteral("1"));
        process_.setProcessEnvironment(env);
        process_.setWorkingDirectory(folder_);
        process_.start(folder_ + "led_editor", {});
        ASSERT_TRUE(process_.waitForStarted(10000));
        ASSERT_NO_FATAL_FAILURE(next_line());
    }

    // The operator types a new name for the first program.
    void rename_first_program(const QString& name) { ASSERT_NO_FATAL_FAILURE(command("rename " + name.toUtf8())); }

    // The operator closes the window; the program ends.
    void close() {
        ASSERT_NO_FATAL_FAILURE(command("close"));
        ASSERT_NO_FATAL_FAILURE(wait_for_end());
    }

    // The system stops it; what it said on its error output.
    QString stop() {
        signal_stop();
        return stopped();
    }
    // The same in two steps, so that two copies can be stopped at once.
    void signal_stop() { EXPECT_EQ(::kill(process_.processId(), SIGTERM), 0); }
    QString stopped() {
        wait_for_end();
        return QString::fromLocal8Bit(process_.readAllStandardError());
    }

    QString last_prj() const {
        return plat::IniFile(folder_ + "config.cfg").readString("setting", "last_prj", QString());
    }
    // The same as the bytes the file holds.
    QByteArray last_prj_bytes() const {
        const QByteArray config = testsupport::readFile(folder_ + "config.cfg");
        const qsizetype at = config.indexOf("last_prj=");
        return at < 0 ? QByteArray() : config.mid(at + 9, config.indexOf("\r\n", at) - at - 9);
    }

private:
    void command(const QByteArray& line) {
        process_.write(line + '\n');
        ASSERT_EQ(next_line(), "done " + line);
    }
    QByteArray next_line() {
        while (!process_.canReadLine()) {
            if (!process_.waitForReadyRead(30000)) {
                ADD_FAILURE() << "no answer: " << process_.readAllStandardError().toStdString();
                return QByteArray();
            }
        }
        return process_.readLine().trimmed();
    }
    void wait_for_end() {
        ASSERT_TRUE(process_.waitForFinished(30000)) << process_.readAllStandardError().toStdString();
        EXPECT_EQ(process_.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process_.exitCode(), 0);
    }

    QString folder_;
    QProcess process_;
    QList<std::pair<QString, QString>> more_;
};

}  // namespace

TEST_F(WorkspaceTest, TwoCopiesOnOneProjectNeverUndoEachOthersSave) {
    // The project both remember: one program, in a file this program would
    // write otherwise (an attribute left out), so that only edits count.
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QString project = folder() + "shared/p.led";
    ASSERT_TRUE(QDir().mkpath(folder() + "shared"));
    const QByteArray made = testsupport::readFile(folder() + "prj/led_0.led");
    const QByteArray left_out = QString::fromUtf8(made).remove(QRegularExpression(" Play_Week=\"[0-9]*\"")).toUtf8();
    ASSERT_NE(left_out, made);
    ASSERT_TRUE(testsupport::writeFile(project, left_out));

    program_copy a(folder() + "a/"), b(folder() + "b/");
    ASSERT_NO_FATAL_FAILURE(a.install(project));
    ASSERT_NO_FATAL_FAILURE(b.install(project));

    // B, with no change, writes nothing at its close.
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(b.close());
    EXPECT_EQ(testsupport::readFile(project), left_out);

    // A renames its program and closes; B, with no change, closes after it
    // without a word: nothing of its own is lost.
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(a.rename_first_program("AAA"));
    ASSERT_NO_FATAL_FAILURE(a.close());
    const QByteArray saved_by_a = testsupport::readFile(project);
    EXPECT_TRUE(saved_by_a.contains("Program_Name=\"AAA\""));
    ASSERT_NO_FATAL_FAILURE(b.close());
    EXPECT_EQ(testsupport::readFile(project), saved_by_a);
    EXPECT_EQ(b.last_prj(), project);

    // Both again: B renames its program too, A saves first, and the system
    // stops B, which writes its project beside A's and says where.
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(b.rename_first_program("BBB"));
    ASSERT_NO_FATAL_FAILURE(a.rename_first_program("CCC"));
    ASSERT_NO_FATAL_FAILURE(a.close());
    const QByteArray saved_again_by_a = testsupport::readFile(project);
    EXPECT_TRUE(saved_again_by_a.contains("Program_Name=\"CCC\""));
    const QString said = b.stop();
    const QString beside = folder() + "shared/p_1.led";
    EXPECT_EQ(testsupport::readFile(project), saved_again_by_a);
    EXPECT_TRUE(testsupport::readFile(beside).contains("Program_Name=\"BBB\""));
    EXPECT_TRUE(said.contains(QStringLiteral(u"本程序的工程已保存为 %1").arg(beside))) << said.toStdString();
    EXPECT_EQ(b.last_prj(), beside);
}

// One copy reaches the project through a symbolic link, the other by its own
// name; the system stops both at once. The project is one file: one copy's
// edits are in it, the other's beside it, and that copy remembers where.
TEST_F(WorkspaceTest, TwoCopiesOnOneProjectThroughALinkStoppedAtOnceKeepBothEdits) {
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QString project = folder() + "shared/p.led";
    ASSERT_TRUE(QDir().mkpath(folder() + "shared") && QDir().mkpath(folder() + "lnk"));
    ASSERT_TRUE(QFile::rename(folder() + "prj/led_0.led", project));
    ASSERT_TRUE(QFile::link("../shared/p.led", folder() + "lnk/p.led"));
    const QString beside = QFileInfo(project).canonicalPath() + "/p_1.led";

    program_copy a(folder() + "a/"), b(folder() + "b/");
    ASSERT_NO_FATAL_FAILURE(a.install(folder() + "lnk/p.led"));
    ASSERT_NO_FATAL_FAILURE(b.install(project));
    ASSERT_NO_FATAL_FAILURE(a.start());
    ASSERT_NO_FATAL_FAILURE(b.start());
    ASSERT_NO_FATAL_FAILURE(a.rename_first_program("AAA"));
    ASSERT_NO_FATAL_FAILURE(b.rename_first_program("BBB"));
    a.signal_stop();
    b.signal_stop();
    const QString said_a = a.stopped(), said_b = b.stopped();

    const QByteArray in_project = testsupport::readFile(project), in_beside = testsupport::readFile(beside);
    const bool a_first = in_project.contains("Program_Name=\"AAA\"");
    EXPECT_TRUE((a_first ? in_beside : in_project).contains("Program_Name=\"BBB\"")) << in_project.toStdString();
    EXPECT_TRUE((a_first ? in_project : in_beside).contains("Program_Name=\"AAA\"")) << in_beside.toStdString();
    EXPECT_EQ(a.last_prj(), a_first ? folder() + "lnk/p.led" : beside);
    EXPECT_EQ(b.last_prj(), a_first ? beside : project);
    const QString told = QStringLiteral(u"本程序的工程已保存为 %1").arg(beside);
    EXPECT_TRUE((a_first ? said_b : said_a).contains(told)) << said_a.toStdString() << said_b.toStdString();
    // Nothing beside the link.
    EXPECT_EQ(QDir(folder() + "lnk").entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"p.led"});
    EXPECT_TRUE(QFileInfo(folder() + "lnk/p.led").isSymLink());
}

// While another copy holds the project's folder (stopped within its save),
// closing never waits for it: the window says at once that another copy is
// saving and asks what to do, and the edits stay while the operator keeps
// working. A stop asks nobody: the project goes beside the file.
TEST_F(WorkspaceTest, ACopyHoldingTheProjectsFolderNeverHoldsTheWindow) {
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QString project = folder() + "prj/led_0.led";
    const QByteArray saved = testsupport::readFile(project);
    ASSERT_EQ(ws::config_last_project(), project);
    start();
    Form1->sbtn_programClick();

    // Another copy stopped within its save.
    const testsupport::other_copy_lock other(project);
    ASSERT_TRUE(other.held());
    notifier_.messages.clear();
    notifier_.answers = {false, false};
    bool closed = true;
    testsupport::within_deadline("closing", [&] { closed = Form1->close(); }, std::chrono::seconds(10));
    EXPECT_FALSE(closed);
    EXPECT_EQ(notifier_.messages,
              QStringList({QStringLiteral(u"保存工程失败: %1: 另一个本程序正在保存到此文件夹\n是否将工程另存为其他文件?")
                               .arg(project),
                           QStringLiteral(u"以下文件将不会被保存:\n%1\n是否不保存而关闭程序?").arg(project)}));
    EXPECT_EQ(current_screen()->play_list->program_count, 2);
    EXPECT_EQ(testsupport::readFile(project), saved);

    RecordingLog log;
    services().log = &log;
    notifier_.messages.clear();
    ASSERT_TRUE(close_window_on_stop_signals(Form1));
    ::raise(SIGTERM);
    testsupport::waitUntil([] { return !Form1->isVisible(); }, 10000);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('|').toStdString();
    const QString beside = QFileInfo(project).canonicalPath() + "/led_0_1.led";
    EXPECT_EQ(log.texts(LOG_RED),
              QStringList{QStringLiteral(u"另一个本程序正在保存到工程文件 %1 所在的文件夹; 本程序的工程已保存为 %2。")
                              .arg(project, beside)});
    EXPECT_EQ(testsupport::readFile(project), saved);
    EXPECT_EQ(ws::config_last_project(), beside);
    stop();
}

namespace {

// The project files in `folder` (named by bytes) and what each holds.
QMap<QByteArray, QByteArray> project_files(const QByteArray& folder) {
    QMap<QByteArray, QByteArray> files;
    DIR* d = ::opendir(folder.constData());
    if (!d) return files;
    while (const dirent* e = ::readdir(d)) {
        const QByteArray name(e->d_name);
        if (!name.endsWith(".led")) continue;
        QByteArray bytes;
        plat::read_whole_file(plat::file_name_text(folder + '/' + name), &bytes);
        files.insert(folder + '/' + name, bytes);
    }
    ::closedir(d);
    return files;
}

}  // namespace

// Two copies on one project where the lock of a save is hard to come by, each
// stopped at once by the system: a folder they cannot read (mode 0333, a drop
// folder; the copies run as root here, so a library put before the C library
// refuses them), a file system without locks, no lock to be had anywhere
// (then neither writes over the project: both go beside it and say why), a
// folder named by bytes that are no text, and a file system that neither
// renames without replacing nor makes hard links where another program
// saved the project meanwhile (both go beside it, never over each other).
// Both edits are kept, each in one file, which its copy remembers; a copy
// that wrote beside the project says where.
TEST_F(WorkspaceTest, TwoCopiesWhereALockIsHardToComeByStoppedAtOnceKeepBothEdits) {
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QByteArray made = testsupport::readFile(folder() + "prj/led_0.led");
    ASSERT_FALSE(made.isEmpty());
    using environment = QList<std::pair<QString, QString>>;
    const QString shim = QStringLiteral(LED_FAULT_SHIM);
    const struct {
        const char* what;
        QByteArray folder;
        environment env;
        bool unreadable = false, saved_by_another = false, both_beside = false, unlocked = false;
    } rows[] = {
        {"a folder the copies cannot read", "drop", {}, true},
        {"a file system without locks", "nolocks", {}},
        {"no lock to be had anywhere", "none", {{"LED_FAULT_NO_LOCKS", "/"}}, false, false, true, true},
        {"a folder named by bytes that are no text", "sh\xff" "ared", {}},
        {"neither renames without replacing nor links",
         "fat",
         {{"LED_FAULT_NO_RENAME_NOREPLACE", "1"}, {"LED_FAULT_NO_LINK", "1"}, {"LED_FAULT_SLOW_RENAME_MS", "20"}},
         false,
         true,
         true},
    };
    int n = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray base = QFile::encodeName(folder()) + row.folder;
        ASSERT_EQ(::mkdir(base.constData(), 0755), 0);
        const QByteArray project = base + "/p.led";
        ASSERT_TRUE(plat::write_file_atomically(plat::file_name_text(project), made));
        environment env = row.env;
        env.append({"LD_PRELOAD", shim});
        if (row.unreadable) env.append({"LED_FAULT_UNREADABLE", plat::file_name_text(base)});
        if (row.folder == "nolocks") env.append({"LED_FAULT_NO_LOCKS", plat::file_name_text(base)});

        program_copy a(folder() + QStringLiteral("copies%1a/").arg(n)), b(folder() + QStringLiteral("copies%1b/").arg(n));
        ++n;
        for (program_copy* copy : {&a, &b}) {
            copy->set_environment(env);
            ASSERT_NO_FATAL_FAILURE(copy->install(plat::file_name_text(project)));
            ASSERT_NO_FATAL_FAILURE(copy->start());
        }
        ASSERT_NO_FATAL_FAILURE(a.rename_first_program("AAA"));
        ASSERT_NO_FATAL_FAILURE(b.rename_first_program("BBB"));
        QByteArray theirs = made;
        if (row.saved_by_another) {
            theirs.replace("Program_Name=\"", "Program_Name=\"CCC");
            ASSERT_TRUE(plat::write_file_atomically(plat::file_name_text(project), theirs));
        }
        if (row.unreadable) {
            ASSERT_EQ(::chmod(base.constData(), 0333), 0);
        }
        a.signal_stop();
        b.signal_stop();
        const QString said_a = a.stopped(), said_b = b.stopped();
        ::chmod(base.constData(), 0755);

        const QMap<QByteArray, QByteArray> files = project_files(base);
        EXPECT_EQ(files.size(), row.both_beside ? 3 : 2) << files.keys().join(' ').toStdString();
        if (row.both_beside) {
            EXPECT_EQ(files.value(project), theirs);
        }
        const struct {
            program_copy& copy;
            const char* name;
            QString said;
        } copies[] = {{a, "AAA", said_a}, {b, "BBB", said_b}};
        for (const auto& c : copies) {
            SCOPED_TRACE(c.name);
            QByteArrayList holding;
            for (auto it = files.cbegin(); it != files.cend(); ++it)
                if (it.value().contains("Program_Name=\"" + QByteArray(c.name) + "\"")) holding << it.key();
            ASSERT_EQ(holding.size(), 1) << c.said.toStdString();
            // "last_prj" takes a name of bytes that are no text only as the
            // key already holds it: such a copy names the project it opened.
            const bool foreign = plat::has_foreign_bytes(plat::file_name_text(holding.first()));
            EXPECT_EQ(c.copy.last_prj_bytes(), foreign ? project : holding.first());
            if (holding.first() != project) {
                // Where: the folder's name is told as the window shows it.
                const QString name = QString::fromLatin1(holding.first().mid(holding.first().lastIndexOf('/')));
                EXPECT_TRUE(c.said.contains(QStringLiteral(u"本程序的工程已保存为 ")) &&
                            c.said.contains(name + QStringLiteral(u"。")))
                    << c.said.toStdString();
            }
            if (row.unlocked) {
                EXPECT_TRUE(c.said.contains(QStringLiteral(u"无法取得防止另一个本程序同时保存到此处的锁")))
                    << c.said.toStdString();
            }
        }
        testsupport::removeTree(base);
    }
}

// A copy that only opened a project whose program border meets its regions
// at the screen's edges, closed or stopped, writes nothing: the file keeps
// its bytes and its inode, and the copy remembers it.
TEST_F(WorkspaceTest, ACopyThatOnlyOpenedABorderedProjectLeavesItsFile) {
    const QString project = folder() + "shared/p.led";
    const QByteArray file = testsupport::bordered_project();
    ASSERT_TRUE(testsupport::writeFile(project, file));
    struct stat before;
    ASSERT_EQ(::stat(QFile::encodeName(project).constData(), &before), 0);
    program_copy copy(folder() + "c/");
    ASSERT_NO_FATAL_FAILURE(copy.install(project));
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "closed");
        ASSERT_NO_FATAL_FAILURE(copy.start());
        if (stopped) {
            const QString said = copy.stop();
            EXPECT_FALSE(said.contains(QStringLiteral(u"工程"))) << said.toStdString();
        } else {
            ASSERT_NO_FATAL_FAILURE(copy.close());
        }
        struct stat after;
        ASSERT_EQ(::stat(QFile::encodeName(project).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(testsupport::readFile(project), file);
        EXPECT_EQ(copy.last_prj(), project);
        EXPECT_EQ(QDir(folder() + "shared").entryList(QDir::Files | QDir::Hidden), QStringList{"p.led"});
    }
}
