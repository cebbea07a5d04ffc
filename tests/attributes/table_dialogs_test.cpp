#include "attributes/ImportXlsForm.h"
#include "attributes/NewTableForm.h"
#include "attributes/SplitTable.h"
#include "platform/richtext/table_ops.h"

#include <QComboBox>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QFile>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTextTable>
#include <gtest/gtest.h>

#include "controls.h"
#include "model/services.h"
#include "test_support.h"
#include "workspace_doubles.h"

namespace {

using testsupport::control;

QString fixture(const char* name) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/") + name; }

TEST(NewTableDialog, DefaultsLayoutChoiceAndFlag) {
    TNewTable form;
    form.show();
    EXPECT_FALSE(form.ok_flag());
    EXPECT_EQ(control<QLineEdit>(&form, "edt_cols")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLineEdit>(&form, "edt_rows")->text(), QStringLiteral("4"));
    EXPECT_FALSE(control<QLineEdit>(&form, "edt_width")->isEnabled());
    control<QPushButton>(&form, "btn_ok")->click();
    EXPECT_TRUE(form.ok_flag());
    EXPECT_FALSE(form.isVisible());

    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTable* t = richtext::insertNewTable(cursor, form.options());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 4);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(t->format().property(richtext::TableBestWidth).toInt(), -90);

    // The operator's choices: custom size enables the size controls.
    form.show();
    EXPECT_FALSE(form.ok_flag());
    control<QRadioButton>(&form, "rb_custom_size")->click();
    EXPECT_TRUE(control<QLineEdit>(&form, "edt_width")->isEnabled());
    EXPECT_FALSE(control<QLineEdit>(&form, "edt_percent")->isEnabled());
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form, 5000));
    const std::pair<const char*, const char*> typed[] = {{"ud_width", "20"}, {"ud_height", "10"}, {"ud_cols", "999"}};
    for (const auto& [box, text] : typed) {
        control<QSpinBox>(&form, box)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    const richtext::NewTableOptions s = form.options();
    EXPECT_FALSE(s.autoPercent);
    EXPECT_EQ(s.cellWidth, 20);
    EXPECT_EQ(s.cellHeight, 10);
    EXPECT_EQ(s.columns, 255);  // beyond the box's maximum: its maximum
    control<QPushButton>(&form, "btn_cancel")->click();
    EXPECT_FALSE(form.ok_flag());
}

TEST(SplitDialog, ShowsTwoAndTwoEachTime) {
    TSplitFm form;
    form.show();
    control<QLineEdit>(&form, "edt_col")->setText(QStringLiteral("3"));
    control<QPushButton>(&form, "btn_ok")->click();
    EXPECT_TRUE(form.ok_flag());
    EXPECT_EQ(form.cols(), 3);
    EXPECT_EQ(form.rows(), 2);
    form.show();
    EXPECT_FALSE(form.ok_flag());
    EXPECT_EQ(form.cols(), 2);
    EXPECT_EQ(control<QLineEdit>(&form, "edt_col")->text(), QStringLiteral("2"));
}

// Notes whether a progress window exists while a message box is up: one
// that only hid would still show itself from its timer during the box.
class ProgressNotingNotifier : public RecordingNotifier {
public:
    bool progress_during_box = false;
    void message_box(const QString& text, const QString& caption) override {
        RecordingNotifier::message_box(text, caption);
        for (QWidget* w : QApplication::allWidgets())
            if (qobject_cast<QProgressDialog*>(w)) progress_during_box = true;
    }
};

class ImportDialog : public ::testing::Test {
protected:
    ProgressNotingNotifier notifier;
    void SetUp() override { services().notifier = &notifier; }
    void TearDown() override {
        qunsetenv("LED_XLS_READER");
        reset_services();
    }
    // The workbook is read by a child: these wait for it, within bounds far
    // beyond what a loaded machine needs.
    static bool listed(TImportXlsFrm& form) {
        return QTest::qWaitFor([&] { return control<QComboBox>(&form, "cbb_sheet")->count() > 0; }, 20'000);
    }
    static bool closed(TImportXlsFrm& form) {
        return QTest::qWaitFor([&] { return !form.isVisible(); }, 20'000);
    }
};

TEST_F(ImportDialog, FiveRecordsOfThreeFieldsBecomeAFiveByThreeTable) {
    TImportXlsFrm form;
    form.set_path(fixture("records.xls"));
    form.show();
    ASSERT_TRUE(listed(form));
    auto* sheets = control<QComboBox>(&form, "cbb_sheet");
    ASSERT_EQ(sheets->count(), 3);
    EXPECT_EQ(sheets->currentText(), QStringLiteral("记录"));
    EXPECT_EQ(control<QLineEdit>(&form, "edt_cols")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLineEdit>(&form, "edt_rows")->text(), QStringLiteral("5"));
    control<QPushButton>(&form, "btn_ok")->click();
    ASSERT_TRUE(closed(form));
    ASSERT_TRUE(form.ok_flag());
    const xls::Sheet sheet = form.take_sheet();

    QTextDocument doc;
    QTextCursor cursor(&doc);
    QTextTable* t = richtext::insertTextTable(cursor, sheet.cells, sheet.columns, -100);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->rows(), 5);
    EXPECT_EQ(t->columns(), 3);
    QTextCursor first = t->cellAt(0, 0).firstCursorPosition();
    first.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(first.selectedText(), QStringLiteral("名称"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

TEST_F(ImportDialog, RefusalsSayWhyAndInsertNothing) {
    TImportXlsFrm form;
    // An empty or too large sheet: the reason, and the dialog stays open.
    form.set_path(fixture("records.xls"));
    form.show();
    ASSERT_TRUE(listed(form));
    for (int sheet : {1, 2}) {
        control<QComboBox>(&form, "cbb_sheet")->setCurrentIndex(sheet);
        control<QPushButton>(&form, "btn_ok")->click();
        EXPECT_FALSE(form.ok_flag());
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.take_sheet().cells.empty());
    }
    ASSERT_EQ(notifier.boxes.size(), 2);
    control<QPushButton>(&form, "btn_cancel")->click();

    // A sheet whose text is beyond the limit: the reason once the child
    // has counted it, and the dialog stays open.
    notifier.boxes.clear();
    form.set_path(fixture("one-string-in-1600-cells.xls"));
    form.show();
    ASSERT_TRUE(listed(form));
    control<QPushButton>(&form, "btn_ok")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.boxes.isEmpty(); }, 20'000));
    EXPECT_TRUE(notifier.boxes[0].contains(QStringLiteral("文字太多"))) << notifier.boxes[0].toStdString();
    EXPECT_TRUE(form.isVisible());
    EXPECT_FALSE(form.ok_flag());
    EXPECT_TRUE(control<QPushButton>(&form, "btn_ok")->isEnabled());
    control<QPushButton>(&form, "btn_cancel")->click();

    // A file that cannot be read: the file and why, and the dialog closes.
    const std::pair<const char*, const char*> files[] = {
        {"damaged.xls", "工作簿已损坏或不完整"},
        {"password.xls", "文件有密码保护，无法读取"},
        {"missing.xls", "文件或文件夹不存在"},
        {"xlsx-named-xls.xls", "这是 zip 压缩文件(.xlsx 工作簿即是), 不是 Excel 97-2003 工作簿 (.xls)"},
        {"cells-outside-dimensions.xls", "工作簿已损坏或不完整"},
        {"slow-date-cells.xls", "工作簿已损坏或不完整"},
    };
    for (const auto& [name, text] : files) {
        notifier.boxes.clear();
        form.set_path(fixture(name));
        form.show();
        EXPECT_TRUE(closed(form)) << name;
        ASSERT_EQ(notifier.boxes.size(), 1) << name;
        EXPECT_EQ(notifier.boxes[0], fixture(name) + QStringLiteral(": ") + QString::fromUtf8(text));
        EXPECT_EQ(control<QComboBox>(&form, "cbb_sheet")->count(), 0);
        control<QPushButton>(&form, "btn_ok")->click();
        EXPECT_FALSE(form.ok_flag());
    }
}

// A child that does not answer: the window goes on, its progress shows a
// cancel that ends the child, and the time limit refuses the file. On show
// the dialog then closes; on OK it stays open for another choice.
TEST_F(ImportDialog, ALastingReadShowsProgressAndCanBeCancelled) {
    QTemporaryDir dir;
    // The listing comes from the real reader; a "hang" file never ends.
    const QString reader = testsupport::writeScript(
        dir.filePath(QStringLiteral("reader")),
        "case \"$(readlink /proc/$$/fd/0)\" in *hang*) exec sleep 60;; esac\n[ $# -eq 2 ] && exec sleep 60\nexec '" +
            QFile::encodeName(QCoreApplication::applicationDirPath()) + "/xls_reader' \"$@\"");
    ASSERT_FALSE(reader.isEmpty());
    qputenv("LED_XLS_READER", QFile::encodeName(reader));
    QFile::copy(fixture("records.xls"), dir.filePath(QStringLiteral("hang.xls")));

    struct Case {
        const char* file;
        bool on_ok;   // the read that lasts is the sheet's, not the listing's
        bool cancel;  // else the time limit ends it
    };
    for (const Case& c : {Case{"hang.xls", false, true}, Case{"hang.xls", false, false},
                          Case{"records.xls", true, true}, Case{"records.xls", true, false}}) {
        SCOPED_TRACE(std::string(c.file) + (c.on_ok ? " on OK" : " on show") + (c.cancel ? ", cancelled" : ""));
        notifier.boxes.clear();
        TImportXlsFrm form;
        // Only the read that never ends is given a short limit; the real
        // listing before it has the program's own.
        const int limit = c.cancel ? 60'000 : 300;
        if (!c.on_ok) form.set_time_limit(limit);
        const QString path =
            c.file == std::string("hang.xls") ? dir.filePath(QStringLiteral("hang.xls")) : fixture(c.file);
        form.set_path(path);
        form.show();  // returns at once
        if (c.on_ok) {
            ASSERT_TRUE(listed(form));
            form.set_time_limit(limit);
            control<QPushButton>(&form, "btn_ok")->click();
        }
        EXPECT_FALSE(control<QPushButton>(&form, "btn_ok")->isEnabled());
        if (c.cancel) {
            QProgressDialog* progress = nullptr;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return (progress = form.findChild<QProgressDialog*>()) && progress->isVisible(); }, 20'000));
            QPushButton* cancel = progress->findChild<QPushButton*>();
            ASSERT_TRUE(cancel);
            EXPECT_EQ(cancel->text(), QStringLiteral("取消"));
            QTest::mouseClick(cancel, Qt::LeftButton);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !form.isVisible() || control<QPushButton>(&form, "btn_ok")->isEnabled(); },
                                    20'000));
        EXPECT_EQ(form.isVisible(), c.on_ok);
        EXPECT_FALSE(form.ok_flag());
        EXPECT_EQ(notifier.boxes,
                  c.cancel ? QStringList()
                           : QStringList{path + QStringLiteral(": 工作簿读取程序无法读完此文件, 文件可能已损坏")});
        form.close();
    }
}

// A read that ends before its progress is due: no progress window is left
// to show itself during the message that follows.
TEST_F(ImportDialog, ProgressNeverShowsAfterTheReadHasEnded) {
    QTemporaryDir dir;
    const QString reader = testsupport::writeScript(dir.filePath(QStringLiteral("reader")), "exit 3");
    ASSERT_FALSE(reader.isEmpty());
    qputenv("LED_XLS_READER", QFile::encodeName(reader));
    TImportXlsFrm form;
    form.set_path(fixture("records.xls"));
    form.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.boxes.isEmpty(); }, 20'000));
    EXPECT_FALSE(notifier.progress_during_box);
}

}  // namespace
