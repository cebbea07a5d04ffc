#include "platform/richtext/document.h"
#include "platform/richtext/files.h"
#include "platform/richtext/picture_reading.h"
#include "platform/richtext/rtf.h"
#include "platform/richtext/text_limits.h"

#include "platform/codepage.h"
#include "platform/file_failure.h"
#include "platform/gfx/fonts.h"

#include <QFile>
#include <QMap>
#include <QTextBlock>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace richtext {

namespace {

// Windows code page numbers whose iconv names differ from "CP" + number; the
// Far-East Mac code pages read as their Windows counterparts. A code page
// iconv knows under no name falls back to 1252.
const struct {
    int codePage;
    const char* iconv;
} kCodePageNames[] = {
    {936, "GBK"},           {950, "BIG5"},
    {1361, "JOHAB"},        {10000, "MACINTOSH"},
    {10001, "CP932"},       {10002, "BIG5"},
    {10003, "CP949"},       {10007, "MACCYRILLIC"},
    {10008, "GBK"},         {10029, "MAC-CENTRALEUROPE"},
    {10079, "MAC-IS"},      {20127, "ASCII"},
    {20866, "KOI8-R"},      {20932, "EUC-JP"},
    {21866, "KOI8-U"},      {28591, "ISO-8859-1"},
    {28592, "ISO-8859-2"},  {28593, "ISO-8859-3"},
    {28594, "ISO-8859-4"},  {28595, "ISO-8859-5"},
    {28596, "ISO-8859-6"},  {28597, "ISO-8859-7"},
    {28598, "ISO-8859-8"},  {28599, "ISO-8859-9"},
    {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"},
    {50220, "ISO-2022-JP"}, {51932, "EUC-JP"},
    {51936, "GBK"},         {51949, "EUC-KR"},
    {54936, "GB18030"},     {65001, "UTF-8"},
};

// The code page of each \fcharset; 0 and 1 (and any other) mean the
// document's own.
const struct {
    int charset;
    int codePage;
} kCharsetCodePages[] = {
    {2, 1252},   {77, 10000}, {78, 10001}, {79, 10003}, {80, 10008}, {81, 10002}, {83, 10005},
    {84, 10004}, {85, 10006}, {86, 10081}, {87, 10021}, {88, 10029}, {89, 10007}, {128, 932},
    {129, 949},  {130, 1361}, {134, 936},  {136, 950},  {161, 1253}, {162, 1254}, {163, 1258},
    {177, 1255}, {178, 1256}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 437},
};

const QString kFallbackCodePage = QStringLiteral("CP1252");

}  // namespace

QString codePageForAnsicpg(int cp) {
    QString name = QStringLiteral("CP%1").arg(cp);
    for (const auto& e : kCodePageNames)
        if (e.codePage == cp) name = QLatin1String(e.iconv);
    // A code page iconv does not know would turn every byte into U+FFFD.
    return plat::codePageKnown(name) ? name : kFallbackCodePage;
}

QString codePageForCharset(int charset, const QString& ansi) {
    for (const auto& e : kCharsetCodePages)
        if (e.charset == charset) return codePageForAnsicpg(e.codePage);
    return ansi;
}

namespace {

constexpr int kTwipsPerPixel = 15;

// Bounds that keep a damaged or hostile file from building a document that
// cannot be laid out: group nesting, table size, font sizes (Word's 1638 pt),
// spacing and positions (22 inches, a page's width), picture sizes.
constexpr int kMaxDepth = 4096;
constexpr int kMaxHalfPoints = 3276;
constexpr int kMaxSpacingTwips = 31680;
constexpr int kMaxPositionTwips = 1'000'000;
constexpr int kMaxPicturePx = 16384;
constexpr int kMaxColumns = 1000;
constexpr int kMaxTableDepth = 32;  // tables inside tables

int twipsToPx(int twips) { return int(std::lround(twips / double(kTwipsPerPixel))); }
int spacing(int twips) { return std::clamp(twips, -kMaxSpacingTwips, kMaxSpacingTwips); }
int position(int twips) { return std::clamp(twips, -kMaxPositionTwips, kMaxPositionTwips); }
int halfPoints(int n) { return n > 0 ? std::min(n, kMaxHalfPoints) : 24; }

// Control characters other than tab, line ends and form feed: no writer puts
// them into RTF text (binary data comes after \bin, which skips it).
bool foreignByte(char c) {
    const uchar b = uchar(c);
    return b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f';
}

// Decodes bytes of a code page; what does not decode becomes U+FFFD byte by byte.
QString decodeBytes(const QByteArray& bytes, const QString& cp) {
    QString out;
    if (cp.isEmpty()) return QString::fromLatin1(bytes);
    if (plat::decodeText(bytes, cp, &out)) return out;
    out.clear();
    int i = 0;
    while (i < bytes.size()) {
        QString part;
        if (i + 1 < bytes.size() && plat::decodeText(bytes.mid(i, 2), cp, &part) && part.size() == 1) {
            out += part;
            i += 2;
        } else if (plat::decodeText(bytes.mid(i, 1), cp, &part)) {
            out += part;
            i += 1;
        } else {
            out += QChar(0xFFFD);
            i += 1;
        }
    }
    return out;
}

struct CharState {
    int font = -1;  // -1: the default font
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false;
    bool hidden = false;  // \v: text the writer keeps out of sight
    int colour = 0;       // colour table index, 0 = auto
    // Associated font for double-byte text (\dbch with \af and \afs), as
    // LibreOffice and Word give the Chinese font of a run.
    int afont = -1;
    int afs = 0;
    bool dbch = false;
};

struct Border {
    bool set = false;
    int width = 1;  // pixels
    int colour = 0;
    bool none = false;
};

struct ParaState {
    Qt::Alignment align = Qt::AlignLeft;
    int sl = 0;
    bool slmult = false;
    int sb = 0, sa = 0, li = 0, ri = 0, fi = 0;
    bool intbl = false;
    int itap = 0;  // the depth of tables the paragraph stands in, \intbl alone being 1
    Border bottom;
    int depth() const { return intbl || itap > 0 ? std::max(1, itap) : 0; }
};

struct CellDef {
    int right = 0;
    bool hFirst = false, hMerge = false, vFirst = false, vMerge = false;
    int valign = 0;   // 0 default, 1 top, 2 middle, 3 bottom
    Border sides[4];  // top, left, bottom, right
    int shading = -1;
};

enum class Dest { Normal, Skip, FontTable, FontEntry, ColourTable, Pict, ShapeName, ShapeValue };

struct Group {
    CharState ch;
    ParaState pa;
    Dest dest = Dest::Normal;
    int uc = 1;
    Border* border = nullptr;  // target of \brdr* words
};

struct Run {
    QString text;
    QTextCharFormat fmt;
    QByteArray picture;  // encoded bytes of a picture run
    QSize natural;       // its own size, by its headers (else as read)
    QImage decoded;      // the picture read while reading, when its headers do not tell its size
    std::optional<PictureRefusal> refusal;  // why it is left out, told by the document
};

struct Para {
    QTextBlockFormat fmt;
    QTextCharFormat endFmt;
    std::vector<Run> runs;
    bool empty() const { return runs.empty(); }
};

struct Item;

struct Row {
    std::vector<CellDef> defs;
    std::vector<std::vector<Item>> cells;  // paragraphs and the tables inside them
    int left = 0;
};

struct Item {
    bool isTable = false;
    Para para;
    std::vector<Row> rows;
};

// A table being read, at one depth: the row being read (its definitions and
// the cells ended so far), the items of the cell being read, the rows ended.
struct Level {
    Row row;
    std::vector<Item> cell;
    std::vector<Row> rows;
    qint64 storedCells = 0;  // cell definitions held for its rows
};

// The column grid of a table: every row's right cell boundaries beyond the
// leftmost row start, at most kMaxColumns of them.
std::vector<int> columnGrid(const std::vector<Row>& rows, int* leftOut) {
    std::set<int> bounds;
    int left = INT_MAX;
    for (const Row& r : rows) {
        left = std::min(left, r.left);
        for (const CellDef& d : r.defs) bounds.insert(d.right);
    }
    if (left == INT_MAX) left = 0;
    std::vector<int> grid;
    for (int b : bounds)
        if (b > left && grid.size() < size_t(kMaxColumns)) grid.push_back(b);
    *leftOut = left;
    return grid;
}

struct FontEntry {
    QByteArray nameBytes;
    int charset = 1;
    QString name;
};

class Reader {
public:
    Reader(const QByteArray& data, RtfPictures pictures, qsizetype maxCharacters = -1)
        : d_(data), readPictures_(pictures == RtfPictures::Read), maxCharacters_(maxCharacters) {}

    bool parse(QString* error);
    void build(QTextCursor& cursor);
    void buildItems(QTextCursor& cursor, const std::vector<Item>& items, bool reuse, bool inCell);
    void buildTable(QTextCursor& cursor, const Item& item);
    std::optional<plat::WinColor> background;
    // Why the file was read only in part; empty when it was read whole.
    QString damage;

private:
    // Tokens
    void controlWord(const QByteArray& word, bool hasParam, int param);
    void text(const QByteArray& bytes);
    void flushBytes();
    void emitText(const QString& s);
    void countText(qsizetype n);
    void endGroup();
    void beginGroup();

    // Content
    QTextCharFormat charFormat(bool doubleByte = false) const;
    QString fontCodePage(int font) const;
    void endParagraph();
    void endCell();
    void endRow();
    // Closes the tables deeper than `depth` into the cell (or the document)
    // they stand in.
    void closeTables(int depth);
    Level& level(int depth);
    std::vector<Item>& itemsAt(int depth) { return depth == 0 ? items_ : level(depth).cell; }
    void finishPicture();
    QColor colourAt(int index) const;

    const QByteArray& d_;
    const bool readPictures_;
    const qsizetype maxCharacters_;  // -1: any
    qsizetype characters_ = 0;
    std::vector<Group> stack_;
    Group g_;
    QByteArray pendingBytes_;
    int skipChars_ = 0;

    QString ansiCp_ = kFallbackCodePage;  // "\ansi" without "\ansicpg" is 1252
    int deff_ = 0;
    std::map<int, FontEntry> fonts_;
    int fontEntry_ = -1;
    std::vector<QColor> colours_;  // index 0 = auto
    bool colourHasValue_ = false;
    int red_ = 0, green_ = 0, blue_ = 0;

    Para para_;
    CellDef cellDef_;
    std::vector<Item> items_;
    // Tables being read, the outermost first: one for each depth of \itap.
    std::vector<Level> levels_;

    // Picture
    QByteArray pictHex_;
    QByteArray pictBin_;
    int pictKind_ = 0;  // 1 png, 2 jpeg
    int picw_ = 0, pich_ = 0, goalW_ = 0, goalH_ = 0, scaleX_ = 100, scaleY_ = 100;
    int pictDepth_ = 0;

    // Shape properties (the background)
    QString shapeName_, shapeValue_;
    int shapeDepth_ = 0;
    bool inBackground_ = false;
    int backgroundDepth_ = 0;
    bool starPending_ = false;

    // Set when the file goes beyond what is read (nesting, table size).
    QString refusal_;
    qint64 tableCells_ = 0;  // cells of the tables read so far
};

void Reader::beginGroup() {
    flushBytes();
    if (stack_.size() >= size_t(kMaxDepth)) {
        refusal_ = plat::system_reason(plat::kRtfTooDeep);
        return;
    }
    stack_.push_back(g_);
    g_.border = nullptr;
    starPending_ = false;
}

void Reader::endGroup() {
    flushBytes();
    if (stack_.empty()) return;
    const Dest ended = g_.dest;
    const int depth = int(stack_.size());
    if (ended == Dest::FontEntry || (ended == Dest::FontTable && fontEntry_ >= 0)) {
        if (fontEntry_ >= 0) {
            FontEntry& f = fonts_[fontEntry_];
            if (f.name.isEmpty() && !f.nameBytes.isEmpty()) {
                QByteArray b = f.nameBytes.trimmed();
                if (b.endsWith(';')) b.chop(1);
                f.name = decodeBytes(b, codePageForCharset(f.charset, ansiCp_)).trimmed();
            }
        }
        if (ended == Dest::FontEntry) fontEntry_ = -1;
    }
    if (ended == Dest::Pict && depth == pictDepth_) finishPicture();
    if (ended == Dest::ShapeValue && inBackground_ &&
        shapeName_.compare(QLatin1String("fillColor"), Qt::CaseInsensitive) == 0) {
        bool ok = false;
        const uint v = shapeValue_.trimmed().toUInt(&ok);
        if (ok) background = plat::WinColor(v & 0xFFFFFF);
    }
    if (inBackground_ && depth == backgroundDepth_) inBackground_ = false;
    const Group outer = stack_.back();
    stack_.pop_back();
    // Paragraph properties belong to the paragraph, not to groups inside it.
    const ParaState pa = g_.pa;
    g_ = outer;
    if (ended == Dest::Normal && outer.dest == Dest::Normal) g_.pa = pa;
    skipChars_ = 0;
}

QColor Reader::colourAt(int index) const {
    if (index <= 0 || index >= int(colours_.size())) return QColor();
    return colours_[size_t(index)];
}

QString Reader::fontCodePage(int font) const {
    auto it = fonts_.find(font < 0 ? deff_ : font);
    if (it == fonts_.end()) return ansiCp_;
    return codePageForCharset(it->second.charset, ansiCp_);
}

QTextCharFormat Reader::charFormat(bool doubleByte) const {
    QTextCharFormat f;
    const bool assoc = doubleByte && g_.ch.dbch && g_.ch.afont >= 0;
    const int font = assoc ? g_.ch.afont : (g_.ch.font < 0 ? deff_ : g_.ch.font);
    auto it = fonts_.find(font);
    if (it != fonts_.end() && !it->second.name.isEmpty()) f.setFontFamilies({it->second.name});
    f.setFontPointSize((doubleByte && g_.ch.dbch && g_.ch.afs > 0 ? g_.ch.afs : g_.ch.halfPoints) / 2.0);
    if (g_.ch.bold) f.setFontWeight(QFont::Bold);
    if (g_.ch.italic) f.setFontItalic(true);
    if (g_.ch.underline) f.setFontUnderline(true);
    const QColor c = colourAt(g_.ch.colour);
    if (c.isValid()) f.setForeground(c);
    return f;
}

void Reader::flushBytes() {
    if (pendingBytes_.isEmpty()) return;
    const QByteArray b = pendingBytes_;
    pendingBytes_.clear();
    if (g_.dest == Dest::FontEntry || g_.dest == Dest::FontTable) {
        if (fontEntry_ >= 0) fonts_[fontEntry_].nameBytes += b;
        return;
    }
    emitText(decodeBytes(b, fontCodePage(g_.ch.font)));
}

void Reader::emitText(const QString& s) {
    if (s.isEmpty()) return;
    switch (g_.dest) {
    case Dest::Normal:
        if (g_.ch.hidden) return;
        break;
    case Dest::ShapeName:
        shapeName_ += s;
        return;
    case Dest::ShapeValue:
        shapeValue_ += s;
        return;
    default:
        return;
    }
    countText(s.size());
    if (!refusal_.isEmpty()) return;
    for (QChar ch : s) {
        const QTextCharFormat f = charFormat(ch.unicode() >= 0x2E80);
        if (!para_.runs.empty() && para_.runs.back().fmt == f &&
            para_.runs.back().text != QString(QChar::ObjectReplacementCharacter))
            para_.runs.back().text += ch;
        else
            para_.runs.push_back(Run{QString(ch), f, {}, {}, {}, {}});
        para_.endFmt = f;
    }
}

// Text beyond the limit stops the parse before any more of it is held. The
// count holds every paragraph's end, the last one too, which a document does
// not count.
void Reader::countText(qsizetype n) {
    characters_ += n;
    if (maxCharacters_ >= 0 && characters_ > readerBudget(maxCharacters_) && refusal_.isEmpty())
        refusal_ = tooMuchText(maxCharacters_);
}

void Reader::text(const QByteArray& bytes) {
    switch (g_.dest) {
    case Dest::Skip:
        return;
    case Dest::ColourTable:
        for (char c : bytes)
            if (c == ';') {
                colours_.push_back(colourHasValue_ ? QColor(red_, green_, blue_) : QColor());
                colourHasValue_ = false;
                red_ = green_ = blue_ = 0;
            }
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        if (fontEntry_ < 0) return;
        for (char c : bytes) {
            if (c == ';') {
                flushBytes();
                FontEntry& f = fonts_[fontEntry_];
                f.name = decodeBytes(f.nameBytes.trimmed(), codePageForCharset(f.charset, ansiCp_)).trimmed();
                f.nameBytes.clear();
                if (g_.dest == Dest::FontTable) fontEntry_ = -1;
                return;
            }
            pendingBytes_ += c;
        }
        return;
    case Dest::Pict:
        for (char c : bytes)
            if (std::isxdigit(uchar(c))) pictHex_ += c;
        return;
    default:
        break;
    }
    for (char c : bytes) {
        if (skipChars_ > 0) {
            --skipChars_;
            continue;
        }
        pendingBytes_ += c;
    }
}

void Reader::finishPicture() {
    QByteArray data = pictBin_.isEmpty() ? QByteArray::fromHex(pictHex_) : pictBin_;
    const int kind = pictKind_;
    pictHex_.clear();
    pictBin_.clear();
    pictKind_ = 0;
    if (kind == 0 || data.isEmpty() || !readPictures_) return;
    // Read later, by the document, when the headers tell the size the layout
    // needs; otherwise now.
    QImage img;
    QSize natural = pictureExtent(data);
    std::optional<PictureRefusal> refusal = pictureSizeRefusal(natural);
    if (!refusal && !natural.isValid()) {
        ReadPicture read = readPicture(data);
        img = std::move(read.image);
        natural = read.natural;
        if (img.isNull()) refusal = read.refusal;
    }
    if (refusal) {
        para_.runs.push_back({QString(), QTextCharFormat(), data, QSize(), QImage(), refusal});
        return;
    }
    QTextImageFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignBaseline);
    auto size = [](qint64 goal, qint64 pic, qint64 scale, int natural) {
        const qint64 v =
            goal > 0 ? std::llround(goal * scale / 100.0 / kTwipsPerPixel) : (pic > 0 ? pic * scale / 100 : natural);
        return int(std::clamp<qint64>(v, 1, kMaxPicturePx));
    };
    const int w = size(goalW_, picw_, scaleX_, natural.width());
    const int h = size(goalH_, pich_, scaleY_, natural.height());
    if (w != natural.width()) f.setWidth(w);
    if (h != natural.height()) f.setHeight(h);
    para_.runs.push_back({QString(QChar::ObjectReplacementCharacter), f, data, natural, img, std::nullopt});
}

void Reader::endParagraph() {
    flushBytes();
    countText(1);
    Para p = para_;
    para_ = Para();
    QTextBlockFormat bf;
    bf.setAlignment(g_.pa.align);
    if (g_.pa.sl != 0) {
        if (g_.pa.slmult && g_.pa.sl > 0)
            setLineSpacing(bf, int(std::lround(g_.pa.sl * 100.0 / 240.0)));
        else if (g_.pa.sl < 0)
            bf.setLineHeight(twipsToPx(-g_.pa.sl), QTextBlockFormat::FixedHeight);
        else
            bf.setLineHeight(twipsToPx(g_.pa.sl), QTextBlockFormat::MinimumHeight);
    }
    if (g_.pa.sb) bf.setTopMargin(twipsToPx(g_.pa.sb));
    if (g_.pa.sa) bf.setBottomMargin(twipsToPx(g_.pa.sa));
    if (g_.pa.li) bf.setLeftMargin(twipsToPx(g_.pa.li));
    if (g_.pa.ri) bf.setRightMargin(twipsToPx(g_.pa.ri));
    if (g_.pa.fi) bf.setTextIndent(twipsToPx(g_.pa.fi));
    p.fmt = bf;
    if (p.runs.empty()) p.endFmt = charFormat();
    // An empty paragraph with a bottom border is a horizontal line.
    if (p.runs.empty() && g_.pa.bottom.set && !g_.pa.bottom.none) {
        // No colour, or the automatic one: the line has none of its own.
        const QColor c = colourAt(g_.pa.bottom.colour);
        const std::optional<plat::WinColor> own =
            c.isValid() ? std::optional<plat::WinColor>(plat::fromQColor(c)) : std::nullopt;
        p.runs.push_back({QString(QChar::ObjectReplacementCharacter),
                          horizontalLineFormat(own, g_.pa.bottom.width),
                          {},
                          {},
                          {},
                          {}});
    }
    const int depth = g_.pa.depth();
    closeTables(depth);
    Item it;
    it.para = p;
    itemsAt(depth).push_back(it);
}

Level& Reader::level(int depth) {
    if (int(levels_.size()) < depth) levels_.resize(size_t(depth));
    return levels_[size_t(depth - 1)];
}

// \cell and \nestcell end the cell, and its last paragraph, at the depth the
// paragraph stands in.
void Reader::endCell() {
    flushBytes();
    if (g_.pa.depth() == 0) g_.pa.intbl = true;
    const int depth = g_.pa.depth();
    endParagraph();
    Level& at = level(depth);
    // An empty cell under a merged cell above (as written for a cell spanning
    // rows) becomes no paragraph of the document: its end is not counted, so
    // that a document reads within its own count.
    const size_t k = at.row.cells.size();
    if (k < at.row.defs.size() && at.row.defs[k].vMerge && at.cell.size() == 1 && !at.cell.front().isTable &&
        at.cell.front().para.empty())
        --characters_;
    at.row.cells.push_back(std::move(at.cell));
    at.cell.clear();
}

void Reader::endRow() {
    flushBytes();
    const int depth = std::max(1, g_.pa.depth());
    closeTables(depth);
    Level& at = level(depth);
    if (!para_.empty() || !at.cell.empty()) endCell();
    at.storedCells += qint64(std::max(at.row.defs.size(), at.row.cells.size()));
    qint64 stored = 0;
    for (const Level& l : levels_) stored += l.storedCells;
    if (tableCells_ + stored > kMaxTableCells) {
        refusal_ = plat::system_reason(plat::kRtfTableTooLarge);
        return;
    }
    at.rows.push_back(at.row);
    at.row.cells.clear();
}

void Reader::closeTables(int depth) {
    while (int(levels_.size()) > depth) {
        Level& deepest = levels_.back();
        // A row cut off keeps the cells it has.
        if (!deepest.cell.empty()) deepest.row.cells.push_back(std::move(deepest.cell));
        if (!deepest.row.cells.empty()) deepest.rows.push_back(std::move(deepest.row));
        Item it;
        it.isTable = true;
        it.rows = std::move(deepest.rows);
        levels_.pop_back();
        if (it.rows.empty()) continue;
        int left = 0;
        const qint64 cols = std::max<qint64>(1, qint64(columnGrid(it.rows, &left).size()));
        tableCells_ += qint64(it.rows.size()) * cols;
        if (tableCells_ > kMaxTableCells) {
            refusal_ = plat::system_reason(plat::kRtfTableTooLarge);
            return;
        }
        itemsAt(int(levels_.size())).push_back(std::move(it));
    }
}

void Reader::controlWord(const QByteArray& w, bool hasParam, int n) {
    const bool star = starPending_;
    starPending_ = false;
    // Destinations first.
    if (w == "fonttbl") {
        g_.dest = Dest::FontTable;
        return;
    }
    if (w == "colortbl") {
        g_.dest = Dest::ColourTable;
        colours_.clear();
        return;
    }
    if (w == "pict") {
        g_.dest = Dest::Pict;
        pictDepth_ = int(stack_.size());
        pictHex_.clear();
        pictBin_.clear();
        pictKind_ = 0;
        picw_ = pich_ = goalW_ = goalH_ = 0;
        scaleX_ = scaleY_ = 100;
        return;
    }
    if (w == "shppict") return;  // holds the \pict that we read
    if (w == "background") {
        inBackground_ = true;
        backgroundDepth_ = int(stack_.size());
        return;
    }
    if (inBackground_) {
        if (w == "sn") {
            g_.dest = Dest::ShapeName;
            shapeName_.clear();
            return;
        }
        if (w == "sv") {
            g_.dest = Dest::ShapeValue;
            shapeValue_.clear();
            return;
        }
        if (w == "shp" || w == "shpinst" || w == "sp") return;
    }
    static const std::set<QByteArray> skipped = {"stylesheet",
                                                 "info",
                                                 "header",
                                                 "footer",
                                                 "headerl",
                                                 "headerr",
                                                 "headerf",
                                                 "footerl",
                                                 "footerr",
                                                 "footerf",
                                                 "footnote",
                                                 "nonshppict",
                                                 "listtable",
                                                 "listoverridetable",
                                                 "revtbl",
                                                 "rsidtbl",
                                                 "xmlnstbl",
                                                 "themedata",
                                                 "colorschememapping",
                                                 "latentstyles",
                                                 "datastore",
                                                 "fldinst",
                                                 "object",
                                                 "txe",
                                                 "xe",
                                                 "tc",
                                                 "panose",
                                                 "falt",
                                                 "pgdsctbl",
                                                 "generator",
                                                 "userprops",
                                                 "filetbl",
                                                 "annotation",
                                                 "atnid",
                                                 "atnauthor",
                                                 "bkmkstart",
                                                 "bkmkend",
                                                 "pn",
                                                 "mmathPr",
                                                 "ftnsep",
                                                 "ftnsepc",
                                                 "aftnsep",
                                                 "nonesttables"};
    // The definitions of a nested table's row, which this reader reads.
    if (w == "nesttableprops") return;
    if (star || skipped.count(w)) {
        g_.dest = Dest::Skip;
        return;
    }
    switch (g_.dest) {
    case Dest::Skip:
    case Dest::ShapeName:
    case Dest::ShapeValue:
        return;
    case Dest::FontTable:
    case Dest::FontEntry:
        if (w == "f") {
            flushBytes();
            fontEntry_ = n;
            fonts_[n].charset = 1;
            if (int(stack_.size()) > 0 && g_.dest == Dest::FontTable && !stack_.empty() &&
                stack_.back().dest == Dest::FontTable)
                g_.dest = Dest::FontEntry;
        } else if (w == "fcharset" && fontEntry_ >= 0) {
            fonts_[fontEntry_].charset = n;
        }
        return;
    case Dest::ColourTable:
        if (w == "red")
            red_ = n, colourHasValue_ = true;
        else if (w == "green")
            green_ = n, colourHasValue_ = true;
        else if (w == "blue")
            blue_ = n, colourHasValue_ = true;
        return;
    case Dest::Pict:
        if (w == "pngblip")
            pictKind_ = 1;
        else if (w == "jpegblip")
            pictKind_ = 2;
        else if (w == "picw")
            picw_ = n;
        else if (w == "pich")
            pich_ = n;
        else if (w == "picwgoal")
            goalW_ = n;
        else if (w == "pichgoal")
            goalH_ = n;
        else if (w == "picscalex")
            scaleX_ = n > 0 ? n : 100;
        else if (w == "picscaley")
            scaleY_ = n > 0 ? n : 100;
        return;
    case Dest::Normal:
        break;
    }

    // Unicode characters and their fallbacks.
    if (w == "u") {
        flushBytes();
        // A signed 16-bit code unit; NUL is dropped, anything else out of
        // range is not a character.
        if (n >= -32768 && n <= 65535) {
            if (n != 0) emitText(QString(QChar(char16_t(n < 0 ? n + 65536 : n))));
        } else {
            emitText(QString(QChar(QChar::ReplacementCharacter)));
        }
        skipChars_ = g_.uc;
        return;
    }
    if (skipChars_ > 0) {
        // A control word counts as one fallback character.
        --skipChars_;
        return;
    }
    flushBytes();
    if (w == "uc") {
        g_.uc = std::clamp(n, 0, 16);
        return;
    }
    // The document's code page: named by the character set, then by number.
    const struct {
        const char* word;
        int codePage;
    } charsets[] = {{"ansi", 1252}, {"mac", 10000}, {"pc", 437}, {"pca", 850}};
    for (const auto& c : charsets)
        if (w == c.word) {
            ansiCp_ = codePageForAnsicpg(c.codePage);
            return;
        }
    if (w == "ansicpg") {
        ansiCp_ = codePageForAnsicpg(n);
        return;
    }
    if (w == "deff") {
        deff_ = n;
        return;
    }
    // Character formatting.
    if (w == "plain") {
        g_.ch = CharState();
        return;
    }
    if (w == "f") {
        g_.ch.font = n;
        return;
    }
    if (w == "fs") {
        g_.ch.halfPoints = halfPoints(hasParam ? n : 0);
        return;
    }
    if (w == "b") {
        g_.ch.bold = !hasParam || n != 0;
        return;
    }
    if (w == "v") {
        g_.ch.hidden = !hasParam || n != 0;
        return;
    }
    if (w == "i") {
        g_.ch.italic = !hasParam || n != 0;
        return;
    }
    if (w == "ul" || w == "uld" || w == "uldb" || w == "ulw" || w == "uldash" || w == "ulth" || w == "ulwave") {
        g_.ch.underline = !hasParam || n != 0;
        return;
    }
    if (w == "ulnone") {
        g_.ch.underline = false;
        return;
    }
    if (w == "cf") {
        g_.ch.colour = n;
        return;
    }
    if (w == "af") {
        g_.ch.afont = n;
        return;
    }
    if (w == "afs") {
        g_.ch.afs = n > 0 ? halfPoints(n) : 0;
        return;
    }
    if (w == "dbch") {
        g_.ch.dbch = true;
        return;
    }
    if (w == "loch" || w == "hich") {
        g_.ch.dbch = false;
        return;
    }
    // Paragraphs.
    if (w == "pard") {
        g_.pa = ParaState();
        g_.border = nullptr;
        return;
    }
    // Section, page and column breaks end the paragraph as well: the text on
    // either side is two paragraphs, not one glued word.
    if (w == "par" || w == "sect" || w == "page" || w == "column") {
        endParagraph();
        return;
    }
    if (w == "ql") {
        g_.pa.align = Qt::AlignLeft;
        return;
    }
    if (w == "qc") {
        g_.pa.align = Qt::AlignHCenter;
        return;
    }
    if (w == "qr") {
        g_.pa.align = Qt::AlignRight;
        return;
    }
    if (w == "qj" || w == "qd") {
        g_.pa.align = Qt::AlignJustify;
        return;
    }
    if (w == "sl") {
        g_.pa.sl = spacing(n);
        return;
    }
    if (w == "slmult") {
        g_.pa.slmult = n != 0;
        return;
    }
    if (w == "sb") {
        g_.pa.sb = spacing(n);
        return;
    }
    if (w == "sa") {
        g_.pa.sa = spacing(n);
        return;
    }
    if (w == "li") {
        g_.pa.li = spacing(n);
        return;
    }
    if (w == "ri") {
        g_.pa.ri = spacing(n);
        return;
    }
    if (w == "fi") {
        g_.pa.fi = spacing(n);
        return;
    }
    if (w == "brdrb") {
        g_.pa.bottom = Border();
        g_.pa.bottom.set = true;
        g_.border = &g_.pa.bottom;
        return;
    }
    if (w == "brdrt" || w == "brdrl" || w == "brdrr" || w == "box") {
        g_.border = nullptr;
        return;
    }
    // Special characters.
    static const struct {
        const char* word;
        char16_t ch;
    } kSymbols[] = {
        {"line", QChar::LineSeparator},
        {"tab", u'\t'},
        {"emdash", 0x2014},
        {"endash", 0x2013},
        {"lquote", 0x2018},
        {"rquote", 0x2019},
        {"ldblquote", 0x201C},
        {"rdblquote", 0x201D},
        {"bullet", 0x2022},
    };
    for (const auto& sym : kSymbols)
        if (w == sym.word) {
            emitText(QString(QChar(sym.ch)));
            return;
        }
    // Tables.
    // A row's definitions belong to the table at the paragraph's depth
    // (within \nesttableprops, the nested one's).
    if (w == "trowd") {
        Row& row = level(std::max(1, g_.pa.depth())).row;
        row.defs.clear();
        row.left = 0;
        cellDef_ = CellDef();
        return;
    }
    if (w == "trleft") {
        level(std::max(1, g_.pa.depth())).row.left = position(n);
        return;
    }
    if (w == "intbl") {
        g_.pa.intbl = true;
        return;
    }
    if (w == "itap") {
        g_.pa.itap = std::clamp(n, 0, kMaxTableDepth);
        return;
    }
    if (w == "cellx") {
        cellDef_.right = position(n);
        level(std::max(1, g_.pa.depth())).row.defs.push_back(cellDef_);
        cellDef_ = CellDef();
        g_.border = nullptr;
        return;
    }
    if (w == "clmgf") {
        cellDef_.hFirst = true;
        return;
    }
    if (w == "clmrg") {
        cellDef_.hMerge = true;
        return;
    }
    if (w == "clvmgf") {
        cellDef_.vFirst = true;
        return;
    }
    if (w == "clvmrg") {
        cellDef_.vMerge = true;
        return;
    }
    if (w == "clvertalt") {
        cellDef_.valign = 1;
        return;
    }
    if (w == "clvertalc") {
        cellDef_.valign = 2;
        return;
    }
    if (w == "clvertalb") {
        cellDef_.valign = 3;
        return;
    }
    if (w == "clcbpat") {
        cellDef_.shading = n;
        return;
    }
    if (w == "clbrdrt" || w == "clbrdrl" || w == "clbrdrb" || w == "clbrdrr") {
        const int side = w == "clbrdrt" ? 0 : w == "clbrdrl" ? 1 : w == "clbrdrb" ? 2 : 3;
        cellDef_.sides[side] = Border();
        cellDef_.sides[side].set = true;
        g_.border = &cellDef_.sides[side];
        return;
    }
    if (g_.border) {
        if (w == "brdrnone") {
            g_.border->none = true;
            return;
        }
        if (w == "brdrw") {
            g_.border->width = std::clamp(twipsToPx(n), 1, 100);
            return;
        }
        if (w == "brdrcf") {
            g_.border->colour = n;
            return;
        }
        if (w.startsWith("brdr")) return;
    }
    if (w == "cell" || w == "nestcell") {
        endCell();
        return;
    }
    if (w == "row" || w == "nestrow") {
        endRow();
        return;
    }
    // Everything else (page set-up, languages, ...) does not change the text.
}

bool Reader::parse(QString* error) {
    const int n = d_.size();
    int i = 0;
    while (i < n && d_[i] != '{') ++i;
    if (i >= n || !d_.mid(i, 6).startsWith("{\\rtf")) {
        if (error) *error = plat::system_reason(plat::kNotRtf);
        return false;
    }
    int depth = 0;
    bool started = false;
    while (i < n) {
        if (!refusal_.isEmpty()) {
            if (error) *error = refusal_;
            return false;
        }
        const char c = d_[i];
        if (foreignByte(c)) break;
        if (c == '{') {
            if (started) beginGroup();
            started = true;
            ++depth;
            ++i;
            continue;
        }
        if (c == '}') {
            if (--depth <= 0) break;
            endGroup();
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n) break;
            const char s = d_[i];
            if (std::isalpha(uchar(s))) {
                int j = i;
                while (j < n && std::isalpha(uchar(d_[j])) && j - i < 32) ++j;
                const QByteArray word = d_.mid(i, j - i);
                bool hasParam = false;
                long long param = 0;
                bool neg = false;
                if (j < n && d_[j] == '-' && j + 1 < n && std::isdigit(uchar(d_[j + 1]))) {
                    neg = true;
                    ++j;
                }
                int digits = 0;
                while (j < n && std::isdigit(uchar(d_[j]))) {
                    if (digits < 10) param = param * 10 + (d_[j] - '0');
                    ++digits;
                    ++j;
                    hasParam = true;
                }
                if (j < n && d_[j] == ' ') ++j;
                i = j;
                const int p = int(std::clamp<long long>(neg ? -param : param, INT_MIN, INT_MAX));
                if (word == "bin" && hasParam) {
                    const int len = std::clamp(p, 0, n - i);
                    if (g_.dest == Dest::Pict) pictBin_ += d_.mid(i, len);
                    i += len;
                    continue;
                }
                controlWord(word, hasParam, p);
                continue;
            }
            if (foreignByte(s)) break;
            ++i;
            switch (s) {
            case '\'': {
                const QByteArray hx = d_.mid(i, 2);
                if (std::any_of(hx.begin(), hx.end(), foreignByte)) break;
                i += 2;
                bool ok = false;
                const int v = hx.toInt(&ok, 16);
                if (!ok) break;
                if (skipChars_ > 0 && g_.dest == Dest::Normal) {
                    --skipChars_;
                    break;
                }
                if (g_.dest == Dest::FontTable || g_.dest == Dest::FontEntry) {
                    if (fontEntry_ >= 0) pendingBytes_ += char(v);
                    break;
                }
                if (g_.dest == Dest::Normal || g_.dest == Dest::ShapeName || g_.dest == Dest::ShapeValue)
                    pendingBytes_ += char(v);
                break;
            }
            case '*':
                starPending_ = true;
                break;
            case '\\':
                text("\\");
                break;
            case '{':
                text("{");
                break;
            case '}':
                text("}");
                break;
            case '~':
                flushBytes();
                emitText(QString(QChar(0xA0)));
                break;
            case '_':
                flushBytes();
                emitText(QStringLiteral("-"));
                break;
            case '-':
                break;
            case '\r':
            case '\n':
                flushBytes();
                controlWord("par", false, 0);
                break;
            default:
                break;
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && d_[j] != '\\' && d_[j] != '{' && d_[j] != '}' && d_[j] != '\r' && d_[j] != '\n' &&
               !foreignByte(d_[j]))
            ++j;
        text(d_.mid(i, j - i));
        i = j;
    }
    // What is read stands; what is not is told. A writer may end its file
    // with line ends, NULs or a DOS end-of-file mark.
    if (depth > 0 && i < n) {
        damage = plat::system_reason(plat::kRtfForeignBytes).arg(i);
    } else if (depth > 0) {
        damage = plat::system_reason(plat::kRtfCutShort);
    } else {
        int k = i + 1;
        while (k < n && (std::isspace(uchar(d_[k])) || d_[k] == '\0' || d_[k] == '\x1A')) ++k;
        if (k < n) damage = plat::system_reason(plat::kRtfForeignBytes).arg(k);
    }
    flushBytes();
    if (!para_.empty()) endParagraph();
    closeTables(0);
    if (!refusal_.isEmpty()) {
        if (error) *error = refusal_;
        return false;
    }
    return true;
}

void fillPara(QTextCursor& cursor, const Para& p, bool reuse, bool cellStart) {
    if (reuse) {
        cursor.setBlockFormat(p.fmt);
        // The first block of a cell shares its format with the cell itself
        // (spans and borders): told by the caller, as inside an edit block
        // the cursor does not know its table yet.
        if (!cellStart) cursor.setBlockCharFormat(p.endFmt);
    } else {
        cursor.insertBlock(p.fmt, p.endFmt);
    }
    for (const Run& r : p.runs) {
        if (r.refusal) {
            noteDroppedPicture(cursor.document(), *r.refusal);
        } else if (!r.picture.isEmpty()) {
            QTextImageFormat f = r.fmt.toImageFormat();
            f.setName(r.decoded.isNull() ? addPendingPicture(cursor.document(), r.picture, r.natural)
                                         : addPicture(cursor.document(), r.picture, r.decoded, r.natural));
            cursor.insertImage(f);
        } else if (r.fmt.isImageFormat())
            cursor.insertImage(r.fmt.toImageFormat());
        else
            cursor.insertText(r.text, r.fmt);
    }
}

void Reader::build(QTextCursor& cursor) {
    // Before any text is laid out in them: Qt keeps the first font it finds
    // for a face name.
    for (const auto& [n, f] : fonts_) gfx::ensureSubstitution(f.name);
    beginPictureIntake(cursor.document());
    buildItems(cursor, items_, cursor.block().length() <= 1 && cursor.atBlockStart(), false);
}

// The first paragraph fills the block the cursor stands in when `reuse`; a
// table leaves the cursor in the block Qt puts after it, which the next
// paragraph fills.
void Reader::buildItems(QTextCursor& cursor, const std::vector<Item>& items, bool reuse, bool inCell) {
    bool cellStart = inCell;
    for (const Item& item : items) {
        if (item.isTable) {
            buildTable(cursor, item);
            reuse = true;
        } else {
            fillPara(cursor, item.para, reuse, cellStart && reuse);
            reuse = false;
        }
        cellStart = false;
    }
}

void Reader::buildTable(QTextCursor& cursor, const Item& item) {
    int left = 0;
    const std::vector<int> grid = columnGrid(item.rows, &left);
    const int cols = std::max<int>(1, int(grid.size()));
    const int rows = int(item.rows.size());
    auto colOf = [&](int x) {  // index of the first column boundary >= x
        return int(std::lower_bound(grid.begin(), grid.end(), x) - grid.begin());
    };
    struct Placed {
        int row, col, rowSpan, colSpan;
        const CellDef* def;
        const std::vector<Item>* content;
    };
    std::vector<Placed> placed;
    std::vector<std::vector<int>> owner(size_t(rows), std::vector<int>(size_t(cols), -1));
    for (int r = 0; r < rows; ++r) {
        const Row& row = item.rows[size_t(r)];
        int prevRight = row.left;
        for (size_t k = 0; k < row.defs.size(); ++k) {
            const CellDef& d = row.defs[k];
            const std::vector<Item>* content = k < row.cells.size() ? &row.cells[k] : nullptr;
            // A cell of no width covers no column; placing it would take
            // the next cell's column.
            if (d.right <= prevRight) continue;
            const int c0 = std::min(cols - 1, colOf(prevRight + 1));
            const int c1 = std::min(cols - 1, std::max(c0, colOf(d.right)));
            prevRight = d.right;
            if (d.hMerge && !placed.empty() && placed.back().row == r) {
                Placed& p = placed.back();
                p.colSpan = c1 - p.col + 1;
                continue;
            }
            if (d.vMerge && r > 0 && owner[size_t(r - 1)][size_t(c0)] >= 0) {
                Placed& p = placed[size_t(owner[size_t(r - 1)][size_t(c0)])];
                if (p.row + p.rowSpan == r) {
                    p.rowSpan += 1;
                    for (int c = c0; c <= c1; ++c) owner[size_t(r)][size_t(c)] = owner[size_t(r - 1)][size_t(c0)];
                    continue;
                }
            }
            placed.push_back({r, c0, 1, c1 - c0 + 1, &d, content});
            for (int c = c0; c <= c1; ++c) owner[size_t(r)][size_t(c)] = int(placed.size() - 1);
        }
    }
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setBorder(0);
    tf.setCellPadding(0);
    tf.setCellSpacing(0);
    tf.setMargin(0);
    QList<QTextLength> widths;
    int prev = left;
    for (int b : grid) {
        widths << QTextLength(QTextLength::FixedLength, std::max(1, twipsToPx(b - prev)));
        prev = b;
    }
    if (!widths.isEmpty()) tf.setColumnWidthConstraints(widths);
    QTextTable* t = cursor.insertTable(rows, cols, tf);
    for (const Placed& p : placed) {
        // Merged spans must not overlap what Qt already merged.
        if (p.rowSpan > 1 || p.colSpan > 1) t->mergeCells(p.row, p.col, p.rowSpan, std::min(p.colSpan, cols - p.col));
    }
    for (const Placed& p : placed) {
        QTextTableCell cell = t->cellAt(p.row, p.col);
        QTextTableCellFormat cf = cell.format().toTableCellFormat();
        // The cell's format is also its first paragraph's: an empty cell
        // keeps the font and colour typing in it takes. The cell's own
        // properties follow and win.
        if (p.content && !p.content->empty() && !p.content->front().isTable) {
            cf.merge(p.content->front().para.endFmt);
            cf.clearProperty(QTextFormat::TextVerticalAlignment);
            cf.clearProperty(QTextFormat::BackgroundBrush);
        }
        const CellDef& d = *p.def;
        const QTextFormat::Property widthProp[4] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                                    QTextFormat::TableCellBottomBorder,
                                                    QTextFormat::TableCellRightBorder};
        const QTextFormat::Property brushProp[4] = {
            QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
            QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
        const QTextFormat::Property styleProp[4] = {
            QTextFormat::TableCellTopBorderStyle, QTextFormat::TableCellLeftBorderStyle,
            QTextFormat::TableCellBottomBorderStyle, QTextFormat::TableCellRightBorderStyle};
        std::set<plat::WinColor> sideColours;
        for (int s = 0; s < 4; ++s) {
            const Border& b = d.sides[s];
            if (!b.set) continue;
            const QColor col = colourAt(b.colour);
            const QColor use = col.isValid() ? col : QColor(Qt::black);
            cf.setProperty(widthProp[s], qreal(b.none ? 0 : b.width));
            cf.setProperty(brushProp[s], QBrush(use));
            cf.setProperty(styleProp[s],
                           int(b.none ? QTextFrameFormat::BorderStyle_None : QTextFrameFormat::BorderStyle_Solid));
            sideColours.insert(plat::fromQColor(use));
        }
        if (sideColours.size() == 1) cf.setProperty(CellBorderColour, uint(*sideColours.begin()));
        switch (d.valign) {
        case 1:
            cf.setVerticalAlignment(QTextCharFormat::AlignTop);
            break;
        case 2:
            cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
            break;
        case 3:
            cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
            break;
        default:
            break;
        }
        if (d.shading > 0 && colourAt(d.shading).isValid()) cf.setBackground(colourAt(d.shading));
        cell.setFormat(cf);
        if (p.content && !p.content->empty()) {
            QTextCursor cc = cell.firstCursorPosition();
            buildItems(cc, *p.content, true, true);
        }
    }
    cursor = t->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

}  // namespace

bool readRtf(QTextDocument* doc, const QByteArray& rtf, QString* error, RtfPictures pictures, qsizetype maxCharacters) {
    Reader reader(rtf, pictures, maxCharacters);
    if (!reader.parse(error)) return false;
    // Only a complete parse replaces the document.
    const bool undo = doc->isUndoRedoEnabled();
    doc->setUndoRedoEnabled(false);
    clearDocument(doc);
    QTextCursor c(doc);
    // One edit block: the layout follows once, not after every piece (which
    // grows with the square of a large table).
    c.beginEditBlock();
    reader.build(c);
    c.endEditBlock();
    setBackgroundColour(doc, reader.background);
    noteDocumentDamage(doc, reader.damage);
    mapDocumentFonts(doc);
    doc->setUndoRedoEnabled(undo);
    doc->setModified(false);
    return true;
}

bool insertRtf(QTextCursor& cursor, const QByteArray& rtf, QString* error, qsizetype maxCharacters) {
    Reader reader(rtf, RtfPictures::Read, maxCharacters);
    if (!reader.parse(error)) return false;
    cursor.beginEditBlock();
    reader.build(cursor);
    cursor.endEditBlock();
    noteDocumentDamage(cursor.document(), reader.damage);
    mapDocumentFonts(cursor.document());
    return true;
}

bool loadRtfFile(QTextDocument* doc, const QString& path, QString* error, qsizetype maxCharacters) {
    QByteArray bytes;
    return readDocumentFile(path, &bytes, error) && readRtf(doc, bytes, error, RtfPictures::Read, maxCharacters);
}

}  // namespace richtext
