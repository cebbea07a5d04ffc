#pragma once
// The controls of one border, the program's or a region's: the kind radios,
// the two style combos, the colour, action and speed lists. Both borders
// enable, fill and read them alike.
#include <cstdint>

class LanguageFile;
class QComboBox;
class QRadioButton;
class border_style_combo;
class colour_combo;

struct frame_controls {
    QRadioButton* single;
    QRadioButton* two;
    border_style_combo* single_styles;
    border_style_combo* two_styles;
    colour_combo* colour;
    QComboBox* action;
    QComboBox* speed;

    // Style tables, action and speed lists, each with its first item chosen
    // (the style lists with none).
    void fill_lists() const;
    // Action and speed texts of a language file; selections stay.
    void load_captions(const LanguageFile& lang) const;
    // Enables the controls of a kind (2 two-colour, else single-colour); the
    // two-colour radio is disabled on a single-colour screen.
    void show_kind(int kind) const;
    // The style combo of a kind, its first item chosen when none is.
    QComboBox* styles_of(int kind) const;
    // A kind was clicked: its controls enabled, its style combo returned.
    QComboBox* choose_kind(int kind) const;
};

// An action or speed as the border stores it: the same byte four times.
void set_all_four(std::uint8_t (&bytes)[4], const QComboBox* list);
