/*
 * Holds the helpers the glyph pages share: button grouping and alignment display, combo filling,
 * and the protected glyph_page methods. Each of these methods reads a control, writes one field of
 * the edited region and redraws its preview. Every writer gets the region through edited(), which
 * is null while loading, so control changes made during loading never reach the model.
 * store_glyph_lines passes the list to glyph::replace_glyph_lines and keeps the old list when the
 * edit is refused.
 */
#include "glyph_page.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QSpinBox>

#include "attribute.h"
#include "attributes/glyph/glyph_templates.h"
#include "model/Struct.h"
#include "model/services.h"
#include "panel_controls.h"
#include "style_combos.h"

void alignment_buttons::show(u8 font_para) const {
    QAbstractButton* const buttons[3] = {left, centre, right};
    const int which = glyph::alignment_of(font_para);
    // A byte with none of the three bits puts the whole group up through clear_choice.
    if (which >= 0)
        buttons[which]->setChecked(true);
    else
        clear_choice(left);
}

void make_exclusive(QObject* owner, std::initializer_list<QAbstractButton*> buttons) {
    // The group is a child of owner, which deletes it. The buttons are made checkable so the group
    // can hold one down.
    auto* group = new QButtonGroup(owner);
    for (QAbstractButton* b : buttons) {
        b->setCheckable(true);
        group->addButton(b);
    }
}

// An exclusive group refuses to put its last pressed button up.
void clear_choice(QAbstractButton* member) {
    QButtonGroup* group = member->group();
    if (!group) {
        member->setChecked(false);
        return;
    }
    // Exclusivity is lifted only while unchecking, then restored, so later clicks choose one
    // button again.
    group->setExclusive(false);
    for (QAbstractButton* b : group->buttons()) b->setChecked(false);
    group->setExclusive(true);
}

int alignment_buttons::index_of(const QObject* button) const {
    if (button == left) return 0;
    if (button == centre) return 1;
    if (button == right) return 2;
    return -1;
}

void fill_number_items(QComboBox* combo, int first, int last) {
    QStringList items;
    for (int i = first; i <= last; ++i) items << QString::number(i);
    set_combo_items(combo, items, -1);
}

void show_item(QComboBox* combo, int index) {
    // An out-of-range index selects nothing. A stored 255 on a combo of 24 items shows an empty
    // combo.
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void refill_font_list(QComboBox* combo) {
    // The face is read before refilling, since refilling replaces the items; an empty face is not
    // looked up.
    const QString face = combo->currentText();
    fill_font_list(combo);
    if (!face.isEmpty()) select_text(combo, face);
}

u8 current_screen_color() {
    const screen_struct* s = current_screen();
    // Without a screen or a play list the colour mode is 0.
    return s && s->play_list ? s->play_list->card.Screen_Color : 0;
}

// Index -1 wraps to 255 in the byte.
u8 item_byte(const QComboBox* combo) { return u8(combo->currentIndex()); }

window_struct* glyph_page::edited() const { return loading() ? nullptr : editing_region(); }

void glyph_page::redraw(window_struct* w) { draw_window_preview(w); }

void glyph_page::font_chosen(const QComboBox* combo) {
    window_struct* w = edited();
    // A combo with no chosen item leaves Font_Name as it was.
    if (!w || combo->currentIndex() < 0) return;
    w->Font_Name = combo->currentText();
    redraw(w);
}

void glyph_page::size_changed(const QSpinBox* spin) {
    window_struct* w = edited();
    if (!w) return;
    w->Font_Size = u8(spin->value());
    redraw(w);
}

bool glyph_page::align_clicked(const alignment_buttons& buttons, const QObject* button) {
    window_struct* w = edited();
    const int which = buttons.index_of(button);
    // Nothing is written during loading or for a button outside the three. Unlike the other
    // writers, this one does not redraw.
    if (!w || which < 0) return false;
    w->Font_Para = glyph::aligned(w->Font_Para, which);
    return true;
}

bool glyph_page::store_glyph_lines(window_struct* w, int first, const QStringList& lines, int min_lines) {
    // Custom_Str is read through str() and replaced whole only on success.
    const auto list = glyph::replace_glyph_lines(w->Custom_Str.str(), first, lines, min_lines);
    if (!list) return false;
    w->Custom_Str = *list;
    redraw(w);
    return true;
}

QString glyph_page::clip_memo(QPlainTextEdit* memo, int limit) { return ::clip_memo(memo, limit, panel(), true); }

void glyph_page::set_colour_combos(std::initializer_list<colour_combo*> combos, const QStringList& names) {
    for (colour_combo* c : combos) c->set_colour_items(names, current_screen());
}

// The member pointer picks sign, hours or minutes of Diff, so one method serves all three combos.
void glyph_page::diff_chosen(u8 window_struct::diff_fields::*part, const QComboBox* combo) {
    window_struct* w = edited();
    if (!w || combo->currentIndex() < 0) return;
    w->Diff.*part = item_byte(combo);
    redraw(w);
}

void glyph_page::show_diff(const window_struct& w, QComboBox* sign, QComboBox* hours, QComboBox* minutes) {
    // Each byte goes through show_item, so a stored 255 shows an empty combo rather than a wrong
    // item.
    show_item(sign, w.Diff.sign);
    show_item(hours, w.Diff.hours);
    show_item(minutes, w.Diff.minutes);
}
