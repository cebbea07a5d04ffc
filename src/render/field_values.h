#pragma once
// The field value table: the current value of every data field that the
// templates of clock-like regions name by group and field (entry g x 8 + f,
// groups 0 to 127, fields 0 to 7), and how a region fills it before it is
// drawn: date and time digits from the given clock, the sample sensor
// readings, a timer's countdown digits and a weather region's weather file.
//
// The table is never cleared: entries a region does not write keep the values
// that earlier regions left. One table serves the running program
// (shared_field_values): the previews and pages fill it, the glyph and dial
// writers read it. Nothing here reads the clock by itself; callers pass the
// local time (local_now() of the model's services in the program).
#include <QDateTime>
#include <QString>
#include <array>
#include <cstdint>

#include "render/countdown.h"

struct window_struct;

namespace render {

constexpr int kFieldValueCount = 1024;
constexpr std::uint8_t kBlankDigit = 11;

struct field_value_table {
    std::array<std::uint8_t, kFieldValueCount> entries{};

    // Readers clamp the index to 1023 (and negative ones to 0).
    static int index_of(int group, int field);
    std::uint8_t value(int group, int field) const { return entries[std::size_t(index_of(group, field))]; }
    std::uint8_t* data() { return entries.data(); }
};

// The program's one table (zero at start).
field_value_table& shared_field_values();

// Entries 0 to 8 (date and weekday, Monday 0) and, unless `date_only`, 9 to
// 15 (half of the day, hour, minute, second digits) of the given time.
void fill_date_time(field_value_table& table, const calendar_time& t, bool date_only = false);

// A calendar time moved by a region's time difference (sign 0 adds hours and
// minutes, any other sign takes them off).
calendar_time shifted_by_diff(const calendar_time& t, const window_struct& region);

// The sample readings of entries 40 to 47 and 53 to 55 (sensor or others).
void fill_sample_readings(field_value_table& table, bool sensor);

// Entries 64 to 79 of a timer region at the given time.
void fill_countdown(field_value_table& table, const window_struct& region, const QDateTime& local);

// Reads "weather_tmp/<county>.ini" next to the program: each key "0" to "127"
// of section "WeatherInfo" that holds a number of 0 or more sets the entry of
// that number to its low byte. A county that is not a plain file name (empty,
// a separator, "..", a drive, a control character) reads nothing and is
// logged; a missing file or key leaves the entries as they are. Returns
// false only for a refused name.
bool read_weather_values(field_value_table& table, const QString& county);

// Everything a region of type 1, 3, 4, 5, 7 or 10 writes into the table
// before it is laid out; other types write nothing. The weather file is not
// read while `panel_loading` (a page being filled from the model).
void fill_field_values(field_value_table& table, const window_struct& region, const QDateTime& local,
                       bool panel_loading = false);

}  // namespace render
