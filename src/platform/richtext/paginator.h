#pragma once
// Lays a document out at a width (margins 0) and cuts it into pages of a
// height, breaking between lines (a table between rows); draws a page onto a
// bitmap at full width. A line taller than a page is cut across pages as far
// as anything is drawn in it: rows past its first page that hold nothing
// drawn (the descent below a large font's glyphs) make no page of their own,
// and a line whose drawing fits a page gets a page that holds it whole.
//
// The CJK font's bitmap glyphs rise up to two rows above the ascent its
// tables give: text is drawn that much lower, as the canvas cell does, so
// its glyphs stay on the page. Pictures are drawn where the layout puts
// them, so a picture fills its rows exactly.
#include "platform/gfx/canvas.h"

#include <QTextDocument>
#include <vector>

namespace richtext {

class PictureHandler;

class Paginator {
public:
    // Formats the document. The document is changed: its width, margins and
    // layout device, and single-spaced paragraphs get a line distance that
    // takes the fonts' external leading off (as Windows lays them out).
    Paginator(QTextDocument* doc, int width);

    // Cuts the laid-out document into pages of the height; returns the count
    // (at least 1: an empty document is one empty page).
    int paginate(int pageHeight);

    int pageCount() const { return int(starts_.size()); }
    int pageHeight() const { return pageHeight_; }
    // Where page `index` starts in the laid-out document.
    int pageTop(int index) const { return index >= 0 && index < pageCount() ? starts_[size_t(index)] : 0; }
    // Height of what stands on the last page (from its top to the bottom of
    // its last line).
    int lastPageHeight() const { return lastHeight_; }
    // The laid-out height of the whole document.
    int contentHeight() const { return contentBottom_; }
    // The rows of the document cut as one strip into pages of the height:
    // the laid-out height, less the rows past the page where the last line
    // starts when nothing is drawn in them.
    int stripHeight(int pageHeight) const;

    // Draws page `index` (from 0) with its top at row `top` of the bitmap;
    // nothing outside the page's rows is touched and no background is drawn.
    void drawPage(int index, gfx::Bitmap& target, int top = 0) const;
    // Draws `rows` rows of the laid-out document from row `from` on (page
    // breaks play no part) with their top at row `top` of the bitmap; the
    // same contract as drawPage otherwise. Used to cut one long strip.
    void drawRows(int from, int rows, gfx::Bitmap& target, int top = 0) const;

private:
    struct Unit {
        int top, bottom;
    };
    void collectUnits();
    void removeLeading();
    // The rows a line takes up when cut into pages of pageHeight_.
    Unit pageSpan(const Unit& line) const;
    // The end of the lowest row in [from, to) holding anything drawn, or
    // `from` when none does.
    int drawnEnd(int from, int to) const;

    QTextDocument* doc_;
    int width_;
    int pageHeight_ = 0;
    int lastHeight_ = 0;
    int contentBottom_ = 0;
    int overhang_ = 0;
    PictureHandler* pictures_ = nullptr;  // owned by the document's layout
    std::vector<Unit> units_;
    std::vector<int> starts_;
};

}  // namespace richtext
