#pragma once
// The dial page: the face (tick and hand colours, sizes, widths and tick
// kinds, stored in the dial's sixteen setting bytes), the font, the time
// difference and up to three text lines inside the face (a fixed text, the
// date, the weekday) with their template and glyph lines 14 to 20 and 25.
// Text-line changes rebuild the template; the weekday style and the fixed
// text rewrite their glyph lines only.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_analog_2;
}

class dial_page : public glyph_page {
    Q_OBJECT
public:
    explicit dial_page(TForm3& panel);
    ~dial_page() override;

    void load() override;
    void form_show() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

public slots:
    // Every face combo: its item index into its setting byte(s).
    void cbb_hour_colorChange();
    void cbb_dial_font_nameChange();
    void edt_dial_font_sizeChange();
    void chk_dial_txtClick();
    void edt_dial_txtChange();
    void cbb_dial_txt_colorChange();
    void chk_dial_dateClick();
    void cbb_dial_dateClick();
    void cbb_dial_date_colorClick();
    void chk_dial_weekClick();
    void cbb_dial_weekClick();
    void cbb_dial_week_colorClick();
    void cbb_dial_time_differenceChange();
    void cbb_dial_hourChange();
    void cbb_dial_minChange();

private:
    void rebuild();
    void enable_lines();

    std::unique_ptr<Ui::ts_analog_2> ui;
};
