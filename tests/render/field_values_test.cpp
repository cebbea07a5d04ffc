// The field value table: countdown digits of every format, date and time
// digits from an injected clock, the sample readings and the weather file.
#include <QDateTime>
#include <vector>

#include "render/countdown.h"
#include "render/field_values.h"
#include "render_fixture.h"
#include "test_support.h"

using namespace rtest;
using render::field_value_table;

namespace {

constexpr int X = 0xEE;  // an entry the format leaves alone
constexpr int B = 11;    // blank digit

std::vector<int> entries(const field_value_table& t, int first, int last) {
    std::vector<int> out;
    for (int i = first; i <= last; ++i) out.push_back(t.entries[std::size_t(i)]);
    return out;
}

field_value_table marked() {
    field_value_table t;
    t.entries.fill(X);
    return t;
}

QDateTime at(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

window_struct timer_region(u16 y, u16 mo, u16 d, u16 h, u16 mi, u16 s, u8 show_info = 0) {
    window_struct r;
    r.type = REGION_TIMER;
    r.target = {y, mo, d, h, mi, s};
    r.show_flags[0] = show_info;
    return r;
}

}  // namespace

TEST(Countdown, EveryFormatForOneDayTwoHoursThreeMinutesFourSeconds) {
    // D = 1, S = 2 h 3 min 4 s = 7384: Th 26, Tm 1563, Ts 93784.
    const std::vector<int> expected[15] = {
        {0, B, B, B, B, B, B, 1, X, X, X, X, X, X, X, X},  // 1 days
        {0, B, B, B, B, B, B, B, B, B, 2, 6, X, X, X, X},  // 2 hours
        {0, B, B, B, B, B, B, 1, X, X, 0, 2, X, X, X, X},  // 3 days, hours
        {0, B, B, B, B, B, B, B, B, B, 1, 5, 6, 3, X, X},  // 4 minutes
        {0, B, B, B, B, B, B, 1, X, X, B, 1, 2, 3, X, X},  // 5 days, minutes
        {0, B, B, B, B, B, B, B, B, B, 2, 6, 0, 3, X, X},  // 6 hours, minutes
        {0, B, B, B, B, B, B, 1, X, X, 0, 2, 0, 3, X, X},  // 7 days, hours, minutes
        {0, B, B, B, B, B, B, B, B, 9, 3, 7, 8, 4, X, X},  // 8 seconds
        {0, B, B, B, B, B, B, 1, X, X, B, B, 7, 3, 8, 4},  // 9 days, seconds
        {0, B, B, B, B, B, B, B, B, B, 2, 6, B, 1, 8, 4},  // 10 hours, seconds
        {0, B, B, B, B, B, B, 1, X, X, 0, 2, B, 1, 8, 4},  // 11 days, hours, seconds
        {0, B, B, B, B, B, B, B, B, B, 1, 5, 6, 3, 0, 4},  // 12 minutes, seconds
        {0, B, B, B, B, B, B, 1, X, X, B, 1, 2, 3, 0, 4},  // 13 days, minutes, seconds
        {0, B, B, B, B, B, B, B, B, B, 2, 6, 0, 3, 0, 4},  // 14 hours, minutes, seconds
        {0, B, B, B, B, B, B, 1, X, X, 0, 2, 0, 3, 0, 4},  // 15 all
    };
    for (int format = 1; format <= 15; ++format) {
        field_value_table t = marked();
        render::split_countdown_digits(t.data(), format, 7384, 1);
        EXPECT_EQ(entries(t, 64, 79), expected[format - 1]) << "format " << format;
    }
    for (int format : {0, 16, -1}) {
        field_value_table t = marked();
        render::split_countdown_digits(t.data(), format, 7384, 1);
        EXPECT_EQ(entries(t, 64, 79), std::vector<int>(16, X)) << "format " << format;
    }
}

TEST(Countdown, OtherSpans) {
    field_value_table t = marked();
    render::split_countdown_digits(t.data(), 2, 5 * 3600, 0);
    EXPECT_EQ(entries(t, 65, 75), (std::vector<int>{B, B, B, B, B, B, B, B, B, B, 5}));
    render::split_countdown_digits(t.data(), 2, 10005 % 24 * 3600, 10005 / 24);
    EXPECT_EQ(entries(t, 65, 75), (std::vector<int>{B, B, B, B, B, B, 1, 0, 0, 0, 5}));
    // The second run starts at its own first entry.
    render::split_countdown_digits(t.data(), 13, 3661, 0);
    EXPECT_EQ(entries(t, 74, 79), (std::vector<int>{B, B, 6, 1, 0, 1}));
    render::split_countdown_digits(t.data(), 5, 59, 0);
    EXPECT_EQ(entries(t, 65, 71), std::vector<int>(7, B));
}

TEST(Countdown, FromTheInjectedClock) {
    const QDateTime now = at(2024, 3, 1, 23, 59, 50);
    struct Case {
        window_struct region;
        std::vector<int> digits;  // 64..79
    };
    const Case cases[] = {
        // 1 d 2 h 3 min 4 s before and after the target: the same digits.
        {timer_region(2024, 3, 3, 2, 2, 54), {0, B, B, B, B, B, B, 1, X, X, 0, 2, 0, 3, 0, 4}},
        {timer_region(2024, 2, 29, 21, 56, 46), {0, B, B, B, B, B, B, 1, X, X, 0, 2, 0, 3, 0, 4}},
        // Across midnight: 20 seconds.
        {timer_region(2024, 3, 2, 0, 0, 10), {0, B, B, B, B, B, B, 0, X, X, 0, 0, 0, 0, 2, 0}},
        // Over 29 February, counted in hours and minutes (bit 6 with hours 8 + minutes 16).
        {timer_region(2024, 2, 28, 23, 59, 50, 0x40 | 0x08 | 0x10), {0, B, B, B, B, B, B, B, B, B, 4, 8, 0, 0, X, X}},
        // A far target: totals beyond 32 bits (seconds only, bit 6 + 32).
        // 23196856 days: 2004208358400 s.
        {timer_region(65535, 1, 1, 23, 59, 50, 0x40 | 0x20), {0, 2, 0, 0, 4, 2, 0, 8, 3, 5, 8, 4, 0, 0, X, X}},
    };
    for (const Case& c : cases) {
        field_value_table t = marked();
        render::fill_countdown(t, c.region, now);
        EXPECT_EQ(entries(t, 64, 79), c.digits) << c.region.target.year << "-" << c.region.target.month;
    }
}

TEST(Countdown, ImpossibleTargetsAreClampedToTheCalendar) {
    using render::calendar_seconds;
    // 31 February is the last day of February; month 13 is December; 24:61:99
    // is 23:59:59; month 0 and day 0 are January and the 1st.
    EXPECT_EQ(calendar_seconds({2023, 2, 31, 0, 0, 0}), calendar_seconds({2023, 2, 28, 0, 0, 0}));
    EXPECT_EQ(calendar_seconds({2024, 2, 31, 0, 0, 0}), calendar_seconds({2024, 2, 29, 0, 0, 0}));
    EXPECT_EQ(calendar_seconds({2023, 13, 1, 0, 0, 0}), calendar_seconds({2023, 12, 1, 0, 0, 0}));
    EXPECT_EQ(calendar_seconds({2023, 5, 5, 24, 61, 99}), calendar_seconds({2023, 5, 5, 23, 59, 59}));
    EXPECT_EQ(calendar_seconds({2023, 0, 0, 0, 0, 0}), calendar_seconds({2023, 1, 1, 0, 0, 0}));
    EXPECT_EQ(calendar_seconds({1970, 1, 2, 0, 0, 1}), 86401);

    field_value_table t = marked();
    render::fill_countdown(t, timer_region(2023, 2, 31, 0, 0, 0), at(2023, 2, 28, 0, 0, 0));
    EXPECT_EQ(entries(t, 64, 79), (std::vector<int>{0, B, B, B, B, B, B, 0, X, X, 0, 0, 0, 0, 0, 0}));
}

TEST(FieldValues, DateAndTimeDigitsWithTheTimeDifference) {
    window_struct time;
    time.type = REGION_TIME;
    time.Diff = {1, 1, 30};
    field_value_table t = marked();
    render::fill_field_values(t, time, at(2024, 3, 1, 0, 10, 0));
    // 2024-02-29 (a Thursday) 22:40:00.
    EXPECT_EQ(entries(t, 0, 15), (std::vector<int>{2, 0, 2, 4, 0, 2, 2, 9, 3, 1, 2, 2, 4, 0, 0, 0}));
    EXPECT_EQ(entries(t, 40, 47), (std::vector<int>{11, 3, 7, 0, 0, 2, 7, 9}));
    EXPECT_EQ(entries(t, 53, 55), (std::vector<int>{6, 5, 0}));
    EXPECT_EQ(t.entries[64], X);  // no countdown

    // A dial writes the date and weekday only; sign 0 adds.
    window_struct dial;
    dial.type = REGION_DIAL;
    dial.Diff = {0, 0, 50};
    t = marked();
    render::fill_field_values(t, dial, at(2023, 12, 31, 23, 30, 0));  // 2024-01-01 00:20, a Monday
    EXPECT_EQ(entries(t, 0, 9), (std::vector<int>{2, 0, 2, 4, 0, 1, 0, 1, 0, X}));
    EXPECT_EQ(t.entries[40], X);

    // A multi-function region ignores its time difference; a sensor has its
    // own samples.
    window_struct multi;
    multi.type = REGION_MULTIFUNCTION;
    multi.Diff = {1, 5, 0};
    window_struct sensor;
    sensor.type = REGION_SENSOR;
    t = marked();
    render::fill_field_values(t, multi, at(2024, 6, 9, 13, 5, 7));  // a Sunday
    EXPECT_EQ(entries(t, 0, 15), (std::vector<int>{2, 0, 2, 4, 0, 6, 0, 9, 6, 1, 1, 3, 0, 5, 0, 7}));
    render::fill_field_values(t, sensor, at(2024, 6, 9, 13, 5, 7));
    EXPECT_EQ(entries(t, 40, 47), (std::vector<int>{11, 3, 7, 0, 11, 2, 5, 3}));
    EXPECT_EQ(entries(t, 53, 55), (std::vector<int>{6, 7, 0}));

    // Other kinds write nothing.
    window_struct festival;
    festival.type = REGION_FESTIVAL;
    t = marked();
    render::fill_field_values(t, festival, at(2024, 6, 9, 13, 5, 7));
    EXPECT_EQ(entries(t, 0, 1023), std::vector<int>(1024, X));
}

class WeatherValuesTest : public PlayFileTest {
protected:
    void SetUp() override {
        PlayFileTest::SetUp();
        services().log = &log;
    }
    struct Log : MessageLog {
        void log_message(plat::WinColor, const QString& text) override { lines << text; }
        QStringList lines;
    } log;
};

TEST_F(WeatherValuesTest, ValuesOfThePlacesFile) {
    ASSERT_TRUE(testsupport::writeFile(path("weather_tmp/海淀.ini"),
                                       "[WeatherInfo]\r\n0=7\r\n5=300\r\n6=-1\r\n7=-5\r\n127=12\r\n128=9\r\nx=3\r\n"
                                       "0=8\r\n09=4\r\n10 = 0x10\r\n"));
    window_struct r;
    r.type = REGION_WEATHER;
    r.County = QString("海淀");
    field_value_table t = marked();
    render::fill_field_values(t, r, at(2024, 6, 9, 13, 5, 7));
    EXPECT_EQ(t.entries[0], 7);  // the first of a key named twice
    EXPECT_EQ(t.entries[9], 1);  // "09" is no key of the table: 13 h is after noon
    EXPECT_EQ(t.entries[10], 16);
    EXPECT_EQ(t.entries[5], 44);  // 300 keeps its low byte
    EXPECT_EQ(t.entries[6], 0);   // -1: the date digit written before stays
    EXPECT_EQ(t.entries[7], 9);
    EXPECT_EQ(t.entries[127], 12);
    EXPECT_EQ(t.entries[128], X);  // beyond the file's keys
    EXPECT_TRUE(log.lines.isEmpty());

    // While a page is being filled the file is not read.
    t = marked();
    render::fill_field_values(t, r, at(2024, 6, 9, 13, 5, 7), true);
    EXPECT_EQ(t.entries[127], X);

    // A place without a file leaves the entries alone.
    r.County = QString("朝阳");
    t = marked();
    render::fill_field_values(t, r, at(2024, 6, 9, 13, 5, 7));
    EXPECT_EQ(t.entries[127], X);
    EXPECT_TRUE(log.lines.isEmpty());
}

TEST_F(WeatherValuesTest, OnlyAPlainNameInsideTheWeatherFolderIsRead) {
    // Files a crafted place name could reach.
    for (const char* rel : {"secret.ini", "weather_tmp/sub/x.ini", "x.ini"})
        ASSERT_TRUE(testsupport::writeFile(path(rel), "[WeatherInfo]\r\n0=99\r\n"));
    const QString names[] = {"../secret", "sub/x", "sub\\x", "..", "C:x", path("x"), "x\ty", ""};
    for (const QString& name : names) {
        log.lines.clear();
        field_value_table t = marked();
        EXPECT_FALSE(render::read_weather_values(t, name)) << qPrintable(name);
        EXPECT_EQ(t.entries[0], X) << qPrintable(name);
        EXPECT_EQ(log.lines.size(), 1) << qPrintable(name);
    }
}
