/*
 * Drives the time page: load() copies a time region's layout, its three parts (date, weekday and
 * time, each a shown flag, a style byte and a colour byte), font, clock difference and scrolling
 * byte into the controls. Every layout and part control funnels into rebuild(), which copies the
 * controls back and regenerates Custom_Com from the region. The weekday style instead rewrites the
 * weekday glyph lines through replace_weekdays(). Font, size and clock-difference controls hand
 * their widget to glyph_page helpers, and the scroll controls edit the Action byte directly, with
 * no template rebuild.
 */
#include "time_page.h"

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "ui_time_page.h"

namespace {

// Rows for apply_caption_rows(), giving control name, section and key; the three layout radio rows
// carry a fourth text as well.
const caption_row kCaptions[] = {
    {"rb_time_single", "attribute", "SingleLine", "Single Line"},
    {"rb_time_multi", "attribute", "MultiLine", "Multi-Line"},
    {"rb_time_custom", "attribute", "CustomLine", "Custom"},
    {"lbl_font", "attribute", "Font"},
    {"lbl_clock_diff", "attribute", "Difference"},
    {"lbl_clock_diff_hour", "attribute", "Hours"},
    {"lbl_clock_diff_min", "attribute", "Minutes"},
};

constexpr int kWeekdayLine = 14, kWeekdayListLines = 21;

}  // namespace

time_page::time_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_time>()) {
    ui->setupUi(this);
    // Only one layout button can be checked at a time; load() and rebuild() map Show_Type 0, 1 and
    // anything above 1 to single, multi and custom.
    make_exclusive(this, {ui->rb_time_single, ui->rb_time_multi, ui->rb_time_custom});
    // The custom layout is offered to regions that already have it (shown
    // checked, though hidden), never chosen here.
    ui->rb_time_custom->hide();
    make_exclusive(this, {ui->btn_algin_left, ui->btn_algin_center, ui->btn_algin_right});
    // Hour and minute choices of the clock difference, items 0 to 23 and 0 to 59.
    fill_number_items(ui->cbb_clock_diff_hour, 0, 23);
    fill_number_items(ui->cbb_clock_diff_min, 0, 59);
    fill_speed_list(ui->cbb_auto_move_speed, 16);
    fill_font_list(ui->cbb_font);

    // Both visible layout buttons and every part control end in rebuild() through
    // rb_time_singleClick, so each click or choice regenerates the whole template.
    for (QRadioButton* b : {ui->rb_time_single, ui->rb_time_multi})
        connect(b, &QRadioButton::clicked, this, &time_page::rb_time_singleClick);
    connect(ui->rb_time_custom, &QRadioButton::clicked, this, &time_page::rb_time_customClick);
    connect(ui->chk_date, &QCheckBox::clicked, this, &time_page::chk_dateClick);
    connect(ui->cbb_date, &QComboBox::activated, this, &time_page::cbb_dateChange);
    connect(ui->cbb_date_color, &QComboBox::activated, this, &time_page::cbb_date_colorChange);
    connect(ui->chk_week, &QCheckBox::clicked, this, &time_page::chk_weekClick);
    connect(ui->cbb_week, &QComboBox::activated, this, &time_page::cbb_weekChange);
    connect(ui->cbb_week_color, &QComboBox::activated, this, &time_page::cbb_week_colorChange);
    connect(ui->chk_time, &QCheckBox::clicked, this, &time_page::chk_timeClick);
    connect(ui->cbb_time, &QComboBox::activated, this, &time_page::cbb_timeChange);
    connect(ui->cbb_time_color, &QComboBox::activated, this, &time_page::cbb_time_colorChange);
    connect(ui->cbb_font, &QComboBox::activated, this, &time_page::cbb_fontChange);
    connect(ui->ud_size, &QSpinBox::valueChanged, this, &time_page::edt_sizeChange);
    for (QToolButton* b : {ui->btn_algin_left, ui->btn_algin_center, ui->btn_algin_right})
        connect(b, &QToolButton::clicked, this, &time_page::btn_algin_leftClick);
    connect(ui->btn_b, &QToolButton::clicked, this, &time_page::btn_bClick);
    connect(ui->btn_i, &QToolButton::clicked, this, &time_page::btn_iClick);
    connect(ui->btn_u, &QToolButton::clicked, this, &time_page::btn_uClick);
    connect(ui->cbb_clock_diff, &QComboBox::activated, this, &time_page::cbb_clock_diffChange);
    connect(ui->cbb_clock_diff_hour, &QComboBox::activated, this, &time_page::cbb_clock_diff_hourChange);
    connect(ui->cbb_clock_diff_min, &QComboBox::activated, this, &time_page::cbb_clock_diff_minChange);
    connect(ui->chk_auto_move_left, &QCheckBox::clicked, this, &time_page::chk_auto_move_leftClick);
    connect(ui->cbb_auto_move_speed, &QComboBox::activated, this, &time_page::cbb_auto_move_speedClick);
}

time_page::~time_page() = default;

alignment_buttons time_page::alignment() const {
    return {ui->btn_algin_left, ui->btn_algin_center, ui->btn_algin_right};
}

void time_page::form_show() { refill_font_list(ui->cbb_font); }

void time_page::load_captions(const LanguageFile& lang) { apply_caption_rows(this, kCaptions, lang); }

void time_page::set_colour_lists(const QStringList& names) {
    set_colour_combos({ui->cbb_date_color, ui->cbb_week_color, ui->cbb_time_color}, names);
}

void time_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    // Show_Type 0 checks single, 1 checks multi, and any larger value checks the hidden custom
    // button.
    ui->rb_time_single->setChecked(w->Show_Type == 0);
    ui->rb_time_multi->setChecked(w->Show_Type == 1);
    ui->rb_time_custom->setChecked(w->Show_Type > 1);
    alignment().show(w->Font_Para);
    // Index 0 is the date, 1 the weekday and 2 the time, matching show_flags, style_bytes and
    // colour_bytes.
    QCheckBox* const shown[3] = {ui->chk_date, ui->chk_week, ui->chk_time};
    QComboBox* const styles[3] = {ui->cbb_date, ui->cbb_week, ui->cbb_time};
    QComboBox* const colours[3] = {ui->cbb_date_color, ui->cbb_week_color, ui->cbb_time_color};
    for (int i = 0; i < 3; ++i) {
        shown[i]->setChecked(w->show_flags[i]);
        show_item(styles[i], w->style_bytes[i]);
        show_item(colours[i], w->colour_bytes[i]);
    }
    show_diff(*w, ui->cbb_clock_diff, ui->cbb_clock_diff_hour, ui->cbb_clock_diff_min);
    select_text(ui->cbb_font, w->Font_Name.str());
    ui->ud_size->setValue(w->Font_Size);
    // Bit 0x80 of Action is the auto-move flag and the low four bits pick the speed item: Action
    // 0x85 checks the box and selects speed item 5.
    ui->chk_auto_move_left->setChecked(w->Action & 0x80);
    show_item(ui->cbb_auto_move_speed, w->Action & 0x0F);
    // Called last so the speed combo and its label are enabled to match the check box just set.
    chk_auto_move_leftClick();
}

// ---- Template

void time_page::rebuild(window_struct* w) {
    // When neither single nor multi is checked (the hidden custom button, or nothing), the result
    // is 2.
    w->Show_Type = ui->rb_time_single->isChecked() ? 0 : ui->rb_time_multi->isChecked() ? 1 : 2;
    // With a custom layout the region's stored part flags, styles and colours are left as they
    // are; only single and multi copy them from the controls.
    if (w->Show_Type <= 1) {
        QCheckBox* const shown[3] = {ui->chk_date, ui->chk_week, ui->chk_time};
        QComboBox* const styles[3] = {ui->cbb_date, ui->cbb_week, ui->cbb_time};
        QComboBox* const colours[3] = {ui->cbb_date_color, ui->cbb_week_color, ui->cbb_time_color};
        for (int i = 0; i < 3; ++i) {
            w->show_flags[i] = shown[i]->isChecked() ? 1 : 0;
            w->style_bytes[i] = item_byte(styles[i]);
            w->colour_bytes[i] = item_byte(colours[i]);
        }
    }
    // The template is built after the fields above are written, from the whole region and the
    // current screen colour.
    w->Custom_Com = glyph::time_template(*w, current_screen_color());
    redraw(w);
}

void time_page::rb_time_singleClick() {
    if (window_struct* w = edited()) rebuild(w);
}
void time_page::rb_time_customClick() { rb_time_singleClick(); }
void time_page::chk_dateClick() { rb_time_singleClick(); }
void time_page::cbb_dateChange() { rb_time_singleClick(); }
void time_page::cbb_date_colorChange() { rb_time_singleClick(); }
void time_page::chk_timeClick() { rb_time_singleClick(); }
void time_page::cbb_timeChange() { rb_time_singleClick(); }
void time_page::cbb_time_colorChange() { rb_time_singleClick(); }
void time_page::cbb_week_colorChange() { rb_time_singleClick(); }

// rebuild() runs first, so the weekday flag and style byte are already in the region when the
// weekday glyph lines are written.
void time_page::chk_weekClick() {
    window_struct* w = edited();
    if (!w) return;
    rebuild(w);
    replace_weekdays(w);
}

// The weekday names are glyphs: the template keeps its "[D1_0_14]".
bool time_page::replace_weekdays(window_struct* w) {
    // With no week style selected nothing is stored and the result is false; otherwise the names
    // come from the selected style index.
    return ui->cbb_week->currentIndex() >= 0 &&
           store_glyph_lines(w, kWeekdayLine, glyph::weekday_names(ui->cbb_week->currentIndex(), true),
                             kWeekdayListLines);
}

// A style change writes only style_bytes[1] and the glyph lines; the template is not rebuilt.
void time_page::cbb_weekChange() {
    window_struct* w = edited();
    if (!w) return;
    w->style_bytes[1] = item_byte(ui->cbb_week);
    // A redraw is done here only when no lines were stored, so the new style byte is still shown.
    if (!replace_weekdays(w)) redraw(w);
}

void time_page::btn_algin_leftClick() {
    // When align_clicked reports a change, the edited region is rebuilt and redrawn.
    if (align_clicked(alignment(), sender())) rebuild(editing_region());
}

// Glyphs are cut from the font with bold, italic and underline cleared: the
// buttons have nothing to set.
void time_page::btn_bClick() {}
void time_page::btn_iClick() {}
void time_page::btn_uClick() {}

// ---- Font, time difference, scrolling

void time_page::cbb_fontChange() { font_chosen(ui->cbb_font); }
void time_page::edt_sizeChange() { size_changed(ui->ud_size); }

// Each of the three difference controls names the diff_fields member it sets: sign, hours or
// minutes.
void time_page::cbb_clock_diffChange() { diff_chosen(&window_struct::diff_fields::sign, ui->cbb_clock_diff); }
void time_page::cbb_clock_diff_hourChange() {
    diff_chosen(&window_struct::diff_fields::hours, ui->cbb_clock_diff_hour);
}
void time_page::cbb_clock_diff_minChange() {
    diff_chosen(&window_struct::diff_fields::minutes, ui->cbb_clock_diff_min);
}

void time_page::chk_auto_move_leftClick() {
    const bool on = ui->chk_auto_move_left->isChecked();
    ui->cbb_auto_move_speed->setEnabled(on);
    ui->lbl_auto_move_speed->setEnabled(on);
    // Only bit 0x80 changes and the speed bits are kept: Action 0x05 becomes 0x85 when checked and
    // returns to 0x05 when cleared.
    if (window_struct* w = edited()) w->Action = on ? u8(w->Action | 0x80) : u8(w->Action & 0x7F);
}

void time_page::cbb_auto_move_speedClick() {
    window_struct* w = edited();
    if (!w || ui->cbb_auto_move_speed->currentIndex() < 0) return;
    // The flag bit is kept and the selected index goes into the low seven bits: with the flag on
    // and item 3 chosen, Action becomes 0x83. With no selection Action stays as it was.
    w->Action = u8((w->Action & 0x80) | (ui->cbb_auto_move_speed->currentIndex() & 0x7F));
}
