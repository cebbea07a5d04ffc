// Pasting into every box the operator types text into, when the clipboard
// holds nothing at all (as an empty X clipboard or selection gives) and when
// it holds text: the first inserts nothing, the second inserts the text.
// Then what other programs put on the clipboard or drop, pasted with the
// keys into the subtitle box and the text editor: pictures reach a decoder
// only through the checks (the subtitle takes none), and text arrives in
// faces, sizes and colours the box shows.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>

#include "attributes/DocEdit.h"
#include "attributes/subtitle_page.h"
#include "fixture.h"
#include "platform/file_names.h"
#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/text_limits.h"
#include "test_support.h"

namespace {

QString text_of(QWidget* box) {
    if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->toPlainText();
    return static_cast<QTextEdit*>(box)->toPlainText();
}

// Clicks into the box and pastes with the keys, first an empty clipboard,
// then one with text.
void paste_into(QWidget* box, const std::string& name) {
    QWidget* inside = qobject_cast<QAbstractScrollArea*>(box)->viewport();
    QTest::mouseClick(inside, Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    ASSERT_EQ(QApplication::focusWidget(), box) << name;
    const QString before = text_of(box);
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(text_of(box), before) << name;
    QApplication::clipboard()->setText(QStringLiteral(u"粘贴"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(text_of(box).contains(QStringLiteral(u"粘贴"))) << name;
}

class Paste : public PanelTest {
protected:
    bool show_panel() {
        panel->resize(1263, 600);
        panel->show();
        panel->activateWindow();
        return QTest::qWaitForWindowActive(panel.get(), 5000);
    }
};

TEST_F(Paste, AnEmptyClipboardPastesNothingIntoThePanelsTextBoxes) {
    struct box_case {
        int kind;  // region kind, -1 for the program page
        const char* box;
    };
    const box_case cases[] = {
        {REGION_SUBTITLE, "redt_single"},
        {REGION_MULTIFUNCTION, "mmo_custom_time"},
        {REGION_MULTIFUNCTION, "mmo_custom_strings"},
        {REGION_DYNAMIC_FONT, "mmo_dtzk_default_txt"},
        {-1, "mmo_tts"},
    };
    const QString subtitle = dir.path() + "/news.rtf";
    ASSERT_TRUE(testsupport::writeFile(subtitle, "{\\rtf1\\ansi news}"));
    program()->tts.TTS_Enable = 1;
    ASSERT_TRUE(show_panel());
    for (const box_case& c : cases) {
        if (c.kind < 0) {
            select_program_node(0);
        } else {
            ASSERT_TRUE(tree.add_region_ui(c.kind)) << c.box;
            if (c.kind == REGION_SUBTITLE) {
                ASSERT_TRUE(add_file(screen(), subtitle));
            }
            select_region_node(0, program()->region_count - 1);
        }
        auto* box = find<QWidget>(c.box);
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << c.box;
        paste_into(box, c.box);
    }
}

TEST_F(Paste, AnEmptyClipboardPastesNothingIntoTheTextEditor) {
    TForm7 editor;
    editor.set_modal_loop(false);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, 5000));
    paste_into(editor.findChild<QTextEdit*>("rve1"), "rve1");
}

// ---- What other programs paste and drop

QByteArray sound_png() { return testsupport::encodedPicture(QSize(3, 2), Qt::green); }

QByteArray bad_png() { return testsupport::readFile(testsupport::fixture("bad-inputs/png-text-chunk-claims-2gb.png")); }

QMimeData* mime(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : formats) data->setData(QString::fromLatin1(format), bytes);
    return data;
}

// The pictures a document's text shows, as the bytes it holds them with.
QList<QByteArray> shown_pictures(const QTextDocument* doc) {
    QList<QByteArray> out;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                out << richtext::pictureData(doc, it.fragment().charFormat().toImageFormat().name());
    return out;
}

// Face, size and colour of every character: what the boxes draw it with.
QSet<QString> looks(const QTextDocument* doc) {
    QSet<QString> out;
    for (const richtext::CharInfo& c : richtext::characterWalk(doc, 0))
        out << QStringLiteral("%1 %2 %3").arg(c.fontName).arg(c.size).arg(c.colour, 6, 16, QLatin1Char('0'));
    return out;
}

// The subtitle page of a subtitle region and the text editor on an RTF
// document of the image/text region, both on the panel's three colours.
class PastedContent : public Paste {
protected:
    std::unique_ptr<TForm7> editor;
    QString bad_file, sound_file, document;

    void SetUp() override {
        Paste::SetUp();
        bad_file = dir.path() + "/bad.png";
        sound_file = dir.path() + "/sound.png";
        ASSERT_TRUE(testsupport::writeFile(bad_file, bad_png()));
        ASSERT_TRUE(testsupport::writeFile(sound_file, sound_png()));
        ASSERT_TRUE(tree.add_region_ui(REGION_SUBTITLE));
        ASSERT_TRUE(testsupport::writeFile(dir.path() + "/news.rtf", "{\\rtf1\\ansi }"));
        ASSERT_TRUE(add_file(screen(), dir.path() + "/news.rtf"));
        ASSERT_TRUE(show_panel());
        select_region_node(0, 1);

        document = dir.path() + "/doc.rtf";
        ASSERT_TRUE(testsupport::writeFile(document, "{\\rtf1\\ansi }"));
        ASSERT_TRUE(select_region(program(), 0));
        ASSERT_TRUE(add_file(screen(), document));
        editor = std::make_unique<TForm7>();
        editor->set_modal_loop(false);
        editor->set_colour_lists({QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"黄")});
        ASSERT_TRUE(editor->edit_document(document, 400));
    }
    void TearDown() override {
        editor.reset();
        Paste::TearDown();
    }
    QTextEdit* subtitle_box() { return find<QTextEdit>("redt_single"); }
    QTextEdit* editor_box() { return editor->findChild<QTextEdit*>("rve1"); }

    // Empties the box with the keys, puts the data on the clipboard and
    // pastes it with Ctrl+V; what Qt's picture decoders reported meanwhile.
    QStringList paste(QTextEdit* box, QMimeData* data) {
        QWidget* window = box->window();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window, 5000));
        QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Delete);
        // Each paste starts from normal text, whatever the last one left.
        box->setCurrentCharFormat(richtext::normalTextFormat());
        QApplication::clipboard()->setMimeData(data);
        return testsupport::loggedDuring("qt.gui.imageio",
                                         [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier); });
    }

    // Drags the data over the box and drops it there, as the window system
    // delivers a drop from another program.
    QStringList drop(QTextEdit* box, QMimeData* data) {
        std::unique_ptr<QMimeData> owned(data);
        return testsupport::loggedDuring("qt.gui.imageio",
                                         [&] { testsupport::drop_onto(box->viewport(), data, QPoint(6, 6)); });
    }

    QByteArray browser_html() const {
        return QStringLiteral(
                   "<meta charset=\"utf-8\"><p style=\"font-family: Arial, Helvetica, sans-serif; font-size: 16px; "
                   "color: rgb(51, 51, 51)\">Hello <img src=\"data:image/png;base64,%1\">world "
                   "<img src=\"%2\">and <img src=\"data:image/png;base64,%3\" width=\"30\">!</p>")
            .arg(QString::fromLatin1(bad_png().toBase64()), QUrl::fromLocalFile(bad_file).toString(),
                 QString::fromLatin1(sound_png().toBase64()))
            .toUtf8();
    }
};

// Browser HTML with the hostile PNG as a "data:" and a "file:" picture and a
// sound one: no decoder is given the hostile one. The subtitle gets the text
// only, in a face its font box lists, a size its size box shows and a
// palette colour; the editor also gets the sound picture, saved in the RTF
// file with the bytes that were checked.
TEST_F(PastedContent, BrowserHtmlWithPicturesArrivesReadableAndChecked) {
    for (QTextEdit* box : {subtitle_box(), editor_box()}) {
        const bool in_editor = box == editor_box();
        SCOPED_TRACE(in_editor ? "editor" : "subtitle");
        const QStringList decoders = paste(box, mime({{"text/html", browser_html()}, {"text/plain", "Hello world and!"}}));
        EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(richtext::plainText(richtext::characterWalk(box->document())), QStringLiteral("Hello world and !"));
        EXPECT_EQ(looks(box->document()), QSet<QString>{QStringLiteral("Arial 12 0000ff")});
        EXPECT_EQ(shown_pictures(box->document()), in_editor ? QList<QByteArray>{sound_png()} : QList<QByteArray>{});
        // The caret's boxes show what the pasted text is drawn with.
        QWidget* window = box->window();
        EXPECT_EQ(window->findChild<QComboBox*>("cbb_font_name")->currentText(), QStringLiteral("Arial"));
        EXPECT_EQ(window->findChild<QSpinBox*>("ud_font_size")->value(), 12);
        EXPECT_EQ(window->findChild<QComboBox*>("cbb_color")->currentIndex(), 0);
    }
    // The editor's edit is saved once the typing pauses: the picture as it came.
    ASSERT_TRUE(typing_settled(editor_box()->window()));
    const QByteArray saved = testsupport::readFile(document);
    EXPECT_TRUE(saved.contains(sound_png().toHex().left(128))) << saved.toStdString();
    EXPECT_EQ(saved.count("\\pict"), 1);
    // The subtitle's edit is saved when it is left.
    select_region_node(0, 0);
    EXPECT_FALSE(testsupport::readFile(dir.path() + "/news.rtf").contains("\\pict"));
}

// Word processors' RTF (the hostile picture inside), pictures alone, and a
// terminal's text, pasted into both boxes.
TEST_F(PastedContent, RtfPicturesAndPlainTextArriveAsEachBoxTakesThem) {
    const QByteArray bad_rtf =
        testsupport::readFile(testsupport::fixture("bad-inputs/rtf-picture-text-chunk-claims-1gb.rtf"));
    const QByteArray sound_rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}{\\colortbl;\\red0\\green255\\blue0;}"
                                 "\\f0\\fs40\\cf1 pic{\\pict\\pngblip " +
                                 sound_png().toHex() + "}\\par}";
    const struct {
        const char* name;
        std::function<QMimeData*()> data;
        const char* subtitle;  // text of the box afterwards
        const char* editor;
        int editor_pictures;
        const char* look;  // face, size and colour of the text, when there is some
    } cases[] = {
        {"rtf with the hostile picture", [&] { return mime({{"text/rtf", bad_rtf}}); }, nullptr, nullptr, 0, nullptr},
        {"rtf as application/rtf with a sound picture", [&] { return mime({{"application/rtf", sound_rtf}}); }, "pic",
         "pic\xef\xbf\xbc", 1, "Courier New 20 00ff00"},
        {"hostile picture", [] { return mime({{"image/png", bad_png()}}); }, "", "", 0, nullptr},
        {"sound picture", [] { return mime({{"image/png", sound_png()}}); }, "", "\xef\xbf\xbc", 1, nullptr},
        {"terminal text", [] { return mime({{"text/plain", "$ ls\nnews.rtf"}}); }, "$ ls\nnews.rtf", "$ ls\nnews.rtf", 0,
         "宋体 12 0000ff"},
    };
    for (const auto& c : cases)
        for (QTextEdit* box : {subtitle_box(), editor_box()}) {
            const bool in_editor = box == editor_box();
            SCOPED_TRACE(std::string(c.name) + (in_editor ? " into the editor" : " into the subtitle"));
            const QStringList decoders = paste(box, c.data());
            EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
            const char* text = in_editor ? c.editor : c.subtitle;
            if (text) {
                EXPECT_EQ(box->toPlainText(), QString::fromUtf8(text));
            } else {
                EXPECT_TRUE(box->toPlainText().startsWith(QStringLiteral("before"))) << box->toPlainText().toStdString();
                EXPECT_TRUE(box->toPlainText().endsWith(QStringLiteral("after")));
            }
            EXPECT_EQ(shown_pictures(box->document()).size(), in_editor ? c.editor_pictures : 0);
            if (c.look) {
                EXPECT_EQ(looks(box->document()), QSet<QString>{QString::fromUtf8(c.look)});
            }
        }
}

// Files dropped from a file manager: the editor takes the sound picture and
// refuses the hostile one unread by any decoder; the subtitle takes no
// pictures (it names them). HTML dropped from a browser arrives as it does
// by the clipboard.
TEST_F(PastedContent, DroppedFilesAndHtmlPassTheSameChecks) {
    auto files = [&] {
        return mime({{"text/uri-list",
                      QUrl::fromLocalFile(bad_file).toEncoded() + "\r\n" + QUrl::fromLocalFile(sound_file).toEncoded() + "\r\n"},
                     {"text/plain", (bad_file + "\n" + sound_file).toUtf8()}});
    };
    for (QTextEdit* box : {subtitle_box(), editor_box()}) {
        const bool in_editor = box == editor_box();
        SCOPED_TRACE(in_editor ? "editor" : "subtitle");
        box->clear();
        QStringList decoders = drop(box, files());
        EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(shown_pictures(box->document()), in_editor ? QList<QByteArray>{sound_png()} : QList<QByteArray>{});
        EXPECT_FALSE(box->toPlainText().contains(QStringLiteral("png")));

        box->clear();
        decoders = drop(box, mime({{"text/html", browser_html()}}));
        EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
        EXPECT_EQ(richtext::plainText(richtext::characterWalk(box->document())), QStringLiteral("Hello world and !"));
        EXPECT_EQ(shown_pictures(box->document()).size(), in_editor ? 1 : 0);
    }
}

// A copy in the editor carries its picture into another document and its
// text into the subtitle.
TEST_F(PastedContent, ACopyFromTheEditorKeepsWhatEachBoxTakes) {
    paste(editor_box(), mime({{"text/html", browser_html()}}));
    ASSERT_EQ(shown_pictures(editor_box()->document()).size(), 1);
    QTest::keyClick(editor_box(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor_box(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));

    QTextEdit* box = subtitle_box();
    box->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box->window(), 5000));
    QTest::mouseClick(box->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->toPlainText(), QStringLiteral("Hello world and !"));
    EXPECT_TRUE(shown_pictures(box->document()).isEmpty());

    // A new document of the editor (cleared with its button) gets it whole.
    editor->findChild<QAbstractButton*>("btn_new")->click();
    editor->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get(), 5000));
    QTest::keyClick(editor_box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(shown_pictures(editor_box()->document()), QList<QByteArray>{sound_png()});
}

// A FIFO, a socket, a folder and /dev/zero pasted from the clipboard and
// dropped onto either box: the paste and the drop return at once, the box is
// unchanged and a message names the file.
TEST_F(PastedContent, NamesThatAreNoRegularFileAreRefusedAtOnce) {
    for (const testsupport::special_file& f : testsupport::special_files(dir.path()))
        for (QTextEdit* box : {subtitle_box(), editor_box()}) {
            SCOPED_TRACE(std::string(f.what) + (box == editor_box() ? " into the editor" : " into the subtitle"));
            auto files = [&] {
                return mime({{"text/uri-list", QUrl::fromLocalFile(f.path).toEncoded() + "\r\n"},
                             {"text/plain", f.path.toUtf8()}});
            };
            const QString refusal = plat::regular_file_refusal(f.path);
            ASSERT_FALSE(refusal.isEmpty());
            notifier.boxes.clear();
            testsupport::within_deadline(f.what, [&] { paste(box, files()); });
            EXPECT_TRUE(box->toPlainText().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{refusal}, 10000);
            notifier.boxes.clear();
            testsupport::within_deadline(f.what, [&] { drop(box, files()); });
            EXPECT_TRUE(box->toPlainText().isEmpty());
            QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{refusal}, 10000);
        }
}

// Text from the clipboard: as much as a subtitle can send goes in; a
// character more, and 50 MB into the editor, are refused with the limit and
// leave the box as it was.
TEST_F(PastedContent, TextBeyondWhatTheRegionCanSendIsRefusedWithTheLimit) {
    const QString at_limit(richtext::kMaxSubtitleCharacters, QChar(u'字'));
    auto text = [](const QString& t) {
        auto* data = new QMimeData;
        data->setText(t);
        return data;
    };
    paste(subtitle_box(), text(at_limit));
    EXPECT_EQ(subtitle_box()->toPlainText(), at_limit);
    EXPECT_TRUE(notifier.boxes.isEmpty());

    paste(subtitle_box(), text(at_limit + QStringLiteral("!")));
    EXPECT_TRUE(subtitle_box()->toPlainText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{richtext::tooMuchText(richtext::kMaxSubtitleCharacters)}, 10000);
    EXPECT_TRUE(notifier.boxes.first().contains(QStringLiteral("8192")));

    // What is there counts: a paste that would take the box past it is refused.
    notifier.boxes.clear();
    paste(subtitle_box(), text(at_limit));
    QTest::keyClick(subtitle_box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(subtitle_box()->toPlainText(), at_limit);
    QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{richtext::tooMuchText(richtext::kMaxSubtitleCharacters)}, 10000);

    // The editor takes as much as a document can show, and no more.
    notifier.boxes.clear();
    const QString document_limit = QString(richtext::kMaxDocumentCharacters - 1, QChar(u'a')) + QStringLiteral("\n");
    paste(editor_box(), text(document_limit));
    EXPECT_EQ(editor_box()->document()->characterCount() - 1, richtext::kMaxDocumentCharacters);
    QTest::keyClick(editor_box(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(editor_box()->document()->characterCount() - 1, richtext::kMaxDocumentCharacters);
    QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{richtext::tooMuchText(richtext::kMaxDocumentCharacters)}, 10000);

    notifier.boxes.clear();
    paste(editor_box(), text(QString(50 << 20, QChar(u'a'))));
    EXPECT_TRUE(editor_box()->toPlainText().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(notifier.boxes, QStringList{richtext::tooMuchText(richtext::kMaxDocumentCharacters)},
                              10000);
}

}  // namespace
