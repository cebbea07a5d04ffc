/*
 * Turns template tokens into a line's shown text and places lines. glyph_of_token gives the glyph
 * index that both measure_template_line and the preview's line painter use. template_gap and
 * aligned_x then position the measured lines.
 */
#include "render/template_lines.h"

#include "render/field_values.h"
#include "render/glyph_template.h"

namespace render {

int glyph_of_token(std::uint32_t word, const field_value_table& values) {
    switch (kind_of(word)) {
    case token_kind::fixed_glyph:
        return token_glyph(word);
    case token_kind::data_glyph:
        // A data glyph adds the field's current value to the token's base glyph: base 10 with
        // value 3 shows glyph 13.
        return values.value(token_group(word), token_field(word)) + token_glyph(word);
    default:
        return -1;
    }
}

template_line_text measure_template_line(const std::vector<std::uint32_t>& words, const field_value_table& values,
                                         const QStringList& glyphs, int icon_count, int icon_width) {
    template_line_text line;
    const int n = int(glyphs.size());
    for (std::uint32_t word : words) {
        const int glyph = glyph_of_token(word, values);
        if (glyph < 0) continue;
        if (glyph < n)
            line.text += glyphs[glyph];
        else if (kind_of(word) == token_kind::data_glyph && glyph < n + icon_count)
            line.icon_width = icon_width;
    }
    return line;
}

int template_gap(int lines, int line_height, int height) {
    // Example: 3 lines of 20 in 100 rows leave 40, which makes 4 gaps of 10. Integer division
    // drops any remainder.
    return lines * line_height >= height ? 0 : (height - lines * line_height) / (lines + 1);
}

int aligned_x(std::uint8_t align, int line_width, int width) {
    if (align & 0x80) return 0;
    if (line_width >= width) return 0;
    return (align & 0x40) ? (width - line_width) / 2 : width - line_width;
}

}  // namespace render
