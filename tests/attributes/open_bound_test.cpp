// The program never writes a document it then refuses to open: every road by
// which text comes into the text editor stops at what the program opens
// (richtext::kMaxOpenCharacters), typing included, and the roads from
// elsewhere (a paste, a drop, a file inserted, a sheet imported) at what a
// region sends. What stops is told, and the document, its undo steps and its
// file stay as they were.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTextBlock>

#include "platform/richtext/text_limits.h"
#include "table_editor_fixture.h"
#include "test_support.h"

namespace {

using richtext::kMaxDocumentCharacters;
using richtext::kMaxOpenCharacters;

constexpr int kWaitMs = 10000;

QString fixture_sheet(const char* name) { return QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/") + name; }

class OpenBound : public TableEditor {
protected:
    void SetUp() override {
        TableEditor::SetUp();
        editor->choose_file = [this](const QString&, dialog_mode, const QString&) { return next_choice; };
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), 5000));
    }
    file_choice next_choice;

    // The editor's document: a 4 x 3 table, then lines of text up to
    // `characters` in all, the caret at its end and the focus in the box.
    void open_document(qsizetype characters) {
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor c(&doc);
        richtext::insertNewTable(c, richtext::NewTableOptions{});
        c.movePosition(QTextCursor::End);
        const QString line = QString(60, QChar(u'字')) + QLatin1Char('\n');
        QString text = line.repeated((characters - richtext::documentCharacters(&doc)) / line.size() + 1);
        text.truncate(characters - richtext::documentCharacters(&doc));
        c.insertText(text);
        ASSERT_EQ(richtext::documentCharacters(&doc), characters);
        path = dir.path() + "/long.rvt";
        ASSERT_TRUE(richtext::saveDocumentFile(&doc, path));
        ASSERT_TRUE(add_file(screen(), path));
        ASSERT_TRUE(editor->edit_document(path, 400));
        click_into_box();
        redraws = 0;
    }
    // The operator clicks into the box (a dialog had the focus), the caret
    // then to the end.
    void click_into_box() {
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), 5000));
        QTest::mouseClick(rve1()->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_EQ(QApplication::focusWidget(), rve1());
        rve1()->moveCursor(QTextCursor::End);
    }
    qsizetype characters() { return richtext::documentCharacters(rve1()->document()); }
    // What the saved file reads back as, within what the program opens.
    QString reopened() {
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(richtext::loadDocumentFile(&doc, path, &error, kMaxOpenCharacters)) << error.toStdString();
        return doc.toPlainText();
    }
    QStringList told() { return notifier.boxes + notifier.errors; }
};

TEST_F(OpenBound, EveryRoadStopsAtWhatTheProgramOpensAndTellsWhy) {
    open_document(kMaxOpenCharacters);
    const QString picture = dir.path() + "/dot.png", text_file = dir.path() + "/word.txt";
    ASSERT_TRUE(testsupport::writeFile(picture, testsupport::encodedPicture(QSize(2, 2), Qt::red)));
    ASSERT_TRUE(testsupport::writeFile(text_file, "word"));
    const QString opens = richtext::tooMuchTextToOpen(), sends = richtext::tooMuchText(kMaxDocumentCharacters);
    const auto in_cell = [this] { click_cell(1, 1); };
    const struct {
        const char* road;
        std::function<void()> take;
        QString told;
    } roads[] = {
        {"a key", [this] { QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x")); }, opens},
        {"Enter", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }, opens},
        {"Tab in a cell", [&] { in_cell(), QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }, opens},
        {"an input method's text",
         [this] {
             QInputMethodEvent e;
             e.setCommitString(QStringLiteral(u"字"));
             QApplication::sendEvent(QApplication::focusWidget(), &e);
         },
         opens},
        {"a new table", [this] { control<QToolButton>("btn_table")->click(); }, opens},
        {"a row", [&] { in_cell(), control<QToolButton>("btn_add_bottom")->click(); }, opens},
        {"a split cell", [&] { in_cell(), control<QToolButton>("btn_split")->click(); }, opens},
        {"a line", [this] { action("N_line")->trigger(); }, opens},
        {"a picture",
         [&] {
             next_choice = {picture, 1};
             action("N_picture")->trigger();
         },
         opens},
        {"a paste",
         [] {
             QApplication::clipboard()->setText(QStringLiteral("x"));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
         },
         sends},
        {"a drop",
         [this] {
             QMimeData text;
             text.setText(QStringLiteral("x"));
             testsupport::drop_onto(rve1()->viewport(), &text, QPoint(6, 6));
         },
         sends},
        {"a file inserted",
         [&] {
             next_choice = {text_file, 3};
             control<QToolButton>("btn_open")->click();
         },
         QStringLiteral(u"读取文件出错\n") + text_file + ": " + sends},
        {"a sheet imported",
         [&] {
             next_choice = {fixture_sheet("records.xls"), 1};
             action("N_import_xls")->trigger();
         },
         sends},
    };
    const QString before = rve1()->toPlainText();
    const QByteArray file = testsupport::readFile(path);
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        notifier.boxes.clear();
        notifier.errors.clear();
        click_into_box();
        r.take();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !told().isEmpty(); }, kWaitMs));
        QTest::qWait(0);  // anything else queued is told too
        EXPECT_EQ(told(), QStringList{r.told});
        EXPECT_EQ(characters(), kMaxOpenCharacters);
        EXPECT_EQ(rve1()->toPlainText(), before);
        EXPECT_FALSE(rve1()->document()->isRedoAvailable());
        ASSERT_TRUE(typing_settled(editor.get()));
        EXPECT_EQ(testsupport::readFile(path), file);
        EXPECT_EQ(redraws, 0);
    }
    EXPECT_EQ(reopened(), before);
}

// Typed up to exactly the bound, a document is saved, opens again in the
// editor, and takes text typed in place of a selection there.
TEST_F(OpenBound, TypingStopsAtExactlyWhatOpensAgain) {
    open_document(kMaxOpenCharacters - 1);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notifier.boxes.isEmpty(); }, kWaitMs));
    EXPECT_EQ(notifier.boxes, QStringList{richtext::tooMuchTextToOpen()});
    EXPECT_EQ(characters(), kMaxOpenCharacters);
    const QString typed = rve1()->toPlainText();
    EXPECT_TRUE(typed.endsWith(QStringLiteral(u"字a")));
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(reopened(), typed);

    editor->close();
    ASSERT_TRUE(editor->edit_document(path, 400));
    EXPECT_EQ(rve1()->toPlainText(), typed);
    click_into_box();
    rve1()->moveCursor(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
    EXPECT_EQ(rve1()->toPlainText(), typed.chopped(1) + "c");
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(reopened(), typed.chopped(1) + "c");
}

// A sheet comes from elsewhere: imported once it is taken, the second time it
// would take the document past what a region sends and is refused with that;
// so is a sheet whose texts would fit but not with its cells' ends.
TEST_F(OpenBound, ASheetImportedAgainStopsAtWhatARegionSends) {
    next_choice = {fixture_sheet("forty-thousand-characters.xls"), 1};
    action("N_import_xls")->trigger();
    ASSERT_NE(table(), nullptr);
    EXPECT_EQ(table()->rows() * table()->columns(), 400);
    const qsizetype once = characters();
    EXPECT_GT(once, 40'000);
    EXPECT_TRUE(notifier.boxes.isEmpty());
    ASSERT_TRUE(typing_settled(editor.get()));
    const QString saved = reopened();

    rve1()->moveCursor(QTextCursor::End);
    action("N_import_xls")->trigger();
    EXPECT_EQ(notifier.boxes, QStringList{richtext::tooMuchText(kMaxDocumentCharacters)});
    EXPECT_EQ(characters(), once);
    EXPECT_EQ(reopened(), saved);
    rve1()->undo();
    EXPECT_EQ(table(), nullptr);
    ASSERT_TRUE(typing_settled(editor.get()));

    open_document(kMaxDocumentCharacters - 40'000);
    notifier.boxes.clear();
    action("N_import_xls")->trigger();
    EXPECT_EQ(notifier.boxes, QStringList{richtext::tooMuchText(kMaxDocumentCharacters)});
    EXPECT_EQ(characters(), kMaxDocumentCharacters - 40'000);
    EXPECT_FALSE(rve1()->document()->isRedoAvailable());
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(redraws, 0);
}

}  // namespace
