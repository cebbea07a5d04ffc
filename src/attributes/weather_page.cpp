#include "weather_page.h"

#include <QButtonGroup>

#include "attribute.h"
#include "model/Struct.h"
#include "model/region_defaults.h"
#include "model/services.h"
#include "model/weather_layout.h"
#include "panel_controls.h"
#include "render/field_values.h"
#include "ui_weather_page.h"
#include "workspace/Dll_interface.h"

namespace {

// Flag bytes of a weather region: Icon_Show, Temp_Show, Weather_Show.
constexpr int kIconShow = 1, kTempShow = 2, kWeatherShow = 3;
// Glyph lines of the labels, and how many lines a list needs for them.
constexpr int kDayLabelLine = 23, kDayLabelsNeed = 25;
constexpr int kWeatherLabelLine = 15, kTempLabelLine = 16, kItemLabelsNeed = 16;
constexpr int kLoadLabelsNeed = 24;

// The selected item's text, or empty.
QString chosen(const QComboBox* combo) { return combo->currentIndex() >= 0 ? combo->currentText() : QString(); }

}  // namespace

weather_page::weather_page(TForm3& panel) : attribute_page(panel), ui(std::make_unique<Ui::ts_weather>()) {
    ui->setupUi(this);
    rg_lines_ = new QButtonGroup(this);
    rg_lines_->addButton(ui->rb_weather_lines_0, 0);
    rg_lines_->addButton(ui->rb_weather_lines_1, 1);
    rg_lines_->addButton(ui->rb_weather_lines_2, 2);
    fill_font_list(ui->cbb_weather_font);
    form_show();
    connect_controls();
}

weather_page::~weather_page() = default;

void weather_page::connect_controls() {
    connect(ui->cbb_weather_province, &QComboBox::activated, this, &weather_page::cbb_weather_provinceChange);
    connect(ui->cbb_weather_city, &QComboBox::activated, this, &weather_page::cbb_weather_cityChange);
    connect(ui->cbb_weather_county, &QComboBox::activated, this, &weather_page::cbb_weather_countyChange);
    connect(rg_lines_, &QButtonGroup::idClicked, this, &weather_page::rg_weather_linesClick);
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
    connect(ui->btn_weather_center, &QToolButton::clicked, this, &weather_page::btn_weather_centerClick);
    connect(ui->btn_weather_right, &QToolButton::clicked, this, &weather_page::btn_weather_rightClick);
}

void weather_page::form_show() {
    QStringList provinces;
    if (weather_provinces(&provinces)) set_combo_items(ui->cbb_weather_province, provinces);
}

// ---- Filling

void weather_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    if (QAbstractButton* b = rg_lines_->button(w->Show_Type)) b->setChecked(true);
    const QStringList glyphs = split_lines(w->Custom_Str.str());
    if (glyphs.size() > kLoadLabelsNeed) {
        ui->edt_weather_weather->setText(glyphs[kWeatherLabelLine]);
        ui->edt_weather_temp->setText(glyphs[kTempLabelLine]);
        ui->edt_taday->setText(glyphs[kDayLabelLine]);
        ui->edt_tomorrow->setText(glyphs[kDayLabelLine + 1]);
        ui->edt_aft_tomorrow->setText(glyphs[kDayLabelLine + 2]);
    }
    if (w->Font_Para & 0x80)
        ui->btn_weather_left->setChecked(true);
    else if (w->Font_Para & 0x40)
        ui->btn_weather_center->setChecked(true);
    else if (w->Font_Para & 0x20)
        ui->btn_weather_right->setChecked(true);
    ui->chk_weather_icon->setChecked(w->show_flags[kIconShow] != 0);
    ui->chk_weather_temp->setChecked(w->show_flags[kTempShow] != 0);
    ui->chk_weather_weather->setChecked(w->show_flags[kWeatherShow] != 0);
    ui->chk_taday->setChecked(w->Show_Day1 != 0);
    ui->chk_tomorrow->setChecked(w->Show_Day2 != 0);
    ui->chk_aft_tomorrow->setChecked(w->Show_Day3 != 0);
    ui->cbb_weather_ico->setCurrentIndex(w->Icon_Size() < ui->cbb_weather_ico->count() ? w->Icon_Size() : -1);
    select_text(ui->cbb_weather_font, w->Font_Name.str());
    ui->ud_weather_font_size->setValue(w->Font_Size);

    select_text(ui->cbb_weather_province, w->Province.str());
    QStringList names;
    if (ui->cbb_weather_province->currentIndex() < 0 || !weather_cities(w->Province.str(), &names)) return;
    set_combo_items(ui->cbb_weather_city, names);
    select_text(ui->cbb_weather_city, w->City.str());
    if (ui->cbb_weather_city->currentIndex() < 0 || !weather_counties(w->City.str(), &names)) return;
    if (!names.isEmpty()) names.removeFirst();
    set_combo_items(ui->cbb_weather_county, names);
    select_text(ui->cbb_weather_county, w->County.str());
    if (ui->cbb_weather_county->currentIndex() >= 0) cbb_weather_countyChange();
}

// ---- The place

namespace {
// One step of the place cascade: the combo takes the names and, when there
// are any, selects the first and runs the next step; otherwise it shows none.
void show_names(QComboBox* combo, const QStringList& names, weather_page* page, void (weather_page::*next)()) {
    set_combo_items(combo, names);
    combo->setCurrentIndex(names.isEmpty() ? -1 : 0);
    if (!names.isEmpty()) (page->*next)();
}
}  // namespace

void weather_page::cbb_weather_provinceChange() {
    const QString province = chosen(ui->cbb_weather_province);
    QStringList cities;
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
    if (county.isEmpty() || !weather_bound()) return;
    // While the page is filled: the weather already fetched for the place.
    if (loading()) {
        render::read_weather_values(render::shared_field_values(), county);
        return;
    }
    window_struct* w = editing_region();
    const QString province = chosen(ui->cbb_weather_province), city = chosen(ui->cbb_weather_city);
    if (!w || !weather_layout::place_fits(province, city, county) || !weather_fetch(county)) return;
    render::read_weather_values(render::shared_field_values(), county);
    weather_layout::store_place(*w, province, city, county);
    draw_window_preview(w);
}

// ---- Template and labels

void weather_page::rg_weather_linesClick() {
    window_struct* w = editing_region();
    if (loading() || !w) return;
    weather_layout::choice c;
    c.layout = rg_lines_->checkedId() < 0 ? 0 : rg_lines_->checkedId();
    const QCheckBox* days[3] = {ui->chk_taday, ui->chk_tomorrow, ui->chk_aft_tomorrow};
    const QLineEdit* labels[3] = {ui->edt_taday, ui->edt_tomorrow, ui->edt_aft_tomorrow};
    for (int d = 0; d < 3; ++d) {
        c.days[d] = days[d]->isChecked();
        c.labelled[d] = !labels[d]->text().isEmpty();
    }
    c.icon = ui->chk_weather_icon->isChecked();
    c.temperature = ui->chk_weather_temp->isChecked();
    c.weather = ui->chk_weather_weather->isChecked();
    w->Show_Type = u8(c.layout);
    w->Show_Day1 = c.days[0];
    w->Show_Day2 = c.days[1];
    w->Show_Day3 = c.days[2];
    w->show_flags[kIconShow] = c.icon;
    w->show_flags[kTempShow] = c.temperature;
    w->show_flags[kWeatherShow] = c.weather;
    w->Custom_Com = weather_layout::build_template(c);
    draw_window_preview(w);
}

void weather_page::chk_weather_iconClick() { rg_weather_linesClick(); }

void weather_page::label_changed(int line, int needs, const QLineEdit* box) {
    window_struct* w = editing_region();
    if (loading() || !w) return;
    if (!weather_layout::set_glyph_line(*w, line, needs, box->text())) return;
    rg_weather_linesClick();
}

void weather_page::edt_tadayChange() { label_changed(kDayLabelLine, kDayLabelsNeed, ui->edt_taday); }
void weather_page::edt_tomorrowChange() { label_changed(kDayLabelLine + 1, kDayLabelsNeed, ui->edt_tomorrow); }
void weather_page::edt_aft_tomorrowChange() { label_changed(kDayLabelLine + 2, kDayLabelsNeed, ui->edt_aft_tomorrow); }
void weather_page::edt_weather_weatherChange() {
    label_changed(kWeatherLabelLine, kItemLabelsNeed, ui->edt_weather_weather);
}
void weather_page::edt_weather_tempChange() { label_changed(kTempLabelLine, kItemLabelsNeed, ui->edt_weather_temp); }

// ---- Icon size, font and alignment

void weather_page::cbb_weather_icoChange() {
    window_struct* w = editing_region();
    if (loading() || !w || ui->cbb_weather_ico->currentIndex() < 0) return;
    w->Icon_Size() = u8(ui->cbb_weather_ico->currentIndex());
    draw_window_preview(w);
}

void weather_page::cbb_weather_fontChange() {
    window_struct* w = editing_region();
    if (loading() || !w || ui->cbb_weather_font->currentIndex() < 0) return;
    w->Font_Name = ui->cbb_weather_font->currentText();
    draw_window_preview(w);
}

void weather_page::edt_weather_font_sizeChange() {
    window_struct* w = editing_region();
    if (loading() || !w) return;
    w->Font_Size = u8(ui->ud_weather_font_size->value());
    draw_window_preview(w);
}

void weather_page::align_clicked(unsigned bit) {
    window_struct* w = editing_region();
    if (loading() || !w) return;
    w->Font_Para = u8((w->Font_Para & 0x0F) | bit);
    draw_window_preview(w);
}

void weather_page::btn_weather_leftClick() { align_clicked(0x80); }
void weather_page::btn_weather_centerClick() { align_clicked(0x40); }
void weather_page::btn_weather_rightClick() { align_clicked(0x20); }
