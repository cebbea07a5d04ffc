#include "gui_notifier.h"

#include <QMessageBox>

#include "inputbox.h"

void gui_notifier::message_box(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, owner_);
    box.exec();
}

void gui_notifier::error_box(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner_);
    box.exec();
}

bool gui_notifier::confirm(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel, owner_);
    return box.exec() == QMessageBox::Ok;
}

bool gui_notifier::confirm_warning(const QString& text, const QString& caption) {
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel, owner_);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

bool gui_notifier::input_box(const QString& caption, const QString& prompt, QString* value) {
    return ::input_box(owner_, caption, prompt, kInputHidden, value);
}
