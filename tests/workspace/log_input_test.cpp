// The message log, the progress window and the input box.
#include "controls.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <functional>

#include "fixture.h"
#include "test_support.h"
#include "workspace/about.h"
#include "workspace/inputbox.h"
#include "workspace/prompt.h"
#include "workspace/warn.h"

using testsupport::control;

using testsupport::writeFile;

// The clock comes from services().now, and it is pinned so that every line logged here carries the
// same time. The format traced through format_log_line is the system locale's short date, one
// space, the time as 14:03:22, two spaces, then the text.
TEST(MessageLog, LineFormatColourAndTheLimit) {
    reset_services();
    const QDateTime when(QDate(2013, 5, 6), QTime(14, 3, 22));
    services().now = [when] { return when; };
    TForm5 log;
    EXPECT_EQ(log.windowTitle(), "提示信息");
    EXPECT_EQ(format_log_line(when, "x"),
              QLocale::system().toString(QDate(2013, 5, 6), QLocale::ShortFormat) + " 14:03:22  x");

    log.log_message(255, "节目数量已满!");
    log.log_message(0xFF0000, "在当前节目后添加新节目!");
    ASSERT_EQ(log.line_count(), 2);
    EXPECT_TRUE(log.line_text(0).endsWith(" 14:03:22  节目数量已满!"));
    EXPECT_EQ(log.line_colour(0), 255u);
    EXPECT_EQ(log.line_colour(1), 0xFF0000u);

    // Starting at 3 adds 499 lines to the first two, for 501 in all, and the log keeps every one
    // of them.
    for (int i = 3; i <= 501; ++i) log.log_message(0x00FFFF, QString::number(i));
    EXPECT_EQ(log.line_count(), 501);
    // The 502nd line does not push out the oldest one. The log is emptied and then holds only the
    // new line, so the count drops from 501 to 1.
    log.log_message(255, "502");
    ASSERT_EQ(log.line_count(), 1);
    EXPECT_TRUE(log.line_text(0).endsWith("  502"));

    // After this click the log holds no lines at all.
    log.N1Click();
    EXPECT_EQ(log.line_count(), 0);
    EXPECT_EQ(log.N1->text(), "清除&");
    // The services are reset again so that the pinned clock does not carry over into later tests.
    reset_services();
}

// Each gauge shows value over total as a percentage. set_total(4, 1, ...) gives 1 of 4, which is
// 25%. set_single(0, 0, ...) shows 0% rather than dividing by zero, and an empty name shows the
// label's own text. set_single(10, 10, ...) gives 100%.
TEST(ProgressWindow, GaugesShowPercentages) {
    TForm6 w;
    EXPECT_EQ(w.windowTitle(), "正在处理...");
    w.set_total(4, 1, "节目1");
    EXPECT_EQ(control<QProgressBar>(&w, "sg_total")->text(), "25%");
    EXPECT_EQ(control<QLabel>(&w, "lbl_total")->text(), "节目1");
    w.set_single(0, 0, QString());
    EXPECT_EQ(control<QProgressBar>(&w, "sg_single")->text(), "0%");
    EXPECT_EQ(control<QLabel>(&w, "lbl_single")->text(), "窗口");
    w.set_single(10, 10, "pnl1");
    EXPECT_EQ(control<QProgressBar>(&w, "sg_single")->text(), "100%");
}

namespace {
// Runs `act` on the input box once it is shown.
void when_box_shows(std::function<void(QDialog*)> act) {
    // A zero-delay single shot runs only once the event loop turns, and the loop that turns is the
    // modal box's own. The box is therefore the active modal widget by the time act runs. When no
    // modal dialog is up, act is never called.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box) act(box);
    });
}
}  // namespace

// Clearing the language path makes the box use its built-in Chinese button texts.
TEST(InputBox, HiddenEntryOkAndCancel) {
    language_path().clear();
    QString text = "keep";
    QString echo, prompt, ok, cancel;
    int maxLength = 0;
    when_box_shows([&](QDialog* box) {
        auto* entry = box->findChild<QLineEdit*>("entry");
        echo = entry->echoMode() == QLineEdit::Password ? "password" : "normal";
        maxLength = entry->maxLength();
        prompt = box->findChild<QLabel*>("prompt")->text();
        ok = box->findChild<QPushButton*>("ok")->text();
        cancel = box->findChild<QPushButton*>("cancel")->text();
        entry->clear();
        QTest::keyClicks(entry, "472");
        QTest::keyClick(entry, Qt::Key_Return);  // the default button
    });
    // kInputHidden gives a password-echo entry of at most 16 characters, and a true return writes
    // the typed text into text. The former "keep" was cleared inside the box before typing.
    EXPECT_TRUE(input_box(nullptr, "Password...", "PleaseEnterThePassword", kInputHidden, &text));
    EXPECT_EQ(text, "472");
    EXPECT_EQ(echo, "password");
    EXPECT_EQ(maxLength, 16);
    EXPECT_EQ(prompt, "PleaseEnterThePassword");
    EXPECT_EQ(ok, "确认");
    EXPECT_EQ(cancel, "取消");

    // Cancel, and in the next step a plain close, each return false and leave text as it was. This
    // holds with and without kInputHidden.
    when_box_shows([](QDialog* box) { box->findChild<QPushButton*>("cancel")->click(); });
    EXPECT_FALSE(input_box(nullptr, "c", "p", kInputHidden, &text));
    EXPECT_EQ(text, "472");
    when_box_shows([](QDialog* box) { box->close(); });
    EXPECT_FALSE(input_box(nullptr, "c", "p", 0, &text));
    EXPECT_EQ(text, "472");
}

TEST(InputBox, AddressMaskAndDigitsOnly) {
    language_path().clear();
    QString address;
    when_box_shows([](QDialog* box) {
        auto* entry = box->findChild<QLineEdit*>("entry");
        // Twelve digits fill the four groups of three exactly, and the mask supplies the dots.
        // That gives 192.168.001.005.
        QTest::keyClicks(entry, "192168001005");
        box->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(input_box(nullptr, "c", "p", kInputAddress | kInputHidden, &address));
    EXPECT_EQ(address, "192.168.001.005");

    // Short groups: a typed dot moves on to the next group, and the text comes
    // back as the mask shows it; such an address is complete input.
    bool acceptable = false;
    when_box_shows([&acceptable](QDialog* box) {
        auto* entry = box->findChild<QLineEdit*>("entry");
        // A typed dot ends a group early. The unused places of each group come back as spaces, so
        // "10" becomes "10 " and "0" becomes "0  ".
        QTest::keyClicks(entry, "10.0.0.1");
        acceptable = entry->hasAcceptableInput();
        box->findChild<QPushButton*>("ok")->click();
    });
    QString shortAddress;
    EXPECT_TRUE(input_box(nullptr, "c", "p", kInputAddress, &shortAddress));
    EXPECT_EQ(shortAddress.toStdString(), "10 .0  .0  .1  ");
    EXPECT_TRUE(acceptable);

    QString digits;
    when_box_shows([](QDialog* box) {
        auto* entry = box->findChild<QLineEdit*>("entry");
        // The letters are refused as they are typed, so only 1, 2, 3 and 4 reach the entry.
        QTest::keyClicks(entry, "12ab34");
        box->findChild<QPushButton*>("ok")->click();
    });
    EXPECT_TRUE(input_box(nullptr, "c", "p", kInputDigits, &digits));
    EXPECT_EQ(digits, "1234");
}

// With a language file set, its [Message] keys replace the built-in texts: Ok gives Yes, and the
// title key "Password..." gives Code. Cancel, which the file lacks, shows as Cancel rather than
// the built-in Chinese text.
TEST(InputBox, TextsFromTheLanguageFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath("en.ini");
    // The file uses CRLF line ends, as the program's own ini files do.
    ASSERT_TRUE(writeFile(file, "[Message]\r\nOk=Yes\r\nPassword...=Code\r\n"));
    language_path() = file;
    QString title, prompt, ok, cancel;
    when_box_shows([&](QDialog* box) {
        title = box->windowTitle();
        prompt = box->findChild<QLabel*>("prompt")->text();
        ok = box->findChild<QPushButton*>("ok")->text();
        cancel = box->findChild<QPushButton*>("cancel")->text();
        box->reject();
    });
    QString text;
    EXPECT_FALSE(input_box(nullptr, "Password...", "PleaseEnterThePassword", kInputHidden, &text));
    EXPECT_EQ(title, "Code");
    EXPECT_EQ(prompt, "PleaseEnterThePassword");  // key absent: the text itself
    EXPECT_EQ(ok, "Yes");
    EXPECT_EQ(cancel, "Cancel");
    // The path is cleared because QTemporaryDir deletes the file when the test ends, and later
    // tests must not point at it.
    language_path().clear();
}

// The tests' program records a version as the editor does.
extern "C" __attribute__((used)) const char workspace_tests_version[] = "FILEVERSION\x01=2.13.0.77\x02";

// The version lies megabytes into the program file: it is read as the box
// is first shown, not when the box is made at start.
TEST_F(WorkspaceTest, AboutBoxShowsTheConfiguredTitleAndTheVersionOnceShown) {
    // The configured title shows before the box is ever shown, while lbl_ver keeps "Ver 1.0" until
    // show() reads the recorded version.
    write_config("[setting]\r\ntitle=Screens 2026\r\n");
    TForm11 about;
    EXPECT_EQ(about.windowTitle(), "关于");
    EXPECT_EQ(control<QLabel>(&about, "lbl_about")->text(), "Screens 2026");
    EXPECT_EQ(control<QLabel>(&about, "lbl_ver")->text(), "Ver 1.0");
    EXPECT_TRUE(control<QTextEdit>(&about, "redt_about")->isHidden());
    about.show();
    EXPECT_EQ(control<QLabel>(&about, "lbl_ver")->text(), "2.13.0.77");
}
