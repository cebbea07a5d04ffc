// The controller-settings commands of the main window, what start-up gives
// the relay login dialog, and the search dialog's pop-up.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include "fake_controller.h"
#include "fixture.h"
#include "link/dialogs/ServerSetting.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/search.h"
#include "model/Struct.h"
#include "test_support.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

namespace {

// Triggers the item and returns the class of the modal dialog it showed.
QString modal_class_of(QAction* item) {
    QString shown;
    // The zero-delay timer only fires once an event loop turns, so the test relies on the dialog's
    // own modal loop running it while trigger() has not yet returned; closing the dialog there
    // ends that loop and lets trigger() come back.
    QTimer::singleShot(0, [&shown] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            // className() gives the name recorded by the class's meta-object, so the result can be
            // compared with plain names such as "TForm12".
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
    // The menu item and the toolbar button reach the same brightness dialog class.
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
    // The relay login dialog is already created by start(), so its fields show what start-up read
    // from the configuration.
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

TEST_F(WorkspaceTest, SearchDialogOpensAndItsPopupResetsTheController) {
    install_led_ctl();
    install_weather();
    install_english();
    start();
    auto* search = created_window_as<TForm14>(QStringLiteral("TForm14"));
    ASSERT_NE(search, nullptr);
    // Port 0 lets the system choose a free loopback port, so the dialog's listening socket never
    // clashes with another process when it is shown.
    search->set_listen_address(QHostAddress::LocalHost, 0);
    EXPECT_EQ(modal_class_of(Form1->item("N16")), QStringLiteral("TForm14"));
    EXPECT_EQ(modal_class_of(Form1->item("btn_search")), QStringLiteral("TForm14"));

    QStringList captions;
    for (QAction* a : search->popup_menu()->actions()) captions << a->text();
    // The empty captions are the menu's separators; index 4 is the play-control entry, whose
    // submenu is used below.
    EXPECT_EQ(captions, (QStringList{"设为当前屏参&", "亮度调整&", "校正时间&", "", "播放控制&", "", "定时开关屏&",
                                     "控制器程序维护&"}));
    // After the language switch, the same menu actions carry the English captions.
    Form1->language_items.first()->trigger();
    EXPECT_EQ(search->popup_menu()->actions().first()->text(), QStringLiteral("Apply&"));
    EXPECT_EQ(search->popup_menu()->actions().last()->text(), QStringLiteral("Firmware maintenance&"));

    // The reset entry of the pop-up's play-control menu talks to the
    // controller the current screen's link points at.
    fake::FakeControllerHost host;
    const quint16 port = host.start_tcp(0);
    ASSERT_NE(port, 0);
    // Pointing the link's TCP port at the fake host makes the reset reach it instead of a real
    // controller.
    created_window_as<TForm9>(QStringLiteral("TForm9"))->link().tcp_port = port;
    control_card_struct* card = current_control_card();
    ASSERT_NE(card, nullptr);
    card->Screen_Mode = 1;
    card->Screen_Net_Mode = 1;
    card->Screen_IP = QStringLiteral("127.0.0.1");
    QMenu* play = search->popup_menu()->actions()[4]->menu();
    ASSERT_NE(play, nullptr);
    QAction* reset = play->actions().last();
    // The tag 255 marks the reset entry; the assert stops the test before triggering some other
    // command.
    ASSERT_EQ(reset->property("tag").toInt(), 255);
    reset->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !host.fake().frames().isEmpty(); }, 30000));
    // Only the first frame is compared, byte for byte, with the expected reset frame.
    EXPECT_EQ(host.fake().frames().first().raw, testsupport::hex("55 AA A2 00 00 00 00 01 FF FF"));
    stop();
}
