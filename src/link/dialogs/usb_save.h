#pragma once
// TForm13, the USB update dialog: chooses a removable drive and what goes
// into the update set (programs, screen parameters, scan configuration,
// clock, brightness, timed switching, controller program) and writes the set
// (link/usb_update.h). It never talks to a controller: its screen-parameter,
// brightness and timer-switch buttons open those dialogs as editors of the
// current screen's record, their send buttons off.
#include <QDialog>
#include <functional>
#include <memory>

#include "link/removable_drives.h"
#include "link/usb_update.h"

namespace Ui {
class TForm13;
}
class QLabel;
class TForm10;
class TForm12;
class TForm18;
struct control_card_struct;

class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(QWidget* parent = nullptr);
    ~TForm13() override;

    // The list, as the main window's USB command fills it.
    void clear_rows();
    void add_row(const QString& program_name, qint64 bundle_size);
    // Ticks the screen-parameter and scan boxes (a start without a project).
    void tick_parameters_and_scan();
    void load_captions();

    // Providers; defaults: the removable drives mounted now, whether the
    // chosen one still is, the system's open dialog, the current screen's
    // record, "tmp/" next to the program, the free space the system reports.
    std::function<QList<usbset::removable_drive>()> drives;
    usbset::mount_check mounted;
    std::function<QString(const QString& filter)> choose_file;
    std::function<control_card_struct*()> card;
    QString work_folder;
    usbset::space_query space;
    // The editor dialogs behind the buttons (found when pressed).
    std::function<TForm10*()> screen_dialog;
    std::function<TForm12*()> brightness_dialog;
    std::function<TForm18*()> timer_dialog;

    QString status_text() const;  // panel 0

public slots:
    void FormCreate();
    void FormShow();
    void btn_refreshClick();
    void cbb_usb_drvChange() {}
    void chk_attrClick();
    void chk_scanClick() { chk_attrClick(); }
    void chk_set_briClick();
    void chk_softClick();
    void chk_update_firmwareClick();
    void chk_prgClick();
    void chk_timeClick();
    void chklst_prgDblClick();
    void btn_curClick();
    void btn_settingClick();
    void btn_set_briClick();
    void btn_TimerForSwitchClick();
    void btn_firmwareClick();
    void btn_save_usbClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    control_card_struct* record() const;
    void rebuild_setting_hint();

    std::unique_ptr<Ui::TForm13> ui_;
    QLabel* stat_panel_[2] = {nullptr, nullptr};
    QList<usbset::removable_drive> listed_;
    usbset::chosen_program firmware_;
    bool setting_hint_shown_ = true;  // a language file switches the hints off
};
