#pragma once
// The sensor page: which readings (temperature, humidity, noise) are shown,
// each with or without its label and unit, their texts (glyph lines 14 to
// 19) and colours, one or several lines, font and alignment. A reading's box
// enables its group with everything in it; every choice rebuilds the
// template.
#include <memory>

#include "attributes/glyph_page.h"

namespace Ui {
class ts_sensor;
}
class QCheckBox;
class QGroupBox;
class QLineEdit;

class sensor_page : public glyph_page {
    Q_OBJECT
public:
    explicit sensor_page(TForm3& panel);
    ~sensor_page() override;

    void load() override;
    void form_show() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

public slots:
    void rg_sensor_lineClick();
    // The three readings' boxes.
    void chk_sor_tmpClick();
    // Label and unit boxes, colour combos: rebuild.
    void chk_sensor_temp_txtClick();
    // The six label and unit texts.
    void edt_sensor_temp_txtChange();
    void cbb_s_fontChange();
    void edt_s_fontChange();
    void btn_s_leftClick();

private:
    struct reading_controls {
        QCheckBox* shown;
        QGroupBox* group;
        QCheckBox* label;
        QCheckBox* unit;
        QLineEdit* label_text;
        QLineEdit* unit_text;
        colour_combo* label_colour;
        colour_combo* unit_colour;
    };
    reading_controls reading(int i) const;
    alignment_buttons alignment() const;

    std::unique_ptr<Ui::ts_sensor> ui;
};
