#pragma once
// The program page: how the current program plays (by count, by time,
// always), its border, its schedule (date range, daily time range, days of
// the week) and its spoken text. Nothing here but the border shows on the
// canvas, so only border changes ask the canvas for anything.
//
// Filling the page writes nothing, with one exception: a spoken-text count
// above 255 (more than the spin can show) is stored back as 1.
#include <cstdint>
#include <memory>

#include "attributes/attribute_page.h"

namespace Ui {
class ts_prg;
}
class QComboBox;
class QRadioButton;
class QSpinBox;
struct frame_controls;

class program_page : public attribute_page {
    Q_OBJECT
public:
    explicit program_page(TForm3& panel);
    ~program_page() override;

    void load() override;
    void load_captions(const LanguageFile& lang) override;
    void set_colour_lists(const QStringList& names) override;

    void set_frame_group_enabled(bool enabled);
    void set_multi_colour_enabled(bool enabled);
    // Enables the border controls of a kind (2 two-colour, else single);
    // two-colour stays off on a single-colour screen.
    void show_program_frame_controls(int kind);

public slots:
    void rb_countsClick();
    void rb_timeClick();
    void rb_alwaysClick();
    void edt_countsChange();
    void edt_timeChange();
    void chk_play_dateClick();
    void chk_play_timeClick();
    void chk_play_weekClick();
    void dtp_start_dateChange();
    void dtp_end_dateChange();
    void dtp_start_timeChange();
    void dtp_end_timeChange();
    void chk_w1Click();
    void chk_w8Click();
    void chk_play_ttsClick();
    void mmo_ttsChange();
    void rb_tts_noneClick();
    void rb_tts_countsClick();
    void ud_tts_countsClick();

    void chk_prg_frameClick();
    void rb_frame_singleClick();
    void rb_frame_dbClick();
    void cbb_frame_singleChange();
    void cbb_frame_dbChange();
    void cbb_frame_colorChange();
    void cbb_actionChange();
    void cbb_frame_speedChange();

private:
    void connect_controls();
    void load_frame(program_struct* p);
    void load_schedule(program_struct* p);
    void load_tts(program_struct* p);
    void frame_style_changed(QComboBox* combo, int kind);
    void frame_kind_clicked(int kind);
    frame_controls frame() const;
    void place_panel_area(const program_struct* p);
    void fit_regions(program_struct* p);
    bool play_mode_blocked() const;
    void play_mode_clicked(std::uint8_t mode, QRadioButton* radio, QSpinBox* source, QSpinBox* edited);
    void set_schedule_bit(int bit, bool on, QWidget* group);

    std::unique_ptr<Ui::ts_prg> ui;
};
