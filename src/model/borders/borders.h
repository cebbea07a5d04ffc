#pragma once
// The border-pattern tables: 31 single-colour and 36 multi-colour pictures of
// 64 x 8 pixels, each with the border width (1 to 8 rows) that it draws. The
// attribute panel offers them, the project reader rebuilds a border's
// frame_pattern from them and the renderer draws with the copies.
//
// Colours are Windows colour values (red in the low byte). A picture uses its
// top `width` rows; the rows below are black. Single-colour pictures are red
// on black; multi-colour pictures use red, green and yellow on black.
#include <QImage>
#include <QString>
#include <cstdint>

namespace borders {

enum class Kind { Single, Multi };

constexpr int kSingleCount = 31;
constexpr int kMultiCount = 36;
constexpr int kColumns = 64;
constexpr int kRows = 8;

using Pattern = std::uint32_t[kRows][kColumns];

// Entries in the table of a kind (31 or 36).
int count(Kind kind);

// Width in pixels of an entry (1 to 8); index is taken modulo the count.
int width(Kind kind, int index);

// The width as the decimal text that the style lists show.
QString width_text(Kind kind, int index);

// One pixel of an entry as a Windows colour value; index modulo the count,
// x and y outside the picture give black.
std::uint32_t pixel(Kind kind, int index, int x, int y);

// The picture as a 64 x 8 RGB32 image (for lists and previews).
QImage picture(Kind kind, int index);

// The table of a border kind as stored in Frame_Mode / Panel_Frame_Mode:
// 2 is the multi-colour table, every other value the single-colour one.
Kind kind_of_mode(int frame_mode);

struct Rebuilt {
    int index = 0;  // the style taken modulo the table's count
    int width = 1;  // rows rebuilt, 1 to 8
};

// Rebuilds the top `width` rows of a border's frame_pattern from its kind
// (Frame_Mode), style and colour code (1 red, 2 green, 4 blue bits): with the
// single-colour table each pixel's red level goes into every plane the colour
// code names; with the multi-colour table red and green are kept and blue is
// dropped. Rows from `width` on are left as they are.
Rebuilt build_frame_pattern(int frame_mode, int style, std::uint8_t colour_code, Pattern& pattern);

}  // namespace borders
