// The operator's own text is never locked away, in the program as it runs
// (its windows, the screen tree, the panel, the text editor and the region
// previews wired as at start): a subtitle pasted at exactly what a region
// sends, one typed past it, and one typed up to what the program opens
// (where typing stops, told why), come back whole and take typing; a document
// at exactly its limit and one past it open in the editor and can be
// shortened; a reopened project shows every file's page count before any
// row is clicked; and every key typed is in the file at once wherever the
// typing ends (the focus moving, a close, another region, a stop signal).
#include <QApplication>
#include <QLineEdit>
#include <QClipboard>
#include <QFile>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <csignal>

#include "attributes/DocEdit.h"
#include "attributes/attribute.h"
#include "fixture.h"
#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_limits.h"
#include "render/page_render.h"
#include "render/region_preview.h"
#include "render/program_file.h"
#include "test_support.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/stop_signals.h"

namespace {

constexpr int kWaitMs = 15000;

// `characters` of text in lines of 40 Chinese characters, a line's end
// counting one.
QString lines_of(qsizetype characters) {
    const QString line = QString(40, QChar(u'字')) + QLatin1Char('\n');
    QString text = line.repeated(characters / line.size() + 1);
    text.truncate(characters);
    return text;
}

class OperatorText : public InstalledProgram {
protected:
    std::unique_ptr<render::region_preview> preview_;

    void SetUp() override {
        InstalledProgram::SetUp();
        // As at start: the previews draw into the panel's grid and read its
        // subtitle editor; the text editor runs without a modal loop here.
        preview_ = std::make_unique<render::region_preview>(*static_cast<render::preview_panel*>(Form3));
        render::install_region_preview(*preview_);
        Form7->set_modal_loop(false);
        Form3->activateWindow();
    }
    void TearDown() override {
        services().draw_window_preview = nullptr;
        preview_.reset();
        InstalledProgram::TearDown();
    }

    window_struct* region() { return current_screen()->play_list->current_program->current_region; }
    QTreeWidgetItem* program_node() { return Form2->tree()->topLevelItem(0)->child(0); }
    QTreeWidgetItem* region_node() { return program_node()->child(0); }
    // The operator clicks a node of the screen tree.
    static void click_node(QTreeWidgetItem* node) {
        QTreeWidget* tree = Form2->tree();
        tree->scrollToItem(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node).center());
        ASSERT_EQ(tree->currentItem(), node);
    }
    // Clicks into a text box (its window active), the caret to its end.
    static void click_to_end(QTextEdit* box) {
        box->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box->window(), 5000));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    }
    static void paste(QTextEdit* box, const QString& text) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
    static void click(QWidget* owner, const char* button) {
        auto* b = owner->findChild<QToolButton*>(QLatin1String(button));
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    static QTextEdit* editor_box() { return Form7->findChild<QTextEdit*>(QStringLiteral("rve1")); }
    static QString saved_text(const QString& path) {
        QTextDocument doc;
        EXPECT_TRUE(richtext::loadDocumentFile(&doc, path, nullptr, richtext::kMaxOpenCharacters));
        return doc.toPlainText();
    }
    // The operator clicks into a number box of `window`.
    static void click_box(QWidget* window, const char* name) {
        auto* box = window->findChild<QAbstractSpinBox*>(QLatin1String(name));
        ASSERT_NE(box, nullptr) << name;
        QTest::mouseClick(box->findChild<QLineEdit*>(), Qt::LeftButton);
        ASSERT_EQ(QApplication::focusWidget(), box) << name;
    }
    // The system stops the program: its handler closes the main window (and
    // the dialogs open on it) once the event loop runs.
    static void stop_by_the_system() {
        ASSERT_TRUE(close_window_on_stop_signals(Form1));
        ::raise(SIGTERM);
    }
    static QString page_count_cell(int row) {
        const QTableWidgetItem* cell = Form3->findChild<QTableWidget*>(QStringLiteral("strg1"))->item(row, 5);
        return cell ? cell->text() : QString();
    }
};

TEST_F(OperatorText, ASubtitleAtItsLimitAndOnePastItComeBackWholeAndTakeTyping) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    window_struct* subtitle = region();
    const QString path = subtitle->first_file->path.str();
    auto* box = Form3->findChild<QTextEdit*>(QStringLiteral("redt_single"));
    ASSERT_NE(box, nullptr);
    const QString at_limit(richtext::kMaxSubtitleCharacters, QChar(u'字'));
    click_to_end(box);
    paste(box, at_limit);
    ASSERT_EQ(box->toPlainText(), at_limit);

    for (const QString& typed : {QString(), QStringLiteral("abc")}) {
        SCOPED_TRACE(typed.isEmpty() ? "at the limit" : "typed 3 past it");
        click_to_end(box);
        QTest::keyClicks(box, typed);
        const QString expected = at_limit + typed;
        // The operator leaves the region and comes back.
        click_node(program_node());
        click_node(region_node());
        EXPECT_EQ(saved_text(path), expected);
        EXPECT_EQ(box->toPlainText(), expected);
        EXPECT_FALSE(box->isReadOnly());
        EXPECT_EQ(subtitle->first_file->page_count, expected.size());  // the canvas shows it
        click_to_end(box);
        QTest::keyClicks(box, QStringLiteral("!"));
        EXPECT_EQ(box->toPlainText(), expected + "!");
        QTest::keyClick(box, Qt::Key_Backspace);
    }
    EXPECT_TRUE(code_notifier.boxes.isEmpty()) << code_notifier.boxes.join('\n').toStdString();
}

// Typing stops at what the program opens again, and told why: the subtitle
// typed up to there comes back whole and takes typing once shortened.
TEST_F(OperatorText, ASubtitleTypedUpToWhatTheProgramOpensComesBackWhole) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    const QString path = region()->first_file->path.str();
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor(&doc).insertText(lines_of(richtext::kMaxOpenCharacters - 1));
    ASSERT_TRUE(richtext::saveRtfFile(&doc, path));
    click_node(program_node());
    click_node(region_node());
    auto* box = Form3->findChild<QTextEdit*>(QStringLiteral("redt_single"));
    ASSERT_EQ(box->toPlainText(), doc.toPlainText());

    click_to_end(box);
    QTest::keyClicks(box, QStringLiteral("ab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !code_notifier.boxes.isEmpty(); }, kWaitMs));
    EXPECT_EQ(code_notifier.boxes, QStringList{richtext::tooMuchTextToOpen()});
    const QString expected = doc.toPlainText() + "a";
    EXPECT_EQ(box->toPlainText(), expected);
    click_node(program_node());
    click_node(region_node());
    EXPECT_EQ(saved_text(path), expected);
    EXPECT_EQ(box->toPlainText(), expected);
    EXPECT_FALSE(box->isReadOnly());
    click_to_end(box);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClicks(box, QStringLiteral("!"));
    EXPECT_EQ(box->toPlainText(), doc.toPlainText() + "!");
    EXPECT_EQ(code_notifier.boxes.size(), 1);
}

TEST_F(OperatorText, ADocumentAtItsLimitAndOnePastItOpenInTheEditorAndCanBeShortened) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    click(Form3, "sbtn_new_txt");
    ASSERT_TRUE(Form7->isVisible());
    const QString path = region()->first_file->path.str();
    const QString at_limit = lines_of(richtext::kMaxDocumentCharacters);
    click_to_end(editor_box());
    paste(editor_box(), at_limit);
    ASSERT_EQ(richtext::documentCharacters(editor_box()->document()), richtext::kMaxDocumentCharacters);
    QTest::keyClick(Form7, Qt::Key_Escape);
    ASSERT_FALSE(Form7->isVisible());
    EXPECT_EQ(saved_text(path), at_limit);

    // At the limit it opens in 编辑 and takes typing, past it as well...
    click(Form3, "sbtn_edit");
    ASSERT_TRUE(Form7->isVisible());
    EXPECT_EQ(editor_box()->toPlainText(), at_limit);
    click_to_end(editor_box());
    QTest::keyClicks(editor_box(), QStringLiteral("abc"));
    QTest::keyClick(Form7, Qt::Key_Escape);
    EXPECT_EQ(saved_text(path), at_limit + "abc");

    // ... and it is shortened there.
    click(Form3, "sbtn_edit");
    ASSERT_TRUE(Form7->isVisible());
    EXPECT_EQ(editor_box()->toPlainText(), at_limit + "abc");
    click_to_end(editor_box());
    for (int i = 0; i < 3; ++i) QTest::keyClick(editor_box(), Qt::Key_Backspace);
    QTest::keyClick(Form7, Qt::Key_Escape);
    EXPECT_EQ(saved_text(path), at_limit);
    EXPECT_GT(region()->first_file->page_count, 0);
    EXPECT_EQ(page_count_cell(0), QString::number(region()->first_file->page_count));
    EXPECT_TRUE(code_notifier.errors.isEmpty()) << code_notifier.errors.join('\n').toStdString();
    EXPECT_TRUE(code_notifier.boxes.isEmpty()) << code_notifier.boxes.join('\n').toStdString();
}

// A still picture has one page, a GIF its frames, a document the pages it is
// laid out in, a missing file -1: all shown once the project is open, the
// GIF's as soon as the picture reader has counted it; each shows its first
// page as the page shown.
TEST_F(OperatorText, AReopenedProjectShowsEveryPageCountWithoutAClickOnItsRows) {
    const QString folder = dir.path() + "/";
    QImage still(8, 8, QImage::Format_RGB32);
    still.fill(Qt::white);
    ASSERT_TRUE(still.save(folder + "still.png"));
    ASSERT_TRUE(QFile::copy(testsupport::fixture("picture/three_frames.gif"), folder + "anim.gif"));
    QTextDocument doc;
    richtext::setupDocument(&doc);
    QTextCursor(&doc).insertText(lines_of(200));
    ASSERT_TRUE(richtext::saveDocumentFile(&doc, folder + "text.rvt"));
    const QStringList files = {folder + "still.png", folder + "anim.gif", folder + "text.rvt", folder + "gone.bmp",
                               folder + "again.png"};
    ASSERT_TRUE(QFile::copy(folder + "still.png", folder + "again.png"));

    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    for (const QString& f : files) ASSERT_TRUE(add_file(current_screen(), f));
    const QString project = folder + "pages.led";
    ASSERT_TRUE(write_project_file(*current_screen(), project).ok);
    Form1->sbtn_newClick();

    open_project_command(project);
    ASSERT_EQ(region()->file_count, files.size());
    click_node(region_node());
    const file_struct& text = *region()->first_file->next->next;
    // Laid out as the preview lays it out, inside the region's border.
    QTextDocument laid_out;
    ASSERT_TRUE(richtext::loadDocumentFile(&laid_out, text.path.str()));
    const int b = render::region_border_fits(*region()) ? region()->Panel_Frame : 0;
    const int text_pages = render::text_pages(&laid_out, region()->Panel_Width - 2 * b,
                                              region()->Panel_Height - 2 * b, render::page_layout_of(text.V_Align))
                               .count();
    ASSERT_GT(text_pages, 1);
    const QStringList expected = {"1", "3", QString::number(text_pages), "-1", "1"};
    QStringList shown, stored;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown.clear();
            stored.clear();
            const file_struct* f = region()->first_file;
            for (int row = 0; row < files.size(); ++row, f = f->next) {
                shown << page_count_cell(row);
                stored << QString::number(f->page_count);
            }
            return shown == expected && stored == expected;
        },
        kWaitMs))
        << shown.join(' ').toStdString() << " / " << stored.join(' ').toStdString();
    // Each file's page column shows what its page box shows once its row is
    // clicked: the first page.
    auto* grid = Form3->findChild<QTableWidget*>(QStringLiteral("strg1"));
    auto* page_box = Form3->findChild<QSpinBox*>(QStringLiteral("ud_frame"));
    for (int row = 0; row < files.size(); ++row) {
        EXPECT_EQ(grid->item(row, 6)->text(), "1") << row;
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(grid->item(row, 1)).center());
        EXPECT_EQ(grid->item(row, 6)->text(), QString::number(page_box->value())) << row;
    }
}

// No key waits for a pause to reach the file: wherever the typing ends, the
// file holds every key at once.
TEST_F(OperatorText, EveryKeyTypedIsInTheFileWhereverTheTypingEnds) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    const QString subtitle = region()->first_file->path.str();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    click(Form3, "sbtn_new_txt");
    ASSERT_TRUE(Form7->isVisible());
    const QString document = region()->first_file->path.str();
    auto* subtitle_box = Form3->findChild<QTextEdit*>(QStringLiteral("redt_single"));
    QString in_document, in_subtitle;
    const struct {
        const char* ending;
        bool in_editor;
        std::function<void()> end;
    } endings[] = {
        {"the focus moves to the size box", true, [] { click_box(Form7, "ud_font_size"); }},
        {"the editor closes",
         true,
         [this] {
             QTest::keyClick(Form7, Qt::Key_Escape);
             ASSERT_FALSE(Form7->isVisible());
             click(Form3, "sbtn_edit");
         }},
        {"the focus moves to the stay box", false, [] { click_box(Form3, "ud_single_enter_stay"); }},
        {"another region is chosen", false, [this] { click_node(program_node()->child(1)); }},
        {"the main window closes", true, [] { Form1->close(); }},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.ending);
        QString& in_file = e.in_editor ? in_document : in_subtitle;
        const QString typed = QStringLiteral("Keys 0123456789 after %1;").arg(in_file.size());
        if (!e.in_editor) click_node(program_node()->child(0));
        QTextEdit* box = e.in_editor ? editor_box() : subtitle_box;
        click_to_end(box);
        QTest::keyClicks(box, typed);
        in_file += typed;
        e.end();
        EXPECT_EQ(saved_text(document), in_document);
        EXPECT_EQ(saved_text(subtitle), in_subtitle);
    }
}

// A stop from the system right after the last key, in the subtitle box and
// in the text editor as the program runs it (modal: the stop cancels it).
TEST_F(OperatorText, AStopSignalRightAfterTypingKeepsEveryKeyOfTheSubtitle) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_SUBTITLE));
    const QString path = region()->first_file->path.str();
    auto* box = Form3->findChild<QTextEdit*>(QStringLiteral("redt_single"));
    const QString typed = QStringLiteral("Every key 0123456789 up to the stop");
    click_to_end(box);
    QTest::keyClicks(box, typed);
    stop_by_the_system();
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, kWaitMs));
    EXPECT_EQ(saved_text(path), typed);
}

TEST_F(OperatorText, AStopSignalRightAfterTypingKeepsEveryKeyOfTheEditor) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    Form7->set_modal_loop(true);
    const QString typed = QStringLiteral("Every key 0123456789 up to the stop");
    // Typed as soon as the editor runs, the stop right after the last key;
    // should the stop not end the editor, it ends after a bounded wait.
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != Form7) return;
        watch.stop();
        click_to_end(editor_box());
        QTest::keyClicks(editor_box(), typed);
        stop_by_the_system();
    });
    watch.start();
    QTimer::singleShot(kWaitMs, Form7, [] { static_cast<QDialog*>(Form7)->done(5); });
    click(Form3, "sbtn_new_txt");
    EXPECT_EQ(Form7->result(), QDialog::Rejected);
    ASSERT_TRUE(QTest::qWaitFor([] { return !Form1->isVisible(); }, kWaitMs));
    EXPECT_EQ(saved_text(region()->first_file->path.str()), typed);
}

}  // namespace
