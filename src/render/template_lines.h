#pragma once
// How the lines of a clock-like template are measured and placed on a
// content area, as the glyph item lays them out and the preview draws them:
// the glyph a token shows with the current field values, the text and icon
// width of a line, the gap between lines and a line's x by its alignment.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace render {

struct field_value_table;

// The glyph a D token (field value + offset) or an S token (its index)
// shows; -1 for colour and ignored tokens.
int glyph_of_token(std::uint32_t word, const field_value_table& values);

// What one line shows: the texts of its glyphs below the glyph count, and
// the width of one icon when a D glyph falls on one of the `icon_count`
// icons that follow the glyphs (the last such token decides; widths do not
// add).
struct template_line_text {
    QString text;
    int icon_width = 0;
};
template_line_text measure_template_line(const std::vector<std::uint32_t>& words, const field_value_table& values,
                                         const QStringList& glyphs, int icon_count, int icon_width);

// The space above, between and below `lines` lines of height `line_height`
// in `height` rows: 0 when they do not fit.
int template_gap(int lines, int line_height, int height);

// A line's x by the alignment bits (0x80 left, else 0x40 centre, else
// right); 0 when the line is as wide as the area or wider.
int aligned_x(std::uint8_t align, int line_width, int width);

}  // namespace render
