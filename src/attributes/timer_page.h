#pragma once
// The timer page: target date and time, the units shown (days, hours,
// minutes, seconds, with or without carrying larger units into the first
// shown one), their names (glyph lines 12 to 15), a fixed text (glyph lines
// 16 and 17) before or after the numbers, colours, font and alignment. The
// unit and text choices rebuild the template and Show_Info.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_keep_time;
}
class QLineEdit;

class timer_page : public glyph_page {
    Q_OBJECT
public:
    explicit timer_page(TForm3& panel);
    ~timer_page() override;

    void load() override;
    void form_show() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

public slots:
    void rg_kp_time_lineClick();
    void dtp_kpt_dateChange();
    void dtp_kpt_timeChange();
    void chk_kpt_txtClick();
    void edt_kpt_txtChange();
    void chk_kpt_txt_topClick();
    void chk_kpt_dayClick();
    // The four unit-name boxes.
    void edt_kpt_dayChange();
    void chk_time_accumulateClick();
    void cbb_kpt_txt_colorChange();
    void cbb_kpt_time_colorChange();
    void cbb_kpt_font_nameChange();
    void edt_kpt_font_sizeChange();
    void btn_kpt_leftClick();

private:
    alignment_buttons alignment() const;
    void rebuild();

    std::unique_ptr<Ui::ts_keep_time> ui;
};
