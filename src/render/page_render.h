#pragma once
// Pages of an image/text region: a text document laid out at the content
// width and cut into pages of the content height in one of four vertical
// layouts, and a page picture turned into the item's bit planes.
//
// Planes are row-major, ceil(width / 8) bytes a row, the leftmost pixel of
// each group of eight in the low bit; every bit of the page is written.
#include <QByteArray>

#include "platform/gfx/canvas.h"
#include "platform/richtext/paginator.h"
#include "render/work_pictures.h"

namespace render {

// V_Align of a file: 0 top, 1 centre, 2 bottom, 3 one strip cut into pages;
// any other value is top.
enum class page_layout { top, centre, bottom, strip };
page_layout page_layout_of(int v_align);

// The pages of one document. The document is laid out (and changed) by the
// constructor and must outlive this object.
class text_pages {
public:
    text_pages(QTextDocument* doc, int width, int height, page_layout layout);

    int count() const { return count_; }
    // Draws page `index` (from 0) on black and returns the picture holding
    // it: one of the work pictures, width x height.
    const gfx::Bitmap& draw(int index, work_pictures& work);

private:
    richtext::Paginator paginator_;
    int width_, height_;
    page_layout layout_;
    int count_ = 0;
    int strip_height_ = 0;  // rows of the whole document cut as a strip
};

// 1 + the lowest row holding a pixel with any colour, 0 when all is black.
int lit_height(const gfx::Bitmap& page);

// Screen colour modes: 0 single (red), 1 two colours (red, green), 2 full
// colour (red, green, blue); planes per page = mode + 1.
bool colour_mode_known(int mode);

// Text and pictures light their LEDs at different thresholds.
enum class pixel_rule { text, picture };

// Appends 0xAA and the planes of the page (red, green, blue, as many as the
// mode has). The mode must be known.
void append_page_planes(const gfx::Bitmap& page, int colour_mode, pixel_rule rule, QByteArray& out);

}  // namespace render
