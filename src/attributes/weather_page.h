#pragma once
// The weather page: the place (province, city and county lists from the
// weather library), the layout, the days and items shown with their labels,
// the icon size, font and alignment of a weather region. Every change of a
// day, item or layout rebuilds the region's template (headless:
// attributes/glyph/weather_template.h); a label only replaces its glyph line
// and leaves the template as it stands.
//
// Choosing a county fetches its weather through the library and reads the
// weather file into the shared value table; only then is the place stored
// (names longer than their fields are refused and logged). Selecting a
// weather region reads the weather file already fetched for its county,
// redraws the region with it and fetches nothing.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_weather;
}
class QButtonGroup;
class QLineEdit;

class weather_page : public glyph_page {
    Q_OBJECT
public:
    explicit weather_page(TForm3& panel);
    ~weather_page() override;

    void load() override;
    void form_show() override;

public slots:
    void cbb_weather_provinceChange();
    void cbb_weather_cityChange();
    void cbb_weather_countyChange();
    void rg_weather_linesClick();
    void chk_weather_iconClick();
    void edt_tadayChange();
    void edt_tomorrowChange();
    void edt_aft_tomorrowChange();
    void edt_weather_weatherChange();
    void edt_weather_tempChange();
    void cbb_weather_icoChange();
    void cbb_weather_fontChange();
    void edt_weather_font_sizeChange();
    // The three alignment buttons.
    void btn_weather_leftClick();

private:
    void connect_controls();
    // A label the glyph list cannot take is taken back from the box.
    void label_changed(int line, int min_lines, QLineEdit* box);
    alignment_buttons alignment() const;

    std::unique_ptr<Ui::ts_weather> ui;
    QButtonGroup* rg_lines_ = nullptr;
};
