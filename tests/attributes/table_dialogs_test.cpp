#include "attributes/ImportXlsForm.h"
#include "attributes/NewTableForm.h"
#include "attributes/SplitTable.h"
#include "platform/richtext/table_ops.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include "controls.h"
#include "model/services.h"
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
    control<QLineEdit>(&form, "edt_width")->setText(QStringLiteral("20"));
    control<QLineEdit>(&form, "edt_height")->setText(QStringLiteral("10"));
    control<QLineEdit>(&form, "edt_cols")->setText(QStringLiteral("999"));  // beyond the up-down: not taken
    const richtext::NewTableOptions s = form.options();
    EXPECT_FALSE(s.autoPercent);
    EXPECT_EQ(s.cellWidth, 20);
    EXPECT_EQ(s.cellHeight, 10);
    EXPECT_EQ(s.columns, 3);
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

class ImportDialog : public ::testing::Test {
protected:
    RecordingNotifier notifier;
    void SetUp() override { services().notifier = &notifier; }
    void TearDown() override { reset_services(); }
};

TEST_F(ImportDialog, FiveRecordsOfThreeFieldsBecomeAFiveByThreeTable) {
    TImportXlsFrm form;
    form.set_path(fixture("records.xls"));
    form.show();
    auto* sheets = control<QComboBox>(&form, "cbb_sheet");
    ASSERT_EQ(sheets->count(), 3);
    EXPECT_EQ(sheets->currentText(), QStringLiteral("记录"));
    EXPECT_EQ(control<QLineEdit>(&form, "edt_cols")->text(), QStringLiteral("3"));
    EXPECT_EQ(control<QLineEdit>(&form, "edt_rows")->text(), QStringLiteral("5"));
    control<QPushButton>(&form, "btn_ok")->click();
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
    for (int sheet : {1, 2}) {
        control<QComboBox>(&form, "cbb_sheet")->setCurrentIndex(sheet);
        control<QPushButton>(&form, "btn_ok")->click();
        EXPECT_FALSE(form.ok_flag());
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(form.take_sheet().cells.empty());
    }
    ASSERT_EQ(notifier.boxes.size(), 2);
    control<QPushButton>(&form, "btn_cancel")->click();

    // A file that cannot be read: "文件格式错误" and the dialog closes.
    for (const char* name : {"damaged.xls", "password.xls", "missing.xls"}) {
        notifier.boxes.clear();
        form.set_path(fixture(name));
        form.show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(form.isVisible()) << name;
        ASSERT_EQ(notifier.boxes.size(), 1) << name;
        EXPECT_EQ(control<QComboBox>(&form, "cbb_sheet")->count(), 0);
        control<QPushButton>(&form, "btn_ok")->click();
        EXPECT_FALSE(form.ok_flag());
    }
}

}  // namespace
