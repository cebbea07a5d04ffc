#pragma once
// The timer-switch dialog: the timed switching flag and the three slots of
// the current screen's record, each change written at once (closing keeps
// them), and "设置" to check and send them.
#include <QDialog>
#include <memory>

#include "link/dialogs/dialog_helpers.h"

namespace Ui {
class TForm18;
}
class QCheckBox;
class QTimeEdit;

class TForm18 : public QDialog, public settings_target {
    Q_OBJECT
public:
    explicit TForm18(QWidget* parent = nullptr);
    ~TForm18() override;

    // The USB update set edits the record only: it disables sending.
    void set_send_enabled(bool enabled);
    void load_captions();

public slots:
    void FormShow();
    void rg_on_offClick();
    void chk_1_onClick();
    void chk_2_onClick();
    void chk_3_onClick();
    void dtp_1_onChange();
    void dtp_2_onChange();
    void dtp_3_onChange();
    void dtp_1_offChange();
    void dtp_2_offChange();
    void dtp_3_offChange();
    void btn_settingClick();
    void btn_cancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void slot_checked(int slot);
    void slot_time_changed(int slot, bool on_time);
    QCheckBox* slot_box(int slot) const;
    QTimeEdit* slot_picker(int slot, bool on_time) const;

    std::unique_ptr<Ui::TForm18> ui_;
    int loading_flag = 0;
};
