// The OK flag shared by the table and spreadsheet dialogs.
#include "ok_flag_dialog.h"

#include <QShowEvent>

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
