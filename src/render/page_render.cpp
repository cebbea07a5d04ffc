#include "render/page_render.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace render {

page_layout page_layout_of(int v_align) {
    switch (v_align) {
    case 1:
        return page_layout::centre;
    case 2:
        return page_layout::bottom;
    case 3:
        return page_layout::strip;
    default:
        return page_layout::top;
    }
}

text_pages::text_pages(QTextDocument* doc, int width, int height, page_layout layout)
    : paginator_(doc, width), width_(width), height_(std::max(1, height)), layout_(layout) {
    if (layout_ == page_layout::strip) {
        // The whole document is one strip, however long; its rows are cut
        // into pages directly, so no picture as tall as the document exists.
        strip_height_ = paginator_.stripHeight(height_);
        count_ = (strip_height_ + height_ - 1) / height_;
    } else {
        count_ = paginator_.paginate(height_);
    }
}

const gfx::Bitmap& text_pages::draw(int index, work_pictures& work) {
    gfx::Bitmap& page = work.img1;
    gfx::Bitmap& moved = work.img2;
    page.setSize(width_, height_);
    page.fill(0);
    if (layout_ == page_layout::strip) {
        const int from = index * height_;
        paginator_.drawRows(from, std::min(height_, strip_height_ - from), page);
        return page;
    }
    paginator_.drawPage(index, page);
    if (layout_ == page_layout::top) return page;
    const int c = lit_height(page);
    if (c < 2) return page;  // nothing lit, or only the top row
    moved.setSize(width_, height_);
    moved.fill(0);
    const int to = layout_ == page_layout::bottom ? height_ - c : (height_ - c) / 2;
    moved.copyFrom(page, QRect(0, 0, width_, c), QPoint(0, to));
    return moved;
}

int lit_height(const gfx::Bitmap& page) {
    for (int y = page.height() - 1; y >= 0; --y)
        if (page.rowLit(y)) return y + 1;
    return 0;
}

bool colour_mode_known(int mode) { return mode >= 0 && mode <= 2; }

namespace {

// Each rule gives a pixel's lit planes: bit 0 red, bit 1 green, bit 2 blue.
struct text_single {
    static unsigned bits(int r, int, int) { return r > 100; }
};
struct text_two {
    static unsigned bits(int r, int g, int) {
        const bool red = r > 130 || (r > 50 && g > 130);
        const bool green = g > 130 || (g > 50 && r > 130);
        return unsigned(red) | unsigned(green) << 1;
    }
};
struct text_full {
    static unsigned bits(int r, int g, int b) {
        // Bright text lights its weaker channels too, so mixed colours keep their hue.
        const int t = (r > 100 || g > 100) ? 50 : 100;
        return unsigned(r > t) | unsigned(g > t) << 1 | unsigned(b > t) << 2;
    }
};
struct picture_single {
    static unsigned bits(int r, int, int) { return r > 100; }
};
struct picture_two {
    static unsigned bits(int r, int g, int) { return unsigned(r > 100) | unsigned(g > 100) << 1; }
};
struct picture_full {
    static unsigned bits(int r, int g, int b) {
        return unsigned(r > 50) | unsigned(g > 50) << 1 | unsigned(b > 50) << 2;
    }
};

static_assert(std::endian::native == std::endian::little);

using planes_fn = void (*)(const gfx::Bitmap& page, int planes, qsizetype plane_size, uchar* out);

template <typename Rule> void page_to_planes(const gfx::Bitmap& page, int planes, qsizetype plane_size, uchar* out) {
    const int w = page.width();
    const int rowBytes = (w + 7) / 8;
    // The lit planes of each pixel of a row; pixels past the width stay 0.
    std::vector<uchar> lit(size_t(rowBytes) * 8, 0);
    for (int y = 0; y < page.height(); ++y) {
        const uchar* px = page.scanLine(y);
        for (int x = 0; x < w; ++x, px += 3) lit[size_t(x)] = uchar(Rule::bits(px[0], px[1], px[2]));
        for (int p = 0; p < planes; ++p) {
            uchar* row = out + p * plane_size + qsizetype(y) * rowBytes;
            for (int byte = 0; byte < rowBytes; ++byte) {
                // Eight 0/1 bytes gathered into one: byte i of the (little-
                // endian) word lands on bit i of the top byte, without carries.
                std::uint64_t eight;
                std::memcpy(&eight, lit.data() + size_t(byte) * 8, 8);
                eight = (eight >> p) & 0x0101010101010101ull;
                row[byte] = uchar((eight * 0x0102040810204080ull) >> 56);
            }
        }
    }
}

// By rule, then by colour mode.
constexpr planes_fn kPlanes[2][3] = {
    {page_to_planes<text_single>, page_to_planes<text_two>, page_to_planes<text_full>},
    {page_to_planes<picture_single>, page_to_planes<picture_two>, page_to_planes<picture_full>},
};

}  // namespace

void append_page_planes(const gfx::Bitmap& page, int colour_mode, pixel_rule rule, QByteArray& out) {
    const int planes = colour_mode + 1;
    const qsizetype plane_size = qsizetype(page.height()) * ((page.width() + 7) / 8);
    const qsizetype at = out.size();
    out.resize(at + 1 + planes * plane_size);
    uchar* data = reinterpret_cast<uchar*>(out.data()) + at;
    data[0] = 0xAA;
    kPlanes[rule == pixel_rule::text ? 0 : 1][colour_mode](page, planes, plane_size, data + 1);
}

}  // namespace render
