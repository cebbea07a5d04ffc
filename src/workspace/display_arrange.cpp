// The canvas's geometry commands: align, maximise, stretch, and fitting the
// regions into a content area that changed size. The rectangles come from
// region_layout; the attribute panel's spins store and move.
#include <QTimer>

#include "ScrollBoxEx.h"
#include "attribute_port.h"
#include "display.h"
#include "panel_geometry.h"
#include "model/region_layout.h"
#include "model/services.h"

namespace {
i32 field_value(const window_struct* w, geometry_field f) {
    switch (f) {
    case geometry_field::x:
        return w->Panel_Left;
    case geometry_field::y:
        return w->Panel_Top;
    case geometry_field::width:
        return w->Panel_Width;
    case geometry_field::height:
        return w->Panel_Height;
    }
    return 0;
}
}  // namespace

// The spins are set outside the loading guard, so that their handler limits,
// stores and moves the panel; without an attribute panel the canvas does it.
void TForm4::set_spins_unguarded(const window_struct* region, std::initializer_list<int> fields) {
    for (int f : fields) {
        const auto field = geometry_field(f);
        if (attr_)
            attr_->set_geometry_spin(field, field_value(region, field));
        else
            place_region_panel(const_cast<window_struct*>(region));
    }
}

void TForm4::align(int side) {
    program_struct* p = current_program_with_region();
    if (!p) return;
    window_struct* c = p->current_region;
    const auto s = align_side(side);
    const i32 v = align_position(rect_of(c), other_region_rects(p, c), s, sbx_panel()->width(), sbx_panel()->height());
    const geometry_field field =
        (s == align_side::left || s == align_side::right) ? geometry_field::x : geometry_field::y;
    if (attr_) {
        attr_->set_geometry_spin(field, v);
    } else {
        store_geometry_value(c, field, v);
        place_region_panel(c);
    }
}

void TForm4::N12Click() { align(int(align_side::left)); }
void TForm4::N13Click() { align(int(align_side::right)); }
void TForm4::N14Click() { align(int(align_side::up)); }
void TForm4::N15Click() { align(int(align_side::down)); }

void TForm4::N10Click() { stretch_region(kStretchAll); }

void TForm4::stretch_region(unsigned mask) {
    program_struct* p = current_program_with_region();
    if (!p) return;
    window_struct* c = p->current_region;
    const region_rect r =
        stretch_region_rect(rect_of(c), other_region_rects(p, c), mask, sbx_panel()->width(), sbx_panel()->height());
    c->Panel_Left = r.left;
    c->Panel_Top = r.top;
    c->Panel_Width = r.width;
    c->Panel_Height = r.height;
    constexpr int x = int(geometry_field::x), y = int(geometry_field::y), w = int(geometry_field::width),
                  h = int(geometry_field::height);
    if (mask & 0x11) set_spins_unguarded(c, {x, w});
    if (mask & 0x22) set_spins_unguarded(c, {w});
    if (mask & 0x44) set_spins_unguarded(c, {y, h});
    if (mask & 0x88) set_spins_unguarded(c, {h});
}

void TForm4::sbx_panelResize() {
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    if (!list || list->program_count <= 0 || !list->current_program) return;
    program_struct* p = list->current_program;
    if (p->region_count <= 0 || !p->first_region) return;
    if (p->Frame)
        tmr_play->start();
    else
        tmr_play->stop();
    // A canvas held to the largest size Qt draws shows only part of a larger
    // screen: regions beyond it stay where they are.
    area_size area{sbx_panel()->width(), sbx_panel()->height()};
    const area_size own = program_area(p, list->card);
    if (list->card.Screen_Width > kCanvasMaxSide) area.width = own.width;
    if (list->card.Screen_Height > kCanvasMaxSide) area.height = own.height;
    for (window_struct* w : fit_program_regions(*p, area)) {
        if (TScrollBoxEx* box = panel_of(w))
            box->SetBounds(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height);
        draw_window_preview(w);
    }
}
