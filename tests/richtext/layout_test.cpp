#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/textfile.h"

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "test_support.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <set>

using namespace richtext;

namespace {

constexpr plat::WinColor kRed = 0x0000FF, kGreen = 0x00FF00;

QTextCharFormat font(plat::WinColor colour, int points = 12, const QString& face = QStringLiteral("宋体")) {
    QTextCharFormat f;
    f.setFontFamilies({face});
    f.setFontPointSize(points);
    f.setForeground(plat::toQColor(colour));
    return f;
}

// Five lines of 16-pixel text at width 64: a paragraph that wraps once and
// three short ones.
void fixedDocument(QTextDocument* doc) {
    setupDocument(doc);
    QTextCursor c(doc);
    c.insertText(QStringLiteral("汉字汉字汉字"), font(kRed));
    c.insertBlock();
    c.insertText(QStringLiteral("一二"), font(kGreen));
    c.insertBlock();
    c.insertText(QStringLiteral("三四五六"), font(kRed));
    c.insertBlock();
    c.insertText(QStringLiteral("七"), font(kRed));
}

std::set<plat::WinColor> colours(const gfx::Bitmap& b) {
    std::set<plat::WinColor> s;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) s.insert(b.pixel(x, y));
    return s;
}

QByteArray png(int w, int h) { return testsupport::encodedPicture(QSize(w, h), Qt::white); }

// A document holding one white picture w x h and nothing else.
void pictureDocument(QTextDocument* doc, int w, int h) {
    setupDocument(doc);
    QTextCursor c(doc);
    ASSERT_TRUE(insertPicture(c, png(w, h)));
}

// "汉字汉字" in red "宋体" 12 as the canvas draws it with its cell at row y.
gfx::Bitmap canvasLine(int w, int h, int y) {
    gfx::Bitmap line(w, h);
    gfx::Canvas canvas(line);
    canvas.font = gfx::LogFont{QStringLiteral("宋体"), 12};
    canvas.font.color = kRed;
    canvas.brush.style = gfx::BrushStyle::Clear;
    canvas.textOut(0, y, QStringLiteral("汉字汉字"));
    return line;
}

}  // namespace

TEST(Paginator, CountsPagesAndLastPageHeightAtAWidthAndHeight) {
    QTextDocument doc;
    fixedDocument(&doc);
    Paginator p(&doc, 64);
    EXPECT_EQ(p.contentHeight(), 80);
    // Table of page heights: count and what stands on the last page.
    const struct {
        int height, pages, last;
    } cases[] = {{32, 3, 16}, {16, 5, 16}, {40, 3, 16}, {80, 1, 80}, {9999, 1, 80}, {20, 5, 16}};
    for (auto c : cases) {
        SCOPED_TRACE(c.height);
        EXPECT_EQ(p.paginate(c.height), c.pages);
        EXPECT_EQ(p.pageCount(), c.pages);
        EXPECT_EQ(p.lastPageHeight(), c.last);
    }
    // An empty document is one empty page.
    QTextDocument empty;
    Paginator e(&empty, 64);
    EXPECT_EQ(e.paginate(32), 1);
}

TEST(Paginator, DrawsOnlyTextColoursOnBlackAndTheSameTwice) {
    QTextDocument doc;
    fixedDocument(&doc);
    Paginator p(&doc, 64);
    ASSERT_EQ(p.paginate(32), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        gfx::Bitmap a(64, 32), b(64, 32);
        p.drawPage(i, a);
        p.drawPage(i, b);
        EXPECT_EQ(a.image(), b.image());
        const auto cs = colours(a);
        EXPECT_TRUE(cs.count(0));
        EXPECT_TRUE(cs.count(kRed));
        for (plat::WinColor c : cs) EXPECT_TRUE(c == 0 || c == kRed || c == kGreen) << std::hex << c;
    }
    // The first line comes out as the canvas draws the same text, glyph tops
    // included: the layout and the canvas use one font set-up.
    gfx::Bitmap page(64, 32);
    p.drawPage(0, page);
    EXPECT_EQ(page.image().copy(0, 0, 64, 16), canvasLine(64, 32, 0).image().copy(0, 0, 64, 16));
    // Page 3 holds one line; below it stays black.
    gfx::Bitmap last(64, 32), lower(64, 16);
    p.drawPage(2, last);
    lower.copyFrom(last, QRect(0, 16, 64, 16), QPoint(0, 0));
    EXPECT_EQ(colours(lower), (std::set<plat::WinColor>{0}));
    // Drawing at a row offset leaves the rows above untouched.
    gfx::Bitmap tall(64, 64);
    tall.fill(kGreen);
    p.drawPage(2, tall, 40);
    EXPECT_EQ(tall.pixel(0, 39), kGreen);
}

TEST(Paginator, KeepsTableRowsWholeAndCutsWhatIsTallerThanAPage) {
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    QTextTable* t = insertEditorTable(c, 4, 2, 0);
    for (int r = 0; r < 4; ++r) {
        QTextCursor cc = t->cellAt(r, 0).firstCursorPosition();
        cc.insertText(QStringLiteral("表%1").arg(r), font(kRed));
    }
    Paginator p(&doc, 64);
    const int pages = p.paginate(40);
    // Every page starts at the top of a row, never inside one.
    std::vector<int> rowTops;
    for (int r = 0; r < 4; ++r)
        rowTops.push_back(
            int(doc.documentLayout()->blockBoundingRect(t->cellAt(r, 0).firstCursorPosition().block()).top()));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(p.pageTop(0), 0);
    EXPECT_GT(p.pageTop(1), rowTops[1]);
    EXPECT_LE(p.pageTop(1), rowTops[2]);
    EXPECT_GT(p.pageTop(1), rowTops[2] - 3);  // at most the row's border above its text
    EXPECT_LE(p.lastPageHeight(), 40);

    // A picture 50 pixels high in pages of 32: cut across two pages.
    QTextDocument pic;
    pictureDocument(&pic, 10, 50);
    Paginator pp(&pic, 64);
    EXPECT_EQ(pp.paginate(32), 2);
    EXPECT_GE(pp.lastPageHeight(), 18);
    gfx::Bitmap second(64, 32);
    pp.drawPage(1, second);
    EXPECT_EQ(second.pixel(5, 0), 0xFFFFFFu);
}

TEST(Paginator, PictureLinesDrawWholeAndTextLinesKeepTheirGlyphsInside) {
    // A picture alone on an exact-height page fills every row of it.
    QTextDocument pic;
    pictureDocument(&pic, 8, 32);
    Paginator pp(&pic, 8);
    ASSERT_EQ(pp.paginate(32), 1);
    gfx::Bitmap whole(8, 32);
    pp.drawPage(0, whole);
    EXPECT_EQ(colours(whole), (std::set<plat::WinColor>{0xFFFFFF}));

    // A picture line over a text line: the picture keeps its 10 rows, the
    // text below comes out as the canvas draws it in a cell at row 10.
    QTextDocument mixed;
    pictureDocument(&mixed, 64, 10);
    QTextCursor mc(&mixed);
    mc.movePosition(QTextCursor::End);
    mc.insertBlock();
    mc.insertText(QStringLiteral("汉字汉字"), font(kRed));
    Paginator mp(&mixed, 64);
    ASSERT_EQ(mp.paginate(26), 1);
    gfx::Bitmap page(64, 26);
    mp.drawPage(0, page);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(page.pixel(3, y), 0xFFFFFFu) << y;
    EXPECT_EQ(page.image().copy(0, 10, 64, 16), canvasLine(64, 26, 10).image().copy(0, 10, 64, 16));
}

namespace {

// An RTF document in red: \f0 is "黑体", \f1 "宋体" (GBK names), read as
// the paginator gets documents from files.
void rtfDocument(QTextDocument* doc, const char* body) {
    const QByteArray rtf = QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}"
                                      "{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                                      "{\\colortbl;\\red255\\green0\\blue0;}\\cf1 ") +
                           body + "}";
    ASSERT_TRUE(readRtf(doc, rtf));
}

// The rows of a bitmap that hold something drawn.
int litRows(const gfx::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < b.height(); ++y) n += b.rowLit(y);
    return n;
}

}  // namespace

TEST(Paginator, RowsOfALineThatSpillPastAPageWithNothingDrawnMakeNoPage) {
    const struct {
        const char* what;
        const char* body;
        int width;
        int pages;
        int blankPages;  // pages with nothing drawn on them
        int strip;       // pages of the same document as one strip
    } cases[] = {
        // 20 pt "黑体" lines are 35 rows high; their glyphs end at row 28.
        {"two lines", "\\f0\\fs40 Hello LED 123\\par", 128, 2, 0, 2},
        {"one line", "\\f0\\fs40 Hello LED 123\\par", 192, 1, 0, 1},
        // Glyphs 36 rows high: cut across two pages as they always were.
        {"a line drawn taller than a page", "\\f0\\fs80 H\\par", 64, 2, 0, 2},
        // Small text low in a tall line: one page holds it whole.
        {"small text in a tall line", "\\f1\\fs24 ab{\\fs80  }\\par", 64, 1, 0, 2},
        // An empty tall line keeps a page of its own, and only one.
        {"an empty tall line", "\\f1\\fs24 ab\\par\\fs120  \\par\\fs24 cd\\par", 64, 3, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        rtfDocument(&doc, c.body);
        Paginator p(&doc, c.width);
        ASSERT_EQ(p.paginate(32), c.pages);
        int blank = 0, lit = 0;
        for (int i = 0; i < c.pages; ++i) {
            gfx::Bitmap page(c.width, 32);
            p.drawPage(i, page);
            blank += litRows(page) == 0;
            lit += litRows(page);
        }
        EXPECT_EQ(blank, c.blankPages);
        // Every drawn row of the document is on some page, once.
        gfx::Bitmap whole(c.width, p.contentHeight());
        p.drawRows(0, p.contentHeight(), whole);
        EXPECT_EQ(lit, litRows(whole));
        const int strip = p.stripHeight(32);
        EXPECT_EQ((strip + 31) / 32, c.strip) << strip;
        gfx::Bitmap rest(c.width, std::max(1, p.contentHeight() - strip));
        p.drawRows(strip, p.contentHeight() - strip, rest);
        EXPECT_EQ(litRows(rest), 0);
    }

    // "Hello LED" and "123" stand at the same rows of their pages.
    QTextDocument doc;
    rtfDocument(&doc, "\\f0\\fs40 Hello LED 123\\par");
    Paginator p(&doc, 128);
    ASSERT_EQ(p.paginate(32), 2);
    gfx::Bitmap first(128, 32), second(128, 32);
    p.drawPage(0, first);
    p.drawPage(1, second);
    for (int y = 0; y < 32; ++y) EXPECT_EQ(first.rowLit(y), second.rowLit(y)) << y;
}

TEST(CharacterWalk, GivesEachCharacterItsFontAndEveryBreakAsCR) {
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    QTextCharFormat bold = font(kGreen, 16, QStringLiteral("Arial"));
    bold.setFontWeight(QFont::Bold);
    bold.setFontItalic(true);
    bold.setFontUnderline(true);
    c.insertText(QStringLiteral("A"), font(kRed));
    c.insertText(QStringLiteral("B"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("C") + QChar(QChar::LineSeparator) +
                 QStringLiteral("D"));  // typing format of the block
    insertPicture(c, png(2, 2));
    c.insertText(QStringLiteral("E"), QTextCharFormat());
    const auto w = characterWalk(&doc, 0x123456);
    EXPECT_EQ(plainText(w), QStringLiteral("AB\rC\rDE"));
    ASSERT_EQ(w.size(), 7u);
    EXPECT_EQ(w[0].fontName, QStringLiteral("宋体"));
    EXPECT_EQ(w[0].size, 12);
    EXPECT_EQ(w[0].colour, kRed);
    EXPECT_FALSE(w[0].bold || w[0].italic || w[0].underline);
    EXPECT_EQ(w[1].fontName, QStringLiteral("Arial"));
    EXPECT_EQ(w[1].size, 16);
    EXPECT_TRUE(w[1].bold && w[1].italic && w[1].underline);
    EXPECT_EQ(w[1].colour, kGreen);
    EXPECT_EQ(w[2].ch, u'\r');
    EXPECT_EQ(w[6].colour, 0x123456u);  // no colour of its own: the default
    EXPECT_EQ(w[6].fontName, QStringLiteral("宋体"));
    EXPECT_EQ(w[6].size, 12);
}

TEST(TextFiles, InsertsAnsiUnicodeAndOemText) {
    const QByteArray gbk = testsupport::hex("BB B6 D3 AD 0D 0A 41 0A 42");             // 欢迎\r\nA\nB
    const QByteArray utf16 = testsupport::hex("FF FE 22 6B CE 8F 0D 00 0A 00 41 00");  // BOM 欢迎\r\nA
    const QByteArray utf16NoBom = testsupport::hex("22 6B CE 8F 41 00");
    QString text, error;
    const struct {
        QByteArray bytes;
        TextEncoding enc;
        QString want;
    } cases[] = {
        {gbk, TextEncoding::Ansi, QStringLiteral("欢迎\r\nA\nB")},
        {gbk, TextEncoding::Detect, QStringLiteral("欢迎\r\nA\nB")},
        {utf16, TextEncoding::Detect, QStringLiteral("欢迎\r\nA")},
        {utf16, TextEncoding::Unicode, QStringLiteral("欢迎\r\nA")},
        {utf16NoBom, TextEncoding::Unicode, QStringLiteral("欢迎A")},
        {gbk, TextEncoding::Oem, QStringLiteral("欢迎\r\nA\nB")},  // OEM is GBK too by default
        {QByteArray("\xEF\xBB\xBFok"), TextEncoding::Ansi, QStringLiteral("ok")},
        {testsupport::hex("E6 AC A2 E8 BF 8E"), TextEncoding::Detect, QStringLiteral("欢迎")},  // UTF-8, no mark
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(decodeTextFile(c.bytes, c.enc, &text, &error)) << error.toStdString();
        EXPECT_EQ(text, c.want);
    }
    // What holds a NUL or a control character no text has is no text, in
    // a code page or by the one rule (a JPEG's and a zip archive's first bytes).
    for (const char* bytes : {"FF D8 FF E0 00 10 4A 46 49 46 00 01", "50 4B 03 04 14 00 06 00", "41 01 42"})
        for (const TextEncoding enc : {TextEncoding::Detect, TextEncoding::Ansi}) {
            SCOPED_TRACE(bytes);
            EXPECT_FALSE(decodeTextFile(testsupport::hex(bytes), enc, &text, &error));
            EXPECT_EQ(error, plat::system_reason(plat::kNotTextDocument));
        }

    // Into a document at the cursor: every line a paragraph.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.txt"));
    ASSERT_TRUE(testsupport::writeFile(path, gbk));
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor cur(&doc);
    cur.insertText(QStringLiteral(">"));
    ASSERT_TRUE(insertTextFile(cur, path, TextEncoding::Ansi, &error));
    EXPECT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral(">欢迎\nA\nB"));
    EXPECT_FALSE(insertTextFile(cur, dir.filePath(QStringLiteral("missing.txt")), TextEncoding::Ansi, &error));
}

TEST(Paginator, UnknownFacesLayOutInTheCjkFontLikeSongti) {
    // Documents name Windows faces the machine does not have; read from a
    // file they must come out exactly as "宋体" does, not in whatever font
    // the system would pick.
    auto page = [](const char* face, const QString& name) {
        QTextDocument doc;
        const QByteArray rtf = QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fnil\\fcharset134 ") + face +
                               ";}}{\\colortbl;\\red255\\green0\\blue0;}\\f0\\fs24\\cf1 \\u27721?\\u23383? Ab\\par}";
        EXPECT_TRUE(readRtf(&doc, rtf));
        EXPECT_EQ(characterWalk(&doc).at(0).fontName, name);
        Paginator p(&doc, 64);
        p.paginate(32);
        gfx::Bitmap b(64, 32);
        p.drawPage(0, b);
        return b.image();
    };
    const QImage songti = page("\\'cb\\'ce\\'cc\\'e5", QStringLiteral("宋体"));  // GBK bytes
    EXPECT_EQ(page("Tahoma", QStringLiteral("Tahoma")), songti);
    EXPECT_EQ(page("Face Nobody Has", QStringLiteral("Face Nobody Has")), songti);
}
