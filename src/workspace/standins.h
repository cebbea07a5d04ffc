#pragma once
// Stand-ins for the screen tree, the attribute panel and the screen canvas:
// they take those windows' places in the main window (left dock, bottom dock,
// scroll box) until the windows themselves are registered in their stead.
#include <QTreeWidget>
#include <QWidget>

class standin_tree_window : public QWidget {
    Q_OBJECT
public:
    explicit standin_tree_window(QWidget* parent = nullptr);
    QTreeWidget* tv1;
};

class standin_attribute_window : public QWidget {
    Q_OBJECT
public:
    explicit standin_attribute_window(QWidget* parent = nullptr);
};

class standin_canvas_window : public QWidget {
    Q_OBJECT
public:
    explicit standin_canvas_window(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};
