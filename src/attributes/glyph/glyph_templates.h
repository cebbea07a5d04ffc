#pragma once
// The templates and glyph lists that the glyph pages of the attribute panel
// build from a region's fields: time, dial, timer and sensor templates, the
// weekday and fixed-text glyph lines, the alignment byte and the colour
// tokens. No widgets: a page copies its controls into the region, then calls
// these and stores what they return.
//
// Limits: a template holds at most 4095 characters and a glyph list 1023
// (their fields' capacities). A glyph-list edit whose result would not fit,
// or whose list is shorter than the edit needs, is refused (nullopt) and the
// caller keeps the list it had, so no glyph line is ever cut.
//
// Colours: a region's colour byte is a position in its screen's palette row
// (Screen_Color mod 3); its token "[C%d]" carries the colour code of that
// palette colour (1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan,
// 7 white). Built templates separate lines with a line feed; rewritten glyph
// lists with CR LF.
#include <QString>
#include <QStringList>
#include <optional>

#include "model/records.h"

namespace glyph {

constexpr int kTemplateLimit = 4095;
constexpr int kGlyphListLimit = 1023;
constexpr int kDefaultTextLimit = 1023;

// "[C%d]" with the colour code of palette position `item` on a screen of
// colour mode `screen_color`.
QString colour_token(u8 screen_color, int item);

// Alignment buttons: 0 left (0x80), 1 centre (0x40), 2 right (0x20); the low
// four bits of the byte are kept, the other alignment bits cleared.
u8 aligned(u8 font_para, int which);
// The button an alignment byte shows: 0 left, 1 centre, 2 right, -1 none.
int alignment_of(u8 font_para);

// ---- Time region (Show_Type, Date/Week/Time _Show, _Style, _Color).
// Layout 0 single line, 1 multi-line, anything else custom (empty
// template). A style outside its table adds no date or time part (in the
// multi-line layout the date still ends its line).
QString time_template(const window_struct& w, u8 screen_color);

// The seven weekday names of a week style, Monday first; the time page pads
// the English names to nine characters, the dial does not. Empty for a style
// outside 0..4.
QStringList weekday_names(int style, bool padded);

// ---- Dial region (Text/Date/Week _Show and _Color, Date_Style).
QString dial_template(const window_struct& w, u8 screen_color);

// ---- Timer region (Show_Type, Show_Info, Text_Color, Time_Color).
enum timer_bits : u8 {
    kTimerText = 1,
    kTimerTextFirst = 2,
    kTimerDays = 4,
    kTimerHours = 8,
    kTimerMinutes = 16,
    kTimerSeconds = 32,
    kTimerAccumulate = 64,
};
QString timer_template(const window_struct& w, u8 screen_color);
// A fixed text of 12 characters or more goes half into glyph line 16 and
// the rest into 17 (the first half rounded down); a shorter one whole into
// line 16, and line 17 is emptied.
QStringList split_fixed_text(const QString& text);

// ---- Sensor region (Show_Type, Show_Temp/Humi/Noise, the six colours).
enum sensor_bits : u8 { kSensorShown = 1, kSensorLabel = 2, kSensorUnit = 4 };
QString sensor_template(const window_struct& w, u8 screen_color);

// ---- Glyph lists.
// The list with lines first.. replaced by `lines`, each line ended by CR LF, when
// the list has at least `min_lines` lines and the result fits the field;
// nullopt otherwise.
std::optional<QString> replace_glyph_lines(const QString& list, int first, const QStringList& lines, int min_lines);
// Line `index` of a list, or an empty text when the list has fewer lines
// than `min_lines` (a page then shows empty fields, not stale ones).
QString glyph_line(const QString& list, int index, int min_lines);

}  // namespace glyph
