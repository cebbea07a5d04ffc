#include "press_text_edit.h"

void press_text_edit::mousePressEvent(QMouseEvent* e) {
    QTextEdit::mousePressEvent(e);
    emit mouse_pressed();
}
