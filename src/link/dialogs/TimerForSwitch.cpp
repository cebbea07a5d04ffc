/*
 * Shows the timer-switch flag and the three on/off slots of the record that card() returns, and
 * writes each operator change straight back into that record. FormShow fills the widgets while
 * loading_flag is 85, and every handler checks for 85 so that showing never rewrites the record.
 * The "Used" radio button enables the settings group, and inside it a slot's two time pickers are
 * enabled only while that slot's box is ticked. The send button passes the stored record and the
 * link to send_timer_switch.
 */
#include "link/dialogs/TimerForSwitch.h"

#include <QShowEvent>

#include "link/timer_switch.h"
#include "model/Struct.h"
#include "model/services.h"
#include "ui_TimerForSwitch.h"
#include "widgets/typed_spin_box.h"

namespace {
// Turns a minute count into a time of day, with hours wrapping at 24 so a stored value of 1440 or
// more still gives a valid QTime: 1500 gives 25 % 24 = 1 hour and 0 minutes, so 01:00.
QTime minute_time(int minutes) { return QTime(minutes / 60 % 24, minutes % 60); }
}  // namespace

TForm18::TForm18(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm18>()) {
    ui_->setupUi(this);
    // Enter in a box finishes what is typed there; it never sends anything.
    keep_enter_from_buttons(this);
    connect(ui_->rg_on_off_0, &QRadioButton::clicked, this, &TForm18::rg_on_offClick);
    connect(ui_->rg_on_off_1, &QRadioButton::clicked, this, &TForm18::rg_on_offClick);
    connect(ui_->chk_1_on, &QCheckBox::clicked, this, &TForm18::chk_1_onClick);
    connect(ui_->chk_2_on, &QCheckBox::clicked, this, &TForm18::chk_2_onClick);
    connect(ui_->chk_3_on, &QCheckBox::clicked, this, &TForm18::chk_3_onClick);
    // timeChanged also fires for the setTime calls in FormShow, which is why slot_time_changed
    // checks loading_flag.
    connect(ui_->dtp_1_on, &QTimeEdit::timeChanged, this, &TForm18::dtp_1_onChange);
    connect(ui_->dtp_2_on, &QTimeEdit::timeChanged, this, &TForm18::dtp_2_onChange);
    connect(ui_->dtp_3_on, &QTimeEdit::timeChanged, this, &TForm18::dtp_3_onChange);
    connect(ui_->dtp_1_off, &QTimeEdit::timeChanged, this, &TForm18::dtp_1_offChange);
    connect(ui_->dtp_2_off, &QTimeEdit::timeChanged, this, &TForm18::dtp_2_offChange);
    connect(ui_->dtp_3_off, &QTimeEdit::timeChanged, this, &TForm18::dtp_3_offChange);
    connect(ui_->btn_setting, &QPushButton::clicked, this, &TForm18::btn_settingClick);
    connect(ui_->btn_cancel, &QPushButton::clicked, this, &TForm18::btn_cancelClick);
}

TForm18::~TForm18() = default;

// Spontaneous show events come from the window system, for example when the window is restored, so
// only a show that the program asks for reloads the widgets from the record.
void TForm18::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm18::set_send_enabled(bool enabled) { ui_->btn_setting->setEnabled(enabled); }

// slot must be 0, 1 or 2, because the array is indexed directly; slot_picker has the same rule.
QCheckBox* TForm18::slot_box(int slot) const {
    QCheckBox* const boxes[3] = {ui_->chk_1_on, ui_->chk_2_on, ui_->chk_3_on};
    return boxes[slot];
}

QTimeEdit* TForm18::slot_picker(int slot, bool on_time) const {
    QTimeEdit* const on[3] = {ui_->dtp_1_on, ui_->dtp_2_on, ui_->dtp_3_on};
    QTimeEdit* const off[3] = {ui_->dtp_1_off, ui_->dtp_2_off, ui_->dtp_3_off};
    return on_time ? on[slot] : off[slot];
}

// With no record it returns and leaves the widgets as they were. setChecked does not emit clicked,
// so the enabling of the group and of each slot's pickers comes from the explicit rg_on_offClick
// call at the end, made while the flag is still 85.
void TForm18::FormShow() {
    control_card_struct* c = card();
    if (!c) return;
    loading_flag = 85;
    (c->timer_switch_on != 0 ? ui_->rg_on_off_0 : ui_->rg_on_off_1)->setChecked(true);
    for (int i = 0; i < 3; ++i) {
        const timer_switch_slot& s = c->timer_slots[i];
        // Only a marker equal to TIMER_SLOT_IN_USE ticks the box; any other value shows the slot
        // as unused.
        slot_box(i)->setChecked(s.marker == TIMER_SLOT_IN_USE);
        slot_picker(i, true)->setTime(minute_time(s.on_minute));
        slot_picker(i, false)->setTime(minute_time(s.off_minute));
    }
    rg_on_offClick();
    loading_flag = 0;
}

// Enables the whole settings group, then has slot_checked re-disable the pickers of unticked
// slots. Its final step writes 1 or 0 as the flag.
void TForm18::rg_on_offClick() {
    const bool on = ui_->rg_on_off_0->isChecked();
    set_enabled_tree(ui_->grp_setting, on);
    // The pickers of a slot not in use stay disabled inside an enabled group.
    if (on)
        for (int i = 0; i < 3; ++i) slot_checked(i);
    // Skipped while loading, so a nonzero flag other than 1 is not rewritten to 1 just because the
    // dialog was shown.
    if (loading_flag == 85) return;
    if (control_card_struct* c = card()) c->timer_switch_on = on ? 1 : 0;
}

void TForm18::slot_checked(int slot) {
    const bool ticked = slot_box(slot)->isChecked();
    // isEnabled also reflects the group's parent chain, so with timing switched off both pickers
    // stay disabled whatever the box says.
    const bool enabled = ticked && ui_->grp_setting->isEnabled();
    slot_picker(slot, true)->setEnabled(enabled);
    slot_picker(slot, false)->setEnabled(enabled);
    if (loading_flag == 85) return;
    // A ticked box stores TIMER_SLOT_IN_USE and an unticked one stores 0. Skipping this while
    // loading keeps other stored marker values unchanged.
    if (control_card_struct* c = card()) c->timer_slots[slot].marker = ticked ? TIMER_SLOT_IN_USE : 0;
}

void TForm18::chk_1_onClick() { slot_checked(0); }
void TForm18::chk_2_onClick() { slot_checked(1); }
void TForm18::chk_3_onClick() { slot_checked(2); }

void TForm18::slot_time_changed(int slot, bool on_time) {
    if (loading_flag == 85) return;
    control_card_struct* c = card();
    if (!c) return;
    // picker_minutes gives hour * 60 + minute, 0 to 1439, which fits the u16. For example 07:30
    // gives 450.
    const u16 minutes = u16(picker_minutes(slot_picker(slot, on_time)));
    if (on_time)
        c->timer_slots[slot].on_minute = minutes;
    else
        c->timer_slots[slot].off_minute = minutes;
}

void TForm18::dtp_1_onChange() { slot_time_changed(0, true); }
void TForm18::dtp_2_onChange() { slot_time_changed(1, true); }
void TForm18::dtp_3_onChange() { slot_time_changed(2, true); }
void TForm18::dtp_1_offChange() { slot_time_changed(0, false); }
void TForm18::dtp_2_offChange() { slot_time_changed(1, false); }
void TForm18::dtp_3_offChange() { slot_time_changed(2, false); }

// Nothing is sent without both a record and a link. The record already holds every edit, so the
// widgets are not read here.
void TForm18::btn_settingClick() {
    control_card_struct* c = card();
    link_context* l = link();
    if (!c || !l) return;
    send_timer_switch(*l, *c);
}

void TForm18::btn_cancelClick() { close(); }

void TForm18::load_captions() {
    if (!has_language_file()) return;
    const QString sec = QStringLiteral("TimerForSwitch");
    auto text = [&sec](const char* key, const char* english) {
        return language_text(sec, QString::fromLatin1(key), QString::fromLatin1(english));
    };
    setWindowTitle(text("Caption", "Timer for switch setting"));
    ui_->rg_on_off->setTitle(text("UseTimingOn_Off", "Use Timimg On/Off ?"));
    ui_->rg_on_off_0->setText(text("Used", "Used"));
    ui_->rg_on_off_1->setText(text("NotUsed", "Not used"));
    ui_->grp_setting->setTitle(text("TimingSet", "Timing Set"));
    for (int i = 0; i < 3; ++i) slot_box(i)->setText(text("TurnOn", "Turn On"));
    for (QLabel* l : {ui_->lbl_1_off, ui_->lbl_2_off, ui_->lbl_3_off}) l->setText(text("TurnOff", "Turn Off"));
    const QString bright = QStringLiteral("Brightness");
    // The button captions come from the "Brightness" section, which is shared with the brightness
    // dialog.
    ui_->btn_setting->setText(language_text(bright, QStringLiteral("Setup"), QStringLiteral("Setup")));
    ui_->btn_cancel->setText(language_text(bright, QStringLiteral("Close"), QStringLiteral("Close")));
}
