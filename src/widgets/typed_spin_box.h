#pragma once
// A number box whose typed value counts only once it is complete: when the
// operator presses Enter, leaves the box or steps with the arrows, never key
// by key (a rule applied to "3" would undo "384" as it is typed). While
// typing, any digits up to six may stand; when editing ends a number above
// the maximum comes back as the maximum, one below the minimum as the
// minimum.
#include <QSpinBox>

class typed_spin_box : public QSpinBox {
public:
    explicit typed_spin_box(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;
};
