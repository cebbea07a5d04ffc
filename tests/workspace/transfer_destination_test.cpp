// A transfer goes where it started: the operator switches 通信方式 or
// selects another screen in the screen-parameter dialog during the scan
// file's pause after its first block, and every frame still reaches the
// first controller while the other one hears nothing. A send that fails
// leaves no port, no lock file and no connection behind it.
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSerialPort>
#include <QTest>
#include <QTreeWidget>
#include <mutex>

#include "../link/link_fixture.h"
#include "controls.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/led_setting.h"
#include "model/Struct.h"
#include "model/screen_defaults.h"
#include "modal.h"
#include "workspace/mainform.h"
#include "workspace/window_table.h"

using testsupport::control;
using testsupport::with_modal;

namespace {

// The lock file QSerialPort keeps for a device while it is open ("LCK.."
// and the device's name under /dev with '/' as '_'), in the first of the
// system's lock folders that holds it; empty when none does.
QString lock_file_of(const QString& device) {
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    for (const char* folder : {"/var/lock", "/etc/locks", "/var/spool/locks", "/var/spool/uucp", "/tmp", "/var/tmp",
                               "/var/lock/lockdev", "/run/lock"}) {
        const QString path = QString::fromLatin1(folder) + QStringLiteral("/LCK..") + name;
        if (QFileInfo::exists(path)) return path;
    }
    return QString();
}

// The workspace started with a scan file for the screen-parameter dialog.
class TransferDestination : public WorkspaceTest {
protected:
    void SetUp() override {
        WorkspaceTest::SetUp();
        install_led_ctl();
        install_weather();
        QDir().mkpath(folder() + "zx");
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/zx/通用P10单红.zx"),
                                folder() + QStringLiteral("zx/通用P10单红.zx")));
        start();
        first_pty = first.start_pty();
        other_pty = other.start_pty();
        ASSERT_FALSE(first_pty.isEmpty());
        ASSERT_FALSE(other_pty.isEmpty());
        port = first.start_tcp(0, QHostAddress(QStringLiteral("127.0.0.1")));
        ASSERT_NE(port, 0);
        ASSERT_EQ(other.start_tcp(port, QHostAddress(QStringLiteral("127.0.0.2"))), port);
        link().tcp_port = port;
        link().timing.after_scan_block_ms = 200;
        link().timing.ack_wait_ms = 5;
    }
    void TearDown() override {
        stop();
        WorkspaceTest::TearDown();
    }
    link_context& link() { return created_window_as<TForm9>("TForm9")->link(); }
    static void point(control_card_struct& card, bool serial, const QString& pty, const QString& ip) {
        card.Screen_Mode = serial ? 0 : 1;
        card.Screen_Com = pty;
        card.Screen_Net_Mode = 1;
        card.Screen_IP = ip;
    }
    // Sends the scan file from the screen-parameter dialog; `in_the_pause`
    // is what the operator does in it while the send holds the link.
    void send_scan_file(const std::function<void(TForm10*)>& in_the_pause) {
        notifier_.typed = QStringList{"726"};
        ASSERT_TRUE(with_modal<TForm10>(Form1->item("N6"), [&](TForm10* d) {
            auto acted = std::make_shared<bool>(false);
            link().pause_taken = [d, acted, in_the_pause](int) {
                if (*acted) return;
                *acted = true;
                in_the_pause(d);
            };
            ASSERT_TRUE(linktest::transfer_ends(
                link(), [&] { control<QPushButton>(d, "sbtn_setting")->click(); }));
            EXPECT_TRUE(*acted);
        }));
        link().pause_taken = nullptr;
    }
    static void choose_mode(TForm10* d, int mode) {
        auto* box = control<QComboBox>(d, "cbb_mode");
        const int i = box->findData(mode);
        ASSERT_GE(i, 0) << mode;
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
    static void type_into(QWidget* box, const QString& text) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }
    QStringList scan_frames(const QString& origin) {
        QStringList lines;
        for (int k = 0; k < 3; ++k) lines << origin + QStringLiteral(" cmd 9009010%1 ").arg(k);
        return lines << origin + " cmd a2000000 01";
    }
    // The frame log with each frame's data cut off.
    static QStringList heads(const QStringList& log) {
        QStringList out;
        for (const QString& line : log) out << (line.contains(" cmd 9009") ? line.left(line.lastIndexOf(' ') + 1) : line);
        return out;
    }

    fake::FakeControllerHost first, other;
    QString first_pty, other_pty;
    quint16 port = 0;
};

}  // namespace

TEST_F(TransferDestination, EveryFrameReachesTheControllerTheSendStartedFor) {
    const struct {
        const char* what;
        bool serial;  // the first controller's link
        std::function<void(TForm10*, const QString& other_pty)> change;
    } rows[] = {
        {"serial switched to network", true,
         [](TForm10* d, const QString&) {
             choose_mode(d, 1);
             control<QRadioButton>(d, "rg_net_mode_1")->click();
             auto* ip = control<QLineEdit>(d, "edt_ip_a");
             ip->selectAll();
             QTest::keyClicks(ip, QStringLiteral("127.0.0.2"));
         }},
        {"network switched to serial", false,
         [](TForm10* d, const QString& pty) {
             choose_mode(d, 0);
             type_into(control<QComboBox>(d, "cbb_no"), pty);
         }},
        {"another screen selected", true,
         [](TForm10* d, const QString&) {
             auto* screens = control<QTreeWidget>(d, "tv_screen");
             ASSERT_EQ(screens->topLevelItemCount(), 2);
             const QRect second = screens->visualItemRect(screens->topLevelItem(1));
             QTest::mouseClick(screens->viewport(), Qt::LeftButton, {}, second.center());
             ASSERT_EQ(media_edt->current_screen_index, 1);
         }},
    };
    // A second screen whose controller is the other one.
    const int first_index = media_edt->current_screen_index;
    screen_struct* const first_screen = current_screen();
    ASSERT_TRUE(add_screen(media_edt));
    ASSERT_TRUE(init_screen(current_screen()));
    current_screen()->name = QStringLiteral("显示屏2");
    point(current_screen()->play_list->card, false, other_pty, QStringLiteral("127.0.0.2"));
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        first.fake().reset();
        other.fake().reset();
        notifier_.messages.clear();
        media_edt->current_screen = first_screen;
        media_edt->current_screen_index = first_index;
        point(first_screen->play_list->card, r.serial, first_pty, QStringLiteral("127.0.0.1"));
        send_scan_file([&r, this](TForm10* d) { r.change(d, other_pty); });

        EXPECT_TRUE(notifier_.messages.contains(QStringLiteral("发送参数成功!")))
            << notifier_.messages.join('|').toStdString();
        QStringList expected = scan_frames(r.serial ? "serial" : "tcp 1");
        if (!r.serial) {
            expected = QStringList{"tcp 1 connected"} + expected + QStringList{"tcp 1 closed"};
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return first.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 30000));
        }
        EXPECT_EQ(heads(first.fake().frame_log()), expected);
        EXPECT_TRUE(first.fake().errors().isEmpty()) << first.fake().errors().join('\n').toStdString();
        EXPECT_TRUE(other.fake().frame_log().isEmpty()) << other.fake().frame_log().join('\n').toStdString();
    }
}

// The controller takes the first block and then stays silent: the send
// fails, and the port it had open is closed with its lock file before the
// failure is told; it opens again at once. The lock file is looked for when
// the controller has the first block and has not answered yet: the send
// waits for that answer with its port open.
TEST_F(TransferDestination, AFailedSendLeavesNoPortOpen) {
    point(*current_control_card(), true, first_pty, QString());
    link().timing.ack_wait_ms = 20;  // a second to answer, even on a loaded machine
    first.fake().script_acks({fake::ack_action::accept_with()});
    first.fake().set_default_ack(fake::ack_action::none());
    std::mutex looked;
    QStringList locks_while_sending;
    const QMetaObject::Connection looking = QObject::connect(
        &first.fake(), &fake::FakeController::frame_logged, &first.fake(),
        [&, pty = first_pty](qint64, const QString& line) {
            if (!line.startsWith(QLatin1String("serial cmd 90090100 "))) return;
            const QString lock = lock_file_of(pty);
            const std::lock_guard<std::mutex> hold(looked);
            locks_while_sending << lock;
        },
        Qt::DirectConnection);
    send_scan_file([](TForm10*) {});
    QObject::disconnect(looking);
    const QStringList locks = [&] {
        const std::lock_guard<std::mutex> hold(looked);
        return locks_while_sending;
    }();
    ASSERT_EQ(locks.size(), 1);
    const QString lock_while_sending = locks[0];
    EXPECT_FALSE(notifier_.messages.contains(QStringLiteral("发送参数成功!")));
    EXPECT_EQ(link().status_text, ledlink::text_failed());
    // Where the system keeps lock files, the port had one while it was open.
    if (QFileInfo(QStringLiteral("/var/lock")).isWritable()) {
        EXPECT_FALSE(lock_while_sending.isEmpty());
    }
    if (!lock_while_sending.isEmpty()) {
        EXPECT_FALSE(QFileInfo::exists(lock_while_sending)) << lock_while_sending.toStdString();
    }
    EXPECT_TRUE(lock_file_of(first_pty).isEmpty());
    QSerialPort again;
    again.setPortName(first_pty);
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
    // Block 1 went twice (two attempts), nothing after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.fake().frame_log().size() >= 3; }, 30000));
    EXPECT_EQ(heads(first.fake().frame_log()),
              QStringList({"serial cmd 90090100 ", "serial cmd 90090101 ", "serial cmd 90090101 "}));
}
