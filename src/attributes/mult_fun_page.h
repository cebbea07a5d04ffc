#pragma once
// The multi-function page: the template and the glyph list written by hand,
// and the font. The glyph memo has a column of line numbers ("%03d", from its
// first visible line to its last) that follows it as it scrolls.
//
// Limits: the template memo holds at most 4095 characters and the glyph memo
// 1023 (lines counted with CR LF, as stored); typing beyond cuts the memo's
// text there, visibly, so the field never cuts a token or line silently.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_mult_fun;
}

class mult_fun_page : public glyph_page {
    Q_OBJECT
public:
    explicit mult_fun_page(TForm3& panel);
    ~mult_fun_page() override;

    void load() override;
    void form_show() override;

    // The line-number column's text.
    QString line_numbers() const;

public slots:
    void mmo_custom_timeChange();
    void mmo_custom_stringsChange();
    void mmo_custom_stringsClick();
    void mmo_custom_stringsMouseUp();
    void cbb_mfun_fontChange();
    void edt_mfun_sizeChange();

private:
    void number_lines();

    std::unique_ptr<Ui::ts_mult_fun> ui;
};
