/*
 * Implements a spin box whose validator accepts any digit string of up to nine digits and whose
 * fixup clamps the number to the range. It also implements a text edit that signals after its own
 * press handling.
 */
#include "edit_controls.h"

#include <algorithm>

namespace {
// More digits than this are refused as typed: no size or count needs them,
// and the number stays inside an int.
constexpr int kMaxDigits = 9;
}  // namespace

clamping_spin_box::clamping_spin_box(QWidget* parent) : QSpinBox(parent) { setKeyboardTracking(false); }

QValidator::State clamping_spin_box::validate(QString& text, int&) const {
    const QString t = text.trimmed();
    if (t.isEmpty()) return QValidator::Intermediate;
    const bool negative = t.startsWith(QLatin1Char('-'));
    const QString digits = negative ? t.mid(1) : t;
    // A minus sign is refused outright when the range has no negative numbers.
    if (digits.size() > kMaxDigits || (negative && minimum() >= 0)) return QValidator::Invalid;
    if (digits.isEmpty()) return QValidator::Intermediate;
    for (QChar c : digits)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QValidator::Invalid;
    const int value = t.toInt();
    // A number out of range stays Intermediate, so typing goes on and fixup clamps it. Example:
    // 300 in 0–255 becomes 255.
    return value >= minimum() && value <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void clamping_spin_box::fixup(QString& text) const {
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (ok) text = QString::number(std::clamp(value, minimum(), maximum()));
}

void press_text_edit::mousePressEvent(QMouseEvent* e) {
    QTextEdit::mousePressEvent(e);
    emit mouse_pressed();
}
