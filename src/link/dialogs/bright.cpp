/*
 * Edits the brightness block of the record that card() returns in one of three modes (manual,
 * timed or automatic), each shown on a page of a tab widget whose tab bar is hidden. The radio
 * buttons are the only way to change the page, and each one also writes the mode byte. FormShow
 * normalises the mode and fills only that mode's page while loading_flag is 85, so most handlers
 * skip their writes. Byte 1 of the block serves both as the manual level and as the automatic
 * minimum; byte 2 is the automatic maximum. Each timed entry holds four bytes: enabled, hour,
 * minute and level. Sending disables the button until the transfer's callback runs.
 */
#include "link/dialogs/bright.h"

#include <QShowEvent>
#include <QTabBar>

#include "link/brightness.h"
#include "model/Struct.h"
#include "model/services.h"
#include "ui_bright.h"
#include "widgets/typed_spin_box.h"

TForm12::TForm12(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::TForm12>()) {
    ui_->setupUi(this);
    keep_enter_from_buttons(this);
    connect(ui_->rb_Manual, &QRadioButton::clicked, this, &TForm12::rb_ManualClick);
    connect(ui_->rb_timing, &QRadioButton::clicked, this, &TForm12::rb_timingClick);
    connect(ui_->rb_auto, &QRadioButton::clicked, this, &TForm12::rb_autoClick);
    connect(ui_->trckbr_Manual, &QSlider::valueChanged, this, &TForm12::trckbr_ManualChange);
    // Member-function pointer tables let the loop below connect entry i to its own handlers. The
    // tables hold 4 items, so brightness_timed_entries must not exceed 4.
    void (TForm12::*const boxes[4])() = {&TForm12::chk_timing_1Click, &TForm12::chk_timing_2Click,
                                         &TForm12::chk_timing_3Click, &TForm12::chk_timing_4Click};
    void (TForm12::*const bars[4])() = {&TForm12::trckbr_timing_1Change, &TForm12::trckbr_timing_2Change,
                                        &TForm12::trckbr_timing_3Change, &TForm12::trckbr_timing_4Change};
    void (TForm12::*const pickers[4])() = {&TForm12::dtp_timing_1Change, &TForm12::dtp_timing_2Change,
                                           &TForm12::dtp_timing_3Change, &TForm12::dtp_timing_4Change};
    for (int i = 0; i < brightness_timed_entries; ++i) {
        const entry_controls e = entry(i);
        connect(e.box, &QCheckBox::clicked, this, boxes[i]);
        connect(e.bar, &QSlider::valueChanged, this, bars[i]);
        connect(e.picker, &QTimeEdit::timeChanged, this, pickers[i]);
    }
    connect(ui_->trckbr_auto_min, &QSlider::valueChanged, this, &TForm12::trckbr_auto_minChange);
    connect(ui_->trckbr_auto_max, &QSlider::valueChanged, this, &TForm12::trckbr_auto_maxChange);
    connect(ui_->ud_auto, &QSpinBox::valueChanged, this, &TForm12::edt_autoChange);
    connect(ui_->pgc1, &QTabWidget::currentChanged, this, &TForm12::pgc1Change);
    connect(ui_->btn_send, &QPushButton::clicked, this, &TForm12::btn_sendClick);
    connect(ui_->btn_cancel, &QPushButton::clicked, this, &TForm12::btn_cancelClick);
    FormCreate();
}

TForm12::~TForm12() = default;

void TForm12::FormCreate() {
    // With the tab bar hidden, only the radio buttons change the page, so the page shown always
    // matches the mode.
    ui_->pgc1->tabBar()->hide();
    ui_->pgc1->setCurrentIndex(0);
}

void TForm12::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TForm12::set_send_enabled(bool enabled) { ui_->btn_send->setEnabled(enabled); }

// i must be 0 to 3, because the array is indexed directly.
TForm12::entry_controls TForm12::entry(int i) const {
    const entry_controls all[4] = {
        {ui_->chk_timing_1, ui_->dtp_timing_1, ui_->trckbr_timing_1, ui_->lbl_timing_1},
        {ui_->chk_timing_2, ui_->dtp_timing_2, ui_->trckbr_timing_2, ui_->lbl_timing_2},
        {ui_->chk_timing_3, ui_->dtp_timing_3, ui_->trckbr_timing_3, ui_->lbl_timing_3},
        {ui_->chk_timing_4, ui_->dtp_timing_4, ui_->trckbr_timing_4, ui_->lbl_timing_4},
    };
    return all[i];
}

void TForm12::FormShow() {
    control_card_struct* c = card();
    if (!c) return;
    // A mode byte outside 0..2 is shown as another mode; the record takes
    // that mode, so what is sent is what was shown.
    const int m = normalize_brightness_mode(*c);
    // Setting the page emits currentChanged; pgc1Change does nothing with it.
    ui_->pgc1->setCurrentIndex(m);
    loading_flag = 85;
    if (m == 0) {
        ui_->rb_Manual->setChecked(true);
        // While loading, rb_ManualClick rewrites only the mode byte, which already equals m, and
        // leaves the level byte alone.
        rb_ManualClick();
        // % 17 keeps the level in 0 to 16, so a stored 20 shows as 3. trckbr_ManualChange has no
        // loading check, so when this changes the slider the reduced value is written back to byte
        // 1.
        ui_->trckbr_Manual->setValue(brightness_byte(*c, 1) % 17);
        ui_->lbl_cur->setText(QString::asprintf("%i", ui_->trckbr_Manual->value()));
    } else if (m == 1) {
        ui_->rb_timing->setChecked(true);
        rb_timingClick();
        for (int i = 0; i < brightness_timed_entries; ++i) {
            const std::uint8_t* b = brightness_timed_entry(*c, i);
            const entry_controls e = entry(i);
            // setChecked does not emit clicked, so entry_checked is called to enable or disable
            // the entry's label, bar and picker.
            e.box->setChecked(b[0] != 0);
            entry_checked(i);
            e.bar->setValue(b[3]);
            e.label->setText(QString::asprintf("%i", e.bar->value()));
            // An hour above 23 or a minute above 59 gives an invalid QTime, and the picker then
            // keeps its previous time.
            const QTime t(b[1], b[2]);
            if (t.isValid()) e.picker->setTime(t);
        }
    } else {
        ui_->rb_auto->setChecked(true);
        rb_autoClick();
        // The min/max handlers return while loading, so their keep-min-below-max adjustment is not
        // applied to stored values here. The labels are set explicitly on the next lines.
        ui_->trckbr_auto_min->setValue(brightness_byte(*c, 1));
        ui_->trckbr_auto_max->setValue(brightness_byte(*c, 2));
        ui_->lbl_auto_b_min_cur->setText(QString::asprintf("%i", ui_->trckbr_auto_min->value()));
        ui_->lbl_auto_b_max_cur->setText(QString::asprintf("%i", ui_->trckbr_auto_max->value()));
        ui_->ud_auto->setValue(brightness_period(*c));
    }
    loading_flag = 0;
}

// An operator click also copies the slider's level into byte 1, so the record matches what the
// manual page shows.
void TForm12::rb_ManualClick() {
    ui_->pgc1->setCurrentIndex(0);
    control_card_struct* c = card();
    if (!c) return;
    c->Screen_B_Mode = 0;
    if (loading_flag != 85) brightness_byte(*c, 1) = std::uint8_t(ui_->trckbr_Manual->value());
}

// Switching to timed mode by click stores all four entries as the widgets show them, since
// FormShow filled only the page of the mode that was loaded.
void TForm12::rb_timingClick() {
    ui_->pgc1->setCurrentIndex(1);
    control_card_struct* c = card();
    if (!c || loading_flag == 85) return;
    c->Screen_B_Mode = 1;
    for (int i = 0; i < brightness_timed_entries; ++i) store_entry(*c, i);
}

// Only the mode byte changes. Bytes 1 and 2 keep whatever the previous mode stored there until a
// bar moves.
void TForm12::rb_autoClick() {
    ui_->pgc1->setCurrentIndex(2);
    if (control_card_struct* c = card()) c->Screen_B_Mode = 2;
}

void TForm12::trckbr_ManualChange() {
    ui_->lbl_cur->setText(QString::asprintf("%i", ui_->trckbr_Manual->value()));
    if (control_card_struct* c = card()) brightness_byte(*c, 1) = std::uint8_t(ui_->trckbr_Manual->value());
}

// Byte layout of a timed entry: [0] 1 if ticked, else 0; [1] hour; [2] minute; [3] level from the
// bar.
void TForm12::store_entry(control_card_struct& c, int i) const {
    const entry_controls e = entry(i);
    std::uint8_t* b = brightness_timed_entry(c, i);
    b[0] = e.box->isChecked() ? 1 : 0;
    b[1] = std::uint8_t(e.picker->time().hour());
    b[2] = std::uint8_t(e.picker->time().minute());
    b[3] = std::uint8_t(e.bar->value());
}

// The label, bar and picker follow the box, and the enabled byte is written only for an operator
// change.
void TForm12::entry_checked(int i) {
    const entry_controls e = entry(i);
    const bool on = e.box->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(e.label), static_cast<QWidget*>(e.bar), static_cast<QWidget*>(e.picker)})
        w->setEnabled(on);
    if (loading_flag == 85) return;
    if (control_card_struct* c = card()) brightness_timed_entry(*c, i)[0] = on ? 1 : 0;
}

// The label always follows the bar; the level byte is written only outside loading.
void TForm12::entry_level_changed(int i) {
    const entry_controls e = entry(i);
    e.label->setText(QString::asprintf("%i", e.bar->value()));
    if (loading_flag == 85) return;
    if (control_card_struct* c = card()) brightness_timed_entry(*c, i)[3] = std::uint8_t(e.bar->value());
}

// Hour 0 to 23 and minute 0 to 59 go into bytes 1 and 2 of entry i.
void TForm12::entry_time_changed(int i) {
    if (loading_flag == 85) return;
    control_card_struct* c = card();
    if (!c) return;
    const QTime t = entry(i).picker->time();
    brightness_timed_entry(*c, i)[1] = std::uint8_t(t.hour());
    brightness_timed_entry(*c, i)[2] = std::uint8_t(t.minute());
}

void TForm12::chk_timing_1Click() { entry_checked(0); }
void TForm12::chk_timing_2Click() { entry_checked(1); }
void TForm12::chk_timing_3Click() { entry_checked(2); }
void TForm12::chk_timing_4Click() { entry_checked(3); }
void TForm12::trckbr_timing_1Change() { entry_level_changed(0); }
void TForm12::trckbr_timing_2Change() { entry_level_changed(1); }
void TForm12::trckbr_timing_3Change() { entry_level_changed(2); }
void TForm12::trckbr_timing_4Change() { entry_level_changed(3); }
void TForm12::dtp_timing_1Change() { entry_time_changed(0); }
void TForm12::dtp_timing_2Change() { entry_time_changed(1); }
void TForm12::dtp_timing_3Change() { entry_time_changed(2); }
void TForm12::dtp_timing_4Change() { entry_time_changed(3); }

// The bar the operator drags wins: the other one follows it, so the lowest
// level never stands above the highest.
void TForm12::trckbr_auto_minChange() {
    if (loading_flag == 85) return;
    // Raising the maximum emits its valueChanged, and trckbr_auto_maxChange then stores byte 2 as
    // well. For example, dragging the minimum to 12 while the maximum is 9 sets the maximum to 12,
    // and both bytes become 12.
    if (ui_->trckbr_auto_max->value() < ui_->trckbr_auto_min->value())
        ui_->trckbr_auto_max->setValue(ui_->trckbr_auto_min->value());
    ui_->lbl_auto_b_min_cur->setText(QString::asprintf("%i", ui_->trckbr_auto_min->value()));
    if (control_card_struct* c = card()) brightness_byte(*c, 1) = std::uint8_t(ui_->trckbr_auto_min->value());
}

void TForm12::trckbr_auto_maxChange() {
    if (loading_flag == 85) return;
    // This mirrors the minimum's handler: lowering the minimum runs trckbr_auto_minChange, which
    // stores byte 1.
    if (ui_->trckbr_auto_min->value() > ui_->trckbr_auto_max->value())
        ui_->trckbr_auto_min->setValue(ui_->trckbr_auto_max->value());
    ui_->lbl_auto_b_max_cur->setText(QString::asprintf("%i", ui_->trckbr_auto_max->value()));
    if (control_card_struct* c = card()) brightness_byte(*c, 2) = std::uint8_t(ui_->trckbr_auto_max->value());
}

void TForm12::edt_autoChange() {
    if (loading_flag == 85) return;
    if (control_card_struct* c = card()) set_brightness_period(*c, ui_->ud_auto->value());
}

void TForm12::pgc1Change() {}

// The button stays disabled until send_brightness calls back. It is re-enabled whether or not the
// send succeeded.
void TForm12::btn_sendClick() {
    control_card_struct* c = card();
    link_context* l = link();
    if (!c || !l) return;
    ui_->btn_send->setEnabled(false);
    send_brightness(*l, *c, [this](bool) { ui_->btn_send->setEnabled(true); });
}

void TForm12::btn_cancelClick() { close(); }

void TForm12::load_captions() {
    if (!has_language_file()) return;
    const QString sec = QStringLiteral("Brightness");
    auto text = [&sec](const char* key, const char* english) {
        return language_text(sec, QString::fromLatin1(key), QString::fromLatin1(english));
    };
    setWindowTitle(text("BrightnessAdjustment", "Brightness Adjustment"));
    ui_->rb_Manual->setText(text("ManualAdjustment", "Manual Adjustment"));
    ui_->rb_timing->setText(text("TimerAdjustment", "Timer Adjustment"));
    ui_->rb_auto->setText(text("AutomaticAdjustment", "Automatic Adjustment"));
    ui_->lbl_min->setText(text("Dark", "Dark"));
    ui_->lbl_max->setText(text("Bright", "Bright"));
    ui_->btn_send->setText(text("Setup", "Setup"));
    ui_->btn_cancel->setText(text("Close", "Close"));
}
