#pragma once
// Glyph bitmaps as the glyph and dial items carry them, and the rasteriser
// that draws glyph texts. The program draws through the font layer
// (font_rasteriser); tests inject a tiny glyph source of their own so that
// exact bytes do not depend on a font file.
//
// A glyph's bitmap is H rows of ceil(W / 8) bytes, top row first, the
// leftmost pixel of each group of eight in the low bit; a bit is set where the
// drawn pixel's red component is at least 101. Widths and heights are 16-bit
// fields in the items: a glyph beyond 65535 pixels is refused (with the text
// to tell the operator), never cut. Buffers are sized from each glyph.
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "platform/gfx/canvas.h"
#include "render/play_bytes.h"

namespace render {

constexpr int kGlyphFieldMax = 0xFFFF;  // widths, heights, row bytes, indexes
constexpr int kRedThreshold = 101;

class glyph_rasteriser {
public:
    virtual ~glyph_rasteriser() = default;
    // Advance width and cell height of the unrotated text.
    virtual QSize extent(const gfx::LogFont& font, const QString& text) const = 0;
    // Draws the text in font.color with (x, y) the top-left corner of its
    // unrotated cell, turned about that corner by font.escapement; the
    // background is left as it is.
    virtual void draw(gfx::Bitmap& target, int x, int y, const gfx::LogFont& font, const QString& text) const = 0;
};

// Draws through gfx::Canvas with the machine's fonts.
const glyph_rasteriser& font_rasteriser();

// The rows of a w x h picture (w, h >= 0) thresholded on red.
QByteArray red_plane(const gfx::Bitmap& bitmap, int w, int h);
QByteArray red_plane(const QImage& image);

inline int row_bytes(int width) { return (width + 7) / 8; }

struct glyph_bitmap {
    int index = 0;
    int width = 0, height = 0;
    QByteArray rows;  // height x row_bytes(width)
};

// The glyph of a text drawn red on black in `font` (bold, italic and
// underline as given) at the rotation's corner: rotation 1 turns it a
// quarter clockwise, 2 half a turn, 3 a quarter anticlockwise; 1 and 3 swap
// width and height. An empty text has width 0 and the height of " ".
// nullopt, with *refusal set (naming the region), when the glyph is wider or
// higher than 65535.
std::optional<glyph_bitmap> text_glyph(const glyph_rasteriser& raster, gfx::LogFont font, int rotation, int index,
                                       const QString& text, const QString& region_name, QString* refusal);

// The glyph table (one 16-byte record per glyph, bitmap offsets from
// `bitmap_base`), 16 zero bytes, then the bitmaps (0x55 and the rows each).
void put_glyph_section(ByteWriter& w, const std::vector<glyph_bitmap>& glyphs, std::uint32_t bitmap_base);
// Bytes that put_glyph_section writes before the first bitmap.
inline std::uint32_t glyph_table_size(std::size_t glyphs) { return std::uint32_t(16 * glyphs + 16); }

// One line record: 0xEE, x, y, token count, 9 zero bytes; then the words.
void put_line(ByteWriter& w, int x, int y, const std::vector<std::uint32_t>& words);

// The message for a glyph that does not fit the item's fields.
QString oversized_glyph_message(const QString& region, int index, int width, int height);

}  // namespace render
