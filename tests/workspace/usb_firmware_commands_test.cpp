// The main window's USB command and the controller program command, and the
// search dialog's pop-up entry that opens the same dialog.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "controls.h"
#include "fixture.h"
#include "link/dialogs/Firmware.h"
#include "link/dialogs/search.h"
#include "link/dialogs/usb_save.h"
#include "model/Struct.h"
#include "workspace/mainform.h"
#include "workspace/warn.h"
#include "workspace/window_table.h"

using testsupport::control;

namespace {

// Triggers the item; `inside` runs on the modal dialog of class W once it
// shows, which is then closed. False when none showed; a dialog that is
// never handled is closed by the guard so the run cannot hang.
template <class W> bool with_modal(const std::function<void()>& trigger, const std::function<void(W*)>& inside) {
    bool shown = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* d = qobject_cast<W*>(QApplication::activeModalWidget());
        if (!d) return;
        watch.stop();
        shown = true;
        inside(d);
        d->close();
    });
    watch.start();
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) d->close();
    });
    guard.start(15000);
    trigger();
    return shown;
}

template <class W> bool with_modal(QAction* item, const std::function<void(W*)>& inside) {
    return with_modal<W>([item] { item->trigger(); }, inside);
}

template <class W> bool with_modal(QAbstractButton* button, const std::function<void(W*)>& inside) {
    return with_modal<W>([button] { button->click(); }, inside);
}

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
