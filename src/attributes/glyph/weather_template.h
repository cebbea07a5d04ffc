#pragma once
// What the weather page builds for a weather region: its template from the
// days and items shown, and the place it stores.
//
// Glyph groups: today 10 and 11, tomorrow 12 and 13, the day after 14 and 15;
// glyph lines 23 to 25 are the day labels, 15 and 16 the weather and
// temperature labels. The custom layout (2) builds an empty template.
//
// Place names: a name longer than its 16-character field (terminator
// included) is refused whole, never cut, since a cut name can name another
// place; the refusal is logged in red.
#include <QString>

#include "model/records.h"

namespace glyph {

struct weather_choice {
    int layout = 0;                            // 0 single line, 1 multi-line, 2 custom
    bool days[3] = {true, false, false};       // today, tomorrow, the day after
    bool labelled[3] = {false, false, false};  // the day's label box holds text
    bool icon = false, temperature = false, weather = false;
};

QString weather_template(const weather_choice& c);

constexpr int kPlaceNameLimit = 15;

// True when every name fits its field; otherwise logs the refusal.
bool place_fits(const QString& province, const QString& city, const QString& county);
// Stores the three names, or none of them when one does not fit.
bool store_place(window_struct& region, const QString& province, const QString& city, const QString& county);

}  // namespace glyph
