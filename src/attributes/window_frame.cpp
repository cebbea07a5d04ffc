// The region border strip: its handlers and its fill.
#include "attribute.h"
#include "frame_controls.h"
#include "frame_style.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "ui_attribute.h"

// The braces fill frame_controls in its member declaration order, so this order of radio buttons,
// style boxes, colour, action and speed must match that struct.
frame_controls TForm3::window_frame() const {
    return {ui->rb_win_frame_single, ui->rb_win_frame_db,      ui->cbb_win_frame_single, ui->cbb_win_frame_db,
            ui->cbb_win_frame_color, ui->cbb_win_frame_action, ui->cbb_win_frame_speed};
}

void TForm3::show_window_frame_controls(int kind) { window_frame().show_kind(kind); }

// Nothing is written during a fill, and a combo with no selection (index -1) leaves the region
// untouched; otherwise the style goes into the region for the current screen and the preview is
// redrawn.
void TForm3::window_frame_style_changed(QComboBox* combo, int kind) {
    if (loading_flag_ == kLoading) return;
    window_struct* w = editing_region();
    if (!w || combo->currentIndex() < 0) return;
    apply_frame_style(current_screen(), *w, kind, combo->currentIndex());
    draw_window_preview(w);
}

void TForm3::cbb_win_frame_singleChange() { window_frame_style_changed(ui->cbb_win_frame_single, 1); }
void TForm3::cbb_win_frame_dbChange() { window_frame_style_changed(ui->cbb_win_frame_db, 2); }

void TForm3::cbb_win_frame_colorChange() {
    if (loading_flag_ == kLoading) return;
    window_struct* w = editing_region();
    if (!w) return;
    // Clamped at 0 so an empty box stores 0 instead of -1 wrapping to 255.
    w->Panel_Frame_Color = u8(std::max(0, ui->cbb_win_frame_color->currentIndex()));
    // Running the single-style handler redraws the preview with the new colour and also reapplies
    // the single box's style.
    cbb_win_frame_singleChange();
}

void TForm3::cbb_win_frame_actionChange() {
    if (loading_flag_ == kLoading) return;
    // Only the record changes here; the preview is not redrawn.
    if (window_struct* w = editing_region()) set_all_four(w->Panel_Frame_Action, ui->cbb_win_frame_action);
}

void TForm3::cbb_win_frame_speedChange() {
    if (loading_flag_ == kLoading) return;
    if (window_struct* w = editing_region()) set_all_four(w->Panel_Frame_Speed, ui->cbb_win_frame_speed);
}

// A fill checks these too: the controls then follow the loaded kind, and only
// the operator's click writes it.
void TForm3::window_frame_kind_clicked(int kind) {
    window_struct* w = editing_region();
    if (!w) return;
    if (loading_flag_ != kLoading) w->Panel_Frame_Mode = u8(kind);
    // choose_kind gives the kind's style combo; during a fill the style handler returns at once,
    // so a fill writes nothing.
    window_frame_style_changed(window_frame().choose_kind(kind), kind);
}

void TForm3::rb_win_frame_singleClick() { window_frame_kind_clicked(1); }
void TForm3::rb_win_frame_dbClick() { window_frame_kind_clicked(2); }

void TForm3::chk_win_frameClick() {
    window_struct* w = editing_region();
    if (!w) return;
    const bool write = loading_flag_ != kLoading;
    // Unchecked: the group is disabled and, outside a fill, the border is cleared.
    if (!ui->chk_win_frame->isChecked()) {
        set_enabled_tree(ui->grp_win_frame, false);
        if (write) {
            w->Panel_Frame = 0;
            draw_window_preview(w);
        }
        return;
    }
    // Any mode other than 2 counts as single, so mode 0 or 3 shows the single page.
    const int kind = w->Panel_Frame_Mode == 2 ? 2 : 1;
    const frame_controls c = window_frame();
    if ((kind == 2 ? c.two : c.single)->isChecked()) {
        QComboBox* combo = c.styles_of(kind);
        if (write) {
            window_frame_style_changed(combo, kind);
            // Panel_Frame becomes the border width for this kind and style index, set after the
            // style has been applied.
            w->Panel_Frame = u8(borders::width(borders::kind_of_mode(kind), combo->currentIndex()));
        }
    } else if (write) {
        // The kind's radio button is not checked, so no border width is kept.
        w->Panel_Frame = 0;
    }
    set_enabled_tree(ui->grp_win_frame, true);
    c.show_kind(kind);
}

void TForm3::load_window_frame() {
    window_struct* w = editing_region();
    if (!w) return;
    // The guard keeps every handler called below from writing back into the record while the
    // controls are set.
    loading_scope guard(*this);
    ui->cbb_win_frame_action->setCurrentIndex(w->Panel_Frame_Action[0]);
    ui->cbb_win_frame_speed->setCurrentIndex(w->Panel_Frame_Speed[0]);
    if (w->Panel_Frame_Mode == 2) {
        ui->rb_win_frame_db->setChecked(true);
        // Called by hand so the kind's controls are shown; the mode is not rewritten because the
        // guard is active.
        rb_win_frame_dbClick();
        ui->cbb_win_frame_db->setCurrentIndex(w->Panel_Frame_Style);
    } else {
        ui->rb_win_frame_single->setChecked(true);
        rb_win_frame_singleClick();
        ui->cbb_win_frame_single->setCurrentIndex(w->Panel_Frame_Style);
        // The colour applies to the single kind only, so it is loaded just there.
        ui->cbb_win_frame_color->setCurrentIndex(w->Panel_Frame_Color);
    }
    ui->chk_win_frame->setChecked(w->Panel_Frame != 0);
    // Run by hand so the group's enabled state and visible kind follow the record even when the
    // check state did not change.
    chk_win_frameClick();
}
