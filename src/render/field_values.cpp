/*
 * Fills the shared 1024-entry value table before a clock-like region is drawn. Date and time are
 * stored as single decimal digits per entry, with the weekday counted from Monday. Sample sensor
 * bytes go into fixed entries, timers get countdown digits and weather regions get numbers from
 * their ini file. fill_field_values picks the steps by region type, and since the table is never
 * reset, a region inherits entries it does not write.
 */
#include "render/field_values.h"

#include <algorithm>

#include "model/Struct.h"
#include "model/message_text.h"
#include "model/projectfile/project_file.h"
#include "model/services.h"
#include "platform/apppaths.h"
#include "platform/profile.h"

namespace render {

namespace {

// Writes from the last entry backward, so the units digit lands at `last`. The year 2024 into
// entries 0 to 3 gives 2, 0, 2, 4, and digits beyond `first` are dropped.
void put_digits(field_value_table& t, int first, int last, std::int64_t value) {
    for (int e = last; e >= first; --e) {
        t.entries[std::size_t(e)] = std::uint8_t(value % 10);
        value /= 10;
    }
}

// Entries 40..47 and 53..55: what the controller's sensors might read.
constexpr std::uint8_t kSensorSamples[11] = {11, 3, 7, 0, 11, 2, 5, 3, 6, 7, 0};
// The first eight bytes go to entries 40 to 47 and the last three to 53 to 55.
constexpr std::uint8_t kOtherSamples[11] = {11, 3, 7, 0, 0, 2, 7, 9, 6, 5, 0};

}  // namespace

// Group 200, field 0 gives 1600, which clamps to 1023.
int field_value_table::index_of(int group, int field) { return std::clamp(group * 8 + field, 0, kFieldValueCount - 1); }

field_value_table& shared_field_values() {
    // A function-local static, so it starts zeroed and is built on first use.
    static field_value_table table;
    return table;
}

void fill_date_time(field_value_table& table, const calendar_time& t, bool date_only) {
    put_digits(table, 0, 3, t.year);
    put_digits(table, 4, 5, t.month);
    put_digits(table, 6, 7, t.day);
    int sunday_based = 0;
    calendar_of_seconds(calendar_seconds(t), &sunday_based);
    // The calendar counts Sunday as 0. Adding 6 mod 7 makes Monday 0 and Sunday 6.
    table.entries[8] = std::uint8_t((sunday_based + 6) % 7);
    if (date_only) return;
    // 0 for hours 0 to 11 and 1 for 12 to 23.
    table.entries[9] = std::uint8_t(t.hour / 12);
    put_digits(table, 10, 11, t.hour);
    put_digits(table, 12, 13, t.minute);
    put_digits(table, 14, 15, t.second);
}

calendar_time shifted_by_diff(const calendar_time& t, const window_struct& region) {
    // Shifting through whole seconds lets a shift past midnight roll the date. Sign 0 with 8 h 30
    // min adds 30600 s.
    const std::int64_t by = std::int64_t(region.Diff.hours) * 3600 + std::int64_t(region.Diff.minutes) * 60;
    return calendar_of_seconds(calendar_seconds(t) + (region.Diff.sign == 0 ? by : -by));
}

void fill_sample_readings(field_value_table& table, bool sensor) {
    const std::uint8_t* s = sensor ? kSensorSamples : kOtherSamples;
    std::copy(s, s + 8, table.entries.begin() + 40);
    std::copy(s + 8, s + 11, table.entries.begin() + 53);
}

void fill_countdown(field_value_table& table, const window_struct& region, const QDateTime& local) {
    const auto& g = region.target;
    const calendar_time target{g.year, g.month, g.day, g.hour, g.minute, g.second};
    const countdown_span span = span_between(calendar_of(local), target);
    // show_flags[0] picks the countdown format.
    split_countdown_digits(table.data(), countdown_format(region.show_flags[0]), span.seconds, span.days);
}

bool read_weather_values(field_value_table& table, const QString& county) {
    if (county.isEmpty() || !is_plain_file_name(county)) {
        static constexpr message_text refused{
            "WeatherPlaceRefused", "The weather place [ %1 ] is no valid file name; its weather file was not read!",
            u"天气地区名 [ %1 ] 不是合法的文件名,未读取天气文件!"};
        log_message(LOG_RED, language_text_or(refused).arg(county));
        return false;
    }
    const plat::IniFile ini(plat::programFile(QStringLiteral("weather_tmp/") + county + QStringLiteral(".ini")));
    // One look at the file for all 128 keys: previews read it on every redraw.
    for (const auto& [entry, text] : ini.numberedValues(QStringLiteral("WeatherInfo"), 128)) {
        int v = -1;
        // Only values that parse and are 0 or more are stored, as their low byte, so 300 becomes
        // 44.
        if (plat::IniFile::parseInteger(text, &v) && v >= 0) table.entries[std::size_t(entry)] = std::uint8_t(v & 0xFF);
    }
    return true;
}

void fill_field_values(field_value_table& table, const window_struct& region, const QDateTime& local,
                       bool panel_loading) {
    const int type = region.type;
    // A dial writes only the date entries 0 to 8, after its time difference.
    if (type == REGION_DIAL) {
        fill_date_time(table, shifted_by_diff(calendar_of(local), region), true);
        return;
    }
    if (type != REGION_TIME && type != REGION_TIMER && type != REGION_SENSOR && type != REGION_MULTIFUNCTION &&
        type != REGION_WEATHER)
        return;
    calendar_time now = calendar_of(local);
    // Only time regions apply the time difference. Timers, sensors, multifunction and weather
    // regions use the local clock.
    if (type == REGION_TIME) now = shifted_by_diff(now, region);
    fill_date_time(table, now);
    fill_sample_readings(table, type == REGION_SENSOR);
    if (type == REGION_TIMER) fill_countdown(table, region, local);
    if (type == REGION_WEATHER && !panel_loading) read_weather_values(table, region.County.str());
}

}  // namespace render
