#pragma once
// Puts the attribute panel into the window creation table in place of the
// workspace's stand-in (order 3, class TForm3), with its caption loader. The
// screen tree and the canvas, made after it, find it through its port; the
// panel reaches the canvas through attribute_canvas, and its
// screen-parameter button runs the main window's command. The text editor
// (order 7, TForm7) is registered with it; its renames reload the panel's
// file grid. The table and spreadsheet dialogs (orders 20 to 22) are
// registered with it too.
void register_attribute_windows();
