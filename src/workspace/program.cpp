/*
 * Handles selection in the screen tree. tv1Change turns the current node into a level and
 * per-level indices. It then hands them to the screen, program or region handler, which makes
 * those model items current, rebinds the canvas's region panels when the screen or program
 * changed, and fills the attribute panel. The order is fixed: panels are hidden (rebind with true)
 * before the screen or program switches. They are rebound (false) and the play timer restarted
 * only after the new program is selected. A guard object keeps the attribute panel's loading flag
 * set while the panel is filled.
 */
#include "program.h"

#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include "ScrollBoxEx.h"
#include "attribute_port.h"
#include "display.h"
#include "model/Struct.h"
#include "screen_summary.h"
#include "ui_program.h"

namespace {

// A node's depth (0 screen, 1 program, 2 region) and its index at each level, all -1 for a null
// node.
struct node_path {
    int level = -1;
    int index[3] = {-1, -1, -1};  // screen, program, region
};

// Counts ancestors for the level, then walks up from the node, filling index[depth] downward. A
// region node at screen 0, program 2, region 1 gives level 2 and {0, 2, 1}.
node_path path_of(const QTreeWidgetItem* node) {
    node_path p;
    if (!node) return p;
    int depth = 0;
    for (const QTreeWidgetItem* n = node->parent(); n; n = n->parent()) ++depth;
    p.level = depth;
    for (const QTreeWidgetItem* n = node; n; n = n->parent()) {
        auto* m = const_cast<QTreeWidgetItem*>(n);
        // A top-level node has no parent item, so its index comes from the tree widget itself.
        const int i = m->parent() ? m->parent()->indexOfChild(m) : m->treeWidget()->indexOfTopLevelItem(m);
        p.index[depth--] = i;
    }
    return p;
}

// Sets the attribute panel's guard for the length of a fill.
struct guard {
    AttributePanelPort* attr;
    // The flag is 85 while the guard lives and goes back to 0 when it leaves scope, so an early
    // return still clears it; with a null panel the guard does nothing.
    explicit guard(AttributePanelPort* a) : attr(a) {
        if (attr) attr->set_loading_flag(85);
    }
    ~guard() {
        if (attr) attr->set_loading_flag(0);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// Selection

void TForm2::tv1Change() {
    QTreeWidgetItem* node = ui->tv1->currentItem();
    if (!node || !media_edt) return;
    const node_path path = path_of(node);
    // Done for every level before the dispatch; the region border group is shown only for a region
    // node.
    if (attr_) {
        attr_->show_item_name(node->text(0));
        attr_->set_geometry_edits_enabled(true);
        attr_->commit_subtitle_editor();
        attr_->show_region_border_group(path.level == 2);
    }
    switch (path.level) {
    case 0:
        screen_node_selected(path.index[0]);
        break;
    case 1:
        program_node_selected(path.index[0], path.index[1], node);
        break;
    case 2:
        region_node_selected(path.index[0], path.index[1], path.index[2]);
        break;
    default:
        break;
    }
}

void TForm2::hide_panels() {
    if (canvas_) canvas_->rebind_region_panels(true);
}

bool TForm2::make_screen_current(int index) {
    screen_struct* s = list_item_at(media_edt->first_screen, media_edt->screen_count, index);
    if (!s) return false;
    media_edt->current_screen_index = index;
    media_edt->current_screen = s;
    if (canvas_ && s->play_list)
        canvas_->set_screen_size(s->play_list->card.Screen_Width, s->play_list->card.Screen_Height);
    return true;
}

void TForm2::apply_program_border(const program_struct* program) {
    if (attr_) attr_->set_program_border_group_enabled(program && program->Frame);
    if (canvas_) canvas_->place_panel_area(program);
}

void TForm2::screen_node_selected(int index) {
    if (attr_) attr_->show_page(0);
    // Selecting the current screen again skips the switch and only refreshes the canvas size and
    // the summary. An index beyond the screen list leaves everything as it was.
    if (index != media_edt->current_screen_index) {
        if (!list_item_at(media_edt->first_screen, media_edt->screen_count, index)) return;
        hide_panels();
        make_screen_current(index);
        play_list_struct* list = media_edt->current_screen->play_list;
        // A screen without programs keeps its panels hidden and the play timer untouched.
        if (list && list->program_count > 0) {
            select_program(list, 0);
            apply_program_border(list->current_program);
            if (canvas_) {
                canvas_->tmr_play->start();
                canvas_->rebind_region_panels(false);
            }
        }
    }
    screen_struct* screen = current_screen();
    // A screen without programs shows no border, whatever was shown before.
    if (!screen || !screen->play_list || screen->play_list->program_count <= 0) apply_program_border(nullptr);
    if (!screen || !screen->play_list) return;
    const control_card_struct& card = screen->play_list->card;
    if (canvas_) canvas_->set_screen_size(card.Screen_Width, card.Screen_Height);
    if (!attr_) {
        if (apply_screen_to_ui) apply_screen_to_ui();
        return;
    }
    attr_->fill_screen_summary(screen_summary_rows(card));
    // Held to the end of the handler while the spins are set: a screen shows at 0,0 with the
    // card's width and height, and its geometry edits disabled.
    guard g(attr_);
    attr_->set_geometry_spin(geometry_field::x, 0);
    attr_->set_geometry_spin(geometry_field::y, 0);
    attr_->set_geometry_spin(geometry_field::width, card.Screen_Width);
    attr_->set_geometry_spin(geometry_field::height, card.Screen_Height);
    attr_->set_geometry_edits_enabled(false);
    if (apply_screen_to_ui) apply_screen_to_ui();
}

void TForm2::program_node_selected(int screen_index, int index, QTreeWidgetItem* node) {
    // Held for the whole handler, so every fill of the program page runs under the flag.
    guard g(attr_);
    if (attr_) attr_->show_page(1);
    if (screen_index != media_edt->current_screen_index) {
        if (!list_item_at(media_edt->first_screen, media_edt->screen_count, screen_index)) return;
        hide_panels();
        make_screen_current(screen_index);
    }
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    // A program index past program_count selects nothing; panels hidden by a screen switch above
    // stay hidden.
    if (!list || index < 0 || index >= list->program_count) return;
    // The panels are hidden before select_program and rebound after it, so they show the newly
    // selected program's regions.
    hide_panels();
    select_program(list, index);
    if (canvas_) canvas_->rebind_region_panels(false);
    if (!node->isExpanded()) node->setExpanded(true);
    if (attr_) attr_->fill_program_page(list->current_program);
    apply_program_border(list->current_program);
    if (canvas_) canvas_->tmr_play->start();
    if (attr_) attr_->set_geometry_edits_enabled(false);
}

void TForm2::region_node_selected(int screen_index, int program_index, int index) {
    // True once the screen or the program switched; then the border, the timer and the panels are
    // redone once, after both switches.
    bool changed = false;
    if (screen_index != media_edt->current_screen_index) {
        if (!list_item_at(media_edt->first_screen, media_edt->screen_count, screen_index)) return;
        hide_panels();
        make_screen_current(screen_index);
        // A new screen starts at its first program, so the comparison with program_index below
        // tells whether another program is wanted.
        if (media_edt->current_screen->play_list) select_program(media_edt->current_screen->play_list, 0);
        changed = true;
    }
    screen_struct* screen = current_screen();
    play_list_struct* list = screen ? screen->play_list : nullptr;
    if (!list || program_index < 0 || program_index >= list->program_count) return;
    if (program_index != list->current_program_index) {
        // Panels already hidden by the screen switch are not hidden a second time.
        if (!changed) hide_panels();
        run_pending_messages();
        select_program(list, program_index);
        changed = true;
    }
    program_struct* program = list->current_program;
    if (changed) {
        apply_program_border(program);
        if (canvas_) {
            canvas_->tmr_play->start();
            canvas_->rebind_region_panels(false);
        }
        run_pending_messages();
    }
    window_struct* region = list_item_at(program->first_region, program->region_count, index);
    if (!region) return;
    // The old current region's panel leaves design mode before the new one enters it, so only one
    // panel is in design mode at a time.
    if (program->current_region && program->current_region->region_panel)
        program->current_region->region_panel->setDesignMode(false);
    if (canvas_)
        if (TScrollBoxEx* box = canvas_->panel_of(region)) {
            box->raise();
            box->SetDesignMode(true);
            box->ShowGrips(true);  // over the raised panel
        }
    run_pending_messages();
    select_region(program, index);
    if (!attr_) return;
    guard g(attr_);
    attr_->set_geometry_spin(geometry_field::x, region->Panel_Left);
    attr_->set_geometry_spin(geometry_field::y, region->Panel_Top);
    attr_->set_geometry_spin(geometry_field::width, region->Panel_Width);
    attr_->set_geometry_spin(geometry_field::height, region->Panel_Height);
    attr_->load_region_border(region);
    // Region types 0..10 map to a page; any other type leaves the page as it was and loads no
    // region page.
    const int page = page_of_region_type(region->type);
    if (page >= 0) {
        attr_->show_page(page);
        attr_->load_region_page(region->type);
    }
}
