#pragma once
// What the attribute panel's glyph pages (time, multi-function, dial, timer,
// sensor, weather) share: their alignment buttons, font list and size spin,
// palette colour combos and the one way they write the region being edited.
// The templates and glyph lines themselves come from attributes/glyph.
//
// Every helper writes only on an operator's edit: each returns at once while
// the panel loads (loading flag 85) or when no region is being edited.
#include <QStringList>
#include <initializer_list>

#include "attributes/attribute_page.h"
#include "model/records.h"

class QAbstractButton;
class QComboBox;
class QPlainTextEdit;
class QSpinBox;
class colour_combo;

// Three exclusive buttons (one group): left (0x80), centre (0x40), right (0x20).
struct alignment_buttons {
    QAbstractButton* left;
    QAbstractButton* centre;
    QAbstractButton* right;

    // Presses the button of the byte (left before centre before right);
    // none is pressed for a byte without an alignment bit.
    void show(u8 font_para) const;
    // 0, 1, 2 for the three buttons, -1 for anything else.
    int index_of(const QObject* button) const;
};

// Makes the buttons one exclusive group. A page needs this for every set of
// radio or alignment buttons: without a group, Qt makes exclusive all the
// buttons below the same parent, sets in child group boxes included.
void make_exclusive(QObject* owner, std::initializer_list<QAbstractButton*> buttons);
// Puts every button of the group up (none chosen).
void clear_choice(QAbstractButton* member);

// Items "first" .. "last" as decimal texts; nothing selected.
void fill_number_items(QComboBox* combo, int first, int last);
// Selects item `index`, or none when the combo has no such item.
void show_item(QComboBox* combo, int index);
// Fills the font list anew (the panel is shown), keeping the face shown.
void refill_font_list(QComboBox* combo);
// The colour mode of the current screen (0 without one).
u8 current_screen_color();
// The combo's item index as a byte (255 for no selection, as the page's
// stored "none chosen").
u8 item_byte(const QComboBox* combo);

class glyph_page : public attribute_page {
    Q_OBJECT
public:
    using attribute_page::attribute_page;

protected:
    // The region an operator's edit writes, or null (loading, no region).
    window_struct* edited() const;
    // Redraws the region's preview.
    static void redraw(window_struct* w);
    // Font_Name from the font list (an item must be chosen); redraw.
    void font_chosen(const QComboBox* combo);
    // Font_Size from the spin; a spin only ever yields a number, so text
    // that is none is never stored. Redraw.
    void size_changed(const QSpinBox* spin);
    // Font_Para from the button the operator pressed; false when nothing
    // was written.
    bool align_clicked(const alignment_buttons& buttons, const QObject* button);
    // Replaces glyph lines `first`.. of the region's list when it has at
    // least `min_lines` lines and the result fits; redraw. False (the list
    // unchanged) otherwise.
    static bool store_glyph_lines(window_struct* w, int first, const QStringList& lines, int min_lines);
    // The memo's text with its lines joined by CR LF, cut to `limit`
    // characters; a longer text is cut in the memo too (the operator sees
    // it), without an edit being reported.
    QString clip_memo(QPlainTextEdit* memo, int limit);
    // One byte of the time difference (sign, hours, minutes) from its
    // combo; redraw.
    void diff_chosen(u8 window_struct::diff_fields::*part, const QComboBox* combo);
    // The three time-difference combos show the region's Diff.
    static void show_diff(const window_struct& w, QComboBox* sign, QComboBox* hours, QComboBox* minutes);
    // Every combo gets the palette's colour names of the current screen.
    static void set_colour_combos(std::initializer_list<colour_combo*> combos, const QStringList& names);
};
