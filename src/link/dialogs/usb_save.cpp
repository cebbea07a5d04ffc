// TForm13, the USB update dialog.
#include "link/dialogs/usb_save.h"

#include <QFileDialog>
#include <QLabel>
#include <QListWidgetItem>
#include <QMouseEvent>
#include <QShowEvent>

#include "link/dialogs/TimerForSwitch.h"
#include "link/dialogs/bright.h"
#include "link/dialogs/dialog_helpers.h"
#include "link/dialogs/led_setting.h"
#include "link/program_transfer.h"
#include "link/usb_update.h"
#include "model/Struct.h"
#include "model/services.h"
#include "ui_usb_save.h"
#include "widgets/plain_text.h"
#include "widgets/typed_spin_box.h"

// Builds a fixed-size dialog with a two-panel status bar. Panel 0 shows the result of the last
// save and panel 1 the file-system note. Double clicks on the program list are handled in
// eventFilter.
TForm13::TForm13(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm13>()) {
    ui_->setupUi(this);
    // Enter in a box finishes what is typed there; it never sends anything.
    keep_enter_from_buttons(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // The dialog keeps its designer size; the slots below show and hide buttons without resizing
    // it.
    setFixedSize(size());
    stat_panel_[0] = plain_label(this);
    stat_panel_[0]->setMinimumWidth(300);
    // This text is replaced by load_captions when a language file exists.
    stat_panel_[1] = plain_label(this, QStringLiteral("支持FAT32文件系统"));
    ui_->stat->addWidget(stat_panel_[0], 1);
    ui_->stat->addWidget(stat_panel_[1]);
    connect(ui_->btn_refresh, &QPushButton::clicked, this, &TForm13::btn_refreshClick);
    connect(ui_->cbb_usb_drv, &QComboBox::currentIndexChanged, this, &TForm13::cbb_usb_drvChange);
    connect(ui_->chk_attr, &QCheckBox::clicked, this, &TForm13::chk_attrClick);
    connect(ui_->chk_scan, &QCheckBox::clicked, this, &TForm13::chk_scanClick);
    connect(ui_->chk_set_bri, &QCheckBox::clicked, this, &TForm13::chk_set_briClick);
    connect(ui_->chk_soft, &QCheckBox::clicked, this, &TForm13::chk_softClick);
    connect(ui_->chk_update_firmware, &QCheckBox::clicked, this, &TForm13::chk_update_firmwareClick);
    connect(ui_->chk_prg, &QCheckBox::clicked, this, &TForm13::chk_prgClick);
    connect(ui_->chk_time, &QCheckBox::clicked, this, &TForm13::chk_timeClick);
    connect(ui_->btn_cur, &QPushButton::clicked, this, &TForm13::btn_curClick);
    connect(ui_->btn_setting, &QPushButton::clicked, this, &TForm13::btn_settingClick);
    connect(ui_->btn_set_bri, &QPushButton::clicked, this, &TForm13::btn_set_briClick);
    connect(ui_->btn_TimerForSwitch, &QPushButton::clicked, this, &TForm13::btn_TimerForSwitchClick);
    connect(ui_->btn_firmware, &QPushButton::clicked, this, &TForm13::btn_firmwareClick);
    connect(ui_->btn_save_usb, &QPushButton::clicked, this, &TForm13::btn_save_usbClick);
    // Mouse events reach the list's viewport, not the list itself, so the filter is installed
    // there.
    ui_->chklst_prg->viewport()->installEventFilter(this);
    FormCreate();
}

TForm13::~TForm13() = default;

// Hints show for 10 s.
void TForm13::FormCreate() {
    // The three widgets that carry hints.
    for (QWidget* w : {static_cast<QWidget*>(ui_->chk_clear), static_cast<QWidget*>(ui_->chklst_prg),
                       static_cast<QWidget*>(ui_->btn_setting)})
        w->setToolTipDuration(10000);
}

void TForm13::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm13::FormShow() {
    // Each showing resets the clock pickers to now, lists the drives again and clears the last
    // save result.
    btn_curClick();
    btn_refreshClick();
    stat_panel_[0]->clear();
    // Ticks stay from the last showing; the hint must not keep that screen's values.
    if (ui_->btn_setting->isVisibleTo(this)) rebuild_setting_hint();
}

QString TForm13::status_text() const { return stat_panel_[0]->text(); }

// A card source, when set, takes precedence. The result may be null; btn_save_usbClick then does
// nothing.
control_card_struct* TForm13::record() const { return card ? card() : current_control_card(); }

void TForm13::clear_rows() { ui_->chklst_prg->clear(); }

void TForm13::add_row(const QString& program_name, qint64 bundle_size) {
    // Rows are added already ticked.
    add_ticked_row(ui_->chklst_prg, send_row_text(program_name, bundle_size));
}

void TForm13::tick_parameters_and_scan() {
    ui_->chk_attr->setChecked(true);
    ui_->chk_scan->setChecked(true);
    // setChecked does not emit clicked, so chk_attrClick is called directly to show the parameters
    // button.
    chk_attrClick();
}

void TForm13::btn_refreshClick() {
    ui_->cbb_usb_drv->clear();
    // listed_ runs parallel to the combo box entries; btn_save_usbClick maps the selected index
    // back into it.
    listed_ = drives ? drives() : usbset::system_removable_drives();
    for (const usbset::removable_drive& d : listed_) ui_->cbb_usb_drv->addItem(usbset::drive_entry_text(d));
    // The first drive is selected when none is.
    if (ui_->cbb_usb_drv->count() > 0 && ui_->cbb_usb_drv->currentIndex() < 0) ui_->cbb_usb_drv->setCurrentIndex(0);
}

void TForm13::chk_attrClick() {
    // One parameters button serves both boxes, so it is shown while either one is ticked.
    const bool shown = ui_->chk_attr->isChecked() || ui_->chk_scan->isChecked();
    ui_->btn_setting->setVisible(shown);
    if (shown) rebuild_setting_hint();
}

void TForm13::rebuild_setting_hint() {
    // Once load_captions has cleared the hints, this flag is false and the hint stays empty.
    if (!setting_hint_shown_) return;
    if (const control_card_struct* c = record())
        ui_->btn_setting->setToolTip(plain_tool_tip(usbset::parameter_hint(*c)));
}

void TForm13::chk_set_briClick() { ui_->btn_set_bri->setVisible(ui_->chk_set_bri->isChecked()); }

void TForm13::chk_softClick() { ui_->btn_TimerForSwitch->setVisible(ui_->chk_soft->isChecked()); }

void TForm13::chk_update_firmwareClick() {
    const bool on = ui_->chk_update_firmware->isChecked();
    ui_->edt_firmware->setVisible(on);
    ui_->btn_firmware->setVisible(on);
}

void TForm13::chk_prgClick() {
    const bool on = ui_->chk_prg->isChecked();
    ui_->chklst_prg->setEnabled(on);
    ui_->chk_clear->setEnabled(on);
}

void TForm13::chk_timeClick() {
    const bool on = ui_->chk_time->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(ui_->dtp_date), static_cast<QWidget*>(ui_->dtp_time),
                       static_cast<QWidget*>(ui_->lbl_time)})
        w->setEnabled(on);
    ui_->btn_cur->setVisible(on);
}

void TForm13::chklst_prgDblClick() { toggle_all_rows(ui_->chklst_prg); }

bool TForm13::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the double click, so the list does not also act on it.
    if (watched == ui_->chklst_prg->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        chklst_prgDblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm13::btn_curClick() {
    const QDateTime now = local_now();
    ui_->dtp_date->setDate(now.date());
    ui_->dtp_time->setTime(now.time());
}

void TForm13::btn_settingClick() {
    TForm10* dialog = screen_dialog ? screen_dialog() : nullptr;
    if (!dialog) return;
    // Sending is turned off while the dialog is open, so from here it only edits the record. The
    // hint is then rebuilt from the edited values.
    dialog->set_sending_allowed(false);
    dialog->open_locked(TForm10::opener::usb_dialog);
    dialog->set_sending_allowed(true);
    rebuild_setting_hint();
}

namespace {
// The editor shown modally as an editor of the record only.
template <class D> void edit_without_sending(const std::function<D*()>& find) {
    D* dialog = find ? find() : nullptr;
    if (!dialog) return;
    dialog->set_send_enabled(false);
    dialog->exec();
    dialog->set_send_enabled(true);
}
}  // namespace

void TForm13::btn_set_briClick() { edit_without_sending(brightness_dialog); }

void TForm13::btn_TimerForSwitchClick() { edit_without_sending(timer_dialog); }

void TForm13::btn_firmwareClick() {
    // A choose_file hook, when set, replaces the file dialog. A cancelled choice returns an empty
    // path and leaves the field unchanged.
    const QString path =
        choose_file ? choose_file(QStringLiteral("*.app"))
                    : QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("*.app (*.app)"));
    if (path.isEmpty()) return;
    // The bytes checked now are the bytes the set carries.
    if (!usbset::choose_program(path, &firmware_)) {
        // If the file is not accepted, the path field is emptied.
        ui_->edt_firmware->clear();
        return;
    }
    ui_->edt_firmware->setText(path);
}

void TForm13::btn_save_usbClick() {
    const control_card_struct* c = record();
    if (!c) return;
    // The last result is this attempt's: a refused save leaves no earlier success showing.
    stat_panel_[0]->clear();
    usbset::update_request r;
    const int drive = ui_->cbb_usb_drv->currentIndex();
    // An index outside listed_ leaves r.drive at its default.
    if (drive >= 0 && drive < listed_.size()) r.drive = listed_[drive];
    r.time = ui_->chk_time->isChecked();
    // Combined from both pickers; r.time decides whether it is used.
    r.clock = QDateTime(ui_->dtp_date->date(), ui_->dtp_time->time());
    r.parameters = ui_->chk_attr->isChecked();
    r.scan = ui_->chk_scan->isChecked();
    r.brightness = ui_->chk_set_bri->isChecked();
    r.timer_switch = ui_->chk_soft->isChecked();
    r.programs = ui_->chk_prg->isChecked();
    r.clear = ui_->chk_clear->isChecked();
    for (int i = 0; i < ui_->chklst_prg->count(); ++i)
        if (ui_->chklst_prg->item(i)->checkState() == Qt::Checked) r.ticked_rows << i;
    r.work_folder = work_folder;
    r.firmware = ui_->chk_update_firmware->isChecked();
    r.firmware_file = firmware_;

    usbset::update_plan plan;
    // Planning comes before writing, and if either step fails nothing more happens here, so the
    // status panel stays empty. The space and mount hooks fall back to the system queries.
    if (!usbset::plan_update_set(r, *c, &plan) ||
        !usbset::write_update_set(plan, space ? space : usbset::space_query(usbset::system_drive_space),
                                  mounted ? mounted : usbset::mount_check(usbset::system_mount_check)))
        return;
    const QString saved = usbset::saved_text();
    // The message names the plan's folder, and the status panel records the same text with a time
    // stamp.
    message_box(saved + QStringLiteral(" ( %1 )").arg(plan.folder));
    stat_panel_[0]->setText(format_log_line(local_now(), saved));
}

void TForm13::load_captions() {
    if (!has_language_file()) return;
    const QString sec = QStringLiteral("USB");
    auto text = [&sec](const char* key, const char* english) {
        return language_text(sec, QString::fromLatin1(key), QString::fromLatin1(english));
    };
    setWindowTitle(text("Caption", "Save the Configurations to the controller"));
    ui_->lbl_usb_drv->setText(text("SelectUSB", "Please select the USB device"));
    ui_->btn_refresh->setText(text("Refresh", "Refresh"));
    ui_->grp_type->setTitle(text("UpdateType", "Please choose the type of updates"));
    stat_panel_[1]->setText(text("Support", "just support FAT32"));
    ui_->chk_prg->setText(text("Program", "Program"));
    ui_->chk_attr->setText(text("ScreenParameters", "Screen Parameters"));
    ui_->chk_scan->setText(text("ScanParameters", "Scan Parameters"));
    ui_->chk_time->setText(text("CorrectTime", "Correct Time"));
    const QString brightness = text("Brightness", "Brightness");
    ui_->chk_set_bri->setText(brightness);
    ui_->btn_set_bri->setText(brightness);
    ui_->chk_clear->setText(text("Clear", "Before the update empty program"));
    const QString timer = text("TimerForSwitch", "Timer switch");
    ui_->chk_soft->setText(timer);
    ui_->btn_TimerForSwitch->setText(timer);
    ui_->btn_setting->setText(text("Parameters", "Parameters"));
    ui_->lbl_time->setText(text("Time", "Time"));
    ui_->btn_cur->setText(text("Current", "Current"));
    ui_->btn_save_usb->setText(text("Save", "Save"));
    for (QWidget* w : {static_cast<QWidget*>(ui_->chk_clear), static_cast<QWidget*>(ui_->chklst_prg),
                       static_cast<QWidget*>(ui_->btn_setting)})
        w->setToolTip(QString());
    // With this flag false, rebuild_setting_hint leaves the parameters button without a hint.
    setting_hint_shown_ = false;
}
