#pragma once
// The time page: date, weekday and time of a time region, each shown or not
// with its format and palette colour, on one line or on lines of their own.
// A region whose layout is custom (a template written elsewhere) keeps it:
// the custom button is hidden and only shows that layout. Every choice
// rebuilds the template; the weekday format rewrites glyph lines 14 to 20
// instead.
//
// The bold, italic and underline buttons stay disabled and write nothing: a
// time region's glyphs are always drawn plain, and the alignment byte is no
// place for such flags.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_time;
}

class time_page : public glyph_page {
    Q_OBJECT
public:
    explicit time_page(TForm3& panel);
    ~time_page() override;

    void load() override;
    void form_show() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

public slots:
    void rb_time_singleClick();
    void rb_time_customClick();
    void chk_dateClick();
    void cbb_dateChange();
    void cbb_date_colorChange();
    void chk_weekClick();
    void cbb_weekChange();
    void cbb_week_colorChange();
    void chk_timeClick();
    void cbb_timeChange();
    void cbb_time_colorChange();
    void cbb_fontChange();
    void edt_sizeChange();
    void btn_algin_leftClick();
    void btn_bClick();
    void btn_iClick();
    void btn_uClick();
    void cbb_clock_diffChange();
    void cbb_clock_diff_hourChange();
    void cbb_clock_diff_minChange();
    void chk_auto_move_leftClick();
    void cbb_auto_move_speedClick();

private:
    alignment_buttons alignment() const;
    // Copies the layout and the three parts into the region and rebuilds
    // its template.
    void rebuild(window_struct* w);
    // Glyph lines 14..20 by the week style; false when the list was kept.
    bool replace_weekdays(window_struct* w);

    std::unique_ptr<Ui::ts_time> ui;
};
