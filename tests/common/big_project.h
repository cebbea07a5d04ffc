#pragma once
// The large project of the benchmarks and the save tests: 12 programs of 32
// regions each, all region kinds in turn, two files in every image/text and
// subtitle region. `tag` goes into every program name, so that two projects
// built with different tags differ. Needs the model's root (made here anew).
#include "model/Struct.h"

#include <QString>

inline void build_big_project(const QString& tag = QString()) {
    destroy_media_edt();
    ensure_media_edt();
    screen_struct* s = current_screen();
    s->max_programs = 12;
    s->max_regions = 32;
    for (int p = 0; p < 12; ++p) {
        add_program(s);
        program_struct* prg = s->play_list->current_program;
        if (!tag.isEmpty()) prg->Program_Name = QStringLiteral("%1 %2").arg(tag).arg(p);
        prg->Frame = 1, prg->Frame_Mode = 1, prg->Frame_Style = 5, prg->Frame_Width = 3;
        for (int r = 0; r < 32; ++r) {
            const int type = r % 11;
            add_window(s, type);
            window_struct* w = prg->current_region;
            w->Panel_Frame = 2, w->Panel_Frame_Style = 7;
            if (type == REGION_IMAGE_TEXT || type == REGION_SUBTITLE) {
                add_file(s, QStringLiteral("/data/content/file_%1_%2_a.bmp").arg(p).arg(r));
                add_file(s, QStringLiteral("/data/content/file_%1_%2_b.bmp").arg(p).arg(r));
            }
        }
    }
}
