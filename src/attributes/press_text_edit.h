#pragma once
// A rich-text edit that reports a mouse press after the
// caret moved to it, so handlers see the caret where the press put it.
#include "widgets/text_boxes.h"

class press_text_edit : public text_box {
    Q_OBJECT
public:
    using text_box::text_box;

signals:
    void mouse_pressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
