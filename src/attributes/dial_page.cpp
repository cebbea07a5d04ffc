/*
 * Edits an analog dial region through one page of the attribute panel. load copies the region's
 * setting bytes, show flags, colour and style bytes, fixed text, time difference and font into the
 * controls under a loading guard. Each slot writes one control's value back into the region being
 * edited and redraws it. The twelve face combos share one slot driven by the face_rows table. The
 * text-line check boxes and their colour and date-style combos go through rebuild, which
 * regenerates the region's template, while the weekday style and the fixed text rewrite their
 * glyph lines through store_glyph_lines.
 */
#include "dial_page.h"

#include <array>

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "ui_dial_page.h"

namespace {

// Each row names a control by object name and the section and key of its caption in the language
// file.
const caption_row kCaptions[] = {
    {"lbl_hour_mark", "attribute", "HourPoint", "Hour Point"},
    {"lbl_min_mark", "attribute", "MinutePoint", "Minute Point"},
    {"lbl_hour", "attribute", "HourHand", "Hour Hand"},
    {"lbl_min", "attribute", "MinuteHand", "Minute Hand"},
    {"lbl_sec", "attribute", "SecondHand", "Second Hand"},
    {"lbl_dial_time_difference", "attribute", "Difference"},
    {"lbl_dial_hour", "attribute", "Hours"},
    {"lbl_dial_min", "attribute", "Minutes"},
    {"chk_dial_txt", "attribute", "StaticText", "Static Text"},
    {"chk_dial_date", "attribute", "Date"},
    {"chk_dial_week", "attribute", "Week"},
};

constexpr int kWeekdayLine = 14, kWeekdayListLines = 21;
constexpr int kTextLine = 25, kTextListLines = 26;

// The face combos and the setting bytes each writes (the second -1 when one).
struct face_row {
    // The first byte is always written; when second is not -1 it gets the same byte, and load
    // shows the second.
    QComboBox* combo;
    int first, second;
};
// Built anew from the current ui on each call, so the constructor, load and the shared slot walk
// the same twelve combos in the same order; byte 6 appears in no row.
std::array<face_row, 12> face_rows(const Ui::ts_analog_2& ui) {
    return {{{ui.cbb_hour_mark_color, 0, 1},
             {ui.cbb_min_mark_color, 2, -1},
             {ui.cbb_hour_color, 3, -1},
             {ui.cbb_min_color, 4, -1},
             {ui.cbb_sec_color, 5, -1},
             {ui.cbb_hour_mark_type, 7, 8},
             {ui.cbb_min_mark_type, 9, -1},
             {ui.cbb_hour_mark_size, 10, 11},
             {ui.cbb_min_mark_size, 12, -1},
             {ui.cbb_hour_size, 13, -1},
             {ui.cbb_min_size, 14, -1},
             {ui.cbb_sec_size, 15, -1}}};
}

}  // namespace

dial_page::dial_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_analog_2>()) {
    ui->setupUi(this);
    fill_number_items(ui->cbb_dial_hour, 0, 23);
    fill_number_items(ui->cbb_dial_min, 0, 59);
    fill_font_list(ui->cbb_dial_font_name);
    // All twelve face combos share one slot, which finds its own row by comparing sender().
    for (const face_row& r : face_rows(*ui))
        connect(r.combo, &QComboBox::activated, this, &dial_page::cbb_hour_colorChange);
    connect(ui->cbb_dial_font_name, &QComboBox::activated, this, &dial_page::cbb_dial_font_nameChange);
    connect(ui->ud_dial_font_size, &QSpinBox::valueChanged, this, &dial_page::edt_dial_font_sizeChange);
    connect(ui->chk_dial_txt, &QCheckBox::clicked, this, &dial_page::chk_dial_txtClick);
    connect(ui->edt_dial_txt, &QLineEdit::textEdited, this, &dial_page::edt_dial_txtChange);
    connect(ui->cbb_dial_txt_color, &QComboBox::activated, this, &dial_page::cbb_dial_txt_colorChange);
    connect(ui->chk_dial_date, &QCheckBox::clicked, this, &dial_page::chk_dial_dateClick);
    connect(ui->cbb_dial_date, &QComboBox::activated, this, &dial_page::cbb_dial_dateClick);
    connect(ui->cbb_dial_date_color, &QComboBox::activated, this, &dial_page::cbb_dial_date_colorClick);
    connect(ui->chk_dial_week, &QCheckBox::clicked, this, &dial_page::chk_dial_weekClick);
    connect(ui->cbb_dial_week, &QComboBox::activated, this, &dial_page::cbb_dial_weekClick);
    connect(ui->cbb_dial_week_color, &QComboBox::activated, this, &dial_page::cbb_dial_week_colorClick);
    connect(ui->cbb_dial_time_difference, &QComboBox::activated, this, &dial_page::cbb_dial_time_differenceChange);
    connect(ui->cbb_dial_hour, &QComboBox::activated, this, &dial_page::cbb_dial_hourChange);
    connect(ui->cbb_dial_min, &QComboBox::activated, this, &dial_page::cbb_dial_minChange);
}

dial_page::~dial_page() = default;

// The font list is filled again each time the page is shown, not only in the constructor.
void dial_page::form_show() { refill_font_list(ui->cbb_dial_font_name); }

void dial_page::load_captions(const LanguageFile& lang) {
    apply_caption_rows(this, kCaptions, lang);
    // One translated text serves item 0 of both mark-type combos; only the hour-mark combo has a
    // second item renamed.
    const QString circular =
        lang.readString(QStringLiteral("attribute"), QStringLiteral("CircularType"), QStringLiteral("Circular Type"));
    ui->cbb_hour_mark_type->setItemText(0, circular);
    ui->cbb_hour_mark_type->setItemText(
        1, lang.readString(QStringLiteral("attribute"), QStringLiteral("Figure"), QStringLiteral("Figure")));
    ui->cbb_min_mark_type->setItemText(0, circular);
}

void dial_page::set_colour_lists(const QStringList& names) {
    set_colour_combos({ui->cbb_hour_color, ui->cbb_min_color, ui->cbb_sec_color, ui->cbb_hour_mark_color,
                       ui->cbb_min_mark_color, ui->cbb_dial_txt_color, ui->cbb_dial_date_color,
                       ui->cbb_dial_week_color},
                      names);
}

void dial_page::load() {
    // With no region being edited, load returns and leaves every control as it was.
    window_struct* w = editing_region();
    if (!w) return;
    // The guard lasts until load returns, so it covers every control change below, including
    // enable_lines.
    loading_scope guard(panel());
    // The combos of two-byte settings show the second byte.
    for (const face_row& r : face_rows(*ui)) show_item(r.combo, w->dial_settings[r.second >= 0 ? r.second : r.first]);
    ui->edt_dial_txt->setText(glyph::glyph_line(w->Custom_Str.str(), kTextLine, kTextListLines));
    ui->chk_dial_txt->setChecked(w->show_flags[0]);
    ui->chk_dial_date->setChecked(w->show_flags[1]);
    ui->chk_dial_week->setChecked(w->show_flags[2]);
    show_item(ui->cbb_dial_date, w->style_bytes[1]);
    show_item(ui->cbb_dial_week, w->style_bytes[2]);
    show_item(ui->cbb_dial_txt_color, w->colour_bytes[0]);
    show_item(ui->cbb_dial_date_color, w->colour_bytes[1]);
    show_item(ui->cbb_dial_week_color, w->colour_bytes[2]);
    show_diff(*w, ui->cbb_dial_time_difference, ui->cbb_dial_hour, ui->cbb_dial_min);
    select_text(ui->cbb_dial_font_name, w->Font_Name.str());
    ui->ud_dial_font_size->setValue(w->Font_Size);
    // Runs after the check boxes are set, so each line's controls follow the loaded flags.
    enable_lines();
}

// The loop compares each row's combo with sender(), so only the combo that fired is written, and a
// cleared combo (index -1) writes nothing. Example: the hour-mark size combo writes its item byte
// into both byte 10 and byte 11.
void dial_page::cbb_hour_colorChange() {
    window_struct* w = edited();
    if (!w) return;
    for (const face_row& r : face_rows(*ui)) {
        QComboBox* combo = r.combo;
        if (combo != sender() || combo->currentIndex() < 0) continue;
        w->dial_settings[r.first] = item_byte(combo);
        if (r.second >= 0) w->dial_settings[r.second] = item_byte(combo);
        // Reached only for the matching row, so a change redraws once.
        redraw(w);
    }
}

void dial_page::cbb_dial_font_nameChange() { font_chosen(ui->cbb_dial_font_name); }
void dial_page::edt_dial_font_sizeChange() { size_changed(ui->ud_dial_font_size); }

// ---- Text lines

void dial_page::enable_lines() {
    ui->edt_dial_txt->setEnabled(ui->chk_dial_txt->isChecked());
    ui->cbb_dial_date->setEnabled(ui->chk_dial_date->isChecked());
    ui->cbb_dial_date_color->setEnabled(ui->chk_dial_date->isChecked());
    ui->cbb_dial_week->setEnabled(ui->chk_dial_week->isChecked());
    ui->cbb_dial_week_color->setEnabled(ui->chk_dial_week->isChecked());
}

// Writes all three show flags, but a line's colour and style bytes only while that line is on, so
// an unchecked line keeps its last bytes. The weekday style is not written here but in
// cbb_dial_weekClick.
void dial_page::rebuild() {
    window_struct* w = edited();
    if (!w) return;
    w->show_flags[0] = ui->chk_dial_txt->isChecked() ? 1 : 0;
    // The fixed text line has a colour byte only; its text lives in the glyph lines.
    if (w->show_flags[0]) w->colour_bytes[0] = item_byte(ui->cbb_dial_txt_color);
    w->show_flags[1] = ui->chk_dial_date->isChecked() ? 1 : 0;
    if (w->show_flags[1]) {
        w->colour_bytes[1] = item_byte(ui->cbb_dial_date_color);
        w->style_bytes[1] = item_byte(ui->cbb_dial_date);
    }
    w->show_flags[2] = ui->chk_dial_week->isChecked() ? 1 : 0;
    if (w->show_flags[2]) w->colour_bytes[2] = item_byte(ui->cbb_dial_week_color);
    // The template is derived from the region after the bytes above are stored, so it must come
    // last, just before the redraw.
    w->Custom_Com = glyph::dial_template(*w, current_screen_color());
    redraw(w);
}

void dial_page::chk_dial_txtClick() {
    enable_lines();
    rebuild();
}
// The date and weekday check boxes need the same enable-then-rebuild steps as the fixed text.
void dial_page::chk_dial_dateClick() { chk_dial_txtClick(); }
void dial_page::chk_dial_weekClick() { chk_dial_txtClick(); }
void dial_page::cbb_dial_txt_colorChange() { rebuild(); }
void dial_page::cbb_dial_dateClick() { rebuild(); }
void dial_page::cbb_dial_date_colorClick() { rebuild(); }
void dial_page::cbb_dial_week_colorClick() { rebuild(); }

void dial_page::cbb_dial_weekClick() {
    window_struct* w = edited();
    if (!w || ui->cbb_dial_week->currentIndex() < 0) return;
    w->style_bytes[2] = item_byte(ui->cbb_dial_week);
    if (!store_glyph_lines(w, kWeekdayLine, glyph::weekday_names(ui->cbb_dial_week->currentIndex(), false),
                           kWeekdayListLines))
        redraw(w);
}

// An edit that the list cannot take is taken back from the box.
void dial_page::edt_dial_txtChange() {
    window_struct* w = edited();
    if (!w) return;
    // When the list takes the text the box already matches it; otherwise the box is set back under
    // the loading guard to the line the region still holds.
    if (store_glyph_lines(w, kTextLine, {ui->edt_dial_txt->text()}, kTextListLines)) return;
    loading_scope guard(panel());
    ui->edt_dial_txt->setText(glyph::glyph_line(w->Custom_Str.str(), kTextLine, kTextListLines));
}

// Each of the three time-difference combos names the diff_fields member that diff_chosen writes
// from it.
void dial_page::cbb_dial_time_differenceChange() {
    diff_chosen(&window_struct::diff_fields::sign, ui->cbb_dial_time_difference);
}
void dial_page::cbb_dial_hourChange() { diff_chosen(&window_struct::diff_fields::hours, ui->cbb_dial_hour); }
void dial_page::cbb_dial_minChange() { diff_chosen(&window_struct::diff_fields::minutes, ui->cbb_dial_min); }
