/*
 * Copies a read-in document into a clean one, rebuilding each paragraph, fragment, picture and
 * table through a cursor with only the properties the paste rules allow. settle turns PasteRules
 * into a Settled: a face map keyed by lower-case name, a size range whose minimum is at least 1,
 * and a typing format whose face, size and colour already obey the rules. cleanInto then runs a
 * Cleaner over the source's root frame. The Cleaner recurses through frames with one cursor into
 * the clean document and a flag telling whether the cursor's paragraph is still unused, so the
 * next paragraph fills it rather than adding an empty line. Tables become editor tables while the
 * cell budget lasts, else lines; pictures are copied or fetched once per reference.
 */
#include "platform/richtext/paste_clean.h"

#include "platform/gfx/fonts.h"
#include "platform/richtext/pictures.h"

#include <QTextBlock>
#include <QTextFrame>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <map>

namespace richtext::paste_detail {

namespace {

// Percentages; blockFormat rounds and clamps a proportional line height into this range, so 40
// becomes 100 and 150 stays 150.
constexpr int kMinLineSpacing = 100, kMaxLineSpacing = 500;  // the editor's line-spacing box
// A picture width or height above this is not set. A fixed table width is clamped to it as well.
constexpr qreal kMaxPictureExtent = 16384;                   // pixels a picture may be shown at

// Qt's factors for HTML's relative sizes (<font size>, "small", "x-large").
constexpr qreal kSizeAdjustment[7] = {0.7, 0.8, 1.0, 1.2, 1.5, 2, 2.4};

// Squared RGB distance, alpha ignored; with no palette the colour is kept. Example: (200,200,200)
// against black and white gives 120000 and 9075, so white.
plat::WinColor nearest(const std::vector<plat::WinColor>& palette, QColor colour) {
    if (palette.empty()) return plat::fromQColor(colour);
    auto distance = [&](plat::WinColor c) {
        const QColor p = plat::toQColor(c);
        const int dr = p.red() - colour.red(), dg = p.green() - colour.green(), db = p.blue() - colour.blue();
        return dr * dr + dg * dg + db * db;
    };
    // The first of equally near colours: black becomes the row's first.
    return *std::min_element(palette.begin(), palette.end(),
                             [&](plat::WinColor a, plat::WinColor b) { return distance(a) < distance(b); });
}

// Text the documents hold as characters: no controls but the tab, and no
// object mark without its object.
QString cleanText(const QString& text) {
    // Each UTF-16 unit is tested alone, so surrogates pass. "a\tb\r\n" becomes "a\tb".
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if ((c.unicode() >= 0x20 || c == u'\t') && c.unicode() != 0x7F && c != QChar::ObjectReplacementCharacter &&
            c != QChar::ByteOrderMark)
            out += c;
    return out;
}

// Holds references to the source, the clean document and the Settled, so it must not outlive them;
// cleanInto builds one per call and runs it once.
class Cleaner {
public:
    // The cell budget starts at rules.tableCells and is shared by every table of this one paste.
    Cleaner(const QTextDocument& source, TextDocument& clean, const Settled& settled)
        : src_(source), out_(clean), s_(settled), r_(settled.rules), cur_(&clean), cellsLeft_(r_.tableCells) {}

    void run() {
        cur_.beginEditBlock();
        frame(src_.rootFrame());
        cur_.endEditBlock();
    }

private:
    bool editor() const { return r_.target == PasteTarget::Editor; }

    void frame(QTextFrame* f) { walk(f->begin()); }

    // Qt's HTML reader puts an empty paragraph before a table that starts a
    // document or a cell, and after every table: they are no lines of the text.
    void walk(QTextFrame::iterator it) {
        bool afterTable = false;
        for (; !it.atEnd(); ++it) {
            // The source's empty paragraph is skipped only next to a table; afterTable is reset so
            // a second empty paragraph is kept. Example: [empty, table, empty, "x"] gives table,
            // "x".
            if (!it.currentFrame() && empty(it.currentBlock()) && (afterTable || tableNext(it))) {
                afterTable = false;
                continue;
            }
            afterTable = qobject_cast<QTextTable*>(it.currentFrame()) != nullptr;
            item(it);
        }
    }

    // A block's length counts its paragraph separator, so 1 means it holds no characters.
    static bool empty(const QTextBlock& b) {
        return b.length() <= 1 && !b.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    }

    static bool tableNext(QTextFrame::iterator it) {
        ++it;
        return !it.atEnd() && qobject_cast<QTextTable*>(it.currentFrame());
    }

    void item(const QTextFrame::iterator& it) {
        // Tested before the frame case because a QTextTable is itself a QTextFrame.
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame()))
            table(t);
        else if (QTextFrame* child = it.currentFrame())
            frame(child);
        else
            block(it.currentBlock());
    }

    void block(const QTextBlock& b) {
        const QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            // An HTML rule: a line in the editor, nothing for the subtitle.
            if (!editor()) return;
            // The rule's paragraph keeps none of its block format, and its width property is not
            // carried over: the line gets no colour and a width argument of 1.
            paragraph(QTextBlockFormat(), b.charFormat());
            cur_.insertText(QString(QChar::ObjectReplacementCharacter), horizontalLineFormat(std::nullopt, 1));
            return;
        }
        paragraph(editor() ? blockFormat(bf) : QTextBlockFormat(), b.charFormat());
        pieces(b);
    }

    // Starts a paragraph: the empty one the cursor is in, or a new one.
    void paragraph(const QTextBlockFormat& bf, const QTextCharFormat& end) {
        // The first paragraph of the document or of a cell reuses the empty block already there;
        // inserting a block instead would leave an empty first line.
        if (fresh_) {
            cur_.setBlockFormat(bf);
            // A cell's first paragraph shares its format with the cell.
            if (!inCell_) cur_.setBlockCharFormat(charFormat(end));
            fresh_ = false;
            return;
        }
        cur_.insertBlock(bf, charFormat(end));
    }

    void pieces(const QTextBlock& b) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid()) continue;
            const QTextCharFormat f = frag.charFormat();
            if (f.isImageFormat()) {
                // An image fragment of length n holds n pictures of one format, and each is
                // inserted.
                if (editor())
                    for (int k = 0; k < frag.length(); ++k) picture(f.toImageFormat());
                continue;
            }
            if (isHorizontalLine(f)) {
                if (!editor()) continue;
                // A line's own colour is snapped to the palette; without one none is passed on.
                const std::optional<plat::WinColor> own = horizontalLineColour(f);
                const std::optional<plat::WinColor> colour =
                    own ? std::optional<plat::WinColor>(nearest(r_.palette, plat::toQColor(*own))) : std::nullopt;
                cur_.insertText(QString(QChar::ObjectReplacementCharacter),
                                horizontalLineFormat(colour, f.intProperty(LineWidth)));
                continue;
            }
            const QString text = cleanText(frag.text());
            // A fragment of nothing but control characters leaves no mark at all.
            if (!text.isEmpty()) cur_.insertText(text, charFormat(f));
        }
    }

    void picture(const QTextImageFormat& f) {
        const QString reference = f.name();
        // The map keeps each reference's outcome, refusals included, so a picture used many times
        // is copied or fetched once and a refused one is not fetched again.
        auto known = pictures_.find(reference);
        if (known == pictures_.end()) {
            // Pictures the source read itself (RTF, the clipboard's picture)
            // passed the checks already; a reference is fetched here, and
            // goes through them now.
            QString name = copyPicture(src_, reference, &out_);
            // Only a reference the source holds no bytes for is fetched; when the source has bytes
            // but the copy gives no name, the picture is left out.
            if (name.isEmpty() && pictureData(&src_, reference).isEmpty()) {
                const QByteArray bytes = referencedPictureBytes(reference);
                PictureRefusal why;
                name = addPicture(&out_, bytes, &why);
                // An empty fetch drops the picture without a report; only refused bytes are noted.
                if (!bytes.isEmpty() && name.isEmpty()) noteDroppedPicture(&out_, why);
            }
            known = pictures_.emplace(reference, name).first;
        }
        if (known->second.isEmpty()) return;
        QTextImageFormat o;
        o.setName(known->second);
        // An out-of-range size is left unset, so that side shows at the picture's own size: a
        // width of 20000 is not set.
        if (f.width() > 0 && f.width() <= kMaxPictureExtent) o.setWidth(f.width());
        if (f.height() > 0 && f.height() <= kMaxPictureExtent) o.setHeight(f.height());
        o.setVerticalAlignment(QTextCharFormat::AlignBaseline);
        cur_.insertImage(o);
    }

    void table(QTextTable* t) {
        // rows times columns in 64 bits; 30 by 40 is 1200 cells, which against 1000 left makes the
        // table lines.
        const qint64 cells = qint64(t->rows()) * t->columns();
        if (!editor() || inCell_ || cells > cellsLeft_) {
            flatTable(t, false);
            return;
        }
        // Taken from the budget before the cells are filled; tables inside its cells become lines
        // because inCell_ is set, so they take nothing from it.
        cellsLeft_ -= cells;
        QTextTable* o = cur_.insertTable(t->rows(), t->columns(), editorTableFormat(bestWidth(t->format())));
        // Every cell as the editor makes them: red borders 1 pixel wide, and
        // the typing format for what is typed into an empty one.
        const QTextCharFormat cellText = charFormat(QTextCharFormat());
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                QTextTableCell cell = o->cellAt(r, c);
                setCellBorderColour(cell, 0x0000FF, 1);
                QTextCharFormat f = cell.format();
                f.merge(cellText);
                cell.setFormat(f);
            }
        // forEachCell visits a spanned cell only at its top-left, so each source span is merged
        // once in the copy before its properties are set.
        forEachCell(t, [&](const QTextTableCell& cell) {
            if (cell.rowSpan() > 1 || cell.columnSpan() > 1)
                o->mergeCells(cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan());
            // What the editor's table commands set: border colour, vertical
            // alignment, best size (a copy from the editor keeps them).
            QTextTableCell to = o->cellAt(cell.row(), cell.column());
            const QTextTableCellFormat from = cell.format().toTableCellFormat();
            if (from.hasProperty(CellBorderColour))
                setCellBorderColour(to, nearest(r_.palette, plat::toQColor(cellBorderColour(cell))), 1);
            setCellVAlign(to, cellVAlign(cell));
            if (from.hasProperty(CellBestWidth) || from.hasProperty(CellBestHeight))
                setCellBestSize(to, from.intProperty(CellBestWidth), from.intProperty(CellBestHeight));
        });
        forEachCell(t, [&](const QTextTableCell& cell) {
            // Each cell is filled from its own empty paragraph: fresh_ makes the first block reuse
            // it, inCell_ keeps the cell's char format and makes nested tables lines.
            cur_ = o->cellAt(cell.row(), cell.column()).firstCursorPosition();
            fresh_ = inCell_ = true;
            walk(cell.begin());
            inCell_ = false;
        });
        // On in the paragraph after the table.
        cur_ = o->lastCursorPosition();
        cur_.movePosition(QTextCursor::NextBlock);
        // The paragraph Qt keeps after a table is reused by the next block, matching walk's skip
        // of the source's empty one.
        fresh_ = true;
    }

    // A table as lines: each row a paragraph of its cells' texts, spaced, or
    // all on the current line for a table inside one made lines.
    void flatTable(QTextTable* t, bool inlineRows) {
        for (int r = 0; r < t->rows(); ++r) {
            if (!inlineRows) paragraph(QTextBlockFormat(), QTextCharFormat());
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                // Positions covered by a span are skipped so a merged cell's text comes once.
                if (cell.row() != r || cell.column() != c) continue;
                for (auto it = cell.begin(); !it.atEnd(); ++it) inlineItem(it);
            }
        }
    }

    void inlineItem(const QTextFrame::iterator& it) {
        if (auto* t = qobject_cast<QTextTable*>(it.currentFrame())) {
            flatTable(t, true);
        } else if (QTextFrame* f = it.currentFrame()) {
            for (auto inner = f->begin(); !inner.atEnd(); ++inner) inlineItem(inner);
        } else {
            const QTextBlock b = it.currentBlock();
            // Empty paragraphs of a table made lines are dropped.
            if (b.length() <= 1) return;
            // The row's paragraph is started already, so the first cell adds no space and the next
            // ones do: cells "a" and "b" make "a b".
            if (fresh_)
                paragraph(QTextBlockFormat(), b.charFormat());
            else if (cur_.positionInBlock() > 0)
                cur_.insertText(QStringLiteral(" "), charFormat(b.charFormat()));
            pieces(b);
        }
    }

    template <typename F> static void forEachCell(QTextTable* t, F&& each) {
        for (int r = 0; r < t->rows(); ++r)
            for (int c = 0; c < t->columns(); ++c) {
                const QTextTableCell cell = t->cellAt(r, c);
                if (cell.row() == r && cell.column() == c) each(cell);
            }
    }

    // Negative for a percentage, positive for fixed pixels, 0 otherwise: 50% gives -50, 800 pixels
    // gives 800.
    static int bestWidth(const QTextTableFormat& f) {
        const QTextLength w = f.width();
        if (w.type() == QTextLength::PercentageLength) return -int(std::clamp<qreal>(w.rawValue(), 1, 100));
        if (w.type() == QTextLength::FixedLength) return int(std::clamp<qreal>(w.rawValue(), 1, kMaxPictureExtent));
        return 0;
    }

    QTextBlockFormat blockFormat(const QTextBlockFormat& f) const {
        QTextBlockFormat o;
        // Only the horizontal bits of an alignment are kept; vertical ones are dropped.
        if (f.hasProperty(QTextFormat::BlockAlignment)) o.setAlignment(f.alignment() & Qt::AlignHorizontal_Mask);
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            setLineSpacing(o, std::clamp(int(std::lround(f.lineHeight())), kMinLineSpacing, kMaxLineSpacing));
        return o;
    }

    // Every format built here sets face, size, weight, italic, underline and colour, so no other
    // source property reaches the clean document.
    QTextCharFormat charFormat(const QTextCharFormat& f) const {
        QTextCharFormat o;
        o.setFontFamilies({face(f)});
        o.setFontPointSize(size(f));
        // Weights from DemiBold up become bold; Medium becomes normal.
        o.setFontWeight(f.fontWeight() >= QFont::DemiBold ? QFont::Bold : QFont::Normal);
        o.setFontItalic(f.fontItalic());
        // A link's underline marks the link, which is left out.
        o.setFontUnderline(f.fontUnderline() && !f.isAnchor());
        const QBrush fg = f.foreground();
        // A colour counts as the text's own only when set, with a brush style and not fully
        // transparent; otherwise the typing colour is used.
        const bool own = f.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush && fg.color().alpha();
        o.setForeground(plat::toQColor(own ? nearest(r_.palette, fg.color()) : r_.typing.colour));
        return o;
    }

    QString face(const QTextCharFormat& f) const {
        // Families are tried in order, trimmed and lower-cased, and the listed spelling is
        // returned: " ARIAL" gives "Arial" when that face is listed.
        for (const QString& family : f.fontFamilies().toStringList()) {
            const auto listed = s_.fonts.constFind(family.trimmed().toLower());
            if (listed != s_.fonts.constEnd()) return *listed;
        }
        return r_.typing.fontName;
    }

    int size(const QTextCharFormat& f) const {
        // A point size wins over a pixel size, taken at 96 per inch; the adjustment index is the
        // adjustment plus 2. Example: 16 pixels with adjustment 1 is 12 times 1.2, 14.4, rounded
        // to 14.
        qreal points = r_.typing.size;
        if (f.hasProperty(QTextFormat::FontPointSize))
            points = f.fontPointSize();
        else if (f.hasProperty(QTextFormat::FontPixelSize))
            points = f.intProperty(QTextFormat::FontPixelSize) * 72.0 / 96.0;
        if (f.hasProperty(QTextFormat::FontSizeAdjustment))
            points *= kSizeAdjustment[std::clamp(f.intProperty(QTextFormat::FontSizeAdjustment) + 2, 0, 6)];
        if (!std::isfinite(points)) points = r_.typing.size;
        return int(std::clamp<qreal>(std::round(points), r_.minSize, r_.maxSize));
    }

    const QTextDocument& src_;
    TextDocument& out_;
    const Settled& s_;
    const PasteRules& r_;
    QTextCursor cur_;
    qint64 cellsLeft_;
    bool fresh_ = true;    // the cursor's paragraph is empty and not started
    bool inCell_ = false;  // filling a cell of the editor's table
    std::map<QString, QString> pictures_;  // reference -> picture name here (empty: refused)
};

}  // namespace

Settled settle(const PasteRules& rules) {
    Settled s{rules, {}};
    const QStringList fonts = rules.fonts.isEmpty() ? gfx::fontListNames() : rules.fonts;
    // Faces that differ only in case share one key, and the last of them is kept.
    for (const QString& face : fonts) s.fonts.insert(face.toLower(), face);
    PasteRules& r = s.rules;
    // Example: minimum 0 and maximum -5 become 1 and 1; std::clamp below needs the low bound not
    // above the high one, so this comes first.
    r.minSize = std::max(1, r.minSize);
    r.maxSize = std::max(r.minSize, r.maxSize);
    CharInfo& t = r.typing;
    // An unlisted typing face becomes 宋体 when that is listed or the list is empty, else the first
    // listed face.
    if (!s.fonts.contains(t.fontName.toLower())) {
        const QString plain = QStringLiteral(u"宋体");
        t.fontName = s.fonts.contains(plain) || fonts.isEmpty() ? plain : fonts.first();
    } else {
        // The listed spelling replaces the typing face's own case.
        t.fontName = s.fonts.value(t.fontName.toLower());
    }
    t.size = std::clamp(t.size, r.minSize, r.maxSize);
    // The typing colour is snapped to the palette too, so text without a colour of its own stays
    // within it.
    t.colour = nearest(r.palette, plat::toQColor(t.colour));
    return s;
}

void cleanInto(const QTextDocument& source, TextDocument& clean, const Settled& settled) {
    // A temporary Cleaner per call; its references live only for this run.
    Cleaner(source, clean, settled).run();
}

}  // namespace richtext::paste_detail
