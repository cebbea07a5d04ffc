/*
 * Drives the weather page: it picks a place through a province, city and county cascade of combos
 * filled from weather_provinces, weather_cities and weather_counties, sets the layout, days and
 * shown items, and edits the label glyph lines. The layout buttons and the six check boxes all end
 * in rg_weather_linesClick, which writes the choice into the region and builds Custom_Com from
 * that choice alone; label boxes change only Custom_Str. Choosing a county fetches its weather,
 * reads it into the shared field values and stores the place. While the page loads, load() drives
 * the cascade itself.
 */
#include "weather_page.h"

#include <QButtonGroup>

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "attributes/glyph/weather_template.h"
#include "model/Struct.h"
#include "model/region_defaults.h"
#include "model/services.h"
#include "panel_controls.h"
#include "render/field_values.h"
#include "ui_weather_page.h"
#include "workspace/Dll_interface.h"

namespace {

// Flag bytes of a weather region: Icon_Show, Temp_Show, Weather_Show.
constexpr int kIconShow = 1, kTempShow = 2, kWeatherShow = 3;
// Glyph lines of the labels, and how many lines a list needs for them.
constexpr int kDayLabelLine = 23, kDayLabelLines = 26;
constexpr int kWeatherLabelLine = 15, kTempLabelLine = 16, kItemLabelLines = 17;
// load() reads all five labels with 25 as the list length.
constexpr int kShownLabelLines = 25;

// The selected item's text, or empty.
QString chosen(const QComboBox* combo) { return combo->currentIndex() >= 0 ? combo->currentText() : QString(); }

}  // namespace

weather_page::weather_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_weather>()) {
    ui->setupUi(this);
    // Button ids 0 to 2 are the Show_Type values, so load() checks a button by id and
    // rg_weather_linesClick stores checkedId().
    rg_lines_ = new QButtonGroup(this);
    rg_lines_->addButton(ui->rb_weather_lines_0, 0);
    rg_lines_->addButton(ui->rb_weather_lines_1, 1);
    rg_lines_->addButton(ui->rb_weather_lines_2, 2);
    make_exclusive(this, {ui->btn_weather_left, ui->btn_weather_center, ui->btn_weather_right});
    fill_font_list(ui->cbb_weather_font);
    // The lists are filled before connect_controls(), so this first fill runs with no handlers
    // attached.
    form_show();
    connect_controls();
}

weather_page::~weather_page() = default;

void weather_page::connect_controls() {
    connect(ui->cbb_weather_province, &QComboBox::activated, this, &weather_page::cbb_weather_provinceChange);
    connect(ui->cbb_weather_city, &QComboBox::activated, this, &weather_page::cbb_weather_cityChange);
    connect(ui->cbb_weather_county, &QComboBox::activated, this, &weather_page::cbb_weather_countyChange);
    connect(rg_lines_, &QButtonGroup::idClicked, this, &weather_page::rg_weather_linesClick);
    // The three day boxes and the three item boxes all rebuild the template through
    // chk_weather_iconClick.
    for (QCheckBox* b : {ui->chk_taday, ui->chk_tomorrow, ui->chk_aft_tomorrow, ui->chk_weather_icon,
                         ui->chk_weather_temp, ui->chk_weather_weather})
        connect(b, &QCheckBox::clicked, this, &weather_page::chk_weather_iconClick);
    connect(ui->edt_taday, &QLineEdit::textEdited, this, &weather_page::edt_tadayChange);
    connect(ui->edt_tomorrow, &QLineEdit::textEdited, this, &weather_page::edt_tomorrowChange);
    connect(ui->edt_aft_tomorrow, &QLineEdit::textEdited, this, &weather_page::edt_aft_tomorrowChange);
    connect(ui->edt_weather_weather, &QLineEdit::textEdited, this, &weather_page::edt_weather_weatherChange);
    connect(ui->edt_weather_temp, &QLineEdit::textEdited, this, &weather_page::edt_weather_tempChange);
    connect(ui->cbb_weather_ico, &QComboBox::activated, this, &weather_page::cbb_weather_icoChange);
    connect(ui->cbb_weather_font, &QComboBox::activated, this, &weather_page::cbb_weather_fontChange);
    connect(ui->ud_weather_font_size, &QSpinBox::valueChanged, this, &weather_page::edt_weather_font_sizeChange);
    connect(ui->btn_weather_left, &QToolButton::clicked, this, &weather_page::btn_weather_leftClick);
    connect(ui->btn_weather_center, &QToolButton::clicked, this, &weather_page::btn_weather_leftClick);
    connect(ui->btn_weather_right, &QToolButton::clicked, this, &weather_page::btn_weather_leftClick);
}

alignment_buttons weather_page::alignment() const {
    return {ui->btn_weather_left, ui->btn_weather_center, ui->btn_weather_right};
}

void weather_page::form_show() {
    refill_font_list(ui->cbb_weather_font);
    QStringList provinces;
    // The province combo is replaced only when the lookup succeeds; on failure it keeps its items.
    if (weather_provinces(&provinces)) set_combo_items(ui->cbb_weather_province, provinces);
}

// ---- Filling

void weather_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    // A Show_Type with no button, above 2, leaves all three layout buttons cleared.
    if (QAbstractButton* b = rg_lines_->button(w->Show_Type))
        b->setChecked(true);
    else
        clear_choice(ui->rb_weather_lines_0);
    const QString glyphs = w->Custom_Str.str();
    const std::pair<QLineEdit*, int> labels[] = {{ui->edt_weather_weather, kWeatherLabelLine},
                                                 {ui->edt_weather_temp, kTempLabelLine},
                                                 {ui->edt_taday, kDayLabelLine},
                                                 {ui->edt_tomorrow, kDayLabelLine + 1},
                                                 {ui->edt_aft_tomorrow, kDayLabelLine + 2}};
    for (const auto& [box, line] : labels) box->setText(glyph::glyph_line(glyphs, line, kShownLabelLines));
    alignment().show(w->Font_Para);
    ui->chk_weather_icon->setChecked(w->show_flags[kIconShow] != 0);
    ui->chk_weather_temp->setChecked(w->show_flags[kTempShow] != 0);
    ui->chk_weather_weather->setChecked(w->show_flags[kWeatherShow] != 0);
    ui->chk_taday->setChecked(w->Show_Day1 != 0);
    ui->chk_tomorrow->setChecked(w->Show_Day2 != 0);
    ui->chk_aft_tomorrow->setChecked(w->Show_Day3 != 0);
    show_item(ui->cbb_weather_ico, w->Icon_Size());
    select_text(ui->cbb_weather_font, w->Font_Name.str());
    ui->ud_weather_font_size->setValue(w->Font_Size);

    // The place is restored step by step, and each step stops at a failed lookup or at a name
    // missing from its list, leaving the later combos as they were.
    select_text(ui->cbb_weather_province, w->Province.str());
    QStringList names;
    if (ui->cbb_weather_province->currentIndex() < 0 || !weather_cities(w->Province.str(), &names)) return;
    set_combo_items(ui->cbb_weather_city, names);
    select_text(ui->cbb_weather_city, w->City.str());
    if (ui->cbb_weather_city->currentIndex() < 0 || !weather_counties(w->City.str(), &names)) return;
    // The first county entry is dropped, as in cbb_weather_cityChange, because it is the city
    // itself.
    if (!names.isEmpty()) names.removeFirst();
    set_combo_items(ui->cbb_weather_county, names);
    select_text(ui->cbb_weather_county, w->County.str());
    // The county handler is called directly while loading() holds, so it only shows weather
    // already fetched for that county.
    if (ui->cbb_weather_county->currentIndex() >= 0) cbb_weather_countyChange();
}

// ---- The place

namespace {
// One step of the place cascade: the combo takes the names and, when there
// are any, selects the first and runs the next step; otherwise it shows none.
void show_names(QComboBox* combo, const QStringList& names, weather_page* page, void (weather_page::*next)()) {
    set_combo_items(combo, names);
    // An empty list leaves the combo with no selection; chosen() then returns an empty name, so
    // later steps do nothing.
    combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    if (!names.isEmpty()) (page->*next)();
}
}  // namespace

void weather_page::cbb_weather_provinceChange() {
    const QString province = chosen(ui->cbb_weather_province);
    QStringList cities;
    // Ignored while loading, because load() restores the stored place itself; a failed city lookup
    // leaves the city combo unchanged.
    if (loading() || province.isEmpty() || !weather_cities(province, &cities)) return;
    show_names(ui->cbb_weather_city, cities, this, &weather_page::cbb_weather_cityChange);
}

void weather_page::cbb_weather_cityChange() {
    const QString city = chosen(ui->cbb_weather_city);
    QStringList counties;
    if (loading() || city.isEmpty() || !weather_counties(city, &counties)) return;
    if (!counties.isEmpty()) counties.removeFirst();  // the city itself
    show_names(ui->cbb_weather_county, counties, this, &weather_page::cbb_weather_countyChange);
}

void weather_page::cbb_weather_countyChange() {
    const QString county = chosen(ui->cbb_weather_county);
    // Nothing happens without a county or while weather_bound() is false.
    if (county.isEmpty() || !weather_bound()) return;
    // While the page is filled: the weather already fetched for the place,
    // shown at once (the region may have been drawn before the file was read,
    // as when a project is opened).
    if (loading()) {
        if (render::read_weather_values(render::shared_field_values(), county)) redraw(editing_region());
        return;
    }
    window_struct* w = edited();
    const QString province = chosen(ui->cbb_weather_province), city = chosen(ui->cbb_weather_city);
    // The place is stored only after place_fits accepts the three names and weather_fetch
    // succeeds, so a failed fetch leaves the region's place unchanged.
    if (!w || !glyph::place_fits(province, city, county) || !weather_fetch(county)) return;
    render::read_weather_values(render::shared_field_values(), county);
    glyph::store_place(*w, province, city, county);
    redraw(w);
}

// ---- Template and labels

void weather_page::rg_weather_linesClick() {
    window_struct* w = edited();
    if (!w) return;
    glyph::weather_choice c;
    // When no button is checked the layout counts as 0.
    c.layout = rg_lines_->checkedId() < 0 ? 0 : rg_lines_->checkedId();
    const QCheckBox* days[3] = {ui->chk_taday, ui->chk_tomorrow, ui->chk_aft_tomorrow};
    const QLineEdit* labels[3] = {ui->edt_taday, ui->edt_tomorrow, ui->edt_aft_tomorrow};
    for (int d = 0; d < 3; ++d) {
        c.days[d] = days[d]->isChecked();
        // A day counts as labelled when its label box is not empty. This is read only here, so
        // clearing a label reaches the template at the next layout or check-box click.
        c.labelled[d] = !labels[d]->text().isEmpty();
    }
    c.icon = ui->chk_weather_icon->isChecked();
    c.temperature = ui->chk_weather_temp->isChecked();
    c.weather = ui->chk_weather_weather->isChecked();
    // The choice is copied into the region before the template is built, but weather_template
    // reads only the choice.
    w->Show_Type = u8(c.layout);
    w->Show_Day1 = c.days[0];
    w->Show_Day2 = c.days[1];
    w->Show_Day3 = c.days[2];
    w->show_flags[kIconShow] = c.icon;
    w->show_flags[kTempShow] = c.temperature;
    w->show_flags[kWeatherShow] = c.weather;
    w->Custom_Com = glyph::weather_template(c);
    redraw(w);
}

void weather_page::chk_weather_iconClick() { rg_weather_linesClick(); }

void weather_page::label_changed(int line, int min_lines, QLineEdit* box) {
    window_struct* w = edited();
    if (!w) return;
    // replace_glyph_lines returns no list when the edit cannot be taken, and the box is then reset
    // to the stored line.
    const auto list = glyph::replace_glyph_lines(w->Custom_Str.str(), line, {box->text()}, min_lines);
    if (!list) {
        loading_scope guard(panel());
        box->setText(glyph::glyph_line(w->Custom_Str.str(), line, min_lines));
        return;
    }
    // The template is rebuilt by the layout and the check boxes only: a
    // label typed here must not replace a template made elsewhere.
    w->Custom_Str = *list;
    redraw(w);
}

void weather_page::edt_tadayChange() { label_changed(kDayLabelLine, kDayLabelLines, ui->edt_taday); }
void weather_page::edt_tomorrowChange() { label_changed(kDayLabelLine + 1, kDayLabelLines, ui->edt_tomorrow); }
void weather_page::edt_aft_tomorrowChange() { label_changed(kDayLabelLine + 2, kDayLabelLines, ui->edt_aft_tomorrow); }
void weather_page::edt_weather_weatherChange() {
    label_changed(kWeatherLabelLine, kItemLabelLines, ui->edt_weather_weather);
}
void weather_page::edt_weather_tempChange() { label_changed(kTempLabelLine, kItemLabelLines, ui->edt_weather_temp); }

// ---- Icon size, font and alignment

void weather_page::cbb_weather_icoChange() {
    window_struct* w = edited();
    if (!w || ui->cbb_weather_ico->currentIndex() < 0) return;
    // Icon_Size() is assigned through, so it returns a reference into the region; with no
    // selection the icon size stays unchanged.
    w->Icon_Size() = item_byte(ui->cbb_weather_ico);
    redraw(w);
}

void weather_page::cbb_weather_fontChange() { font_chosen(ui->cbb_weather_font); }
void weather_page::edt_weather_font_sizeChange() { size_changed(ui->ud_weather_font_size); }

void weather_page::btn_weather_leftClick() {
    // Alignment only redraws; the template is not rebuilt.
    if (align_clicked(alignment(), sender())) redraw(editing_region());
}
