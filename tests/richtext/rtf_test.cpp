/*
 * Tests the rich-text layer's RTF reading, RTF writing and RVT save and load against fixture
 * files, inline RTF strings and one built sample document. Small helpers walk a QTextDocument to
 * collect its top-level tables, a cell's text, its decoded pictures and the first block starting
 * with given text, while char_runs::runs reduces character formatting to strings that can be
 * compared. The reader tests feed bytes through readRtf, loadRtfFile or insertRtf and check the
 * resulting runs, blocks, tables and pictures, and the damage test also checks the note the
 * document keeps, read through takeDocumentDamage. The writer and RVT tests build the sample with
 * buildSample, write it, read it back, compare both with expectSameContent and then require a
 * second write to give identical bytes.
 */
#include "platform/file_failure.h"
#include "platform/richtext/document.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"

#include "char_runs.h"
#include "test_support.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace richtext;
using char_runs::runs;

namespace {

// Visits only frames that are direct children of the root frame, in document order, so a table
// nested inside a cell is not returned.
std::vector<QTextTable*> tables(const QTextDocument& doc) {
    std::vector<QTextTable*> out;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) out.push_back(t);
    return out;
}

// Selects from the cell's first cursor position to its last and returns the selection, so several
// paragraphs in one cell come back joined by U+2029, which is what the break tests expect.
QString cellText(QTextTable* t, int r, int c) {
    const QTextTableCell cell = t->cellAt(r, c);
    QTextCursor cur = cell.firstCursorPosition();
    cur.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cur.selectedText();
}

// Walks every fragment of every block, cell blocks included since block iteration covers all
// frames, and decodes the bytes pictureData finds under each image format's name; a picture that
// fails to decode is still pushed as a null QImage, so the count matches the image fragments.
std::vector<QImage> pictures(const QTextDocument& doc) {
    std::vector<QImage> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                QImage img;
                img.loadFromData(pictureData(&doc, it.fragment().charFormat().toImageFormat().name()));
                out.push_back(img);
            }
    return out;
}

// Returns the first block in document order whose text starts with start, or an invalid QTextBlock
// when none does, which callers check with isValid before using it.
QTextBlock blockWithText(const QTextDocument& doc, const QString& start) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.text().startsWith(start)) return b;
    return QTextBlock();
}

}  // namespace

// Each expected run joins text, font family, point size, B/I/U flags and an RGB colour with '|',
// as the entries show, and a "\r" entry stands between runs where a break falls.
TEST(RtfReader, ReadsCodePagesFontTableUnicodeAndSkipsUnknownGroups) {
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(loadRtfFile(&doc, testsupport::fixture("richtext/wordpad_gbk.rtf"), &error)) << error.toStdString();
    EXPECT_EQ(runs(doc), (std::vector<std::string>{
                             "欢迎|宋体|12||000000",
                             "AB|Arial|10|B|0000ff",
                             "\\r",
                             "欢€|宋体|12||000000",
                             "x|宋体|12|I|000000",
                             "\\r",
                             "中文|宋体|12|U|ff0000",
                             "\\r",  // the \line inside the paragraph
                             "美|宋体|12||ff0000",
                         }));
    // Alignment is masked to its horizontal bits so any vertical flag in the block format cannot
    // affect the comparison.
    EXPECT_EQ(blockWithText(doc, QStringLiteral("欢€")).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    const QTextBlockFormat third = blockWithText(doc, QStringLiteral("中文")).blockFormat();
    EXPECT_EQ(third.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(lineSpacing(third), 150);
}

// Files from word processors on other systems: code pages iconv does not
// know by their Windows number, "\ansi" alone, hidden text.
TEST(RtfReader, ReadsTextOfOtherProgramsAsWritten) {
    // One whole RTF string per case; the plain text is trimmed before comparing, so the paragraph
    // end written by the trailing \par does not count.
    const struct {
        const char* name;
        const char* rtf;
        const char16_t* text;
    } cases[] = {
        {"mac code page", "{\\rtf1\\mac\\ansicpg10000 hello world\\par}", u"hello world"},
        {"mac roman bytes", "{\\rtf1\\mac\\ansicpg10000 caf\\'8e \\'d2x\\'d3\\par}", u"café “x”"},
        {"ansi alone is 1252", "{\\rtf1\\ansi \\'93quoted\\'94 \\'80 5\\par}", u"“quoted” € 5"},
        {"no character set at all", "{\\rtf1 \\'80\\par}", u"€"},
        {"utf-8 code page", "{\\rtf1\\ansi\\ansicpg65001 \\'e4\\'b8\\'ad\\par}", u"中"},
        {"gb18030 code page", "{\\rtf1\\ansi\\ansicpg54936 \\'d6\\'d0\\par}", u"中"},
        {"latin-1 code page", "{\\rtf1\\ansi\\ansicpg28591 \\'e9\\par}", u"é"},
        {"unknown code page falls back to 1252", "{\\rtf1\\ansi\\ansicpg10006 \\'80\\par}", u"€"},
        {"mac font charset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset77 Geneva;}}\\f0 caf\\'8e\\par}", u"café"},
        {"mac japanese font charset", "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset78 Osaka;}}\\f0 \\'82\\'a0\\par}", u"あ"},
        {"hidden text", "{\\rtf1\\ansi\\ansicpg1252 shown {\\v hidden} shown\\par}", u"shown  shown"},
        {"hidden switched off", "{\\rtf1\\ansi a\\v b\\v0 c\\par}", u"ac"},
    };
    // SCOPED_TRACE puts the case name in any failure message, and an ASSERT failing inside the
    // loop ends the whole test at that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        ASSERT_TRUE(readRtf(&doc, c.rtf, &error)) << error.toStdString();
        // In "hidden text" two spaces remain, the one before the hidden group and the one after
        // it; in "hidden switched off" \v hides b and \v0 shows c again, giving "ac".
        EXPECT_EQ(doc.toPlainText().trimmed(), QString::fromUtf16(c.text));
    }
}

// Section, page and column breaks end their paragraph wherever they stand.
TEST(RtfReader, BreakWordsEndTheParagraph) {
    // Expected block texts are joined by '|', so "one|two" means exactly two blocks; "words that
    // only begin alike" expects a single block because \pagebb and \columns2 are other control
    // words, not \page or \column.
    const struct {
        const char* name;
        const char* rtf;
        const char* paragraphs;  // joined by '|'
    } cases[] = {
        {"each break", "{\\rtf1\\ansi one\\sect two\\page three\\column four\\par}", "one|two|three|four"},
        {"inside groups", "{\\rtf1\\ansi {\\b one\\page}two{\\i\\sect}three\\par}", "one|two|three"},
        {"followed by section properties", "{\\rtf1\\ansi one\\sect\\sectd\\sbknone two\\par}", "one|two"},
        {"closing the document", "{\\rtf1\\ansi one\\page}", "one"},
        {"words that only begin alike", "{\\rtf1\\ansi one\\pagebb\\sectd\\columns2 two\\par}", "onetwo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(&doc, c.rtf));
        QStringList paragraphs;
        // Every block, the last one included, goes into the list, so a stray empty paragraph would
        // show up as an extra '|' in the joined string.
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) paragraphs << b.text();
        EXPECT_EQ(paragraphs.join(QLatin1Char('|')).toStdString(), c.paragraphs);
    }

    // In a table cell the break starts a new paragraph of the same cell.
    QTextDocument doc;
    // One row of two cells: the \page in the first cell and the \column inside a group in the
    // second must each split their cell into two paragraphs, not end the table or the row.
    ASSERT_TRUE(readRtf(&doc, "{\\rtf1\\ansi\\trowd\\cellx1000\\cellx2000"
                              "\\intbl a\\page b\\cell{c\\column d}\\cell\\row}"));
    const auto t = tables(doc);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(t[0]->columns(), 2);
    EXPECT_EQ(cellText(t[0], 0, 0), QStringLiteral("a\u2029b"));
    EXPECT_EQ(cellText(t[0], 0, 1), QStringLiteral("c\u2029d"));
}

// The first cell starts a merge (\clmgf) and the second is merged into it (\clmrg) with the same
// right edge of 1000, so it has no width; the row must still give two columns holding A and B, and
// cell (0,0) must not span.
TEST(RtfReader, MergedCellOfNoWidthKeepsTheRowsCellsApart) {
    QTextDocument doc;
    ASSERT_TRUE(readRtf(&doc, "{\\rtf1\\ansi\\trowd\\clmgf\\cellx1000\\clmrg\\cellx1000\\cellx2000"
                              "\\intbl A\\cell\\cell B\\cell\\row}"));
    const auto t = tables(doc);
    ASSERT_EQ(t.size(), 1u);
    ASSERT_EQ(t[0]->columns(), 2);
    EXPECT_EQ(cellText(t[0], 0, 0), QStringLiteral("A"));
    EXPECT_EQ(cellText(t[0], 0, 1), QStringLiteral("B"));
    EXPECT_EQ(t[0]->cellAt(0, 0).columnSpan(), 1);
}

// Checks the second fixture's runs, alignment and spacing, then its one table's spans, borders and
// vertical alignment, then its two pictures, and finally inserts the same bytes at a cursor after
// existing text.
TEST(RtfReader, ReadsLibreOfficeExportWithTablePicturesAndFonts) {
    // Made by LibreOffice 7.4 from lo_mixed.html (committed beside it).
    QTextDocument doc;
    QString error;
    ASSERT_TRUE(loadRtfFile(&doc, testsupport::fixture("richtext/lo_mixed.rtf"), &error)) << error.toStdString();
    const auto r = runs(doc);
    // At least eight runs must exist before r[0] is read; has matches a whole run string exactly,
    // so font, size, flags and colour must all agree.
    ASSERT_GE(r.size(), 8u);
    // The Chinese font name comes from \fcharset134 GBK bytes in the font table.
    EXPECT_EQ(r[0], "欢迎光临|微软雅黑|12||0000ff");
    auto has = [&](const std::string& run) { return std::find(r.begin(), r.end(), run) != r.end(); };
    EXPECT_TRUE(has("Hello |Arial|10||00ff00"));
    EXPECT_TRUE(has("bold|Arial|10|B|00ff00"));
    EXPECT_TRUE(has("italic|Arial|10|I|00ff00"));
    EXPECT_TRUE(has("under|Arial|10|U|00ff00"));
    const QTextBlock centred = blockWithText(doc, QStringLiteral("居中文字"));
    ASSERT_TRUE(centred.isValid());
    EXPECT_EQ(centred.text(), QStringLiteral("居中文字 € ✓ ẞ"));  // \uN with \'3f fallbacks skipped
    EXPECT_EQ(centred.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(charInfo(&doc, centred.begin().fragment().charFormat(), 0).size, 16);
    EXPECT_EQ(charInfo(&doc, centred.begin().fragment().charFormat(), 0).colour, 0xFF0000u);
    const QTextBlock right = blockWithText(doc, QStringLiteral("right"));
    EXPECT_EQ(right.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(lineSpacing(blockWithText(doc, QStringLiteral("spaced")).blockFormat()), 150);

    const auto ts = tables(doc);
    ASSERT_EQ(ts.size(), 1u);
    QTextTable* t = ts[0];
    // The grid stays three by three in spite of merging: (0,0) spans two columns and (1,0) two
    // rows, so slots (0,1) and (2,0) are covered by those cells.
    EXPECT_EQ(t->rows(), 3);
    EXPECT_EQ(t->columns(), 3);
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);  // colspan="2"
    EXPECT_EQ(cellText(t, 0, 0), QStringLiteral("合并"));
    EXPECT_EQ(cellText(t, 0, 2), QStringLiteral("C1"));
    EXPECT_EQ(t->cellAt(1, 0).rowSpan(), 2);  // rowspan="2"
    EXPECT_EQ(cellText(t, 1, 0), QStringLiteral("甲"));
    EXPECT_EQ(cellText(t, 1, 2), QStringLiteral("丙"));
    EXPECT_EQ(cellText(t, 2, 1), QStringLiteral("丁"));
    EXPECT_EQ(cellText(t, 2, 2), QStringLiteral("戊"));
    EXPECT_EQ(cellVAlign(t->cellAt(1, 1)), VAlign::Middle);
    const QTextTableCellFormat cf = t->cellAt(1, 1).format().toTableCellFormat();
    // Only the middle cell's borders are checked: left and right of width 1, a grey right brush,
    // and no top border property at all, so a side the file leaves out must stay unset on the cell
    // format.
    EXPECT_EQ(cf.leftBorder(), 1);  // \brdrhair
    EXPECT_EQ(cf.rightBorder(), 1);
    EXPECT_EQ(cf.rightBorderBrush().color(), QColor(128, 128, 128));  // \brdrcf15
    EXPECT_FALSE(cf.hasProperty(QTextFormat::TableCellTopBorder));

    const auto pics = pictures(doc);
    // Pictures come in document order: the first, a 4 by 3 image, is checked pixel by pixel, the
    // second only by size.
    ASSERT_EQ(pics.size(), 2u);
    EXPECT_EQ(pics[0].size(), QSize(4, 3));
    EXPECT_EQ(pics[0].pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(pics[0].pixelColor(1, 1), QColor(0, 255, 0));
    EXPECT_EQ(pics[1].size(), QSize(6, 4));  // the JPEG

    // Inserted at a cursor (the editor's open command), the table keeps its
    // merged cells and borders too.
    QTextDocument into;
    // The character typed first must stay ahead of the inserted content; the last check requires
    // it to be followed by a newline and then the fixture's first paragraph.
    setupDocument(&into);
    QTextCursor cur(&into);
    cur.insertText(QStringLiteral("前"));
    ASSERT_TRUE(insertRtf(cur, testsupport::readFile(testsupport::fixture("richtext/lo_mixed.rtf")), &error));
    const auto its = tables(into);
    ASSERT_EQ(its.size(), 1u);
    EXPECT_EQ(its[0]->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(its[0]->cellAt(1, 0).rowSpan(), 2);
    EXPECT_EQ(cellVAlign(its[0]->cellAt(1, 1)), VAlign::Middle);
    EXPECT_TRUE(into.toPlainText().startsWith(QStringLiteral("前\n欢迎光临")));
}

TEST(RtfReader, RefusesWhatIsNotRtfAndLeavesTheDocument) {
    // A read that fails must set an error and leave the text already in the document untouched.
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("keep"));
    QString error;
    EXPECT_FALSE(readRtf(&doc, "plain words", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
    // Truncated input still gives what was read.
    EXPECT_TRUE(readRtf(&doc, "{\\rtf1\\ansi\\ansicpg936 abc\\'d6", &error));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abc\uFFFD"));
}

// A damaged file reads as far as it goes, and the document keeps why, to be
// told once with the file's name; what other writers write reads whole
// without a word, whatever they put after the document's end.
TEST(RtfReader, ADamagedFileReadsAsFarAsItGoesAndSaysSo) {
    // Damaged inputs are made from the two fixtures: noise after the header, and 64 NULs placed
    // before the last \par of the second fixture.
    const QByteArray lo = testsupport::readFile(testsupport::fixture("richtext/lo_mixed.rtf"));
    const QByteArray wordpad = testsupport::readFile(testsupport::fixture("richtext/wordpad_gbk.rtf"));
    // The fixture must be longer than 3000 bytes so that the "cut short" case, its first 3000
    // bytes, really loses something.
    ASSERT_GT(lo.size(), 3000);
    // body is the offset of the first \pard; the bytes before it are the header kept by the
    // "random bytes after the header" case.
    const qsizetype body = lo.indexOf("\\pard");
    ASSERT_GT(body, 0);
    // Four thousand bytes produced by a 32-bit xorshift with shifts 13, 17 and 5; only the
    // repeatable sequence matters to the test.
    QByteArray noise(4000, Qt::Uninitialized);
    quint32 x = 2463534242u;  // xorshift: the same bytes every run
    for (char& b : noise) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        b = char(x);
    }
    // What a file cut where the NULs begin reads.
    const qsizetype middle = wordpad.lastIndexOf("\\par");
    const QByteArray nuls = wordpad.left(middle) + QByteArray(64, '\0') + wordpad.mid(middle);
    QTextDocument before;
    // before holds what the bytes up to middle read as; the NUL case must still contain that text.
    ASSERT_TRUE(readRtf(&before, wordpad.left(middle)));
    ASSERT_FALSE(before.toPlainText().isEmpty());
    const QString cut = plat::system_reason(plat::kRtfCutShort);
    // foreign fills the byte offset of the first foreign byte into the expected reason text.
    const auto foreign = [](qsizetype at) { return plat::system_reason(plat::kRtfForeignBytes).arg(at); };
    // Offset, in the whole input, of the first noise byte below 0x20 other than tab, newline,
    // carriage return and form feed: body plus its index in noise, or -1 when there is none.
    const qsizetype firstNoise = [&] {
        for (qsizetype i = 0; i < noise.size(); ++i)
            if (uchar(noise[i]) < 0x20 && !QByteArray("\t\n\r\f").contains(noise[i])) return body + i;
        return qsizetype(-1);
    }();
    // damage is the reason takeDocumentDamage must give, empty where the bytes must read without a
    // note; starts is text that must appear in the plain text. In "text after the end" the nine
    // bytes "{\rtf1 a}" close the document, so the 'b' at offset 9 is the first foreign byte.
    const struct {
        const char* what;
        QByteArray bytes;
        QString damage;
        QString starts;  // the text read
    } cases[] = {
        {"cut short", lo.left(3000), cut, QStringLiteral("欢迎光临")},
        {"groups that do not close", "{\\rtf1\\ansi {\\b bold} text {\\i more", cut, QStringLiteral("bold text more")},
        {"a table row cut off", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl A\\cell B", cut, QStringLiteral("A\nB")},
        {"random bytes after the header", lo.left(body) + noise, foreign(firstNoise), QString()},
        {"NULs in the middle", nuls, foreign(middle), before.toPlainText()},
        {"text after the end", "{\\rtf1 a}b", foreign(9), QStringLiteral("a")},
        // Genuine files: WordPad ends with a NUL, DOS writers with ^Z.
        {"LibreOffice", lo, QString(), QStringLiteral("欢迎光临")},
        {"WordPad", wordpad + '\0', QString(), QStringLiteral("欢迎")},
        {"line ends and a DOS end mark", "{\\rtf1 a}\r\n\x1A", QString(), QStringLiteral("a")},
        {"binary picture data",
         "{\\rtf1 {\\*\\generator W;}{\\pict\\pngblip\\bin4 " + QByteArray("\0\x01\x1F\x02", 4) + "}a\\tab b}",
         QString(), QStringLiteral("a\tb")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTextDocument doc;
        setupDocument(&doc);
        QString error;
        // Every case, damaged or not, must read successfully; the same bytes are then inserted at
        // a cursor into a fresh document and must give the same plain text.
        ASSERT_TRUE(readRtf(&doc, c.bytes, &error)) << error.toStdString();
        EXPECT_TRUE(doc.toPlainText().contains(c.starts)) << doc.toPlainText().left(40).toStdString();
        QTextDocument inserted;
        setupDocument(&inserted);
        QTextCursor at(&inserted);
        ASSERT_TRUE(insertRtf(at, c.bytes, &error));
        EXPECT_EQ(inserted.toPlainText(), doc.toPlainText());
        // Clean input must leave no note; for damaged input the rest of the loop checks how the
        // note is reported and cleared.
        if (c.damage.isEmpty()) {
            EXPECT_EQ(takeDocumentDamage(&doc), QString());
            continue;
        }
        // documentNotes turns the taken damage into messages; the first must be the file name, a
        // colon and a space, then the reason.
        const QStringList notes = documentNotes(&doc, QStringLiteral("x.rtf"), takeDocumentDamage(&doc));
        ASSERT_FALSE(notes.isEmpty());
        EXPECT_EQ(notes.front(), QStringLiteral("x.rtf: ") + c.damage);
        // The inserted document kept its own note from insertRtf, equal to the one the full read
        // gave.
        EXPECT_EQ(takeDocumentDamage(&inserted), c.damage);
        // Told once; a read that goes well leaves nothing to tell.
        EXPECT_TRUE(takeDocumentDamage(&doc).isEmpty());
        // The note on inserted was taken above, so a clean read followed by inserting good RTF
        // must not leave a new one.
        ASSERT_TRUE(readRtf(&inserted, c.bytes));
        ASSERT_TRUE(insertRtf(at, "{\\rtf1 fine}"));
        EXPECT_TRUE(takeDocumentDamage(&inserted).isEmpty());
    }
}

namespace {

// A document with every kind of content the layer keeps.
void buildSample(QTextDocument* doc) {
    // Covers what the round-trip tests compare: two fonts and colours, alignment and line spacing,
    // a line separator, a picture, an empty 20 pt paragraph, a coloured horizontal line, a table
    // with a merged cell, a cell border colour and bottom alignment, and a document background
    // colour.
    setupDocument(doc);
    QTextCursor c(doc);
    QTextCharFormat red;
    red.setFontFamilies({QStringLiteral("宋体")});
    red.setFontPointSize(12);
    red.setForeground(QColor(255, 0, 0));
    QTextCharFormat green = red;
    green.setFontFamilies({QStringLiteral("Arial")});
    green.setFontPointSize(10);
    green.setForeground(QColor(0, 255, 0));
    green.setFontWeight(QFont::Bold);
    green.setFontUnderline(true);
    QTextBlockFormat centre;
    centre.setAlignment(Qt::AlignHCenter);
    setLineSpacing(centre, 150);
    c.setBlockFormat(centre);
    c.insertText(QStringLiteral("欢迎光临 {x}\\ "), red);
    c.insertText(QStringLiteral("Bold €"), green);
    // QChar::LineSeparator breaks the line inside the same paragraph instead of starting a new
    // block.
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("二行"), red);
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.insertBlock(right, red);
    QTextCharFormat italic = red;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("斜体"), italic);
    insertPicture(c, testsupport::encodedPicture(QSize(3, 2), Qt::blue));
    QTextCharFormat big = green;
    big.setFontPointSize(20);
    // The 20 pt size lives only in the new empty block's char format, which expectSameContent
    // reads back through charInfo.
    c.insertBlock(QTextBlockFormat(), big);  // an empty line of 20 pt
    c.insertBlock(QTextBlockFormat(), red);
    insertHorizontalLine(c, 0x00FF00, 2);
    QTextTable* t = insertEditorTable(c, 2, 3, -90);
    // Joins the first two cells of row 0, leaving (0,2) as a separate cell that gets the text "C".
    t->mergeCells(0, 0, 1, 2);
    QTextCursor cc = t->cellAt(0, 0).firstCursorPosition();
    cc.insertText(QStringLiteral("合并"), red);
    cc = t->cellAt(0, 2).firstCursorPosition();
    cc.insertText(QStringLiteral("C"), green);
    QTextTableCell cell = t->cellAt(1, 1);
    setCellBorderColour(cell, 0x00FF00);
    setCellVAlign(cell, VAlign::Bottom);
    cc = cell.firstCursorPosition();
    cc.insertText(QStringLiteral("乙"), red);
    // Moving to the next block from the table's last cursor position leaves the table, so "end"
    // becomes a paragraph of its own after it.
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("end"), red);
    setBackgroundColour(doc, 0x102030);
}

// Compares runs, each table slot's position, span, text, border colour and vertical alignment,
// pictures pixel by pixel, the background colour, and block by block alignment, line spacing,
// empty-block font and horizontal-line count.
void expectSameContent(const QTextDocument& a, const QTextDocument& b) {
    EXPECT_EQ(runs(a), runs(b));
    const auto ta = tables(a), tb = tables(b);
    ASSERT_EQ(ta.size(), tb.size());
    for (size_t i = 0; i < ta.size(); ++i) {
        ASSERT_EQ(ta[i]->rows(), tb[i]->rows());
        ASSERT_EQ(ta[i]->columns(), tb[i]->columns());
        for (int r = 0; r < ta[i]->rows(); ++r)
            for (int c = 0; c < ta[i]->columns(); ++c) {
                // cellAt on a covered slot returns the cell spanning it, so row() and column()
                // compare where each slot's cell really starts.
                const QTextTableCell x = ta[i]->cellAt(r, c), y = tb[i]->cellAt(r, c);
                EXPECT_EQ(x.row(), y.row());
                EXPECT_EQ(x.column(), y.column());
                EXPECT_EQ(x.rowSpan(), y.rowSpan());
                EXPECT_EQ(x.columnSpan(), y.columnSpan());
                EXPECT_EQ(cellText(ta[i], r, c), cellText(tb[i], r, c));
                EXPECT_EQ(cellBorderColour(x), cellBorderColour(y)) << r << "," << c;
                EXPECT_EQ(cellVAlign(x), cellVAlign(y));
            }
    }
    const auto pa = pictures(a), pb = pictures(b);
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i], pb[i]);
    EXPECT_EQ(backgroundColour(&a), backgroundColour(&b));
    QTextBlock x = a.begin(), y = b.begin();
    for (; x.isValid() && y.isValid(); x = x.next(), y = y.next()) {
        EXPECT_EQ(x.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                  y.blockFormat().alignment() & Qt::AlignHorizontal_Mask)
            << x.text().toStdString();
        EXPECT_EQ(lineSpacing(x.blockFormat()), lineSpacing(y.blockFormat()));
        if (x.length() == 1) {  // an empty paragraph's font sets its height
            const CharInfo ex = charInfo(&a, x.charFormat(), 0), ey = charInfo(&b, y.charFormat(), 0);
            EXPECT_EQ(ex.size, ey.size);
            EXPECT_EQ(ex.fontName, ey.fontName);
        }
        int lx = 0, ly = 0;
        // Each fragment adds isHorizontalLine's result as 0 or 1, counting the line fragments in
        // the block.
        for (auto it = x.begin(); !it.atEnd(); ++it) lx += isHorizontalLine(it.fragment().charFormat());
        for (auto it = y.begin(); !it.atEnd(); ++it) ly += isHorizontalLine(it.fragment().charFormat());
        EXPECT_EQ(lx, ly);
    }
    // The block walk stops at the end of the shorter document; this check fails if either one
    // still has blocks left.
    EXPECT_EQ(x.isValid(), y.isValid());
}

}  // namespace

TEST(RtfWriter, WritesGbkFallbacksAndReadsBackTheSameDocument) {
    QTextDocument doc;
    buildSample(&doc);
    const QByteArray rtf = writeRtf(&doc);
    // \uN carries the GBK bytes of the character as its fallback.
    EXPECT_TRUE(rtf.contains("\\uc2\\u27426\\'bb\\'b6")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"));
    EXPECT_TRUE(rtf.contains("\\{x\\}\\\\"));
    EXPECT_TRUE(rtf.contains("\\pngblip"));
    QTextDocument back;
    QString error;
    ASSERT_TRUE(readRtf(&back, rtf, &error)) << error.toStdString();
    expectSameContent(doc, back);
    // Writing again gives the same bytes.
    EXPECT_EQ(writeRtf(&back), rtf);
}

TEST(RvtFormat, RoundTripLosesNothingAndRefusesForeignOrDamagedFiles) {
    QTextDocument doc;
    buildSample(&doc);
    // The saved bytes open with the header checked on the next line.
    const QByteArray bytes = saveRvt(&doc);
    EXPECT_TRUE(bytes.startsWith("LEDRVT\r\n\x00\x01"));
    QTextDocument back;
    QString error;
    ASSERT_TRUE(loadRvt(&back, bytes, &error)) << error.toStdString();
    expectSameContent(doc, back);
    EXPECT_EQ(saveRvt(&back), bytes);  // every format property came back

    // A document of the original program's own format, a later version and a
    // cut-off file are refused and leave the document as it was.
    QByteArray later = bytes;
    // Byte 9 is the 0x01 after the eight-character tag line and the 0x00, so setting it to 2 gives
    // a header the loader must refuse.
    later[9] = 2;
    // back already equals doc, so after each refused load expectSameContent proves it unchanged;
    // the inputs are a line of numbers, the altered header and the first half of the good bytes.
    for (const QByteArray& bad : {QByteArray("-8 1 -1 1 1 0 0 0 0\r\n"), later, bytes.left(bytes.size() / 2)}) {
        error.clear();
        EXPECT_FALSE(loadRvt(&back, bad, &error));
        EXPECT_FALSE(error.isEmpty());
        expectSameContent(doc, back);
    }
}

namespace {

// The horizontal lines of a document, in order: their colour of their own, if any.
std::vector<std::optional<plat::WinColor>> lineColours(const QTextDocument& doc) {
    std::vector<std::optional<plat::WinColor>> out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (isHorizontalLine(it.fragment().charFormat())) out.push_back(horizontalLineColour(it.fragment().charFormat()));
    return out;
}

}  // namespace

// A line without a colour of its own stays so through both formats, next to
// one that has a colour; RTF marks it by leaving out the border colour.

// A picture taken back (undone, or refused at the document's bound) leaves
// nothing in the file, though the document still knows its format.
TEST(RvtFormat, APictureTakenBackIsNotWritten) {
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("a"));
    // before is the file with only "a" in the document.
    const QByteArray before = saveRvt(&doc);
    // The edit block makes the insertion one undo step, so the single undo below removes exactly
    // the picture.
    c.beginEditBlock();
    ASSERT_TRUE(insertPicture(c, testsupport::encodedPicture(QSize(3, 2), Qt::blue)));
    c.endEditBlock();
    // A larger file shows the picture is written while it is present.
    EXPECT_GT(saveRvt(&doc).size(), before.size());
    doc.undo();
    EXPECT_EQ(saveRvt(&doc), before);
}
TEST(HorizontalLines, ALineWithoutAColourOfItsOwnKeepsNoneInRtfAndRvt) {
    QTextDocument doc;
    setupDocument(&doc);
    QTextCursor c(&doc);
    // The first line has no colour of its own and the second is green with width 2; in RTF the
    // first is written with \brdrw15 and no \brdrcf, the second with \brdrw30 and \brdrcf1.
    insertHorizontalLine(c, std::nullopt);
    insertHorizontalLine(c, 0x00FF00, 2);
    const std::vector<std::optional<plat::WinColor>> expected{std::nullopt, 0x00FF00u};
    ASSERT_EQ(lineColours(doc), expected);

    const QByteArray rtf = writeRtf(&doc);
    EXPECT_TRUE(rtf.contains("\\brdrb\\brdrs\\brdrw15 \\par")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\brdrb\\brdrs\\brdrw30\\brdrcf1 \\par")) << rtf.toStdString();
    QTextDocument fromRtf;
    ASSERT_TRUE(readRtf(&fromRtf, rtf));
    EXPECT_EQ(lineColours(fromRtf), expected);
    // Reading the written RTF and writing it again must give the same bytes.
    EXPECT_EQ(writeRtf(&fromRtf), rtf);

    QTextDocument fromRvt;
    ASSERT_TRUE(loadRvt(&fromRvt, saveRvt(&doc)));
    EXPECT_EQ(lineColours(fromRvt), expected);

    // Other programs' bottom borders in the automatic colour (index 0).
    QTextDocument automatic;
    // Colour index 0 is the automatic colour, so \brdrcf0 gives a line with no colour of its own,
    // while \brdrcf1 picks the colour table's green entry even though that paragraph has no
    // \brdrw.
    ASSERT_TRUE(readRtf(&automatic, "{\\rtf1\\ansi{\\colortbl;\\red0\\green255\\blue0;}\\pard\\brdrb\\brdrs\\brdrw15"
                                    "\\brdrcf0 \\par\\pard\\brdrb\\brdrs\\brdrcf1 \\par}"));
    EXPECT_EQ(lineColours(automatic), (std::vector<std::optional<plat::WinColor>>{std::nullopt, 0x00FF00u}));
}
