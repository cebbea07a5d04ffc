// The subtitle page: the default document made by the loader (never over a
// file, never while a project is read), edits saved as RTF only when the
// operator made them, a vanished file written anew, Open, the formatting
// controls within their bounds and the play settings.
#include <QDir>
#include <QFile>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QWheelEvent>

#include "attributes/subtitle_page.h"
#include "disk_faults.h"
#include "fixture.h"
#include "platform/apppaths.h"
#include "platform/keystate.h"
#include "platform/richtext/document.h"
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_limits.h"
#include "test_support.h"

#include <sys/stat.h>

using testsupport::readFile;

namespace {

class SubtitlePage : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(tree.add_region_ui(REGION_SUBTITLE));
    }
    subtitle_page* page() { return static_cast<subtitle_page*>(panel->page(4)); }
    QTextEdit* editor() { return find<QTextEdit>("redt_single"); }
    window_struct* subtitle() { return program()->first_region->next; }
    void select_subtitle() { select_region_node(0, 1); }
    // The subtitle region gets a file of its own before it is shown.
    QString give_file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + "/" + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        EXPECT_TRUE(select_region(program(), 1));
        EXPECT_TRUE(add_file(screen(), path));
        return path;
    }
    void type(const QString& text) {
        editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(editor(), text);
    }
    // The characters of the document saved at `path`.
    std::vector<richtext::CharInfo> saved_chars(const QString& path) {
        QTextDocument doc;
        EXPECT_TRUE(richtext::loadRtfFile(&doc, path));
        return richtext::characterWalk(&doc, 0);
    }
};

TEST_F(SubtitlePage, TheLoaderMakesTheFirstDocumentBesideExistingOnes) {
    const QString doc = dir.path() + "/doc/";
    ASSERT_TRUE(QDir().mkpath(doc));
    ASSERT_TRUE(testsupport::writeFile(doc + "Subtitle_0_0.rtf", "someone else's"));
    select_subtitle();
    ASSERT_EQ(subtitle()->file_count, 1);
    const file_struct* f = subtitle()->first_file;
    EXPECT_EQ(f->path.str(), doc + "Subtitle_0_1.rtf");
    EXPECT_EQ(f->In_Action, 30);
    EXPECT_EQ(f->In_Speed, 0);
    EXPECT_TRUE(readFile(doc + "Subtitle_0_1.rtf").startsWith("{\\rtf1"));
    EXPECT_EQ(readFile(doc + "Subtitle_0_0.rtf"), "someone else's");
    EXPECT_EQ(page()->document_path(), doc + "Subtitle_0_1.rtf");
    EXPECT_EQ(page()->edited_flag(), 0);
    EXPECT_EQ(find<QComboBox>("cbb_tj_single")->currentIndex(), 31);
    EXPECT_EQ(redraws, 0);
}

TEST_F(SubtitlePage, NothingIsMadeOrShownWhileAProjectIsRead) {
    services().project_loading = 85;
    select_subtitle();
    services().project_loading = 0;
    EXPECT_EQ(subtitle()->file_count, 0);
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/doc/Subtitle_0_0.rtf"));
    EXPECT_TRUE(page()->document_path().isEmpty());
}

TEST_F(SubtitlePage, AnEditIsSavedAsRtfIntoATextFileWhenTheSelectionMoves) {
    const QString path = give_file("news.txt", "Hello");
    select_subtitle();
    EXPECT_EQ(editor()->toPlainText(), "Hello");
    type("Z");
    EXPECT_EQ(page()->edited_flag(), 85);
    EXPECT_EQ(redraws, 0);  // the preview follows the pause
    // The preview reads the unsaved document meanwhile.
    EXPECT_EQ(panel->unsaved_subtitle(path), editor()->document());
    EXPECT_EQ(panel->unsaved_subtitle(path + "x"), nullptr);
    EXPECT_EQ(readFile(path), "Hello");

    select_region_node(0, 0);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(page()->edited_flag(), 0);
    EXPECT_EQ(panel->unsaved_subtitle(path), nullptr);
    const QByteArray saved = readFile(path);
    ASSERT_TRUE(saved.startsWith("{\\rtf1"));
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(&doc, saved));
    EXPECT_EQ(doc.toPlainText(), "HelloZ");

    // Shown again, it reads as RTF although the file is ".txt".
    select_subtitle();
    EXPECT_EQ(editor()->toPlainText(), "HelloZ");
}

// Keys typed one after another cost no drawing and no save: once the typing
// pauses the preview is drawn and the file saved, once for them all.
TEST_F(SubtitlePage, TypingIsDrawnAndSavedOnceItPauses) {
    const QString path = give_file("p.rtf", "{\\rtf1\\ansi P}");
    select_subtitle();
    const QByteArray untyped = readFile(path);
    type("xyz");
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(readFile(path), untyped);
    ASSERT_TRUE(typing_settled(panel.get()));
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(page()->edited_flag(), 0);
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(&doc, readFile(path)));
    EXPECT_EQ(doc.toPlainText(), "Pxyz");
}

TEST_F(SubtitlePage, WithoutAnEditNothingIsWritten) {
    const QString path = give_file("a.rtf", "{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;}\\cf1 AB}");
    const QDateTime before = QFileInfo(path).lastModified();
    const QByteArray bytes = readFile(path);
    select_subtitle();
    editor()->moveCursor(QTextCursor::End);
    page()->redt_singleMouseDown();  // caret follow-up only changes typing attributes here
    page()->redt_singleExit();
    select_region_node(0, 0);
    panel->commit_pending_edits();
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_EQ(QFileInfo(path).lastModified(), before);
    EXPECT_EQ(redraws, 0);
}

TEST_F(SubtitlePage, AVanishedFileIsWrittenAnewAndAFailedSaveIsReported) {
    const QString path = give_file("gone/s.rtf", "");
    select_subtitle();
    type("A");
    ASSERT_TRUE(QDir(dir.path() + "/gone").removeRecursively());
    panel->commit_pending_edits();
    EXPECT_TRUE(readFile(path).startsWith("{\\rtf1"));
    EXPECT_EQ(page()->edited_flag(), 0);
    ASSERT_FALSE(log.lines.isEmpty());
    EXPECT_EQ(log.lines.last().colour, LOG_BLUE);

    // A folder that cannot be made: the loss is logged, shown once with the
    // file's name, and the edit kept.
    type("B");
    ASSERT_TRUE(QDir(dir.path() + "/gone").removeRecursively());
    ASSERT_TRUE(testsupport::writeFile(dir.path() + "/gone", "a file where the folder was"));
    notifier.boxes.clear();
    for (int attempt = 0; attempt < 2; ++attempt) {
        panel->commit_pending_edits();
        EXPECT_EQ(page()->edited_flag(), 85);
        EXPECT_EQ(log.lines.last().colour, LOG_RED);
        EXPECT_TRUE(log.lines.last().text.contains(path));
    }
    ASSERT_EQ(notifier.boxes.size(), 1);
    EXPECT_TRUE(notifier.boxes[0].contains(path)) << notifier.boxes[0].toStdString();
}

// A region's file with more text than the program opens is not loaded, and
// the box stays read-only so that nothing typed is saved over it; the log
// says why.
TEST_F(SubtitlePage, AFileBeyondWhatTheProgramOpensIsNeverWrittenOver) {
    const QByteArray bytes(richtext::kMaxOpenCharacters + 1, 'a');
    const QString path = give_file("long.txt", bytes);
    select_subtitle();
    EXPECT_TRUE(editor()->toPlainText().isEmpty());
    EXPECT_TRUE(editor()->isReadOnly());
    EXPECT_EQ(log.lines.last().text, plat::failure_text(path, richtext::tooMuchTextToOpen()));
    EXPECT_TRUE(richtext::tooMuchTextToOpen().contains(QString::number(richtext::kMaxOpenCharacters)));
    type("B");
    panel->commit_pending_edits();
    EXPECT_EQ(readFile(path), bytes);
}

// A region's file that does not read as a subtitle document (a project
// naming another program's file, or a picture) is told in the log with the
// reader's reason and never written: the box stays read-only, whatever is
// typed, formatted or left. An empty file loses nothing and takes the text.
TEST_F(SubtitlePage, AFileThatIsNoSubtitleDocumentIsToldAndNeverWritten) {
    const QByteArray jpeg = testsupport::encodedPicture(QSize(2, 2), Qt::red, "JPEG");
    const struct {
        const char* name;
        QByteArray bytes;
        int reason;
    } cases[] = {
        {"words.rtf", "just words", plat::kNotRtf},
        {"photo.txt", jpeg, plat::kNotTextDocument},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = give_file(c.name, c.bytes);
        select_subtitle();
        EXPECT_TRUE(editor()->isReadOnly());
        ASSERT_FALSE(log.lines.isEmpty());
        EXPECT_EQ(log.lines.last(), (LogLine{LOG_RED, plat::failure_text(path, c.reason)}));
        type("B");
        click("btn_single_b");
        select_region_node(0, 0);
        panel->commit_pending_edits();
        EXPECT_EQ(readFile(path), c.bytes);
        ASSERT_TRUE(select_region(program(), 1));
        ASSERT_TRUE(delete_file(screen()));
    }
    const QString empty = give_file("empty.rtf", "");
    select_subtitle();
    EXPECT_FALSE(editor()->isReadOnly());
    type("B");
    panel->commit_pending_edits();
    EXPECT_EQ(richtext::plainText(saved_chars(empty)), "B");
}

// A default document that cannot be made is told as it is made (once the
// page is whole: a box waits for a person), naming it and the reason, in one
// box and one red line; the typing that follows fails on the same file and
// is only logged. Once the first box came only at the first save, and the
// making was only logged.
enum class doc_fault { folder_is_a_file, read_only_disk };

class SubtitleDocumentNotMade : public SubtitlePage, public ::testing::WithParamInterface<doc_fault> {};

TEST_P(SubtitleDocumentNotMade, IsToldAtOnceAndOnce) {
    testsupport::SmallDisk disk;
    QString reason;
    if (GetParam() == doc_fault::folder_is_a_file) {
        ASSERT_TRUE(testsupport::writeFile(dir.path() + "/doc", "a file where the folder goes"));
        reason = QStringLiteral(u"路径中有一项不是文件夹");
    } else {
        SKIP_WITHOUT_SMALL_DISK(disk);
        ASSERT_TRUE(disk.make_read_only());
        plat::setProgramFolder(disk.path());
        reason = QStringLiteral(u"只读文件系统");
    }
    const QString document = plat::programFile(QStringLiteral("doc/Subtitle_0_0.rtf"));
    struct page_at_the_box : RecordingNotifier {
        std::function<void()> seen;
        void message_box(const QString& text, const QString& caption) override {
            RecordingNotifier::message_box(text, caption);
            seen();
        }
    } at_the_box;
    int effect_shown = -1;
    at_the_box.seen = [&] { effect_shown = find<QComboBox>("cbb_tj_single")->currentIndex(); };
    services().notifier = &at_the_box;
    select_subtitle();
    services().notifier = &notifier;
    EXPECT_EQ(effect_shown, 31);  // the continuous move the new document plays with
    notifier.boxes = at_the_box.boxes;
    const QString told = QStringLiteral(u"字幕文件无法创建: %1: %2").arg(document, reason);
    EXPECT_EQ(notifier.boxes, QStringList{told});
    EXPECT_EQ(log.texts(LOG_RED), QStringList{told});
    EXPECT_EQ(page()->document_path(), document);

    type("A");
    panel->commit_pending_edits();
    EXPECT_EQ(notifier.boxes.size(), 1);
    EXPECT_EQ(log.texts(LOG_RED),
              QStringList({told, QStringLiteral(u"字幕文件保存失败: %1: %2").arg(document, reason)}));
}

INSTANTIATE_TEST_SUITE_P(SubtitlePage, SubtitleDocumentNotMade,
                         ::testing::Values(doc_fault::folder_is_a_file, doc_fault::read_only_disk),
                         [](const auto& info) {
                             return std::string(info.param == doc_fault::folder_is_a_file ? "FolderIsAFile"
                                                                                           : "ReadOnlyDisk");
                         });

TEST_F(SubtitlePage, OpenReplacesTheCurrentFileOrAddsOne) {
    const QString other = dir.path() + "/other.txt";
    ASSERT_TRUE(testsupport::writeFile(other, "Other"));
    page()->choose_file = [&] { return other; };

    // No file yet (the region is shown while a project is read): Open adds one.
    services().project_loading = 85;
    select_subtitle();
    services().project_loading = 0;
    click("sbtn_open_single");
    ASSERT_EQ(subtitle()->file_count, 1);
    EXPECT_EQ(subtitle()->first_file->path.str(), other);
    EXPECT_EQ(editor()->toPlainText(), "Other");
    EXPECT_EQ(redraws, 1);

    // With a file: its path is replaced and its page starts again; pending
    // edits of the old document are saved first.
    const QString first = dir.path() + "/first.txt";
    ASSERT_TRUE(testsupport::writeFile(first, "First"));
    subtitle()->first_file->current_page = 3;
    page()->choose_file = [&] { return first; };
    type("!");
    click("sbtn_open_single");
    EXPECT_EQ(subtitle()->file_count, 1);
    EXPECT_EQ(subtitle()->first_file->path.str(), first);
    EXPECT_EQ(subtitle()->first_file->current_page, 0);
    EXPECT_EQ(editor()->toPlainText(), "First");
    QTextDocument doc;
    ASSERT_TRUE(richtext::loadRtfFile(&doc, other));
    EXPECT_EQ(doc.toPlainText(), "Other!");

    // A path the file's field cannot hold is refused and logged.
    page()->choose_file = [&] { return dir.path() + "/" + QString(300, 'x') + ".txt"; };
    click("sbtn_open_single");
    EXPECT_EQ(subtitle()->first_file->path.str(), first);
    EXPECT_EQ(log.lines.last().colour, LOG_RED);
    EXPECT_TRUE(find<QToolButton>("sbtn_open_single")->isEnabled());

    // A FIFO, and more text than the program opens, are refused by name
    // before the region names them; more than a subtitle sends is taken, to
    // be shortened here, and the limit told at once.
    const QString fifo = dir.path() + "/pipe.rtf", full = dir.path() + "/full.txt", more = dir.path() + "/more.txt",
                  most = dir.path() + "/most.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(testsupport::writeFile(full, QByteArray(richtext::kMaxSubtitleCharacters, 'a')));
    ASSERT_TRUE(testsupport::writeFile(more, QByteArray(richtext::kMaxSubtitleCharacters + 1, 'a')));
    ASSERT_TRUE(testsupport::writeFile(most, QByteArray(richtext::kMaxOpenCharacters + 1, 'a')));
    const struct {
        const QString& path;
        QString box;  // empty: nothing told
        bool taken;
    } cases[] = {
        {fifo, plat::regular_file_refusal(fifo), false},
        {most, plat::failure_text(most, richtext::tooMuchTextToOpen()), false},
        {more, more + QStringLiteral(u": 文字超出窗口所能发送的上限: 最多 8192 个字符"), true},
        {full, QString(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        notifier.boxes.clear();
        page()->choose_file = [&] { return c.path; };
        testsupport::within_deadline("Open", [&] { click("sbtn_open_single"); });
        EXPECT_EQ(notifier.boxes, c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(subtitle()->first_file->path.str(), c.taken ? c.path : first);
    }
    EXPECT_EQ(editor()->toPlainText().size(), richtext::kMaxSubtitleCharacters);
}

TEST_F(SubtitlePage, FormattingKeepsItsBoundsAndMarksTheDocument) {
    give_file("f.rtf", "{\\rtf1\\ansi {\\colortbl;\\red0\\green0\\blue0;}\\cf1\\fs24 AB}");
    select_subtitle();
    editor()->moveCursor(QTextCursor::End);

    // Black is no colour of the palette: the typing colour becomes red.
    page()->redt_singleMouseDown();
    EXPECT_EQ(editor()->currentCharFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(find<QComboBox>("cbb_color")->currentIndex(), 0);
    EXPECT_EQ(page()->edited_flag(), 0);

    auto* size = find<QSpinBox>("ud_font_size");
    EXPECT_EQ(size->value(), 12);
    size->setValue(300);
    EXPECT_EQ(editor()->currentCharFormat().fontPointSize(), 256);
    EXPECT_EQ(page()->edited_flag(), 85);

    // The wheel keeps to 1..256 as well.
    page()->redt_singleMouseWheel(120);
    EXPECT_EQ(editor()->currentCharFormat().fontPointSize(), 256);
    size->setValue(1);
    page()->redt_singleMouseWheel(-120);
    EXPECT_EQ(editor()->currentCharFormat().fontPointSize(), 1);
    page()->redt_singleMouseWheel(120);
    EXPECT_EQ(editor()->currentCharFormat().fontPointSize(), 2);
    EXPECT_EQ(size->value(), 2);

    // Bold on, then off; the button shows images 14 and 7.
    auto* bold = find<QToolButton>("btn_single_b");
    bold->click();
    EXPECT_EQ(bold->property("ImageIndex").toInt(), 14);
    EXPECT_EQ(editor()->currentCharFormat().fontWeight(), QFont::Bold);
    bold->click();
    EXPECT_EQ(bold->property("ImageIndex").toInt(), 7);
    EXPECT_EQ(editor()->currentCharFormat().fontWeight(), QFont::Normal);

    choose("cbb_color", 1);
    EXPECT_EQ(editor()->currentCharFormat().foreground().color(), QColor(0, 255, 0));
}

// The wheel over the box steps the size with the left Ctrl key alone; with
// the right one it scrolls.
TEST_F(SubtitlePage, TheWheelStepsTheSizeWithTheLeftCtrlAlone) {
    give_file("w.rtf", "{\\rtf1\\ansi \\fs24 Wheel}");
    select_subtitle();
    bool left = false, right = false;
    plat::set_left_ctrl_provider([&] { return left; });
    plat::set_right_ctrl_provider([&] { return right; });
    const struct {
        bool left, right;
        int size;
    } cases[] = {{false, true, 12}, {true, true, 12}, {true, false, 13}};
    for (const auto& c : cases) {
        left = c.left;
        right = c.right;
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(editor()->viewport(), &e);
        EXPECT_EQ(find<QSpinBox>("ud_font_size")->value(), c.size) << c.left << c.right;
    }
    plat::set_left_ctrl_provider({});
    plat::set_right_ctrl_provider({});
}

TEST_F(SubtitlePage, TheBoxesShowTheCaretAndTextTypedBeforeAnyClickTakesThePaletteColour) {
    give_file("g.rtf", "{\\rtf1\\ansi {\\colortbl;\\red0\\green255\\blue0;}\\cf1\\fs32 Green}");
    select_subtitle();
    EXPECT_EQ(find<QSpinBox>("ud_font_size")->value(), 16);
    EXPECT_EQ(find<QComboBox>("cbb_color")->currentIndex(), 1);
    EXPECT_EQ(page()->edited_flag(), 0);

    // A new subtitle region: its document is made black, what is typed is red.
    ASSERT_TRUE(tree.add_region_ui(REGION_SUBTITLE));
    select_region_node(0, 2);
    const QString path = page()->document_path();
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(find<QComboBox>("cbb_color")->currentIndex(), 0);
    EXPECT_EQ(page()->edited_flag(), 0);
    QTest::keyClicks(editor(), "ab");
    panel->commit_pending_edits();
    const auto chars = saved_chars(path);
    ASSERT_EQ(chars.size(), 2u);
    for (const richtext::CharInfo& c : chars) EXPECT_EQ(c.colour, 0x0000FFu);  // red, not black
}

TEST_F(SubtitlePage, AMousePressIntoBlackTextGivesTheTypingAttributesAPaletteColour) {
    const QString path = give_file("b.rtf", "{\\rtf1\\ansi {\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}"
                                            "\\cf1 RRRR\\cf2 BBBB}");
    select_subtitle();
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get(), 5000));
    QTextCursor end(editor()->document());
    end.movePosition(QTextCursor::End);
    QTest::mousePress(editor()->viewport(), Qt::LeftButton, {}, editor()->cursorRect(end).center());
    EXPECT_EQ(editor()->textCursor().position(), 8);
    EXPECT_EQ(find<QComboBox>("cbb_color")->currentIndex(), 0);
    QTest::keyClicks(editor(), "C");
    QTest::mouseRelease(editor()->viewport(), Qt::LeftButton, {}, editor()->cursorRect(end).center());
    panel->commit_pending_edits();
    const auto chars = saved_chars(path);
    ASSERT_EQ(chars.size(), 9u);
    EXPECT_EQ(chars[7].colour, 0u);          // what was black stays so
    EXPECT_EQ(chars[8].colour, 0x0000FFu);  // what is typed is red
}

TEST_F(SubtitlePage, ASizeTypedIntoTheBoxKeepsTheSelectedTextAndItsBounds) {
    const QString path = give_file("s.rtf", "{\\rtf1\\ansi {\\colortbl;\\red255\\green0\\blue0;}\\cf1 keep}");
    select_subtitle();
    auto* size = find<QSpinBox>("ud_font_size");
    const struct {
        const char* typed;
        int size;
    } cases[] = {{"20", 20}, {"300", 256}, {"0", 1}};
    for (const auto& c : cases) {
        editor()->selectAll();
        size->selectAll();
        for (const char* k = c.typed; *k; ++k) {
            QTest::keyClick(size, *k);
            EXPECT_EQ(editor()->toPlainText(), "keep") << c.typed;
        }
        QTest::keyClick(size, Qt::Key_Return);
        EXPECT_EQ(size->value(), c.size) << c.typed;
        panel->commit_pending_edits();
        const auto chars = saved_chars(path);
        ASSERT_EQ(chars.size(), 4u) << c.typed;
        for (const richtext::CharInfo& ch : chars) EXPECT_EQ(ch.size, c.size) << c.typed;
    }
}

TEST_F(SubtitlePage, ThePopUpMenuCopiesPastesSelectsAndDeletes) {
    give_file("m.rtf", "{\\rtf1\\ansi {\\colortbl;\\red255\\green0\\blue0;}\\cf1 menu}");
    select_subtitle();
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), editor()->viewport()->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(editor()->viewport(), &press);
    auto* menu = find<QMenu>("pm_single_txt");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isVisible());
    QStringList texts;
    for (QAction* a : menu->actions()) texts << a->text();
    EXPECT_EQ(texts, QStringList({QStringLiteral(u"复制&"), QStringLiteral(u"粘贴&"), QStringLiteral(u"全选&"),
                                  QStringLiteral(u"删除&")}));
    menu->hide();
    auto item = [&](int i) { menu->actions()[i]->trigger(); };
    item(2);
    EXPECT_EQ(editor()->textCursor().selectedText(), "menu");
    item(0);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "menu");
    EXPECT_EQ(page()->edited_flag(), 0);
    item(3);
    EXPECT_EQ(editor()->toPlainText(), "");
    EXPECT_EQ(page()->edited_flag(), 85);
    item(1);
    EXPECT_EQ(editor()->toPlainText(), "menu");
}

TEST_F(SubtitlePage, PlaySettingsGoToTheCurrentFile) {
    give_file("p.txt", "P");
    select_subtitle();
    file_struct* f = subtitle()->current_file;
    choose("cbb_tj_single", 0);
    EXPECT_EQ(f->In_Action, 255);
    choose("cbb_tj_single", 1);
    EXPECT_EQ(f->In_Action, 0);
    EXPECT_EQ(f->Enter_Stay, 10);
    EXPECT_EQ(find<QSpinBox>("ud_single_enter_stay")->value(), 10);
    choose("cbb_speed_single", 63);
    EXPECT_EQ(f->In_Speed, 63);
    find<QSpinBox>("ud_single_enter_stay")->setValue(65535);
    EXPECT_EQ(f->Enter_Stay, 65535);
    EXPECT_EQ(redraws, 0);  // effect, speed and stay are not drawn
    choose("cbb_align", 2);
    choose("cbb_rotate", 3);
    EXPECT_EQ(f->Algin, 2);
    EXPECT_EQ(f->Rotate, 3);
    EXPECT_EQ(redraws, 2);
}

}  // namespace
