#pragma once
// Calendar arithmetic of the clock-like regions and the countdown digits of a
// timer region.
//
// Times are naive local calendar times counted in seconds from 1970-01-01
// 00:00:00 (no time zone, no daylight saving: a target typed by the operator
// and the local clock are compared field by field). All totals are 64-bit, so
// any 16-bit year (0 to 65535) works.
//
// An impossible calendar time is clamped field by field before it is counted:
// month into 1..12, day into 1..the last day of that month, hour into 0..23,
// minute and second into 0..59. So month 13 counts as December, 31 February
// as the last day of February and 24:00 as 23:00 of the same day.
#include <QDateTime>
#include <cstdint>

namespace render {

struct calendar_time {
    int year = 1970, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
};

// Days since 1970-01-01 of a proleptic Gregorian date (valid fields).
std::int64_t days_from_civil(std::int64_t year, int month, int day);
int days_in_month(std::int64_t year, int month);

// Seconds since 1970-01-01 00:00:00 of the clamped calendar time.
std::int64_t calendar_seconds(const calendar_time& t);
// The calendar time of a second count (the reverse of calendar_seconds for
// valid times); `weekday` gets the day of the week counted from Sunday = 0.
calendar_time calendar_of_seconds(std::int64_t seconds, int* weekday = nullptr);

calendar_time calendar_of(const QDateTime& local);

// The unsigned distance between two calendar times, split into whole days and
// the seconds (0 to 86399) of the rest.
struct countdown_span {
    std::int64_t days = 0;
    std::int64_t seconds = 0;
};
countdown_span span_between(const calendar_time& a, const calendar_time& b);

// The countdown format of a timer's Show_Info: bits 2 to 5 when bit 6 is set,
// else 15 (days, hours, minutes and seconds).
int countdown_format(std::uint8_t show_info);

// Writes entries 64 to 79 of a field value table for a format 1 to 15 (bits:
// 1 days, 2 hours, 4 minutes, 8 seconds) from whole days and the seconds
// (0 to 86399) of the rest of a day. Entry 64 becomes 0; leading zeros of a
// run become 11 (the blank digit); entries a format does not name keep their
// values. Any other format writes nothing.
void split_countdown_digits(std::uint8_t* table, int format, std::int64_t seconds, std::int64_t days);

}  // namespace render
