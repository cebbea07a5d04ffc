#pragma once
// What a new region starts with: its name (the type's prefix and the
// program's counter), its place (seven tenths of the screen, at the top
// right) and the settings of its type, with the default templates and glyph
// lists of the clock-like kinds. Texts that a language file replaces come
// from it when one is loaded.
#include <QString>
#include <QStringList>

#include "records.h"

// Slot of program_struct::name_counters for a region type; -1 outside 0..10.
int name_counter_slot_of(int type);
// The name prefix of a region type (language file or built-in); empty outside 0..10.
QString region_name_prefix(int type);
// "<prefix>-<counter>" for a new region of the type, counting the program's
// counter on; empty (and nothing counted) for an unknown type.
QString next_region_name(program_struct* program, i32 type);

// Default templates and glyph lists of the clock-like regions (pairs 1..5;
// empty otherwise).
QString default_template(int pair);
QString default_glyph_list(int pair);
// The lines of a template or glyph list: split at LF, CR or CR LF; a final
// line ending adds no empty line, and empty text has none.
QStringList split_lines(const QString& text);

// Place, border and type settings of a new region whose type is set.
void init_region(window_struct* region, const control_card_struct& card, const program_struct& program);
