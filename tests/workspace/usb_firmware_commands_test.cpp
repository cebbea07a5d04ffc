// The main window's USB command and the controller program command, and the
// search dialog's pop-up entry that opens the same dialog.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QSignalSpy>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <QFileInfo>
#include <QMessageBox>
#include <QTest>
#include <csignal>

#include "../link/firmware_fixture.h"
#include "controls.h"
#include "fixture.h"
#include "modal.h"
#include "link/dialogs/Firmware.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/search.h"
#include "link/dialogs/usb_save.h"
#include "model/Struct.h"
#include "workspace/gui_notifier.h"
#include "workspace/mainform.h"
#include "workspace/prompt.h"
#include "workspace/stop_signals.h"
#include "workspace/warn.h"
#include "workspace/window_table.h"

using testsupport::control;
using testsupport::with_modal;

namespace {

class UsbFirmwareCommands : public RunningWorkspaceTest {};

// The current screen's controller is the fake: over TCP, or over its
// pseudo-terminal typed as the port. Its controller type is KT-R6 (163).
class ControllerProgramCommand : public RunningWorkspaceTest {
protected:
    void link_to_fake(bool serial) {
        control_card_struct* card = current_control_card();
        ASSERT_NE(card, nullptr);
        card->Screen_Control = QStringLiteral("KT-R6");
        if (serial) {
            card->Screen_Mode = 0;
            card->Screen_Com = host.start_pty();
            ASSERT_FALSE(card->Screen_Com.isEmpty());
        } else {
            const quint16 port = host.start_tcp(0);
            ASSERT_NE(port, 0);
            created_window_as<TForm9>("TForm9")->link().tcp_port = port;
            card->Screen_Mode = 1;
            card->Screen_Net_Mode = 1;
            card->Screen_IP = QStringLiteral("127.0.0.1");
        }
    }
    QString program_file(const QString& name, const QByteArray& bytes) {
        const QString path = folder() + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    // The frames of an external-flash update of a 1636-byte body as the
    // fake logs them.
    static QStringList flash_update_lines(const QString& origin) {
        QStringList lines;
        for (int n = 0; n < 3; ++n) lines << origin + QStringLiteral(" flash block %1 512").arg(n);
        lines << origin + " flash block 3 100" << origin + " flash announce";
        for (int q = 0; q < 4; ++q) lines << origin + QStringLiteral(" flash header %1").arg(q);
        return lines << origin + " flash end";
    }
    link_context& link() { return created_window_as<TForm9>("TForm9")->link(); }
    // What the operator does in the update's first pause: told here while
    // the update still holds the link (its end comes after).
    void in_first_pause(const std::function<void()>& operator_acts) {
        auto acted = std::make_shared<bool>(false);
        link().pause_taken = [operator_acts, acted](int) {
            if (*acted) return;
            *acted = true;
            operator_acts();
        };
    }

    fake::FakeControllerHost host;
};

}  // namespace

TEST_F(UsbFirmwareCommands, UsbListsEveryBundleWithItsNameAsTheControllerReadsIt) {
    auto* usb = created_window_as<TForm13>("TForm13");
    ASSERT_NE(usb, nullptr);
    // No project was reopened: the parameter and scan boxes start ticked.
    EXPECT_TRUE(control<QCheckBox>(usb, "chk_attr")->isChecked());
    EXPECT_TRUE(control<QCheckBox>(usb, "chk_scan")->isChecked());

    for (int i = 0; i < 2; ++i) {
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_FESTIVAL));
    }
    current_screen()->play_list->first_program->next->Program_Name = QStringLiteral("节目😀");
    QStringList rows;
    ASSERT_TRUE(with_modal<TForm13>(Form1->item("btn_usb"), [&](TForm13* d) {
        auto* list = control<QListWidget>(d, "chklst_prg");
        for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    }));
    EXPECT_EQ(rows, QStringList({"Program-1   ( 208 B )", "节目?   ( 208 B )"}));
    EXPECT_TRUE(Form1->item("btn_send")->isEnabled());
}

// Four programs: the total gauge counts 4, opens at 2, then goes 1 to 4.
TEST_F(UsbFirmwareCommands, UsbGaugeOpensAtTwoOfTheProgramCount) {
    for (int i = 0; i < 4; ++i) {
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_FESTIVAL));
    }
    auto* total = control<QProgressBar>(Form6, "sg_total");
    total->setValue(total->minimum());
    QStringList steps;
    QObject::connect(total, &QProgressBar::valueChanged,
                     [&](int v) { steps << QString("%1/%2").arg(v).arg(total->maximum()); });
    int rows = 0;
    ASSERT_TRUE(with_modal<TForm13>(Form1->item("btn_usb"),
                                    [&](TForm13* d) { rows = control<QListWidget>(d, "chklst_prg")->count(); }));
    EXPECT_EQ(steps, QStringList({"2/4", "1/4", "2/4", "3/4", "4/4"}));
    EXPECT_EQ(rows, 4);
    EXPECT_FALSE(Form6->isVisible());
}

// The USB dialog only edits the record: the editors open with their send
// buttons off and get them back afterwards; the screen parameters only with
// the code.
TEST_F(UsbFirmwareCommands, TheUsbEditorsOpenWithoutSending) {
    auto* usb = created_window_as<TForm13>("TForm13");
    const struct {
        const char* button;
        const char* dialog_class;
        QStringList send_buttons;
    } rows[] = {
        {"btn_set_bri", "TForm12", {"btn_send"}},
        {"btn_TimerForSwitch", "TForm18", {"btn_setting"}},
        {"btn_setting", "TForm10", {"sbtn_send", "sbtn_setting"}},
    };
    notifier_.typed = QStringList{"726"};
    for (const auto& r : rows) {
        QStringList enabled;
        ASSERT_TRUE(with_modal<QDialog>(control<QPushButton>(usb, r.button), [&](QDialog* d) {
            EXPECT_EQ(d->metaObject()->className(), QString(r.dialog_class));
            for (const QString& b : r.send_buttons)
                if (control<QAbstractButton>(d, b.toLatin1().constData())->isEnabled()) enabled << b;
        })) << r.button;
        EXPECT_TRUE(enabled.isEmpty()) << r.button;
        QWidget* dialog = created_window(r.dialog_class);
        for (const QString& b : r.send_buttons)
            EXPECT_TRUE(control<QAbstractButton>(dialog, b.toLatin1().constData())->isEnabled());
    }
    EXPECT_EQ(notifier_.asked, QStringList{"提示|请输入密码"});

    notifier_.typed = QStringList{"123"};
    EXPECT_FALSE(with_modal<QDialog>(control<QPushButton>(usb, "btn_setting"), [](QDialog*) {}));
    EXPECT_EQ(notifier_.messages.last(), "密码错误!");
}

TEST_F(UsbFirmwareCommands, TheProgramDialogExpectsTheTypeOfTheScreenOrOfTheSearchRow) {
    current_control_card()->Screen_Control = QStringLiteral("KT-R6");
    int expected = -1;
    ASSERT_TRUE(with_modal<TForm15>(Form1->item("N52"), [&](TForm15* d) { expected = d->expected_type(); }));
    EXPECT_EQ(expected, 163);

    auto* search = created_window_as<TForm14>("TForm14");
    search->set_listen_address(QHostAddress::LocalHost, 0);
    discovery::search_row row;
    row.tag = discovery::network_row;
    row.columns = QStringList({"KT-U3", "", "10.0.0.5", "64", "32", "", "", "", "P10", "", ""});
    search->add_search_row(row);
    auto* list = control<QTreeWidget>(search, "lv1");
    list->setCurrentItem(list->topLevelItem(0));
    expected = -1;
    ASSERT_TRUE(with_modal<TForm15>(search->popup_menu()->actions().last(),
                                    [&](TForm15* d) { expected = d->expected_type(); }));
    EXPECT_EQ(expected, 164);
}

// An update holds the link: in its pause after the first block the operator
// tries the dialog's close box and Escape, then the main window's play
// control. The dialog stays, says why, the play control says the link is
// busy and sends nothing, and the controller gets the update's frames alone
// and rebuilds the file.
TEST_F(ControllerProgramCommand, AnUpdateRunsAloneOnTheLink) {
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "tcp");
        host.fake().reset();
        link_to_fake(serial);
        const QByteArray program = firmwaretest::program_file(163, 3 * 512 + 100);
        const QString path = program_file("a.app", program);
        notifier_.messages.clear();
        bool stayed = false;
        ASSERT_TRUE(with_modal<TForm15>(Form1->item("N52"), [&](TForm15* d) {
            d->choose_file = [&](const QString&) { return path; };
            d->options.block_pause_ms = 100;
            in_first_pause([&] {
                d->close();
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
                stayed = d->isVisible() && QApplication::activeModalWidget() == d;
                Form1->item("N21")->trigger();  // pause the playing
            });
            control<QAbstractButton>(d, "btn_open")->click();
            EXPECT_TRUE(linktest::transfer_ends(link(), [&] { control<QAbstractButton>(d, "btn_spi_flash")->click(); }));
        }));
        EXPECT_TRUE(stayed);
        ASSERT_EQ(notifier_.messages.size(), 5) << notifier_.messages.join('|').toStdString();
        EXPECT_EQ(notifier_.messages.mid(1), QStringList({"正在通信中,请稍后再退出", "正在通信中,请稍后再退出",
                                                          "正在通信中,请稍候...", "升级完成!"}));
        const QString origin = serial ? "serial" : "tcp 1";
        QStringList expected = flash_update_lines(origin);
        if (!serial) expected = QStringList{"tcp 1 connected"} + expected + QStringList{"tcp 1 closed"};
        ASSERT_TRUE(fake::FakeControllerHost::wait_until(
            [&] { return host.fake().frame_log().size() >= expected.size(); }, 5000));
        EXPECT_EQ(host.fake().frame_log().join('\n').toStdString(), expected.join('\n').toStdString());
        EXPECT_EQ(host.fake().flash_program(), program);
    }
}

// The external-flash update also sends a file of another type or with a
// wrong check byte; its question then warns and Enter cancels. A good
// file's question stays a question that Enter answers with OK.
TEST_F(ControllerProgramCommand, AProgramThatFailsItsChecksIsNotFlashedByEnter) {
    link_to_fake(false);
    gui_notifier boxes(Form1);
    services().notifier = &boxes;
    QByteArray broken = firmwaretest::program_file(163, 700);
    broken[2600] = char(broken[2600] ^ 0x40);
    const struct {
        const char* what;
        QByteArray file;
        QMessageBox::Icon icon;
        bool flashed;  // by Enter on the question
    } rows[] = {
        {"good", firmwaretest::program_file(163, 700), QMessageBox::Question, true},
        {"other type", firmwaretest::program_file(161, 700), QMessageBox::Warning, false},
        {"check byte", broken, QMessageBox::Warning, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        host.fake().reset();
        const QString path = program_file("a.app", r.file);
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        // Every box is answered with Enter; the question is looked at first.
        QTimer boxes_answered;
        boxes_answered.setInterval(10);
        QObject::connect(&boxes_answered, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (box->button(QMessageBox::Cancel)) icon = box->icon();
            QTest::keyClick(box, Qt::Key_Return);
        });
        boxes_answered.start();
        ASSERT_TRUE(with_modal<TForm15>(Form1->item("N52"), [&](TForm15* d) {
            d->choose_file = [&](const QString&) { return path; };
            d->options.block_pause_ms = 1;
            control<QAbstractButton>(d, "btn_open")->click();
            QSignalSpy ended(&link(), &link_context::transfer_finished);
            control<QAbstractButton>(d, "btn_spi_flash")->click();
            if (r.flashed) {
                EXPECT_TRUE(ended.count() > 0 || ended.wait(30000));
            }
        }));
        EXPECT_EQ(icon, r.icon);
        if (r.flashed)
            ASSERT_TRUE(fake::FakeControllerHost::wait_until([&] { return host.fake().flash_program() == r.file; }, 5000));
        else
            EXPECT_TRUE(host.fake().frames().isEmpty());
    }
    services().notifier = &notifier_;
}

// The refusal box of a second command (回读版本信息) left open while an
// update runs: the update goes on beside it, every frame after the answer to
// the one before, a whole second after blocks 0 and 64 and late by no more
// than a loaded machine's delay, and the box closes only once the update has
// sent its last frame.
TEST_F(ControllerProgramCommand, ABoxLeftOpenNeitherStallsNorShortensAnUpdate) {
    link_to_fake(true);
    gui_notifier gui(Form1);
    services().notifier = &gui;
    qint64 box_opened = 0, box_closed = 0;
    bool in_pause = false, asked = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (box->button(QMessageBox::Cancel)) {  // the update's question
            box->button(QMessageBox::Ok)->click();
            return;
        }
        if (box->text() != ledlink::text_busy()) {  // the update's own ending
            box->accept();
            return;
        }
        if (!box_opened) box_opened = fake::FakeController::now_us();
        if (host.fake().frame_log().contains(QStringLiteral("serial flash end"))) {
            box_closed = fake::FakeController::now_us();
            box->accept();
        }
    });
    watch.start();
    QTimer stuck;  // the test's own bound: a box that stalls the update closes here
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
    });
    stuck.start(60000);
    link().pause_taken = [&](int) { in_pause = true; };
    const QString path = program_file("a.app", firmwaretest::program_file(163, 66 * 512 + 100));
    ASSERT_TRUE(with_modal<TForm15>(Form1->item("N52"), [&](TForm15* d) {
        d->choose_file = [&](const QString&) { return path; };
        control<QAbstractButton>(d, "btn_open")->click();
        QTimer operator_asks;
        operator_asks.setInterval(10);
        QObject::connect(&operator_asks, &QTimer::timeout, [&] {
            if (!in_pause || asked) return;
            asked = true;
            control<QAbstractButton>(d, "btn_read")->click();
        });
        operator_asks.start();
        EXPECT_TRUE(linktest::transfer_ends(link(), [&] { control<QAbstractButton>(d, "btn_spi_flash")->click(); },
                                            90000));
    }));
    link().pause_taken = nullptr;
    services().notifier = &notifier_;
    const QList<fake::timed_line> log = host.fake().timed_log();
    qint64 block_65 = 0, end = 0;
    for (const fake::timed_line& l : log) {
        if (l.line == QLatin1String("serial flash block 65 512")) block_65 = l.at_us;
        if (l.line == QLatin1String("serial flash end")) end = l.at_us;
    }
    ASSERT_NE(end, 0);
    EXPECT_TRUE(box_opened > 0 && box_opened < block_65) << "the box was not open across the pause after block 64";
    EXPECT_GT(box_closed, end);
    const QStringList faults =
        linktest::serial_timing_faults(log, [](int k) { return k == 0 || k == 64 ? 1000 : 0; }, 3000);
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    EXPECT_EQ(host.fake().flash_program(), testsupport::readFile(path));
}

// A stop signal in the middle of an update: the update stops at its next
// frame boundary (the frame in flight has its answer, nothing follows it,
// no frame went early), the dialog and the message log say it stopped, the
// main window closes with its shutdown save only once the link is closed,
// and the program's quit (which closes every window) closes the dialog too;
// nothing waits on a box meanwhile.
namespace {
struct stopped_update {
    bool window_closed = false;
    bool dialog_closed = false;
    bool link_free_when_hidden = false;
    QString dialog_said;
    QStringList boxes;
    qint64 stop_at_us = 0;
};

struct hide_watch : QObject {
    std::function<void()> on_hide;
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Hide && on_hide) on_hide();
        return QObject::eventFilter(o, e);
    }
};
}  // namespace

class StopDuringUpdate : public ControllerProgramCommand {
protected:
    // Raises SIGTERM once the controller has taken `frame` of an external-
    // flash update of six body blocks.
    stopped_update stop_at(const QString& frame) {
        stopped_update out;
        gui_notifier gui(Form1);
        services().notifier = &gui;
        bool ending = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!ending && host.fake().frame_log().contains(frame)) {
                ending = true;
                out.stop_at_us = fake::FakeController::now_us();
                ::raise(SIGTERM);
            }
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            if (ending) out.boxes << box->text();
            box->button(QMessageBox::Cancel) ? box->button(QMessageBox::Ok)->click() : box->accept();
        });
        watch.start();
        hide_watch hidden;
        hidden.on_hide = [&] { out.link_free_when_hidden = !link_in_use(link()); };
        Form1->installEventFilter(&hidden);
        EXPECT_TRUE(close_window_on_stop_signals(Form1));
        const QString path = program_file("a.app", firmwaretest::program_file(163, 6 * 512 + 100));
        EXPECT_TRUE(with_modal<TForm15>(Form1->item("N52"), [&](TForm15* d) {
            d->choose_file = [&](const QString&) { return path; };
            control<QAbstractButton>(d, "btn_open")->click();
            control<QAbstractButton>(d, "btn_spi_flash")->click();
            out.window_closed = fake::FakeControllerHost::wait_until([] { return !Form1->isVisible(); }, 30000);
            auto* bar = control<QProgressBar>(d, "pb1");
            out.dialog_said = bar->isTextVisible() ? bar->text() : QString();
            EXPECT_TRUE(d->isVisible());
            QApplication::closeAllWindows();  // what the program's quit does next
            out.dialog_closed = !d->isVisible();
        }));
        Form1->removeEventFilter(&hidden);
        services().notifier = &notifier_;
        return out;
    }
    void expect_stopped(const stopped_update& out) {
        EXPECT_TRUE(out.window_closed);
        EXPECT_TRUE(out.dialog_closed);
        EXPECT_TRUE(out.link_free_when_hidden);
        EXPECT_EQ(out.dialog_said, QStringLiteral("传输已停止"));
        EXPECT_TRUE(out.boxes.isEmpty()) << out.boxes.join('|').toStdString();
        EXPECT_TRUE(QFileInfo(folder() + "prj/led_0.led").isFile());
        auto* log = created_window_as<TForm5>("TForm5");
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->line_text(log->line_count() - 1).section(QStringLiteral("  "), 1), QStringLiteral("传输已停止"));
        // Nothing of the update's end went out, nor a frame cut short.
        const QStringList frames = host.fake().frame_log();
        EXPECT_FALSE(frames.join('\n').contains(QStringLiteral("flash announce")));
        EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
        // The frame in flight was the last: at most it is read after the stop.
        int after_stop = 0;
        for (const fake::timed_line& l : host.fake().timed_log())
            if (l.at_us > out.stop_at_us && l.line.contains(QStringLiteral(" flash block "))) ++after_stop;
        EXPECT_LE(after_stop, 1);
    }
};

TEST_F(StopDuringUpdate, OverASerialLinkThatAnswersLateTheFrameInFlightHasItsAnswer) {
    link_to_fake(true);
    host.fake().set_default_ack(fake::ack_action::after(300));
    const stopped_update out = stop_at(QStringLiteral("serial flash block 1 512"));
    expect_stopped(out);
    // Every frame after the answer to the one before, the second a whole
    // pause after it; the last one answered too.
    const QStringList faults = linktest::serial_timing_faults(host.fake().timed_log(),
                                                              [](int k) { return k == 0 ? 1000 : 0; });
    EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
    const QList<fake::timed_line> log = host.fake().timed_log();
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().line.startsWith(QStringLiteral("serial ack"))) << log.last().line.toStdString();
}

TEST_F(StopDuringUpdate, OverTcpTheConnectionClosesAfterTheFrameInFlight) {
    link_to_fake(false);
    const stopped_update out = stop_at(QStringLiteral("tcp 1 flash block 0 512"));
    expect_stopped(out);
    ASSERT_TRUE(fake::FakeControllerHost::wait_until(
        [&] { return host.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 5000));
    EXPECT_EQ(host.fake().frame_log().mid(0, 2),
              QStringList({"tcp 1 connected", "tcp 1 flash block 0 512"}));
    EXPECT_EQ(host.fake().frame_log().last(), QStringLiteral("tcp 1 closed"));
}
