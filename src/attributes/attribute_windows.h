#pragma once
// Puts the attribute panel into the window creation table in place of the
// workspace's stand-in (order 3, class TForm3), with its caption loader; the
// panel's screen-parameter button runs the main window's menu command.
void register_attribute_windows();
