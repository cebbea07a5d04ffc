#pragma once
// Enabling a group with everything it holds, as the attribute panel and the
// settings dialogs do: Qt's own enabling leaves a child that was disabled on
// its own disabled when its parent comes back.
class QWidget;

// Sets the enabled state of the widget and of every widget inside it.
void set_enabled_tree(QWidget* widget, bool enabled);
