// The text editor: saving on the operator's edits only, save as, the
// formatting controls and what they follow, inserting files and pictures.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <QAction>
#include <QTextBlock>

#include <cerrno>
#include <cstring>
#include <optional>
#include <set>
#include <sys/stat.h>

#include "attributes/DocEdit.h"
#include "fixture.h"
#include "genuine_deflated.h"
#include "platform/file_names.h"
#include "platform/keystate.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/text_limits.h"
#include "render/region_preview.h"
#include "test_support.h"

namespace {

QByteArray bytes_of(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class TextEditor : public PanelTest {
protected:
    std::unique_ptr<TForm7> editor;
    file_choice next_choice;

    void SetUp() override {
        PanelTest::SetUp();
        editor = std::make_unique<TForm7>();
        editor->set_modal_loop(false);
        editor->choose_file = [this](const QString&, dialog_mode, const QString&) { return next_choice; };
        editor->set_colour_lists({QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"黄")});
    }
    void TearDown() override {
        editor.reset();
        PanelTest::TearDown();
    }
    QTextEdit* rve1() { return editor->findChild<QTextEdit*>("rve1"); }
    template <typename T> T* control(const char* name) {
        T* w = editor->findChild<T*>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A document with the text at `name` in the test folder, the region's current file.
    QString make_document(const QString& name, const QString& text) {
        QTextDocument doc;
        richtext::setupDocument(&doc);
        QTextCursor(&doc).insertText(text);
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(richtext::saveDocumentFile(&doc, path));
        EXPECT_TRUE(add_file(screen(), path));
        return path;
    }
    QString reread(const QString& path) {
        QTextDocument doc;
        EXPECT_TRUE(richtext::loadDocumentFile(&doc, path));
        return doc.toPlainText();
    }
    // The editor as the operator's active window (keys go where the focus is).
    bool activate() {
        editor->activateWindow();
        return QTest::qWaitForWindowActive(editor.get(), 5000);
    }
    // Keys as typed: each goes to the widget that has the focus at that moment.
    void type_keys(const QList<Qt::Key>& keys) {
        for (Qt::Key k : keys) {
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            QTest::keyClick(focus, k);
        }
    }
    // While the pictures are read, a timer fires and a key typed reaches the
    // box; then the reads end.
    void typed_while_reading() {
        ASSERT_TRUE(editor->reading_pictures());
        bool fired = false, reading_then = false;
        QTimer::singleShot(0, editor.get(), [&] {
            fired = true;
            reading_then = editor->reading_pictures();
            QTest::keyClick(rve1(), Qt::Key_X);
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return fired; }, 10000));
        EXPECT_TRUE(reading_then);
        EXPECT_TRUE(rve1()->toPlainText().startsWith(QLatin1Char('x'))) << rve1()->toPlainText().toStdString();
        ASSERT_TRUE(testsupport::waitUntil([&] { return !editor->reading_pictures(); }));
    }
    // The operator clicks into a text box and selects what it holds, or tabs
    // to a list.
    void focus_box(QWidget* box) {
        if (!qobject_cast<QLineEdit*>(box)) return box->setFocus(Qt::TabFocusReason);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    }
};

// Keys typed one after another cost no save and no drawing: once the typing
// pauses the file is saved and the region drawn, once for them all.
TEST_F(TextEditor, TypingIsSavedAndDrawnOnceItPauses) {
    const QString path = make_document("a.rvt", "");
    const QByteArray untyped = bytes_of(path);
    ASSERT_TRUE(editor->edit_document(path, 117));
    EXPECT_EQ(redraws, 0);
    EXPECT_FALSE(editor->doc_changed());
    QTest::keyClicks(rve1(), "xyz");
    EXPECT_TRUE(editor->doc_changed());
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(bytes_of(path), untyped);
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(bytes_of(path), richtext::saveRvt(rve1()->document()));
    EXPECT_EQ(reread(path), "xyz");
    QTextDocument doc;
    ASSERT_TRUE(richtext::loadDocumentFile(&doc, path));
    const auto chars = richtext::characterWalk(&doc, 0);
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(chars[0].colour, 0x0000FFu);  // typed as "Normal text", red
    EXPECT_EQ(chars[0].size, 12);
}

// A document of many pictures opens at once: its pictures are read while
// the editor answers (a timer fires, a key typed reaches the box), then each
// shows, and nothing is said.
TEST_F(TextEditor, ADocumentOfManyPicturesIsReadWhileTheEditorAnswers) {
    richtext::forgetPictureReads();
    std::vector<QByteArray> pictures;
    QByteArray rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < 24; ++i) {
        pictures.push_back(testsupport::encodedPicture(QSize(1600, 1200), QColor(i * 10, 50, 100), "JPEG"));
        rtf += "{\\pict\\jpegblip\\picw1600\\pich1200 " + pictures.back().toHex() + "}";
    }
    const QString path = dir.path() + "/many.rtf";
    ASSERT_TRUE(testsupport::writeFile(path, rtf + "\\par}"));
    ASSERT_TRUE(add_file(screen(), path));
    ASSERT_TRUE(editor->edit_document(path, 400));
    typed_while_reading();
    for (const QByteArray& p : pictures)
        EXPECT_EQ(richtext::pictureImage(rve1()->document(), richtext::pictureName(p)).size(), QSize(1600, 1200));
    QCoreApplication::processEvents();
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

// Each file read into the editor names the pictures of its own it could
// not read, once, by their places in it: those left out as it is read in
// and those that fail when read; a file inserted with 打开 names its own,
// not the document's again.
TEST_F(TextEditor, EachFileReadInNamesItsOwnUnreadablePicturesOnce) {
    richtext::forgetPictureReads();
    QByteArray damaged = testsupport::encodedPicture(QSize(64, 64), Qt::green);
    const qsizetype rows = damaged.indexOf("IDAT") + 4;
    for (qsizetype i = rows; i < rows + 12; ++i) damaged[i] = char(0xFF);
    const auto rtf = [](const std::vector<QByteArray>& pictures) {
        QByteArray out = "{\\rtf1\\ansi ";
        for (const QByteArray& p : pictures) out += "{\\pict\\pngblip " + p.toHex() + "}";
        return out + "\\par}";
    };
    const QByteArray good = testsupport::encodedPicture(QSize(8, 8), Qt::blue);
    const QString a = dir.path() + "/a.rtf", b = dir.path() + "/b.rtf";
    ASSERT_TRUE(testsupport::writeFile(a, rtf({good, good, damaged})));
    ASSERT_TRUE(testsupport::writeFile(b, rtf({damaged, testsupport::blankPng(QSize(20000, 100))})));
    ASSERT_TRUE(add_file(screen(), a));
    ASSERT_TRUE(editor->edit_document(a, 400));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.boxes.isEmpty(); }));
    EXPECT_EQ(notifier.boxes, QStringList{a + QStringLiteral(u" 中的第 3 张图片: 图片已损坏,其数据无法解码")});
    notifier.boxes.clear();
    next_choice = {b, 2};
    control<QToolButton>("btn_open")->click();
    ASSERT_TRUE(testsupport::waitUntil([&] { return !notifier.boxes.isEmpty(); }));
    EXPECT_EQ(notifier.boxes,
              QStringList{b + QStringLiteral(u" 中的第 1 张图片: 图片已损坏,其数据无法解码\n") + b +
                          QStringLiteral(u" 中的第 2 张图片: 它有 20000 x 100 像素，超过了文档中的图片可有"
                                         u"的大小（每边 16384 像素，共 67108864 像素）")});
}

// TIFF, icon and PBM family pictures come in unread, laid out at the size
// their own headers give (a TIFF's first page, an icon's PNG picture,
// whatever its entry says), and are read while the editor answers.
TEST_F(TextEditor, TiffIconAndPbmPicturesAreSizedFromTheirHeadersAndReadWhileTheEditorAnswers) {
    richtext::forgetPictureReads();
    const QImage photo = genuine::photo(1600, 1200);
    const auto rows = [](int w, int h) {
        return [w, h](int y, uchar* row) { genuine::photo_row(y, w, h, 3, false, false, 0, row); };
    };
    const std::vector<std::pair<QByteArray, QSize>> pictures = {
        {genuine::tiff({{1600, 1200, 3, 8, rows(1600, 1200)}, {40, 30, 3, 8, rows(40, 30)}}), QSize(1600, 1200)},
        {genuine::icon({{QSize(512, 512), genuine::written(genuine::photo(512, 512), "png")}}), QSize(512, 512)},
        {genuine::written(photo.convertToFormat(QImage::Format_Mono), "pbm"), QSize(1600, 1200)},
        {genuine::written(photo.convertToFormat(QImage::Format_Grayscale8), "pgm"), QSize(1600, 1200)},
        {genuine::written(photo, "ppm"), QSize(1600, 1200)},
    };
    QTextDocument doc;
    QTextCursor cursor(&doc);
    for (const auto& [bytes, size] : pictures) {
        QTextImageFormat f;
        f.setName(richtext::addPendingPicture(&doc, bytes, size));
        cursor.insertImage(f);
    }
    const QString path = dir.path() + "/scans.rvt";
    ASSERT_TRUE(richtext::saveRvtFile(&doc, path));
    ASSERT_TRUE(add_file(screen(), path));
    ASSERT_TRUE(editor->edit_document(path, 400));
    for (const auto& [bytes, size] : pictures) {
        EXPECT_EQ(richtext::pictureNaturalSize(rve1()->document(), richtext::pictureName(bytes)), size);
        EXPECT_TRUE(richtext::pictureImage(rve1()->document(), richtext::pictureName(bytes)).isNull());
    }
    typed_while_reading();
    for (const auto& [bytes, size] : pictures)
        EXPECT_EQ(richtext::pictureImage(rve1()->document(), richtext::pictureName(bytes)).size(), size);
    QCoreApplication::processEvents();
    EXPECT_TRUE(notifier.boxes.isEmpty());
    EXPECT_TRUE(notifier.errors.isEmpty());
}

TEST_F(TextEditor, LoadingAndClearingSaveNothing) {
    const QString a = make_document("a.rvt", "first");
    const QString b = make_document("b.rtf", "second");
    const QByteArray a_bytes = bytes_of(a), b_bytes = bytes_of(b);
    ASSERT_TRUE(editor->edit_document(a, 100));
    editor->close();
    ASSERT_TRUE(editor->edit_document(b, 100));
    EXPECT_EQ(bytes_of(a), a_bytes);
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_EQ(rve1()->toPlainText(), "second");

    // Clearing is not an edit; the next keystroke writes the cleared document.
    control<QToolButton>("btn_new")->click();
    EXPECT_EQ(bytes_of(b), b_bytes);
    EXPECT_EQ(redraws, 0);
    QTest::keyClick(rve1(), Qt::Key_Y);
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(reread(b), "y");
    EXPECT_EQ(bytes_of(a), a_bytes);
}

TEST_F(TextEditor, PreviewOfATextFileLeavesTheOpenDocumentAlone) {
    const QString a = make_document("a.rvt", "mine");
    ASSERT_TRUE(editor->edit_document(a, 100));
    QTest::keyClick(rve1(), Qt::Key_End);
    QTest::keyClick(rve1(), Qt::Key_S);
    const QByteArray a_bytes = bytes_of(a);
    QFile txt(dir.path() + "/plain.txt");
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("converted text");
    txt.close();
    ASSERT_TRUE(add_file(screen(), txt.fileName()));
    render::region_preview preview(*panel);
    render::install_region_preview(preview);
    draw_window_preview(region());
    EXPECT_EQ(rve1()->toPlainText(), "mines");
    EXPECT_EQ(bytes_of(a), a_bytes);
    EXPECT_EQ(region()->current_file->page_count, 1);
    services().draw_window_preview = nullptr;
}

// A failed save is logged and shown once (not at every key) until a save of
// the file succeeds again.
TEST_F(TextEditor, FailedSaveIsToldOnceAndSavedAgainOnClose) {
    QDir().mkpath(dir.path() + "/sub");
    QTextDocument empty;
    const QString path = dir.path() + "/sub/c.rvt";
    ASSERT_TRUE(richtext::saveDocumentFile(&empty, path));
    ASSERT_TRUE(add_file(screen(), path));
    ASSERT_TRUE(editor->edit_document(path, 100));
    const QString reason = QStringLiteral(u"文件或文件夹不存在");
    for (const int round : {1, 2}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QDir(dir.path() + "/sub").removeRecursively());
        log.lines.clear();
        QTest::keyClicks(rve1(), "zz");
        ASSERT_TRUE(typing_settled(editor.get()));
        ASSERT_EQ(log.lines.size(), 1);
        EXPECT_EQ(log.lines.last().colour, LOG_RED);
        ASSERT_EQ(notifier.boxes.size(), round);
        EXPECT_TRUE(notifier.boxes.last().contains(path)) << notifier.boxes.last().toStdString();
        EXPECT_TRUE(notifier.boxes.last().contains(reason)) << notifier.boxes.last().toStdString();
        EXPECT_TRUE(editor->doc_changed());
        QDir().mkpath(dir.path() + "/sub");
        if (round == 1) {
            QTest::keyClick(rve1(), Qt::Key_Z);  // saved again
            ASSERT_TRUE(typing_settled(editor.get()));
        }
    }
    QTest::keyClick(editor.get(), Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(reread(path), "zzzzz");
    EXPECT_EQ(notifier.boxes.size(), 2);
}

TEST_F(TextEditor, SaveAsAppendsTheExtensionAndMovesTheFileNode) {
    const QString path = make_document("a.rvt", "text");
    ASSERT_TRUE(editor->edit_document(path, 100));
    int reloads = 0;
    QObject::connect(editor.get(), &TForm7::file_node_changed, [&] { ++reloads; });
    const struct {
        const char* chosen;
        const char* stored;
    } cases[] = {{"notes", "notes.rvt"}, {"notes.RVT", "notes.RVT.rvt"}, {"more.rvt", "more.rvt"}};
    for (const auto& c : cases) {
        next_choice = {dir.path() + "/" + c.chosen, 1};
        control<QToolButton>("btn_save")->click();
        const QString stored = dir.path() + "/" + c.stored;
        EXPECT_EQ(reread(stored), "text") << c.chosen;
        EXPECT_EQ(region()->current_file->path.str(), stored);
        EXPECT_EQ(editor->document_path(), stored);
    }
    EXPECT_EQ(reloads, 3);

    // A name the file node cannot hold: nothing is written or moved.
    next_choice = {dir.path() + "/" + QString(250, 'n'), 1};
    control<QToolButton>("btn_save")->click();
    EXPECT_EQ(notifier.boxes, QStringList{QStringLiteral(u"文件路径过长!")});
    // A save that fails: the same.
    next_choice = {dir.path() + "/no/such/folder/x", 1};
    control<QToolButton>("btn_save")->click();
    EXPECT_EQ(notifier.boxes.size(), 2);
    EXPECT_EQ(log.lines.last().colour, LOG_RED);
    EXPECT_EQ(editor->document_path(), dir.path() + "/more.rvt");
    EXPECT_EQ(region()->current_file->path.str(), dir.path() + "/more.rvt");
    EXPECT_EQ(reloads, 3);
}

TEST_F(TextEditor, FontSizeIsCorrectedIntoItsRange) {
    ASSERT_TRUE(editor->edit_document(make_document("a.rvt", ""), 100));
    ASSERT_TRUE(activate());
    auto* size = control<QSpinBox>("ud_font_size");
    EXPECT_EQ(size->findChild<QLineEdit*>()->objectName(), "edt_font_size");
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"300", "256"}, {"0", "1"}, {"24", "24"}, {"abc", "24"}};
    for (const auto& c : cases) {
        size->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(size->text(), c.shown) << c.typed;
    }
    EXPECT_EQ(size->value(), 24);
    EXPECT_EQ(rve1()->currentCharFormat().fontPointSize(), 24);
    // Digits alone are no size yet.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), "9");
    EXPECT_EQ(rve1()->currentCharFormat().fontPointSize(), 24);
}

// The size box reached with Tab: the selection takes the whole typed size
// once, when Enter or Tab ends it, never a digit of it.
TEST_F(TextEditor, TheSizeBoxAppliesTheWholeTypedSizeOnce) {
    const QString path = make_document("a.rvt", "keep me");
    ASSERT_TRUE(editor->edit_document(path, 100));
    ASSERT_TRUE(activate());
    rve1()->setFocus();
    QTest::keyClick(rve1(), Qt::Key_A, Qt::ControlModifier);
    const auto sizes = [&] {
        QList<int> out;
        for (const richtext::CharInfo& c : richtext::characterWalk(rve1()->document(), 0)) out << c.size;
        return out;
    };
    const struct {
        const char* typed;
        Qt::Key end;
        int size;
    } cases[] = {{"20", Qt::Key_Return, 20}, {"300", Qt::Key_Tab, 256}, {"0", Qt::Key_Return, 1}};
    auto* box = control<QSpinBox>("ud_font_size");
    for (const auto& c : cases) {
        box->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QList<int> before = sizes();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(c.typed));
        EXPECT_EQ(sizes(), before) << c.typed;
        QTest::keyClick(QApplication::focusWidget(), c.end);
        EXPECT_EQ(box->text(), QString::number(c.size)) << c.typed;
        EXPECT_EQ(sizes(), QList<int>(7, c.size)) << c.typed;
        EXPECT_EQ(rve1()->textCursor().selectedText(), "keep me") << c.typed;
    }
}

TEST_F(TextEditor, FormatsTypedIntoTheirBoxesKeepTheSelectedText) {
    const QString path = make_document("a.rvt", "keep me");
    ASSERT_TRUE(editor->edit_document(path, 100));
    ASSERT_TRUE(activate());
    rve1()->setFocus();
    QTest::keyClick(rve1(), Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(rve1()->textCursor().selectedText(), "keep me");
    const struct {
        const char* box;
        QList<Qt::Key> keys;
    } steps[] = {
        {"ud_font_size", {Qt::Key_2, Qt::Key_0, Qt::Key_Return}},
        {"cbb_font_name", {Qt::Key_T, Qt::Key_A}},
        {"cbb_color", {Qt::Key_Down}},
    };
    for (const auto& step : steps) {
        QWidget* box = control<QWidget>(step.box);
        focus_box(box);
        ASSERT_EQ(QApplication::focusWidget(), box) << step.box;
        type_keys(step.keys);
        EXPECT_EQ(QApplication::focusWidget(), box) << step.box;
        EXPECT_EQ(rve1()->toPlainText(), "keep me") << step.box;
        EXPECT_EQ(reread(path), "keep me") << step.box;
    }
    ASSERT_TRUE(typing_settled(editor.get()));
    QTextDocument doc;
    ASSERT_TRUE(richtext::loadDocumentFile(&doc, path));
    for (const richtext::CharInfo& c : richtext::characterWalk(&doc, 0)) {
        EXPECT_EQ(c.size, 20);
        EXPECT_EQ(c.fontName, "Tahoma");
        EXPECT_EQ(c.colour, 0x00FF00u);  // the second palette item, green
    }
}

TEST_F(TextEditor, ThePageBoxReachesPagesTheDocumentGrowsInto) {
    const QString path = make_document("a.rvt", "1");
    region()->current_file->page_count = 1;
    // The preview stores the page count: here one page per line.
    services().draw_window_preview = [this](window_struct* w) {
        ++redraws;
        w->current_file->page_count = rve1()->document()->blockCount();
    };
    ASSERT_TRUE(editor->edit_document(path, 100));
    rve1()->moveCursor(QTextCursor::End);
    for (const char* line : {"2", "3", "4", "5", "6", "7"}) {
        QTest::keyClick(rve1(), Qt::Key_Return);
        QTest::keyClicks(rve1(), line);
    }
    ASSERT_TRUE(typing_settled(editor.get()));
    auto* frame = control<QSpinBox>("ud_frame");
    EXPECT_EQ(frame->maximum(), 7);
    const int shown = region()->current_file->current_page;
    const int redrawn = redraws;
    frame->selectAll();
    QTest::keyClicks(frame, "7");
    EXPECT_EQ(region()->current_file->current_page, shown);  // a digit is no page yet
    EXPECT_EQ(redraws, redrawn);
    QTest::keyClick(frame, Qt::Key_Return);
    EXPECT_EQ(region()->current_file->current_page, 7);
    EXPECT_EQ(redraws, redrawn + 1);
}

TEST_F(TextEditor, ColourListFollowsTheCaretOnEachColourMode) {
    const struct {
        QStringList names;
        plat::WinColor colour;
        int item;
    } cases[] = {
        {{"r", "g", "y"}, 0x0000FF, 0},
        {{"r", "g", "y"}, 0x00FFFF, 2},
        {{"r", "g", "b", "y", "c", "m", "w"}, 0xFF0000, 2},
        {{"r", "g", "y"}, 0x123456, 0},
    };
    ASSERT_TRUE(editor->edit_document(make_document("a.rvt", ""), 100));
    for (const auto& c : cases) {
        editor->set_colour_lists(c.names);
        QTextCharFormat f;
        f.setForeground(plat::toQColor(c.colour));
        rve1()->setCurrentCharFormat(f);
        EXPECT_EQ(control<QComboBox>("cbb_color")->currentIndex(), c.item) << c.colour;
    }
}

// Made hidden, the editor lays nothing out until it is shown or given a document.
TEST_F(TextEditor, ShownWithoutADocumentItLaysOutWhatIsTyped) {
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
    QTest::keyClicks(rve1(), "ab");
    const QTextLayout* layout = rve1()->document()->firstBlock().layout();
    ASSERT_NE(layout, nullptr);
    EXPECT_GT(layout->lineCount(), 0);
    EXPECT_GT(rve1()->document()->size().height(), 0);
    EXPECT_GT(rve1()->cursorRect().x(), 0);  // the caret stands after the text
}

TEST_F(TextEditor, LayoutAndPageBelongToTheFileNode) {
    const QString path = make_document("a.rvt", "");
    region()->current_file->V_Align = 2;
    region()->current_file->page_count = 0;
    region()->current_file->current_page = 3;
    ASSERT_TRUE(editor->edit_document(path, 100));
    EXPECT_EQ(control<QComboBox>("cbb_txt_v")->currentIndex(), 2);
    EXPECT_EQ(region()->current_file->current_page, 3);  // shown clamped, not stored
    EXPECT_EQ(control<QSpinBox>("ud_frame")->minimum(), 1);
    control<QComboBox>("cbb_txt_v")->setCurrentIndex(3);
    EXPECT_EQ(region()->current_file->V_Align, 3);
    EXPECT_EQ(redraws, 1);
    control<QSpinBox>("ud_lp")->setValue(150);
    EXPECT_EQ(control<QLineEdit>("edt_lp")->text(), "1.5");
    EXPECT_EQ(richtext::lineSpacing(rve1()->textCursor().blockFormat()), 150);
}

// The line "分隔线&" inserts has no colour of its own, whatever colour the
// text was given last: saved and read back it still has none and is drawn
// in the colour of normal text, red. Choosing a colour with the caret on the
// line gives it one.
TEST_F(TextEditor, TheInsertedLineHasNoColourOfItsOwn) {
    const QString path = make_document("a.rvt", "");
    ASSERT_TRUE(editor->edit_document(path, 100));
    ASSERT_TRUE(activate());
    QWidget* colours = control<QComboBox>("cbb_color");
    focus_box(colours);
    type_keys({Qt::Key_Down});  // green for what is typed next
    ASSERT_EQ(control<QComboBox>("cbb_color")->currentIndex(), 1);
    control<QAction>("N_line")->trigger();
    ASSERT_TRUE(typing_settled(editor.get()));

    auto line_of = [](const QTextDocument& doc) {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (richtext::isHorizontalLine(it.fragment().charFormat())) return it.fragment().charFormat();
        return QTextCharFormat();
    };
    QTextDocument saved;
    ASSERT_TRUE(richtext::loadDocumentFile(&saved, path));
    ASSERT_TRUE(richtext::isHorizontalLine(line_of(saved)));
    EXPECT_EQ(richtext::horizontalLineColour(line_of(saved)), std::nullopt);
    richtext::Paginator pages(&saved, 16);
    ASSERT_GE(pages.paginate(32), 1);
    gfx::Bitmap page(16, 32);
    pages.drawPage(0, page);
    std::set<plat::WinColor> drawn;
    for (int y = 0; y < 32; ++y) drawn.insert(page.pixel(8, y));
    EXPECT_EQ(drawn, (std::set<plat::WinColor>{0, 0x0000FF}));

    // The caret on the line: the colour chosen is the line's own.
    QTextCursor at(rve1()->document());
    while (!richtext::isHorizontalLine(at.charFormat()) && at.movePosition(QTextCursor::NextCharacter)) {
    }
    at.movePosition(QTextCursor::PreviousCharacter);
    rve1()->setTextCursor(at);
    focus_box(colours);
    type_keys({Qt::Key_Up});  // back to red, now for the line
    type_keys({Qt::Key_Down});
    ASSERT_TRUE(typing_settled(editor.get()));
    QTextDocument coloured;
    ASSERT_TRUE(richtext::loadDocumentFile(&coloured, path));
    EXPECT_EQ(richtext::horizontalLineColour(line_of(coloured)), std::optional<plat::WinColor>(0x00FF00));
}

TEST_F(TextEditor, InsertedTextFileIsSavedWithTheDocument) {
    const QString path = make_document("a.rvt", "");
    ASSERT_TRUE(editor->edit_document(path, 100));
    QFile txt(dir.path() + "/u.txt");
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write(QByteArray("\xFF\xFE\x2D\x4E\x87\x65", 6));  // UTF-16LE "中文"
    txt.close();
    next_choice = {txt.fileName(), 3};
    control<QToolButton>("btn_open")->click();
    ASSERT_TRUE(typing_settled(editor.get()));
    EXPECT_EQ(reread(path), QStringLiteral(u"中文"));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(editor->document_path(), path);

    const QString missing = dir.path() + "/missing.txt";
    next_choice = {missing, 4};
    control<QToolButton>("btn_open")->click();
    ASSERT_EQ(notifier.errors.size(), 1);
    EXPECT_TRUE(notifier.errors[0].startsWith(QStringLiteral(u"读取文件出错\n") + missing))
        << notifier.errors[0].toStdString();

    // A FIFO is refused unopened; a file whose text would take the document
    // past what it can show is refused with the limit, as RTF or as text.
    const QString fifo = dir.path() + "/pipe.txt", text = dir.path() + "/long.txt", rtf = dir.path() + "/long.rtf";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const qsizetype left = richtext::kMaxDocumentCharacters - 2;  // "中文" is in
    ASSERT_TRUE(testsupport::writeFile(text, QByteArray(left + 1, 'a')));
    ASSERT_TRUE(testsupport::writeFile(rtf, "{\\rtf1\\ansi " + QByteArray(left + 1, 'a') + "}"));
    const QString too_much = richtext::tooMuchText(richtext::kMaxDocumentCharacters);
    const struct {
        QString path;
        int filter;
        QString why;
    } cases[] = {{fifo, 4, plat::regular_file_refusal(fifo)},
                 {text, 3, text + ": " + too_much},
                 {rtf, 2, rtf + ": " + too_much}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        notifier.errors.clear();
        next_choice = {c.path, c.filter};
        testsupport::within_deadline("inserting a file", [&] { control<QToolButton>("btn_open")->click(); });
        // The file named once.
        EXPECT_EQ(notifier.errors, QStringList{QStringLiteral(u"读取文件出错\n") + c.why});
        EXPECT_EQ(reread(path), QStringLiteral(u"中文"));
    }
}

TEST_F(TextEditor, PictureBeyondTheLimitIsRefused) {
    ASSERT_TRUE(editor->edit_document(make_document("a.rvt", ""), 100));
    QImage huge(20000, 1, QImage::Format_Mono);
    huge.fill(0);
    const QString big = dir.path() + "/big.png";
    ASSERT_TRUE(huge.save(big));
    next_choice = {big, 1};
    const QList<QAction*> acts = editor->findChildren<QAction*>("N_picture");
    ASSERT_EQ(acts.size(), 1);
    acts[0]->trigger();
    EXPECT_EQ(notifier.errors, QStringList{"Cannot insert '" + big + "'"});
    EXPECT_EQ(redraws, 0);
}

TEST_F(TextEditor, CtrlWheelStepsTheSizeWithTheLeftCtrlAloneAndLeftAltUp) {
    ASSERT_TRUE(editor->edit_document(make_document("a.rvt", ""), 100));
    bool left_ctrl = false, right_ctrl = false, left_alt = false;
    plat::set_left_ctrl_provider([&] { return left_ctrl; });
    plat::set_right_ctrl_provider([&] { return right_ctrl; });
    plat::set_left_alt_provider([&] { return left_alt; });
    const struct {
        bool left_ctrl, right_ctrl, left_alt;
        Qt::KeyboardModifiers held;
        int size;
    } cases[] = {
        {false, true, false, Qt::ControlModifier, 12},                  // the right Ctrl key
        {true, false, false, Qt::ControlModifier, 13},                  // the left one
        {true, true, false, Qt::ControlModifier, 13},                   // both
        {true, false, true, Qt::ControlModifier | Qt::AltModifier, 13},  // with the left Alt key
        {true, false, false, Qt::ControlModifier | Qt::AltModifier, 14},  // with the right Alt key
    };
    for (const auto& c : cases) {
        left_ctrl = c.left_ctrl;
        right_ctrl = c.right_ctrl;
        left_alt = c.left_alt;
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, c.held, Qt::NoScrollPhase,
                      false);
        QCoreApplication::sendEvent(rve1()->viewport(), &e);
        EXPECT_EQ(control<QSpinBox>("ud_font_size")->value(), c.size);
    }
    plat::set_left_ctrl_provider({});
    plat::set_right_ctrl_provider({});
    plat::set_left_alt_provider({});
}

}  // namespace
