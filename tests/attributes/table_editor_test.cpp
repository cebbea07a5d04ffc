// The text editor's tables: inserting from the dialog, the table commands by
// their controls, the controls following the caret, border colours, and the
// spreadsheet import; each saved like typing.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>

#include "table_editor_fixture.h"

namespace {

TEST_F(TableEditor, DefaultTableIsSavedAndUndoneAsOne) {
    insert_default_table();
    EXPECT_EQ(table()->rows(), 4);
    EXPECT_EQ(table()->columns(), 3);
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(redraws, 1);  // one save and one redraw for the whole table
    QTextDocument saved;
    QTextTable* t = saved_table(&saved);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->format().property(richtext::TableBestWidth).toInt(), -90);
    rve1()->undo();
    EXPECT_EQ(table(), nullptr);

    // Cancelled: nothing.
    in_dialog = [](QDialog* d) { d->findChild<QPushButton*>(QStringLiteral("btn_cancel"))->click(); };
    action("N_table_insert")->trigger();
    EXPECT_EQ(table(), nullptr);
}

TEST_F(TableEditor, ControlsFollowTheCaret) {
    const char* commands[] = {"btn_add_top", "btn_add_bottom", "btn_add_left", "btn_add_right", "btn_del_row",
                              "btn_del_col", "btn_top",        "btn_middle",   "btn_bottom",    "cbb_table_color"};
    for (const char* name : commands) EXPECT_FALSE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_FALSE(action("N_merge")->isEnabled());
    insert_default_table();
    click_cell(1, 1);
    for (const char* name : commands) EXPECT_TRUE(control<QWidget>(name)->isEnabled()) << name;
    EXPECT_TRUE(action("N_add_top")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("btn_merge")->isEnabled());
    EXPECT_TRUE(control<QToolButton>("btn_split")->isEnabled());
    EXPECT_TRUE(control<QToolButton>("btn_top")->isChecked());  // default alignment shows as top
    select(0, 0, 2, 2);
    EXPECT_TRUE(control<QToolButton>("btn_merge")->isEnabled());
    EXPECT_TRUE(action("N_merge")->isEnabled());

    // Out of the table by a mouse release: all off again.
    QTextCursor end = rve1()->textCursor();
    end.movePosition(QTextCursor::End);
    rve1()->setTextCursor(end);
    QTest::mouseRelease(rve1()->viewport(), Qt::LeftButton, {}, QPoint(190, 300));
    EXPECT_FALSE(control<QToolButton>("btn_merge")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("btn_add_top")->isEnabled());
}

TEST_F(TableEditor, CommandsByToolButtonAndMenu) {
    insert_default_table();
    click_cell(0, 0);
    control<QToolButton>("btn_add_bottom")->click();
    EXPECT_EQ(table()->rows(), 5);
    action("N_add_right")->trigger();
    EXPECT_EQ(table()->columns(), 4);
    control<QToolButton>("btn_middle")->click();
    EXPECT_EQ(richtext::cellVAlign(table()->cellAt(0, 0)), richtext::VAlign::Middle);

    // Split by the dialog, 3 columns x 2 rows: 2 x 3 cells where the cell was.
    click_cell(1, 1);
    in_dialog = [](QDialog* d) { d->findChild<QLineEdit*>(QStringLiteral("edt_col"))->setText(QStringLiteral("3")); };
    control<QToolButton>("btn_split")->click();
    in_dialog = nullptr;
    EXPECT_EQ(table()->rows(), 6);
    EXPECT_EQ(table()->columns(), 6);
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c <= 3; ++c) EXPECT_EQ(table()->cellAt(r, c).columnSpan() * table()->cellAt(r, c).rowSpan(), 1);

    // The split-count query: text that is no count is refused with a reason.
    QString answer = QStringLiteral("abc");
    editor->ask_text = [&answer](const QString& caption, const QString&, QString* text) {
        EXPECT_EQ(caption, QStringLiteral(u"按列拆分"));
        EXPECT_EQ(*text, QStringLiteral("2"));
        *text = answer;
        return true;
    };
    ASSERT_TRUE(typing_settled(editor.get()));
    const int saves = redraws;
    action("N_split_cols")->trigger();
    EXPECT_EQ(notifier.boxes.size(), 1);
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(redraws, saves);
    EXPECT_EQ(table()->columns(), 6);

    // Every row selected: deleting rows removes the table, saved so.
    select(0, 0, table()->rows(), 1);
    action("N_del_row")->trigger();
    EXPECT_EQ(table(), nullptr);
    ASSERT_TRUE(typing_settled(editor.get()));
    QTextDocument saved;
    EXPECT_EQ(saved_table(&saved), nullptr);
}

TEST_F(TableEditor, BorderColourFromTheCheckBoxAndTheCombo) {
    insert_default_table();
    select(0, 0, 1, 2);
    control<QCheckBox>("chk_table_color")->click();
    EXPECT_EQ(richtext::cellBorderColour(table()->cellAt(0, 1)), 0u);
    EXPECT_EQ(richtext::cellBorderColour(table()->cellAt(0, 2)), 0x0000FFu);
    // A mouse release shows black as the check box.
    select(0, 0, 1, 2);
    EXPECT_TRUE(control<QCheckBox>("chk_table_color")->isChecked());

    // Green on a two-colour screen: the check box goes off, the cells green.
    auto* combo = control<QComboBox>("cbb_table_color");
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_FALSE(control<QCheckBox>("chk_table_color")->isChecked());
    EXPECT_EQ(richtext::cellBorderColour(table()->cellAt(0, 0)), 0x00FF00u);
    EXPECT_EQ(richtext::cellBorderColour(table()->cellAt(0, 1)), 0x00FF00u);
    // Red cells show the red item; blue, which the screen has not, becomes red.
    click_cell(3, 2);
    EXPECT_EQ(combo->currentIndex(), 0);
    richtext::TableCommandArgs blue;
    blue.borderColour = 0xFF0000;
    QTextCursor c = rve1()->textCursor();
    ASSERT_TRUE(richtext::runTableCommand(c, richtext::BorderColour, blue));
    click_cell(3, 2);
    EXPECT_EQ(richtext::cellBorderColour(table()->cellAt(3, 2)), 0x0000FFu);
}

TEST_F(TableEditor, ImportedSheetBecomesATableAtTheCaret) {
    rve1()->insertPlainText(QStringLiteral("前"));
    editor->choose_file = [](const QString& filter, dialog_mode, const QString&) {
        EXPECT_EQ(filter, QStringLiteral("Xls File|*.xls"));
        return file_choice{QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/records.xls"), 1};
    };
    action("N_import_xls")->trigger();
    ASSERT_TRUE(table());
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(table()->rows(), 5);
    EXPECT_EQ(table()->columns(), 3);
    EXPECT_EQ(table()->format().property(richtext::TableBestWidth).toInt(), -100);
    QTextDocument saved;
    QTextTable* t = saved_table(&saved);
    ASSERT_TRUE(t);
    QTextCursor cell(t->cellAt(0, 0).firstCursorPosition());
    cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(cell.selectedText(), QStringLiteral(u"名称"));
    cell = t->cellAt(1, 2).firstCursorPosition();
    cell.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(cell.selectedText(), QStringLiteral("2024-03-05"));
    EXPECT_TRUE(notifier.boxes.isEmpty());
}

}  // namespace
