#pragma once
// Two controls the text pages type into and press on.
//
// clamping_spin_box: a spin box that takes any whole number as typed and
// brings it to the nearest bound once editing is finished (Enter, leaving the
// box), so "300" becomes the maximum rather than "30" (a plain spin box
// refuses the digit that would leave its range). Typed digits count only
// when the number is complete; the arrows count at once.
//
// press_text_edit: a rich-text edit that reports a mouse press after the
// caret moved to it, so handlers see the caret where the press put it.
#include <QSpinBox>
#include <QTextEdit>

class clamping_spin_box : public QSpinBox {
    Q_OBJECT
public:
    explicit clamping_spin_box(QWidget* parent = nullptr);

protected:
    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};

class press_text_edit : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;

signals:
    void mouse_pressed();

protected:
    void mousePressEvent(QMouseEvent* e) override;
};
