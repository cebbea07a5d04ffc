#include "widgets/typed_spin_box.h"

#include <algorithm>

namespace {
constexpr int kMaxDigits = 6;

bool all_digits(const QString& text) {
    return !text.isEmpty() && text.size() <= kMaxDigits &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}
}  // namespace

typed_spin_box::typed_spin_box(QWidget* parent) : QSpinBox(parent) { setKeyboardTracking(false); }

QValidator::State typed_spin_box::validate(QString& text, int&) const {
    if (text.isEmpty()) return QValidator::Intermediate;
    if (!all_digits(text)) return QValidator::Invalid;
    const int v = text.toInt();
    return v >= minimum() && v <= maximum() ? QValidator::Acceptable : QValidator::Intermediate;
}

void typed_spin_box::fixup(QString& text) const {
    text = all_digits(text) ? QString::number(std::clamp(text.toInt(), minimum(), maximum())) : QString::number(value());
}
