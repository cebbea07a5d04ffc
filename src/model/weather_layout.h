#pragma once
// What the weather page builds for a weather region: its template from the
// days and items shown, its glyph-list labels, and the place it stores.
//
// Glyph groups: today 10 and 11, tomorrow 12 and 13, the day after 14 and 15;
// glyph lines 23 to 25 are the day labels, 15 and 16 the weather and
// temperature labels. The custom layout (2) builds an empty template.
#include <QString>

#include "records.h"

namespace weather_layout {

struct choice {
    int layout = 0;                            // 0 single line, 1 multi-line, 2 custom
    bool days[3] = {true, false, false};       // today, tomorrow, the day after
    bool labelled[3] = {false, false, false};  // the day's label box holds text
    bool icon = false, temperature = false, weather = false;
};

QString build_template(const choice& c);

// Replaces glyph line `line` (from 0) when the list has more than `needs`
// lines and the result fits the field; false (list unchanged) otherwise. The
// list is written back with CR LF after every line.
bool set_glyph_line(window_struct& region, int line, int needs, const QString& text);

// The longest place name its field keeps (the terminator takes the rest).
constexpr int kPlaceNameLimit = 15;

// True when every name fits its field; otherwise logs the refusal in red.
bool place_fits(const QString& province, const QString& city, const QString& county);
// Stores the province, city and county names; when any is longer than its
// field it stores none of them (a cut name could name another place), logs
// the refusal in red and returns false.
bool store_place(window_struct& region, const QString& province, const QString& city, const QString& county);

}  // namespace weather_layout
