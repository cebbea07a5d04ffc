// The OK flag shared by the table and spreadsheet dialogs.
#include "ok_flag_dialog.h"

#include <QShowEvent>

#include "widgets/typed_spin_box.h"

void ok_flag_dialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    ok_flag_ = false;
    FormShow();
}

void ok_flag_dialog::ok_close() {
    ok_flag_ = true;
    accept();
}

void ok_flag_dialog::cancel_close() {
    ok_flag_ = false;
    reject();
}

void ok_flag_dialog::done(int result) {
    finish_typing(this);
    QDialog::done(result);
}
