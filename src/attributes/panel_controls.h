#pragma once
// Helpers every page of the attribute panel uses to fill its controls: the
// shared lists (effects, speeds, fonts) and the table-driven caption loader.
// Filling a list emits no operator signal (`activated`), so it never writes
// the model. Enabling a group with all it holds is set_enabled_tree, shared
// with the settings dialogs.
#include <QComboBox>
#include <QStringList>
#include <span>

#include "attributes/attribute_lists.h"
#include "widgets/enabled_tree.h"

class LanguageFile;
class QPlainTextEdit;
class QWidget;
class TForm3;

// Replaces a combo's items; keeps the selected index when the new list still
// has it, else selects `fallback` (-1: none).
void set_combo_items(QComboBox* combo, const QStringList& items, int fallback = -1);

// The effect list of a kind, item 0 selected.
void fill_effect_list(QComboBox* combo, attr::effect_list which, const LanguageFile* lang);
// A speed list of `count` items (0 the fastest).
void fill_speed_list(QComboBox* combo, int count, const LanguageFile* lang = nullptr);
// The font faces projects commonly name ("宋体", "Tahoma", ...) and the
// installed families, each item shown in the family that draws it (its
// tooltip names that family). The item's text is what a choice stores.
void fill_font_list(QComboBox* combo);
// Selects the item whose text is exactly `text`; none when absent.
void select_text(QComboBox* combo, const QString& text);

// The memo's text cut to `limit` UTF-16 units, never inside a surrogate pair
// nor a CR LF; with `crlf` its lines are joined by CR LF (as a field stores
// them) before counting. A longer text is cut in the memo too, under the
// panel's loading guard, so the operator sees what was kept.
QString clip_memo(QPlainTextEdit* memo, int limit, TForm3& panel, bool crlf);

// One caption of a caption table: the control's object name, the language
// file's section and key, and the text used when the key is missing (the key
// itself when null). Labels, buttons and group boxes take the text.
struct caption_row {
    const char* control;
    const char* section;
    const char* key;
    const char* def = nullptr;
};
void apply_caption_rows(QWidget* root, std::span<const caption_row> rows, const LanguageFile& lang);
