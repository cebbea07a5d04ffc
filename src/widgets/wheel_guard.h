#pragma once
// The mouse wheel changes a combo box, a spin box or a date/time box only
// while that box has the keyboard focus, which a click or Tab gives it and
// the wheel never does. Over any other such box (its text part included) the
// wheel goes on to what holds the box, as far as the first that takes it: a
// panel that scrolls goes on scrolling, and nothing changes that the operator
// did not click or type. The filter passes the wheel on itself, so a wheel
// the program sends (through the window, to the widget under the pointer)
// goes where the window system's would. Widgets that handle the wheel
// themselves (a document's Ctrl+wheel size step) are left alone.
//
// One filter on the application does it for every box the program makes;
// install it once, before the first window is made (a box made earlier keeps
// taking the focus by the wheel).
class QApplication;
class QPointF;
class QWheelEvent;
class QWidget;

void guard_wheel(QApplication& app);

// Sends a copy of the wheel to `to`, at `at` in to's coordinates; true when
// `to` took it.
bool send_wheel(QWidget* to, const QWheelEvent& wheel, const QPointF& at);
