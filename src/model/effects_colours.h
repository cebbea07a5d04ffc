#pragma once
// The effect-name table, the screen palettes, the colour codes of the
// controller and the three-byte packing of dates and times. Colours are
// Windows colour values (red in the low byte); a palette position outside the
// row or an unknown code falls back to the values stated below.
#include "records.h"

#include "platform/colour.h"

// Colours of the message log.
constexpr plat::WinColor LOG_RED = 0x0000FF;   // refusals
constexpr plat::WinColor LOG_BLUE = 0xFF0000;  // notices
constexpr plat::WinColor LOG_YELLOW = 0x00FFFF;

// Effect numbers beyond the table.
constexpr i32 EFFECT_CONTINUOUS_MOVE = 30;
constexpr i32 EFFECT_STATIC = 31;
constexpr i32 EFFECT_RANDOM = 255;

extern tj_name_struct tj_name;  // the effect-name table

void fill_tj_name();
// Name of effect 0..29 in table order, empty otherwise.
QString effect_name(int number);

// Colours offered per screen colour mode; colour bytes of borders and regions
// store a position in the row of the screen's mode.
extern const plat::WinColor screen_palette[3][7];
inline const auto& colour_mode_palette = screen_palette;
// screen_palette[Screen_Color % 3][position], 0 for a position outside 0..6.
plat::WinColor palette_colour(const screen_struct* screen, int position);
// The same lookup by the screen's colour mode (Screen_Color).
plat::WinColor palette_colour(u8 screen_color, int position);

// Colour code 1..7 of a colour (1, red, for one outside the table) and back
// (red for a code outside 1..7).
u8 color_to_code(u32 colour);
u32 code_to_color(u8 code);
// The colour code of a border's colour position on the screen's palette row.
u8 border_colour_code(const screen_struct* screen, int position);
// a * 65536 + b * 256 + c, and the three parts back.
u32 pack_three_bytes(u16 a, u16 b, u16 c);
int unpack_three_bytes(u32 v, u16* a, u16* b, u16* c);
