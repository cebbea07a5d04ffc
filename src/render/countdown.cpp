/*
 * Converts between calendar fields and second counts from 1970-01-01 with 400-year era arithmetic,
 * and measures the distance between two times as days plus seconds. split_countdown_digits fills a
 * timer's digit entries: it looks up the kFormats row of a format and computes each run's value
 * with value_of. It writes each value's decimal digits right to left, then turns leading zeros
 * into blanks.
 */
#include "render/countdown.h"

#include <algorithm>

namespace render {

namespace {

constexpr std::int64_t kDay = 86400;

// Rounds toward negative infinity, unlike '/': floor_div(-1, 86400) is -1 where -1 / 86400 is 0,
// so a time before 1970 falls on the day before.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// What a run of digits shows.
enum class quantity {
    days,
    total_hours,
    total_minutes,
    total_seconds,
    hours,
    minutes_of_day,
    minutes,
    seconds_of_hour,
    seconds,
    seconds_of_day
};

// One write: a quantity and the inclusive entry range its digits fill, with the last entry the
// least significant.
struct digits {
    quantity what;
    int first, last;  // entries
};
struct run {
    int first, last;
};
// Up to four writes and two blank runs; writes and runs count how many are used.
struct format_row {
    digits write[4];
    int writes;
    run blank[2];
    int runs;
};

// Formats 1 to 15: where each unit's digits go and which leading zeros blank.
const format_row kFormats[15] = {
    {{{quantity::days, 65, 71}}, 1, {{65, 70}}, 1},
    {{{quantity::total_hours, 65, 75}}, 1, {{65, 74}}, 1},
    {{{quantity::days, 65, 71}, {quantity::hours, 74, 75}}, 2, {{65, 70}}, 1},
    {{{quantity::total_minutes, 65, 77}}, 1, {{65, 76}}, 1},
    {{{quantity::days, 65, 71}, {quantity::minutes_of_day, 74, 77}}, 2, {{65, 71}, {74, 75}}, 2},
    {{{quantity::total_hours, 65, 75}, {quantity::minutes, 76, 77}}, 2, {{65, 74}}, 1},
    {{{quantity::days, 65, 71}, {quantity::hours, 74, 75}, {quantity::minutes, 76, 77}}, 3, {{65, 70}}, 1},
    {{{quantity::total_seconds, 65, 77}}, 1, {{65, 76}}, 1},
    {{{quantity::days, 65, 71}, {quantity::seconds_of_day, 74, 79}}, 2, {{65, 70}, {74, 77}}, 2},
    {{{quantity::total_hours, 65, 75}, {quantity::seconds_of_hour, 76, 79}}, 2, {{65, 74}, {76, 77}}, 2},
    {{{quantity::days, 65, 71}, {quantity::hours, 74, 75}, {quantity::seconds_of_hour, 76, 79}},
     3,
     {{65, 70}, {76, 77}},
     2},
    {{{quantity::total_minutes, 65, 77}, {quantity::seconds, 78, 79}}, 2, {{65, 76}}, 1},
    {{{quantity::days, 65, 71}, {quantity::minutes_of_day, 74, 77}, {quantity::seconds, 78, 79}},
     3,
     {{65, 70}, {74, 75}},
     2},
    {{{quantity::total_hours, 65, 75}, {quantity::minutes, 76, 77}, {quantity::seconds, 78, 79}}, 3, {{65, 73}}, 1},
    {{{quantity::days, 65, 71}, {quantity::hours, 74, 75}, {quantity::minutes, 76, 77}, {quantity::seconds, 78, 79}},
     4,
     {{65, 70}},
     1},
};

// S is the second of the day. For example, D 2 and S 3725 give total_hours 49, minutes 2,
// seconds_of_hour 125 and seconds 5.
std::int64_t value_of(quantity q, std::int64_t D, std::int64_t S) {
    switch (q) {
    case quantity::days:
        return D;
    case quantity::total_hours:
        return D * 24 + S / 3600;
    case quantity::total_minutes:
        return D * 1440 + S / 60;
    case quantity::total_seconds:
        return D * kDay + S;
    case quantity::hours:
        return S / 3600;
    case quantity::minutes_of_day:
        return S / 60;
    case quantity::minutes:
        return (S / 60) % 60;
    case quantity::seconds_of_hour:
        return S % 3600;
    case quantity::seconds:
        return S % 60;
    case quantity::seconds_of_day:
        return S;
    }
    return 0;
}

}  // namespace

std::int64_t days_from_civil(std::int64_t y, int m, int d) {
    // Years are counted from March, so January and February belong to the year before and 29
    // February falls at a year's end.
    y -= m <= 2;
    const std::int64_t era = floor_div(y, 400);
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the day count from 0000-03-01 to
    // 1970-01-01. Traced through, 1970-01-01 gives era 4, yoe 369, doy 306, doe 135080, and so 0.
    return era * 146097 + doe - 719468;
}

int days_in_month(std::int64_t year, int month) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    month = std::clamp(month, 1, 12);
    // Gregorian rule: 2000 is a leap year, 1900 is not.
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

std::int64_t calendar_seconds(const calendar_time& t) {
    const int month = std::clamp(t.month, 1, 12);
    // The day is clamped against the clamped month, so 31 February 2023 counts as 28 February.
    const int day = std::clamp(t.day, 1, days_in_month(t.year, month));
    return days_from_civil(t.year, month, day) * kDay + std::clamp(t.hour, 0, 23) * 3600 +
           std::clamp(t.minute, 0, 59) * 60 + std::clamp(t.second, 0, 59);
}

calendar_time calendar_of_seconds(std::int64_t seconds, int* weekday) {
    const std::int64_t z = floor_div(seconds, kDay);
    const std::int64_t rest = seconds - z * kDay;
    // z 0 gives (0+11)%7 = 4; since z%7 is never below -6, adding 11 keeps the sum positive.
    if (weekday) *weekday = int(((z % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    const std::int64_t zz = z + 719468;
    const std::int64_t era = floor_div(zz, 146097);
    const std::int64_t doe = zz - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp numbers months from March = 0, so mp 10 and 11 are January and February, which is why the
    // year gains one for months up to 2.
    const std::int64_t mp = (5 * doy + 2) / 153;
    calendar_time t;
    t.day = int(doy - (153 * mp + 2) / 5 + 1);
    t.month = int(mp < 10 ? mp + 3 : mp - 9);
    t.year = int(yoe + era * 400 + (t.month <= 2));
    t.hour = int(rest / 3600);
    t.minute = int(rest / 60 % 60);
    t.second = int(rest % 60);
    return t;
}

calendar_time calendar_of(const QDateTime& local) {
    const QDate d = local.date();
    const QTime t = local.time();
    return {d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second()};
}

countdown_span span_between(const calendar_time& a, const calendar_time& b) {
    std::int64_t d = calendar_seconds(a) - calendar_seconds(b);
    // The difference is made absolute. For example, 90061 seconds gives 1 day and 3661 seconds.
    if (d < 0) d = -d;
    return {d / kDay, d % kDay};
}

// 0x54 (bit 6 set, bits 2..5 = 5) gives format 5. With bit 6 set and bits 2..5 all zero, the
// result is 0, and split_countdown_digits writes nothing for it.
int countdown_format(std::uint8_t show_info) { return (show_info & 0x40) ? (show_info >> 2) & 15 : 15; }

void split_countdown_digits(std::uint8_t* table, int format, std::int64_t seconds, std::int64_t days) {
    if (format < 1 || format > 15) return;
    const format_row& row = kFormats[format - 1];
    table[64] = 0;
    for (int i = 0; i < row.writes; ++i) {
        const digits& d = row.write[i];
        // Digits beyond a run's width are dropped: 12345678 days in entries 65..71 show 2345678.
        std::uint64_t v = std::uint64_t(value_of(d.what, days, seconds));
        for (int e = d.last; e >= d.first; --e) {
            table[e] = std::uint8_t(v % 10);
            v /= 10;
        }
    }
    for (int i = 0; i < row.runs; ++i)
        for (int e = row.blank[i].first; e <= row.blank[i].last && table[e] == 0; ++e) table[e] = 11;
}

}  // namespace render
