#pragma once
// Stand-ins for the screen tree, the attribute panel and the screen canvas:
// they take those windows' places in the main window (left dock, bottom dock,
// scroll box) until the windows themselves are registered in their stead.
#include <QTreeWidget>
#include <QWidget>

#include "window_roles.h"

class standin_tree_window : public QWidget, public screen_tree_role {
    Q_OBJECT
public:
    explicit standin_tree_window(QWidget* parent = nullptr);
    QTreeWidget* screen_tree() override { return tv1; }

private:
    QTreeWidget* tv1;
};

class standin_attribute_window : public QWidget, public attribute_panel_role {
    Q_OBJECT
public:
    explicit standin_attribute_window(QWidget* parent = nullptr);
    // The stand-in has no size boxes yet.
    void show_screen_size(int, int) override {}
};

class standin_canvas_window : public QWidget {
    Q_OBJECT
public:
    explicit standin_canvas_window(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
