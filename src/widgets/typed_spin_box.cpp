/*
 * Keeps a typed number as typed until editing ends and only then brings it into range. validate
 * lets up to six digits stand whatever the range, and fixup clamps them, or puts back the current
 * value, when the spin box interprets its text. keyPressEvent decides before QSpinBox handles
 * Enter whether that Enter will change the number, and if so accepts the event so no parent acts
 * on it. finish_typing and keep_enter_from_buttons work on whole windows around these boxes.
 */
#include "widgets/typed_spin_box.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {
// Six digits stay below 999999, so toInt never overflows an int.
constexpr int kMaxDigits = 6;

bool all_digits(const QString& text) {
    // A sign, a space or a separator fails here, so "-5" is refused.
    return !text.isEmpty() && text.size() <= kMaxDigits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

typed_spin_box::typed_spin_box(QWidget* parent) : QSpinBox(parent) {
    // With tracking off, valueChanged waits for the text to be interpreted rather than firing on
    // each digit.
    setKeyboardTracking(false);
    connect(this, &QObject::objectNameChanged, this, [this](const QString& name) {
        if (name.startsWith(QLatin1String("ud_"))) lineEdit()->setObjectName(QStringLiteral("edt_") + name.mid(3));
    });
}

QValidator::State typed_spin_box::validate(QString& text, int&) const {
    // Intermediate, not Invalid, so the operator can clear the box before typing anew.
    if (text.isEmpty()) return QValidator::Intermediate;
    if (!all_digits(text)) return QValidator::Invalid;
    const int v = text.toInt();
    // With a range of 1 to 255, "384" is Intermediate and stays on screen, while "3" is
    // Acceptable.
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void typed_spin_box::fixup(QString& text) const {
    // With a maximum of 255, "384" becomes "255"; text that is not all digits falls back to the
    // current value.
    text = all_digits(text) ? QString::number(std::clamp(text.toInt(), minimum(), maximum())) : QString::number(value());
}

void typed_spin_box::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    QString typed = cleanText();
    int pos = 0;
    // Checked on a copy before the base class runs, because its handling of Enter interprets the
    // text and leaves it acceptable.
    const bool corrects = enter && validate(typed, pos) != QValidator::Acceptable;
    QSpinBox::keyPressEvent(e);
    // An accepted key event does not travel on to the dialog, so its default button is not
    // pressed.
    if (corrects) e->accept();
}

void finish_typing(const QWidget* within) {
    QWidget* focus = QApplication::focusWidget();
    if (!within || !focus || (focus != within && !within->isAncestorOf(focus))) return;
    // The walk upward from the focus finds the spin box that owns a focused line edit.
    for (QWidget* w = focus; w && w != within; w = w->parentWidget()) {
        if (auto* box = qobject_cast<QAbstractSpinBox*>(w)) {
            box->interpretText();
            return;
        }
    }
}

void keep_enter_from_buttons(QWidget* window) {
    // With autoDefault off, a button does not become the default merely by taking the focus.
    for (QPushButton* b : window->findChildren<QPushButton*>()) b->setAutoDefault(false);
}
