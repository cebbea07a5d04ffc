// The program border controls of the program page.
#include "attribute.h"
#include "frame_style.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "program_page.h"
#include "ui_program_page.h"

namespace {
void select_first_if_none(QComboBox* combo) {
    if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
}
}  // namespace

void program_page::set_frame_group_enabled(bool enabled) { set_enabled_tree(ui->grp_frame, enabled); }

void program_page::show_program_frame_controls(int kind) {
    const bool two = kind == 2;
    ui->cbb_frame_single->setEnabled(!two);
    ui->cbb_frame_color->setEnabled(!two);
    ui->cbb_frame_db->setEnabled(two);
    screen_struct* s = editing_screen();
    if (s && s->play_list->card.Screen_Color == 0) ui->rb_frame_db->setEnabled(false);
}

void program_page::place_panel_area(const program_struct* p) {
    if (attribute_canvas* c = panel().canvas()) {
        c->place_panel_area(p->Frame ? p->Frame_Width : 0);
        c->enable_border_timer();
    }
}

void program_page::frame_style_changed(QComboBox* combo, int kind) {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p || combo->currentIndex() < 0) return;
    const frame_style f =
        build_frame_style(current_screen(), kind, combo->currentIndex(), p->Frame_Color, p->frame_pattern);
    p->Frame_Mode = f.mode;
    p->Frame_Style = f.style;
    p->Frame_Width = f.width;
    if (attribute_canvas* c = panel().canvas()) {
        c->place_panel_area(p->Frame_Width);
        c->enable_border_timer();
    }
}

void program_page::cbb_frame_singleChange() { frame_style_changed(ui->cbb_frame_single, 1); }
void program_page::cbb_frame_dbChange() { frame_style_changed(ui->cbb_frame_db, 2); }

void program_page::cbb_frame_colorChange() {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    p->Frame_Color = u8(std::max(0, ui->cbb_frame_color->currentIndex()));
    cbb_frame_singleChange();
}

void program_page::cbb_actionChange() {
    if (loading()) return;
    if (program_struct* p = editing_program())
        std::fill(std::begin(p->Frame_Action), std::end(p->Frame_Action),
                  u8(std::max(0, ui->cbb_action->currentIndex())));
}

void program_page::cbb_frame_speedChange() {
    if (loading()) return;
    if (program_struct* p = editing_program())
        std::fill(std::begin(p->Frame_Speed), std::end(p->Frame_Speed),
                  u8(std::max(0, ui->cbb_frame_speed->currentIndex())));
}

// A fill checks these too: the controls then follow the loaded kind, and only
// the operator's click writes it.
void program_page::rb_frame_singleClick() {
    program_struct* p = editing_program();
    if (!p) return;
    if (!loading()) p->Frame_Mode = 1;
    show_program_frame_controls(1);
    select_first_if_none(ui->cbb_frame_single);
    cbb_frame_singleChange();
}

void program_page::rb_frame_dbClick() {
    program_struct* p = editing_program();
    if (!p) return;
    if (!loading()) p->Frame_Mode = 2;
    show_program_frame_controls(2);
    select_first_if_none(ui->cbb_frame_db);
    cbb_frame_dbChange();
}

void program_page::chk_prg_frameClick() {
    program_struct* p = editing_program();
    if (!p) return;
    const bool write = !loading();
    if (!ui->chk_prg_frame->isChecked()) {
        if (write) p->Frame = 0;
        set_enabled_tree(ui->grp_frame, false);
    } else {
        if (write) p->Frame = 1;
        const int kind = p->Frame_Mode == 2 ? 2 : 1;
        QComboBox* combo = kind == 2 ? static_cast<QComboBox*>(ui->cbb_frame_db) : ui->cbb_frame_single;
        select_first_if_none(combo);
        frame_style_changed(combo, kind);
        set_enabled_tree(ui->grp_frame, true);
        show_program_frame_controls(kind);
    }
    place_panel_area(p);
}

void program_page::load_frame(program_struct* p) {
    if (p->Frame_Mode == 2) {
        ui->rb_frame_db->setChecked(true);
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
    chk_prg_frameClick();
}
