/*
 * Sets one enabled state on a widget and every descendant; null is ignored.
 */
#include "widgets/enabled_tree.h"

#include <QWidget>

void set_enabled_tree(QWidget* widget, bool enabled) {
    if (!widget) return;
    widget->setEnabled(enabled);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setEnabled(enabled);
}
