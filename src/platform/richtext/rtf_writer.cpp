/*
 * Turns a QTextDocument into RTF bytes. A Writer walks the root frame recursively, with items,
 * block and table, and appends paragraphs, runs, pictures and table rows to body_. As it goes, it
 * assigns font and colour numbers on first use. write() runs that walk before it builds the font
 * and colour tables from what was collected, then puts the header and tables in front of the body.
 * Tables are written as rows whose cells end with \cell; a table inside a cell uses the
 * nested-table control words, with depth counting how many tables enclose the text.
 */
#include "platform/richtext/document.h"
#include "platform/richtext/picture_store.h"
#include "platform/richtext/rtf.h"

#include "platform/atomic_file.h"
#include "platform/codepage.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <cmath>

namespace richtext {

namespace {

// 1440 twips per inch divided by 96 pixels per inch gives 15, so a 20-pixel value becomes 300
// twips.
constexpr int kTwips = 15;  // twips per pixel at 96 dpi

// Holds the state of one pass: body_, fonts_ and colours_ only grow. Each writeRtf call makes a
// fresh Writer.
class Writer {
public:
    explicit Writer(const QTextDocument* doc) : doc_(doc) {}
    QByteArray write();

private:
    // Searches fonts_ linearly, so the same name always gets the same \f number; a new name is
    // appended and gets the next one.
    int fontIndex(const QString& name);
    // Alpha is dropped, so colours that differ only in transparency share one entry. The result is
    // 1-based because entry 0 of \colortbl is the empty automatic colour, so the first colour seen
    // becomes \cf1.
    int colourIndex(const QColor& c);
    void collect(const QTextCharFormat& f);
    // `depth`: of the tables the items stand in (0: none, 1: a table's cell).
    void items(QTextFrame::iterator it, QTextFrame::iterator end, int depth);
    void block(const QTextBlock& b, int depth, bool lastInCell);
    void table(QTextTable* t, int depth);
    QByteArray rowDefinitions(QTextTable* t, int r, const std::vector<int>& right, std::vector<QTextTableCell>* cells,
                              std::vector<bool>* covered);
    void runText(const QString& s);
    void picture(const QTextImageFormat& f);
    QByteArray paraProps(const QTextBlockFormat& bf, int depth);
    QByteArray charProps(const QTextCharFormat& f);

    const QTextDocument* doc_;
    // Position in this list is the \f number. write() makes the default font entry 0.
    QStringList fonts_;
    QList<QColor> colours_;
    // Collected before the header: the font and colour tables can only be written once the whole
    // body has assigned its indexes.
    QByteArray body_;
    int uc_ = 1;
};

// Uses the first family the format names itself. Otherwise it takes the document's default font,
// first from families() and then from family().
QString familyOf(const QTextDocument* doc, const QTextCharFormat& f) {
    const QStringList fams = f.hasProperty(QTextFormat::FontFamilies) ? f.fontFamilies().toStringList() : QStringList();
    if (!fams.isEmpty()) return fams.first();
    const QFont d = doc->defaultFont();
    return d.families().value(0, d.family());
}

QByteArray num(int v) { return QByteArray::number(v); }

int Writer::fontIndex(const QString& name) {
    int i = int(fonts_.indexOf(name));
    if (i < 0) {
        fonts_ << name;
        i = int(fonts_.size()) - 1;
    }
    return i;
}

int Writer::colourIndex(const QColor& c) {
    const QColor rgb = QColor(c.red(), c.green(), c.blue());
    int i = int(colours_.indexOf(rgb));
    if (i < 0) {
        colours_ << rgb;
        i = int(colours_.size()) - 1;
    }
    return i + 1;
}

// Takes the size from the format's own point size when set, else from charInfo. \fs is in
// half-points, so 10.5 pt becomes \fs21. A format with no foreground brush gets \cf0 (automatic),
// so the colour of the previous run can't carry over.
QByteArray Writer::charProps(const QTextCharFormat& f) {
    const CharInfo ci = charInfo(doc_, f, 0);
    QByteArray s = "\\f" + num(fontIndex(familyOf(doc_, f)));
    double pt = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : ci.size;
    s += "\\fs" + num(int(std::lround(pt * 2)));
    if (ci.bold) s += "\\b";
    if (ci.italic) s += "\\i";
    if (ci.underline) s += "\\ul";
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        s += "\\cf" + num(colourIndex(f.foreground().color()));
    else
        s += "\\cf0";
    // The trailing space ends the last control word, so text that starts with a letter or digit
    // isn't read as part of it.
    return s + " ";
}

// A cell's last paragraph ends with \cell, in a table inside a cell with
// \nestcell; its depth is \itap beyond the first.
QByteArray cellEnd(int depth) { return depth > 1 ? "\\nestcell\n" : "\\cell\n"; }

// A cell with no paragraph of its own: under a cell merged across rows.
QByteArray emptyCell(int depth) {
    return "\\pard\\plain\\intbl" + (depth > 1 ? "\\itap" + num(depth) : QByteArray()) + " " + cellEnd(depth);
}

// \pard\plain resets every paragraph and character property first, so nothing from the previous
// paragraph leaks in.
QByteArray Writer::paraProps(const QTextBlockFormat& bf, int depth) {
    QByteArray s = "\\pard\\plain";
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        s += "\\qc";
    else if (a & Qt::AlignRight)
        s += "\\qr";
    else if (a & Qt::AlignJustify)
        s += "\\qj";
    else
        s += "\\ql";
    if (bf.hasProperty(QTextFormat::LineHeightType)) {
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1, 240 twips is single spacing, so a 150% proportional height gives
            // \sl360\slmult1.
            s += "\\sl" + num(int(std::lround(bf.lineHeight() * 240 / 100))) + "\\slmult1";
            break;
        case QTextBlockFormat::FixedHeight:
            // A negative \sl means an exact height. Pixels are truncated, not rounded: 20 px gives
            // \sl-300.
            s += "\\sl-" + num(int(bf.lineHeight() * kTwips)) + "\\slmult0";
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive \sl without the multiple flag means at least this height.
            s += "\\sl" + num(int(bf.lineHeight() * kTwips)) + "\\slmult0";
            break;
        default:
            break;
        }
    }
    // Only positive margins are written; zero or negative ones leave the RTF default.
    if (bf.topMargin() > 0) s += "\\sb" + num(int(std::lround(bf.topMargin() * kTwips)));
    if (bf.bottomMargin() > 0) s += "\\sa" + num(int(std::lround(bf.bottomMargin() * kTwips)));
    if (bf.leftMargin() > 0) s += "\\li" + num(int(std::lround(bf.leftMargin() * kTwips)));
    if (bf.rightMargin() > 0) s += "\\ri" + num(int(std::lround(bf.rightMargin() * kTwips)));
    // The first-line indent keeps its sign, so a hanging (negative) indent is written too.
    if (bf.textIndent() != 0) s += "\\fi" + num(int(std::lround(bf.textIndent() * kTwips)));
    if (depth > 0) s += "\\intbl";
    // A depth of 1 is implied by \intbl alone; only nested cells need \itap.
    if (depth > 1) s += "\\itap" + num(depth);
    return s + " ";
}

void Writer::runText(const QString& s) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u'\\' || u == u'{' || u == u'}') {
            body_ += '\\';
            body_ += char(u);
        } else if (u == u'\t') {
            body_ += "\\tab ";
        } else if (u == QChar::LineSeparator || u == u'\n' || u == u'\r') {
            body_ += "\\line ";
        } else if (u == 0xA0) {
            body_ += "\\~";
        } else if (u >= 0x20 && u < 0x80) {
            body_ += char(u);
        } else if (u < 0x20) {
            continue;
        } else {
            // \uN with the GBK bytes as the fallback for readers without Unicode.
            QByteArray fallback;
            if (c.isSurrogate() || !plat::encodeText(QString(c), QStringLiteral("GBK"), &fallback) ||
                fallback.isEmpty())
                fallback = "?";
            if (int(fallback.size()) != uc_) {
                uc_ = int(fallback.size());
                body_ += "\\uc" + num(uc_);
            }
            body_ += "\\u" + num(u > 32767 ? int(u) - 65536 : int(u));
            for (char b : fallback) {
                // A lone '?' fallback is written literally. Any other fallback byte is written as
                // a two-digit hex escape.
                if (b == '?' && fallback.size() == 1) {
                    body_ += '?';
                } else {
                    body_ += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
                }
            }
        }
    }
}

// PNG and JPEG data are recognised by their leading bytes and written unchanged. Any other kind is
// converted to PNG first.
void Writer::picture(const QTextImageFormat& f) {
    // Only pictures held with the bytes that passed the checks when they were
    // added, written as they are: nothing is decoded here.
    QByteArray data = pictureData(doc_, f.name());
    const QSize natural = pictureNaturalSize(doc_, f.name());
    // A picture with no stored bytes or no valid natural size is left out of the output entirely.
    if (data.isEmpty() || !natural.isValid()) return;
    QByteArray kind;
    if (data.startsWith("\x89PNG")) {
        kind = "\\pngblip";
    } else if (data.startsWith("\xFF\xD8")) {
        kind = "\\jpegblip";
    } else {
        // Kinds RTF has no blip for go as PNG, made from the picture at its
        // own size (read again when the document holds less of it).
        data = pictureAsPng(doc_, f.name());
        if (data.isEmpty()) return;
        kind = "\\pngblip";
    }
    // A width or height the format does not set falls back to the natural size. The goal sizes are
    // in twips, so 200 px becomes \picwgoal3000.
    const int w = f.width() > 0 ? int(f.width()) : natural.width();
    const int h = f.height() > 0 ? int(f.height()) : natural.height();
    body_ += "{\\pict" + kind + "\\picw" + num(natural.width()) + "\\pich" + num(natural.height()) + "\\picwgoal" +
             num(w * kTwips) + "\\pichgoal" + num(h * kTwips) + "\n";
    const QByteArray hex = data.toHex();
    // The hex is split into lines of 128 characters, which is 64 bytes per line.
    for (int i = 0; i < hex.size(); i += 128) body_ += hex.mid(i, 128) + "\n";
    body_ += "}";
}

// Counts the valid fragments first and remembers a horizontal-line format. The line case applies
// only when that line is the paragraph's single fragment and its whole text.
void Writer::block(const QTextBlock& b, int depth, bool lastInCell) {
    // A paragraph holding only a horizontal line is written as an empty
    // paragraph with a bottom border.
    QTextCharFormat lineFormat;
    int pieces = 0;
    for (auto it = b.begin(); !it.atEnd(); ++it)
        if (it.fragment().isValid()) {
            ++pieces;
            if (isHorizontalLine(it.fragment().charFormat())) lineFormat = it.fragment().charFormat();
        }
    body_ += paraProps(b.blockFormat(), depth);
    if (pieces == 1 && isHorizontalLine(lineFormat) && b.text() == QString(QChar::ObjectReplacementCharacter)) {
        // Line widths below 1 px are raised to 1, and the pixels are converted to twips: a
        // LineWidth of 2 gives \brdrw30.
        body_ += "\\brdrb\\brdrs\\brdrw" + num(std::max(1, lineFormat.intProperty(LineWidth)) * kTwips);
        if (const auto own = horizontalLineColour(lineFormat)) body_ += "\\brdrcf" + num(colourIndex(plat::toQColor(*own)));
        body_ += " ";
    } else {
        // An empty paragraph keeps its font: it sets the height of its line.
        if (pieces == 0) body_ += charProps(b.charFormat());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // Adjacent identical images share one fragment, one character each, so the picture
                // is written once per character.
                for (int k = 0; k < frag.length(); ++k) picture(f.toImageFormat());
                continue;
            }
            // A horizontal-line object mixed with other content is dropped.
            if (isHorizontalLine(f)) continue;
            body_ += "{" + charProps(f);
            uc_ = 1;  // \uc is scoped by the group
            runText(frag.text());
            body_ += "}";
        }
    }
    // The last paragraph in a cell closes the cell instead of the paragraph.
    body_ += lastInCell ? cellEnd(depth) : "\\par\n";
}

// Builds the \trowd line for row r, one cell definition per distinct cell. It fills cells and
// covered in step, one entry per \cellx. A cell that started in an earlier row still gets a
// definition, marked \clvmrg and flagged as covered, so table writes an empty cell for it.
QByteArray Writer::rowDefinitions(QTextTable* t, int r, const std::vector<int>& right,
                                  std::vector<QTextTableCell>* cells, std::vector<bool>* covered) {
    static const char* sides[4] = {"\\clbrdrt", "\\clbrdrl", "\\clbrdrb", "\\clbrdrr"};
    const QTextFormat::Property widthProp[4] = {QTextFormat::TableCellTopBorder, QTextFormat::TableCellLeftBorder,
                                                QTextFormat::TableCellBottomBorder, QTextFormat::TableCellRightBorder};
    const QTextFormat::Property brushProp[4] = {
        QTextFormat::TableCellTopBorderBrush, QTextFormat::TableCellLeftBorderBrush,
        QTextFormat::TableCellBottomBorderBrush, QTextFormat::TableCellRightBorderBrush};
    const int cols = t->columns();
    QByteArray s = "\\trowd\\trgaph0\\trleft0";
    for (int c = 0; c < cols;) {
        const QTextTableCell cell = t->cellAt(r, c);
        const QTextTableCellFormat cf = cell.format().toTableCellFormat();
        // cellAt here returns a cell that began in an earlier column, so this column lies under a
        // horizontal span and gets no definition of its own.
        if (cell.column() != c) {
            ++c;
            continue;
        }
        // \clvmgf opens a vertical merge in its first row. Later rows of the same cell get
        // \clvmrg.
        if (cell.row() == r && cell.rowSpan() > 1) s += "\\clvmgf";
        if (cell.row() < r) s += "\\clvmrg";
        switch (cellVAlign(cell)) {
        case VAlign::Top:
            s += "\\clvertalt";
            break;
        case VAlign::Middle:
            s += "\\clvertalc";
            break;
        case VAlign::Bottom:
            s += "\\clvertalb";
            break;
        default:
            break;
        }
        for (int side = 0; side < 4; ++side) {
            if (!cf.hasProperty(widthProp[side])) continue;
            // Widths are truncated to whole pixels. A set width of zero or less turns that side's
            // border off explicitly.
            const int w = int(cf.doubleProperty(widthProp[side]));
            s += sides[side];
            if (w <= 0) {
                s += "\\brdrnone";
                continue;
            }
            s += "\\brdrs\\brdrw" + num(w * kTwips);
            const QBrush br = cf.brushProperty(brushProp[side]);
            if (br.style() != Qt::NoBrush) s += "\\brdrcf" + num(colourIndex(br.color()));
        }
        if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
            s += "\\clcbpat" + num(colourIndex(cf.background().color()));
        // The right edge is the boundary of the last column the cell spans, capped at the table's
        // last column. For example, a cell at column 1 spanning 2 columns ends at right[2].
        const int last = std::min(cols - 1, c + cell.columnSpan() - 1);
        s += "\\cellx" + num(right[size_t(last)]);
        cells->push_back(cell);
        covered->push_back(cell.row() < r);
        c = last + 1;
    }
    return s;
}

// A table in the document is written as its rows, each row's definitions
// first; a table inside a cell (depth 2 and more) as its rows' cells, each
// row's definitions after them in \nesttableprops, with the empty paragraph
// that readers without nested tables show in its place.
void Writer::table(QTextTable* t, int depth) {
    // rows and cols are the table's grid size; right, built next, holds each column's right edge
    // in twips.
    const int rows = t->rows(), cols = t->columns();
    // Column boundaries from fixed widths; others share 100 pixels each.
    std::vector<int> right(static_cast<size_t>(cols));
    const QList<QTextLength> widths = t->format().columnWidthConstraints();
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        int w = 100;
        if (c < widths.size() && widths[c].type() == QTextLength::FixedLength) w = int(widths[c].rawValue());
        // Boundaries accumulate in twips. With a fixed width of 50 followed by a non-fixed column,
        // right becomes 750 and then 2250. Widths below 1 still advance by 1 pixel.
        x += std::max(1, w) * kTwips;
        right[size_t(c)] = x;
    }
    for (int r = 0; r < rows; ++r) {
        std::vector<QTextTableCell> cells;
        std::vector<bool> covered;
        const QByteArray definitions = rowDefinitions(t, r, right, &cells, &covered);
        // A top-level table puts each row's definitions before its cells. A nested one writes them
        // afterwards, in \nesttableprops.
        if (depth == 1) body_ += definitions + "\n";
        for (size_t k = 0; k < cells.size(); ++k) {
            if (covered[k]) {
                body_ += emptyCell(depth);
                continue;
            }
            items(cells[k].begin(), cells[k].end(), depth);
        }
        if (depth == 1)
            body_ += "\\row\n";
        else
            body_ += "{\\*\\nesttableprops" + definitions + "\\nestrow}{\\nonesttables\\par}\n";
    }
    // Resets paragraph properties so the paragraph after the table isn't read as part of it.
    if (depth == 1) body_ += "\\pard\n";
}

// Collects first, so the last paragraph at this level is known before any is written. Blocks are
// stored as indexes of 0 or more, and frames as -(index+1), so -2 means frames[1].
void Writer::items(QTextFrame::iterator it, QTextFrame::iterator end, int depth) {
    // Collect first so that the last paragraph of a cell ends with \cell.
    std::vector<QTextBlock> blocks;
    std::vector<QTextFrame*> frames;
    std::vector<int> order;  // >= 0 block index, < 0 frame index
    for (; it != end && !it.atEnd(); ++it) {
        if (QTextFrame* f = it.currentFrame()) {
            frames.push_back(f);
            order.push_back(-int(frames.size()));
        } else if (it.currentBlock().isValid()) {
            blocks.push_back(it.currentBlock());
            order.push_back(int(blocks.size()) - 1);
        }
    }
    int lastBlock = -1;
    for (size_t i = 0; i < order.size(); ++i)
        if (order[i] >= 0) lastBlock = int(i);
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] >= 0) {
            // At depth 0 no paragraph closes a cell.
            block(blocks[size_t(order[i])], depth, depth > 0 && int(i) == lastBlock);
            continue;
        }
        QTextFrame* f = frames[size_t(-order[i] - 1)];
        if (auto* t = qobject_cast<QTextTable*>(f))
            table(t, depth + 1);
        else
            items(f->begin(), f->end(), depth);
    }
    // A cell with no paragraph still gets a cell end, so the number of cells matches the row's
    // \cellx count.
    if (depth > 0 && lastBlock < 0) body_ += emptyCell(depth);
}

QByteArray Writer::write() {
    // Registered first so that the default font is \f0, matching \deff0 in the header.
    fontIndex(familyOf(doc_, QTextCharFormat()));  // \f0: the default font
    // The body is written before the header because writing it assigns the font and colour numbers
    // the tables list.
    items(doc_->rootFrame()->begin(), doc_->rootFrame()->end(), 0);
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n{\\fonttbl";
    for (int i = 0; i < fonts_.size(); ++i) {
        QByteArray name;
        bool ascii = true;
        for (QChar c : fonts_[i])
            if (c.unicode() >= 0x80) ascii = false;
        int charset = 0;
        if (ascii) {
            // ASCII names are written directly with charset 0.
            name = fonts_[i].toLatin1();
        } else if (plat::encodeText(fonts_[i], QStringLiteral("GBK"), &name)) {
            // Non-ASCII names that encode to GBK are written as hex escapes with charset 134.
            // Names that fail to encode become "?".
            charset = 134;
            QByteArray esc;
            for (char b : name) esc += "\\'" + QByteArray::number(uchar(b), 16).rightJustified(2, '0');
            name = esc;
        } else {
            name = "?";
        }
        out += "{\\f" + num(i) + "\\fnil\\fcharset" + num(charset) + " " + name + ";}";
    }
    // The leading ';' is the empty automatic entry 0, which is why colourIndex adds 1.
    out += "}\n{\\colortbl;";
    for (const QColor& c : colours_)
        out += "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue()) + ";";
    out += "}\n";
    // The page background goes in a \*\background shape fill; the \* marks a destination that
    // readers which don't recognise it skip.
    if (auto bg = backgroundColour(doc_))
        out += "{\\*\\background{\\shp{\\*\\shpinst{\\sp{\\sn fillType}{\\sv 0}}{\\sp{\\sn fillColor}{\\sv " +
               num(int(*bg)) + "}}}}}\n";
    out += body_;
    out += "}\n";
    return out;
}

}  // namespace

QByteArray writeRtf(const QTextDocument* doc) { return Writer(doc).write(); }

bool saveRtfFile(const QTextDocument* doc, const QString& path, QString* error) {
    return plat::write_file_atomically(path, writeRtf(doc), error);
}

}  // namespace richtext
