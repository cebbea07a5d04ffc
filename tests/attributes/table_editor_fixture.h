#pragma once
// The text editor on a document of its own (t.rvt, the region's file), with
// the table dialogs and the spreadsheet import answered as the operator
// would, and helpers that act in the editor's table as the operator does.
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QToolButton>
#include <functional>
#include <memory>

#include "attributes/DocEdit.h"
#include "attributes/ImportXlsForm.h"
#include "attributes/NewTableForm.h"
#include "attributes/SplitTable.h"
#include "controls.h"
#include "fixture.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/table_ops.h"

class TableEditor : public PanelTest {
protected:
    std::unique_ptr<TForm7> editor;
    std::unique_ptr<TNewTable> new_table;
    std::unique_ptr<TSplitFm> split;
    std::unique_ptr<TImportXlsFrm> import;
    QString path;
    // What the operator does in each dialog before it closes (OK by default).
    std::function<void(QDialog*)> in_dialog;

    void SetUp() override {
        PanelTest::SetUp();
        new_table = std::make_unique<TNewTable>();
        split = std::make_unique<TSplitFm>();
        import = std::make_unique<TImportXlsFrm>();
        NewTable = new_table.get();
        SplitFm = split.get();
        ImportXlsFrm = import.get();
        editor = std::make_unique<TForm7>();
        editor->set_modal_loop(false);
        editor->set_colour_lists({QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"黄")});
        // As the modal loop would: the dialog is shown, used and closed. The
        // import dialog reads its file by a child meanwhile, hence the waits.
        editor->run_dialog = [this](QDialog* d) {
            d->show();
            auto* ok = d->findChild<QPushButton*>(QStringLiteral("btn_ok"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return ok->isEnabled() || !d->isVisible(); }, 20'000));
            if (in_dialog) in_dialog(d);
            if (d->isVisible()) ok->click();
            EXPECT_TRUE(QTest::qWaitFor([&] { return !d->isVisible(); }, 20'000));
        };
        path = dir.path() + "/t.rvt";
        QTextDocument doc;
        richtext::setupDocument(&doc);
        ASSERT_TRUE(richtext::saveDocumentFile(&doc, path));
        ASSERT_TRUE(add_file(screen(), path));
        ASSERT_TRUE(editor->edit_document(path, 200));
    }
    void TearDown() override {
        editor.reset();
        NewTable = nullptr;
        SplitFm = nullptr;
        ImportXlsFrm = nullptr;
        PanelTest::TearDown();
    }
    template <typename T> T* control(const char* name) { return testsupport::control<T>(editor.get(), name); }
    QTextEdit* rve1() { return control<QTextEdit>("rve1"); }
    QAction* action(const char* name) { return control<QAction>(name); }
    QTextTable* table() {
        for (QTextFrame* f : rve1()->document()->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) return t;
        return nullptr;
    }
    QTextTable* saved_table(QTextDocument* doc) {
        EXPECT_TRUE(richtext::loadDocumentFile(doc, path));
        for (QTextFrame* f : doc->rootFrame()->childFrames())
            if (auto* t = qobject_cast<QTextTable*>(f)) return t;
        return nullptr;
    }
    // The operator clicks into a cell.
    void click_cell(int row, int column) {
        rve1()->setTextCursor(table()->cellAt(row, column).firstCursorPosition());
        editor->rve1RVMouseUp();
    }
    void select(int row, int column, int rows, int columns) {
        QTextCursor c = rve1()->textCursor();
        richtext::selectCells(c, table(), richtext::CellRange{row, column, rows, columns});
        rve1()->setTextCursor(c);
        editor->rve1RVMouseUp();
    }
    void insert_default_table() {
        control<QToolButton>("btn_table")->click();
        ASSERT_NE(table(), nullptr);
    }
};
