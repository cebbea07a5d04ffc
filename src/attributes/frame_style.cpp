/*
 * Turns a chosen border kind and style item into border fields. build_frame_style asks the border
 * tables for pattern rows in the border's colour code and reports mode, style and width. The two
 * apply_frame_style overloads route that result into the program's or the region's own field
 * names.
 */
#include "frame_style.h"

#include "model/Struct.h"
#include "model/borders/borders.h"

frame_style build_frame_style(const screen_struct* screen, int kind, int item, int colour,
                              std::uint32_t (&pattern)[8][64]) {
    // Only kind 2 gives mode 2; kind 0, 1 or any other value builds a single-colour (mode 1)
    // pattern.
    const bool two = kind == 2;
    const borders::Rebuilt r =
        borders::build_frame_pattern(two ? 2 : 1, item, border_colour_code(screen, colour), pattern);
    frame_style out;
    out.mode = two ? 2 : 1;
    out.style = std::uint8_t(item);
    // The width is taken from what the border table reports for the item, not computed here.
    out.width = std::uint8_t(r.width);
    return out;
}

namespace {
// Shared by both overloads, so mode, style and width are always written together from one built
// style.
void store_frame_style(const frame_style& f, std::uint8_t& mode, std::uint8_t& style, std::uint8_t& width) {
    mode = f.mode;
    style = f.style;
    width = f.width;
}
}  // namespace

void apply_frame_style(const screen_struct* screen, program_struct& p, int kind, int item) {
    store_frame_style(build_frame_style(screen, kind, item, p.Frame_Color, p.frame_pattern), p.Frame_Mode,
                      p.Frame_Style, p.Frame_Width);
}

void apply_frame_style(const screen_struct* screen, window_struct& w, int kind, int item) {
    store_frame_style(build_frame_style(screen, kind, item, w.Panel_Frame_Color, w.frame_pattern), w.Panel_Frame_Mode,
                      w.Panel_Frame_Style, w.Panel_Frame);
}
