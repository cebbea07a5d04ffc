/*
 * Reads a Panel's Attribute element into a window_struct through the reader that kReaders holds
 * for the region type. Each reader looks up attributes by name through an element_attributes view
 * built over kRegionNames and the type. The values go into the window's fields, and different
 * region types reuse the same byte arrays (show_flags, style_bytes, colour_bytes) for different
 * settings. Several attributes pack two to four bytes into one number, which the readers split
 * with shifts. A type outside 0..10, or one with a null reader, leaves the window as it was.
 */
#include "region_attributes.h"

#include "element_attributes.h"
#include "project_file.h"

#include "model/Struct.h"

namespace pf {

namespace {

// Every attribute an Attribute child is read by, whatever the region type.
constexpr attribute_table kRegionNames({
    "Action",
    "Font_Size",
    "Font_Para",
    "Font_Name",
    "Custom_Com",
    "Custom_Str",
    "Show_Type",
    "Diff",
    "Date_Show",
    "Week_Show",
    "Time_Show",
    "Date_Style",
    "Week_Style",
    "Time_Style",
    "Date_Color",
    "Week_Color",
    "Time_Color",
    "Show",
    "Show_Info",
    "Text_Color",
    "Target_Date",
    "Target_Time",
    "Show_Temp",
    "Show_Humi",
    "Show_Noise",
    "Temp_Color",
    "Humi_Color",
    "Noise_Color",
    "C03",
    "C46",
    "MT03",
    "MS03",
    "LW03",
    "Text_Show",
    "Win_Type",
    "Align",
    "Def_Action",
    "Def_Action_Speed",
    "Def_Stay",
    "Win_NO",
    "Def_Txt",
    "Font_Color",
    "Text",
    "Color",
    "Title_Show",
    "Icon_Show",
    "Temp_Show",
    "Weather_Show",
    "Wind_Force_Show",
    "Humidity_Show",
    "UVI_Show",
    "Show_Day1",
    "Show_Day2",
    "Show_Day3",
    "Icon_Size",
    "Province",
    "City",
    "County",
});

using attrs = element_attributes<kRegionNames>;
using key = attrs::key;

// Font and template fields shared by the time, multifunction, timer and sensor readers. The dial
// and weather readers read the same five attributes inline, because they order or mix them
// differently (the dial has no Show_Type, and weather reads Color before it).
void take_font_and_template(const attrs& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_text(a, "Font_Name", w->Font_Name);
    take_text(a, "Custom_Com", w->Custom_Com);
    take_text(a, "Custom_Str", w->Custom_Str);
    take(a, "Show_Type", w->Show_Type, to_s8);
}

// Diff carries sign, hours and minutes in the top three bytes of one number, and its low byte is
// dropped. For example 17309184 (0x01081E00) gives sign 1, hours 8 and minutes 30. An absent Diff
// leaves all three fields unchanged.
void take_diff(const attrs& a, window_struct* w) {
    if (const attribute_text d = a["Diff"]) {
        const u32 v = to_u32(d);
        w->Diff.sign = u8(v >> 24);
        w->Diff.hours = u8(v >> 16);
        w->Diff.minutes = u8(v >> 8);
    }
}

// For the time region, index 0, 1 and 2 of show_flags, style_bytes and colour_bytes hold the date,
// week and time parts.
void read_time(const attrs& a, window_struct* w) {
    take(a, "Action", w->Action, to_u8);
    take_font_and_template(a, w);
    take(a, "Date_Show", w->show_flags[0], to_s8);
    take(a, "Week_Show", w->show_flags[1], to_s8);
    take(a, "Time_Show", w->show_flags[2], to_s8);
    take(a, "Date_Style", w->style_bytes[0], to_s8);
    take(a, "Week_Style", w->style_bytes[1], to_s8);
    take(a, "Time_Style", w->style_bytes[2], to_s8);
    take(a, "Date_Color", w->colour_bytes[0], to_s8);
    take(a, "Week_Color", w->colour_bytes[1], to_s8);
    take(a, "Time_Color", w->colour_bytes[2], to_s8);
    take_diff(a, w);
}

// Show packs the three flags into bytes 3, 2 and 1 of one number, and its low byte is ignored. For
// example 16909056 (0x01020300) gives the flags 1, 2 and 3.
void read_multifunction(const attrs& a, window_struct* w) {
    take_font_and_template(a, w);
    // Written signed: a first byte of 128 or more gives a negative number.
    if (const attribute_text s = a["Show"]) {
        const u32 v = to_bits32(s);
        w->show_flags[0] = u8(v >> 24);
        w->show_flags[1] = u8(v >> 16);
        w->show_flags[2] = u8(v >> 8);
    }
}

// Tries the locale's short-date reading first, then ISO (yyyy-MM-dd), then yyyy/M/d. If none of
// them matches, it returns an invalid QDate.
QDate parse_regional_date(const QString& text) {
    QDate d = regional_date_from_text(text);
    if (!d.isValid()) d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("yyyy/M/d"));
    return d;
}

// Tries the locale's long-time reading first, then H:mm:ss. If neither matches, it returns an
// invalid QTime.
QTime parse_regional_time(const QString& text) {
    QTime t = regional_time_from_text(text);
    if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return t;
}

void read_timer(const attrs& a, window_struct* w) {
    take_font_and_template(a, w);
    take(a, "Show_Info", w->show_flags[0], to_s8);
    take(a, "Text_Color", w->colour_bytes[0], to_s8);
    take(a, "Time_Color", w->colour_bytes[1], to_s8);
    // The date and time halves of the target are read independently, so one can change while the
    // other keeps its previous value.
    if (const attribute_text d = a["Target_Date"]) {
        const QDate date = parse_regional_date(to_text(d));
        // A date that does not parse, or whose year lies outside 1..9999, is skipped, and the
        // year, month and day keep their previous values.
        if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
            w->target.year = u16(date.year());
            w->target.month = u16(date.month());
            w->target.day = u16(date.day());
        }
    }
    if (const attribute_text t = a["Target_Time"]) {
        const QTime time = parse_regional_time(to_text(t));
        // An unparsable Target_Time leaves hour, minute and second unchanged.
        if (time.isValid()) {
            w->target.hour = u16(time.hour());
            w->target.minute = u16(time.minute());
            w->target.second = u16(time.second());
        }
    }
}

// A sensor colour pair is written as first * 256 + second with both bytes
// taken signed; undo exactly that (bits above 15 are ignored).
void take_colour_pair(const attrs& a, key name, u8& first, u8& second) {
    const attribute_text at = a[name];
    if (!at) return;
    const u32 v = to_bits32(at);
    second = u8(v);
    // Subtracting the signed second byte undoes the borrow it caused when written. For example
    // first 1 and second 0xFF (-1) were written as 255. Here second becomes 0xFF, and (255 - (-1))
    // >> 8 = 1 restores first.
    first = u8((v - u32(i32(std::int8_t(second)))) >> 8);
}

// The three colour pairs fill colour_bytes[0..5], two bytes per sensor, in the order temperature,
// humidity, noise.
void read_sensor(const attrs& a, window_struct* w) {
    take_font_and_template(a, w);
    take(a, "Show_Temp", w->show_flags[0], to_s8);
    take(a, "Show_Humi", w->show_flags[1], to_s8);
    take(a, "Show_Noise", w->show_flags[2], to_s8);
    take_colour_pair(a, "Temp_Color", w->colour_bytes[0], w->colour_bytes[1]);
    take_colour_pair(a, "Humi_Color", w->colour_bytes[2], w->colour_bytes[3]);
    take_colour_pair(a, "Noise_Color", w->colour_bytes[4], w->colour_bytes[5]);
}

// dial_settings gets 16 bytes. C03 fills bytes 0..3 with all four of its bytes, and each later
// group fills three bytes from its low 24 bits.
void read_dial(const attrs& a, window_struct* w) {
    u8* d = w->dial_settings;
    auto group = [&](key name) -> u32 {
        const attribute_text at = a[name];
        return at ? to_u32(at) : 0u;  // an absent group clears its bytes
    };
    const u32 c03 = group("C03");
    d[0] = u8(c03 >> 24), d[1] = u8(c03 >> 16), d[2] = u8(c03 >> 8), d[3] = u8(c03);
    static constexpr key names[4] = {"C46", "MT03", "MS03", "LW03"};
    for (int g = 0; g < 4; ++g) {
        const u32 v = group(names[g]);
        // Group g goes to bytes 4+3g..6+3g, so LW03 (g = 3) fills bytes 13..15 and its top byte is
        // dropped.
        d[4 + 3 * g] = u8(v >> 16), d[5 + 3 * g] = u8(v >> 8), d[6 + 3 * g] = u8(v);
    }
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_text(a, "Font_Name", w->Font_Name);
    take_text(a, "Custom_Com", w->Custom_Com);
    take_text(a, "Custom_Str", w->Custom_Str);
    take(a, "Text_Show", w->show_flags[0], to_s8);
    take(a, "Date_Show", w->show_flags[1], to_s8);
    take(a, "Week_Show", w->show_flags[2], to_s8);
    // The dial has no time style, so style_bytes[0] is not touched here and keeps its value.
    take(a, "Date_Style", w->style_bytes[1], to_s8);
    take(a, "Week_Style", w->style_bytes[2], to_s8);
    take(a, "Text_Color", w->colour_bytes[0], to_s8);
    take(a, "Date_Color", w->colour_bytes[1], to_s8);
    take(a, "Week_Color", w->colour_bytes[2], to_s8);
    take_diff(a, w);
}

// This region stores its settings in fields named for other types. Win_Type goes to Show_Type,
// Align to Font_Para, Def_Action to Action, Win_NO to Custom_Com and Def_Txt to Custom_Str.
void read_dyzk(const attrs& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Win_Type", w->Show_Type, to_s8);
    take(a, "Align", w->Font_Para, to_u8);
    take(a, "Def_Action", w->Action, to_u8);
    take(a, "Def_Action_Speed", w->Def_Action_Speed, to_u8);
    take(a, "Def_Stay", w->Def_Stay, to_u16);
    take_text(a, "Win_NO", w->Custom_Com);
    take_text(a, "Def_Txt", w->Custom_Str);
}

void read_festival(const attrs& a, window_struct* w) {
    take(a, "Action", w->Action, to_u8);
    take_text(a, "Font_Name", w->Font_Name);
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Color", w->Font_Color, to_u8);
    take(a, "Text", w->Text, to_text);
}

void read_dydraw(const attrs& a, window_struct* w) { take_text(a, "Win_NO", w->Custom_Com); }

void read_weather(const attrs& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_text(a, "Font_Name", w->Font_Name);
    take_text(a, "Custom_Com", w->Custom_Com);
    take_text(a, "Custom_Str", w->Custom_Str);
    take(a, "Color", w->colour_bytes[0], to_s8);
    take(a, "Show_Type", w->Show_Type, to_s8);
    // The seven flags land in show_flags[0..6] in this order, so show_flags must hold at least
    // seven entries.
    static constexpr key kFlags[7] = {"Title_Show",      "Icon_Show",     "Temp_Show", "Weather_Show",
                                      "Wind_Force_Show", "Humidity_Show", "UVI_Show"};
    for (int k = 0; k < 7; ++k) take(a, kFlags[k], w->show_flags[k], to_s8);
    take(a, "Show_Day1", w->Show_Day1, to_s8);
    take(a, "Show_Day2", w->Show_Day2, to_s8);
    take(a, "Show_Day3", w->Show_Day3, to_s8);
    take(a, "Icon_Size", w->style_bytes[0], to_s8);
    // The place names the weather file read later.
    take_plain_name(a, "Province", w->Province);
    take_plain_name(a, "City", w->City);
    take_plain_name(a, "County", w->County);
}

// The readers by region type; the file-list kinds have none.
using reader = void (*)(const attrs&, window_struct*);
// The index is the type that read_region_attributes receives, and the eleven entries cover types
// 0..10.
constexpr reader kReaders[11] = {
    nullptr,   read_time,          nullptr,       read_dial,   read_timer,   read_sensor,
    read_dyzk, read_multifunction, read_festival, read_dydraw, read_weather,
};

}  // namespace

void read_region_attributes(const pugi::xml_node& attribute, window_struct* w, int type) {
    // The range check comes before indexing, so a negative or large type never reads past
    // kReaders.
    if (type < 0 || type > 10 || !kReaders[type]) return;
    kReaders[type](attrs(attribute, std::size_t(type)), w);
}

}  // namespace pf
