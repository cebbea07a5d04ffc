#pragma once
// The brightness dialog: the brightness block of the current screen's record
// in one of three modes (fixed, timed, automatic), each change written at
// once (closing keeps them), and "发送" to send the block.
#include <QDialog>
#include <memory>

#include "link/dialogs/dialog_helpers.h"

namespace Ui {
class TForm12;
}
class QCheckBox;
class QLabel;
class QSlider;

class TForm12 : public QDialog, public settings_target {
    Q_OBJECT
public:
    explicit TForm12(QWidget* parent = nullptr);
    ~TForm12() override;

    // The USB update set edits the record only: it disables sending.
    void set_send_enabled(bool enabled);
    void load_captions();

public slots:
    void FormCreate();
    void FormShow();
    void rb_ManualClick();
    void rb_timingClick();
    void rb_autoClick();
    void trckbr_ManualChange();
    void chk_timing_1Click();
    void chk_timing_2Click();
    void chk_timing_3Click();
    void chk_timing_4Click();
    void trckbr_timing_1Change();
    void trckbr_timing_2Change();
    void trckbr_timing_3Change();
    void trckbr_timing_4Change();
    void dtp_timing_1Change();
    void dtp_timing_2Change();
    void dtp_timing_3Change();
    void dtp_timing_4Change();
    void trckbr_auto_minChange();
    void trckbr_auto_maxChange();
    void edt_autoChange();
    void pgc1Change();
    void btn_sendClick();
    void btn_cancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct entry_controls {
        QCheckBox* box;
        QTimeEdit* picker;
        QSlider* bar;
        QLabel* label;
    };
    entry_controls entry(int i) const;
    void entry_checked(int i);
    void entry_level_changed(int i);
    void entry_time_changed(int i);
    void store_entry(control_card_struct& c, int i) const;

    std::unique_ptr<Ui::TForm12> ui_;
    int loading_flag = 0;
};
