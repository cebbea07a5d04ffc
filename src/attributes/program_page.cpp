/*
 * Fills the program page from the program being edited and writes each operator edit back into it.
 * load fills every control under a loading_scope, and each handler checks loading() before
 * storing; a handler that also syncs controls, such as the spoken-text radios, still does its
 * enabling during a fill and skips only the store. The play mode and its count, the three schedule
 * bits of Play_Time_Type, the day bits of Play_Week and the tts fields each belong to one group of
 * controls. The border handlers of the same class work on the program's Frame fields in the same
 * way.
 */
#include "program_page.h"

#include <QDate>
#include <QTime>

#include "attribute.h"
#include "frame_controls.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "ui_program_page.h"

namespace {

constexpr int kTtsLimit = 2040;
// Each schedule kind has its own bit, so date, time and week can be on together; for example date
// and week on gives 1 | 4 = 5.
constexpr u16 kDateOn = 1, kTimeOn = 2, kWeekOn = 4;

const caption_row kCaptions[] = {
    {"grp_play_mode", "attribute", "PlayMode", "Play Mode"},
    {"rb_counts", "attribute", "OrderPlay", "Order Play"},
    {"rb_time", "attribute", "TimePaly", "Time Paly(s)"},
    {"rb_always", "attribute", "LoopPlay", "Loop Play"},
    {"chk_prg_frame", "attribute", "Border"},
    {"rb_frame_single", "attribute", "SingleColor", "Single Color"},
    {"rb_frame_db", "attribute", "MultiColour", "Multi Colour"},
    {"lbl_custom", "attribute", "Custom"},
    {"lbl_action", "attribute", "Method"},
    {"lbl_frame_speed", "attribute", "Speed"},
    {"chk_play_date", "attribute", "PlayDate", "Play Date"},
    {"lbl_start_date", "attribute", "Start"},
    {"lbl_end_date", "attribute", "End"},
    {"chk_play_time", "attribute", "PlayTime", "Play Time"},
    {"lbl_start_time", "attribute", "Start"},
    {"lbl_end_time", "attribute", "End"},
    {"chk_play_week", "attribute", "PlayWeek", "Play Week"},
    {"chk_w1", "attribute", "Mon", "Mon."},
    {"chk_w2", "attribute", "Tues", "Tues."},
    {"chk_w3", "attribute", "Wed", "Wed."},
    {"chk_w4", "attribute", "Thur", "Thur."},
    {"chk_w5", "attribute", "Fri", "Fri."},
    {"chk_w6", "attribute", "Sat", "Sat."},
    {"chk_w7", "attribute", "Sun", "Sun."},
    {"chk_w8", "attribute", "All"},
};

}  // namespace

program_page::program_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_prg>()) {
    ui->setupUi(this);
    // The day boxes' bits of Play_Week: Monday to Saturday 1 to 6, Sunday 0.
    const QList<QCheckBox*> days = {ui->chk_w1, ui->chk_w2, ui->chk_w3, ui->chk_w4, ui->chk_w5, ui->chk_w6, ui->chk_w7};
    // load_schedule and chk_w1Click read these Tags back as bit shifts; for example chk_w3 has Tag
    // 3 and so bit 8.
    for (int i = 0; i < days.size(); ++i) days[i]->setProperty("Tag", i < 6 ? i + 1 : 0);
    frame().fill_lists();
    // Today stays shown whenever a fill meets an invalid stored date, because load_schedule sets
    // only valid dates.
    ui->dtp_start_date->setDate(QDate::currentDate());
    ui->dtp_end_date->setDate(QDate::currentDate());
    // Connected last, so setting today's dates above reaches no handler.
    connect_controls();
}

program_page::~program_page() = default;

void program_page::connect_controls() {
    connect(ui->rb_counts, &QRadioButton::clicked, this, &program_page::rb_countsClick);
    connect(ui->rb_time, &QRadioButton::clicked, this, &program_page::rb_timeClick);
    connect(ui->rb_always, &QRadioButton::clicked, this, &program_page::rb_alwaysClick);
    // valueChanged fires on setValue as well, which is why these handlers check loading().
    connect(ui->ud_counts, &QSpinBox::valueChanged, this, &program_page::edt_countsChange);
    connect(ui->ud_time, &QSpinBox::valueChanged, this, &program_page::edt_timeChange);
    connect(ui->chk_play_date, &QCheckBox::clicked, this, &program_page::chk_play_dateClick);
    connect(ui->chk_play_time, &QCheckBox::clicked, this, &program_page::chk_play_timeClick);
    connect(ui->chk_play_week, &QCheckBox::clicked, this, &program_page::chk_play_weekClick);
    connect(ui->dtp_start_date, &QDateEdit::dateChanged, this, &program_page::dtp_start_dateChange);
    connect(ui->dtp_end_date, &QDateEdit::dateChanged, this, &program_page::dtp_end_dateChange);
    connect(ui->dtp_start_time, &QTimeEdit::timeChanged, this, &program_page::dtp_start_timeChange);
    connect(ui->dtp_end_time, &QTimeEdit::timeChanged, this, &program_page::dtp_end_timeChange);
    // All seven day boxes share one slot, which finds its box through sender().
    for (QCheckBox* b : {ui->chk_w1, ui->chk_w2, ui->chk_w3, ui->chk_w4, ui->chk_w5, ui->chk_w6, ui->chk_w7})
        connect(b, &QCheckBox::clicked, this, &program_page::chk_w1Click);
    connect(ui->chk_w8, &QCheckBox::clicked, this, &program_page::chk_w8Click);
    connect(ui->chk_play_tts, &QCheckBox::clicked, this, &program_page::chk_play_ttsClick);
    connect(ui->mmo_tts, &QPlainTextEdit::textChanged, this, &program_page::mmo_ttsChange);
    connect(ui->rb_tts_none, &QRadioButton::clicked, this, &program_page::rb_tts_noneClick);
    connect(ui->rb_tts_counts, &QRadioButton::clicked, this, &program_page::rb_tts_countsClick);
    connect(ui->ud_tts_counts, &QSpinBox::valueChanged, this, &program_page::ud_tts_countsClick);

    connect(ui->chk_prg_frame, &QCheckBox::clicked, this, &program_page::chk_prg_frameClick);
    connect(ui->rb_frame_single, &QRadioButton::clicked, this, &program_page::rb_frame_singleClick);
    connect(ui->rb_frame_db, &QRadioButton::clicked, this, &program_page::rb_frame_dbClick);
    // activated fires only on an operator's choice, not on setCurrentIndex, so a fill of the
    // combos reaches none of these handlers.
    connect(ui->cbb_frame_single, &QComboBox::activated, this, &program_page::cbb_frame_singleChange);
    connect(ui->cbb_frame_db, &QComboBox::activated, this, &program_page::cbb_frame_dbChange);
    connect(ui->cbb_frame_color, &QComboBox::activated, this, &program_page::cbb_frame_colorChange);
    connect(ui->cbb_action, &QComboBox::activated, this, &program_page::cbb_actionChange);
    connect(ui->cbb_frame_speed, &QComboBox::activated, this, &program_page::cbb_frame_speedChange);
}

void program_page::load_captions(const LanguageFile& lang) {
    apply_caption_rows(this, kCaptions, lang);
    frame().load_captions(lang);
}

void program_page::set_colour_lists(const QStringList& names) {
    // The colour list is built for the current screen.
    ui->cbb_frame_color->set_colour_items(names, current_screen());
}

void program_page::set_multi_colour_enabled(bool enabled) { ui->rb_frame_db->setEnabled(enabled); }

// ---- Filling

void program_page::load() {
    program_struct* p = editing_program();
    if (!p) return;
    // While the guard lives, handlers that the fill's setters reach see loading() and store
    // nothing.
    loading_scope guard(panel());
    load_frame(p);

    // Both spins are disabled first, and only the spin of the loaded mode is enabled again.
    ui->ud_time->setEnabled(false);
    ui->ud_counts->setEnabled(false);
    // Play_Mode 2 is by time and 3 always; any other value, 0 included, is shown as by count.
    if (p->Play_Mode == 2) {
        ui->ud_time->setEnabled(true);
        ui->rb_time->setChecked(true);
    } else if (p->Play_Mode == 3) {
        ui->rb_always->setChecked(true);
    } else {
        // Only count mode puts Play_Counts in ud_counts; otherwise ud_counts keeps the value it
        // had.
        ui->ud_counts->setValue(p->Play_Counts);
        ui->ud_counts->setEnabled(true);
        ui->rb_counts->setChecked(true);
    }
    // ud_time gets Play_Counts in every mode; setValue clamps it to the spin's range.
    ui->ud_time->setValue(p->Play_Counts);

    load_schedule(p);
    load_tts(p);
}

void program_page::load_schedule(program_struct* p) {
    const bool date_on = p->Play_Time_Type & kDateOn;
    ui->chk_play_date->setChecked(date_on);
    // Fields that make no real date, such as month 0, give an invalid QDate, and the edit then
    // keeps the date it showed.
    const QDate start(p->start_date.year, p->start_date.month, p->start_date.day);
    const QDate end(p->end_date.year, p->end_date.month, p->end_date.day);
    if (start.isValid()) ui->dtp_start_date->setDate(start);
    if (end.isValid()) ui->dtp_end_date->setDate(end);
    set_enabled_tree(ui->grp_play_date, date_on);

    const bool time_on = p->Play_Time_Type & kTimeOn;
    ui->chk_play_time->setChecked(time_on);
    const QTime from(p->start_time.hour, p->start_time.minute, p->start_time.second);
    const QTime to(p->end_time.hour, p->end_time.minute, p->end_time.second);
    if (from.isValid()) ui->dtp_start_time->setTime(from);
    if (to.isValid()) ui->dtp_end_time->setTime(to);
    set_enabled_tree(ui->grp_play_time, time_on);

    const bool week_on = p->Play_Time_Type & kWeekOn;
    ui->chk_play_week->setChecked(week_on);
    for (QCheckBox* b : {ui->chk_w1, ui->chk_w2, ui->chk_w3, ui->chk_w4, ui->chk_w5, ui->chk_w6, ui->chk_w7})
        b->setChecked(p->Play_Week & (1u << b->property("Tag").toInt()));
    set_enabled_tree(ui->grp_play_week, week_on);
}

void program_page::load_tts(program_struct* p) {
    ui->mmo_tts->setPlainText(p->tts.TTS_Text);
    ui->chk_play_tts->setChecked(p->tts.TTS_Enable);
    set_enabled_tree(ui->grp_tts, p->tts.TTS_Enable);
    if (p->tts.TTS_Play_Counts > 0) {
        // A count larger than the spin's maximum is replaced by 1 in the program itself, the one
        // store a fill makes.
        if (p->tts.TTS_Play_Counts > ui->ud_tts_counts->maximum()) p->tts.TTS_Play_Counts = 1;
        ui->ud_tts_counts->setValue(p->tts.TTS_Play_Counts);
        ui->rb_tts_counts->setChecked(true);
        // Called to enable the spin; under the fill it stores nothing.
        rb_tts_countsClick();
    } else {
        ui->rb_tts_none->setChecked(true);
        rb_tts_noneClick();
    }
}

// ---- Play mode

bool program_page::play_mode_blocked() const { return loading() || panel().pgc1_tag() == 1; }

// The count comes from `source`; the mode's own spin is enabled, the other
// one disabled (both for "always").
void program_page::play_mode_clicked(u8 mode, QRadioButton* radio, QSpinBox* source, QSpinBox* edited) {
    if (play_mode_blocked()) return;
    program_struct* p = editing_program();
    if (!p) return;
    p->Play_Mode = mode;
    // Play_Counts holds the value of the spin the mode uses; "always" takes the value of
    // ud_counts.
    p->Play_Counts = source->value();
    // The spins change only when the clicked radio is enabled; a null `edited`, as for "always",
    // disables both.
    if (radio->isEnabled()) {
        ui->ud_counts->setEnabled(edited == ui->ud_counts);
        ui->ud_time->setEnabled(edited == ui->ud_time);
    }
}

void program_page::rb_countsClick() { play_mode_clicked(1, ui->rb_counts, ui->ud_counts, ui->ud_counts); }
void program_page::rb_timeClick() { play_mode_clicked(2, ui->rb_time, ui->ud_time, ui->ud_time); }
void program_page::rb_alwaysClick() { play_mode_clicked(3, ui->rb_always, ui->ud_counts, nullptr); }

// A fill sets both spins, clamped to their ranges: only an operator's edit
// may store what they show.
void program_page::edt_countsChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) p->Play_Counts = ui->ud_counts->value();
}

void program_page::edt_timeChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) p->Play_Counts = ui->ud_time->value();
}

// ---- Schedule

void program_page::set_schedule_bit(int bit, bool on, QWidget* group) {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    // For example Play_Time_Type 5 with kDateOn cleared becomes 4.
    p->Play_Time_Type = on ? u16(p->Play_Time_Type | bit) : u16(p->Play_Time_Type & ~bit);
    // The group's enabling follows the stored bit.
    set_enabled_tree(group, on);
}

void program_page::chk_play_dateClick() {
    set_schedule_bit(kDateOn, ui->chk_play_date->isChecked(), ui->grp_play_date);
}
void program_page::chk_play_timeClick() {
    set_schedule_bit(kTimeOn, ui->chk_play_time->isChecked(), ui->grp_play_time);
}
void program_page::chk_play_weekClick() {
    set_schedule_bit(kWeekOn, ui->chk_play_week->isChecked(), ui->grp_play_week);
}

namespace {
// Year, month and day are narrowed to u16 as they are stored.
void store_date(date_fields& d, const QDate& q) {
    d.year = u16(q.year());
    d.month = u16(q.month());
    d.day = u16(q.day());
}
void store_time(time_fields& t, const QTime& q) {
    t.hour = u16(q.hour());
    t.minute = u16(q.minute());
    t.second = u16(q.second());
}
}  // namespace

void program_page::dtp_start_dateChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) store_date(p->start_date, ui->dtp_start_date->date());
}
void program_page::dtp_end_dateChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) store_date(p->end_date, ui->dtp_end_date->date());
}
void program_page::dtp_start_timeChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) store_time(p->start_time, ui->dtp_start_time->time());
}
void program_page::dtp_end_timeChange() {
    if (loading()) return;
    if (program_struct* p = editing_program()) store_time(p->end_time, ui->dtp_end_time->time());
}

void program_page::chk_w1Click() {
    if (loading()) return;
    // sender() is the clicked box; on a direct call it is null and nothing is stored.
    auto* box = qobject_cast<QCheckBox*>(sender());
    program_struct* p = editing_program();
    if (!box || !p) return;
    // For example chk_w7 (Tag 0) gives bit 1.
    const u16 bit = u16(1u << box->property("Tag").toInt());
    p->Play_Week = box->isChecked() ? u16(p->Play_Week | bit) : u16(p->Play_Week & ~bit);
}

void program_page::chk_w8Click() {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    const bool all = ui->chk_w8->isChecked();
    loading_scope guard(panel());
    // Turning "All" on sets the seven low bits and keeps any others; turning it off clears every
    // bit, including any above 0x7F.
    p->Play_Week = all ? u16(p->Play_Week | 0x7F) : u16(0);
    // The seven day boxes are then checked or cleared to match.
    for (QCheckBox* b : {ui->chk_w1, ui->chk_w2, ui->chk_w3, ui->chk_w4, ui->chk_w5, ui->chk_w6, ui->chk_w7})
        b->setChecked(all);
}

// ---- Spoken text

void program_page::chk_play_ttsClick() {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    p->tts.TTS_Enable = ui->chk_play_tts->isChecked() ? 1 : 0;
    set_enabled_tree(ui->grp_tts, p->tts.TTS_Enable);
    // Enabling the whole group also enables the count spin, so it is disabled again while "none"
    // is chosen.
    if (ui->rb_tts_none->isChecked()) ui->ud_tts_counts->setEnabled(false);
}

void program_page::mmo_ttsChange() {
    if (loading()) return;
    program_struct* p = editing_program();
    if (!p) return;
    // The stored text is what clip_memo returns for the memo with kTtsLimit.
    p->tts.TTS_Text = clip_memo(ui->mmo_tts, kTtsLimit, panel(), false);
}

void program_page::rb_tts_noneClick() {
    program_struct* p = editing_program();
    if (!p) return;
    // There is no early return on loading, so a fill also syncs the spin's enabling and skips only
    // the store.
    if (ui->rb_tts_none->isChecked()) ui->ud_tts_counts->setEnabled(false);
    if (!loading()) p->tts.TTS_Play_Counts = 0;
}

void program_page::rb_tts_countsClick() {
    program_struct* p = editing_program();
    if (!p) return;
    if (ui->rb_tts_counts->isChecked()) ui->ud_tts_counts->setEnabled(true);
    // During a fill the loaded count stays as it is, and the spin only shows it.
    if (!loading()) p->tts.TTS_Play_Counts = ui->ud_tts_counts->value();
}

void program_page::ud_tts_countsClick() {
    if (loading()) return;
    if (program_struct* p = editing_program()) p->tts.TTS_Play_Counts = ui->ud_tts_counts->value();
}
