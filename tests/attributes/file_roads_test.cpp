// Every road by which a file comes in treats it alike: the subtitle's and
// the editor's 打开, a drop from a file manager onto either box, image/text's
// 打开. What the operator picks is taken whole or refused with its name and
// the true reason in the windows' language, never written over; text comes
// in by the one rule of encodings.
#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>
#include <QUrl>

#include "attributes/DocEdit.h"
#include "attributes/img_txt_page.h"
#include "attributes/subtitle_page.h"
#include "fixture.h"
#include "platform/file_failure.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/rvt.h"
#include "platform/richtext/text_limits.h"
#include "test_support.h"

namespace {

using testsupport::hex;
using testsupport::readFile;

const QString kText = QStringLiteral(u"中文 A");

// kText as each encoding writes it, by hand.
const struct {
    const char* name;
    const char* bytes;
} kEncodings[] = {
    {"utf8.txt", "E4 B8 AD E6 96 87 20 41"},
    {"utf8-mark.txt", "EF BB BF E4 B8 AD E6 96 87 20 41"},
    {"utf16le.txt", "FF FE 2D 4E 87 65 20 00 41 00"},
    {"utf16be.txt", "FE FF 4E 2D 65 87 00 20 00 41"},
    {"gbk.txt", "D6 D0 CE C4 20 41"},
};

// The first bytes of a Word document (a zip archive) and of a JPEG.
QByteArray docx_bytes() { return hex("50 4B 03 04 14 00 06 00 08 00 00 00 21 00") + QByteArray(200, 'w'); }
QByteArray jpeg_bytes() { return testsupport::encodedPicture(QSize(4, 3), Qt::green, "JPEG"); }

// A reason in both languages.
struct told {
    const char16_t* chinese;
    const char* english;
};

class FileRoads : public PanelTest {
protected:
    std::unique_ptr<TForm7> editor;
    std::unique_ptr<IniLanguageFile> english_file;
    file_choice next_choice;
    QString document;  // the image/text region's, open in the editor

    void SetUp() override {
        PanelTest::SetUp();
        ASSERT_TRUE(tree.add_region_ui(REGION_SUBTITLE));
        QTextDocument empty;
        richtext::setupDocument(&empty);
        document = dir.path() + "/doc.rvt";
        ASSERT_TRUE(richtext::saveDocumentFile(&empty, document));
        ASSERT_TRUE(select_region(program(), 0));
        ASSERT_TRUE(add_file(screen(), document));
        editor = std::make_unique<TForm7>();
        editor->set_modal_loop(false);
        editor->choose_file = [this](const QString&, dialog_mode, const QString&) { return next_choice; };
        editor->set_colour_lists({QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"黄")});
        ASSERT_TRUE(editor->edit_document(document, 400));
        select_region_node(0, 1);
    }
    void TearDown() override {
        editor.reset();
        PanelTest::TearDown();
    }
    // The windows in English (by the shipped language file) or, without
    // one, in the program's own Chinese.
    void choose_english(bool english) {
        english_file = english ? std::make_unique<IniLanguageFile>(
                                     QStringLiteral(LED_SOURCE_DIR "/data/lang/English.ini"))
                               : nullptr;
        services().language_ini = english_file.get();
    }
    QString reason(const told& t) const {
        return english_file ? QString::fromUtf8(t.english) : QString::fromUtf16(t.chinese);
    }
    QString file(const QString& name, const QByteArray& bytes) {
        const QString path = dir.path() + "/in/" + name;
        EXPECT_TRUE(testsupport::writeFile(path, bytes));
        return path;
    }
    subtitle_page* subtitle_tab() { return static_cast<subtitle_page*>(panel->page(4)); }
    QTextEdit* subtitle_box() { return find<QTextEdit>("redt_single"); }
    QTextEdit* editor_box() { return editor->findChild<QTextEdit*>("rve1"); }
    window_struct* subtitle() { return program()->first_region->next; }
    QString subtitle_file() { return subtitle()->first_file->path.str(); }
    void subtitle_open(const QString& path) {
        subtitle_tab()->choose_file = [path] { return path; };
        testsupport::within_deadline("subtitle 打开", [&] { click("sbtn_open_single"); });
    }
    void editor_open(const QString& path, int filter) {
        next_choice = {path, filter};
        testsupport::within_deadline("editor 打开", [&] { editor->findChild<QToolButton*>("btn_open")->click(); });
    }
    // Files dragged from a file manager and dropped onto the box; what the
    // box then tells, once the drop is over.
    QStringList drop_files(QTextEdit* box, const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        notifier.boxes.clear();
        testsupport::within_deadline("a drop", [&] { testsupport::drop_onto(box->viewport(), &data, QPoint(6, 6)); });
        QTest::qWait(0);  // refusals are told from the event loop
        return notifier.boxes;
    }
    static int pictures_in(const QTextDocument* doc) {
        int n = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
        return n;
    }
};

// UTF-8 with and without a mark, UTF-16 both ways and GBK: each comes in as
// written through the subtitle's 打开, the editor's 打开 (autodetect, and the
// RVT filter, which only narrows the list), and a drop onto either box.
TEST_F(FileRoads, TextInEveryEncodingComesInRightOnEveryRoad) {
    for (const auto& e : kEncodings) {
        SCOPED_TRACE(e.name);
        const QByteArray bytes = hex(e.bytes);
        subtitle_open(file(QStringLiteral("open-") + e.name, bytes));
        EXPECT_EQ(subtitle_box()->toPlainText(), kText);

        for (int filter : {3, 1}) {
            SCOPED_TRACE(filter);
            editor->findChild<QToolButton*>("btn_new")->click();
            editor_open(file(QStringLiteral("insert-") + e.name, bytes), filter);
            EXPECT_EQ(editor_box()->toPlainText(), kText);
        }
        editor->findChild<QToolButton*>("btn_new")->click();
        EXPECT_EQ(drop_files(editor_box(), {file(QStringLiteral("drop-") + e.name, bytes)}), QStringList());
        EXPECT_EQ(editor_box()->toPlainText(), kText);

        subtitle_box()->clear();
        EXPECT_EQ(drop_files(subtitle_box(), {file(QStringLiteral("drop-") + e.name, bytes)}), QStringList());
        EXPECT_EQ(subtitle_box()->toPlainText(), kText);
    }
    EXPECT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join('\n').toStdString();
}

// A picture, a Word file and a picture named as a document, picked with the
// subtitle's 打开: refused with the name and the reason, never the region's
// file; what is typed and left afterwards goes to the region's own document
// and the picked file keeps its bytes.
TEST_F(FileRoads, TheSubtitlesOpenRefusesWhatIsNoSubtitleDocumentAndWritesNothingThere) {
    const struct {
        const char* name;
        QByteArray bytes;
        told why;
    } cases[] = {
        {"photo.jpg", jpeg_bytes(), {u"不是字幕文档", "not a subtitle document"}},
        {"letter.docx", docx_bytes(), {u"不是字幕文档", "not a subtitle document"}},
        {"photo.txt", jpeg_bytes(), {u"不是文本文档", "not a text document"}},
        {"photo.rtf", jpeg_bytes(), {u"不是 RTF 文档", "not an RTF document"}},
    };
    for (bool english : {false, true}) {
        choose_english(english);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (english ? " in English" : " in Chinese"));
            const QString picked = file(c.name, c.bytes), own = subtitle_file();
            notifier.boxes.clear();
            subtitle_open(picked);
            EXPECT_EQ(notifier.boxes, QStringList{picked + ": " + reason(c.why)});
            EXPECT_EQ(subtitle_file(), own);
            QTest::keyClicks(subtitle_box(), QStringLiteral("typed"));
            select_region_node(0, 0);
            select_region_node(0, 1);
            EXPECT_EQ(readFile(picked), c.bytes);
            EXPECT_TRUE(subtitle_box()->toPlainText().endsWith(QStringLiteral("typed")));
        }
    }
}

// The editor's 打开 reads the file as what it is; what is none of its kinds
// is told in the windows' language, caption included.
TEST_F(FileRoads, TheEditorsOpenTellsWhatItCannotReadInTheWindowsLanguage) {
    const QString photo = file("photo.jpg", jpeg_bytes()), rvt = file("table.rvt", readFile(document));
    for (bool english : {false, true}) {
        SCOPED_TRACE(english ? "English" : "Chinese");
        choose_english(english);
        notifier.errors.clear();
        editor_open(photo, 3);
        EXPECT_EQ(notifier.errors, QStringList{(english ? QStringLiteral("Error reading file\n")
                                                        : QStringLiteral(u"读取文件出错\n")) +
                                               photo + ": " + reason({u"不是文本文档", "not a text document"})});
        EXPECT_TRUE(editor_box()->toPlainText().isEmpty());
    }
    // Our own document under the RTF filter still goes in.
    notifier.errors.clear();
    editor_open(rvt, 2);
    EXPECT_TRUE(notifier.errors.isEmpty()) << notifier.errors.join('\n').toStdString();
}

// A drop of text files, documents and pictures together: every file goes in,
// in order, or is named with its reason; the subtitle takes the text and
// names the pictures.
TEST_F(FileRoads, AMixedDropInsertsOrNamesEveryFile) {
    QTextDocument rich;
    richtext::setupDocument(&rich);
    QTextCursor(&rich).insertText(QStringLiteral("RVT"));
    const QString utf8 = file("a.txt", "UTF-8 \xE6\x96\x87"), gbk = file("b.txt", hex("47 42 4B 20 CE C4"));
    const QString rtf = file("c.rtf", "{\\rtf1\\ansi RTF}"), rvt = file("d.rvt", richtext::saveRvt(&rich));
    const QString png = file("e.png", testsupport::encodedPicture(QSize(3, 2), Qt::red));
    const QString jpeg = file("f.jpeg", jpeg_bytes()), plain = file("no extension", "plain");
    const QString docx = file("g.docx", docx_bytes());
    const QString hostile = file("h.png", readFile(testsupport::fixture("bad-inputs/png-text-chunk-claims-2gb.png")));
    const QStringList all = {utf8, png, gbk, docx, rtf, jpeg, rvt, hostile, plain};
    const QString not_text = QStringLiteral(u"不是文本文档");

    editor->findChild<QToolButton*>("btn_new")->click();
    const QStringList editor_told = drop_files(editor_box(), all);
    EXPECT_EQ(editor_box()->toPlainText(),
              QStringLiteral(u"UTF-8 文\uFFFC\nGBK 文\nRTF\uFFFC\nRVT\nplain"));
    EXPECT_EQ(pictures_in(editor_box()->document()), 2);
    ASSERT_EQ(editor_told.size(), 1);
    const QStringList lines = editor_told.first().split('\n');
    ASSERT_EQ(lines.size(), 2) << editor_told.first().toStdString();
    EXPECT_EQ(lines[0], docx + ": " + not_text);
    EXPECT_TRUE(lines[1].startsWith(hostile + ": ")) << lines[1].toStdString();
    // Saved with the document once the typing pauses, as any edit.
    ASSERT_TRUE(typing_settled(editor.get()));
    QTextDocument saved;
    ASSERT_TRUE(richtext::loadDocumentFile(&saved, document));
    EXPECT_EQ(saved.toPlainText(), editor_box()->toPlainText());

    subtitle_box()->clear();
    const QStringList subtitle_told = drop_files(subtitle_box(), all);
    EXPECT_EQ(subtitle_box()->toPlainText(), QStringLiteral(u"UTF-8 文\nGBK 文\nRTF\nRVT\nplain"));
    EXPECT_EQ(subtitle_told, QStringList{QStringList({png + ": " + not_text, docx + ": " + not_text,
                                                      jpeg + ": " + not_text, hostile + ": " + not_text})
                                             .join('\n')});
}

// Image/text's 打开 of a mix: exactly the files the region reads are added;
// each other is named with its reason (a picture once the picture reader has
// read it, while the window goes on) and never becomes the region's. A ".txt"
// holding RTF (as the subtitle page saves it) is read as RTF, its markup no
// text; a document longer than the region sends is taken, to be shortened,
// and the limit told at once.
TEST_F(FileRoads, ImageTextOpenAddsExactlyTheReadableFiles) {
    select_region_node(0, 0);
    auto* page = static_cast<img_txt_page*>(panel->page(2));
    QStringList chosen;
    page->choose_file = [&](const QString&, dialog_mode, const QString&) { return file_choice{chosen.takeFirst(), 1}; };
    auto* open = find<QToolButton>("sbtn_open_txt");
    const QString picture = file("a.png", testsupport::encodedPicture(QSize(3, 2), Qt::red));
    const QString text = file("b.txt", "\xE6\x96\x87"), rtf = file("c.rtf", "{\\rtf1\\ansi RTF}");
    const QString gif = file("d.gif", testsupport::growing_gif(4, 3));
    // Lines of 64 characters (a paragraph's end one of them), the last one
    // `last` long: exactly what a region sends with last = 64.
    const auto lines = [](const QByteArray& end, int last) {
        return (QByteArray(63, 'a') + end).repeated(int(richtext::kMaxDocumentCharacters / 64 - 1)) +
               QByteArray(last, 'a');
    };
    const QString sends = QStringLiteral(u"文字超出窗口所能发送的上限: 最多 65536 个字符");
    const struct {
        QString path;
        QString told;  // empty: added
        bool taken = false;
    } cases[] = {
        {picture, {}},
        {file("not a picture.jpg", "just words"), "?"},
        {file("letter.docx", docx_bytes()),
         QStringLiteral(u"不是窗口能读取的图片或文档(窗口读取 .rvt、.rtf、.txt、.gif、.jpg、.png、.bmp、.ico、.tif 文件)")},
        {file("photo.jpeg", jpeg_bytes()),
         QStringLiteral(u"不是窗口能读取的图片或文档(窗口读取 .rvt、.rtf、.txt、.gif、.jpg、.png、.bmp、.ico、.tif 文件)")},
        {file("no extension", jpeg_bytes()),
         QStringLiteral(u"不是窗口能读取的图片或文档(窗口读取 .rvt、.rtf、.txt、.gif、.jpg、.png、.bmp、.ico、.tif 文件)")},
        {text, {}},
        {file("broken.rtf", "no RTF at all"), QStringLiteral(u"不是 RTF 文档")},
        {file("photo.txt", jpeg_bytes()), QStringLiteral(u"不是文本文档")},
        {rtf, {}},
        {file("bomb.tif", readFile(testsupport::fixture("bad-inputs/tiff-deflate-14000-square-in-260-bytes.tif"))),
         "?"},
        {gif, {}},
        {file("subtitle.txt", "{\\rtf1\\ansi " + lines("\\par ", 64) + "}"), {}},
        {file("long.txt", lines("\n", 65)), sends, true},
    };
    QStringList added;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        notifier.boxes.clear();
        chosen << c.path;
        open->click();
        // A picture is read while the window goes on: Open waits meanwhile.
        ASSERT_TRUE(testsupport::waitUntil([&] { return open->isEnabled(); }));
        if (c.told.isEmpty() || c.taken) added << c.path;
        if (c.told.isEmpty()) {
            EXPECT_EQ(notifier.boxes, QStringList());
        } else {
            ASSERT_EQ(notifier.boxes.size(), 1);
            if (c.told == "?")
                EXPECT_TRUE(notifier.boxes[0].startsWith(c.path + ": ")) << notifier.boxes[0].toStdString();
            else
                EXPECT_EQ(notifier.boxes[0], c.path + ": " + c.told);
        }
    }
    QStringList files;
    const file_struct* f = region()->first_file;
    for (int i = 0; i < region()->file_count; ++i, f = f->next) files << f->path.str();
    EXPECT_EQ(files, QStringList{document} + added);

    // The reason of the region in English too.
    choose_english(true);
    notifier.boxes.clear();
    chosen << cases[2].path;
    open->click();
    EXPECT_EQ(notifier.boxes, QStringList{cases[2].path +
                                          ": no picture or document a region reads (it reads .rvt, .rtf, .txt, "
                                          ".gif, .jpg, .png, .bmp, .ico and .tif files)"});
}

}  // namespace
