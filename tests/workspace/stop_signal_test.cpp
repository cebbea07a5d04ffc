// The program itself, stopped by the system, saves its project on the way out.
#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "disk_faults.h"
#include "fixture.h"
#include "model/services.h"
#include "platform/profile.h"
#include "test_support.h"
#include "workspace/gui_notifier.h"
#include "workspace/stop_signals.h"

namespace {
// The program copied into the test's program folder, run there offscreen
// with the probe that prints a line on its standard output once the first
// window is painted.
void start_program(QProcess& program, const QString& folder) {
    const QString exe = folder + "led_editor";
    if (!QFileInfo::exists(exe)) {
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/led_editor"), exe));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(LED_PROBE_PLUGIN_DIR));
    env.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("firstpaintprobe"));
    env.insert(QStringLiteral("FIRST_PAINT_FILE"), QStringLiteral("-"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    program.start(exe, {});
    ASSERT_TRUE(program.waitForStarted(10000));
}

// Returns once the main window is painted (its stop handlers are in place
// long before).
void wait_until_shown(QProcess& program) {
    while (!program.canReadLine())
        ASSERT_TRUE(program.waitForReadyRead(20000))
            << "no window shown: " << program.readAllStandardError().toStdString();
}
}  // namespace

TEST_F(WorkspaceTest, StopSignalClosesTheProgramWithTheShutdownSave) {
    install_led_ctl();
    install_weather();

    for (const int sig : {SIGTERM, SIGINT}) {
        QFile::remove(folder() + "prj/led_0.led");
        QFile::remove(folder() + "config.cfg");
        QDir(folder() + "tmp").removeRecursively();

        QProcess program;
        ASSERT_NO_FATAL_FAILURE(start_program(program, folder()));
        ASSERT_NO_FATAL_FAILURE(wait_until_shown(program));

        ASSERT_EQ(::kill(program.processId(), sig), 0);
        ASSERT_TRUE(program.waitForFinished(20000)) << "signal " << sig;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << "signal " << sig;
        EXPECT_EQ(program.exitCode(), 0);
        EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile()) << "signal " << sig;
        const QString last = plat::IniFile(folder() + "config.cfg").readString("setting", "last_prj", QString());
        EXPECT_TRUE(last.endsWith("prj/led_0.led")) << last.toStdString();
    }
}

// With "config.cfg" on a full disk, the stop's shutdown save still runs and
// the program ends: the failure to note the project in "last_prj", which
// would be shown to an operator, goes to the error output instead.
TEST_F(WorkspaceTest, AStopSignalNeverWaitsForAFailureToBeSeen) {
    install_led_ctl();
    install_weather();
    testsupport::SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    ASSERT_TRUE(testsupport::writeFile(disk.path() + "config.cfg", "[setting]\r\n"));
    ASSERT_TRUE(QFile::link(disk.path() + "config.cfg", folder() + "config.cfg"));
    ASSERT_TRUE(disk.fill());

    QProcess program;
    ASSERT_NO_FATAL_FAILURE(start_program(program, folder()));
    ASSERT_NO_FATAL_FAILURE(wait_until_shown(program));
    ASSERT_EQ(::kill(program.processId(), SIGTERM), 0);
    ASSERT_TRUE(program.waitForFinished(20000)) << "the program waits";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral(u"配置文件保存失败: ") + folder() + "config.cfg")) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral(u"磁盘空间不足"))) << said.toStdString();
    EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());
    EXPECT_EQ(testsupport::readFile(disk.path() + "config.cfg"), "[setting]\r\n");
}

// Two copies in one folder would send each other's play files and save over
// each other's projects: the second one says so and ends.
TEST_F(WorkspaceTest, ASecondCopyInTheSameFolderSaysSoAndEnds) {
    install_led_ctl();
    install_weather();
    QProcess first;
    ASSERT_NO_FATAL_FAILURE(start_program(first, folder()));
    ASSERT_NO_FATAL_FAILURE(wait_until_shown(first));

    QProcess second;
    second.setReadChannel(QProcess::StandardError);
    ASSERT_NO_FATAL_FAILURE(start_program(second, folder()));
    // Its message waits for the operator; the error output says it too.
    const QString text = QStringLiteral(u"程序已经在此文件夹中运行");
    QString said;
    QElapsedTimer t;
    t.start();
    while (!said.contains(text) && t.elapsed() < 20000)
        if (second.waitForReadyRead(500)) said += QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_TRUE(said.contains(text)) << said.toStdString();
    // With nothing of its own to save, a stop from the system ends it there.
    ASSERT_EQ(::kill(second.processId(), SIGTERM), 0);
    EXPECT_TRUE(second.waitForFinished(10000));

    // The first runs on and closes as before.
    ASSERT_EQ(::kill(first.processId(), SIGTERM), 0);
    ASSERT_TRUE(first.waitForFinished(20000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());
    EXPECT_FALSE(QFileInfo::exists(folder() + "prj/led_1.led"));
}

namespace {
struct closing_window : QWidget {
    bool closed = false;
    void closeEvent(QCloseEvent* e) override {
        closed = true;
        e->accept();
    }
};
}  // namespace

// A signal that came before the window existed closes it once it is there;
// from then on no box waits: the notifier answers every question with no.
TEST(StopSignalBeforeTheWindow, ClosesTheWindowOnceItIsThere) {
    ASSERT_TRUE(catch_stop_signals());
    ::raise(SIGTERM);
    gui_notifier boxes;
    services().notifier = &boxes;
    closing_window window;
    window.show();
    ASSERT_TRUE(close_window_on_stop_signals(&window));
    QElapsedTimer t;
    t.start();
    while (!window.closed && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(window.closed);
    ASSERT_NE(services().notifier, &boxes);
    EXPECT_FALSE(services().notifier->confirm(QStringLiteral("?")));
    reset_services();
}

// A stop signal while dialogs are open (an editor, a question on top of it)
// would otherwise leave the program waiting in the dialogs' loops, unsaved.
TEST(StopSignalWithDialogs, OpenDialogsAreCancelledAndTheWindowStillCloses) {
    closing_window window;
    window.show();
    ASSERT_TRUE(close_window_on_stop_signals(&window));
    QDialog outer(&window), inner(&outer);
    int inner_result = -1;
    // Should the dialogs stay open, they end with 5 after a bounded wait.
    QTimer::singleShot(10000, &window, [&] {
        inner.done(5);
        outer.done(5);
    });
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(50, &inner, [] { ::raise(SIGTERM); });
        inner_result = inner.exec();
    });
    const int outer_result = outer.exec();
    QElapsedTimer t;
    t.start();
    while (!window.closed && t.elapsed() < 5000) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(inner_result, QDialog::Rejected);
    EXPECT_EQ(outer_result, QDialog::Rejected);
    EXPECT_TRUE(window.closed);
    reset_services();
}
