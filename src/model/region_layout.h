#pragma once
// Arranging the regions of a program inside the canvas's content area:
// aligning one against its neighbours, maximising and stretching it, fitting
// every region into a content area that shrank, and the geometry fields'
// limits against the screen. Pure functions on rectangles (pixels, relative to
// the content area); the caller writes the results into the regions and moves
// their panels.
#include <vector>

#include "Struct.h"

struct region_rect {
    i32 left = 0, top = 0, width = 0, height = 0;
    i32 right() const { return left + width; }
    i32 bottom() const { return top + height; }
    bool operator==(const region_rect&) const = default;
};

region_rect rect_of(const window_struct* region);
// The rectangles of a program's regions other than `except`, in list order.
std::vector<region_rect> other_region_rects(const program_struct* program, const window_struct* except);

// Moving a region until it touches the nearest neighbour on one side, or the
// content area's edge; the result is the new left (left, right) or top (up,
// down).
enum class align_side { left, right, up, down };
i32 align_position(const region_rect& c, const std::vector<region_rect>& others, align_side side, i32 area_width,
                   i32 area_height);

// Stretch bits: 0x01..0x08 grow left, right, up, down to the nearest
// neighbour that overlaps the region on the other axis; 0x10..0x80 the same
// to the nearest edge of any neighbour. A shrink never leaves a side of 10 or
// less. Bits are applied in the order 0x01, 0x10, 0x02, 0x20, 0x04, 0x40,
// 0x08, 0x80.
constexpr unsigned kStretchAll = 0x0F;  // maximising at the current position
region_rect stretch_region_rect(region_rect c, const std::vector<region_rect>& others, unsigned mask, i32 area_width,
                                i32 area_height);

// Pulls a region back into a content area of the given size, each axis on its
// own: moved when there is room, shrunk otherwise; a region that starts at or
// beyond the far edge becomes 16 wide (8 high; the whole area when it is
// smaller) against that edge. Afterwards the region ends within the area.
// True when the rectangle changed.
bool fit_region_rect(region_rect& r, i32 area_width, i32 area_height);

// A program's content area: the screen less the program border on every
// side while the border is on (nothing below 0).
struct area_size {
    i32 width = 0, height = 0;
    bool operator==(const area_size&) const = default;
};
area_size program_area(const program_struct* program, const control_card_struct& card);

// Every region of the program fitted by fit_region_rect into an area of that
// size (its content area, program_area, or the canvas's); the regions that
// changed, in list order. After the border was switched on or widened the
// regions lie where the play files put them.
std::vector<window_struct*> fit_program_regions(program_struct& program, area_size area);

// After the screen's size changed: fit_program_regions for every program of
// the play list, so that no program keeps a region outside the new screen.
// True when a region changed; the caller lays the programs out again.
bool fit_screen_regions(play_list_struct& list);

// The geometry spins' rule: a value that would put the region past the right
// or bottom edge of its program's content area becomes the largest that
// keeps it inside.
enum class geometry_field { x, y, width, height };
i32 limit_geometry_value(geometry_field field, i32 value, const window_struct* region, area_size area);
// Stores the value into the field's Panel_* member.
void store_geometry_value(window_struct* region, geometry_field field, i32 value);
