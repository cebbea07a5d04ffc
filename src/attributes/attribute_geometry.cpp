// The frame's name and geometry handlers and the resize timer.
#include "attribute.h"
#include "model/Struct.h"
#include "model/region_layout.h"
#include "model/services.h"
#include "ui_attribute.h"

void TForm3::edt_win_xChange() { geometry_changed(geometry_field::x); }
void TForm3::edt_win_yChange() { geometry_changed(geometry_field::y); }
void TForm3::edt_win_wChange() { geometry_changed(geometry_field::width); }
void TForm3::edt_win_hChange() { geometry_changed(geometry_field::height); }

// The order is limit, store, move. The spin is corrected under the loading guard so that its own
// valueChanged does not come back in here, and the stored value is always the corrected one.
void TForm3::geometry_changed(geometry_field field) {
    if (loading_flag_ == kLoading) return;
    window_struct* w = editing_region();
    if (!w) return;
    const control_card_struct& card = current_screen()->play_list->card;
    QSpinBox* spin = geometry_spin_box(field);
    const int limited = limit_geometry_value(field, spin->value(), w, program_area(w->owner, card));
    if (limited != spin->value()) {
        loading_scope guard(*this);
        spin->setValue(limited);
    }
    store_geometry_value(w, field, spin->value());
    if (canvas_) canvas_->move_region_panel(w);
    if (w->region_panel) w->region_panel->setDesignMode(true);
    // Only a size change restarts the timer, so typing several digits redraws the preview once,
    // 200 ms after the last digit.
    if (field == geometry_field::width || field == geometry_field::height) {
        tmr_key->stop();
        tmr_key->start();
    }
}

void TForm3::tmr_keyTimer() {
    // Stopping the timer first makes it fire once per restart.
    tmr_key->stop();
    if (window_struct* w = editing_region()) draw_window_preview(w);
}

void TForm3::edt_win_nameChange() {
    if (loading_flag_ == kLoading || name_tag_ == 1) return;
    WorkspaceCommands* tree = services().workspace;
    if (!tree || !tree->tree_has_selection()) return;
    const QString text = ui->edt_win_name->text();
    // At level 0 (a screen node) the name is written nowhere. At the other levels the model is
    // written first, then the tree node's text.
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
