#pragma once
// The state of the left Ctrl and left Alt keys: the left Ctrl key lets the
// operator skip an access code and, with the left Alt key and the right Ctrl
// key up, turns the wheel into a size step. The default providers follow the
// key events the application receives (the left key alone counts) and the
// keyboard modifiers the windowing system reports; tests replace them.
#include <functional>

namespace plat {

bool left_ctrl_down();
bool left_alt_down();
// Held and seen pressed: a Ctrl held with no key event seen counts as the left one.
bool right_ctrl_down();
// An empty provider restores the default.
void set_left_ctrl_provider(std::function<bool()> provider);
void set_left_alt_provider(std::function<bool()> provider);
void set_right_ctrl_provider(std::function<bool()> provider);
// Starts following key events; call once a GUI application exists.
void track_key_state();

}  // namespace plat
