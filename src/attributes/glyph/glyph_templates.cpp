/*
 * Builds each glyph region's template by joining token strings from fixed tables, chosen by the
 * region's show flags, style bytes and colour bytes. Each template follows one pattern: test a
 * flag, add a colour token, append a table entry, then add a line feed (multi-line layout) or
 * blanks or a separator (single-line). The glyph-list helpers split a list into lines, read or
 * replace some of them, and rejoin the lines with CR LF under the list limit.
 */
#include "glyph_templates.h"

#include "model/effects_colours.h"
#include "model/region_defaults.h"

namespace glyph {

namespace {

const QString kLf = QStringLiteral("\n");

// Date parts of the time page (styles 0..5) and the dial (0..4), without the
// two trailing blanks the single-line time layout adds.
const char* const kDates[6] = {
    "[D0_0_0][D0_1_0][D0_2_0][D0_3_0][S22][D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]",
    "[D0_2_0][D0_3_0][S22][D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]",
    "[D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]",
    "[D0_0_0][D0_1_0][D0_2_0][D0_3_0][S10][D0_4_0][D0_5_0][S10][D0_6_0][D0_7_0]",
    "[D0_4_0][D0_5_0][S21][D0_6_0][D0_7_0][S21][D0_0_0][D0_1_0][D0_2_0][D0_3_0]",
    "[D0_2_0][D0_3_0][S10][D0_4_0][D0_5_0][S10][D0_6_0][D0_7_0]",
};
// kDates has six entries, but the dial accepts only the first five, so a dial date style of 5 adds
// no date part.
constexpr int kTimeDateStyles = 6, kDialDateStyles = 5;
const char* const kTwoBlanks = "[S13][S13]";

const char* const kTimes[4] = {
    "[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]",
    "[D1_2_0][D1_3_0][S25][D1_4_0][D1_5_0][S26][D1_6_0][D1_7_0][S27]",
    "[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0]",
    "[D1_2_0][D1_3_0][S25][D1_4_0][D1_5_0][S26]",
};

const char* const kWeekday = "[D1_0_14]";

// Indexed [week style][day] with Monday at 0; style 3, the English names, is the one weekday_names
// can swap for kPaddedEnglish.
const char16_t* const kWeekNames[5][7] = {
    {u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六", u"星期日"},
    {u"礼拜一", u"礼拜二", u"礼拜三", u"礼拜四", u"礼拜五", u"礼拜六", u"礼拜日"},
    {u"周一", u"周二", u"周三", u"周四", u"周五", u"周六", u"周日"},
    {u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday", u"Sunday"},
    {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"},
};
// Every entry is nine characters long, so the time page's weekday lines all have one width.
const char16_t* const kPaddedEnglish[7] = {u" Monday  ", u" Tuesday ", u"Wednesday", u" Thursday",
                                           u" Friday  ", u" Saturday", u" Sunday  "};

// Timer pieces: the seven day digits, then by the units shown.
const char* const kDayDigits = "[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0]";
const char* const kDayUnit = "[S12]";
const char* const kHours = "[D9_2_0][D9_3_0][S13]";
const char* const kMinutes = "[D9_4_0][D9_5_0][S14]";
const char* const kSeconds = "[D9_6_0][D9_7_0][S15]";
const char* const kFixedText = "[S16][S17]";

// With accumulation the largest unit shown takes the units above it: what
// follows the day digits, by the unit bits (1 days, 2 hours, 4 minutes,
// 8 seconds).
const char* const kAccumulated[16] = {
    nullptr,
    "[S12]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][S13]",
    "[S12][D9_2_0][D9_3_0][S13]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][D9_4_0][D9_5_0][S14]",
    "[S12][D9_2_0][D9_3_0][D9_4_0][D9_5_0][S14]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14]",
    "[S12][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][D9_4_0][D9_5_0][S15]",
    "[S12][D9_2_0][D9_3_0][D9_4_0][D9_5_0][D9_6_0][D9_7_0][S15]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][D9_6_0][D9_7_0][S15]",
    "[S12][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][D9_6_0][D9_7_0][S15]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][D9_4_0][D9_5_0][S14][D9_6_0][D9_7_0][S15]",
    "[S12][D9_2_0][D9_3_0][D9_4_0][D9_5_0][S14][D9_6_0][D9_7_0][S15]",
    "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14][D9_6_0][D9_7_0][S15]",
    "[S12][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14][D9_6_0][D9_7_0][S15]",
};

// Sensor readings in template order: temperature, humidity, noise.
struct sensor_reading {
    const char* label;
    const char* value;
    const char* unit;
};
// Each reading's label and unit are added only under kSensorLabel and kSensorUnit; its value is
// added whenever the reading is shown.
const sensor_reading kReadings[3] = {
    {"[S14]", "[D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0]", "[S17]"},
    {"[S15]", "[D6_5_0][D6_6_0][S13][D6_7_0]", "[S18]"},
    {"[S16]", "[D5_0_0][D5_1_0][D5_2_0]", "[S19]"},
};
const char* const kSeparator = "[S10][S10]";

// The tables hold ASCII tokens, so Latin-1 conversion keeps them unchanged.
QString text(const char* s) { return QString::fromLatin1(s); }

}  // namespace

QString colour_token(u8 screen_color, int item) {
    // The colour byte is a palette position. It is resolved against the screen's colour mode to a
    // colour, then to that colour's code.
    return QStringLiteral("[C%1]").arg(color_to_code(palette_colour(screen_color, item)));
}

u8 aligned(u8 font_para, int which) {
    static const u8 bits[3] = {0x80, 0x40, 0x20};
    // An out-of-range button leaves the byte unchanged.
    if (which < 0 || which > 2) return font_para;
    // Keeps the low nibble and clears the upper bits before setting the chosen one: 0x2F with
    // button 0 gives 0x0F | 0x80 = 0x8F.
    return u8((font_para & 0x0F) | bits[which]);
}

int alignment_of(u8 font_para) {
    // Left is tested first, so a byte with several alignment bits shows the highest one: 0xC0
    // gives 0.
    if (font_para & 0x80) return 0;
    if (font_para & 0x40) return 1;
    if (font_para & 0x20) return 2;
    return -1;
}

QString time_template(const window_struct& w, u8 screen_color) {
    // A Show_Type above 1 is the custom layout, which gets an empty template.
    if (w.Show_Type > 1) return {};
    const bool multi = w.Show_Type == 1;
    QString t;
    if (w.show_flags[0]) {
        const int style = w.style_bytes[0];
        t += colour_token(screen_color, w.colour_bytes[0]);
        // A date style of 0..5 appends the date, then a line feed (multi-line) or two blanks
        // (single-line). An out-of-table style still ends its line in multi-line and adds nothing
        // in single-line.
        if (style < kTimeDateStyles)
            t += text(kDates[style]) + (multi ? kLf : text(kTwoBlanks));
        else if (multi)
            t += kLf;
    }
    // The weekday part has no style check: its token is fixed and the names come from
    // weekday_names.
    if (w.show_flags[1])
        t += colour_token(screen_color, w.colour_bytes[1]) + text(kWeekday) + (multi ? kLf : text(kTwoBlanks));
    if (w.show_flags[2]) {
        t += colour_token(screen_color, w.colour_bytes[2]);
        // Time styles run 0..3. The time part comes last, so it gets no line end or blanks.
        if (w.style_bytes[2] < 4) t += text(kTimes[w.style_bytes[2]]);
    }
    return t;
}

QStringList weekday_names(int style, bool padded) {
    QStringList names;
    // Any style outside 0..4 yields an empty list rather than indexing past the table.
    if (style < 0 || style > 4) return names;
    for (int d = 0; d < 7; ++d)
        names << QString::fromUtf16(padded && style == 3 ? kPaddedEnglish[d] : kWeekNames[style][d]);
    return names;
}

QString dial_template(const window_struct& w, u8 screen_color) {
    QString t;
    if (w.show_flags[0]) t += colour_token(screen_color, w.colour_bytes[0]) + QStringLiteral("[S25]") + kLf;
    if (w.show_flags[1]) {
        t += colour_token(screen_color, w.colour_bytes[1]);
        // The dial has no single-line layout: the date line always ends with a line feed, even
        // when its style adds no date.
        if (w.style_bytes[1] < kDialDateStyles) t += text(kDates[w.style_bytes[1]]);
        t += kLf;
    }
    if (w.show_flags[2]) t += colour_token(screen_color, w.colour_bytes[2]) + text(kWeekday);
    return t;
}

QString timer_template(const window_struct& w, u8 screen_color) {
    // For a timer, show_flags[0] holds the timer_bits info byte.
    const u8 info = w.show_flags[0];
    const bool multi = w.Show_Type == 1;
    const bool text_shown = info & kTimerText;
    const bool text_first = text_shown && (info & kTimerTextFirst);
    const QString text_part = colour_token(screen_color, w.colour_bytes[0]) + text(kFixedText);
    QString t;
    // In multi-line the fixed text takes its own line before the time; single-line puts the two
    // directly together.
    if (text_first) t += text_part + (multi ? kLf : QString());
    t += colour_token(screen_color, w.colour_bytes[1]);
    if (info & kTimerAccumulate) {
        // Bits 2..5 (days, hours, minutes, seconds) shifted down give units 0..15 as an index into
        // kAccumulated. For example info 0x58 (accumulate, hours, minutes) gives (0x58 >> 2) & 15
        // = 6. Units 0 is a null entry, so no digits are added at all.
        const int units = (info >> 2) & 15;
        if (kAccumulated[units]) t += text(kDayDigits) + text(kAccumulated[units]);
    } else {
        // Without accumulation each unit adds its own digits and unit token, and the day digits
        // appear only with the days bit.
        if (info & kTimerDays) t += text(kDayDigits) + text(kDayUnit);
        if (info & kTimerHours) t += text(kHours);
        if (info & kTimerMinutes) t += text(kMinutes);
        if (info & kTimerSeconds) t += text(kSeconds);
    }
    // Text shown after the time is preceded by a line feed in multi-line layout.
    if (text_shown && !text_first) t += (multi ? kLf : QString()) + text_part;
    return t;
}

QStringList split_fixed_text(const QString& s) {
    // A text under 12 characters stays whole. A 13-character text splits into 6 and 7.
    if (s.size() < 12) return {s, QString()};
    const int half = int(s.size() / 2);
    return {s.left(half), s.mid(half)};
}

QString sensor_template(const window_struct& w, u8 screen_color) {
    const bool multi = w.Show_Type == 1;
    QString t;
    bool any = false;
    for (int i = 0; i < 3; ++i) {
        const u8 flags = w.show_flags[i];
        if (!(flags & kSensorShown)) continue;
        // The flag any puts the single-line separator between shown readings, never before the
        // first.
        if (!multi && any) t += text(kSeparator);
        any = true;
        const sensor_reading& r = kReadings[i];
        // Colours come in pairs per reading: byte 2i before the label, byte 2i+1 before the value
        // and unit. Humidity (i 1) uses bytes 2 and 3.
        t += colour_token(screen_color, w.colour_bytes[2 * i]);
        if (flags & kSensorLabel) t += text(r.label);
        t += colour_token(screen_color, w.colour_bytes[2 * i + 1]) + text(r.value);
        if (flags & kSensorUnit) t += text(r.unit);
        // In multi-line a line feed follows temperature and humidity but never noise, even when
        // noise is hidden.
        if (multi && i < 2) t += kLf;
    }
    return t;
}

std::optional<QString> replace_glyph_lines(const QString& list, int first, const QStringList& lines, int min_lines) {
    QStringList all = split_lines(list);
    // The edit is refused when the list is too short or the new lines would run past its end, so
    // no line is ever appended.
    if (all.size() < min_lines || first < 0 || first + lines.size() > all.size()) return std::nullopt;
    for (int i = 0; i < lines.size(); ++i) all[first + i] = lines[i];
    // Every line ends in CR LF, so that empty last lines (the timer's fixed
    // text) stay lines when the list is split again.
    QString joined;
    for (const QString& line : all) joined += line + QStringLiteral("\r\n");
    // The limit counts the CR LF pairs too, so the text checked is the text stored.
    if (joined.size() > kGlyphListLimit) return std::nullopt;
    return joined;
}

QString glyph_line(const QString& list, int index, int min_lines) {
    const QStringList all = split_lines(list);
    // A short list or an out-of-range index gives an empty text instead of a stale line.
    if (all.size() < min_lines || index < 0 || index >= all.size()) return {};
    return all[index];
}

}  // namespace glyph
