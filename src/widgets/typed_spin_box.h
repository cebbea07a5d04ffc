#pragma once
// The one box in which a number is typed. Digits stand while the operator
// types (any digits up to six); the number counts once editing is finished:
// Enter, Tab or leaving the box, or finish_typing() when the window closes or
// a command reads what the boxes hold. Then a number above the maximum
// becomes the maximum, one below the minimum the minimum, the box shows it,
// and valueChanged fires once (a rule applied key by key would see "3" of
// "384", and a plain spin box swallows the digit that leaves its range). The
// arrows, the arrow keys and the wheel (while focused) count at once.
//
// Enter that has to correct the number goes no further: the dialog's default
// button waits for the next Enter, so the operator sees the number used
// before a dialog closes on it. Enter on a number in range goes on as usual.
//
// A box named "ud_<x>" names its text part "edt_<x>", the name of the edit
// that stood beside the up-down in the window's description.
#include <QSpinBox>

class typed_spin_box : public QSpinBox {
public:
    explicit typed_spin_box(QWidget* parent = nullptr);

    QValidator::State validate(QString& text, int& pos) const override;
    void fixup(QString& text) const override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// Ends the typing in the box that has the focus, when it is a spin box inside
// `within` (a window, a panel): what it shows is then the number in use. The
// focus stays where it is.
void finish_typing(const QWidget* within);

// Enter in a typed box ends the typing and goes no further: no push button of
// the window takes it (a dialog's buttons send to a controller, or close).
void keep_enter_from_buttons(QWidget* window);
