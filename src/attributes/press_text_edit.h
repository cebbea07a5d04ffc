#pragma once
// A rich-text edit that reports a mouse press after the
// caret moved to it, so handlers see the caret where the press put it.
#include <QTextEdit>

class press_text_edit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

signals:
    void mouse_pressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
