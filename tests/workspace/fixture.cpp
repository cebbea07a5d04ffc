#include "fixture.h"

#include <QDockWidget>
#include <QFile>
#include <QTest>

#include "model/Struct.h"
#include "model/projectfile/project_disk.h"
#include "model/projectfile/project_file.h"
#include "platform/apppaths.h"
#include "test_support.h"
#include "workspace/Dll_interface.h"
#include "workspace/hostlink.h"
#include "workspace/inputbox.h"
#include "workspace/mainform.h"
#include "workspace/standins.h"
#include "workspace/window_table.h"

void WorkspaceTest::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    // Every later path, from folder() and the install helpers, resolves under this directory, so
    // it must be set before anything is copied in.
    plat::setProgramFolder(dir_.path());
    reset_services();
    // Set after reset_services so the reset does not undo it; message boxes, confirmations and
    // input boxes then go to notifier_ instead of a real dialog.
    services().notifier = &notifier_;
    host_args() = host_arguments();
    language_path().clear();
    TForm1::reset_page_fetch_flag();
}

// The windows, the media editor and the weather library go first, while the program folder is
// still set; services, arguments, language path and folder are cleared after them.
void WorkspaceTest::TearDown() {
    clear_window_registry();
    destroy_media_edt();
    unbind_weather_library();
    reset_services();
    host_args() = host_arguments();
    language_path().clear();
    plat::setProgramFolder(QString());
}

QString WorkspaceTest::folder() const { return plat::programFolder(); }

void WorkspaceTest::install_led_ctl() {
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"), folder() + "led.ctl"));
}

void WorkspaceTest::install_weather(const QString& from) {
    const QString src = from.isEmpty() ? QStringLiteral(LED_BIN_DIR "/Weather.dll") : from;
    ASSERT_TRUE(QFile::copy(src, folder() + "Weather.dll")) << src.toStdString();
}

void WorkspaceTest::install_english() {
    QDir().mkpath(folder() + "lang");
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/language.ini"), folder() + "lang/language.ini"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"), folder() + "lang/English.ini"));
}

void WorkspaceTest::write_config(const QByteArray& bytes) {
    ASSERT_TRUE(testsupport::writeFile(folder() + "config.cfg", bytes));
}

void WorkspaceTest::start() {
    // A new run knows nothing of the files an earlier one read or wrote.
    forget_project_files();
    register_workspace_windows();
    create_registered_windows();
    ASSERT_NE(Form1, nullptr);
    Form1->show();
    pump();
}

void WorkspaceTest::stop() {
    if (Form1 && Form1->isVisible()) Form1->close();
    pump();
    clear_window_registry();
    destroy_media_edt();
}

// The body runs at least once, so pump(0) still handles pending events; after that it keeps
// passing control to the event loop until ms milliseconds have gone by.
void WorkspaceTest::pump(int ms) {
    QElapsedTimer t;
    t.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    } while (t.elapsed() < ms);
}

bool drag_tree_edge(int dx) {
    auto* tree_dock = Form1->findChild<QDockWidget*>(QStringLiteral("pnl_left"));
    if (!tree_dock) return false;
    // The separator lies just right of the dock.
    const QPoint from(tree_dock->geometry().right() + 2, tree_dock->geometry().center().y());
    const int width = tree_dock->width();
    QTest::mouseMove(Form1, from);
    QTest::mousePress(Form1, Qt::LeftButton, {}, from);
    QTest::mouseMove(Form1, from + QPoint(dx, 0));
    // The dock is resized on a later turn of the event loop, so this pumps for up to 10 s until
    // the width differs; the button is let go only after that, or after the wait fails.
    const bool moved = QTest::qWaitFor([&] { return tree_dock->width() != width; }, 10000);
    QTest::mouseRelease(Form1, Qt::LeftButton, {}, from + QPoint(dx, 0));
    return moved;
}

void RunningWorkspaceTest::SetUp() {
    WorkspaceTest::SetUp();
    // The start-up files are copied in before start, so they are in the folder when the windows
    // are created.
    install_led_ctl();
    install_weather();
    start();
    attr_ = dynamic_cast<standin_attribute_window*>(created_window("TForm3"));
    ASSERT_NE(attr_, nullptr);
}

void RunningWorkspaceTest::TearDown() {
    stop();
    WorkspaceTest::TearDown();
}

void PlayerWorkspaceTest::SetUp() {
    RunningWorkspaceTest::SetUp();
    // A symbolic link to the built player, not a copy; the variable below names where its log
    // goes.
    ASSERT_TRUE(QFile::link(QStringLiteral(LED_BIN_DIR "/player"), folder() + "player"));
    qputenv("LED_PLAYER_LOG", (folder() + "player.log").toLocal8Bit());
}

void PlayerWorkspaceTest::TearDown() {
    RunningWorkspaceTest::TearDown();
    // Unset only after the base teardown has stopped the workspace.
    qunsetenv("LED_PLAYER_LOG");
}
