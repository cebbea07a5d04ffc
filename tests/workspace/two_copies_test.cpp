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

// Another process that holds the lock every copy's save of `file` takes, as
// a copy stopped (SIGSTOP) within its save does, while this lives.
class save_lock_holder {
public:
    explicit save_lock_holder(const QString& file) {
        child_.start(QStringLiteral(LED_BIN_DIR "/atomic_save_child"), {QStringLiteral("lock"), file, QStringLiteral("-")});
        if (!child_.waitForStarted(30000)) return;
        while (!child_.canReadLine())
            if (!child_.waitForReadyRead(30000)) return;
        held_ = child_.readLine().trimmed() == "held";
    }
    ~save_lock_holder() {
        child_.closeWriteChannel();
        if (!child_.waitForFinished(30000)) child_.kill();
        child_.waitForFinished(30000);
    }
    save_lock_holder(const save_lock_holder&) = delete;
    save_lock_holder& operator=(const save_lock_holder&) = delete;
    bool held() const { return held_; }

private:
    QProcess child_;
    bool held_ = false;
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

    save_lock_holder other(project);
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
