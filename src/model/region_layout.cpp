/*
 * Copies region positions out of the Panel_* fields into region_rect values, works out new
 * positions and rectangles for one region against the others, and writes results back only where
 * the fitting functions are given the regions themselves. align_position and stretch_region_rect
 * both take the others from other_region_rects and return a value the caller stores.
 * fit_region_rect is the core of fitting: fit_program_regions applies it to one program, and
 * fit_screen_regions applies it to every program with program_area. Every list walk stops at the
 * stored count or at a null next pointer, whichever comes first. limit_geometry_value and
 * store_geometry_value together clamp and then store one edited field.
 */
#include "region_layout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

region_rect rect_of(const window_struct* w) { return {w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height}; }

std::vector<region_rect> other_region_rects(const program_struct* program, const window_struct* except) {
    std::vector<region_rect> out;
    const window_struct* w = program ? program->first_region : nullptr;
    // A null program leaves w null, so the count is never read and the result is empty.
    for (i32 i = 0; w && i < program->region_count; ++i, w = w->next)
        if (w != except) out.push_back(rect_of(w));
    return out;
}

namespace {

// Touching counts for aligning, not for maximising.
bool overlaps_rows(const region_rect& r, const region_rect& c, bool touching) {
    // With touching, rows that only share an edge count: r covering 0..10 and c covering 10..20
    // gives 10 >= 10, true; without touching, 10 > 10 is false.
    return touching ? (r.bottom() >= c.top && r.top <= c.bottom()) : (r.bottom() > c.top && r.top < c.bottom());
}
bool overlaps_columns(const region_rect& r, const region_rect& c, bool touching) {
    return touching ? (r.right() >= c.left && r.left <= c.right()) : (r.right() > c.left && r.left < c.right());
}

// Moves the near edge (left or top) to `limit`: grows when the limit lies
// outside, shrinks when a neighbour reaches in and more than 10 stays.
void move_near_edge(i32& pos, i32& size, i32 limit) {
    // Worked example: pos 50, size 40. Limit 30 grows it to pos 30, size 60. Limit 70 shrinks it
    // to pos 70, size 20. Limit 80 would leave 10, so nothing changes.
    if (limit <= pos) {
        size += pos - limit;
        pos = limit;
    } else if (size - (limit - pos) > 10) {
        size -= limit - pos;
        pos = limit;
    }
}

// Moves the far edge (right or bottom) to `limit` under the same rule.
void move_far_edge(i32 pos, i32& size, i32 limit) {
    // Grows when the limit is at or past the far edge. Otherwise it shrinks only to a size of 11
    // or more: pos 50 with limit 61 gives size 11, while limit 60 keeps the old size.
    if (limit >= pos + size || limit - pos >= 11) size = limit - pos;
}

// Member pointers let one stretch_step serve both axes; kColumns and kRows are told apart by
// comparing their pos member.
struct axis {
    i32 region_rect::*pos;
    i32 region_rect::*size;
};
constexpr axis kColumns{&region_rect::left, &region_rect::width};
constexpr axis kRows{&region_rect::top, &region_rect::height};

i32 far_of(const region_rect& r, axis a) { return r.*a.pos + r.*a.size; }

// One stretch step; `any_edge` takes every neighbour edge, else only the
// neighbours overlapping on the other axis.
void stretch_step(region_rect& c, const std::vector<region_rect>& others, axis a, bool near, bool any_edge,
                  i32 area_extent) {
    const bool columns = a.pos == kColumns.pos;
    auto overlapping = [&](const region_rect& r) {
        return columns ? overlaps_rows(r, c, false) : overlaps_columns(r, c, false);
    };
    if (near) {
        // The near limit starts at the area's edge, 0. A neighbour overlapping on the other axis
        // whose far edge lies before c's far edge sets the limit, so one that reaches into c
        // shrinks it.
        i32 limit = 0;
        for (const region_rect& r : others) {
            if (any_edge) {
                for (i32 e : {r.*a.pos, far_of(r, a)})
                    if (e < c.*a.pos) limit = std::max(limit, e);
            } else if (overlapping(r) && far_of(r, a) < far_of(c, a)) {
                limit = std::max(limit, far_of(r, a));
            }
        }
        move_near_edge(c.*a.pos, c.*a.size, limit);
        return;
    }
    // The far limit starts at the area's extent. The nearest qualifying neighbour edge beyond c
    // replaces it; in the overlapping case the neighbour's near edge is the one used.
    i32 limit = area_extent;
    for (const region_rect& r : others) {
        if (any_edge) {
            for (i32 e : {r.*a.pos, far_of(r, a)})
                if (e > far_of(c, a)) limit = std::min(limit, e);
        } else if (overlapping(r) && (columns ? far_of(c, a) <= far_of(r, a) : far_of(c, a) < far_of(r, a))) {
            limit = std::min(limit, r.*a.pos);
        }
    }
    move_far_edge(c.*a.pos, c.*a.size, limit);
}

}  // namespace

i32 align_position(const region_rect& c, const std::vector<region_rect>& others, align_side side, i32 area_width,
                   i32 area_height) {
    switch (side) {
    case align_side::left: {
        // Left and up return the far edge of the nearest touching neighbour wholly before c, or 0.
        // Example: c.left 100 and a neighbour ending at 60 gives 60.
        i32 x = 0;
        for (const region_rect& r : others)
            if (overlaps_rows(r, c, true) && r.right() < c.left) x = std::max(x, r.right());
        return x;
    }
    case align_side::right: {
        // Right and down subtract c's own size from the nearest limit, so the result is a left or
        // top, not an edge.
        i32 r_edge = area_width;
        for (const region_rect& r : others)
            if (overlaps_rows(r, c, true) && c.right() < r.left) r_edge = std::min(r_edge, r.left);
        return r_edge - c.width;
    }
    case align_side::up: {
        i32 y = 0;
        for (const region_rect& r : others)
            if (overlaps_columns(r, c, true) && r.bottom() < c.top) y = std::max(y, r.bottom());
        return y;
    }
    case align_side::down: {
        i32 b = area_height;
        for (const region_rect& r : others)
            if (overlaps_columns(r, c, true) && c.bottom() < r.top) b = std::min(b, r.top);
        return b - c.height;
    }
    }
    return 0;
}

region_rect stretch_region_rect(region_rect c, const std::vector<region_rect>& others, unsigned mask, i32 area_width,
                                i32 area_height) {
    struct step {
        unsigned bit;
        axis a;
        bool near;
        bool any_edge;
    };
    // The table's order is the order the bits apply in. Each step sees the rectangle the previous
    // ones left, so the left edge moves before the right edge is stretched.
    static const step steps[] = {
        {0x01, kColumns, true, false}, {0x10, kColumns, true, true}, {0x02, kColumns, false, false},
        {0x20, kColumns, false, true}, {0x04, kRows, true, false},   {0x40, kRows, true, true},
        {0x08, kRows, false, false},   {0x80, kRows, false, true},
    };
    for (const step& s : steps)
        if (mask & s.bit)
            stretch_step(c, others, s.a, s.near, s.any_edge, s.a.pos == kColumns.pos ? area_width : area_height);
    return c;
}

bool fit_region_rect(region_rect& r, i32 area_width, i32 area_height) {
    const region_rect before = r;
    // In 64 bits: a project may hold any 32-bit position and size.
    auto fit = [](i32& pos, i32& size, i32 extent, i32 fallback) {
        // Worked examples with extent 100: pos 80, size 40 gives over 20, so pos becomes 60. Pos
        // 10, size 120 gives over 30, so size becomes 90. Pos 150, size 200 gives over 250, so the
        // fallback applies.
        extent = std::max(extent, 0);
        const std::int64_t over = std::int64_t(pos) + size - extent;
        if (over <= 0) return;
        if (pos >= over) {
            pos = i32(pos - over);
        } else if (size - over > 0) {
            size = i32(size - over);
        } else {
            // Nothing of the region is left inside: a small one against the
            // edge, never one that stays outside where no one can see it.
            size = std::min(fallback, extent);
            pos = extent - size;
        }
    };
    fit(r.left, r.width, area_width, 16);
    fit(r.top, r.height, area_height, 8);
    return !(r == before);
}

area_size program_area(const program_struct* p, const control_card_struct& card) {
    // The border is taken off both sides, and a null program has none: a screen 512 wide with
    // border 2 gives 508.
    const i32 b = p && p->Frame ? p->Frame_Width : 0;
    return {std::max(card.Screen_Width - 2 * b, 0), std::max(card.Screen_Height - 2 * b, 0)};
}

std::vector<window_struct*> fit_program_regions(program_struct& p, area_size area) {
    std::vector<window_struct*> changed;
    window_struct* w = p.first_region;
    for (i32 i = 0; w && i < p.region_count; ++i, w = w->next) {
        region_rect r = rect_of(w);
        // Regions that fit_region_rect leaves unchanged are neither written nor reported.
        if (!fit_region_rect(r, area.width, area.height)) continue;
        w->Panel_Left = r.left;
        w->Panel_Top = r.top;
        w->Panel_Width = r.width;
        w->Panel_Height = r.height;
        changed.push_back(w);
    }
    return changed;
}

bool fit_screen_regions(play_list_struct& list) {
    bool changed = false;
    program_struct* p = list.first_program;
    for (i32 k = 0; p && k < list.program_count; ++k, p = p->next)
        if (!fit_program_regions(*p, program_area(p, list.card)).empty()) changed = true;
    return changed;
}

i32 limit_geometry_value(geometry_field field, i32 value, const window_struct* w, area_size area) {
    // The far edge in 64 bits: the other field may hold any 32-bit number.
    auto limit = [value](i32 other, i32 extent) {
        // Example for the width field: left 400, value 200, area 512 gives 600 > 512, so the
        // result is 112. Sums are taken in 64 bits and clamped back into i32.
        if (std::int64_t(value) + other <= extent) return value;
        return i32(std::clamp<std::int64_t>(std::int64_t(extent) - other, INT32_MIN, INT32_MAX));
    };
    switch (field) {
    case geometry_field::x:
        return limit(w->Panel_Width, area.width);
    case geometry_field::y:
        return limit(w->Panel_Height, area.height);
    case geometry_field::width:
        return limit(w->Panel_Left, area.width);
    case geometry_field::height:
        return limit(w->Panel_Top, area.height);
    }
    return value;
}

void store_geometry_value(window_struct* w, geometry_field field, i32 value) {
    // The array is indexed by geometry_field, so its order must match x, y, width, height.
    static constexpr i32 window_struct::*fields[] = {&window_struct::Panel_Left, &window_struct::Panel_Top,
                                                     &window_struct::Panel_Width, &window_struct::Panel_Height};
    w->*fields[int(field)] = value;
}
