/*
 * Fills, captions, enables and reads the controls of one border. fill_lists sets the style tables
 * and picks the first action and speed items, and load_captions swaps in a language's texts.
 * choose_kind runs show_kind to enable a kind's controls, then styles_of to return its style combo
 * with an item chosen.
 */
#include "frame_controls.h"

#include <QRadioButton>
#include <algorithm>

#include "attribute_page.h"
#include "model/Struct.h"
#include "panel_controls.h"
#include "style_combos.h"

void frame_controls::fill_lists() const {
    single_styles->set_kind(borders::Kind::Single);
    two_styles->set_kind(borders::Kind::Multi);
    set_combo_items(action, attr::border_action_items(), 0);
    fill_speed_list(speed, 32);
    speed->setCurrentIndex(0);
}

void frame_controls::load_captions(const LanguageFile& lang) const {
    set_combo_items(action, attr::border_action_items(&lang), 0);
    fill_speed_list(speed, 32, &lang);
}

void frame_controls::show_kind(int kind) const {
    // Kind 2 enables only the two-colour style combo and disables the single styles and colour;
    // any other kind does the reverse.
    const bool is_two = kind == 2;
    single_styles->setEnabled(!is_two);
    colour->setEnabled(!is_two);
    two_styles->setEnabled(is_two);
    screen_struct* s = editing_screen();
    // On a screen whose Screen_Color is 0 the two-colour radio is disabled, and this method never
    // enables it again.
    if (s && s->play_list->card.Screen_Color == 0) two->setEnabled(false);
}

QComboBox* frame_controls::styles_of(int kind) const {
    QComboBox* combo = kind == 2 ? static_cast<QComboBox*>(two_styles) : single_styles;
    // A combo with nothing chosen gets item 0 so the caller reads a real style; an empty combo
    // stays at -1.
    if (combo->currentIndex() < 0 && combo->count() > 0) combo->setCurrentIndex(0);
    return combo;
}

QComboBox* frame_controls::choose_kind(int kind) const {
    show_kind(kind);
    return styles_of(kind);
}

void set_all_four(std::uint8_t (&bytes)[4], const QComboBox* list) {
    // max turns an unchosen combo (index -1) into byte 0, which then fills all four entries.
    std::fill(std::begin(bytes), std::end(bytes), std::uint8_t(std::max(0, list->currentIndex())));
}
