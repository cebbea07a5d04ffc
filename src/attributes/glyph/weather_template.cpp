/*
 * Builds a weather region's template and checks and stores the place names the weather page
 * enters. For each day shown it appends, in order, the label, icon, temperature and weather
 * tokens, using that day's glyph groups. store_place relies on place_fits, so the three names are
 * kept together or not at all.
 */
#include "attributes/glyph/weather_template.h"

#include "model/effects_colours.h"
#include "model/message_text.h"
#include "model/services.h"

namespace glyph {

QString weather_template(const weather_choice& c) {
    if (c.layout == 2) return QString();
    const bool multi = c.layout == 1;
    const QString end = multi ? QStringLiteral("\n") : QString();
    QString t;
    for (int d = 0; d < 3; ++d) {
        if (!c.days[d]) continue;
        // Day d uses glyph group 10+2d and the next group for its temperature range: tomorrow (d
        // 1) uses 12 and 13.
        const int g = 10 + 2 * d;
        // Each shown day after the first is set apart by a line feed, or in multi-line by a line
        // holding [S10].
        if (!t.isEmpty()) t += multi ? QStringLiteral("\n[S10]\n") : QStringLiteral("\n");
        if (c.labelled[d]) t += QStringLiteral("[S%1][S10][S10]").arg(23 + d) + end;
        if (c.icon) t += QStringLiteral("[D%1_0_59][S10][S10]").arg(g) + end;
        if (c.temperature)
            t += QStringLiteral("[S16][D%1_4_0][D%1_5_0][D%1_6_0][S14][D%2_0_0][D%2_1_0][D%2_2_0][S20][S10][S10]")
                     .arg(QString::number(g), QString::number(g + 1)) +
                 end;
        // The weather item comes last and gets no line end; the next day's separator starts a new
        // line.
        if (c.weather) t += QStringLiteral("[S15][D%1_1_0][D%1_2_0][D%1_3_0]").arg(g);
    }
    return t;
}

bool place_fits(const QString& province, const QString& city, const QString& county) {
    for (const QString& name : {province, city, county}) {
        // A name of exactly 15 characters passes; a 16-character name is refused, logged, and ends
        // the check.
        if (name.size() <= kPlaceNameLimit) continue;
        static constexpr message_text too_long{"PlaceNameTooLong", "The place name is too long and was not saved: %1",
                                               u"地名过长,未保存: %1"};
        log_message(LOG_RED, language_text_or(too_long).arg(name));
        return false;
    }
    return true;
}

bool store_place(window_struct& region, const QString& province, const QString& city, const QString& county) {
    if (!place_fits(province, city, county)) return false;
    region.Province = province;
    region.City = city;
    region.County = county;
    return true;
}

}  // namespace glyph
