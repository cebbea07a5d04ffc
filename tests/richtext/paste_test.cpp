// What a paste brings into a document, from the formats other programs put
// on the clipboard: pictures pass the checks before any decoder sees them or
// stay out, and text arrives in listed faces, the box's sizes and the
// palette's colours; the subtitle takes text only.
#include "platform/file_failure.h"
#include "platform/file_names.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paste.h"
#include "platform/richtext/pictures.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_document.h"
#include "platform/richtext/text_limits.h"

#include "char_runs.h"
#include "test_support.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

using namespace richtext;
using char_runs::runs;

namespace {

using Runs = std::vector<std::string>;

constexpr plat::WinColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kYellow = 0x00FFFF;
const std::vector<plat::WinColor> kOneColour = {kRed};
const std::vector<plat::WinColor> kThreeColours = {kRed, kGreen, kYellow};
const std::vector<plat::WinColor> kSevenColours = {kRed, kGreen, kBlue, kYellow, 0xFFFF00, 0xFF00FF, 0xFFFFFF};

QByteArray encoded(const char* format, QSize size = QSize(3, 2)) {
    return testsupport::encodedPicture(size, Qt::green, format);
}

QByteArray badPng() { return testsupport::readFile(testsupport::fixture("bad-inputs/png-text-chunk-claims-2gb.png")); }

std::unique_ptr<QMimeData> mime(std::initializer_list<std::pair<const char*, QByteArray>> formats) {
    auto data = std::make_unique<QMimeData>();
    for (const auto& [format, bytes] : formats) data->setData(QString::fromLatin1(format), bytes);
    return data;
}

PasteRules rules(PasteTarget target, std::vector<plat::WinColor> palette = kSevenColours) {
    PasteRules r;
    r.target = target;
    r.palette = std::move(palette);
    r.typing.fontName = QStringLiteral(u"宋体");
    r.typing.size = 12;
    r.typing.colour = kRed;
    return r;
}

// The names of the pictures the document's text shows.
QStringList shownPictures(const QTextDocument& doc) {
    QStringList names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) names << it.fragment().charFormat().toImageFormat().name();
    return names;
}

QString plain(const std::unique_ptr<TextDocument>& doc) {
    return doc ? plainText(characterWalk(doc.get())) : QStringLiteral("<nothing>");
}

std::vector<QTextTable*> tables(const QTextDocument& doc) {
    std::vector<QTextTable*> out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) out.push_back(t);
    return out;
}

// A picture on every road into a document: HTML references of every kind,
// RTF, the clipboard's picture formats, dropped files. `picture` is the
// bytes; files are written into `dir`.
struct Road {
    const char* name;
    std::function<std::unique_ptr<QMimeData>(const QByteArray& picture, const QString& file)> data;
    const char16_t* text;  // what every target gets besides the picture; null: nothing
};

std::vector<Road> roads() {
    auto html = [](const QString& body) {
        return mime(
            {{"text/html",
              (QStringLiteral("<meta charset=\"utf-8\"><p>before") + body + QStringLiteral("after</p>")).toUtf8()}});
    };
    return {
        {"html data: reference",
         [=](const QByteArray& p, const QString&) {
             return html(
                 QStringLiteral("<img src=\"data:image/png;base64,%1\">").arg(QString::fromLatin1(p.toBase64())));
         },
         u"beforeafter"},
        {"html file: reference",
         [=](const QByteArray&, const QString& f) {
             return html(QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(f).toString()));
         },
         u"beforeafter"},
        {"html background",
         [=](const QByteArray&, const QString& f) {
             return html(QStringLiteral("<span style=\"background-image: url(%1)\">-</span>")
                             .arg(QUrl::fromLocalFile(f).toString()));
         },
         u"before-after"},
        {"rtf picture",
         [](const QByteArray& p, const QString&) {
             return mime({{"text/rtf", "{\\rtf1\\ansi before{\\pict\\pngblip " + p.toHex() + "}after\\par}"}});
         },
         u"beforeafter"},
        {"picture format with text",
         [](const QByteArray& p, const QString&) {
             return mime({{"image/png", p}, {"text/plain", "beforeafter"}});
         },
         u"beforeafter"},
        {"dropped file",
         [](const QByteArray&, const QString& f) {
             return mime({{"text/uri-list", QUrl::fromLocalFile(f).toEncoded() + "\r\n"}, {"text/plain", f.toUtf8()}});
         },
         nullptr},
    };
}

}  // namespace

// The 93-byte PNG whose text chunk claims 2 GB, on every road into both
// targets: refused by the check before a decoder (which would report the
// chunk) is given it; the text around it arrives. A picture named by a bare
// path, which Qt's own picture handler would load as a file, stays out too.
TEST(Paste, HostilePicturesReachNoDecoderOnAnyRoad) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.png"));
    ASSERT_TRUE(testsupport::writeFile(file, badPng()));
    std::vector<Road> cases = roads();
    cases.push_back({"html bare path",
                     [](const QByteArray&, const QString& f) {
                         return mime({{"text/html", ("<p>before<img src=\"" + f + "\">after</p>").toUtf8()}});
                     },
                     u"beforeafter"});
    cases.push_back({"rtf file with the picture",
                     [](const QByteArray&, const QString&) {
                         return mime({{"application/rtf", testsupport::readFile(testsupport::fixture(
                                                              "bad-inputs/rtf-picture-text-chunk-claims-1gb.rtf"))}});
                     },
                     nullptr});
    for (const Road& road : cases)
        for (PasteTarget target : {PasteTarget::Subtitle, PasteTarget::Editor}) {
            SCOPED_TRACE(std::string(road.name) +
                         (target == PasteTarget::Editor ? " into the editor" : " into a subtitle"));
            const auto data = road.data(badPng(), file);
            std::unique_ptr<TextDocument> doc;
            const QStringList decoders =
                testsupport::loggedDuring("qt.gui.imageio", [&] { doc = pastedDocument(*data, rules(target)); });
            EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
            if (road.text) {
                EXPECT_EQ(plain(doc), QString::fromUtf16(road.text));
            }
            if (doc) {
                EXPECT_TRUE(shownPictures(*doc).isEmpty()) << shownPictures(*doc).join(' ').toStdString();
            }
        }
    // The bad RTF's text, its picture left out.
    const auto rtf =
        mime({{"text/rtf",
               testsupport::readFile(testsupport::fixture("bad-inputs/rtf-picture-text-chunk-claims-1gb.rtf"))}});
    const QString text = plain(pastedDocument(*rtf, rules(PasteTarget::Editor)));
    EXPECT_TRUE(text.startsWith(QStringLiteral("before")) && text.endsWith(QStringLiteral("after")))
        << text.toStdString();
}

// A sound PNG on the same roads arrives in the editor once, held with the
// very bytes that passed the checks; a subtitle gets the text only.
TEST(Paste, SoundPicturesArriveInTheEditorWithTheirBytes) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("good.png"));
    const QByteArray good = encoded("PNG");
    ASSERT_TRUE(testsupport::writeFile(file, good));
    for (const Road& road : roads()) {
        SCOPED_TRACE(road.name);
        const bool background = std::string(road.name) == "html background";
        const auto data = road.data(good, file);
        const std::unique_ptr<TextDocument> editor = pastedDocument(*data, rules(PasteTarget::Editor));
        ASSERT_TRUE(editor);
        const QStringList shown = shownPictures(*editor);
        ASSERT_EQ(shown.size(), background ? 0 : 1);  // a background is not a picture of the text
        if (!background) {
            EXPECT_EQ(pictureData(editor.get(), shown[0]), good);
            EXPECT_EQ(pictureImage(editor.get(), shown[0]).size(), QSize(3, 2));
        }
        const std::unique_ptr<TextDocument> subtitle = pastedDocument(*data, rules(PasteTarget::Subtitle));
        EXPECT_EQ(plain(subtitle), road.text ? QString::fromUtf16(road.text) : QStringLiteral("<nothing>"));
        if (subtitle) {
            EXPECT_TRUE(shownPictures(*subtitle).isEmpty());
        }
    }
}

// Text from a browser, a word processor or a terminal: the first listed face
// of its own (else the typing face), its size in points within 1..256
// (pixels, HTML's relative sizes and absurd sizes converted), bold, italic
// and underline, and the palette colour nearest to its own (black and grey
// text the row's first on one and three colours); a link's own look goes.
TEST(Paste, TextTakesListedFacesBoxSizesAndPaletteColours) {
    const struct {
        const char* name;
        const char* format;
        QByteArray data;
        std::vector<plat::WinColor> palette;
        Runs expected;
    } cases[] = {
        {"browser styles",
         "text/html",
         "<p style=\"font-family: Arial, sans-serif; font-size: 16px; color: rgb(51, 51, 51)\">Hi <b>you</b></p>",
         kThreeColours,
         {"Hi |Arial|12||0000ff", "you|Arial|12|B|0000ff"}},
        {"unlisted faces and a listed one later",
         "text/html",
         "<span style=\"font-family: 'No Such Face', 'courier new'; font-size: 32px\">a</span>"
         "<span style=\"font-family: system-ui\">b</span>",
         kThreeColours,
         {"a|Courier New|24||0000ff", "b|宋体|12||0000ff"}},
        {"relative and absurd sizes",
         "text/html",
         "<font size=\"7\">a</font><span style=\"font-size: 900pt\">b</span><span style=\"font-size: 0.2pt\">c</span>",
         kThreeColours,
         {"a|宋体|29||0000ff", "b|宋体|256||0000ff", "c|宋体|1||0000ff"}},
        {"colours on three colours",
         "text/html",
         "<span style=\"color:#00aa00\">g</span><span style=\"color:#ffee22\">y</span><span "
         "style=\"color:#000000\">k</span>",
         kThreeColours,
         {"g|宋体|12||00ff00", "y|宋体|12||00ffff", "k|宋体|12||0000ff"}},
        {"colours on one colour",
         "text/html",
         "<span style=\"color:#00aa00\">g</span><span style=\"color:white\">w</span>",
         kOneColour,
         {"gw|宋体|12||0000ff"}},
        {"colours on full colour",
         "text/html",
         "<span style=\"color:#000080\">b</span><span style=\"color:#888888\">w</span><i>i</i><u>u</u>",
         kSevenColours,
         {"b|宋体|12||ff0000", "w|宋体|12||ffffff", "i|宋体|12|I|0000ff", "u|宋体|12|U|0000ff"}},
        {"a link", "text/html", "<a href=\"http://example.com/\">link</a>", kSevenColours, {"link|宋体|12||ff0000"}},
        {"word processor rtf",
         "text/rtf",
         "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1 Calibri;}}"
         "{\\colortbl;\\red0\\green128\\blue0;}\\f0\\fs48\\cf1 \\'d6\\'d0\\f1\\fs1000 x\\par}",
         kThreeColours,
         {"中|宋体|24||00ff00", "x|宋体|256||00ff00"}},
        {"terminal text",
         "text/plain",
         "ls -l\r\ntotal 0\x1b[0m\x07",
         kThreeColours,
         {"ls -l|宋体|12||0000ff", "\\r", "total 0[0m|宋体|12||0000ff"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = mime({{c.format, c.data}});
        const std::unique_ptr<TextDocument> doc = pastedDocument(*data, rules(PasteTarget::Subtitle, c.palette));
        ASSERT_TRUE(doc);
        EXPECT_EQ(runs(*doc), c.expected);
        for (const QTextFormat& f : doc->allFormats()) EXPECT_FALSE(f.boolProperty(QTextFormat::IsAnchor));
    }
}

// Text without a format of its own takes the typing format at the caret,
// itself brought into the list, the range and the palette.
TEST(Paste, PlainTextTakesTheTypingFormat) {
    PasteRules r = rules(PasteTarget::Subtitle, kThreeColours);
    r.typing.fontName = QStringLiteral("simhei");
    r.typing.size = 20;
    r.typing.bold = true;
    r.typing.colour = kGreen;
    EXPECT_EQ(runs(*pastedDocument(*mime({{"text/plain", "ab"}}), r)), (Runs{"ab|SimHei|20|B|00ff00"}));
    r.typing.fontName = QStringLiteral("No Such Face");
    r.typing.size = 0;
    r.typing.bold = false;
    r.typing.colour = 0x808080;  // grey: nearer to yellow than to red
    EXPECT_EQ(runs(*pastedDocument(*mime({{"text/plain", "ab"}}), r)), (Runs{"ab|宋体|1||00ffff"}));
}

// A page with a table, a list, a rule, a link and a picture: a subtitle
// gets each table row as one line and no picture, line or link; the editor
// keeps the table in its own style and the rule as a line.
TEST(Paste, SubtitleGetsTextOnlyAndTheEditorKeepsTablesAndLines) {
    const QByteArray html = "<p>Top <a href=\"x.html\">link</a></p>"
                            "<table border=\"1\" width=\"50%\"><tr><td>Name</td><td>Age</td></tr>"
                            "<tr><td colspan=\"2\">Ann <img src=\"http://example.com/a.png\"></td></tr></table>"
                            "<ul><li>one</li><li>two</li></ul><hr><p>end</p>";
    const auto data = mime({{"text/html", html}});
    const std::unique_ptr<TextDocument> subtitle = pastedDocument(*data, rules(PasteTarget::Subtitle));
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(plain(subtitle), QStringLiteral("Top link\rName Age\rAnn \rone\rtwo\rend"));
    EXPECT_TRUE(tables(*subtitle).empty());
    for (const QTextFormat& f : subtitle->allFormats()) EXPECT_FALSE(isHorizontalLine(f));

    const std::unique_ptr<TextDocument> editor = pastedDocument(*data, rules(PasteTarget::Editor));
    ASSERT_TRUE(editor);
    const std::vector<QTextTable*> t = tables(*editor);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->rows(), 2);
    EXPECT_EQ(t[0]->columns(), 2);
    EXPECT_EQ(t[0]->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(cellBorderColour(t[0]->cellAt(0, 1)), kRed);
    EXPECT_EQ(t[0]->format().property(TableBestWidth).toInt(), -50);
    int lines = 0;
    for (const QTextFormat& f : editor->allFormats()) lines += isHorizontalLine(f);
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(shownPictures(*editor).isEmpty());
    // The rule is a paragraph of its own, with no character.
    EXPECT_EQ(plain(editor), QStringLiteral("Top link\rName\rAge\rAnn \rone\rtwo\r\rend"));
}

// A document holds at most kMaxTableCells table cells: a pasted table that
// would go beyond what is left, or one inside a cell, becomes lines.
TEST(Paste, TablesBeyondTheCellsLeftOrInsideCellsBecomeLines) {
    const QByteArray table3x3 = "<table><tr><td>a</td><td>b</td><td>c</td></tr><tr><td>d</td><td>e</td><td>f</td></tr>"
                                "<tr><td>g</td><td>h</td><td>i</td></tr></table>";
    const struct {
        const char* name;
        QByteArray html;
        int cellsLeft;
        int tablesKept;
        const char* text;
    } cases[] = {
        // A table stands between paragraphs, empty ones at the start and end.
        {"room for it", table3x3, 9, 1, "\ra\rb\rc\rd\re\rf\rg\rh\ri\r"},
        {"no room", table3x3, 8, 0, "a b c\rd e f\rg h i"},
        {"a table in a cell",
         "<table><tr><td>x<table><tr><td>p</td><td>q</td></tr><tr><td>r</td></tr></table></td>"
         "<td>y</td></tr></table>",
         kMaxTableCells, 1, "\rx\rp q\rr\ry\r"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasteRules r = rules(PasteTarget::Editor);
        r.tableCells = c.cellsLeft;
        const std::unique_ptr<TextDocument> doc = pastedDocument(*mime({{"text/html", c.html}}), r);
        ASSERT_TRUE(doc);
        EXPECT_EQ(int(tables(*doc).size()), c.tablesKept);
        EXPECT_EQ(plain(doc), QString::fromLatin1(c.text));
    }
}

// A table copied in the editor comes back with what its table commands set:
// merged cells, border colours (the palette's nearest) and vertical alignment.
TEST(Paste, ATableCopiedInTheEditorKeepsItsCellSettings) {
    TextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    QTextTable* t = insertEditorTable(c, 2, 3, -100);
    t->mergeCells(1, 0, 1, 2);
    QTextTableCell green = t->cellAt(0, 1);
    setCellBorderColour(green, 0x00EE00, 1);
    setCellVAlign(green, VAlign::Bottom);
    t->cellAt(1, 2).firstCursorPosition().insertText(QStringLiteral("x"));
    QTextCursor all(&doc);
    all.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const auto copied = mime({{"text/rtf", writeRtf(selectedDocument(all).get())}});

    const std::unique_ptr<TextDocument> pasted = pastedDocument(*copied, rules(PasteTarget::Editor, kThreeColours));
    ASSERT_TRUE(pasted);
    const std::vector<QTextTable*> back = tables(*pasted);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0]->cellAt(1, 0).columnSpan(), 2);
    EXPECT_EQ(cellBorderColour(back[0]->cellAt(0, 1)), kGreen);
    EXPECT_EQ(cellVAlign(back[0]->cellAt(0, 1)), VAlign::Bottom);
    EXPECT_EQ(cellBorderColour(back[0]->cellAt(0, 0)), kRed);
    EXPECT_EQ(cellVAlign(back[0]->cellAt(0, 0)), VAlign::Default);
}

// The formats are tried RTF first, then HTML, pictures, files and plain
// text; one that reads to nothing passes to the next, and the plain text of
// files names them and is not taken.
TEST(Paste, SourcesAreTriedInOrderAndEmptyOnesPassOn) {
    const QByteArray png = encoded("PNG");
    const struct {
        const char* name;
        std::unique_ptr<QMimeData> data;
        bool subtitleCan, editorCan;
        const char* subtitle;  // plain text, or "<nothing>"
        const char* editor;
        int editorPictures;
    } cases[] = {
        {"rtf before html", mime({{"text/html", "<p>html</p>"}, {"text/rtf", "{\\rtf1 rtf\\par}"}}), true, true, "rtf",
         "rtf", 0},
        {"broken rtf", mime({{"text/html", "<p>html</p>"}, {"text/rtf", "not rtf"}}), true, true, "html", "html", 0},
        {"html of a web picture",
         mime({{"text/html", "<img src=\"https://example.com/a.png\">"}, {"image/png", png}, {"text/plain", "alt"}}),
         true, true, "alt", "\xef\xbf\xbc", 1},
        {"pictures only", mime({{"image/jpeg", encoded("JPEG")}, {"image/bmp", encoded("BMP")}}), false, true,
         "<nothing>", "\xef\xbf\xbc", 1},
        {"files", mime({{"text/uri-list", "file:///nowhere/a.png\r\n"}, {"text/plain", "/nowhere/a.png"}}), true, true,
         "<nothing>", "<nothing>", 0},
        {"web address", mime({{"text/uri-list", "https://example.com/\r\n"}, {"text/plain", "https://example.com/"}}),
         true, true, "https://example.com/", "https://example.com/", 0},
        {"nothing usable", mime({{"application/x-other", "x"}}), false, false, "<nothing>", "<nothing>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(canPaste(*c.data, rules(PasteTarget::Subtitle)), c.subtitleCan);
        EXPECT_EQ(canPaste(*c.data, rules(PasteTarget::Editor)), c.editorCan);
        EXPECT_EQ(plain(pastedDocument(*c.data, rules(PasteTarget::Subtitle))), QString::fromUtf8(c.subtitle));
        const std::unique_ptr<TextDocument> editor = pastedDocument(*c.data, rules(PasteTarget::Editor));
        EXPECT_EQ(editor ? editor->toPlainText() : QStringLiteral("<nothing>"), QString::fromUtf8(c.editor));
        if (editor) {
            EXPECT_EQ(shownPictures(*editor).size(), c.editorPictures);
        }
    }
}

// A copy carries its pictures as RTF, which holds the checked bytes as they
// came (a JPEG is not made again); a picture the document holds without
// checked bytes is never written.
TEST(Paste, CopiesAndSavesWriteTheCheckedBytes) {
    const QByteArray jpeg = encoded("JPEG", QSize(5, 4));
    TextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    ASSERT_TRUE(insertPicture(c, jpeg));
    c.insertText(QStringLiteral("b"));
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("unchecked")),
                    QImage(2, 2, QImage::Format_RGB32));
    QTextImageFormat unchecked;
    unchecked.setName(QStringLiteral("unchecked"));
    c.insertImage(unchecked);

    QTextCursor selection(&doc);
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    const QByteArray rtf = writeRtf(selectedDocument(selection).get());
    EXPECT_TRUE(rtf.contains("\\jpegblip\\picw5\\pich4")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(jpeg.toHex().left(128)));
    EXPECT_EQ(rtf.count("\\pict"), 1);

    const std::unique_ptr<TextDocument> pasted = pastedDocument(*mime({{"text/rtf", rtf}}), rules(PasteTarget::Editor));
    ASSERT_TRUE(pasted);
    const QStringList shown = shownPictures(*pasted);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(pictureData(pasted.get(), shown[0]), jpeg);

    // Into another document, pictures first.
    TextDocument other;
    setupDocument(&other);
    QTextCursor at(&other);
    insertDocument(at, *pasted);
    EXPECT_EQ(pictureData(&other, shown[0]), jpeg);
    EXPECT_EQ(other.toPlainText(), QStringLiteral("a\xfffc"
                                                  "b"));
}

// The documents here fetch nothing by themselves: neither a local file, nor
// a "data:" payload, nor a name relative to the working folder.
TEST(TextDocumentResources, NothingIsLoadedByName) {
    QTemporaryDir dir;
    const QByteArray png = encoded("PNG");
    const QString file = dir.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(testsupport::writeFile(file, png));
    TextDocument doc;
    setupDocument(&doc);
    const QUrl names[] = {QUrl::fromLocalFile(file), QUrl(QStringLiteral("data:image/png;base64,") + png.toBase64()),
                          QUrl(file)};
    for (const QUrl& name : names)
        EXPECT_FALSE(doc.resource(QTextDocument::ImageResource, name).isValid()) << name.toString().toStdString();
    // A picture of its own comes back from its bytes once its decoded form is gone.
    const QString own = addPicture(&doc, png);
    doc.addResource(QTextDocument::ImageResource, QUrl(own), QVariant());
    EXPECT_EQ(doc.resource(QTextDocument::ImageResource, QUrl(own)).value<QImage>().size(), QSize(3, 2));
}

// Only regular files are read as pictures, and only up to the limit.
TEST(PictureFiles, OnlyRegularFilesAreRead) {
    QByteArray bytes;
    QString error;
    EXPECT_FALSE(readPictureFile(QStringLiteral("/dev/zero"), &bytes, &error));
    EXPECT_FALSE(error.isEmpty());
    QTemporaryDir dir;
    EXPECT_FALSE(readPictureFile(dir.path(), &bytes));
    EXPECT_TRUE(referencedPictureBytes(QStringLiteral("file:///dev/zero")).isEmpty());
    EXPECT_TRUE(referencedPictureBytes(QStringLiteral("https://example.com/a.png")).isEmpty());
    EXPECT_EQ(referencedPictureBytes(QStringLiteral("data:,a%20b")), QByteArray("a b"));
    EXPECT_EQ(referencedPictureBytes(QStringLiteral("data:image/png;BASE64,YWJj")), QByteArray("abc"));
}

namespace {

// Dropped or pasted names of a FIFO, a socket, a folder and /dev/zero: each
// is refused by name, unopened, in either box, and the paste returns at once;
// a sound picture dropped with them still arrives in the editor.
TEST(PasteNames, NamesThatAreNoRegularFileAreRefusedUnopened) {
    QTemporaryDir dir;
    const QString sound = dir.filePath(QStringLiteral("sound.png"));
    ASSERT_TRUE(testsupport::writeFile(sound, encoded("PNG")));
    for (const testsupport::special_file& f : testsupport::special_files(dir.path()))
        for (PasteTarget target : {PasteTarget::Subtitle, PasteTarget::Editor}) {
            const bool editor = target == PasteTarget::Editor;
            SCOPED_TRACE(std::string(f.what) + (editor ? " into the editor" : " into the subtitle"));
            const auto data = mime({{"text/uri-list", QUrl::fromLocalFile(f.path).toEncoded() + "\r\n" +
                                                          QUrl::fromLocalFile(sound).toEncoded() + "\r\n"}});
            EXPECT_TRUE(canPaste(*data, rules(target)));
            QString refusal;
            std::unique_ptr<TextDocument> doc;
            testsupport::within_deadline(f.what, [&] { doc = pastedDocument(*data, rules(target), &refusal); });
            // The subtitle names the picture too: it takes text only.
            const QString not_text = plat::failure_text(sound, plat::kNotTextDocument);
            EXPECT_EQ(refusal, plat::regular_file_refusal(f.path) + (editor ? QString() : "\n" + not_text));
            EXPECT_TRUE(refusal.startsWith(f.path)) << refusal.toStdString();
            EXPECT_EQ(doc != nullptr, editor);
            if (doc) {
                EXPECT_EQ(shownPictures(*doc).size(), 1);
            }
        }
}

// Text is taken up to what may still go in and refused past it, from plain
// text, RTF and HTML alike; HTML too long to read gives way to the plain
// text beside it, which decides.
TEST(PasteNames, TextBeyondTheLimitIsRefusedWithTheLimit) {
    constexpr qsizetype kMax = 40;
    auto limited = [](PasteTarget target) {
        PasteRules r = rules(target);
        r.maxCharacters = kMax;
        return r;
    };
    const QByteArray fits = QByteArray(19, 'a') + "\r\n" + QByteArray(20, 'b');  // 19 + 1 + 20
    const QByteArray over = fits + "c";
    const QByteArray longHtml = "<p>" + QByteArray(kMax * 17, ' ') + "x</p>";
    const struct {
        const char* name;
        std::function<std::unique_ptr<QMimeData>()> data;
        bool taken;
    } cases[] = {
        {"text at the limit",
         [&] {
             return mime({{"text/plain", fits}});
         },
         true},
        {"text past it",
         [&] {
             return mime({{"text/plain", over}});
         },
         false},
        {"rtf at the limit",
         [&] {
             return mime({{"text/rtf", "{\\rtf1\\ansi " + QByteArray(40, 'a') + "}"}});
         },
         true},
        {"rtf paragraphs at the limit",
         [&] {
             return mime({{"text/rtf",
                           "{\\rtf1\\ansi " + QByteArray(19, 'a') + "\\par " + QByteArray(20, 'b') + "\\par}"}});
         },
         true},
        {"rtf past it",
         [&] {
             return mime({{"text/rtf", "{\\rtf1\\ansi " + QByteArray(41, 'a') + "}"}});
         },
         false},
        {"html past it",
         [&] {
             return mime({{"text/html", "<p>" + QByteArray(41, 'a') + "</p>"}});
         },
         false},
        {"long html beside short text",
         [&] {
             return mime({{"text/html", longHtml}, {"text/plain", "short"}});
         },
         true},
        {"long html alone",
         [&] {
             return mime({{"text/html", longHtml}});
         },
         false},
    };
    for (const auto& c : cases)
        for (PasteTarget target : {PasteTarget::Subtitle, PasteTarget::Editor}) {
            SCOPED_TRACE(std::string(c.name) +
                         (target == PasteTarget::Editor ? " into the editor" : " into the subtitle"));
            QString refusal;
            const std::unique_ptr<TextDocument> doc = pastedDocument(*c.data(), limited(target), &refusal);
            EXPECT_EQ(doc != nullptr, c.taken);
            EXPECT_EQ(refusal, c.taken ? QString() : tooMuchText(kMax));
            if (doc) {
                EXPECT_LE(documentCharacters(doc.get()), kMax);
            }
        }
    EXPECT_TRUE(tooMuchText(kMax).contains(QStringLiteral("40"))) << tooMuchText(kMax).toStdString();
}

}  // namespace
