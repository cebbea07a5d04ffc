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

#include "../link/firmware_fixture.h"
#include "controls.h"
#include "controller_program_fixture.h"
#include "fixture.h"
#include "modal.h"
#include "link/dialogs/Firmware.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/search.h"
#include "link/dialogs/usb_save.h"
#include "model/Struct.h"
#include "workspace/gui_notifier.h"
#include "workspace/mainform.h"
#include "workspace/warn.h"
#include "workspace/window_table.h"

using testsupport::control;
using testsupport::with_modal;

namespace {

class UsbFirmwareCommands : public RunningWorkspaceTest {};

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
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return host.fake().frame_log().size() >= expected.size(); }, 30000));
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
            ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().flash_program() == r.file; }, 30000));
        else
            EXPECT_TRUE(host.fake().frames().isEmpty());
    }
    services().notifier = &notifier_;
}
