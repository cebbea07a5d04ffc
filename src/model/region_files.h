#pragma once
// Every file of every region of a screen's programs, in their order: f(file)
// for each (the screen const or not).
#include "records.h"

template <typename Screen, typename F> void for_each_region_file(Screen& screen, F f) {
    if (!screen.play_list) return;
    auto* p = screen.play_list->first_program;
    for (i32 i = 0; i < screen.play_list->program_count && p; ++i, p = p->next) {
        auto* w = p->first_region;
        for (i32 j = 0; j < p->region_count && w; ++j, w = w->next) {
            auto* file = w->first_file;
            for (i32 k = 0; k < w->file_count && file; ++k, file = file->next) f(*file);
        }
    }
}
