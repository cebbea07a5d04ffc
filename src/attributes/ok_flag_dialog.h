#pragma once
// The OK flag of the table and spreadsheet dialogs: cleared when the dialog
// is shown, set by its OK button, cleared by its cancel button; both buttons
// close the dialog (accept and reject). A subclass that must refuse an OK
// (a sheet that cannot be inserted) does not call ok_close. However the
// dialog closes, a number still being typed counts first.
#include <QDialog>

class ok_flag_dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    bool ok_flag() const { return ok_flag_; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    // Called when the dialog is shown, after the flag is cleared.
    virtual void FormShow() {}
    void ok_close();
    void cancel_close();

private:
    bool ok_flag_ = false;
};
