// The glyph pages' builders: templates from region fields, weekday and
// fixed-text glyph lines, the alignment byte. Expected texts are written out
// token by token.
#include <gtest/gtest.h>

#include "attributes/glyph/glyph_templates.h"
#include "model/region_defaults.h"

using namespace glyph;

namespace {

// Screen colour modes passed to the builders: 1 gives colour tokens of position plus one, 2 the
// full-colour codes.
constexpr u8 kThreeColours = 1, kFullColour = 2;

const QString kDate3 = "[D0_0_0][D0_1_0][D0_2_0][D0_3_0][S10][D0_4_0][D0_5_0][S10][D0_6_0][D0_7_0]";
const QString kTime0 = "[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]";
const QString kD8 = "[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0]";

// Builds a time region showing date, week and time with date style 3, time style 0 and colours 0,
// 1, 2, the basis each test then adjusts.
window_struct time_region(u8 layout) {
    window_struct w;
    w.Show_Type = layout;
    w.show_flags[0] = w.show_flags[1] = w.show_flags[2] = 1;
    w.style_bytes[0] = 3;                                                 // 2012-03-17
    w.style_bytes[2] = 0;                                                 // 12:37:56
    w.colour_bytes[0] = 0, w.colour_bytes[1] = 1, w.colour_bytes[2] = 2;  // red, green, yellow
    return w;
}

}  // namespace

TEST(TimeTemplate, SingleAndMultiLine) {
    EXPECT_EQ(time_template(time_region(0), kThreeColours),
              "[C1]" + kDate3 + "[S13][S13]" + "[C2][D1_0_14][S13][S13]" + "[C3]" + kTime0);
    // The multi-line layout puts the same parts on separate lines, replacing the [S13][S13]
    // separators with line breaks.
    EXPECT_EQ(time_template(time_region(1), kThreeColours),
              "[C1]" + kDate3 + "\n" + "[C2][D1_0_14]\n" + "[C3]" + kTime0);
}

TEST(TimeTemplate, NothingShownCustomLayoutAndUnchosenStyles) {
    window_struct w = time_region(0);
    w.show_flags[0] = w.show_flags[1] = w.show_flags[2] = 0;
    // With nothing shown the template is empty, not just colour tokens.
    EXPECT_EQ(time_template(w, kThreeColours), "");
    EXPECT_EQ(time_template(time_region(2), kThreeColours), "");
    w = time_region(1);
    w.show_flags[1] = 0;
    // Even with no date style, a shown date keeps its line with only its colour token, while the
    // hidden week drops out entirely.
    w.style_bytes[0] = 255;  // no date style chosen: the date line stays, empty
    w.style_bytes[2] = 255;
    EXPECT_EQ(time_template(w, kThreeColours), "[C1]\n[C3]");
}

TEST(TimeTemplate, ColourTokenCarriesTheCodeNotThePosition) {
    window_struct w = time_region(0);
    w.show_flags[0] = w.show_flags[1] = 0;
    w.style_bytes[2] = 2;
    w.colour_bytes[2] = 2;  // blue on a full-colour screen
    // With date and week hidden only the time remains: style 2 gives the shorter time tokens and
    // colour position 2 becomes [C4].
    EXPECT_EQ(time_template(w, kFullColour), "[C4][D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0]");
    EXPECT_EQ(colour_token(kFullColour, 3), "[C3]");  // yellow
    // Mode 0 gives position plus one like the three-colour mode: position 0 is [C1].
    EXPECT_EQ(colour_token(0, 0), "[C1]");
}

TEST(Alignment, KeepsTheLowBitsOnly) {
    // The three alignment values set one of the high bits 0x80, 0x40 or 0x20 and clear the other
    // two, keeping the bits below them: 0x8C keeps 0x0C and gains 0x20.
    EXPECT_EQ(aligned(0x8C, 2), 0x2C);
    EXPECT_EQ(aligned(0x6F, 0), 0x8F);
    EXPECT_EQ(aligned(0x20, 1), 0x40);
    // The bits are read from the highest down, so 0xE0 reads as 0, and a byte with none of the
    // three bits set reads as -1.
    EXPECT_EQ(alignment_of(0xE0), 0);
    EXPECT_EQ(alignment_of(0x60), 1);
    EXPECT_EQ(alignment_of(0x2F), 2);
    EXPECT_EQ(alignment_of(0x0F), -1);
}

TEST(Weekdays, TimePagePadsEnglishNamesTheDialDoesNot) {
    // The time page pads English names with spaces and the dial does not; Wednesday, the longest
    // name, needs no padding.
    EXPECT_EQ(weekday_names(3, true).first(), " Monday  ");
    EXPECT_EQ(weekday_names(3, true).at(2), "Wednesday");
    EXPECT_EQ(weekday_names(3, false).first(), "Monday");
    EXPECT_EQ(weekday_names(2, true).last(), QStringLiteral(u"周日"));
    // Style 5 has no names, so the list is empty.
    EXPECT_TRUE(weekday_names(5, true).isEmpty());
}

TEST(GlyphLines, ReplaceKeepsOtherLinesAndRefusesWhatDoesNotFit) {
    const QString list = default_glyph_list(1);  // the time region's 30 lines
    const auto out = replace_glyph_lines(list, 14, weekday_names(3, true), 21);
    ASSERT_TRUE(out);
    const QStringList lines = split_lines(*out);
    ASSERT_EQ(lines.size(), 30);
    EXPECT_EQ(lines[14], " Monday  ");
    EXPECT_EQ(lines[20], " Sunday  ");
    EXPECT_EQ(lines[13], " ");
    EXPECT_EQ(lines[29], QStringLiteral(u"下午"));
    // Every line, the last included, ends in CR LF after the replacement.
    EXPECT_TRUE(out->endsWith("\r\n"));

    EXPECT_FALSE(replace_glyph_lines("0\n1\n2", 14, weekday_names(0, true), 21));  // too short
    EXPECT_FALSE(replace_glyph_lines(list, 14, {QString(1000, 'x')}, 21));         // would be cut
    // Empty last lines stay lines.
    const auto timer = replace_glyph_lines("a\nb\n\n\n", 2, {"x", ""}, 4);
    ASSERT_TRUE(timer);
    EXPECT_EQ(split_lines(*timer), QStringList({"a", "b", "x", ""}));
}

TEST(GlyphLines, ShortListsGiveEmptyFields) {
    // A line past the list's end reads as an empty field.
    EXPECT_EQ(glyph_line("a\nb\nc", 2, 3), "c");
    EXPECT_EQ(glyph_line("a\nb\nc", 2, 4), "");
}

TEST(DialTemplate, TextDateWeek) {
    window_struct w;
    w.show_flags[0] = w.show_flags[1] = w.show_flags[2] = 1;
    w.colour_bytes[0] = 0, w.colour_bytes[1] = 1, w.colour_bytes[2] = 2;
    // Date style 2 gives the dial's date tokens with the [S23] and [S24] separators.
    w.style_bytes[1] = 2;
    EXPECT_EQ(dial_template(w, kThreeColours),
              "[C1][S25]\n[C2][D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]\n[C3][D1_0_14]");
    w.show_flags[0] = w.show_flags[1] = w.show_flags[2] = 0;
    EXPECT_EQ(dial_template(w, kThreeColours), "");
}

TEST(TimerTemplate, UnitsWithAndWithoutAccumulation) {
    window_struct w;
    w.colour_bytes[0] = 0;  // text red
    w.colour_bytes[1] = 1;  // numbers green
    // Days and seconds only: the day digits, then [S12], then the seconds' tokens and [S15], all
    // in colour position 1, [C2].
    w.show_flags[0] = kTimerDays | kTimerSeconds;
    EXPECT_EQ(timer_template(w, kThreeColours), "[C2]" + kD8 + "[S12]" + "[D9_6_0][D9_7_0][S15]");
    w.show_flags[0] |= kTimerAccumulate;
    EXPECT_EQ(timer_template(w, kThreeColours),
              "[C2]" + kD8 + "[S12]" + "[D9_2_0][D9_3_0][D9_4_0][D9_5_0][D9_6_0][D9_7_0][S15]");
    // Accumulation with no unit leaves only the number colour token.
    w.show_flags[0] = kTimerAccumulate;  // no unit: only the colour
    EXPECT_EQ(timer_template(w, kThreeColours), "[C2]");
    // With hours, minutes and seconds the separators [S13] and [S14] appear, and accumulation adds
    // [D9_0_0] and [D9_1_0] before them.
    w.show_flags[0] = kTimerAccumulate | kTimerHours | kTimerMinutes | kTimerSeconds;
    EXPECT_EQ(timer_template(w, kThreeColours),
              "[C2]" + kD8 + "[D9_0_0][D9_1_0][D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14][D9_6_0][D9_7_0][S15]");
}

TEST(TimerTemplate, FixedTextBeforeOrAfterOnEachLayout) {
    window_struct w;
    w.colour_bytes[0] = 0;
    w.colour_bytes[1] = 1;
    // These four flags together make 27, the byte the timer page test expects.
    w.show_flags[0] = kTimerText | kTimerTextFirst | kTimerHours | kTimerMinutes;
    EXPECT_EQ(w.show_flags[0], 27);
    const QString hm = "[D9_2_0][D9_3_0][S13][D9_4_0][D9_5_0][S14]";
    // On the single-line layout the text, [S16][S17] in colour [C1], comes straight before the
    // numbers.
    EXPECT_EQ(timer_template(w, kThreeColours), "[C1][S16][S17][C2]" + hm);
    w.Show_Type = 1;
    EXPECT_EQ(timer_template(w, kThreeColours), "[C1][S16][S17]\n[C2]" + hm);
    w.show_flags[0] &= u8(~kTimerTextFirst);
    // Without text first the text moves to its own line after the numbers.
    EXPECT_EQ(timer_template(w, kThreeColours), "[C2]" + hm + "\n[C1][S16][S17]");
    // Text first without the text flag shows nothing of the text.
    w.show_flags[0] = kTimerTextFirst | kTimerHours;  // "in front" without the text shows no text
    EXPECT_EQ(timer_template(w, kThreeColours), "[C2][D9_2_0][D9_3_0][S13]");
}

TEST(TimerTemplate, FixedTextSplit) {
    const struct {
        QString text, first, second;
    } cases[] = {
        {"abcdefghijklm", "abcdef", "ghijklm"},
        {"abcdefghijkl", "abcdef", "ghijkl"},
        {"abcdefghijk", "abcdefghijk", ""},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(split_fixed_text(c.text), QStringList({c.first, c.second})) << c.text.toStdString();
}

TEST(SensorTemplate, ReadingsLabelsUnitsAndLines) {
    const QString temp = "[D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0]";
    window_struct w;
    w.colour_bytes[0] = 0, w.colour_bytes[1] = 1;  // temperature: label red, value green
    w.colour_bytes[2] = 2, w.colour_bytes[3] = 0;
    w.colour_bytes[4] = 1, w.colour_bytes[5] = 2;
    w.show_flags[0] = kSensorShown | kSensorLabel | kSensorUnit;
    // The label colour, the label, the value colour, the value tokens and the unit in that order.
    EXPECT_EQ(sensor_template(w, kThreeColours), "[C1][S14][C2]" + temp + "[S17]");

    w.show_flags[0] = 0;
    w.show_flags[1] = kSensorShown | kSensorUnit;
    w.show_flags[2] = kSensorShown;
    // Each shown reading carries both its colour tokens even without label or unit; on one line
    // the readings are joined by [S10][S10].
    EXPECT_EQ(sensor_template(w, kThreeColours),
              "[C3][C1][D6_5_0][D6_6_0][S13][D6_7_0][S18][S10][S10][C2][C3][D5_0_0][D5_1_0][D5_2_0]");

    w.show_flags[0] = kSensorShown;
    w.Show_Type = 1;
    // On the multi-line layout all three readings are joined by line breaks only, with no [S10]
    // and no trailing break.
    const QString all = sensor_template(w, kThreeColours);
    EXPECT_EQ(all.count('\n'), 2);
    EXPECT_FALSE(all.endsWith('\n'));
    EXPECT_FALSE(all.contains("[S10]"));
}
