// Damaged and hostile documents: every reader must come back (true or false)
// in bounded time and memory, and a refusal leaves the document as it was.
#include "platform/gfx/canvas.h"
#include "platform/richtext/document.h"
#include "platform/richtext/paginator.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/rvt.h"

#include "test_support.h"

#include <QDataStream>
#include <QDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <functional>
#include <gtest/gtest.h>

using namespace richtext;

namespace {

// Reads, then lays out and draws what was read, as the renderer would.
void readAndDraw(const QByteArray& rtf) {
    // A new document each call, so nothing from one input carries into the next; it is set up
    // before the read, as the renderer would set it up.
    QTextDocument doc;
    setupDocument(&doc);
    // A refused input has nothing to lay out, so only what was read goes on to the walk,
    // pagination and drawing.
    if (!readRtf(&doc, rtf)) return;
    characterWalk(&doc);
    // The 64 given here and the 32 given to paginate match the 64 x 32 bitmap drawn into below.
    Paginator p(&doc, 64);
    const int pages = p.paginate(32);
    gfx::Bitmap page(64, 32);
    // Only the last page is drawn, which lays out the whole document up to it.
    p.drawPage(pages - 1, page);
}

// Counts grid positions of top-level tables only: the walk covers the root frame's direct
// children, so tables inside cells are not counted, and a merged cell counts once per position it
// covers (a 2 x 3 table gives 6 whatever is merged).
int tableCells(const QTextDocument& doc) {
    int cells = 0;
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) cells += t->rows() * t->columns();
    return cells;
}

}  // namespace

// There are no expectations: the test passes when every cut is read, or refused, and drawn without
// crashing or hanging.
TEST(RtfReader, SurvivesEveryCutOfRealFiles) {
    for (const char* name : {"richtext/lo_mixed.rtf", "richtext/wordpad_gbk.rtf"}) {
        const QByteArray whole = testsupport::readFile(testsupport::fixture(QString::fromLatin1(name)));
        // Without this, a missing fixture would give an empty file and the loop below would pass
        // having read nothing.
        ASSERT_FALSE(whole.isEmpty()) << name;
        // Cuts run every 13 bytes from 0, so the empty input is one of them; a 100-byte file gives
        // cuts at 0, 13, …, 91, eight in all.
        for (int n = 0; n < whole.size(); n += 13) readAndDraw(whole.left(n));
    }
}

TEST(RtfReader, HostileControlWordsNeitherCrashNorHang) {
    // 200000 opening braces, one character, then 200000 closing ones: 400001 bytes of nesting.
    const QByteArray deep = QByteArray(200000, '{') + "x" + QByteArray(200000, '}');
    // One row declares 2000 cells, and the same row end is then repeated 200000 times over a
    // single cell of text.
    QByteArray manyRows = "{\\rtf1\\trowd";
    for (int c = 1; c <= 2000; ++c) manyRows += "\\cellx" + QByteArray::number(c * 10);
    manyRows += "\\intbl a\\cell";
    for (int r = 0; r < 200000; ++r) manyRows += "\\row";
    manyRows += "}";
    // Each case only has to come back: huge and negative counts, values outside their ranges, and
    // inputs that stop in the middle of a control word or a hex escape.
    const QByteArray cases[] = {
        "{\\rtf1 " + deep + "}",
        "{\\rtf1 " + QByteArray(300000, '{'),  // never closed
        "{\\rtf1{\\pict\\pngblip\\bin99999999999999 abc}}",
        "{\\rtf1{\\pict\\pngblip\\bin-5 abc}}",
        "{\\rtf1 a\\u-99999999999 b\\u99999999999 c\\u0 d\\u55357 e\\u-1\\'ff}",
        "{\\rtf1\\uc99999999 \\u20013 lost\\par}",
        "{\\rtf1\\uc-3 \\u20013 kept\\par}",
        "{\\rtf1\\ansicpg99999\\'81\\'30\\'d6}",
        "{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'ff\\'ff;}{\\f99999999999\\fcharset-1 x}}\\f99999999999 abc}",
        "{\\rtf1{\\colortbl;\\red999\\green-5\\blue99999999999;}\\cf1 a\\cf99999 b\\cf-3 c}",
        "{\\rtf1\\fs-10 a\\fs99999999 b\\fs0 c\\sl-99999999 d\\par\\sb99999999 e\\par}",
        "{\\rtf1{\\pict\\pngblip\\picwgoal2147483647\\pichgoal2147483647\\picscalex2147483647 "
        "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c4944415408d763f8"
        "cfc000000301010018dd8db00000000049454e44ae426082}}",
        manyRows,
        "{\\rtf1\\trowd\\clvmrg\\clmrg\\cellx-5\\clmrg\\cellx-9\\cell\\row\\trowd\\clvmrg\\cellx5\\cell\\row}",
        "{\\rtf1\\" + QByteArray(5000, 'a') + "99999999999999999999 x}",
        "{\\rtf1 \\'",
        "{\\rtf1 \\",
    };
    for (const QByteArray& rtf : cases) {
        // The first 60 bytes name the case that fails, since the whole of some cases runs to
        // hundreds of kilobytes.
        SCOPED_TRACE(rtf.left(60).toStdString());
        readAndDraw(rtf);
    }
}

// 500 columns by 2000 rows make 1,000,000 cells, which the reader must refuse rather than build.
TEST(RtfReader, TablesBeyondTheLimitsAreRefused) {
    QByteArray rtf = "{\\rtf1\\trowd";
    for (int c = 1; c <= 500; ++c) rtf += "\\cellx" + QByteArray::number(c * 10);
    rtf += "\\intbl a\\cell";
    for (int r = 0; r < 2000; ++r) rtf += "\\row";
    rtf += "}";
    QTextDocument doc;
    // Text set first shows that a refusal leaves the document exactly as it was.
    doc.setPlainText(QStringLiteral("keep"));
    QString error;
    EXPECT_FALSE(readRtf(&doc, rtf, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
    // Besides the text, no part of a table may be left behind by the refused read.
    EXPECT_EQ(tableCells(doc), 0);
}

TEST(RvtFormat, DamagedFilesAreRefusedInBoundedTime) {
    QTextDocument sample;
    setupDocument(&sample);
    QTextCursor c(&sample);
    c.insertText(QStringLiteral("汉字"));
    insertEditorTable(c, 2, 2, -90);
    // The saved sample, with wide characters and a table, is the good file whose cuts and flipped
    // bytes are tried below.
    const QByteArray good = saveRvt(&sample);

    // Headers that promise a giant table, or many large ones, and stop.
    auto tablesOf = [](int count, int rows, int cols) {
        // Writes the same header fields as rvtOf with no pictures, then table items that each
        // claim rows × cols cells but give none, and ends without the closing 0 tag.
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        // A fixed stream version keeps the bytes the same whichever Qt runs the test.
        out.setVersion(QDataStream::Qt_6_0);
        out.writeRawData("LEDRVT\r\n", 8);
        out << quint16(1) << QString() << 0.0 << QTextFormat(QTextFrameFormat()) << quint32(0);
        for (int i = 0; i < count; ++i)
            out << quint8(2) << QTextFormat(QTextTableFormat()) << qint32(rows) << qint32(cols) << quint32(0);
        return bytes;
    };
    // One table of 10000 × 10000 claims 100,000,000 cells; 1000 tables of 400 × 400 claim 160,000
    // each, 160,000,000 together.
    std::vector<QByteArray> cases = {tablesOf(1, 10000, 10000), tablesOf(1000, 400, 400)};
    // Every cut of a good file, and single flipped bytes.
    for (int n = 8; n < good.size(); n += 5) cases.push_back(good.left(n));
    // Each case flips every bit of one byte, every third byte from offset 10 on.
    for (int i = 10; i < good.size(); i += 3) {
        QByteArray b = good;
        b[i] = char(b[i] ^ 0xFF);
        cases.push_back(b);
    }
    for (const QByteArray& bytes : cases) {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("keep"));
        QString error;

        // A refusal must leave "keep"; a file that does load has no further expectation beyond
        // being paginated and drawn without crashing.
        if (!loadRvt(&doc, bytes, &error)) {
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
            continue;
        }
        Paginator p(&doc, 64);
        gfx::Bitmap page(64, 32);
        p.drawPage(p.paginate(32) - 1, page);
    }
}

TEST(RtfReader, OutOfRangeUnicodeAndDeepNestingAreHandled) {
    QTextDocument doc;
    QString error;
    // \u0 is dropped, values outside 16 bits are not characters, negative
    // values count from 65536; each still skips its one fallback character.
    ASSERT_TRUE(readRtf(&doc, "{\\rtf1 a\\u0?b\\u99999999?c\\u-20319?d\\u-99999999999?e}", &error));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab\uFFFDc") + QChar(0xB0A1) + QStringLiteral("d\uFFFDe"));
    // Nesting far beyond any editor's is refused and leaves the document.
    const QByteArray deep = "{\\rtf1 " + QByteArray(5000, '{') + "x" + QByteArray(5000, '}') + "}";
    // 5000 levels are refused, and the text read just before must still be there.
    EXPECT_FALSE(readRtf(&doc, deep, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("ab\uFFFDc") + QChar(0xB0A1) + QStringLiteral("d\uFFFDe"));
    const QByteArray nested = "{\\rtf1 " + QByteArray(100, '{') + "x" + QByteArray(100, '}') + "}";
    // 100 levels are within the limit; a successful read replaces the document's text.
    EXPECT_TRUE(readRtf(&doc, nested, &error));
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("x"));
}

namespace {

// An ".rvt" stream of the items written by `items`, after a plain header
// and the pictures, each under the name the document gives it.
QByteArray rvtOf(const std::function<void(QDataStream&)>& items, const std::vector<QByteArray>& pictures = {}) {
    // Header fields in order: the 8-byte magic, version 1, an empty string, 0.0, a frame format
    // and the picture count.
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out.writeRawData("LEDRVT\r\n", 8);
    out << quint16(1) << QString() << 0.0 << QTextFormat(QTextFrameFormat()) << quint32(pictures.size());
    // Each picture goes under pictureName of its bytes, so an image format given that same name
    // refers to it.
    for (const QByteArray& p : pictures) out << pictureName(p) << p;
    items(out);
    // The 0 tag ends the item list, after block items (tag 1) and tables (tag 2).
    out << quint8(0);
    return bytes;
}

// One block with a single fragment "x" carrying charFormat, so the property under test sits on the
// first fragment that firstCharFormat finds.
void blockItem(QDataStream& out, const QTextFormat& charFormat) {
    out << quint8(1) << QTextFormat(QTextBlockFormat()) << QTextFormat(QTextCharFormat()) << quint32(1)
        << QStringLiteral("x") << charFormat;
}

// The format defaults to a plain cell format, so a brace list of four numbers gives a cell with no
// extra properties.
struct CellItem {
    qint32 row, column, rowSpan, columnSpan;
    QTextFormat format = QTextTableCellFormat();
};

void tableItem(QDataStream& out, qint32 rows, qint32 columns, const std::vector<CellItem>& cells) {
    out << quint8(2) << QTextFormat(QTextTableFormat()) << rows << columns << quint32(cells.size());
    // Each cell ends with the same 0 tag that closes rvtOf's item list.
    for (const CellItem& c : cells) out << c.row << c.column << c.rowSpan << c.columnSpan << c.format << quint8(0);
}

// The inner loop returns on its first fragment, so this is the first non-empty block's first
// fragment; a document with no fragments gives an empty format.
QTextCharFormat firstCharFormat(const QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) return it.fragment().charFormat();
    return {};
}

// Looks only at the root frame's direct children and gives null when there is no table; the checks
// that call it run only on files expected to load with a table.
QTextTable* firstTable(const QTextDocument& doc) {
    for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) return t;
    return nullptr;
}

}  // namespace

// Every property read from a file is checked for its type, range and
// finiteness before anything is built: a value that is not finite, or of a
// type that cannot be read safely, refuses the file; a property of the wrong
// type, unknown, or that would make Qt reach outside the document is
// dropped; a number out of range is brought into range.
TEST(RvtFormat, FormatPropertiesFromFilesAreChecked) {
    // Builds a file whose only block has one fragment carrying just the one property under test.
    auto charWith = [](int property, const QVariant& value) {
        QTextCharFormat f;
        f.setProperty(property, value);
        return rvtOf([=](QDataStream& out) { blockItem(out, f); });
    };
    // Builds a 1 × 1 table whose only cell format carries just the one property.
    auto cellWith = [](int property, const QVariant& value) {
        QTextTableCellFormat f;
        f.setProperty(property, value);
        return rvtOf([=](QDataStream& out) { tableItem(out, 1, 1, {{0, 0, 1, 1, f}}); });
    };
    // An image named by an absolute file path, which must not be looked up outside the document.
    QTextImageFormat outsidePicture;
    outsidePicture.setName(QStringLiteral("/etc/hostname"));
    QFont font;
    // When read is false the file must be refused and check is left empty; when true, check runs
    // on the loaded document.
    const struct {
        const char* name;
        QByteArray bytes;
        bool read;
        std::function<void(const QTextDocument&)> check;
    } cases[] = {
        {"padding not a number", cellWith(QTextFormat::TableCellTopPadding, qQNaN()), false, {}},
        {"padding infinite", cellWith(QTextFormat::TableCellLeftPadding, qInf()), false, {}},
        {"font value where a brush belongs", charWith(QTextFormat::ForegroundBrush, font), false, {}},
        {"huge padding is clamped", cellWith(QTextFormat::TableCellTopPadding, 1e30), true,
         [](const QTextDocument& d) {
             // 1e30 is brought down to 16384, the largest padding kept.
             EXPECT_EQ(firstTable(d)->cellAt(0, 0).format().toTableCellFormat().topPadding(), 16384);
         }},
        {"size of the wrong type is dropped", charWith(QTextFormat::FontPointSize, QStringLiteral("12")), true,
         [](const QTextDocument& d) { EXPECT_FALSE(firstCharFormat(d).hasProperty(QTextFormat::FontPointSize)); }},
        {"enumeration out of range is dropped", charWith(QTextFormat::TextUnderlineStyle, 99), true,
         [](const QTextDocument& d) { EXPECT_FALSE(firstCharFormat(d).hasProperty(QTextFormat::TextUnderlineStyle)); }},
        {"unknown property is dropped", charWith(0x7777, 5), true,
         [](const QTextDocument& d) { EXPECT_FALSE(firstCharFormat(d).hasProperty(0x7777)); }},
        {"picture outside the document is not looked up",
         rvtOf([&](QDataStream& out) { blockItem(out, outsidePicture); }), true,
         [](const QTextDocument& d) { EXPECT_TRUE(firstCharFormat(d).toImageFormat().name().isEmpty()); }},
        {"span in a cell format is ignored", cellWith(QTextFormat::TableCellRowSpan, 40), true,
         [](const QTextDocument& d) { EXPECT_EQ(firstTable(d)->cellAt(0, 0).rowSpan(), 1); }},
        {"span past the table",
         rvtOf([](QDataStream& out) {
             // A cell spanning 40 rows in a 2-row table is refused, not clipped.
             tableItem(out, 2, 2, {{0, 0, 40, 1}});
         }),
         false,
         {}},
        {"cells over each other",
         rvtOf([](QDataStream& out) {
             // The 2 × 2 cell at (0, 0) already covers (1, 1), so a second cell there overlaps it.
             tableItem(out, 2, 2, {{0, 0, 2, 2}, {1, 1, 1, 1}});
         }),
         false,
         {}},
        {"merged cells side by side", rvtOf([](QDataStream& out) {
             // In 2 rows by 3 columns, the first cell covers columns 0–1 and the second column 2,
             // so they do not overlap; (1, 1) lies inside the first, giving column span 2.
             tableItem(out, 2, 3, {{0, 0, 2, 2}, {0, 2, 2, 1}});
         }),
         true, [](const QTextDocument& d) { EXPECT_EQ(firstTable(d)->cellAt(1, 1).columnSpan(), 2); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("keep"));
        QString error;
        ASSERT_EQ(loadRvt(&doc, c.bytes, &error), c.read) << error.toStdString();
        if (!c.read) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
            continue;
        }
        // Checked on the loaded document, which is then saved and loaded again, so a value kept by
        // the check also survives a round trip.
        c.check(doc);
        QTextDocument again;
        EXPECT_TRUE(loadRvt(&again, saveRvt(&doc), &error)) << error.toStdString();
    }
}

// Files that crashed, hung or took seconds: refused with a message, or read,
// laid out, drawn and saved.
TEST(RvtFormat, BadInputsAreRefusedOrReadSafely) {
    // Six of the seven fixture files must be refused; the one not listed must load.
    const QStringList refused = {
        QStringLiteral("cell-padding-nan.rvt"),           QStringLiteral("brush-style-255.rvt"),
        QStringLiteral("font-property-crashes-save.rvt"), QStringLiteral("huge-reserve.rvt"),
        QStringLiteral("big-table-16666x6.rvt"),          QStringLiteral("cell-span-crashes-layout.rvt")};
    const QDir dir(testsupport::fixture(QStringLiteral("bad-inputs")));
    const QStringList files = dir.entryList({QStringLiteral("*.rvt")}, QDir::Files);
    // Pinning the count makes an added or missing fixture fail here rather than go untested.
    ASSERT_EQ(files.size(), 7);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("keep"));
        QString error;
        const bool read = loadRvt(&doc, testsupport::readFile(dir.filePath(name)), &error);
        EXPECT_EQ(read, !refused.contains(name));
        if (!read) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("keep"));
            continue;
        }
        Paginator p(&doc, 64);
        gfx::Bitmap page(64, 32);
        p.drawPage(p.paginate(32) - 1, page);
        QTextDocument again;
        EXPECT_TRUE(loadRvt(&again, saveRvt(&doc), &error)) << error.toStdString();
    }
}

// A picture whose PNG chunk claims more than its bytes (2 GB in 93 bytes),
// which the PNG decoder would set aside and fill: an RTF or ".rvt" document
// holding it is read without it, and the decoder, which reports such a
// chunk, is never given it.
TEST(DocumentPictures, ChunksThatClaimMoreThanThePictureAreDropped) {
    // The fixture's size is pinned at 93 bytes, the small file whose chunk claims far more.
    const QByteArray png = testsupport::readFile(testsupport::fixture("bad-inputs/png-text-chunk-claims-2gb.png"));
    ASSERT_EQ(png.size(), 93);
    // A picture kept only by name, with no bytes, counts as dropped; no image format in the
    // document may hold data.
    auto noPicture = [](const QTextDocument& doc) {
        for (const QTextFormat& f : doc.allFormats()) {
            if (!f.isImageFormat()) continue;
            EXPECT_TRUE(pictureData(&doc, f.toImageFormat().name()).isEmpty()) << f.toImageFormat().name().toStdString();
        }
    };
    QTextImageFormat picture;
    picture.setName(pictureName(png));
    const QByteArray rvtBytes = rvtOf([&](QDataStream& out) { blockItem(out, picture); }, {png});
    QTextDocument rtf, rvt;
    QString error;
    // Collects whatever the image I/O category logs while the block runs; an empty list means the
    // decoder was never handed the picture.
    const QStringList decoders = testsupport::loggedDuring("qt.gui.imageio", [&] {
        // Decoding the picture directly also gives nothing and must not reach the decoder either.
        EXPECT_TRUE(decodePicture(png).isNull());
        EXPECT_TRUE(readRtf(
            &rtf, testsupport::readFile(testsupport::fixture("bad-inputs/rtf-picture-text-chunk-claims-1gb.rtf")), &error))
            << error.toStdString();
        EXPECT_TRUE(loadRvt(&rvt, rvtBytes, &error)) << error.toStdString();
        Paginator p(&rvt, 64);
        gfx::Bitmap page(64, 32);
        p.drawPage(p.paginate(32) - 1, page);
    });
    EXPECT_TRUE(decoders.isEmpty()) << decoders.join(QStringLiteral("; ")).toStdString();
    // The text around the picture in the RTF fixture is still read, so only the picture was
    // dropped.
    EXPECT_TRUE(rtf.toPlainText().startsWith(QStringLiteral("before"))) << rtf.toPlainText().toStdString();
    EXPECT_TRUE(rtf.toPlainText().endsWith(QStringLiteral("after"))) << rtf.toPlainText().toStdString();
    noPicture(rtf);
    noPicture(rvt);

    // A sound PNG still decodes.
    EXPECT_EQ(decodePicture(testsupport::encodedPicture(QSize(2, 2), Qt::red)).size(), QSize(2, 2));
}
