// Two copies of the program, started from two program folders whose
// "last_prj" names the same project (two installs on one share): neither
// copy's saved work is lost without a word. Real processes, each driven as
// an operator would through the probe plugin's commands.
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include "fixture.h"
#include "platform/profile.h"
#include "test_support.h"
#include "workspace/mainform.h"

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

    // Its own program folder with the start-up files, remembering `project`.
    void install(const QString& project) {
        ASSERT_TRUE(QDir().mkpath(folder_));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"), folder_ + "led.ctl"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), folder_ + "Weather.dll"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/led_editor"), folder_ + "led_editor"));
        ASSERT_TRUE(
            testsupport::writeFile(folder_ + "config.cfg", "[setting]\r\nlast_prj=" + project.toUtf8() + "\r\n"));
    }

    // Started offscreen; returns once its window is painted.
    void start() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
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
        EXPECT_EQ(::kill(process_.processId(), SIGTERM), 0);
        wait_for_end();
        return QString::fromLocal8Bit(process_.readAllStandardError());
    }

    QString last_prj() const {
        return plat::IniFile(folder_ + "config.cfg").readString("setting", "last_prj", QString());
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
};

}  // namespace

TEST_F(WorkspaceTest, TwoCopiesOnOneProjectNeverUndoEachOthersSave) {
    // The project both remember: one program, made by this program.
    install_led_ctl();
    install_weather();
    start();
    Form1->sbtn_programClick();
    stop();
    const QString project = folder() + "shared/p.led";
    ASSERT_TRUE(QDir().mkpath(folder() + "shared"));
    ASSERT_TRUE(QFile::rename(folder() + "prj/led_0.led", project));

    program_copy a(folder() + "a/"), b(folder() + "b/");
    ASSERT_NO_FATAL_FAILURE(a.install(project));
    ASSERT_NO_FATAL_FAILURE(b.install(project));

    // A renames its program and closes; B, with no change, closes after it.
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
