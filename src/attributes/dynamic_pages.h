#pragma once
// The dynamic font and dynamic drawing pages: the window whose content the
// controller receives at run time. The dynamic font page also sets the
// controller's bitmap font size, the layout and alignment (an item index,
// not alignment bits), and the default text with its entry effect, speed
// and stay time. Only a window-number change redraws the preview. Neither
// page is translated: the effect list keeps its built-in texts.
//
// The default text holds at most 1023 characters (its field's capacity, lines
// counted with CR LF); typing beyond cuts the memo there, visibly.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_dtzk;
class ts_dy_draw;
}  // namespace Ui

class dtzk_page : public glyph_page {
    Q_OBJECT
public:
    explicit dtzk_page(TForm3& panel);
    ~dtzk_page() override;

    void load() override;

public slots:
    void cbb_dtzk_noChange();
    void cbb_dtzk_font_sizeChange();
    void cbb_dtzk_typeChange();
    void cbb_dtzk_alignChange();
    void mmo_dtzk_default_txtChange();
    void cbb_dtzk_actionChange();
    void cbb_dtzk_speedChange();
    void edt_dtzk_stayChange();

private:
    std::unique_ptr<Ui::ts_dtzk> ui;
};

class dy_draw_page : public glyph_page {
    Q_OBJECT
public:
    explicit dy_draw_page(TForm3& panel);
    ~dy_draw_page() override;

    void load() override;

public slots:
    void cbb_dy_win_noChange();

private:
    std::unique_ptr<Ui::ts_dy_draw> ui;
};

// Window numbers: "0".."9" then letters up to `last`.
QStringList window_numbers(char last);
