#pragma once
// What a change of the current screen's controller settings does to the rest
// of the workspace, through narrow interfaces the workspace's windows
// implement (and stand-ins until they exist): the attribute panel's screen
// summary and colour lists, the text editor's colour lists, the main
// window's region-adding commands, the canvas size and the screen tree. The
// caller hands the targets in (the workspace builds them from its window
// table). Nothing here changes the project; a target left null is skipped.
#include <QString>
#include <QStringList>

struct control_card_struct;
namespace ledctl {
class controller_description;
}

// The attribute panel (TForm3).
class screen_page_sink {
public:
    virtual ~screen_page_sink() = default;
    // Column 1 of the screen summary grid `strgd_screen` from row 0, one
    // row per text given (at most 4); rows not given keep their text. The
    // grid is repainted.
    virtual void fill_screen_summary(const QStringList& rows) = 0;
    // Every colour list of the panel and its pages, items replaced.
    virtual void set_colour_lists(const QStringList& items) = 0;
    // The multi-colour border choice `rb_frame_db`.
    virtual void set_rb_frame_db_enabled(bool enabled) = 0;
};

// The text editor (TForm7): `cbb_color` and `cbb_table_color`.
class text_editor_colour_sink {
public:
    virtual ~text_editor_colour_sink() = default;
    virtual void set_colour_lists(const QStringList& items) = 0;
};

// One region kind governed by the controller type's region-kind mask.
struct region_command {
    int bit;
    int region_type;
    const char* tool_button;  // nullptr: the kind has no tool button
    const char* menu_item;
};
extern const region_command region_commands[7];

// The main window (TForm1): its region-adding tool buttons and menu items.
class region_command_sink {
public:
    virtual ~region_command_sink() = default;
    virtual void set_region_command_enabled(const region_command& command, bool enabled) = 0;
};

// The canvas (TForm4).
class screen_canvas_sink {
public:
    virtual ~screen_canvas_sink() = default;
    // Keeps the canvas's position, gives it this size and runs its FormResize.
    virtual void resize_canvas(int width, int height) = 0;
    // The resize handling of the content area `sbx_panel`.
    virtual void sbx_panelResize() = 0;
};

// The screen tree (TForm2).
class screen_tree_sink {
public:
    virtual ~screen_tree_sink() = default;
    virtual int program_node_count() = 0;
    // The program of the selected node: a program node its own position, a
    // region node its program's; the screen node (or none) counts as 0.
    virtual int selected_program_position() = 0;
    // Selects program node k and runs the tree's selection handling tv1Change.
    virtual void select_program_node(int k) = 0;
    // Runs the selection handling again for the node that is selected.
    virtual void refresh_selected_node() = 0;
};

struct screen_ui_targets {
    screen_page_sink* attributes = nullptr;
    text_editor_colour_sink* text_editor = nullptr;
    region_command_sink* commands = nullptr;
    screen_canvas_sink* canvas = nullptr;
    screen_tree_sink* tree = nullptr;
};

// The colour names of a screen colour mode (0 single, 1 two, 2 three
// colours); none for any other value.
QStringList colour_list_for(int screen_color);

// Colour lists, multi-colour border choice and region commands by the
// card's colour mode and its type's region-kind mask in the file.
void apply_screen_to_ui(const control_card_struct& card, const ledctl::controller_description& file,
                        const screen_ui_targets& targets);
// The same for the current screen and "led.ctl" next to the program.
void apply_screen_to_ui(const screen_ui_targets& targets);

// Selects every program node once, starting after the selected program and
// ending on it, so that every program is laid out again. Without programs the
// selected node (the screen) is shown again, with the screen's new size.
void walk_program_nodes(screen_tree_sink& tree);
// After the screen's size changed: canvas resized, programs laid out again,
// the content area fitted.
void relayout_screen(const control_card_struct& card, const screen_ui_targets& targets);
