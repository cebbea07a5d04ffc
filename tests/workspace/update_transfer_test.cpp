// A controller program update as the operator and the system meet it: a
// refusal box left open beside it neither stalls nor shortens it, and a stop
// signal ends it at its next frame before the program ends with its save.
#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <csignal>

#include "controller_program_fixture.h"
#include "controls.h"
#include "modal.h"
#include "link/dialogs/Firmware.h"
#include "workspace/gui_notifier.h"
#include "workspace/mainform.h"
#include "workspace/prompt.h"
#include "workspace/stop_signals.h"

using testsupport::control;
using testsupport::with_modal;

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
// main window closes with its shutdown save only once the link is closed
// (the stop said on the error output too),
// and the program's quit (which closes every window) closes the dialog too;
// nothing waits on a box meanwhile.
namespace {
struct stopped_update {
    bool window_closed = false;
    bool dialog_closed = false;
    bool link_free_when_hidden = false;
    QString dialog_said;
    QStringList boxes;
    QString error_output;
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
        const testsupport::error_output_capture error_output;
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
            out.window_closed = QTest::qWaitFor([] { return !Form1->isVisible(); }, 30000);
            auto* bar = control<QProgressBar>(d, "pb1");
            out.dialog_said = bar->isTextVisible() ? bar->text() : QString();
            EXPECT_TRUE(d->isVisible());
            QApplication::closeAllWindows();  // what the program's quit does next
            out.dialog_closed = !d->isVisible();
        }));
        Form1->removeEventFilter(&hidden);
        services().notifier = &notifier_;
        out.error_output = QString::fromLocal8Bit(error_output.text());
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
        // The log ends with the program; the error output keeps the stop.
        EXPECT_TRUE(out.error_output.split('\n').contains(QStringLiteral("传输已停止"))) << out.error_output.toStdString();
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
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return host.fake().frame_log().contains(QStringLiteral("tcp 1 closed")); }, 30000));
    EXPECT_EQ(host.fake().frame_log().mid(0, 2),
              QStringList({"tcp 1 connected", "tcp 1 flash block 0 512"}));
    EXPECT_EQ(host.fake().frame_log().last(), QStringLiteral("tcp 1 closed"));
}
