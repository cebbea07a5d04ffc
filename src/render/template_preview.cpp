// The clock-like content of the preview: template lines with live values
// (and a weather region's icons), and the dial face with its text, ticks and
// hands.
#include "render/dial_item.h"
#include "render/field_values.h"
#include "render/glyph_template.h"
#include "render/preview_content.h"
#include "render/template_lines.h"
#include "render/weather_icons.h"

namespace render {

namespace {

constexpr plat::WinColor kRed = 0x0000FF;

gfx::LogFont region_font(const window_struct& r) {
    gfx::LogFont f;
    f.name = r.Font_Name.str();
    f.size = r.Font_Size;
    // Lines start red. Control and field tokens change this colour as a line is drawn.
    f.color = kRed;
    return f;
}

// Draws one template line from x on: glyph texts, icons (when given) and
// colour changes, which stay in force for what follows.
class line_painter {
public:
    line_painter(gfx::Canvas& canvas, const field_value_table& values, const QStringList& glyphs,
                 const icon_list* icons)
        : canvas_(canvas), values_(values), glyphs_(glyphs), icons_(icons) {}

    // x advances by each glyph's drawn width or by the icon list's width, so tokens run left to
    // right from the given x on one y.
    void draw(const std::vector<std::uint32_t>& words, int x, int y) {
        const int n = int(glyphs_.size());
        for (std::uint32_t word : words) {
            const token_kind k = kind_of(word);
            // Colour tokens draw nothing. A control token takes its colour from its own code, a
            // field token from the field's current value. Because canvas_ is shared, the colour
            // also carries into the following lines.
            if (k == token_kind::control) {
                canvas_.font.color = code_to_color(u8(token_colour_code(word)));
                continue;
            }
            if (k == token_kind::field) {
                canvas_.font.color = code_to_color(values_.value(token_group(word), token_field(word)));
                continue;
            }
            const int glyph = glyph_of_token(word, values_);
            if (glyph < 0) continue;
            if (glyph < n) {
                canvas_.textOut(x, y, glyphs_[glyph]);
                x += canvas_.textWidth(glyphs_[glyph]);
            } else if (icons_ && k == token_kind::data_glyph && glyph - n < int(icons_->icons.size())) {
                canvas_.draw(x, y, red_only(icons_->icons[std::size_t(glyph - n)]));
                x += icons_->width;
            }
        }
    }

private:
    // The screens show an icon's red alone.
    static QImage red_only(const QImage& icon) {
        // RGB888 stores each pixel as three bytes R, G, B, so zeroing bytes 1 and 2 clears green
        // and blue and keeps red.
        QImage red = icon.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < red.height(); ++y) {
            uchar* px = red.scanLine(y);
            for (int x = 0; x < red.width(); ++x) px[3 * x + 1] = px[3 * x + 2] = 0;
        }
        return red;
    }

    // Held by reference: the painter must not outlive the canvas, values or glyph list it was
    // built with.
    gfx::Canvas& canvas_;
    const field_value_table& values_;
    const QStringList& glyphs_;
    const icon_list* icons_;
};

}  // namespace

// Returns nothing for a template without lines, leaving the target untouched. Otherwise the lines
// are spaced evenly down the target and each is placed by its alignment.
preview_outcome preview_template(preview_context& c) {
    const window_struct& r = c.region;
    const template_layout layout = parse_template(r.Custom_Com.str());
    const int N = int(layout.lines.size());
    if (N == 0) return preview_outcome::nothing;
    const QStringList glyphs = text_lines(r.Custom_Str.str());
    const int W = c.target.width(), H = c.target.height();

    gfx::Canvas canvas(c.target);
    canvas.font = region_font(r);
    canvas.brush = gfx::Brush{0, gfx::BrushStyle::Solid};
    const bool weather = r.type == REGION_WEATHER;
    // Measurement below uses this list for every weather region, whatever Icon_Show says; the
    // painter gets it only when Icon_Show is 1.
    const icon_list* icons = weather ? &weather_icons_for(r.style_bytes[0] /* Icon_Size */) : nullptr;
    const bool icons_on = weather && r.show_flags[1] == 1;  // Icon_Show
    // This height only sizes the gap: with icons shown it grows to the icon height, so a 16-row
    // font with 30-row icons is spaced as 30. The per-line advance below uses other heights.
    int lh = canvas.textHeight(QStringLiteral("高度"));
    if (icons_on) lh = std::max(lh, icons->height);
    const int gap = template_gap(N, lh, H);
    // Bit 6 of the first display flag puts every line at the left edge.
    const bool at_left = r.show_flags[0] & 0x40;

    line_painter painter(canvas, c.values, glyphs, icons_on ? icons : nullptr);
    int y = gap;
    for (const auto& words : layout.lines) {
        const template_line_text line = measure_template_line(
            words, c.values, glyphs, icons ? int(icons->icons.size()) : 0, icons ? icons->width : 0);
        // One icon width at most is added, since measure_template_line keeps a single icon width
        // per line.
        const int lw = canvas.textWidth(line.text) + line.icon_width;
        painter.draw(words, at_left ? 0 : aligned_x(r.Font_Para, lw, W), y);
        // A line with an icon advances by the icon height, any other by the height of "h", and
        // each is followed by one gap.
        y += gap + (line.icon_width ? icons->height : canvas.textHeight(QStringLiteral("h")));
    }
    return preview_outcome::drawn;
}

namespace {

// Hour numerals from face position 0 (the bottom) on, every fifth position.
constexpr int kNumerals[12] = {6, 5, 4, 3, 2, 1, 12, 11, 10, 9, 8, 7};

// Visits all 60 face positions. Minute positions become single pixels only when d[12] is 1. Every
// fifth position becomes a filled dot of radius d[11] for type 0, or a numeral for type 1; other
// types leave hour positions empty.
void dial_ticks(gfx::Canvas& canvas, const window_struct& r, u8 screen_color) {
    const u8* d = r.dial_settings;
    const plat::WinColor hour = palette_colour(screen_color, d[1]);
    const plat::WinColor minute = palette_colour(screen_color, d[2]);
    const int type = d[8], s = d[11];
    const int W = canvas.bitmap().width(), H = canvas.bitmap().height();
    for (int i = 0; i < 60; ++i) {
        const dial_point p = dial_face_position(W, H, i);
        if (i % 5 != 0) {
            if (d[12] == 1) canvas.setPixel(p.x, p.y, minute);
            continue;
        }
        if (type == 0) {
            canvas.pen = gfx::Pen{hour, 1, gfx::PenStyle::Solid};
            canvas.brush = gfx::Brush{hour, gfx::BrushStyle::Solid};
            canvas.ellipse(p.x - s, p.y - s, p.x + s, p.y + s);
        } else if (type == 1) {
            // Position 25 gives kNumerals[5] = 1. The number is centred on the position by its
            // text extent.
            const QString text = QString::number(kNumerals[i / 5]);
            canvas.font.color = hour;
            canvas.brush.style = gfx::BrushStyle::Clear;
            const QSize e = canvas.textExtent(text);
            canvas.textOut(p.x - e.width() / 2, p.y - e.height() / 2, text);
        }
    }
}

void dial_hands(gfx::Canvas& canvas, const window_struct& r, u8 screen_color, const calendar_time& t) {
    const u8* d = r.dial_settings;
    // Angles are in degrees and each hand creeps with the smaller unit. At 3:30:30 the second hand
    // is at 180, the minute hand at 3 + 180 = 183, and the hour hand at 90 + 183 / 12 = 105.
    const int second = t.second * 6;
    const int minute = second / 60 + t.minute * 6;
    const int hour = (t.hour % 12) * 30 + minute / 12;
    const struct {
        int angle, k, colour, width;
    } hands[3] = {{second, 7, d[5], d[15]}, {minute, 5, d[4], d[14]}, {hour, 4, d[3], d[13]}};
    const int W = canvas.bitmap().width(), H = canvas.bitmap().height();
    for (const auto& hand : hands) {
        // A width of 0 or less hides that hand.
        if (hand.width <= 0) continue;
        canvas.pen = gfx::Pen{palette_colour(screen_color, hand.colour), hand.width, gfx::PenStyle::Solid};
        const dial_point end = dial_hand_end(W, H, hand.angle, hand.k);
        canvas.moveTo(W / 2, H / 2);
        canvas.lineTo(end.x, end.y);
    }
}

}  // namespace

// Template lines are drawn first, then ticks and hands over them. Each line moves down one text
// height from where it starts.
preview_outcome preview_dial(preview_context& c) {
    const window_struct& r = c.region;
    const int W = c.target.width(), H = c.target.height();
    gfx::Canvas canvas(c.target);
    canvas.font = region_font(r);
    canvas.brush = gfx::Brush{0, gfx::BrushStyle::Solid};

    const template_layout layout = parse_template(r.Custom_Com.str());
    const QStringList glyphs = text_lines(r.Custom_Str.str());
    const int lh = canvas.textHeight(QStringLiteral("h"));
    const bool text_shown = r.show_flags[0] > 0;                            // Text_Show
    const bool date_and_week = r.show_flags[1] > 0 && r.show_flags[2] > 0;  // Date_Show, Week_Show
    // Example: with H 140 and lh 16, y0 is 100, or 92 when both date and week show.
    const int y0 = (H / 7) * 5 - (date_and_week ? lh / 2 : 0);
    line_painter painter(canvas, c.values, glyphs, nullptr);
    int y = y0;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        if (i == 0) y = text_shown ? H / 6 : y0;
        if (i == 1 && text_shown) y = y0;
        // No icons on a dial, so only glyph texts set the line width.
        const template_line_text line = measure_template_line(layout.lines[i], c.values, glyphs, 0, 0);
        painter.draw(layout.lines[i], aligned_x(r.Font_Para, canvas.textWidth(line.text), W), y);
        y += lh;
    }

    dial_ticks(canvas, r, c.screen_color);
    dial_hands(canvas, r, c.screen_color, shifted_by_diff(calendar_of(c.now), r));
    return preview_outcome::drawn;
}

}  // namespace render
