// The settings dialogs as the operator uses them: a fill never writes the
// record, edits write it at once, closing keeps them, and the relay login
// dialog drives the terminal list window.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>
#include <cstring>
#include <sqlite3.h>

#include "fake_relay.h"
#include "link/brightness.h"
#include "link/dialogs/ServerManage.h"
#include "link/dialogs/ServerSetting.h"
#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/net_setting.h"
#include "link_fixture.h"
#include "platform/profile.h"
#include "test_support.h"

using namespace linktest;

namespace {

// Finds a child widget by objectName and type. A missing or differently typed child records a
// failure that names it.
template <class T> T* control(QWidget* form, const char* name) {
    T* c = form->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Compares only the fields the timer and brightness dialogs edit, using memcmp for the two arrays.
// A dialog that merely fills its controls must leave these bytes identical.
bool same_card_bytes(const control_card_struct& a, const control_card_struct& b) {
    return a.timer_switch_on == b.timer_switch_on &&
           std::memcmp(a.timer_slots, b.timer_slots, sizeof a.timer_slots) == 0 && a.Screen_B_Mode == b.Screen_B_Mode &&
           std::memcmp(a.brightness, b.brightness, sizeof a.brightness) == 0;
}

class SettingsDialogs : public DialogTest {
protected:
    // Every form gets the fixture's card and link before it is shown, because the dialogs read and
    // write that record directly.
    template <class Form> void attach(Form& form) {
        form.set_card(&card);
        form.set_link(link.get());
    }
};

}  // namespace

TEST_F(SettingsDialogs, TimerSwitchFillEditAndCancel) {
    card.timer_switch_on = 1;
    // A marker of 85 marks a slot in use and 0 one not in use. Off minute 1110 is 18 × 60 + 30,
    // which is why dtp_1_off shows 18:30.
    card.timer_slots[0] = {85, 480, 1110, 0, {}};
    card.timer_slots[1] = {0, 240, 360, 0, {}};
    card.timer_slots[2] = {0, 1500, 960, 0, {}};  // beyond the day: shown 01:00, kept
    const control_card_struct before = card;
    TForm18 form;
    attach(form);
    form.show();
    // Showing the form fills its controls but writes nothing, so the card still matches the copy
    // taken before.
    EXPECT_TRUE(same_card_bytes(card, before));
    EXPECT_EQ(control<QTimeEdit>(&form, "dtp_1_off")->time(), QTime(18, 30));
    EXPECT_FALSE(control<QTimeEdit>(&form, "dtp_2_on")->isEnabled());
    EXPECT_TRUE(control<QTimeEdit>(&form, "dtp_1_on")->isEnabled());

    // Ticking the box writes marker 85 straight into the record and enables the slot's time edits.
    // Setting 07:05 then writes 7 × 60 + 5 = 425 minutes at once.
    control<QCheckBox>(&form, "chk_2_on")->click();
    EXPECT_EQ(card.timer_slots[1].marker, 85);
    EXPECT_TRUE(control<QTimeEdit>(&form, "dtp_2_on")->isEnabled());
    control<QTimeEdit>(&form, "dtp_2_off")->setTime(QTime(7, 5));
    EXPECT_EQ(card.timer_slots[1].off_minute, 425);

    // The out-of-range slot is refused before anything goes out.
    use_tcp();
    // Slots are checked before any transfer starts: the 1500-minute slot yields the range box, and
    // the empty status shows nothing went out.
    control<QPushButton>(&form, "btn_setting")->click();
    EXPECT_EQ(notifier.boxes, QStringList{"定时时间超出范围(00:00-23:59),请重新设置"});
    EXPECT_TRUE(status.texts.isEmpty());

    // Turning the switch off writes 0 to the record and disables the whole slot group.
    control<QRadioButton>(&form, "rg_on_off_1")->click();
    EXPECT_EQ(card.timer_switch_on, 0);
    EXPECT_FALSE(control<QWidget>(&form, "grp_setting")->isEnabled());
    // Cancel hides the form but keeps edits already written, as off_minute is still 425.
    control<QPushButton>(&form, "btn_cancel")->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(card.timer_slots[1].off_minute, 425);
}

// Mode byte 0xFF opens the automatic page, tab 2, and showing the form rewrites the record's mode
// to 2. Bytes 2 and 3 hold the period low byte first: 0x012C is 300.
TEST_F(SettingsDialogs, BrightnessModeFFShowsTheAutomaticPage) {
    card.Screen_B_Mode = 0xFF;
    card.brightness[0] = 8;
    card.brightness[1] = 12;
    card.brightness[2] = 0x2C, card.brightness[3] = 0x01;
    TForm12 form;
    attach(form);
    form.show();
    EXPECT_EQ(control<QTabWidget>(&form, "pgc1")->currentIndex(), 2);
    EXPECT_TRUE(control<QRadioButton>(&form, "rb_auto")->isChecked());
    EXPECT_EQ(card.Screen_B_Mode, 2);
    EXPECT_EQ(control<QLineEdit>(&form, "edt_auto")->text(), QStringLiteral("300"));
    EXPECT_EQ(card.brightness[0], 8);
    EXPECT_EQ(card.brightness[1], 12);

    // The bar dragged wins; the other follows.
    control<QSlider>(&form, "trckbr_auto_max")->setValue(5);
    // Dragging the maximum below the minimum pulls the minimum down with it, and both levels are
    // stored. Raising the minimum above the maximum pushes the maximum up to 14 in the same way.
    EXPECT_EQ(control<QSlider>(&form, "trckbr_auto_min")->value(), 5);
    EXPECT_EQ(card.brightness[0], 5);
    EXPECT_EQ(card.brightness[1], 5);
    control<QSlider>(&form, "trckbr_auto_min")->setValue(14);
    EXPECT_EQ(control<QSlider>(&form, "trckbr_auto_max")->value(), 14);
    EXPECT_EQ(card.brightness[1], 14);

    // Typing over the whole spin box and pressing Return commits 600, which brightness_period then
    // reads back from the record.
    auto* period = control<QSpinBox>(&form, "ud_auto");
    period->selectAll();
    QTest::keyClicks(period, QStringLiteral("0600"));
    QTest::keyClick(period, Qt::Key_Return);
    EXPECT_EQ(brightness_period(card), 600);
}

TEST_F(SettingsDialogs, BrightnessTimedFillAndSwitchToFixed) {
    card.Screen_B_Mode = 4;  // shown as the timed mode
    const std::uint8_t entries[16] = {1, 7, 30, 12, 0, 25, 0, 3, 1, 23, 59, 16, 0, 0, 0, 1};
    std::memcpy(card.brightness, entries, 16);
    TForm12 form;
    attach(form);
    form.show();
    // Showing the form rewrites mode 4 to 1 but leaves the sixteen entry bytes exactly as they
    // were.
    EXPECT_EQ(card.Screen_B_Mode, 1);
    EXPECT_EQ(std::memcmp(card.brightness, entries, 16), 0);
    EXPECT_EQ(control<QTimeEdit>(&form, "dtp_timing_1")->time(), QTime(7, 30));
    EXPECT_EQ(control<QSlider>(&form, "trckbr_timing_3")->value(), 16);
    EXPECT_FALSE(control<QSlider>(&form, "trckbr_timing_2")->isEnabled());

    // The manual level is set before the manual mode is chosen. The click then writes mode 0 and
    // copies the slider's 9 into brightness[0].
    control<QSlider>(&form, "trckbr_Manual")->setValue(9);
    control<QRadioButton>(&form, "rb_Manual")->click();
    EXPECT_EQ(card.Screen_B_Mode, 0);
    EXPECT_EQ(card.brightness[0], 9);
}

TEST_F(SettingsDialogs, NetworkDialogWritesTheRecordOnEveryClose) {
    TForm16 form;
    form.set_link(link.get());
    card.Screen_Stitic_Port = 50612;
    card.Screen_Server_Password = QStringLiteral("qzwpv");
    // The dialog is modal. This zero-delay timer runs inside exec_for's event loop, edits the
    // fields and closes the form, after which the record must hold the edits.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(control<QLineEdit>(&form, "edt_server_password")->echoMode(), QLineEdit::Password);
        EXPECT_EQ(control<QLineEdit>(&form, "edt_server_password")->text(), QStringLiteral("qzwpv"));
        QLineEdit* port = control<QLineEdit>(&form, "edt_port");
        // An emptied port field still leaves 50612 in the record.
        port->clear();
        control<QLineEdit>(&form, "edt_static_ip")->setText(QStringLiteral("10.0.0.9"));
        // Ticking server mode sets Screen_Server_Used to 1, enables the IP field and leaves the
        // domain field disabled.
        control<QCheckBox>(&form, "chk_server_mode")->click();
        EXPECT_TRUE(control<QLineEdit>(&form, "edt_server_ip")->isEnabled());
        EXPECT_FALSE(control<QLineEdit>(&form, "edt_server_domain")->isEnabled());
        form.close();
    });
    form.exec_for(card);
    EXPECT_EQ(card.Screen_Stitic_Port, 50612);
    EXPECT_EQ(card.Screen_Stitic_IP, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(card.Screen_Server_Used, 1);
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

// The window reads the file while the program starts: a database that would
// never finish a read is left unread.
TEST_F(SettingsDialogs, TerminalListLeavesAnEndlessDatabaseUnread) {
    ASSERT_TRUE(QFile::copy(testsupport::fixture(QStringLiteral("bad-inputs/dtu-terminal-view-never-ends.db")),
                            dir.filePath(QStringLiteral("dtu.db"))));
    // The constructor does the read. It must return with no terminals and the database closed,
    // rather than hang.
    TForm20 list;
    EXPECT_EQ(list.terminal_count(), 0);
    EXPECT_FALSE(list.database().is_open());
}

TEST_F(SettingsDialogs, TerminalListAndLoginDialog) {
    const QString db = dir.filePath(QStringLiteral("dtu.db"));
    // The schema comes from terminal_database::create, and two rows are then inserted with raw
    // sqlite. The insert's return code is not checked; the count of 2 below catches a failed
    // insert.
    ASSERT_TRUE(terminal_database::create(db));
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(db).constData(), &raw), SQLITE_OK);
    sqlite3_exec(raw,
                 "insert into terminal (id, Status, Alias, Owner, IP) values "
                 "(4, '在线', 'east', 'o1', '10.0.0.4'), (5, '离线', 'west', 'o1', '10.0.0.5')",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);

    TForm20 list;
    EXPECT_EQ(list.terminal_count(), 2);
    // The texts follow the list widget's column order: alias first, IP fourth and id last.
    EXPECT_EQ(list.terminal_texts(0, 0), QStringList({"east", "o1", "", "10.0.0.4", "", "", "4"}));
    EXPECT_EQ(list.terminal_texts(1, 0).first(), QStringLiteral("west"));

    // listen(0) takes a free port and returns it. The scripted status makes the relay refuse the
    // login.
    fake::FakeRelayServer server;
    const quint16 port = server.listen(0);
    ASSERT_NE(port, 0);
    fake::relay_script script;
    script.status = 2;
    server.set_script(script);
    list.connection().timing = test_timing();

    TForm19 login;
    login.set_terminal_list(&list);
    login.set_fields({"127.0.0.1", QString::number(port), "admin", "hush"});
    login.show();
    // The server address field stays hidden until a double-click on the form reveals it.
    EXPECT_FALSE(control<QLineEdit>(&login, "edt_server_ip")->isVisible());
    EXPECT_EQ(control<QLineEdit>(&login, "edt_password")->echoMode(), QLineEdit::Password);
    login.FormDblClick();
    EXPECT_TRUE(control<QLineEdit>(&login, "edt_server_ip")->isVisible());

    control<QPushButton>(&login, "btn_ok")->click();
    // The login answer arrives asynchronously, so the test waits up to 30 s for the box. The log
    // line's text after its two-space separator carries the relay's reason, and no log line may
    // contain the password.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.boxes.isEmpty(); }, 30000));
    EXPECT_EQ(notifier.boxes, QStringList{"登陆失败!"});
    EXPECT_EQ(list.log_lines().last().section(QStringLiteral("  "), 1), QStringLiteral("用户名或密码错误!"));
    for (const QString& line : list.log_lines()) EXPECT_FALSE(line.contains(QStringLiteral("hush")));

    notifier.boxes.clear();
    // A 32-character name is over the 31-character limit and is refused locally. The box appears
    // at once, and the server still counts only the one earlier connection.
    login.set_fields({"127.0.0.1", QString::number(port), QString(32, QLatin1Char('n')), "hush"});
    control<QPushButton>(&login, "btn_ok")->click();
    EXPECT_EQ(notifier.boxes, QStringList{"用户名和密码不能超过31个字符!"});
    EXPECT_EQ(server.connections(), 1);

    // Enter closes without logging in; the password stays out of config.cfg.
    QTest::keyClick(control<QLineEdit>(&login, "edt_name"), Qt::Key_Return);
    EXPECT_FALSE(login.isVisible());
    EXPECT_EQ(server.connections(), 1);
    // The address and port are kept in config.cfg. The password key reads back as the default "-",
    // and the file text does not contain the password anywhere.
    const plat::IniFile config(dir.filePath(QStringLiteral("config.cfg")));
    EXPECT_EQ(config.readString("setting", "server ip", "-"), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(config.readString("setting", "server port", "-"), QString::number(port));
    EXPECT_EQ(config.readString("setting", "server passowrd", "-"), QStringLiteral("-"));
    EXPECT_FALSE(testsupport::readFile(dir.filePath(QStringLiteral("config.cfg"))).contains("hush"));
}
