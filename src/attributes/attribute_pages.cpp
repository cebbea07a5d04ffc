/*
 * Defines the attribute_page base, the editing_* accessors that decide what an edit may write, and
 * the page table that TForm3 builds its pages from. Each accessor builds on the one before it: a
 * screen needs a play list, a program needs a positive program count, and a region needs a
 * positive region count. So a current pointer left behind after a count dropped to zero is never
 * returned.
 */
#include "attribute.h"
#include "attribute_page.h"
#include "dial_page.h"
#include "dynamic_pages.h"
#include "festival_page.h"
#include "img_txt_page.h"
#include "model/Struct.h"
#include "mult_fun_page.h"
#include "program_page.h"
#include "screen_page.h"
#include "sensor_page.h"
#include "subtitle_page.h"
#include "time_page.h"
#include "timer_page.h"
#include "weather_page.h"
#include "workspace/program.h"

attribute_page::attribute_page(TForm3& panel, QWidget* parent) : QWidget(parent), panel_(panel) {}

bool attribute_page::loading() const { return panel_.loading_flag() == kLoading; }

screen_struct* editing_screen() {
    screen_struct* s = current_screen();
    return s && s->play_list ? s : nullptr;
}

program_struct* editing_program() {
    screen_struct* s = editing_screen();
    if (!s || s->play_list->program_count <= 0) return nullptr;
    return s->play_list->current_program;
}

window_struct* editing_region() {
    program_struct* p = editing_program();
    if (!p || p->region_count <= 0) return nullptr;
    return p->current_region;
}

namespace {
// One factory per page class, so a page_row can hold a plain function pointer.
template <typename Page> attribute_page* make(TForm3& panel) { return new Page(panel); }
}  // namespace

const std::array<page_row, kPageCount>& page_table() {
    // Each row's index equals its position; TForm3 reads widget(index) and pages_[index] by it,
    // and the subtitle and image/text indexes are fixed there.
    static const std::array<page_row, kPageCount> rows = {{
        {0, "ts_display", u"显示屏", &make<screen_page>},
        {1, "ts_prg", u"节目", &make<program_page>},
        {2, "ts_img_txt", u"图文", &make<img_txt_page>},
        {3, "ts_time", u"时间", &make<time_page>},
        {4, "ts_single", u"字幕", &make<subtitle_page>},
        {5, "ts_analog_2", u"表盘", &make<dial_page>},
        {6, "ts_keep_time", u"计时", &make<timer_page>},
        {7, "ts_sensor", u"传感器", &make<sensor_page>},
        {8, "ts_mult_fun", u"多功能", &make<mult_fun_page>},
        {9, "ts_festivel", u"节日", &make<festival_page>},
        {10, "ts_dtzk", u"动态字库", &make<dtzk_page>},
        {11, "ts_dy_draw", u"动态绘图", &make<dy_draw_page>},
        {12, "ts_weather", u"天气", &make<weather_page>},
    }};
    return rows;
}

const page_row* page_of_region(int type) {
    // TForm2 maps the region type to a page index; a negative index means that type has no page.
    const int index = TForm2::page_of_region_type(type);
    return index >= 0 ? &page_table()[std::size_t(index)] : nullptr;
}
