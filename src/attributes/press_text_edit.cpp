/*
 * Emits mouse_pressed only after the base handler has moved the caret.
 */
#include "press_text_edit.h"

void press_text_edit::mousePressEvent(QMouseEvent* e) {
    text_box::mousePressEvent(e);
    emit mouse_pressed();
}
