/*
 * Carries a screen's controller settings over to the workspace windows through the sink
 * interfaces, skipping any target that is null. apply_screen_to_ui derives the colour lists from
 * the card's colour mode and enables each region command whose bit is set in the type's region
 * mask. relayout_screen resizes the canvas, then walks the program nodes so each is laid out at
 * the new size, and fits the content area last.
 */
#include "link/screen_ui.h"

#include "model/Struct.h"
#include "model/controller_description.h"

// Each entry's bit is tested against the region mask of the card's controller type; the
// multifunction and sensor kinds have only a menu item.
const region_command region_commands[7] = {
    {0x02, REGION_SUBTITLE, "btn_single", "N34"}, {0x04, REGION_IMAGE_TEXT, "btn_image", "N35"},
    {0x08, REGION_TIME, "btn_clock", "N36"},      {0x10, REGION_DIAL, "btn_dial", "N37"},
    {0x20, REGION_MULTIFUNCTION, nullptr, "N40"}, {0x40, REGION_TIMER, "btn_timer", "N38"},
    {0x80, REGION_SENSOR, nullptr, "N39"},
};

QStringList colour_list_for(int screen_color) {
    switch (screen_color) {
    case 0:
        return {QStringLiteral("红")};
    case 1:
        return {QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("黄")};
    case 2:
        return {QStringLiteral("红"), QStringLiteral("绿"), QStringLiteral("蓝"), QStringLiteral("黄"),
                QStringLiteral("青"), QStringLiteral("紫"), QStringLiteral("白")};
    default:
        return {};
    }
}

void apply_screen_to_ui(const control_card_struct& card, const ledctl::controller_description& file,
                        const screen_ui_targets& targets) {
    const QStringList colours = colour_list_for(card.Screen_Color);
    if (targets.attributes) {
        // The border choice is touched only for modes 0 to 2: disabled for single colour, enabled
        // otherwise; any other value leaves it as it is while the lists are emptied.
        if (card.Screen_Color <= 2) targets.attributes->set_rb_frame_db_enabled(card.Screen_Color != 0);
        targets.attributes->set_colour_lists(colours);
    }
    if (targets.text_editor) targets.text_editor->set_colour_lists(colours);
    if (targets.commands) {
        const int mask = file.region_mask(card.Screen_Control);
        // Example: mask 0x0A enables only the subtitle (0x02) and clock (0x08) commands and
        // disables the other five.
        for (const region_command& c : region_commands) targets.commands->set_region_command_enabled(c, mask & c.bit);
    }
}

void apply_screen_to_ui(const screen_ui_targets& targets) {
    const screen_struct* screen = current_screen();
    // No current screen or no play list: nothing is changed.
    if (!screen || !screen->play_list) return;
    apply_screen_to_ui(screen->play_list->card, ledctl::controller_description(), targets);
}

void walk_program_nodes(screen_tree_sink& tree) {
    const int n = tree.program_node_count();
    if (n <= 0) {
        tree.refresh_selected_node();
        return;
    }
    int k = tree.selected_program_position();
    // A position out of range starts the walk from program 0.
    if (k < 0 || k >= n) k = 0;
    // Example: n 3, k 1 selects 2, 0, then 1, so the walk ends on the program that was selected.
    for (int j = 1; j <= n; ++j) tree.select_program_node((k + j) % n);
}

void relayout_screen(const control_card_struct& card, const screen_ui_targets& targets) {
    // The canvas takes its new size before the programs are laid out again.
    if (targets.canvas) targets.canvas->resize_canvas(card.Screen_Width, card.Screen_Height);
    if (targets.tree) walk_program_nodes(*targets.tree);
    if (targets.canvas) targets.canvas->sbx_panelResize();
}
