// Preview, stop and send from the main window: the player stand-in started on
// the current program's play file with the rotation, quit by the next preview
// and by Stop; the sending dialog's rows and a transfer to the fake controller
// on loopback, also over a port typed into the screen parameters; content
// files that cannot be read named once while the run goes on; a region
// holding more text than it can send refused with its length and the limit;
// a failing writer ending both commands with nothing stale shown.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

#include "controls.h"
#include "fake_controller.h"
#include "fixture.h"
#include "link/dialogs/device_list.h"
#include "link/dialogs/led_setting.h"
#include "model/Struct.h"
#include "model/effects_colours.h"
#include "model/list_ops.h"
#include "platform/profile.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/text_limits.h"
#include "render/program_file.h"
#include "render/render_messages.h"
#include "test_support.h"
#include "workspace/mainform.h"
#include "workspace/player_process.h"
#include "workspace/program.h"
#include "workspace/prompt.h"
#include "workspace/warn.h"
#include "workspace/window_table.h"

using testsupport::control;
using testsupport::readFile;

namespace {

constexpr int kWaitMs = 15000;

class PreviewSendTest : public PlayerWorkspaceTest {
protected:
    void TearDown() override {
        PlayerWorkspaceTest::TearDown();
        if (plugged_) render::set_item_writer(REGION_DYNAMIC_DRAWING, std::move(built_in_));
    }
    // Programs of one festival region each (their items are empty files).
    void programs(int count) {
        for (int i = 0; i < count; ++i) {
            Form1->sbtn_programClick();
            ASSERT_TRUE(Form1->add_region_ui(REGION_FESTIVAL));
        }
    }
    // The player log's lines of one process, each as its fields after the id.
    QList<QStringList> player_lines(qint64 pid) {
        QList<QStringList> out;
        const QString text = QString::fromUtf8(readFile(folder() + "player.log"));
        for (const QString& line : text.split('\n', Qt::SkipEmptyParts)) {
            QStringList fields = line.split('\t');
            if (fields.takeFirst() == QString::number(pid)) out << fields;
        }
        return out;
    }
    bool wait_for_line(qint64 pid, const QString& kind) {
        return QTest::qWaitFor(
            [&] {
                for (const QStringList& l : player_lines(pid))
                    if (l.value(0) == kind) return true;
                return false;
            },
            kWaitMs);
    }
    // Triggers the command, runs `inside` once its modal dialog shows, then
    // closes the dialog; false when it never showed.
    static bool while_shown(QWidget* dialog, const char* command, const std::function<void()>& inside) {
        bool shown = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!dialog->isVisible()) return;
            watch.stop();
            shown = true;
            inside();
            dialog->close();
        });
        watch.start();
        QTimer guard;  // a dialog that is never handled must not hang the run
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, dialog, [dialog] { dialog->close(); });
        guard.start(kWaitMs);
        Form1->item(QString::fromLatin1(command))->trigger();
        return shown;
    }
    // Sends from the dialog and waits for the transfer's end.
    static void send_all(TForm9* d) {
        QSignalSpy ended(&d->link(), &link_context::transfer_finished);
        d->sbtn_send_allClick();
        EXPECT_TRUE(ended.count() > 0 || ended.wait(kWaitMs));
    }
    bool send(const std::function<void(TForm9*)>& inside) {
        auto* dialog = created_window_as<TForm9>("TForm9");
        return while_shown(dialog, "btn_send", [&] { inside(dialog); });
    }
    void plug_failing_drawing_writer() {
        built_in_ = render::set_item_writer(REGION_DYNAMIC_DRAWING,
                                            [](window_struct&, QByteArray&, const render::item_write_context&) {
                                                render::show_message("boom");
                                                return false;
                                            });
        plugged_ = true;
    }
    // The screen sends over TCP to the fake controller on loopback.
    static void send_to(fake::FakeControllerHost& host) {
        const quint16 port = host.start_tcp(0);
        ASSERT_NE(port, 0);
        control_card_struct& card = current_screen()->play_list->card;
        card.Screen_Mode = 1;
        card.Screen_Net_Mode = 1;
        card.Screen_IP = "127.0.0.1";
        auto* dialog = created_window_as<TForm9>("TForm9");
        dialog->link().tcp_port = port;
        dialog->link().timing = link_timing().scaled(0.01);
        dialog->link().timing.connect_timeout_ms = 3000;
    }
    QStringList row_texts(TForm9* dialog) {
        QStringList out;
        for (const send_row& r : dialog->rows()) out << (r.checked ? "x " : "- ") + r.text;
        return out;
    }

    render::item_writer built_in_;
    bool plugged_ = false;
};

}  // namespace

TEST_F(PreviewSendTest, TheThirdOfFiveProgramsPreviewsRotated) {
    programs(5);
    for (int k = 1; k <= 5; ++k)
        ASSERT_TRUE(testsupport::writeFile(folder() + QString("tmp/prg%1/prg%1.prg").arg(k), "old"));
    Form2->tree()->setCurrentItem(Form2->tree()->topLevelItem(0)->child(2));

    Form1->item("N1801")->trigger();
    ASSERT_NE(Form1->player(), nullptr);
    const qint64 pid = Form1->player()->process_id();
    ASSERT_TRUE(wait_for_line(pid, "check"));
    const QString play_file = folder() + "tmp/prg3/prg3.prg";
    EXPECT_EQ(player_lines(pid).value(0), QStringList({"args", play_file, "StayOnTop", "2"}));
    EXPECT_EQ(player_lines(pid).value(1), QStringList({"check", "ok", "1 items, 0 pages"}));
    for (int k : {1, 2, 4, 5}) EXPECT_EQ(readFile(folder() + QString("tmp/prg%1/prg%1.prg").arg(k)), "old") << k;
    EXPECT_TRUE(readFile(play_file).startsWith("gui_sfpl"));
    EXPECT_EQ(plat::IniFile(folder() + "config.cfg").readString("setting", "preview mode", "?"), "2");
    for (const char* item : {"N5", "N901", "N1801", "N2701"})
        EXPECT_EQ(Form1->item(item)->isChecked(), QByteArray(item) == "N1801") << item;
    EXPECT_FALSE(Form6->isVisible());
}

TEST_F(PreviewSendTest, ANewPreviewAndStopQuitOnlyTheirOwnPlayer) {
    Form1->sbtn_stopClick();  // nothing started: nothing to ask
    EXPECT_EQ(Form1->player(), nullptr);
    programs(1);
    Form1->item("btn_preview")->trigger();
    ASSERT_NE(Form1->player(), nullptr);
    const qint64 first = Form1->player()->process_id();
    ASSERT_TRUE(wait_for_line(first, "check"));

    Form1->sbtn_playClick();
    const qint64 second = Form1->player()->process_id();
    ASSERT_NE(second, first);
    EXPECT_TRUE(wait_for_line(first, "quit"));
    ASSERT_TRUE(wait_for_line(second, "check"));
    EXPECT_EQ(player_lines(second).value(0).value(3), "0");
    EXPECT_TRUE(Form1->player()->running());

    Form1->item("btn_stop")->trigger();
    EXPECT_TRUE(wait_for_line(second, "quit"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Form1->player()->running(); }, kWaitMs));
    EXPECT_FALSE(Form1->player()->ask_to_quit());  // an ended player is never signalled
}

TEST_F(PreviewSendTest, SendListsEveryBundleAndTheControllerReceivesThem) {
    bool progress_shown = true;
    QStringList rows;
    ASSERT_TRUE(send([&](TForm9* d) {
        rows = row_texts(d);
        progress_shown = Form6->isVisible();
    }));
    EXPECT_TRUE(rows.isEmpty());  // no programs: an empty list, no progress window
    EXPECT_FALSE(progress_shown);

    programs(2);
    ASSERT_TRUE(testsupport::writeFile(folder() + "tmp/prg3/prg3.prz", "left by an earlier run"));
    fake::FakeControllerHost host;
    ASSERT_NO_FATAL_FAILURE(send_to(host));

    bool send_enabled = true;
    ASSERT_TRUE(send([&](TForm9* d) {
        rows = row_texts(d);
        send_enabled = Form1->item("btn_send")->isEnabled();
        send_all(d);
    }));
    // A program file of 176 + 32 bytes and an empty festival item.
    EXPECT_EQ(rows, QStringList({"x Program-1   ( 208 B )", "x Program-2   ( 208 B )"}));
    EXPECT_FALSE(send_enabled);
    EXPECT_TRUE(Form1->item("btn_send")->isEnabled());
    EXPECT_FALSE(Form6->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().bundles().size() == 2; }, kWaitMs));
    EXPECT_EQ(host.fake().bundles().keys(), QList<int>({0, 1}));
    for (int k = 1; k <= 2; ++k)
        EXPECT_EQ(host.fake().bundles().value(k - 1), readFile(folder() + QString("tmp/prg%1/prg%1.prz").arg(k)));
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

TEST_F(PreviewSendTest, FilesThatCannotBeReadAreNamedOnceAndTheRunGoesOn) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(folder() + "good.png"));
    ASSERT_TRUE(testsupport::writeFile(folder() + "bad.rvt", "no document in here"));
    const QString gone = folder() + "gone.bmp";  // deleted since it was chosen
    for (const QString& path : {gone, folder() + "good.png", folder() + "bad.rvt"})
        ASSERT_TRUE(add_file(current_screen(), path));
    const program_struct* p = current_screen()->play_list->current_program;
    const QString where =
        QString("[ %1 ] 的 [ %2 ] 无法打开文件 ").arg(p->Program_Name.str(), p->current_region->Panel_Name.str());
    const QString told = "以下文件无法打开,节目中不会显示它们的内容:\n" + where + gone + QStringLiteral(u": 文件或文件夹不存在\n") +
                         where + folder() + QStringLiteral(u"bad.rvt: 不是本程序的文档");

    notifier_.messages.clear();
    QStringList before_dialog, rows;
    ASSERT_TRUE(send([&](TForm9* d) {
        before_dialog = notifier_.messages;
        rows = row_texts(d);
    }));
    EXPECT_EQ(before_dialog, QStringList{told});
    EXPECT_EQ(rows.size(), 1);
    auto* log = created_window_as<TForm5>("TForm5");
    QStringList red;
    for (int i = 0; i < log->line_count(); ++i)
        if (log->line_colour(i) == LOG_RED) red << log->line_text(i);
    ASSERT_EQ(red.size(), 2);
    EXPECT_TRUE(red[0].endsWith(where + gone + QStringLiteral(u": 文件或文件夹不存在")));
    EXPECT_TRUE(red[1].endsWith(where + folder() + QStringLiteral(u"bad.rvt: 不是本程序的文档")));

    // Preview tells it once more and still starts the player.
    notifier_.messages.clear();
    Form1->sbtn_playClick();
    EXPECT_EQ(notifier_.messages, QStringList{told});
    ASSERT_NE(Form1->player(), nullptr);
    EXPECT_TRUE(wait_for_line(Form1->player()->process_id(), "check"));
}

// A subtitle or a document holding more than a region can send stops Send
// and Preview, told once with the program, the region, the file, its
// characters and the limit; nothing reaches the controller. Shortened, the
// same region is sent.
TEST_F(PreviewSendTest, ARegionPastWhatItCanSendIsRefusedWithItsLengthAndTheLimit) {
    fake::FakeControllerHost host;
    ASSERT_NO_FATAL_FAILURE(send_to(host));

    const struct {
        int kind;
        const char* file;
        qsizetype limit;
    } cases[] = {
        {REGION_SUBTITLE, "news.rtf", richtext::kMaxSubtitleCharacters},
        {REGION_IMAGE_TEXT, "notes.rvt", richtext::kMaxDocumentCharacters},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(c.kind));
        const QString path = folder() + c.file;
        const auto write = [&](qsizetype characters) {
            QTextDocument doc;
            richtext::setupDocument(&doc);
            QTextCursor(&doc).insertText(QString(characters, QChar(u'字')));
            ASSERT_TRUE(richtext::saveDocumentFile(&doc, path));
        };
        write(c.limit + 3);
        ASSERT_TRUE(add_file(current_screen(), path));
        const program_struct* p = current_screen()->play_list->current_program;
        const QString told = QStringLiteral(u"[ %1 ] 的 [ %2 ] 的文件 %3 有 %4 个字符,超过窗口所能发送的上限 %5,无法生成节目文件!")
                                 .arg(p->Program_Name.str(), p->current_region->Panel_Name.str(), path,
                                      QString::number(c.limit + 3), QString::number(c.limit));

        notifier_.messages.clear();
        EXPECT_FALSE(send([](TForm9*) {}));
        EXPECT_EQ(notifier_.messages, QStringList{told});
        EXPECT_FALSE(Form6->isVisible());
        Form1->sbtn_playClick();
        EXPECT_EQ(notifier_.messages, QStringList({told, told}));
        EXPECT_EQ(Form1->player(), nullptr);
        EXPECT_TRUE(host.fake().bundles().isEmpty());

        write(5);
    }
    QStringList rows;
    ASSERT_TRUE(send([&](TForm9* d) {
        rows = row_texts(d);
        send_all(d);
    }));
    EXPECT_EQ(rows.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().bundles().size() == 2; }, kWaitMs));
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

// The operator types the fake controller's pseudo-terminal into the screen
// parameters' port box (the system's list does not hold it) and sends: the
// bundle arrives over it.
TEST_F(PreviewSendTest, APortTypedIntoTheScreenParametersCarriesTheBundle) {
    programs(1);
    fake::FakeControllerHost host;
    const QString pty = host.start_pty();
    ASSERT_FALSE(pty.isEmpty());
    auto* sending = created_window_as<TForm9>("TForm9");
    sending->link().timing = link_timing().scaled(0.01);
    sending->link().timing.ack_wait_ms = 20;

    auto* setup = created_window_as<TForm10>("TForm10");
    notifier_.typed = {"472"};
    const bool shown = while_shown(setup, "N6", [&] {
        // As a window manager would: the modal dialog becomes the active window.
        QApplication::setActiveWindow(setup);
        ASSERT_TRUE(setup->isActiveWindow());
        control<QComboBox>(setup, "cbb_no")->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), pty);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(current_screen()->play_list->card.Screen_Com, pty);
    EXPECT_TRUE(notifier_.messages.isEmpty()) << notifier_.messages.join('\n').toStdString();

    ASSERT_TRUE(send([](TForm9* d) { send_all(d); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return host.fake().bundles().size() == 1; }, kWaitMs));
    EXPECT_EQ(host.fake().bundles().value(0), readFile(folder() + "tmp/prg1/prg1.prz"));
    EXPECT_TRUE(host.fake().errors().isEmpty()) << host.fake().errors().join('\n').toStdString();
}

TEST_F(PreviewSendTest, AFailedWriteEndsSendAndPreviewWithItsMessage) {
    programs(1);
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_DYNAMIC_DRAWING));
    ASSERT_TRUE(send([](TForm9*) {}));  // a good run first, so its files are there
    ASSERT_TRUE(QFile::exists(folder() + "tmp/prg2/prg2.prz"));

    plug_failing_drawing_writer();
    notifier_.messages.clear();
    EXPECT_FALSE(send([](TForm9*) {}));
    EXPECT_EQ(notifier_.messages, QStringList{"boom"});
    EXPECT_FALSE(QFile::exists(folder() + "tmp/prg2/prg2.prz"));
    EXPECT_TRUE(created_window_as<TForm9>("TForm9")->rows().isEmpty());
    EXPECT_TRUE(Form1->item("btn_send")->isEnabled());
    EXPECT_FALSE(Form6->isVisible());

    Form1->sbtn_playClick();  // program 2 is current
    EXPECT_EQ(notifier_.messages, QStringList({"boom", "boom"}));
    EXPECT_EQ(Form1->player(), nullptr);
    EXPECT_FALSE(QFile::exists(folder() + "tmp/prg2/prg2.prg"));
}
