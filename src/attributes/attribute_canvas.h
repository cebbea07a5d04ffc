#pragma once
// What the attribute panel asks of the screen canvas. The canvas implements
// it; without one (tests of a page, a panel not yet joined to a canvas) the
// panel edits the model alone.
struct window_struct;

class attribute_canvas {
public:
    virtual ~attribute_canvas() = default;
    // Places the content area inside a program border of this width; 0 gives
    // it the canvas's whole size.
    virtual void place_panel_area(int border_width) = 0;
    // Asks for one step of the program border (the canvas's border timer).
    virtual void enable_border_timer() = 0;
    // Gives the region's panel the region's bounds.
    virtual void move_region_panel(window_struct* region) = 0;
};
