#pragma once
// What the screen tree and the screen canvas ask of the attribute panel: its
// loading guard, the name and geometry fields, the page shown and the fills
// of the screen, program and region pages. The attribute panel implements it;
// until it exists a stand-in does (standins.h).
//
// Geometry spins follow the panel's rule: set while the loading guard is 85
// they only show the value; otherwise the change is limited to the screen,
// stored into the current region and its canvas panel is moved, also when
// the spin already showed that value (the canvas writes the region first).
#include <QStringList>

#include "model/region_layout.h"
#include "window_roles.h"

struct program_struct;
struct window_struct;

class AttributePanelPort : public attribute_panel_role {
public:
    virtual ~AttributePanelPort() = default;

    virtual int loading_flag() const = 0;
    virtual void set_loading_flag(int value) = 0;

    // edt_win_name, set without writing the name back.
    virtual void show_item_name(const QString& text) = 0;
    // edt_win_x .. edt_win_h.
    virtual void set_geometry_edits_enabled(bool on) = 0;
    // ud_win_x .. ud_win_h.
    virtual void set_geometry_spin(geometry_field field, int value) = 0;
    virtual int geometry_spin(geometry_field field) const = 0;
    // tmr_key: the pending redraw after a size change.
    virtual void stop_key_timer() = 0;

    // Saves the subtitle editor's pending edit.
    virtual void commit_subtitle_editor() = 0;
    // Loads a subtitle region's first file into the subtitle editor, or
    // clears it when the region has none.
    virtual void load_subtitle_editor(const window_struct* region) = 0;

    // pgc1's page by index (0 screen, 1 program, 2.. region types).
    virtual void show_page(int index) = 0;
    // pnl_win_frame: the region border group.
    virtual void show_region_border_group(bool on) = 0;
    // grp_frame with everything in it: the program border group.
    virtual void set_program_border_group_enabled(bool on) = 0;

    virtual void fill_program_page(program_struct* program) = 0;
    virtual void load_region_border(window_struct* region) = 0;
    // Runs the loader of the region type's page.
    virtual void load_region_page(int type) = 0;
};
