// The frame's name and geometry handlers and the resize timer.
#include "attribute.h"
#include "model/Struct.h"
#include "model/services.h"
#include "ui_attribute.h"

namespace {

enum axis { kX, kY, kW, kH };

}  // namespace

void TForm3::edt_win_xChange() { geometry_changed(kX); }
void TForm3::edt_win_yChange() { geometry_changed(kY); }
void TForm3::edt_win_wChange() { geometry_changed(kW); }
void TForm3::edt_win_hChange() { geometry_changed(kH); }

void TForm3::geometry_changed(int axis) {
    if (loading_flag_ == kLoading) return;
    window_struct* w = editing_region();
    if (!w) return;
    const control_card_struct& card = current_screen()->play_list->card;
    // Per axis: the spin, the field it writes, the other extent along the
    // same direction, and the screen's extent.
    struct rule {
        QSpinBox* spin;
        i32* field;
        i32 other;
        i32 screen;
    };
    const rule rules[4] = {
        {ui->ud_win_x, &w->Panel_Left, w->Panel_Width, card.Screen_Width},
        {ui->ud_win_y, &w->Panel_Top, w->Panel_Height, card.Screen_Height},
        {ui->ud_win_w, &w->Panel_Width, w->Panel_Left, card.Screen_Width},
        {ui->ud_win_h, &w->Panel_Height, w->Panel_Top, card.Screen_Height},
    };
    const rule& r = rules[axis];
    if (r.spin->value() + r.other > r.screen) {
        loading_scope guard(*this);
        r.spin->setValue(r.screen - r.other);
    }
    *r.field = r.spin->value();
    if (canvas_) canvas_->move_region_panel(w);
    if (w->region_panel) w->region_panel->setDesignMode(true);
    if (axis == kW || axis == kH) {
        tmr_key->stop();
        tmr_key->start();
    }
}

void TForm3::tmr_keyTimer() {
    tmr_key->stop();
    if (window_struct* w = editing_region()) draw_window_preview(w);
}

void TForm3::edt_win_nameChange() {
    if (loading_flag_ == kLoading || name_tag_ == 1) return;
    WorkspaceCommands* tree = services().workspace;
    if (!tree || !tree->tree_has_selection()) return;
    const QString text = ui->edt_win_name->text();
    if (node_level_ == 1) {
        program_struct* p = editing_program();
        if (!p) return;
        p->Program_Name = text;
        tree->set_selected_node_text(text);
    } else if (node_level_ == 2) {
        window_struct* w = editing_region();
        if (!w) return;
        w->Panel_Name = text;
        tree->set_selected_node_text(text);
    }
}
