#include "frame_style.h"

#include "model/Struct.h"
#include "model/borders/borders.h"

frame_style build_frame_style(const screen_struct* screen, int kind, int item, int colour,
                              std::uint32_t (&pattern)[8][64]) {
    const bool two = kind == 2;
    const std::uint8_t code = color_to_code(palette_colour(screen, colour));
    const borders::Rebuilt r = borders::build_frame_pattern(two ? 2 : 1, item, code, pattern);
    frame_style out;
    out.mode = two ? 2 : 1;
    out.style = std::uint8_t(item);
    out.width = std::uint8_t(r.width);
    return out;
}
