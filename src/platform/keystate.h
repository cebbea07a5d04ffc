#pragma once
// The state of the left Ctrl key, which lets the operator skip an access
// code. The default provider follows the key events the application
// receives (the left key alone counts) and the keyboard modifiers the
// windowing system reports; tests replace it.
#include <functional>

namespace plat {

bool left_ctrl_down();
// An empty provider restores the default.
void set_left_ctrl_provider(std::function<bool()> provider);
// Starts following key events; call once a GUI application exists.
void track_key_state();

}  // namespace plat
