/*
 * Turns texts and pictures into one-bit red planes and writes them, with line records, into a
 * glyph item's bytes. text_glyph measures through a glyph_rasteriser, picks the rotation's
 * escapement and anchor corner, draws into a Bitmap and thresholds it with red_plane.
 * put_glyph_section then lays out a 16-byte table whose offsets step over each bitmap and its 0x55
 * marker, and writes the bitmaps in the same order from the same vector. Apart from the one static
 * rasteriser, nothing here keeps state.
 */
#include "render/glyph_bitmaps.h"

#include <algorithm>

#include "model/message_text.h"

namespace render {

namespace {

class canvas_rasteriser final : public glyph_rasteriser {
public:
    QSize extent(const gfx::LogFont& font, const QString& text) const override { return gfx::textExtent(font, text); }
    // The clear brush leaves the background unpainted, so only the drawn pixels reach the red
    // plane.
    void draw(gfx::Bitmap& target, int x, int y, const gfx::LogFont& font, const QString& text) const override {
        gfx::Canvas c(target);
        c.font = font;
        c.brush.style = gfx::BrushStyle::Clear;
        c.textOut(x, y, text);
    }
};

// Escapement and drawing corner of each rotation (w, h: the glyph's size).
struct rotation_rule {
    int escapement;
    bool at_right, at_bottom, swaps;
};
// Indexed by rotation. The anchor is where the unrotated cell's top-left corner must go: a quarter
// clockwise turn puts the cell left of its origin, so it starts at the right edge; half a turn
// starts at the bottom right; a quarter anticlockwise turn starts at the bottom left.
constexpr rotation_rule kRotations[4] = {
    {0, false, false, false},
    {2700, true, false, true},
    {1800, true, true, false},
    {900, false, true, true},
};

// The rows of the top-left w x h of a 24-bit picture (outside it: unset).
QByteArray rows_of(const QImage& rgb, int w, int h) {
    // Pixel x is bit x % 8 of byte x / 8, so pixel 10 sets bit 2 of byte 1. Parts of w x h beyond
    // the picture stay zero, and pixels of the picture beyond w x h are dropped.
    const int r = row_bytes(w);
    QByteArray out(qsizetype(r) * h, '\0');
    const int rows = std::min(h, rgb.height()), cols = std::min(w, rgb.width());
    for (int y = 0; y < rows; ++y) {
        const uchar* line = rgb.constScanLine(y);
        char* row = out.data() + qsizetype(y) * r;
        for (int x = 0; x < cols; ++x)
            if (line[x * 3] >= kRedThreshold) row[x / 8] = char(row[x / 8] | (1 << (x % 8)));
    }
    return out;
}

}  // namespace

const glyph_rasteriser& font_rasteriser() {
    static const canvas_rasteriser r;
    return r;
}

QByteArray red_plane(const gfx::Bitmap& bitmap, int w, int h) { return rows_of(bitmap.image(), w, h); }

QByteArray red_plane(const QImage& image) {
    // Converting to RGB888 makes the first byte of each pixel its red component, which is the byte
    // that rows_of reads.
    return rows_of(image.convertToFormat(QImage::Format_RGB888), image.width(), image.height());
}

std::optional<glyph_bitmap> text_glyph(const glyph_rasteriser& raster, gfx::LogFont font, int rotation, int index,
                                       const QString& text, const QString& region_name, QString* refusal) {
    // Any rotation outside 0..3 is drawn unrotated.
    const rotation_rule& rule = kRotations[rotation >= 0 && rotation < 4 ? rotation : 0];
    font.escapement = rule.escapement;
    font.color = 0x0000FF;
    // An empty text is measured as one space so that it still gets a line height; its width is
    // then forced to 0.
    const QSize cell = raster.extent(font, text.isEmpty() ? QStringLiteral(" ") : text);
    const int tw = text.isEmpty() ? 0 : cell.width();
    glyph_bitmap g;
    g.index = index;
    // Example: a text measuring 30 x 12 at rotation 1 gives a 12 x 30 glyph, drawn with its origin
    // at x = 12, y = 0.
    g.width = rule.swaps ? cell.height() : tw;
    g.height = rule.swaps ? tw : cell.height();
    // This is checked before drawing, so no bitmap is allocated at a size that the 16-bit fields
    // cannot state.
    if (g.width > kGlyphFieldMax || g.height > kGlyphFieldMax) {
        if (refusal) *refusal = oversized_glyph_message(region_name, index, g.width, g.height);
        return std::nullopt;
    }
    // Here rows stays empty, so put_glyph_section writes only the 0x55 marker for this glyph and
    // the next offset moves on by 1.
    if (g.width <= 0 || g.height <= 0) {
        g.width = std::max(g.width, 0);
        g.height = std::max(g.height, 0);
        return g;  // no pixels; a bitmap of 0x55 alone
    }
    gfx::Bitmap bmp(g.width, g.height);
    raster.draw(bmp, rule.at_right ? g.width : 0, rule.at_bottom ? g.height : 0, font, text);
    g.rows = red_plane(bmp, g.width, g.height);
    return g;
}

void put_glyph_section(ByteWriter& w, const std::vector<glyph_bitmap>& glyphs, std::uint32_t bitmap_base) {
    std::uint32_t offset = bitmap_base;
    for (const glyph_bitmap& g : glyphs) {
        // Each record is 1 + 2 + 2 + 2 + 2 + 4 + 3 = 16 bytes, matching glyph_table_size.
        w.u8(0xAA);
        w.be16(unsigned(g.index));
        w.be16(unsigned(g.width));
        w.be16(unsigned(g.height));
        w.be16(unsigned(row_bytes(g.width)));
        w.be32(offset);
        w.zeros(3);
        // Each bitmap takes its rows plus its 0x55 byte: from a base of 300, a glyph with 24 row
        // bytes leaves the next glyph at 325.
        offset += std::uint32_t(g.rows.size()) + 1;
    }
    // These are the 16 zero bytes that glyph_table_size counts after the records.
    w.zeros(16);
    for (const glyph_bitmap& g : glyphs) {
        w.u8(0x55);
        w.raw(g.rows);
    }
}

void put_line(ByteWriter& w, int x, int y, const std::vector<std::uint32_t>& words) {
    // The record is 16 bytes before the words (1 + 2 + 2 + 2 + 9), then 4 bytes per word, which is
    // what glyph_item_bytes counts per line and per token.
    w.u8(0xEE);
    w.be16(unsigned(x));
    w.be16(unsigned(y));
    w.be16(unsigned(words.size()));
    w.zeros(9);
    for (std::uint32_t word : words) w.be32(word);
}

QString oversized_glyph_message(const QString& region, int index, int width, int height) {
    static constexpr message_text oversized{
        "GlyphTooLarge",
        "[ %1 ]: glyph %2 is %3 x %4 pixels, more than %5; please shorten the line or use a smaller font!",
        u"[ %1 ] 的第 %2 个字形为 %3 x %4 点,超过 %5 点,请缩短该行文字或减小字号!"};
    return language_text_or(oversized).arg(region, QString::number(index), QString::number(width),
                                           QString::number(height), QString::number(kGlyphFieldMax));
}

}  // namespace render
