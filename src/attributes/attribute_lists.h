#pragma once
// The item lists the attribute panel's pages share, as plain data: the effect
// lists (33 items, item 0 random), the speed lists and the default festival
// entries. No widgets here; the pages copy these into their combos.
//
// Effect values: 0 to 29 the effects of the effect table in group order, 30
// continuous move, 31 static, 255 random. A list shows value v as item v + 1
// and random as item 0.
#include <QString>
#include <QStringList>

class LanguageFile;

namespace attr {

constexpr int kEffectItems = 33;

// The image/text page's list ends in "continuous up", the subtitle page's
// (and the dynamic font page's copy of it) in "continuous left".
enum class effect_list { page, subtitle };

// Item index -> stored effect value: 0 gives 255, k gives k - 1; an index
// outside the list (no selection) gives 255.
int effect_value_of_item(int item);
// Stored value -> item index: 255 gives 0, v gives v + 1 (a value beyond the
// list gives an index beyond it, which a combo shows as no selection).
int effect_item_of_value(int value);

// The 33 item texts "%d.%s", numbered from 1. Without a language file the
// built-in Chinese names (the effect table for items 1 to 30); with one, the
// "Method" section's texts.
QStringList effect_items(effect_list which, const LanguageFile* lang);

// The speed list of `count` items: "1(最快)", "2", ..., "<count>(最慢)".
// With a language file the first and last items take the "Speed" section's
// marks instead (only the lists the caption loader translates pass one).
QStringList speed_items(int count, const LanguageFile* lang = nullptr);

// The border action list: still, clockwise, anticlockwise.
QStringList border_action_items(const LanguageFile* lang = nullptr);

// The 15 festivals a new festival list starts from, in its line format
// "kind|?|0xMMDD|?|name" (kind 1 lunar, 0 solar).
const QStringList& default_festivals();

}  // namespace attr
