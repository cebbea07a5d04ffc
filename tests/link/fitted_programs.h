#pragma once
// Programs of the current screen with one region each, inside or without a
// program border, for the dialogs that lay the screen out at a new size.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "model/list_ops.h"
#include "model/region_layout.h"
#include "model/root.h"

inline void PrintTo(const region_rect& r, std::ostream* os) {
    *os << r.left << "," << r.top << " " << r.width << "x" << r.height;
}

namespace linktest {

struct program_region {
    u8 border;  // the program border's width, 0 for none
    region_rect rect;
};

// Adds one program per entry to the current screen, each with one festival
// region at the entry's rectangle; returns the regions in that order.
inline std::vector<window_struct*> add_programs(std::initializer_list<program_region> programs) {
    std::vector<window_struct*> regions;
    screen_struct* screen = current_screen();
    screen->max_programs = screen->max_regions = int(programs.size()) + 1;
    for (const program_region& p : programs) {
        EXPECT_TRUE(add_program(screen));
        EXPECT_TRUE(add_window(screen, REGION_FESTIVAL));
        program_struct* program = screen->play_list->current_program;
        program->Frame = p.border ? 1 : 0;
        program->Frame_Width = p.border;
        window_struct* w = program->current_region;
        w->Panel_Left = p.rect.left;
        w->Panel_Top = p.rect.top;
        w->Panel_Width = p.rect.width;
        w->Panel_Height = p.rect.height;
        regions.push_back(w);
    }
    return regions;
}

}  // namespace linktest
