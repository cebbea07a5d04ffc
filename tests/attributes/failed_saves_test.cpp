// Region documents whose save fails on a full disk, with the real windows:
// a stop signal closing the program then never waits for a box and the
// project is still saved; text typed after the failure survives leaving the
// editor, and Save elsewhere at closing writes it beside the new project.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <csignal>

#include "attributes/DocEdit.h"
#include "attributes/attribute.h"
#include "attributes/attribute_windows.h"
#include "attributes/img_txt_page.h"
#include "attributes/subtitle_page.h"
#include "disk_faults.h"
#include "fixture.h"
#include "model/Struct.h"
#include "model/unsaved_documents.h"
#include "platform/profile.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"
#include "test_support.h"
#include "workspace/gui_notifier.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/stop_signals.h"
#include "workspace/window_table.h"

using testsupport::SmallDisk;

namespace {

// Every box or dialog that opens (the text editor aside) is noted and
// cancelled, so that one that would wait for a person ends the test as a
// failure, not a hang.
class box_watch {
public:
    QStringList texts;
    box_watch() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == Form7) return;
            auto* box = qobject_cast<QMessageBox*>(dialog);
            texts << (box ? box->text() : QString::fromLatin1(dialog->metaObject()->className()));
            dialog->reject();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

void wait_until(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

QString rtf_text(const QString& path) {
    QTextDocument doc;
    if (!richtext::loadRtfFile(&doc, path)) return QStringLiteral("<unreadable>");
    return doc.toPlainText();
}

class FailedSaves : public RegisteredPanel {
protected:
    RecordingLog log;
    TForm3* panel = nullptr;

    void SetUp() override {
        RegisteredPanel::SetUp();
        unsaved_region_documents().clear();
        services().log = &log;
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"), dir.path() + "/led.ctl"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), dir.path() + "/Weather.dll"));
        ASSERT_NO_FATAL_FAILURE(show_main_window());
    }
    // The windows' first show, as at start: the project of "last_prj" is opened.
    void show_main_window() {
        panel = created_window_as<TForm3>(QStringLiteral("TForm3"));
        ASSERT_NE(panel, nullptr);
        Form1->show();
        wait_until([] { return Form1->first_shown(); });
        ASSERT_TRUE(Form1->isVisible());
        QApplication::setActiveWindow(Form1);
    }
    void TearDown() override {
        unsaved_region_documents().clear();
        RegisteredPanel::TearDown();
    }

    QTreeWidget* tree() { return Form2->tree(); }
    QTreeWidgetItem* program_node() { return tree()->topLevelItem(0)->child(0); }
    QTreeWidgetItem* region_node(int k) { return program_node()->child(k); }
    void click_node(QTreeWidgetItem* node) {
        tree()->scrollToItem(node);
        // The docked tree takes its width once the window is laid out.
        wait_until([&] { return tree()->viewport()->rect().contains(tree()->visualItemRect(node).center()); }, 5000);
        QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, tree()->visualItemRect(node).center());
    }
    QTextEdit* subtitle_box() { return panel->findChild<QTextEdit*>(QStringLiteral("redt_single")); }
    // Typed as the operator types: into the box that has the focus.
    void type_into(QWidget* box, const QString& text) {
        box->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), box);
        if (auto* edit = qobject_cast<QTextEdit*>(box)) edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(QApplication::focusWidget(), text);
    }
    // A subtitle region whose document is `path`, taken in by the page's Open.
    void add_subtitle_region(const QString& path) {
        if (tree()->topLevelItem(0)->childCount() == 0) Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
        auto* page = panel->findChild<subtitle_page*>();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(testsupport::writeFile(path, richtext::writeRtf(std::make_unique<QTextDocument>().get())));
        page->choose_file = [path] { return path; };
        panel->findChild<QAbstractButton*>(QStringLiteral("sbtn_open_single"))->click();
        ASSERT_EQ(page->document_path(), path);
    }
    QString last_prj() {
        return plat::IniFile(dir.path() + "/config.cfg").readString("setting", "last_prj", QString());
    }
};

}  // namespace

// The operator typed into the subtitle box, or has the text editor open,
// when the system stops the program; the document's disk is full by then.
// The save's failure goes to the log, and the project is saved.
enum class editing { subtitle_box, text_editor };

class StopWhileEditing : public FailedSaves, public ::testing::WithParamInterface<editing> {};

TEST_P(StopWhileEditing, NoBoxWaitsAndTheProjectIsSaved) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    gui_notifier shown_on_screen(Form1);
    services().notifier = &shown_on_screen;
    box_watch boxes;
    ASSERT_TRUE(close_window_on_stop_signals(Form1));
    const QString project = dir.path() + "/show.led";
    QString document;

    if (GetParam() == editing::subtitle_box) {
        document = disk.path() + "s.rtf";
        ASSERT_NO_FATAL_FAILURE(add_subtitle_region(document));
        ASSERT_TRUE(disk.fill());
        ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "late"));
        current_screen()->play_list->card.Prj_File = project;
        ::raise(SIGTERM);
    } else {
        document = disk.path() + "t.rvt";
        ASSERT_TRUE(richtext::saveRvtFile(std::make_unique<QTextDocument>().get(), document));
        Form1->sbtn_programClick();
        ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
        current_screen()->play_list->card.Prj_File = project;
        auto* page = panel->findChild<img_txt_page*>();
        ASSERT_NE(page, nullptr);
        page->choose_file = [document](const QString&, dialog_mode, const QString&) {
            return file_choice{document, 1};
        };
        panel->findChild<QAbstractButton*>(QStringLiteral("sbtn_open_txt"))->click();
        // In the editor's own loop: a line typed and saved, then the disk
        // fills up, then the stop comes while the editor is still open.
        bool typed = false;
        QTimer::singleShot(0, Form7, [&] {
            QApplication::setActiveWindow(Form7);
            type_into(Form7->findChild<QTextEdit*>(QStringLiteral("rve1")), "saved");
            typed = disk.fill();
            ::raise(SIGTERM);
        });
        panel->findChild<QAbstractButton*>(QStringLiteral("sbtn_edit"))->click();
        ASSERT_TRUE(typed);
    }

    wait_until([] { return !Form1->isVisible(); });
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(testsupport::readFile(project).contains(QFile::encodeName(document)));
    EXPECT_EQ(last_prj(), project);
    bool logged = false;
    for (const LogLine& l : log.lines) logged |= l.colour == LOG_RED && l.text.contains(document);
    EXPECT_TRUE(logged);
}

INSTANTIATE_TEST_SUITE_P(FailedSaves, StopWhileEditing, ::testing::Values(editing::subtitle_box, editing::text_editor),
                         [](const auto& info) {
                             return std::string(info.param == editing::subtitle_box ? "SubtitleBox" : "TextEditor");
                         });

// A read-only program folder: the new subtitle's document cannot be made,
// and neither can "prj/". A stop then names both as not saved, once, in the
// language of the windows: every line of the log is in it.
class StopInReadOnlyFolder : public FailedSaves, public ::testing::WithParamInterface<const char*> {};

TEST_P(StopInReadOnlyFolder, NamesEveryDocumentThatIsInNoFileOnce) {
    const bool english = QByteArray(GetParam()) == "English";
    SmallDisk disk(16 * 1024 * 1024);
    SKIP_WITHOUT_SMALL_DISK(disk);
    clear_window_registry();
    destroy_media_edt();
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"), disk.path() + "led.ctl"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LED_BIN_DIR "/Weather.dll"), disk.path() + "Weather.dll"));
    ASSERT_TRUE(QDir().mkpath(disk.path() + "lang"));
    for (const char* file : {"language.ini", "English.ini", "Chinese.ini"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(LED_SOURCE_DIR "/data/lang/") + file, disk.path() + "lang/" + file));
    ASSERT_TRUE(testsupport::writeFile(disk.path() + "config.cfg",
                                       english ? "[setting]\r\nlanguage=English\r\n"
                                               : QString::fromUtf8("[setting]\r\nlanguage=简体中文\r\n").toUtf8()));
    ASSERT_TRUE(disk.make_read_only());
    plat::setProgramFolder(disk.path());
    register_workspace_windows();
    register_attribute_windows();
    create_registered_windows();
    ASSERT_NO_FATAL_FAILURE(show_main_window());
    gui_notifier shown_on_screen(Form1);
    services().notifier = &shown_on_screen;
    box_watch boxes;
    ASSERT_TRUE(close_window_on_stop_signals(Form1));

    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    // The box that said the document could not be made has been closed.
    QApplication::setActiveWindow(Form1);
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "lost"));
    ::raise(SIGTERM);
    wait_until([] { return !Form1->isVisible(); });
    ASSERT_FALSE(Form1->isVisible());

    const QString project = disk.path() + "prj/led_0.led", document = disk.path() + "doc/Subtitle_0_0.rtf";
    const QString heading =
        english ? QStringLiteral("These files will not be saved:") : QStringLiteral(u"以下文件将不会被保存:");
    QStringList told;
    for (const LogLine& l : log.lines)
        if (l.colour == LOG_RED && l.text.contains(heading)) told << l.text;
    ASSERT_EQ(told.size(), 1) << told.join('|').toStdString();
    EXPECT_TRUE(told[0].endsWith(heading + QStringLiteral("\n%1\n%2").arg(project, document))) << told[0].toStdString();
    const QRegularExpression chinese(QStringLiteral("[\\x{3000}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    for (const LogLine& l : log.lines) EXPECT_EQ(l.text.contains(chinese), !english) << l.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(FailedSaves, StopInReadOnlyFolder, ::testing::Values("English", "Chinese"),
                         [](const auto& info) { return std::string(info.param); });

// With the disk full, text typed into a subtitle after the failure message
// is kept: leaving the region and coming back shows it, and at closing Save
// elsewhere writes it beside the new project, which names that copy and is
// the one reopened.
TEST_F(FailedSaves, SaveElsewhereKeepsTheTextTypedAfterTheFailure) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString document = disk.path() + "s.rtf";
    ASSERT_NO_FATAL_FAILURE(add_subtitle_region(document));
    current_screen()->play_list->card.Prj_File = disk.path() + "show.led";
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "A"));
    click_node(program_node());
    ASSERT_EQ(rtf_text(document), "A");

    ASSERT_TRUE(disk.fill());
    click_node(region_node(0));
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "B"));
    click_node(program_node());
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].contains(document)) << notifier.boxes[0].toStdString();
    click_node(region_node(0));
    EXPECT_EQ(subtitle_box()->toPlainText(), "AB");
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "C"));
    EXPECT_EQ(notifier.boxes.size(), 1);  // shown once

    const QString elsewhere = dir.path() + "/other/show.led";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/other"));
    Form1->choose_file = [&](file_dialog) { return elsewhere; };
    Form1->close();
    ASSERT_FALSE(notifier.questions.isEmpty());
    EXPECT_TRUE(notifier.questions[0].contains(document)) << notifier.questions[0].toStdString();
    const QString copy = dir.path() + "/other/show/s.rtf";
    EXPECT_EQ(rtf_text(copy), "ABC");
    EXPECT_EQ(rtf_text(document), "A");
    EXPECT_TRUE(testsupport::readFile(elsewhere).contains(QFile::encodeName(copy)));
    EXPECT_EQ(last_prj(), elsewhere);
    EXPECT_TRUE(unsaved_region_documents().empty());

    // The next start opens the project saved elsewhere, with the whole text.
    clear_window_registry();
    destroy_media_edt();
    register_workspace_windows();
    register_attribute_windows();
    create_registered_windows();
    ASSERT_NO_FATAL_FAILURE(show_main_window());
    EXPECT_EQ(current_screen()->play_list->card.Prj_File, elsewhere);
    ASSERT_EQ(tree()->topLevelItem(0)->childCount(), 1);
    click_node(region_node(0));
    ASSERT_NE(subtitle_box(), nullptr);
    EXPECT_EQ(subtitle_box()->toPlainText(), "ABC");
}

// The run of the report: the subtitle's disk fails (it fills up, or turns
// read-only) while the operator types; Alt+F4 and Cancel. The program goes on
// with the text in the box; typing on and closing again with Save elsewhere
// writes all of it beside the new project.
enum class disk_fault { full, read_only };

class CloseWhileTheDiskFails : public FailedSaves, public ::testing::WithParamInterface<disk_fault> {};

TEST_P(CloseWhileTheDiskFails, CancelKeepsWorkingAndSaveElsewhereKeepsEverything) {
    SmallDisk disk;
    SKIP_WITHOUT_SMALL_DISK(disk);
    const QString document = disk.path() + "s.rtf";
    const QString project = disk.path() + "show.led";
    ASSERT_NO_FATAL_FAILURE(add_subtitle_region(document));
    current_screen()->play_list->card.Prj_File = project;
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "A"));
    click_node(program_node());
    ASSERT_EQ(rtf_text(document), "A");

    ASSERT_TRUE(GetParam() == disk_fault::full ? disk.fill() : disk.make_read_only());
    const QString reason =
        GetParam() == disk_fault::full ? QStringLiteral(u"磁盘空间不足") : QStringLiteral(u"只读文件系统");
    click_node(region_node(0));
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "B"));
    click_node(program_node());
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(notifier.boxes[0], QStringLiteral(u"字幕文件保存失败: %1: %2").arg(document, reason));

    notifier.answers = {false, false};
    EXPECT_FALSE(Form1->close());
    EXPECT_TRUE(Form1->isVisible());
    ASSERT_EQ(notifier.questions.size(), 2);
    EXPECT_TRUE(notifier.questions[0].startsWith(QStringLiteral(u"保存工程失败: %1: %2\n").arg(project, reason)))
        << notifier.questions[0].toStdString();
    EXPECT_EQ(notifier.questions[1],
              QStringLiteral(u"以下文件将不会被保存:\n%1\n%2\n是否不保存而关闭程序?").arg(project, document));
    EXPECT_EQ(current_screen()->play_list->card.Prj_File, project);
    click_node(region_node(0));
    EXPECT_EQ(subtitle_box()->toPlainText(), "AB");
    ASSERT_NO_FATAL_FAILURE(type_into(subtitle_box(), "C"));

    const QString elsewhere = dir.path() + "/other/show.led";
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/other"));
    Form1->choose_file = [&](file_dialog) { return elsewhere; };
    notifier.answers = {true};
    EXPECT_TRUE(Form1->close());
    EXPECT_EQ(rtf_text(dir.path() + "/other/show/s.rtf"), "ABC");
    EXPECT_EQ(rtf_text(document), "A");
    EXPECT_EQ(last_prj(), elsewhere);
}

INSTANTIATE_TEST_SUITE_P(FailedSaves, CloseWhileTheDiskFails,
                         ::testing::Values(disk_fault::full, disk_fault::read_only), [](const auto& info) {
                             return std::string(info.param == disk_fault::full ? "Full" : "ReadOnly");
                         });
