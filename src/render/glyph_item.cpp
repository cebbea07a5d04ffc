/*
 * Builds the glyph item of a clock-like region: a header with the timer target and time offset,
 * the block fields, one line record per template line, then the glyph table and bitmaps.
 * glyph_item_bytes parses the template and glyph list first. It refuses before writing anything
 * when the template has too many lines or a text glyph is too large. The offsets it writes are
 * computed from the parsed token count and glyph count, so they must agree with what put_line and
 * put_glyph_section emit afterwards. write_glyph_item wraps it with the default sources and shows
 * any refusal.
 */
#include "render/glyph_item.h"

#include <algorithm>

#include "model/message_text.h"
#include "render/field_values.h"
#include "render/glyph_bitmaps.h"
#include "render/glyph_template.h"
#include "render/play_bytes.h"
#include "render/play_file_header.h"
#include "render/render_messages.h"
#include "render/template_lines.h"
#include "render/weather_icons.h"

namespace render {

namespace {

gfx::LogFont region_font(const window_struct& r) {
    gfx::LogFont f;
    f.name = r.Font_Name.str();
    f.size = r.Font_Size;
    f.color = 0x0000FF;
    return f;
}

QByteArray glyph_header(const window_struct& r) {
    QByteArray h = play_file_header(KIND_ITEM, LETTER_GLYPH, 'B');
    // Only a timer carries its target moment: the year big-endian at 16, then month to second at
    // one byte each from 18. The time offset at 23 to 25 is written for every region type.
    if (r.type == REGION_TIMER) {
        putBe16(h, 16, r.target.year);
        const u16 parts[5] = {r.target.month, r.target.day, r.target.hour, r.target.minute, r.target.second};
        // Each part keeps only its low byte.
        for (int i = 0; i < 5; ++i) h[18 + i] = char(parts[i] & 0xFF);
        h[26] = char(r.show_flags[0]);  // Show_Info
    }
    h[23] = char(r.Diff.sign);
    h[24] = char(r.Diff.hours);
    h[25] = char(r.Diff.minutes);
    return h;
}

}  // namespace

std::uint8_t glyph_item_kind(const window_struct& r) {
    switch (r.type) {
    case REGION_TIME:
        return 1;
    case REGION_TIMER:
        return 0x82;
    case REGION_SENSOR:  // "shown" is the 1 bit of Show_Temp, Show_Humi, Show_Noise
        // Each shown value adds its bit, so temperature and noise shown give 4 | 0x10 = 0x14.
        return std::uint8_t(((r.show_flags[0] & 1) ? 4 : 0) | ((r.show_flags[1] & 1) ? 8 : 0) |
                            ((r.show_flags[2] & 1) ? 0x10 : 0));
    case REGION_WEATHER:
        return 0x20;
    default:
        return 0;
    }
}

QString too_many_lines_message(const QString& region, int lines) {
    static constexpr message_text too_many{"TemplateTooManyLines",
                                           "[ %1 ]: the template has %2 lines, more than %3; please use fewer lines!",
                                           u"[ %1 ] 的模板有 %2 行,超过 %3 行,请减少行数!"};
    return language_text_or(too_many).arg(region, QString::number(lines), QString::number(kMaxTemplateLines));
}

std::optional<QByteArray> glyph_item_bytes(const window_struct& r, const glyph_sources& sources, QString* refusal) {
    const field_value_table& values = sources.values ? *sources.values : shared_field_values();
    const glyph_rasteriser& raster = sources.raster ? *sources.raster : font_rasteriser();
    const bool weather = r.type == REGION_WEATHER;
    const icon_list* icons =
        weather ? (sources.icons ? sources.icons : &weather_icons_for(r.style_bytes[0] /* Icon_Size */)) : nullptr;
    const QString name = r.Panel_Name.str();

    const QStringList glyph_texts = text_lines(r.Custom_Str.str());
    const template_layout layout = parse_template(r.Custom_Com.str());
    const int L = int(layout.lines.size());
    // This is checked before any glyph is drawn, because L is written into a single byte below.
    if (L > kMaxTemplateLines) {
        if (refusal) *refusal = too_many_lines_message(name, L);
        return std::nullopt;
    }
    const int n_text = int(glyph_texts.size());
    const int n_icons = icons ? int(icons->icons.size()) : 0;
    const int N = n_text + n_icons;
    const int rotation = r.text_rotation < 4 ? r.text_rotation : 0;
    const bool turned = rotation == 1 || rotation == 3;
    const gfx::LogFont font = region_font(r);
    const int cw = r.content_rect.width, ch = r.content_rect.height;

    // Glyph bitmaps first: a glyph that cannot be described refuses the item.
    std::vector<glyph_bitmap> glyphs;
    glyphs.reserve(std::size_t(N));
    for (int i = 0; i < n_text; ++i) {
        // The first refused text glyph ends the item, and refusal already holds its message.
        auto g = text_glyph(raster, font, rotation, i, glyph_texts[i], name, refusal);
        if (!g) return std::nullopt;
        glyphs.push_back(std::move(*g));
    }
    for (int i = 0; i < n_icons; ++i)
        glyphs.push_back({n_text + i, icons->width, icons->height, red_plane(icons->icons[std::size_t(i)])});

    // T and B follow from the parsed layout: two lines with 3 and 2 tokens give T = 144 + 32 + 20
    // = 196, and five glyphs then give B = 196 + 96 = 292.
    const std::uint32_t T = std::uint32_t(144 + 16 * L + 4 * layout.token_count);
    const std::uint32_t B = T + glyph_table_size(glyphs.size());

    ByteWriter w;
    w.raw(glyph_header(r));
    // A weather item names its county; every other region names its panel.
    w.raw(utf16NameField(weather ? r.County.str() : name));
    w.be16(unsigned(cw));
    w.be16(unsigned(ch));
    w.be16(unsigned(N));
    w.u8(r.Action);
    w.u8(0);
    w.u8(unsigned(L));
    w.u8(r.Font_Para);
    w.u8(glyph_item_kind(r));
    w.zeros(5);
    w.be32(T);
    w.be32(B);
    w.zeros(8);

    // The slot height passed to template_gap is the taller of the font's cell and the icons,
    // because a line may hold either.
    int lh = raster.extent(font, QStringLiteral("高度")).height();
    if (icons) lh = std::max(lh, icons->height);
    const int gap = template_gap(L, lh, ch);
    const int text_step = raster.extent(font, QStringLiteral("h")).height();
    int y = gap;
    for (const auto& words : layout.lines) {
        const template_line_text line =
            measure_template_line(words, values, glyph_texts, n_icons, icons ? icons->width : 0);
        const QSize m = raster.extent(font, line.text);
        // With a quarter-turned font the text runs along the cell's height, so that height is its
        // width on the display; the line's icon widths are added to it.
        const int lw = (turned ? m.height() : m.width()) + line.icon_width;
        put_line(w, aligned_x(r.Font_Para, lw, cw), y, words);
        // A line that holds an icon moves down by the icon height, any other line by the height of
        // "h", plus the gap each time.
        y += (line.icon_width ? icons->height : text_step) + gap;
    }
    w.zeros(16);
    put_glyph_section(w, glyphs, B);
    return w.bytes();
}

}  // namespace render

bool write_glyph_item(window_struct& region, QByteArray& out) {
    QString refusal;
    // Empty sources fall back to the shared value table, the machine's fonts and the icons chosen
    // by Icon_Size.
    auto bytes = render::glyph_item_bytes(region, {}, &refusal);
    if (!bytes) {
        render::show_message(refusal);
        return false;
    }
    // out is assigned only when the item was built.
    out = std::move(*bytes);
    return true;
}
