#pragma once
// The template language of clock-like regions. A template is text whose
// bracketed tokens name what a display line shows; text outside brackets is
// ignored and every line of the template is a line of the display:
//
//   [Sn]      fixed glyph n of the glyph list   0x80000000 + n             n 0..65535
//   [Dg_f_n]  glyph n + value of field f of g   f << 24 | g << 16 | n      g 0..127, f 0..7, n 0..65535
//   [Cn]      control token n (a colour code)   0xC0000000 + n             n 0..7
//   [Eg_f]    field token (colour from a field) 0xD0000000 | f << 24 | g << 16
//
// Numbers are plain decimal (an optional sign, then digits); any other text,
// another letter (upper case only), a missing "_" or a number out of range
// makes the token bad. A word's kind is read back from its top bits.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace render {

enum class token_kind {
    data_glyph,   // top bit clear
    fixed_glyph,  // top bits 10
    control,      // top bits 110, bit 28 clear
    field,        // top bits 110, bit 28 set
    ignored,      // top bits 111
};

token_kind kind_of(std::uint32_t word);
inline int token_glyph(std::uint32_t word) { return int(word & 0xFFFF); }  // D and S tokens
inline int token_group(std::uint32_t word) { return int((word >> 16) & 0xFF); }
inline int token_field(std::uint32_t word) { return int((word >> 24) & 0x0F); }
inline int token_colour_code(std::uint32_t word) { return int(word & 7); }  // C tokens

// Takes the next token off the front of `text`:
// - 0 when the text holds no "[" or no "]" (nothing is taken);
// - -1 when the next bracketed text is no good token (it is taken all the
//   same; an unclosed "[" takes the rest of the text);
// - otherwise one more than the number of stray "]" dropped before the token,
//   with `word` set and the text left after the token's "]".
int parse_template_token(QString& text, std::uint32_t& word);

// The good tokens of one line, in order.
std::vector<std::uint32_t> line_tokens(const QString& line);

// Lines of a template or glyph list: split at CR, LF or CR LF; a final line
// ending adds no empty line, and empty text has no line.
QStringList text_lines(const QString& text);

// A template cut into lines and each line into its good tokens. The token
// count is the sum over the lines: the offsets of the item must agree with the
// words that are written, even for a bracket that spans a line break.
struct template_layout {
    std::vector<std::vector<std::uint32_t>> lines;
    int token_count = 0;
};
template_layout parse_template(const QString& text);

}  // namespace render
