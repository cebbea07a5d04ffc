// The controller-settings commands of the main window and what start-up
// gives the relay login dialog.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "fixture.h"
#include "link/dialogs/ServerSetting.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

namespace {

// Triggers the item and returns the class of the modal dialog it showed.
QString modal_class_of(QAction* item) {
    QString shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = QString::fromLatin1(d->metaObject()->className());
            d->close();
        }
    });
    item->trigger();
    return shown;
}

}  // namespace

TEST_F(WorkspaceTest, BrightnessAndTimerSwitchCommandsOpenTheirDialogs) {
    install_led_ctl();
    install_weather();
    start();
    EXPECT_EQ(modal_class_of(Form1->item("N12")), QStringLiteral("TForm12"));
    EXPECT_EQ(modal_class_of(Form1->item("btn_light")), QStringLiteral("TForm12"));
    EXPECT_EQ(modal_class_of(Form1->item("N45")), QStringLiteral("TForm18"));
    stop();
}

TEST_F(WorkspaceTest, LoginDialogTakesTheRememberedFields) {
    install_led_ctl();
    install_weather();
    // An older file still holds the password: it is read, never written again.
    write_config(
        "[setting]\r\nserver ip=10.9.8.7\r\nserver port=50616\r\nserver name=admin\r\nserver passowrd=old\r\n");
    start();
    auto* login = qobject_cast<TForm19*>(created_window("TForm19"));
    ASSERT_NE(login, nullptr);
    const relay_login_fields f = login->fields();
    EXPECT_EQ(f.server_ip, QStringLiteral("10.9.8.7"));
    EXPECT_EQ(f.server_port, QStringLiteral("50616"));
    EXPECT_EQ(f.name, QStringLiteral("admin"));
    EXPECT_EQ(f.password, QStringLiteral("old"));
    EXPECT_NE(created_window("TForm20"), nullptr);
    stop();
}
