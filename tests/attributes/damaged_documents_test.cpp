// Files that come in damaged or as long as their format allows, through the
// text editor: an RTF cut short opens and is inserted as far as it goes, and
// the operator is told once each time, with the file's name; a sheet whose
// cell holds the 32,767 characters a cell can hold comes in whole.
#include <QApplication>

#include "platform/file_failure.h"
#include "platform/richtext/text_limits.h"
#include "table_editor_fixture.h"
#include "test_support.h"

namespace {

constexpr int kWaitMs = 20'000;

class DamagedDocuments : public TableEditor {
protected:
    void SetUp() override {
        TableEditor::SetUp();
        editor->choose_file = [this](const QString&, dialog_mode, const QString&) { return next_choice; };
    }
    file_choice next_choice;
    QStringList told() { return notifier.boxes + notifier.errors; }
};

TEST_F(DamagedDocuments, AnRtfCutShortIsReadAsFarAsItGoesAndToldOnceEachTime) {
    const QByteArray whole = testsupport::readFile(testsupport::fixture("richtext/lo_mixed.rtf"));
    const QString cut = dir.path() + "/cut.rtf";
    ASSERT_TRUE(testsupport::writeFile(cut, whole.left(3000)));
    const QString line = plat::failure_text(cut, plat::kRtfCutShort);

    // Opened as the region's document: what it holds up to the cut.
    ASSERT_TRUE(add_file(screen(), cut));
    notifier.boxes.clear();
    ASSERT_TRUE(editor->edit_document(cut, 400));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !told().isEmpty(); }, kWaitMs));
    EXPECT_EQ(told(), QStringList{line}) << told().join(u'\n').toStdString();
    EXPECT_TRUE(rve1()->toPlainText().startsWith(QStringLiteral("欢迎光临")));
    const qsizetype opened = richtext::documentCharacters(rve1()->document());

    // Inserted by 打开: in, and told once more.
    rve1()->moveCursor(QTextCursor::End);
    next_choice = {cut, 2};
    control<QToolButton>("btn_open")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return told().size() == 2; }, kWaitMs));
    EXPECT_EQ(told(), QStringList({line, line}));
    EXPECT_GT(richtext::documentCharacters(rve1()->document()), opened);
}

TEST_F(DamagedDocuments, ASheetWithACellOfTheMostCharactersComesInWhole) {
    next_choice = {QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/xls/cells-of-32767-characters.xls"), 1};
    action("N_import_xls")->trigger();
    ASSERT_NE(table(), nullptr);
    EXPECT_TRUE(told().isEmpty()) << told().join(u'\n').toStdString();
    const QTextTableCell cell = table()->cellAt(0, 0);
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    EXPECT_EQ(c.selectedText(), QStringLiteral("abcdefghij").repeated(4000).left(32767));
    EXPECT_LE(richtext::documentCharacters(rve1()->document()), richtext::kMaxDocumentCharacters);
}

}  // namespace
