#pragma once
// What the main window asks of the windows docked into it, as typed roles:
// the stand-ins implement them today and the finished windows take them over,
// so that no window looks up another window's controls by name.
#include <QTreeWidget>

// The screen tree (TForm2): the tree view that the main window's commands
// keep in step with the model.
class screen_tree_role {
public:
    virtual ~screen_tree_role() = default;
    virtual QTreeWidget* screen_tree() = 0;
};

// The attribute panel (TForm3): shows the screen's size in its size boxes.
class attribute_panel_role {
public:
    virtual ~attribute_panel_role() = default;
    virtual void show_screen_size(int width, int height) = 0;
};
