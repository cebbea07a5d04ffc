#pragma once
// What the attribute panel asks of the screen canvas. The panel's
// registration joins it to the canvas; without one (tests of a page) the
// panel edits the model alone.
struct program_struct;
struct window_struct;

class attribute_canvas {
public:
    virtual ~attribute_canvas() = default;
    // Places the content area inside the program's border, or gives it the
    // canvas's whole size when the program has none.
    virtual void place_panel_area(const program_struct* program) = 0;
    // Asks for one step of the program border (the canvas's border timer).
    virtual void enable_border_timer() = 0;
    // Gives the region's panel the region's bounds.
    virtual void move_region_panel(window_struct* region) = 0;
};
