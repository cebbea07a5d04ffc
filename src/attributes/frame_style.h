#pragma once
// A border style chosen in the panel, turned into the border's fields: the
// pattern rows come from the model's border tables, coloured by the border's
// colour position on the screen's palette row (single-colour) or keeping red
// and green (two-colour). No widgets.
#include <cstdint>

struct program_struct;
struct screen_struct;
struct window_struct;

struct frame_style {
    std::uint8_t mode = 1;   // 1 single-colour, 2 two-colour
    std::uint8_t style = 0;  // the item index
    std::uint8_t width = 1;  // 1 to 8
};

// Builds the top `width` rows of `pattern` for style item `item` of kind
// `kind` (2 two-colour, anything else single-colour) and colour position
// `colour` on the screen's palette; rows below the width stay as they were.
frame_style build_frame_style(const screen_struct* screen, int kind, int item, int colour,
                              std::uint32_t (&pattern)[8][64]);

// The same in the border's own colour, stored into the program's border
// (Frame_Mode, Frame_Style, Frame_Width, frame_pattern) or the region's
// (Panel_Frame_Mode, Panel_Frame_Style, Panel_Frame, frame_pattern).
void apply_frame_style(const screen_struct* screen, program_struct& program, int kind, int item);
void apply_frame_style(const screen_struct* screen, window_struct& region, int kind, int item);
