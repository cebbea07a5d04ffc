// The program border controls of the program page.
#include "attribute.h"
#include "frame_controls.h"
#include "frame_style.h"
#include "model/Struct.h"
#include "model/region_layout.h"
#include "model/services.h"
#include "panel_controls.h"
#include "program_page.h"
#include "ui_program_page.h"

// Builds a new frame_controls over the page's seven border widgets at each call, so callers make
// one where needed instead of keeping it.
frame_controls program_page::frame() const {
    return {ui->rb_frame_single, ui->rb_frame_db, ui->cbb_frame_single, ui->cbb_frame_db,
            ui->cbb_frame_color, ui->cbb_action,  ui->cbb_frame_speed};
}

void program_page::set_frame_group_enabled(bool enabled) { set_enabled_tree(ui->grp_frame, enabled); }

void program_page::show_program_frame_controls(int kind) { frame().show_kind(kind); }

// Does nothing while the panel has no canvas; otherwise the program area is placed again and the
// border timer started.
void program_page::place_panel_area(const program_struct* p) {
    if (attribute_canvas* c = panel().canvas()) {
        c->place_panel_area(p);
        c->enable_border_timer();
    }
}

// A border switched on or widened leaves the regions less room: they are
// fitted into the area inside it, as after a smaller screen, so that what the
// canvas shows is what the play files take.
void program_page::fit_regions(program_struct* p) {
    const screen_struct* s = current_screen();
    // Without a current screen or its play list there is no card to measure the area from, so no
    // region is fitted.
    if (!s || !s->play_list) return;
    attribute_canvas* c = panel().canvas();
    // Each window that fit_program_regions returns for the area inside the border is moved on the
    // canvas, when there is one, and its preview redrawn.
    for (window_struct* w : fit_program_regions(*p, program_area(p, s->play_list->card))) {
        if (c) c->move_region_panel(w);
        // No region is being edited while the program's page is up.
        if (w->region_panel) w->region_panel->setDesignMode(false);
        draw_window_preview(w);
    }
}

void program_page::frame_style_changed(QComboBox* combo, int kind) {
    if (loading()) return;
    program_struct* p = editing_program();
    // An index of -1 means the combo has no style chosen, so nothing is applied.
    if (!p || combo->currentIndex() < 0) return;
    apply_frame_style(current_screen(), *p, kind, combo->currentIndex());
    place_panel_area(p);
    // Regions are refitted only while the border is on (Frame nonzero).
    if (p->Frame) fit_regions(p);
}

void program_page::cbb_frame_singleChange() { frame_style_changed(ui->cbb_frame_single, 1); }
void program_page::cbb_frame_dbChange() { frame_style_changed(ui->cbb_frame_db, 2); }

void program_page::cbb_frame_colorChange() {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    // An empty colour combo reports -1, which is stored as colour 0.
    p->Frame_Color = u8(std::max(0, ui->cbb_frame_color->currentIndex()));
    // Applies the single-colour style again through frame_style_changed with kind 1, so the new
    // colour is put into effect.
    cbb_frame_singleChange();
}

void program_page::cbb_actionChange() {
    if (loading()) return;
    // Load reads back only element 0 of Frame_Action and Frame_Speed.
    if (program_struct* p = editing_program()) set_all_four(p->Frame_Action, ui->cbb_action);
}

void program_page::cbb_frame_speedChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) set_all_four(p->Frame_Speed, ui->cbb_frame_speed);
}

// A fill checks these too: the controls then follow the loaded kind, and only
// the operator's click writes it.
void program_page::frame_kind_clicked(int kind) {
    program_struct* p = editing_program();
    if (!p) return;
    if (!loading()) p->Frame_Mode = u8(kind);
    // choose_kind gives the combo of the chosen kind, and its current style is then applied as for
    // a style change.
    frame_style_changed(frame().choose_kind(kind), kind);
}

void program_page::rb_frame_singleClick() { frame_kind_clicked(1); }
void program_page::rb_frame_dbClick() { frame_kind_clicked(2); }

void program_page::chk_prg_frameClick() {
    program_struct* p = editing_program();
    if (!p) return;
    // During a fill the Frame flag stays as loaded, and only the controls follow the box.
    const bool write = !loading();
    if (!ui->chk_prg_frame->isChecked()) {
        if (write) p->Frame = 0;
        set_enabled_tree(ui->grp_frame, false);
    } else {
        if (write) p->Frame = 1;
        // Any Frame_Mode other than 2, including 3 and 4, shows the single-colour controls.
        const int kind = p->Frame_Mode == 2 ? 2 : 1;
        const frame_controls c = frame();
        // During a fill frame_style_changed returns at once, so this only matters for an
        // operator's click.
        frame_style_changed(c.styles_of(kind), kind);
        set_enabled_tree(ui->grp_frame, true);
        c.show_kind(kind);
    }
    // The panel area is placed again whether the border was switched on or off.
    place_panel_area(p);
}

void program_page::load_frame(program_struct* p) {
    // Modes 3 and 4 check neither kind button and leave the style combos as they were.
    if (p->Frame_Mode == 2) {
        ui->rb_frame_db->setChecked(true);
        // The click handler is called directly because setChecked emits no clicked signal; under
        // the fill it only syncs the controls.
        rb_frame_dbClick();
        ui->cbb_frame_db->setCurrentIndex(p->Frame_Style);
    } else if (p->Frame_Mode != 3 && p->Frame_Mode != 4) {
        ui->rb_frame_single->setChecked(true);
        rb_frame_singleClick();
        ui->cbb_frame_single->setCurrentIndex(p->Frame_Style);
        ui->cbb_frame_color->setCurrentIndex(p->Frame_Color);
    }
    ui->cbb_action->setCurrentIndex(p->Frame_Action[0]);
    ui->cbb_frame_speed->setCurrentIndex(p->Frame_Speed[0]);
    ui->chk_prg_frame->setChecked(p->Frame != 0);
    // The border box is set last and its handler run, so the whole border group ends enabled or
    // disabled to match the loaded Frame flag.
    chk_prg_frameClick();
}
