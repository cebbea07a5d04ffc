/*
 * Edits a sensor region's display: single or multi line, which of the three readings show, each
 * reading's label and unit with their texts and colours, and the font, size and alignment. The
 * three readings are reached through reading(i) as one reading_controls bundle each, so every loop
 * treats them alike. load copies the region into the controls under a loading_scope; any toggle or
 * colour choice calls rg_sensor_lineClick, which rewrites every flag and colour byte from the
 * controls and rebuilds Custom_Com from the template. Label and unit texts are kept instead as
 * lines of Custom_Str.
 */
#include "sensor_page.h"

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "style_combos.h"
#include "ui_sensor_page.h"

namespace {

const caption_row kCaptions[] = {
    {"rb_sensor_single", "attribute", "SingleLine", "Single Line"},
    {"rb_sensor_multi", "attribute", "MultiLine", "Multi-Line"},
    {"lbl_s_font", "attribute", "Font"},
    {"chk_sor_tmp", "attribute", "Temperature"},
    {"chk_sor_humidity", "attribute", "Humidity"},
    {"chk_noise", "attribute", "Noise"},
    // The humidity and noise boxes say what the temperature ones say.
    {"chk_sensor_temp_txt", "attribute", "StaticText", "Static Text"},
    {"chk_sensor_humidity_txt", "attribute", "StaticText", "Static Text"},
    {"chk_sensor_noise_txt", "attribute", "StaticText", "Static Text"},
    {"chk_sensor_temp_unit", "attribute", "Unit"},
    {"chk_sensor_humidity_unit", "attribute", "Unit"},
    {"chk_sensor_noise_unit", "attribute", "Unit"},
};

// Glyph lines 14..16 are the labels, 17..19 the units.
constexpr int kLabelLine = 14, kUnitLine = 17, kListLines = 20;

}  // namespace

sensor_page::sensor_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_sensor>()) {
    ui->setupUi(this);
    make_exclusive(this, {ui->rb_sensor_single, ui->rb_sensor_multi});
    make_exclusive(this, {ui->btn_s_left, ui->btn_s_center, ui->btn_s_right});
    fill_font_list(ui->cbb_s_font);
    for (QRadioButton* b : {ui->rb_sensor_single, ui->rb_sensor_multi})
        connect(b, &QRadioButton::clicked, this, &sensor_page::rg_sensor_lineClick);
    for (int i = 0; i < 3; ++i) {
        const reading_controls r = reading(i);
        connect(r.shown, &QCheckBox::clicked, this, &sensor_page::chk_sor_tmpClick);
        for (QCheckBox* b : {r.label, r.unit})
            connect(b, &QCheckBox::clicked, this, &sensor_page::chk_sensor_temp_txtClick);
        // Both combos are cast up to QComboBox* so they fit one initializer list.
        for (QComboBox* c : {static_cast<QComboBox*>(r.label_colour), static_cast<QComboBox*>(r.unit_colour)})
            connect(c, &QComboBox::activated, this, &sensor_page::chk_sensor_temp_txtClick);
        // textEdited fires only on typing, not on setText, so load and the rollback in
        // edt_sensor_temp_txtChange do not reach the handler.
        for (QLineEdit* e : {r.label_text, r.unit_text})
            connect(e, &QLineEdit::textEdited, this, &sensor_page::edt_sensor_temp_txtChange);
    }
    connect(ui->cbb_s_font, &QComboBox::activated, this, &sensor_page::cbb_s_fontChange);
    connect(ui->ud_s_font, &QSpinBox::valueChanged, this, &sensor_page::edt_s_fontChange);
    for (QToolButton* b : {ui->btn_s_left, ui->btn_s_center, ui->btn_s_right})
        connect(b, &QToolButton::clicked, this, &sensor_page::btn_s_leftClick);
}

sensor_page::~sensor_page() = default;

// Any index other than 0 or 1 gives the noise controls.
sensor_page::reading_controls sensor_page::reading(int i) const {
    switch (i) {
    case 0:
        return {ui->chk_sor_tmp,         ui->grp_temp,
                ui->chk_sensor_temp_txt, ui->chk_sensor_temp_unit,
                ui->edt_sensor_temp_txt, ui->edt_sensor_temp_unit,
                ui->cbb_sensor_temp_txt, ui->cbb_sensor_temp_unit};
    case 1:
        return {ui->chk_sor_humidity,        ui->grp_humidity,
                ui->chk_sensor_humidity_txt, ui->chk_sensor_humidity_unit,
                ui->edt_sensor_humidity_txt, ui->edt_sensor_humidity_unit,
                ui->cbb_sensor_humidity_txt, ui->cbb_sensor_humidity_unit};
    default:
        return {ui->chk_noise,
                ui->grp_noise,
                ui->chk_sensor_noise_txt,
                ui->chk_sensor_noise_unit,
                ui->edt_sensor_noise_txt,
                ui->edt_sensor_noise_unit,
                ui->cbb_sensor_noise_txt,
                ui->cbb_sensor_noise_unit};
    }
}

alignment_buttons sensor_page::alignment() const { return {ui->btn_s_left, ui->btn_s_center, ui->btn_s_right}; }

void sensor_page::form_show() { refill_font_list(ui->cbb_s_font); }

void sensor_page::load_captions(const LanguageFile& lang) { apply_caption_rows(this, kCaptions, lang); }

void sensor_page::set_colour_lists(const QStringList& names) {
    for (int i = 0; i < 3; ++i) set_colour_combos({reading(i).label_colour, reading(i).unit_colour}, names);
}

void sensor_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    ui->rb_sensor_single->setChecked(w->Show_Type == 0);
    ui->rb_sensor_multi->setChecked(w->Show_Type == 1);
    // A Show_Type above 1 leaves neither line button checked.
    if (w->Show_Type > 1) clear_choice(ui->rb_sensor_single);
    const QString list = w->Custom_Str.str();
    for (int i = 0; i < 3; ++i) {
        const reading_controls r = reading(i);
        const u8 flags = w->show_flags[i];
        // Each reading's flag byte is split into its shown, label and unit boxes.
        r.shown->setChecked(flags & glyph::kSensorShown);
        r.label->setChecked(flags & glyph::kSensorLabel);
        r.unit->setChecked(flags & glyph::kSensorUnit);
        // A reading's controls are enabled only while it is shown.
        set_enabled_tree(r.group, r.shown->isChecked());
        // colour_bytes holds two bytes per reading, label then unit; reading 1 uses bytes 2 and 3.
        show_item(r.label_colour, w->colour_bytes[2 * i]);
        show_item(r.unit_colour, w->colour_bytes[2 * i + 1]);
        r.label_text->setText(glyph::glyph_line(list, kLabelLine + i, kListLines));
        r.unit_text->setText(glyph::glyph_line(list, kUnitLine + i, kListLines));
    }
    alignment().show(w->Font_Para);
    select_text(ui->cbb_s_font, w->Font_Name.str());
    ui->ud_s_font->setValue(w->Font_Size);
}

void sensor_page::rg_sensor_lineClick() {
    window_struct* w = edited();
    // Nothing is done unless edited() gives a region.
    if (!w) return;
    w->Show_Type = ui->rb_sensor_multi->isChecked() ? 1 : 0;
    // All three readings are rewritten from the controls, not only the one that changed.
    for (int i = 0; i < 3; ++i) {
        const reading_controls r = reading(i);
        w->show_flags[i] =
            u8((r.shown->isChecked() ? glyph::kSensorShown : 0) | (r.label->isChecked() ? glyph::kSensorLabel : 0) |
               (r.unit->isChecked() ? glyph::kSensorUnit : 0));
        w->colour_bytes[2 * i] = item_byte(r.label_colour);
        w->colour_bytes[2 * i + 1] = item_byte(r.unit_colour);
    }
    // Custom_Com is rebuilt from the whole region and the screen's colour before the redraw.
    w->Custom_Com = glyph::sensor_template(*w, current_screen_color());
    redraw(w);
}

void sensor_page::chk_sor_tmpClick() {
    for (int i = 0; i < 3; ++i) {
        const reading_controls r = reading(i);
        // Only the reading whose shown box sent the click has its group re-enabled; all readings
        // are still rewritten below.
        if (r.shown == sender()) set_enabled_tree(r.group, r.shown->isChecked());
    }
    rg_sensor_lineClick();
}

void sensor_page::chk_sensor_temp_txtClick() { rg_sensor_lineClick(); }

// An edit the list cannot take is taken back from the box.
void sensor_page::edt_sensor_temp_txtChange() {
    window_struct* w = edited();
    for (int i = 0; w && i < 3; ++i) {
        const reading_controls r = reading(i);
        const int line = sender() == r.label_text ? kLabelLine + i : sender() == r.unit_text ? kUnitLine + i : -1;
        if (line < 0) continue;
        auto* box = static_cast<QLineEdit*>(sender());
        // A true result means the list took the text and nothing more is done.
        if (store_glyph_lines(w, line, {box->text()}, kListLines)) return;
        loading_scope guard(panel());
        // Otherwise the box gets back the line still stored in Custom_Str.
        box->setText(glyph::glyph_line(w->Custom_Str.str(), line, kListLines));
        return;
    }
}

void sensor_page::cbb_s_fontChange() { font_chosen(ui->cbb_s_font); }
void sensor_page::edt_s_fontChange() { size_changed(ui->ud_s_font); }

void sensor_page::btn_s_leftClick() {
    // The region is redrawn only when align_clicked returns true.
    if (align_clicked(alignment(), sender())) redraw(editing_region());
}
