#pragma once
// The dial item ('D') of a dial region: two ready face planes (hour marks,
// minute dots), three tables of 60 points round the centre on which the
// controller draws the hands, the colour codes and widths it draws them
// with, and the text lines in the glyph format.
//
// Angles use the rounded constants 0.017453292, 1.5707963 and 3.1415926; the
// angle is held in double precision, the products and sums in extended
// precision (long double), then truncated toward zero. A point within
// rounding distance below a whole number (table 1 point 15 of a 64 x 64
// dial, 47.999999999999997) so truncates one lower than a double-precision
// computation would. Colour bytes index the screen's palette row through the
// bounded lookup (a byte above 6 is black). A glyph wider or higher than
// 65535 pixels refuses the item with a message; buffers are sized from the
// face and each glyph.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

#include "model/Struct.h"

namespace render {

class glyph_rasteriser;

struct dial_point {
    int x = 0, y = 0;
    bool operator==(const dial_point&) const = default;
};

// The end of a hand at `angle` degrees (0 straight up, clockwise) on a w x h
// face, whose length is the half size less w / k and h / k (k 4 hour, 5
// minute, 7 second hand).
dial_point dial_hand_end(int w, int h, int angle, int k);
// Point i (0 to 59) of hand table 1, 2 or 3 of a w x h face; point 0 straight
// up, clockwise.
std::array<dial_point, 60> dial_point_table(int w, int h, int table);
// Face position k (0 to 59): 0 at the bottom, 15 at the right, 30 at the top.
dial_point dial_face_position(int w, int h, int k);

// Line positions of the dial's text section.
int dial_text_line_y(const window_struct& region, int content_height, int line_height, int line);

// The whole item; nullopt with *refusal set when a glyph cannot be described.
// `screen_color` picks the palette row; `raster` null: the machine's fonts.
std::optional<QByteArray> dial_item_bytes(const window_struct& region, u8 screen_color, const glyph_rasteriser* raster,
                                          QString* refusal);

}  // namespace render

// The region's dial item drawn with the machine's fonts, into `out`. False
// (out left empty) after telling the operator why.
bool write_dial_item(window_struct& region, u8 screen_color, QByteArray& out);
