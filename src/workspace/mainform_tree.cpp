// The main window's commands that add programs and regions and reset the
// project, keeping the model, the screen tree and the canvas in step. A
// region that finds no free canvas panel is taken out of the model again, so
// that every region of the current program has its panel and its node.
#include "display.h"
#include "mainform.h"
#include "model/Struct.h"
#include "program.h"

void TForm1::sbtn_newClick() {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list) return;
    const bool had_programs = screen->play_list->program_count > 0;
    if (had_programs && Form2) Form2->select_first_program_node();
    clear_project(screen);
    if (had_programs && Form2) Form2->reset_nodes();
}

void TForm1::sbtn_programClick() {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list) return;
    if (Form2 && Form2->selected_level() < 0) Form2->select_first_node();
    if (Form4) Form4->rebind_region_panels(true);
    if (!add_program(screen, 0)) return;
    if (Form2)
        Form2->add_program_node(screen->play_list->current_program->Program_Name.str(),
                                screen->play_list->current_program_index);
}

bool TForm1::add_region_ui(int type) {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list || !Form2) return false;
    int level = Form2->selected_level();
    if (level < 0) return false;
    if (level == 0) {
        sbtn_programClick();
        log_message(LOG_BLUE, QStringLiteral(u"无节目,自动创建新节目"));
        level = Form2->selected_level();
        if (level != 1) return false;
    }
    program_struct* program = screen->play_list->current_program;
    const i32 before = program ? program->current_region_index : -1;
    if (!add_window(screen, type)) return false;
    const QString name = screen->play_list->current_program->current_region->Panel_Name.str();
    if (level == 1) log_message(LOG_BLUE, name);
    if (!Form4 || !Form4->bind_region_panel(screen)) {
        log_message(LOG_YELLOW, QStringLiteral(u"创建窗口失败"));
        delete_window(screen, 0);
        select_region(program, before);
        return false;
    }
    if (level == 1) log_message(LOG_BLUE, name);
    Form2->add_region_node(name, type);
    // A bound panel starts black; the new region shows its content at once,
    // not only after the next rebind.
    draw_window_preview(screen->play_list->current_program->current_region);
    return true;
}

bool TForm1::tree_has_selection() { return Form2 && Form2->selected_level() >= 0; }

QString TForm1::selected_node_text() { return Form2 ? Form2->selected_text() : QString(); }

void TForm1::set_selected_node_text(const QString& text) {
    if (Form2) Form2->set_selected_text(text);
}

void TForm1::select_first_nodes() {
    if (Form2) Form2->select_first_nodes();
}
