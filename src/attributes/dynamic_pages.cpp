/*
 * Implements the dynamic font and dynamic drawing pages of the attribute panel. Both fill a
 * window-number combo from window_numbers, show the region's stored number on load and write a new
 * choice back through store_window_number, the one path here that redraws the preview. The dynamic
 * font page also loads and stores the bitmap font size, layout, alignment, default text and its
 * effect, speed and stay time. Each of its slots writes one field of the region being edited.
 */
#include "dynamic_pages.h"

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "ui_dtzk_page.h"
#include "ui_dy_draw_page.h"

namespace {

// Stored when the size combo's text is not a whole number from 1 to 255.
constexpr u8 kDefaultBitmapFont = 12;

// The window number names the window: store it and show the region anew.
void store_window_number(window_struct* w, const QComboBox* combo) {
    if (!w || combo->currentIndex() < 0) return;
    // The name is stored as the combo's text, not its index, so load finds it again with
    // select_text.
    w->Win_NO() = combo->currentText();
    draw_window_preview(w);
}

}  // namespace

// Example: last 'f' gives "0" to "9" then "a" to "f", sixteen items; a last below 'a' gives the
// ten digits only.
QStringList window_numbers(char last) {
    QStringList items;
    for (char c = '0'; c <= '9'; ++c) items << QString(QLatin1Char(c));
    for (char c = 'a'; c <= last; ++c) items << QString(QLatin1Char(c));
    return items;
}

dtzk_page::dtzk_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_dtzk>()) {
    ui->setupUi(this);
    // Dynamic font windows take numbers up to 'z', 36 in all; the drawing page stops at 'f'.
    set_combo_items(ui->cbb_dtzk_no, window_numbers('z'), 0);
    fill_effect_list(ui->cbb_dtzk_action, attr::effect_list::subtitle, nullptr);
    fill_speed_list(ui->cbb_dtzk_speed, 32);
    // Item 1 is selected before any region is loaded.
    ui->cbb_dtzk_font_size->setCurrentIndex(1);
    connect(ui->cbb_dtzk_no, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_noChange);
    connect(ui->cbb_dtzk_font_size, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_font_sizeChange);
    connect(ui->cbb_dtzk_type, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_typeChange);
    connect(ui->cbb_dtzk_align, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_alignChange);
    connect(ui->mmo_dtzk_default_txt, &QPlainTextEdit::textChanged, this, &dtzk_page::mmo_dtzk_default_txtChange);
    connect(ui->cbb_dtzk_action, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_actionChange);
    connect(ui->cbb_dtzk_speed, &QComboBox::activated, this, &dtzk_page::cbb_dtzk_speedChange);
    connect(ui->ud_dtzk_stay, &QSpinBox::valueChanged, this, &dtzk_page::edt_dtzk_stayChange);
}

dtzk_page::~dtzk_page() = default;

void dtzk_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    select_text(ui->cbb_dtzk_no, w->Win_NO().str());
    select_text(ui->cbb_dtzk_font_size, QString::number(w->Font_Size));
    ui->mmo_dtzk_default_txt->setPlainText(
        QString(w->Def_Txt().str()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    show_item(ui->cbb_dtzk_type, w->Win_Type());
    show_item(ui->cbb_dtzk_align, w->Align());
    // The stored effect value is mapped to its list item here and back to a value in
    // cbb_dtzk_actionChange.
    show_item(ui->cbb_dtzk_action, attr::effect_item_of_value(w->Def_Action()));
    show_item(ui->cbb_dtzk_speed, w->Def_Action_Speed);
    ui->ud_dtzk_stay->setValue(w->Def_Stay);
}

void dtzk_page::cbb_dtzk_noChange() { store_window_number(edited(), ui->cbb_dtzk_no); }

void dtzk_page::cbb_dtzk_font_sizeChange() {
    window_struct* w = edited();
    if (!w) return;
    bool ok = false;
    const int size = ui->cbb_dtzk_font_size->currentText().toInt(&ok);
    // Example: "16" stores 16, while "0", "300" or text that is not a number stores 12.
    w->Font_Size = ok && size > 0 && size <= 255 ? u8(size) : kDefaultBitmapFont;
}

void dtzk_page::cbb_dtzk_typeChange() {
    if (window_struct* w = edited(); w && ui->cbb_dtzk_type->currentIndex() >= 0)
        w->Win_Type() = item_byte(ui->cbb_dtzk_type);
}

void dtzk_page::cbb_dtzk_alignChange() {
    if (window_struct* w = edited(); w && ui->cbb_dtzk_align->currentIndex() >= 0)
        w->Align() = item_byte(ui->cbb_dtzk_align);
}

void dtzk_page::mmo_dtzk_default_txtChange() {
    if (window_struct* w = edited()) w->Def_Txt() = clip_memo(ui->mmo_dtzk_default_txt, glyph::kDefaultTextLimit);
}

void dtzk_page::cbb_dtzk_actionChange() {
    if (window_struct* w = edited())
        w->Def_Action() = u8(attr::effect_value_of_item(ui->cbb_dtzk_action->currentIndex()));
}

void dtzk_page::cbb_dtzk_speedChange() {
    if (window_struct* w = edited(); w && ui->cbb_dtzk_speed->currentIndex() >= 0)
        w->Def_Action_Speed = item_byte(ui->cbb_dtzk_speed);
}

void dtzk_page::edt_dtzk_stayChange() {
    // The spin value is narrowed to 16 bits.
    if (window_struct* w = edited()) w->Def_Stay = u16(ui->ud_dtzk_stay->value());
}

dy_draw_page::dy_draw_page(TForm3& panel) : glyph_page(panel), ui(std::make_unique<Ui::ts_dy_draw>()) {
    ui->setupUi(this);
    set_combo_items(ui->cbb_dy_win_no, window_numbers('f'), 0);
    connect(ui->cbb_dy_win_no, &QComboBox::activated, this, &dy_draw_page::cbb_dy_win_noChange);
}

dy_draw_page::~dy_draw_page() = default;

void dy_draw_page::load() {
    window_struct* w = editing_region();
    if (!w) return;
    loading_scope guard(panel());
    select_text(ui->cbb_dy_win_no, w->Win_NO().str());
}

void dy_draw_page::cbb_dy_win_noChange() { store_window_number(edited(), ui->cbb_dy_win_no); }
