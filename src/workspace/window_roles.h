#pragma once
// What the main window and the dialogs ask of the windows docked into it, as
// typed roles: the stand-ins implement them today and the finished windows
// take them over, so that no window looks up another window's controls by
// name. The parts a link dialog needs (the screen summary, the program walk
// after a resize) are the link's own interfaces (link/screen_ui.h), which the
// roles extend.
#include <QTreeWidget>

#include "link/screen_ui.h"

// The screen tree (TForm2): the tree view that the main window's commands
// keep in step with the model, and its program nodes.
class screen_tree_role : public screen_tree_sink {
public:
    virtual QTreeWidget* screen_tree() = 0;
};

// The attribute panel (TForm3): shows the screen's size in its size boxes,
// its summary grid and colour lists.
class attribute_panel_role : public screen_page_sink {
public:
    virtual void show_screen_size(int width, int height) = 0;
    // Stores an edit the operator has not confirmed yet (a page whose text is
    // saved on leaving it): run by every command that reads the project or
    // its files, since tool buttons take no focus. Nothing pending: nothing.
    virtual void commit_pending_edits() {}
};
