/*
 * Builds a dial region's item in one buffer, in file order: the header, which carries the text
 * section's offset S and the time difference, then the name, a settings block of size, flags,
 * colour codes and hand widths, three hand tables of 60 points each, the hour face plane and the
 * minute face plane (each after a 0xAA byte), and last the text section with its line positions
 * and glyphs. Every text glyph is rendered before any byte is written, so a glyph that cannot be
 * described returns nullopt and nothing is produced.
 */
#include "render/dial_item.h"

#include <cmath>

#include "render/glyph_bitmaps.h"
#include "render/glyph_template.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/render_messages.h"

namespace render {

namespace {

constexpr int kTablesOffset = 128;
// Three tables of 60 points at 4 bytes each take 720 bytes, so the faces begin at 128 + 720 = 848.
constexpr int kFacesOffset = kTablesOffset + 3 * 240;  // 848
constexpr int kHandDivisors[3] = {4, 5, 7};
// Hour numerals from position 0 (the bottom) on, every fifth position.
constexpr int kNumerals[12] = {6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7};

// Truncation toward zero of a value formed in extended precision.
int trunc_ext(long double v) { return int(std::trunc(v)); }

// The numerals are drawn with a fixed font, not the region's font.
gfx::LogFont numeral_font() {
    gfx::LogFont f;
    f.name = QStringLiteral("宋体");
    f.size = 10;
    f.color = 0x0000FF;
    return f;
}

// Gives an empty array when the bitmap is empty, for example at zero width. dial_settings[8] picks
// the mark: 0 draws a circle of radius dial_settings[11] and 1 draws the numeral centred on its
// extent. Any other value leaves the plane blank.
QByteArray hour_face(const window_struct& r, int w, int h, const glyph_rasteriser& raster) {
    gfx::Bitmap bmp(w, h);
    if (bmp.isEmpty()) return QByteArray();
    const int type = r.dial_settings[8];
    const int s = r.dial_settings[11];
    gfx::Canvas c(bmp);
    c.pen = gfx::Pen{0x0000FF, 1, gfx::PenStyle::Solid};
    c.brush = gfx::Brush{0x0000FF, gfx::BrushStyle::Solid};
    const gfx::LogFont font = numeral_font();
    // Steps of 5 give 12 marks. k = 0 is the bottom, so kNumerals[0] = 6 goes there, and k = 15 is
    // the right, so kNumerals[3] = 3.
    for (int k = 0; k < 60; k += 5) {
        const dial_point p = dial_face_position(w, h, k);
        if (type == 0) {
            c.ellipse(p.x - s, p.y - s, p.x + s, p.y + s);
        } else if (type == 1) {
            const QString text = QString::number(kNumerals[k / 5]);
            const QSize e = raster.extent(font, text);
            raster.draw(bmp, p.x - e.width() / 2, p.y - e.height() / 2, font, text);
        }
    }
    return red_plane(bmp, w, h);
}

QByteArray minute_face(const window_struct& r, int w, int h) {
    gfx::Bitmap bmp(w, h);
    if (bmp.isEmpty()) return QByteArray();
    // Dots are drawn only when dial_settings[12] is exactly 1. Hour positions are skipped, which
    // leaves 48 single pixels.
    if (r.dial_settings[12] == 1)
        for (int k = 0; k < 60; ++k)
            if (k % 5 != 0) {
                const dial_point p = dial_face_position(w, h, k);
                bmp.setPixel(p.x, p.y, 0x0000FF);
            }
    return red_plane(bmp, w, h);
}

// Each nonzero byte from d[11] to d[15] sets one bit, from 0x20 down to 0x02. For example, d[11] =
// 3 and d[14] = 1 give 0x24.
std::uint8_t dial_flags(const u8* d) {
    return std::uint8_t((d[11] ? 0x20 : 0) | (d[12] ? 0x10 : 0) | (d[13] ? 8 : 0) | (d[14] ? 4 : 0) | (d[15] ? 2 : 0));
}

}  // namespace

dial_point dial_hand_end(int w, int h, int angle, int k) {
    const int cx = w / 2, cy = h / 2;
    // The radius is the half size less w / k. A 64 x 64 face with k = 4 gives centre 32 and radius
    // 16.
    const long double rx = cx - w / k, ry = cy - h / k;
    // The angle is held in double precision, the rest in extended.
    const double a = double((long double)angle * (long double)0.017453292 - (long double)1.5707963);
    // At angle 0, a is about -pi/2, so cos is just above 0 and sin just above -1. The point
    // truncates to (32, 16) on a 64 x 64 face with k = 4.
    return {trunc_ext(cx + rx * std::cos((long double)a)), trunc_ext(cy + ry * std::sin((long double)a))};
}

std::array<dial_point, 60> dial_point_table(int w, int h, int table) {
    // Tables outside 1 to 3 are clamped. Table 2 uses divisor 5, and point i is at i x 6 degrees.
    const int k = kHandDivisors[std::clamp(table, 1, 3) - 1];
    std::array<dial_point, 60> out;
    for (int i = 0; i < 60; ++i) out[std::size_t(i)] = dial_hand_end(w, h, i * 6, k);
    return out;
}

dial_point dial_face_position(int w, int h, int k) {
    const int cx = w / 2, cy = h / 2;
    const double b = double((long double)(k * 6) * (long double)3.1415926 / 180.0L);
    // Sine drives x and cosine drives y, so position 0 lands below the centre, 6 pixels in from
    // the edge. On 64 x 64 that is (32, 58).
    return {trunc_ext(cx + (long double)(cx - 6) * std::sin((long double)b)),
            trunc_ext(cy + (long double)(cy - 6) * std::cos((long double)b))};
}

int dial_text_line_y(const window_struct& r, int content_height, int lh, int line) {
    const bool text_shown = r.show_flags[0] > 0;                            // Text_Show
    const bool date_and_week = r.show_flags[1] > 0 && r.show_flags[2] > 0;  // Date_Show, Week_Show
    // With h = 64, lh = 12 and both date and week shown, base is (64 / 7) x 5 - 6 = 45 - 6 = 39.
    const int base = (content_height / 7) * 5 - (date_and_week ? lh / 2 : 0);
    // Lines from 3 on ignore the flags and sit 16 pixels apart.
    if (line >= 3) return 16 * line;
    if (text_shown) {
        const int ys[3] = {content_height / 6, base, base + lh};
        return ys[line];
    }
    const int ys[3] = {base, base + lh, 32};
    return ys[line];
}

std::optional<QByteArray> dial_item_bytes(const window_struct& r, u8 screen_color, const glyph_rasteriser* raster_in,
                                          QString* refusal) {
    // A null rasteriser falls back to the machine's fonts.
    const glyph_rasteriser& raster = raster_in ? *raster_in : font_rasteriser();
    const QString name = r.Panel_Name.str();
    // A negative content size counts as 0.
    const int w = std::max(0, int(r.content_rect.width)), h = std::max(0, int(r.content_rect.height));
    const int rb = row_bytes(w);
    // One face plane holds row_bytes(w) bytes for each of its h rows.
    const std::uint32_t p = std::uint32_t(rb) * std::uint32_t(h);
    // Past the faces come two 0xAA markers and two planes of p bytes, so S is where the text
    // section starts.
    const std::uint32_t S = kFacesOffset + 2 + 2 * p;

    gfx::LogFont font;
    font.name = r.Font_Name.str();
    font.size = r.Font_Size;
    const QStringList glyph_texts = text_lines(r.Custom_Str.str());
    std::vector<glyph_bitmap> glyphs;
    for (int i = 0; i < glyph_texts.size(); ++i) {
        auto g = text_glyph(raster, font, 0, i, glyph_texts[i], name, refusal);
        if (!g) return std::nullopt;
        glyphs.push_back(std::move(*g));
    }
    const template_layout layout = parse_template(r.Custom_Com.str());
    const int L = int(layout.lines.size());
    // T counts the 16-byte section head, the 16 closing zeros and, for each layout line, 16 bytes
    // plus 4 per token.
    const std::uint32_t T = S + 32 + std::uint32_t(16 * L + 4 * layout.token_count);
    const std::uint32_t B = T + glyph_table_size(glyphs.size());

    ByteWriter out;
    QByteArray header = play_file_header(KIND_ITEM, LETTER_DIAL);
    putBe32(header, 16, S);
    header[20] = char(r.Diff.sign);
    header[21] = char(r.Diff.hours);
    header[22] = char(r.Diff.minutes);
    out.raw(header);
    out.raw(utf16NameField(name));

    const u8* d = r.dial_settings;
    out.be16(unsigned(w));
    out.be16(unsigned(h));
    out.be16(unsigned(rb));
    out.be32(p);
    out.zeros(6);
    out.u8(dial_flags(d));
    // The first seven settings bytes are palette indices for the screen's row. Bytes 13 to 15
    // follow unconverted.
    for (int i = 0; i < 7; ++i) out.u8(color_to_code(palette_colour(screen_color, d[i])));
    out.u8(d[13]);
    out.u8(d[14]);
    out.u8(d[15]);
    out.zeros(5);

    for (int t = 1; t <= 3; ++t)
        for (const dial_point& pt : dial_point_table(w, h, t)) {
            out.be16(unsigned(pt.x));
            out.be16(unsigned(pt.y));
        }
    out.u8(0xAA);
    out.raw(hour_face(r, w, h, raster));
    out.u8(0xAA);
    out.raw(minute_face(r, w, h));

    out.be32(T);
    out.be32(B);
    out.be16(unsigned(L));
    out.be16(unsigned(glyphs.size()));
    out.u8(0x40);
    out.zeros(3);
    // The line height comes from the extent of "h" in the region's font and feeds every line
    // position.
    const int lh = raster.extent(font, QStringLiteral("h")).height();
    for (int j = 0; j < L; ++j) put_line(out, 0, dial_text_line_y(r, h, lh, j), layout.lines[std::size_t(j)]);
    out.zeros(16);
    put_glyph_section(out, glyphs, B);
    return out.bytes();
}

}  // namespace render

// On refusal the message is shown and out is never assigned. It is assigned only on success.
bool write_dial_item(window_struct& region, u8 screen_color, QByteArray& out) {
    QString refusal;
    auto bytes = render::dial_item_bytes(region, screen_color, nullptr, &refusal);
    if (!bytes) {
        render::show_message(refusal);
        return false;
    }
    out = std::move(*bytes);
    return true;
}
