#include "platform/richtext/paginator.h"

#include "platform/gfx/fonts.h"
#include "platform/richtext/document.h"
#include "platform/richtext/hr_object.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>

namespace richtext {

namespace {

// Layout happens at 96 dpi, as on the screens the documents were made for.
QPaintDevice* layoutDevice() {
    static QImage* img = [] {
        auto* i = new QImage(1, 1, QImage::Format_RGB888);
        i->setDotsPerMeterX(3780);
        i->setDotsPerMeterY(3780);
        return i;
    }();
    return img;
}

// Positions in whole pixels, bounded: a damaged document with a giant line or
// picture must not overflow or make millions of pages.
constexpr double kMaxContentHeight = 1 << 22;
int floorPx(double v) { return int(std::floor(std::clamp(v, 0.0, kMaxContentHeight))); }
int ceilPx(double v) { return int(std::ceil(std::clamp(v, 0.0, kMaxContentHeight))); }

QFont layoutFont(const QTextDocument* doc, const QTextCharFormat& f) {
    QFont font = f.font().resolve(doc->defaultFont());
    if (font.pixelSize() <= 0) font.setPixelSize(std::max(1, int(std::lround(font.pointSizeF() * 96.0 / 72.0))));
    return font;
}

}  // namespace

Paginator::Paginator(QTextDocument* doc, int width) : doc_(doc), width_(std::max(1, width)) {
    setupDocument(doc_);
    // Faces the machine lacks must map like the canvas fonts before layout.
    mapDocumentFonts(doc_);
    int overhang = 0;
    for (const QTextFormat& f : doc_->allFormats()) {
        if (!f.isCharFormat()) continue;
        const QTextCharFormat cf = f.toCharFormat();
        overhang = std::max(overhang, gfx::cellMetrics(layoutFont(doc_, cf)).overhang);
    }
    overhang_ = overhang;
    removeLeading();
    auto* layout = doc_->documentLayout();
    pictures_ = layout->findChild<PictureHandler*>(QString(), Qt::FindDirectChildrenOnly);
    if (!pictures_) {
        pictures_ = new PictureHandler(layout->handlerForObject(QTextFormat::ImageObject), layout);
        layout->registerHandler(QTextFormat::ImageObject, pictures_);
    }
    doc_->documentLayout()->setPaintDevice(layoutDevice());
    doc_->setTextWidth(width_);
    doc_->documentLayout()->documentSize();  // lays the whole document out
    collectUnits();
}

void Paginator::removeLeading() {
    // Qt's layout adds the font's external leading to every line; Windows
    // layouts of these documents do not (two lines of a 16-pixel font fill a
    // 32-pixel screen). Single-spaced paragraphs get it taken off again.
    QTextCursor cursor(doc_);
    cursor.beginEditBlock();  // one layout pass afterwards, not one per block
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        if (bf.hasProperty(QTextFormat::LineHeightType) && bf.lineHeightType() != QTextBlockFormat::LineDistanceHeight)
            continue;
        // Only text brings leading: a line of pictures alone has none to lose.
        bool text = b.length() <= 1;
        int leading = 0;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid() || frag.text().count(QChar::ObjectReplacementCharacter) == frag.length()) continue;
            text = true;
            leading = std::max(leading, QFontMetrics(layoutFont(doc_, frag.charFormat())).leading());
        }
        if (text) leading = std::max(leading, QFontMetrics(layoutFont(doc_, b.charFormat())).leading());
        const qreal want = -leading;
        if (bf.hasProperty(QTextFormat::LineHeightType) && bf.lineHeight() == want) continue;
        if (!bf.hasProperty(QTextFormat::LineHeightType) && leading == 0) continue;
        QTextBlockFormat fix;
        fix.setLineHeight(want, QTextBlockFormat::LineDistanceHeight);
        cursor.setPosition(b.position());
        cursor.mergeBlockFormat(fix);
    }
    cursor.endEditBlock();
}

void Paginator::collectUnits() {
    units_.clear();
    auto* layout = doc_->documentLayout();

    auto blockLines = [&](const QTextBlock& b, std::vector<Unit>& out) {
        const QTextLayout* tl = b.layout();
        if (!tl) return;
        const QRectF br = layout->blockBoundingRect(b);
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            const double top = br.top() + line.y();
            // The ink of a line ends at its descent; the leading is not part of it.
            out.push_back({floorPx(top), ceilPx(top + line.ascent() + line.descent())});
        }
        if (tl->lineCount() == 0) out.push_back({floorPx(br.top()), ceilPx(br.bottom())});
    };

    std::function<void(QTextFrame::iterator, QTextFrame::iterator, std::vector<Unit>&)> walk;
    walk = [&](QTextFrame::iterator it, QTextFrame::iterator end, std::vector<Unit>& out) {
        for (; it != end && !it.atEnd(); ++it) {
            QTextFrame* child = it.currentFrame();
            if (!child) {
                if (it.currentBlock().isValid()) blockLines(it.currentBlock(), out);
                continue;
            }
            auto* t = qobject_cast<QTextTable*>(child);
            if (!t) {
                walk(child->begin(), child->end(), out);
                continue;
            }
            // A table breaks between rows; rows joined by a merged cell stay together.
            const int rows = t->rows();
            std::vector<int> rowTop(rows, INT_MAX), rowBottom(rows, INT_MIN), rowReach(rows, 0);
            for (int r = 0; r < rows; ++r) rowReach[r] = r;
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    const QTextTableCell cell = t->cellAt(r, c);
                    if (cell.row() != r || cell.column() != c) continue;
                    std::vector<Unit> inner;
                    walk(cell.begin(), cell.end(), inner);
                    const int last = r + cell.rowSpan() - 1;
                    rowReach[r] = std::max(rowReach[r], last);
                    for (const Unit& u : inner) {
                        rowTop[r] = std::min(rowTop[r], u.top);
                        rowBottom[last] = std::max(rowBottom[last], u.bottom);
                    }
                }
            const QRectF frame = layout->frameBoundingRect(t);
            std::vector<Unit> tableUnits;
            for (int r = 0; r < rows;) {
                int reach = rowReach[r], top = rowTop[r], bottom = rowBottom[r];
                for (int k = r; k <= reach && k < rows; ++k) {
                    reach = std::max(reach, rowReach[k]);
                    top = std::min(top, rowTop[k]);
                    bottom = std::max(bottom, rowBottom[k]);
                }
                if (top != INT_MAX && bottom != INT_MIN) tableUnits.push_back({top, bottom});
                r = reach + 1;
            }
            if (tableUnits.empty()) {
                out.push_back({floorPx(frame.top()), ceilPx(frame.bottom())});
                continue;
            }
            // Rows tile the table: borders between rows go with the row below.
            tableUnits.front().top = floorPx(frame.top());
            for (size_t i = 1; i < tableUnits.size(); ++i)
                tableUnits[i].top = std::min(tableUnits[i].top, tableUnits[i - 1].bottom);
            tableUnits.back().bottom = std::max(tableUnits.back().bottom, ceilPx(frame.bottom()));
            out.insert(out.end(), tableUnits.begin(), tableUnits.end());
        }
    };
    walk(doc_->rootFrame()->begin(), doc_->rootFrame()->end(), units_);
    std::stable_sort(units_.begin(), units_.end(), [](const Unit& a, const Unit& b) { return a.top < b.top; });
    contentBottom_ = 0;
    for (const Unit& u : units_) contentBottom_ = std::max(contentBottom_, u.bottom);
}

int Paginator::paginate(int pageHeight) {
    pageHeight_ = std::max(1, pageHeight);
    const int H = pageHeight_;
    starts_.assign(1, 0);
    int start = 0, end = 0;
    bool used = false;  // something stands on the page at `start`
    for (const Unit& line : units_) {
        const Unit u = pageSpan(line);
        end = std::max(end, u.bottom);
        if (u.bottom - start > H && u.top > start) {
            // Above the first line nothing stands: its page moves down to it.
            start = u.top;
            if (used)
                starts_.push_back(start);
            else
                starts_.back() = start;
        }
        while (u.bottom - start > H) {
            start += H;
            starts_.push_back(start);
        }
        used = true;
    }
    lastHeight_ = std::max(0, end - starts_.back());
    return pageCount();
}

Paginator::Unit Paginator::pageSpan(const Unit& line) const {
    const int H = pageHeight_;
    if (line.bottom - line.top <= H) return line;
    const int end = drawnEnd(line.top + H, line.bottom);
    if (end <= line.top + H) return {line.top, line.top + H};
    // Its drawing fits a page ending where it ends: that page holds it whole.
    if (drawnEnd(line.top, end - H) == line.top) return {end - H, end};
    return {line.top, end};
}

int Paginator::stripHeight(int pageHeight) const {
    const int H = std::max(1, pageHeight);
    int lastTop = 0;
    for (const Unit& u : units_) lastTop = std::max(lastTop, u.top);
    const int kept = std::min(contentBottom_, (lastTop / H + 1) * H);
    return std::max(kept, drawnEnd(kept, contentBottom_));
}

int Paginator::drawnEnd(int from, int to) const {
    // Drawn in strips from the bottom up: a giant line needs no giant bitmap,
    // and the search ends at the first strip that holds something.
    constexpr int kStripPixels = 1 << 20;
    const int stripRows = std::max(1, kStripPixels / width_);
    gfx::Bitmap strip;
    for (int end = to; end > from;) {
        const int rows = std::min(stripRows, end - from);
        const int top = end - rows;
        strip.setSize(width_, rows);
        strip.fill(0);
        drawRows(top, rows, strip);
        for (int y = rows - 1; y >= 0; --y)
            if (strip.rowLit(y)) return top + y + 1;
        end = top;
    }
    return from;
}

void Paginator::drawPage(int index, gfx::Bitmap& target, int top) const {
    if (index < 0 || index >= pageCount()) return;
    const int start = starts_[size_t(index)];
    int end = start + pageHeight_;
    if (size_t(index) + 1 < starts_.size()) end = std::min(end, starts_[size_t(index) + 1]);
    drawRows(start, end - start, target, top);
}

void Paginator::drawRows(int from, int rows, gfx::Bitmap& target, int top) const {
    if (rows <= 0 || target.isEmpty()) return;
    QPainter p(&target.image());
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    p.setClipRect(QRect(0, top, target.width(), rows));
    // The CJK font's glyphs stand above the ascent its tables give; moving the
    // text down by that much keeps them inside the page. Pictures have no
    // such overhang and stay where the layout puts them.
    p.translate(0, top - from + overhang_);
    pictures_->shift = overhang_;
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = QRectF(0, from - overhang_, width_, rows + overhang_);
    ctx.palette.setColor(QPalette::Text, Qt::black);
    doc_->documentLayout()->draw(&p, ctx);
    pictures_->shift = 0;
}

}  // namespace richtext
