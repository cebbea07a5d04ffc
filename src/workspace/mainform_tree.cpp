// The main window's commands that add programs and regions and reset the
// project, keeping the model, the screen tree and the canvas in step. A
// region that finds no free canvas panel is taken out of the model again, so
// that every region of the current program has its panel and its node.
//
// While a project file is read, programs and regions get their nodes as the
// commands make them but are not selected, and no panel is bound: the reader
// selects its first nodes once at the end, which binds and draws the shown
// program's panels and fills the attribute page, as selecting every node in
// turn would have left them.
#include "ScrollBoxEx.h"
#include "display.h"
#include "mainform.h"
#include "model/Struct.h"
#include "model/message_text.h"
#include "program.h"

namespace {
bool reading_project() { return services().project_loading == 85; }
}  // namespace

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
    if (!add_program(screen, 0) || !Form2) return;
    const QString name = screen->play_list->current_program->Program_Name.str();
    if (reading_project())
        Form2->add_read_program_node(name);
    else
        Form2->add_program_node(name, screen->play_list->current_program_index);
}

namespace {
constexpr message_text kProgramMadeFirst{"NoProgramMadeOne", "No program: a new program was made",
                                         u"无节目,自动创建新节目"};
constexpr message_text kRegionNotCreated{"RegionNotCreated", "The region could not be created", u"创建窗口失败"};
}  // namespace

bool TForm1::add_region_ui(int type) {
    screen_struct* screen = current_screen();
    if (!screen || !screen->play_list || !Form2) return false;
    int level = Form2->selected_level();
    if (level < 0) return false;
    if (level == 0) {
        sbtn_programClick();
        log_message(LOG_BLUE, language_text_or(kProgramMadeFirst));
        level = Form2->selected_level();
        if (level != 1) return false;
    }
    program_struct* program = screen->play_list->current_program;
    const i32 before = program ? program->current_region_index : -1;
    if (!add_window(screen, type)) return false;
    const QString name = screen->play_list->current_program->current_region->Panel_Name.str();
    if (level == 1) log_message(LOG_BLUE, name);
    // Region k of a program takes pool panel k once its program is shown, so
    // a region being read has a panel when k is inside the pool.
    const bool reading = reading_project();
    const int k = program->current_region_index;
    if (!Form4 || !(reading ? k < TForm4::kPoolSize : Form4->bind_region_panel(screen))) {
        log_message(LOG_YELLOW, language_text_or(kRegionNotCreated));
        delete_window(screen, 0);
        select_region(program, before);
        return false;
    }
    if (level == 1) log_message(LOG_BLUE, name);
    if (reading) {
        // Selecting a region's node raises its panel: the pool keeps the order
        // in which the regions were read.
        Form4->pool_panel(k)->raise();
        Form2->add_read_region_node(name, type);
        return true;
    }
    Form2->add_region_node(name, type);
    // A bound panel starts black; the new region shows its content at once,
    // not only after the next rebind.
    draw_window_preview(program->current_region);
    return true;
}

int TForm1::regions_per_program() const { return TForm4::kPoolSize; }

bool TForm1::tree_has_selection() { return Form2 && Form2->selected_level() >= 0; }

QString TForm1::selected_node_text() { return Form2 ? Form2->selected_text() : QString(); }

void TForm1::set_selected_node_text(const QString& text) {
    if (Form2) Form2->set_selected_text(text);
}

void TForm1::select_first_nodes() {
    if (Form2) Form2->select_first_nodes();
}
