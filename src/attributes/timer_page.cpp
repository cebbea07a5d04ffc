/*
 * Drives the timer page: load() fills the controls from the region's target date and time, the
 * part bits in show_flags[0], two colour bytes and the glyph lines holding the unit names and the
 * fixed text. Check boxes, layout buttons and colour choices go through rebuild(), which
 * recomputes the bit byte and, for single or multi layouts, regenerates Custom_Com. Text boxes
 * write glyph lines directly and are reset from the list when it refuses an edit. Date, time and
 * alignment changes only redraw.
 */
#include "timer_page.h"

#include <QDate>
#include <QTime>

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "ui_timer_page.h"

namespace {

const caption_row kCaptions[] = {
    {"rb_kpt_single", "attribute", "SingleLine", "Single Line"},
    {"rb_kpt_multi", "attribute", "MultiLine", "Multi-Line"},
    {"lbl_kpt_font_name", "attribute", "Font"},
    {"chk_kpt_txt", "attribute", "StaticText", "Static Text"},
    {"chk_kpt_txt_top", "attribute", "TextInFront", "Text in front"},
    {"lbl_kpt_time", "attribute", "TargetTime", "Target Time"},
};

// Glyph lines 12..17 are the unit names and the fixed text's two halves; a
// list with fewer than 18 lines has none of them for the page.
constexpr int kUnitLine = 12, kTextLine = 16, kListLines = 18;

}  // namespace

timer_page::timer_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_keep_time>()) {
    ui->setupUi(this);
    make_exclusive(this, {ui->rb_kpt_single, ui->rb_kpt_multi});
    make_exclusive(this, {ui->btn_kpt_left, ui->btn_kpt_center, ui->btn_kpt_right});
    fill_font_list(ui->cbb_kpt_font_name);
    // The picker starts at today's date, and load() keeps that date when the stored target date is
    // invalid.
    ui->dtp_kpt_date->setDate(QDate::currentDate());
    for (QRadioButton* b : {ui->rb_kpt_single, ui->rb_kpt_multi})
        connect(b, &QRadioButton::clicked, this, &timer_page::rg_kp_time_lineClick);
    connect(ui->dtp_kpt_date, &QDateEdit::dateChanged, this, &timer_page::dtp_kpt_dateChange);
    connect(ui->dtp_kpt_time, &QTimeEdit::timeChanged, this, &timer_page::dtp_kpt_timeChange);
    connect(ui->chk_kpt_txt, &QCheckBox::clicked, this, &timer_page::chk_kpt_txtClick);
    connect(ui->edt_kpt_txt, &QLineEdit::textEdited, this, &timer_page::edt_kpt_txtChange);
    connect(ui->chk_kpt_txt_top, &QCheckBox::clicked, this, &timer_page::chk_kpt_txt_topClick);
    // All four unit check boxes share one slot that just rebuilds; the four unit-name boxes share
    // another, which finds its box through sender().
    for (QCheckBox* b : {ui->chk_kpt_day, ui->chk_kpt_hour, ui->chk_kpt_min, ui->chk_kpt_sec})
        connect(b, &QCheckBox::clicked, this, &timer_page::chk_kpt_dayClick);
    for (QLineEdit* e : {ui->edt_kpt_day, ui->edt_kpt_hour, ui->edt_kpt_min, ui->edt_kpt_sec})
        connect(e, &QLineEdit::textEdited, this, &timer_page::edt_kpt_dayChange);
    connect(ui->chk_time_accumulate, &QCheckBox::clicked, this, &timer_page::chk_time_accumulateClick);
    connect(ui->cbb_kpt_txt_color, &QComboBox::activated, this, &timer_page::cbb_kpt_txt_colorChange);
    connect(ui->cbb_kpt_time_color, &QComboBox::activated, this, &timer_page::cbb_kpt_time_colorChange);
    connect(ui->cbb_kpt_font_name, &QComboBox::activated, this, &timer_page::cbb_kpt_font_nameChange);
    connect(ui->ud_kpt_font_size, &QSpinBox::valueChanged, this, &timer_page::edt_kpt_font_sizeChange);
    for (QToolButton* b : {ui->btn_kpt_left, ui->btn_kpt_center, ui->btn_kpt_right})
        connect(b, &QToolButton::clicked, this, &timer_page::btn_kpt_leftClick);
}

timer_page::~timer_page() = default;

alignment_buttons timer_page::alignment() const { return {ui->btn_kpt_left, ui->btn_kpt_center, ui->btn_kpt_right}; }

void timer_page::form_show() { refill_font_list(ui->cbb_kpt_font_name); }

void timer_page::load_captions(const LanguageFile& lang) { apply_caption_rows(this, kCaptions, lang); }

void timer_page::set_colour_lists(const QStringList& names) {
    set_colour_combos({ui->cbb_kpt_txt_color, ui->cbb_kpt_time_color}, names);
}

void timer_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    ui->rb_kpt_single->setChecked(w->Show_Type == 0);
    ui->rb_kpt_multi->setChecked(w->Show_Type == 1);
    // A custom layout (Show_Type above 1) leaves no layout button checked; rebuild() then leaves
    // Show_Type and the template alone.
    if (w->Show_Type > 1) clear_choice(ui->rb_kpt_single);  // neither item
    // An unset target, such as month or day 0, makes an invalid QDate, and the picker keeps its
    // current date instead.
    const QDate date(w->target.year, w->target.month, w->target.day);
    if (date.isValid()) ui->dtp_kpt_date->setDate(date);
    // In the same way an out-of-range time, such as hour 24, leaves the time picker as it was.
    const QTime time(w->target.hour, w->target.minute, w->target.second);
    if (time.isValid()) ui->dtp_kpt_time->setTime(time);
    // show_flags[0] packs the parts the timer shows as glyph::kTimer* bits.
    const u8 info = w->show_flags[0];
    ui->chk_kpt_txt->setChecked(info & glyph::kTimerText);
    ui->chk_kpt_txt_top->setChecked(info & glyph::kTimerTextFirst);
    ui->chk_kpt_day->setChecked(info & glyph::kTimerDays);
    ui->chk_kpt_hour->setChecked(info & glyph::kTimerHours);
    ui->chk_kpt_min->setChecked(info & glyph::kTimerMinutes);
    ui->chk_kpt_sec->setChecked(info & glyph::kTimerSeconds);
    ui->chk_time_accumulate->setChecked(info & glyph::kTimerAccumulate);
    // The text box and the text-first check can be used only while the fixed text is shown.
    ui->edt_kpt_txt->setEnabled(info & glyph::kTimerText);
    ui->chk_kpt_txt_top->setEnabled(info & glyph::kTimerText);
    alignment().show(w->Font_Para);
    show_item(ui->cbb_kpt_txt_color, w->colour_bytes[0]);
    show_item(ui->cbb_kpt_time_color, w->colour_bytes[1]);
    const QString list = w->Custom_Str.str();
    ui->edt_kpt_txt->setText(glyph::glyph_line(list, kTextLine, kListLines) +
                             glyph::glyph_line(list, kTextLine + 1, kListLines));
    QLineEdit* const units[4] = {ui->edt_kpt_day, ui->edt_kpt_hour, ui->edt_kpt_min, ui->edt_kpt_sec};
    for (int i = 0; i < 4; ++i) units[i]->setText(glyph::glyph_line(list, kUnitLine + i, kListLines));
    select_text(ui->cbb_kpt_font_name, w->Font_Name.str());
    ui->ud_kpt_font_size->setValue(w->Font_Size);
}

// ---- Template

void timer_page::rebuild() {
    window_struct* w = edited();
    if (!w) return;
    const struct {
        QCheckBox* box;
        u8 bit;
    } bits[] = {
        {ui->chk_kpt_txt, glyph::kTimerText},
        {ui->chk_kpt_txt_top, glyph::kTimerTextFirst},
        {ui->chk_kpt_day, glyph::kTimerDays},
        {ui->chk_kpt_hour, glyph::kTimerHours},
        {ui->chk_kpt_min, glyph::kTimerMinutes},
        {ui->chk_kpt_sec, glyph::kTimerSeconds},
        {ui->chk_time_accumulate, glyph::kTimerAccumulate},
    };
    // The byte is built up from zero, so any bit not listed above is cleared on every rebuild.
    u8 info = 0;
    for (const auto& b : bits)
        if (b.box->isChecked()) info |= b.bit;
    w->show_flags[0] = info;
    // The template is regenerated only for single or multi; with neither checked the flags are
    // still written, but Custom_Com is kept.
    if (ui->rb_kpt_single->isChecked() || ui->rb_kpt_multi->isChecked()) {
        w->Show_Type = ui->rb_kpt_multi->isChecked() ? 1 : 0;
        w->Custom_Com = glyph::timer_template(*w, current_screen_color());
    }
    redraw(w);
}

void timer_page::rg_kp_time_lineClick() { rebuild(); }
void timer_page::chk_kpt_txt_topClick() { rebuild(); }
void timer_page::chk_kpt_dayClick() { rebuild(); }
void timer_page::chk_time_accumulateClick() { rebuild(); }

void timer_page::chk_kpt_txtClick() {
    rebuild();
    // The boxes are enabled to follow the check box even when no region is being edited, since
    // rebuild() returns early without one.
    ui->edt_kpt_txt->setEnabled(ui->chk_kpt_txt->isChecked());
    ui->chk_kpt_txt_top->setEnabled(ui->chk_kpt_txt->isChecked());
}

void timer_page::cbb_kpt_txt_colorChange() {
    // The byte is written before rebuild(), so the template built from the region already has the
    // new colour byte in place.
    if (window_struct* w = edited()) w->colour_bytes[0] = item_byte(ui->cbb_kpt_txt_color);
    rebuild();
}

void timer_page::cbb_kpt_time_colorChange() {
    if (window_struct* w = edited()) w->colour_bytes[1] = item_byte(ui->cbb_kpt_time_color);
    rebuild();
}

// ---- Glyph lines: an edit the list cannot take is taken back from the box.

void timer_page::edt_kpt_txtChange() {
    window_struct* w = edited();
    if (!w || store_glyph_lines(w, kTextLine, glyph::split_fixed_text(ui->edt_kpt_txt->text()), kListLines)) return;
    const QString list = w->Custom_Str.str();
    loading_scope guard(panel());
    ui->edt_kpt_txt->setText(glyph::glyph_line(list, kTextLine, kListLines) +
                             glyph::glyph_line(list, kTextLine + 1, kListLines));
}

void timer_page::edt_kpt_dayChange() {
    window_struct* w = edited();
    QLineEdit* const units[4] = {ui->edt_kpt_day, ui->edt_kpt_hour, ui->edt_kpt_min, ui->edt_kpt_sec};
    for (int i = 0; w && i < 4; ++i) {
        // Only the box that sent the signal is handled: for hours, i = 1, the line is 13 and the
        // list needs at least 14 lines.
        if (units[i] != sender()) continue;
        if (store_glyph_lines(w, kUnitLine + i, {units[i]->text()}, kUnitLine + i + 1)) return;
        loading_scope guard(panel());
        // On a refused edit the box gets back the line the list holds.
        units[i]->setText(glyph::glyph_line(w->Custom_Str.str(), kUnitLine + i, kUnitLine + i + 1));
    }
}

// ---- Target, font, alignment

void timer_page::dtp_kpt_dateChange() {
    window_struct* w = edited();
    if (!w) return;
    const QDate d = ui->dtp_kpt_date->date();
    // The date is stored as u16 fields and only a redraw follows; the template is not rebuilt.
    w->target.year = u16(d.year());
    w->target.month = u16(d.month());
    w->target.day = u16(d.day());
    redraw(w);
}

void timer_page::dtp_kpt_timeChange() {
    window_struct* w = edited();
    if (!w) return;
    const QTime t = ui->dtp_kpt_time->time();
    w->target.hour = u16(t.hour());
    w->target.minute = u16(t.minute());
    w->target.second = u16(t.second());
    redraw(w);
}

void timer_page::cbb_kpt_font_nameChange() { font_chosen(ui->cbb_kpt_font_name); }
void timer_page::edt_kpt_font_sizeChange() { size_changed(ui->ud_kpt_font_size); }

void timer_page::btn_kpt_leftClick() {
    // Alignment only redraws; unlike the unit choices it does not regenerate the template.
    if (align_clicked(alignment(), sender())) redraw(editing_region());
}
