#pragma once
// The mouse wheel changes a combo box, a spin box or a date/time box only
// while that box has the keyboard focus, which a click or Tab gives it and
// the wheel never does. Over any other such box the wheel goes on to what
// holds the box: a panel that scrolls goes on scrolling, and nothing changes
// that the operator did not click or type. Widgets that handle the wheel
// themselves (a document's Ctrl+wheel size step) are left alone.
//
// One filter on the application does it for every box the program makes;
// install it once, before the first window is made (a box made earlier keeps
// taking the focus by the wheel).
class QApplication;

void guard_wheel(QApplication& app);
