// The sending dialog's widgets: rows, double-click, closing while busy, the
// two settings in config.cfg, captions and a transfer through the button.
#include "controls.h"
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include "link/dialogs/device_list.h"
#include "link_fixture.h"
#include "platform/apppaths.h"
#include "platform/profile.h"
#include "test_support.h"

using testsupport::control;

using fake::ack_action;
using namespace linktest;

namespace {

// Builds the sending dialog on the link fixture. The dialog's link takes the fixture's card,
// status and port list, and the program folder is a temporary directory, so the config.cfg file
// the dialog reads and writes stays inside it.
class SendingDialog : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        ASSERT_TRUE(folder.isValid());
        plat::setProgramFolder(folder.path());
        form = std::make_unique<TForm9>();
        link_context& l = form->link();
        // Both callbacks capture this and read the fixture's members on each call, so any later
        // change to card or ports is seen by the link.
        l.card = [this] { return &card; };
        l.status = &status;
        l.timing = test_timing();
        l.serial_ports = [this] { return ports; };
        // The transfer tests below write their bundle under this work folder, at
        // tmp/prg1/prg1.prz.
        form->set_work_folder(folder.path() + QStringLiteral("/tmp/"));
    }
    void TearDown() override {
        // The form is destroyed first, while the card, status and folder that its link points at
        // still exist.
        form.reset();
        plat::setProgramFolder(QString());
        LinkTest::TearDown();
    }
    QStringList ticks() {
        QStringList out;
        // One "x" or "-" per row, in list order, for whether that row is ticked.
        for (const send_row& r : form->rows()) out << (r.checked ? "x" : "-");
        return out;
    }

    QTemporaryDir folder;
    std::unique_ptr<TForm9> form;
};

TEST_F(SendingDialog, RegistersItsLinkAndListsRows) {
    EXPECT_EQ(current_link(), &form->link());
    EXPECT_FALSE(link_in_use(form->link()));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("节目发送"));
    // Each row shows its name followed by its byte count in the form "   ( 1234 B )". New rows
    // start ticked.
    form->add_row(QStringLiteral("Program-1"), 1234);
    form->add_row(QStringLiteral("Program-2"), 99);
    EXPECT_EQ(control<QListWidget>(form.get(), "chklst_prg")->item(0)->text(),
              QStringLiteral("Program-1   ( 1234 B )"));
    EXPECT_EQ(ticks(), QStringList({"x", "x"}));
    form->clear_rows();
    EXPECT_EQ(control<QListWidget>(form.get(), "chklst_prg")->count(), 0);
}

TEST_F(SendingDialog, DoubleClickTicksAllOrNone) {
    for (int i = 0; i < 3; ++i) form->add_row(QStringLiteral("P%1").arg(i), 10);
    control<QListWidget>(form.get(), "chklst_prg")->item(1)->setCheckState(Qt::Unchecked);
    // The first double-click, on a mixed list, ticks every row. The next clears them all, and the
    // third ticks them all again.
    form->chklst_prgDblClick();
    EXPECT_EQ(ticks(), QStringList({"x", "x", "x"}));
    form->chklst_prgDblClick();
    EXPECT_EQ(ticks(), QStringList({"-", "-", "-"}));
    form->chklst_prgDblClick();
    EXPECT_EQ(ticks(), QStringList({"x", "x", "x"}));
}

TEST_F(SendingDialog, SettingsRoundTripThroughConfig) {
    const QString cfg = plat::programFile(QStringLiteral("config.cfg"));
    // The file uses CRLF line ends and a [setting] section. load_settings reads the "auto clear"
    // and "auto close" keys as 1 or 0 into the two checkboxes.
    ASSERT_TRUE(testsupport::writeFile(cfg, "[setting]\r\ntitle=Demo\r\nauto clear=1\r\nauto close=0\r\n"));
    form->load_settings();
    EXPECT_TRUE(control<QCheckBox>(form.get(), "chk_auto_clear")->isChecked());
    EXPECT_FALSE(control<QCheckBox>(form.get(), "chk_auto_close")->isChecked());

    control<QCheckBox>(form.get(), "chk_auto_clear")->setChecked(false);
    control<QCheckBox>(form.get(), "chk_auto_close")->setChecked(true);
    form->show();
    // A successful close writes both checkbox states back as "0" or "1". The title key, which the
    // dialog does not own, is kept.
    EXPECT_TRUE(form->close());
    plat::IniFile ini(cfg);
    EXPECT_EQ(ini.readString("setting", "auto clear", "?"), QStringLiteral("0"));
    EXPECT_EQ(ini.readString("setting", "auto close", "?"), QStringLiteral("1"));
    EXPECT_EQ(ini.readString("setting", "title", "?"), QStringLiteral("Demo"));
}

// The dialog stays open for the whole transfer, over either link: its close
// button and Escape are refused meanwhile (its settings are not written),
// and it closes once the transfer is over.
TEST_F(SendingDialog, RefusesToCloseWhileItsTransferRuns) {
    // The same steps run over TCP and then over serial. The fake's state, the recorded message
    // boxes and the rows are reset before each pass.
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "tcp");
        notifier.boxes.clear();
        host.fake().reset();
        if (serial) {
            use_serial();
            // On serial, the fake answers with the ack action shown instead of its plain default.
            host.fake().set_default_ack(ack_action::after(20, 3));
        } else {
            use_tcp();
            // The dialog's link must use the fixture's TCP port to reach the fake controller.
            form->link().tcp_port = link->tcp_port;
        }
        // A 1300-byte bundle, which the fake's bundle 0 must match byte for byte once the transfer
        // is done.
        const QByteArray bundle(1300, '\x42');
        ASSERT_TRUE(testsupport::writeFile(folder.path() + "/tmp/prg1/prg1.prz", bundle));
        form->clear_rows();
        form->add_row(QStringLiteral("Program-1"), bundle.size());
        form->show();
        bool stayed = false;
        // The send button starts the transfer, then the cancel button and Escape both try to close
        // the dialog while it is still running. Each refusal shows one message box, which is why
        // the same text appears twice at the check below.
        ASSERT_TRUE(linktest::transfer_ends(form->link(), [&] {
            control<QPushButton>(form.get(), "sbtn_send_all")->click();
            control<QPushButton>(form.get(), "sbtn_cancel")->click();
            QTest::keyClick(form.get(), Qt::Key_Escape);
            stayed = form->isVisible();
        }));
        EXPECT_TRUE(stayed);
        EXPECT_EQ(notifier.boxes, QStringList({"正在通信中,请稍后再退出", "正在通信中,请稍后再退出"}));
        // No config.cfg exists yet, which shows that the refused closes did not save the settings.
        EXPECT_FALSE(QFile::exists(plat::programFile(QStringLiteral("config.cfg"))));
        ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().bundles().contains(0); }, 30000));
        EXPECT_EQ(host.fake().bundles().value(0), bundle);
        EXPECT_TRUE(form->close());
        // The successful close above wrote config.cfg. Removing it lets the next pass's check for
        // a missing file start clean.
        QFile::remove(plat::programFile(QStringLiteral("config.cfg")));
    }
}

TEST_F(SendingDialog, SendButtonRunsTheTransfer) {
    use_tcp();
    form->link().tcp_port = link->tcp_port;
    const QByteArray bundle(1300, '\x42');
    ASSERT_TRUE(testsupport::writeFile(folder.path() + "/tmp/prg1/prg1.prz", bundle));
    form->add_row(QStringLiteral("Program-1"), bundle.size());
    // With auto close ticked, a successful transfer hides the dialog on its own, which the check
    // after the transfer relies on.
    control<QCheckBox>(form.get(), "chk_auto_close")->setChecked(true);
    form->show();
    form->add_send_log(QStringLiteral("old line"), 0);
    form->hide();
    // Hiding and showing again clears the log, so the line added above is gone.
    form->show();  // showing again starts with an empty log
    EXPECT_TRUE(control<QTextEdit>(form.get(), "redt_log")->toPlainText().isEmpty());

    ASSERT_TRUE(linktest::transfer_ends(form->link(),
                                        [&] { control<QPushButton>(form.get(), "sbtn_send_all")->click(); }));
    EXPECT_EQ(control<QLabel>(form.get(), "lbl_percent")->text(), QStringLiteral("100%"));
    // The gauge ends at its maximum, which is the bundle's size of 1300 bytes, and the send button
    // is enabled again.
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->value(), 1300);
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->maximum(), 1300);
    EXPECT_TRUE(control<QPushButton>(form.get(), "sbtn_send_all")->isEnabled());
    const QString log = control<QTextEdit>(form.get(), "redt_log")->toPlainText();
    EXPECT_TRUE(log.contains(QStringLiteral("  准备发送 Program-1   ( 1300 B )"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("  Program-1   ( 1300 B ) 发送成功!")));
    EXPECT_FALSE(form->isVisible());  // closed itself
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().bundles().contains(0); }, 30000));
    EXPECT_EQ(host.fake().bundles().value(0), bundle);

    // The next opening starts from nothing: gauge and percentage at zero.
    form->show();
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->value(), 0);
    EXPECT_EQ(control<QLabel>(form.get(), "lbl_percent")->text(), QStringLiteral("0%"));
    EXPECT_TRUE(control<QTextEdit>(form.get(), "redt_log")->toPlainText().isEmpty());
}

TEST_F(SendingDialog, ProgressPastTheEndFillsTheBar) {
    send_view& view = *form;
    view.set_progress_maximum(1300);
    view.set_progress(1);
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->value(), 1);
    view.set_progress(1025);
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->value(), 1025);
    // A value past the maximum is capped, so 1301 shows as 1300.
    view.set_progress(1301);  // total + 1 after the last block
    EXPECT_EQ(control<QProgressBar>(form.get(), "pb1")->value(), 1300);
}

TEST_F(SendingDialog, CaptionsFromTheLanguageFile) {
    // Without a language file, the built-in captions are used and the serial link text stays
    // empty.
    form->load_captions();
    EXPECT_EQ(control<QCheckBox>(form.get(), "chk_auto_clear")->text(), QStringLiteral("发送前清空控制卡中原有节目"));
    EXPECT_TRUE(form->serial_link_text().isEmpty());

    const QString lang = folder.path() + "/en.ini";
    ASSERT_TRUE(
        testsupport::writeFile(lang, "[Send]\r\nCaption=Send program\r\nSend=Go\r\n[Setup]\r\nSerial=RS232\r\n"));
    IniLanguageFile language(lang);
    services().language_ini = &language;
    // The file supplies only the title, the send button and the serial text. The two checkboxes
    // and the cancel button still change to the English texts checked below, even though they are
    // not in the file.
    form->load_captions();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Send program"));
    EXPECT_EQ(control<QPushButton>(form.get(), "sbtn_send_all")->text(), QStringLiteral("Go"));
    EXPECT_EQ(control<QCheckBox>(form.get(), "chk_auto_clear")->text(), QStringLiteral("Clear original program"));
    EXPECT_EQ(control<QCheckBox>(form.get(), "chk_auto_close")->text(),
              QStringLiteral("Automatically close on successful send"));
    EXPECT_EQ(control<QPushButton>(form.get(), "sbtn_cancel")->text(), QStringLiteral("Close"));
    EXPECT_TRUE(control<QListWidget>(form.get(), "chklst_prg")->toolTip().isEmpty());
    EXPECT_EQ(form->serial_link_text(), QStringLiteral("RS232"));
    // The pointer is cleared because language is a local object that is destroyed when the test
    // ends.
    services().language_ini = nullptr;
}

}  // namespace
