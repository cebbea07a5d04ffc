// Writing the project file: a screen with its programs, regions and content
// files.
#include "project_disk.h"
#include "project_file.h"
#include "xml_values.h"

#include "model/Struct.h"
#include "model/services.h"
#include "platform/winver.h"

#include <algorithm>
#include <pugixml.hpp>
#include <sstream>

using namespace pf;

namespace {

// Writes the card and the screen limits as Screen attributes in the shapes read_screen_attributes
// reads back. Screen_Name comes from the screen's own name, and the project path is written last
// as Prj_File.
void write_screen_attributes(pugi::xml_node s, const screen_struct* screen) {
    const control_card_struct& c = screen->play_list->card;
    put_text(s, "Screen_Name", screen->name.str());
    put_s32(s, "Screen_Width", c.Screen_Width);
    put_s32(s, "Screen_Height", c.Screen_Height);
    put_text(s, "Screen_Control", c.Screen_Control);
    put_text(s, "Screen_Type", c.Screen_Type);
    put_s32(s, "Screen_Mode", c.Screen_Mode);
    put_s32(s, "Screen_Net_Mode", c.Screen_Net_Mode);
    put_text(s, "Screen_IP", c.Screen_IP);
    put_s32(s, "Screen_dhcp", c.Screen_dhcp);
    put_text(s, "Screen_Stitic_IP", c.Screen_Stitic_IP);
    put_text(s, "Screen_Stitic_GW", c.Screen_Stitic_GW);
    put_text(s, "Screen_Stitic_NM", c.Screen_Stitic_NM);
    put_s32(s, "Screen_Stitic_Port", c.Screen_Stitic_Port);
    put_s32(s, "Screen_Server_Used", c.Screen_Server_Used);
    put_s32(s, "Screen_Server_Mode", c.Screen_Server_Mode);
    put_text(s, "Screen_Server_IP", c.Screen_Server_IP);
    put_text(s, "Screen_Server_Domain", c.Screen_Server_Domain);
    put_s32(s, "Screen_Server_Port", c.Screen_Server_Port);
    put_text(s, "Screen_Server_Name", c.Screen_Server_Name);
    put_text(s, "Screen_Server_Password", c.Screen_Server_Password);
    put_s32(s, "Screen_Server_Beattim", c.Screen_Server_Beattim);
    put_text(s, "Screen_Com", c.Screen_Com);
    put_text(s, "Screen_ComB", c.Screen_ComB);
    put_s8(s, "Screen_Color", c.Screen_Color);
    put_s8(s, "Screen_Oe", c.Screen_Oe);
    put_s8(s, "Screen_Da", c.Screen_Da);
    // The limits come from the screen rather than from the card, where the reader puts them back.
    put_s32(s, "Screen_W_Max", screen->max_regions);
    put_s32(s, "Screen_P_Max", screen->max_programs);
    put_s8(s, "Screen_B_Mode", c.Screen_B_Mode);
    static const char* const kB[4] = {"Screen_B_1", "Screen_B_2", "Screen_B_3", "Screen_B_4"};
    for (int k = 0; k < 4; ++k) {
        // Each attribute packs four brightness bytes, lowest first: brightness[0..3] = 1, 2, 3, 4
        // gives Screen_B_1 = 0x04030201, the value the reader splits back.
        const u8* b = c.brightness + 4 * k;
        put_u32(s, kB[k], u32(b[0]) | (u32(b[1]) << 8) | (u32(b[2]) << 16) | (u32(b[3]) << 24));
    }
    // Only a switch value of exactly 1 sets bit 24. Each marker is cut to one byte with & 0xFF, so
    // a marker of 0x1FF is written as 0xFF. Switch 1 with markers 2, 3 and 4 gives 0x01020304.
    const u32 global = (c.timer_switch_on == 1 ? 1u << 24 : 0u) | (u32(c.timer_slots[0].marker & 0xFF) << 16) |
                       (u32(c.timer_slots[1].marker & 0xFF) << 8) | u32(c.timer_slots[2].marker & 0xFF);
    put_u32(s, "Screen_Timer_Global", global);
    static const char* const kT[3] = {"Screen_Timer_1", "Screen_Timer_2", "Screen_Timer_3"};
    // The on minute goes in the high 16 bits and the off minute in the low 16: on at 480 and off
    // at 1020 give 31458300.
    for (int k = 0; k < 3; ++k)
        put_u32(s, kT[k], (u32(c.timer_slots[k].on_minute) << 16) | c.timer_slots[k].off_minute);
    put_text(s, "Prj_File", c.Prj_File);
}

// The Frame attributes are written only when Frame is non-zero, and the reader takes them only for
// a Frame of exactly 1.
void write_program_attributes(pugi::xml_node p, const program_struct* prg) {
    put_text(p, "Program_Name", prg->Program_Name.str());
    if (prg->Frame) {
        put_u8(p, "Frame", prg->Frame);
        put_u8(p, "Frame_Width", prg->Frame_Width);
        put_text(p, "Frame_Name", prg->Frame_Name);
        put_u8(p, "Frame_Mode", prg->Frame_Mode);
        put_u8(p, "Frame_Color", prg->Frame_Color);
        put_u8(p, "Frame_Style", prg->Frame_Style);
        put_u32(p, "Frame_Action", pack4(prg->Frame_Action));
        put_u32(p, "Frame_Speed", pack4(prg->Frame_Speed));
    }
    put_u8(p, "Play_Mode", prg->Play_Mode);
    put_u32(p, "Play_Counts", u32(prg->Play_Counts));
    put_u16(p, "Play_Time_Type", prg->Play_Time_Type);
    // Dates are packed from their three parts as they stand. The reader turns only a packed 0 into
    // its fixed default date.
    put_u32(p, "Play_Start_Date", pack_three_bytes(prg->start_date.year, prg->start_date.month, prg->start_date.day));
    put_u32(p, "Play_End_Date", pack_three_bytes(prg->end_date.year, prg->end_date.month, prg->end_date.day));
    // Each time part is wrapped into its range before packing: hour 25, minute 61 and second 60
    // are written as 1, 1 and 0.
    auto time_value = [](const time_fields& t) {
        return pack_three_bytes(u16(t.hour % 24), u16(t.minute % 60), u16(t.second % 60));
    };
    put_u32(p, "Play_Start_Time", time_value(prg->start_time));
    put_u32(p, "Play_End_Time", time_value(prg->end_time));
    put_u16(p, "Play_Week", prg->Play_Week);
    put_bool(p, "TTS_Enable", prg->tts.TTS_Enable != 0);
    put_text(p, "TTS_Text", prg->tts.TTS_Text);
    put_s32(p, "TTS_Play_Counts", prg->tts.TTS_Play_Counts);
    put_s8(p, "TTS_Restart", prg->tts.TTS_Restart);
}

// ---- File children of image/text and subtitle regions ----------------------

// The name part of a path: after the last separator or drive colon.
QString file_name_part(const QString& path) {
    // The cut is the last backslash, slash or colon: "C:\a\b.png" and "C:b.png" both give "b.png".
    // A name with none of them gives cut -1 and is returned whole.
    const int cut = std::max(
        {path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char(':'))});
    return path.mid(cut + 1);
}

// The first name not yet given in the package folder: the plain name, then
// 0_name to 9999_name (the last one is taken when all are given).
QString choose_package_name(const content_export& exporting, const QString& folder, const QString& name) {
    // A candidate counts as given when an entry already recorded in this export carries the same
    // name.
    auto given = [&](const QString& candidate) {
        return std::any_of(exporting.files.cbegin(), exporting.files.cend(),
                           [&](const content_export::entry& e) { return e.name == candidate; });
    };
    QString candidate = folder + name;
    // With folder "doc/" and name "a.png": "doc/a.png" if it is free, else "doc/0_a.png",
    // "doc/1_a.png" and so on. After "doc/9999_a.png" the loop ends and returns that name even if
    // it is taken.
    for (int counter = 0; given(candidate) && counter < 10000; ++counter)
        candidate = folder + QString::number(counter) + QLatin1Char('_') + name;
    return candidate;
}

// Writes one File element per content file, following the region's chain for at most file_count
// entries. When exporting, each file is recorded with its package name, and the written name
// starts with "..\" so that the reader's resolve_file_name finds it beside the project file.
void write_file_children(pugi::xml_node panel, const window_struct* w, bool subtitle, content_export* exporting) {
    const file_struct* f = w->first_file;
    // The walk stops at file_count or at the end of the chain, whichever comes first.
    for (int i = 0; i < w->file_count && f; ++i, f = f->next) {
        pugi::xml_node e = panel.append_child("File");
        const QString source = f->path.str();
        if (exporting) {
            // Subtitle files go to the package's txt folder, other files to doc.
            const QString folder = subtitle ? QStringLiteral("txt") : QStringLiteral("doc");
            const QString name = choose_package_name(*exporting, folder + QLatin1Char('/'), file_name_part(source));
            exporting->files.append({source, name});
            // The export entry keeps forward slashes, but the document gets backslashes:
            // "doc/0_a.png" is written as "..\doc\0_a.png".
            put_text(e, "Name", QStringLiteral("..\\") + QString(name).replace(QLatin1Char('/'), QLatin1Char('\\')));
        } else {
            put_text(e, "Name", source);
        }
        // Subtitle files carry the seven attributes the reader's subtitle path reads, five of
        // which it demands. Other files carry the four it takes as optional.
        if (subtitle) {
            put_s32(e, "Algin", f->Algin);
            put_s32(e, "V_Align", f->V_Align);
            put_s32(e, "Rotate", f->Rotate);
            put_s32(e, "In_Action", f->In_Action);
            put_s32(e, "In_Speed", f->In_Speed);
            put_s32(e, "Stay", f->Stay);
            put_s32(e, "Enter_Stay", f->Enter_Stay);
        } else {
            put_s32(e, "In_Action", f->In_Action);
            put_s32(e, "In_Speed", f->In_Speed);
            put_s32(e, "Stay", f->Stay);
            put_s32(e, "V_Align", f->V_Align);
        }
    }
}

// ---- Attribute children of the other region types -------------------------

void put_font_and_template(pugi::xml_node a, const window_struct* w) {
    // Holds the font and template attributes that time, multifunction, timer and sensor regions
    // share.
    put_text(a, "Font_Name", w->Font_Name.str());
    put_u8(a, "Font_Size", w->Font_Size);
    put_u8(a, "Font_Para", w->Font_Para);
    put_text(a, "Custom_Com", w->Custom_Com.str());
    put_text(a, "Custom_Str", w->Custom_Str.str());
    put_s8(a, "Show_Type", w->Show_Type);
}

// Sign, hours and minutes fill the three upper bytes and the lowest byte stays 0: sign 1, 8 hours
// and 30 minutes give 0x01081E00, which is 17309184.
u32 pack_diff(const window_struct* w) {
    return (u32(w->Diff.sign) << 24) | (u32(w->Diff.hours) << 16) | (u32(w->Diff.minutes) << 8);
}

void write_time_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_font_and_template(a, w);
    // The flags, styles and colours are each indexed date, week, time.
    put_s8(a, "Date_Show", w->show_flags[0]);
    put_s8(a, "Week_Show", w->show_flags[1]);
    put_s8(a, "Time_Show", w->show_flags[2]);
    put_s8(a, "Date_Style", w->style_bytes[0]);
    put_s8(a, "Week_Style", w->style_bytes[1]);
    put_s8(a, "Time_Style", w->style_bytes[2]);
    put_s8(a, "Date_Color", w->colour_bytes[0]);
    put_s8(a, "Week_Color", w->colour_bytes[1]);
    put_s8(a, "Time_Color", w->colour_bytes[2]);
    put_u32(a, "Diff", pack_diff(w));
}

void write_multifunction_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_font_and_template(a, w);
    // The three show flags fill the three upper bytes, and the lowest stays 0. The result is
    // written signed: flags 1, 0, 1 give 0x01000100 (16777472), and a first flag of 0x80 or more
    // makes the value negative.
    const u32 show = (u32(w->show_flags[0]) << 24) | (u32(w->show_flags[1]) << 16) | (u32(w->show_flags[2]) << 8);
    put_s32(a, "Show", i32(show));
}

void write_timer_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_font_and_template(a, w);
    put_s8(a, "Show_Info", w->show_flags[0]);
    put_s8(a, "Text_Color", w->colour_bytes[0]);
    put_s8(a, "Time_Color", w->colour_bytes[1]);
    // An impossible target date leaves both attributes out, an impossible
    // time only Target_Time; reading then keeps the new region's values.
    const QDate date(w->target.year, w->target.month, w->target.day);
    // The year must lie within 1..9999 as well as pass QDate's validity check. A target of
    // February 30 or of year 0 therefore writes neither attribute.
    if (w->target.year < 1 || w->target.year > 9999 || !date.isValid()) return;
    const RegionalFormats& rf = regional_formats();
    // The date is written in the regional locale's short date format, so its text depends on the
    // machine's settings.
    put_text(a, "Target_Date", rf.locale.toString(date, rf.short_date));
    const QTime time(w->target.hour, w->target.minute, w->target.second, 0);
    // The explicit bounds sit beside QTime::isValid. A target of 24:00:00 leaves Target_Time out
    // while Target_Date is kept.
    if (w->target.hour > 23 || w->target.minute > 59 || w->target.second > 59 || !time.isValid()) return;
    put_text(a, "Target_Time", rf.locale.toString(time, rf.long_time));
}

void write_sensor_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_font_and_template(a, w);
    put_s8(a, "Show_Temp", w->show_flags[0]);
    put_s8(a, "Show_Humi", w->show_flags[1]);
    put_s8(a, "Show_Noise", w->show_flags[2]);
    auto pair = [&](int k) {
        // Each colour attribute joins two colour bytes read as signed: bytes 1 and 2 give 258, and
        // bytes 0xFF and 0x01 give -256 + 1 = -255.
        return i32(std::int8_t(w->colour_bytes[k])) * 256 + i32(std::int8_t(w->colour_bytes[k + 1]));
    };
    put_s32(a, "Temp_Color", pair(0));
    put_s32(a, "Humi_Color", pair(2));
    put_s32(a, "Noise_Color", pair(4));
}

void write_dial_attributes(pugi::xml_node a, const window_struct* w) {
    const u8* d = w->dial_settings;
    // The sixteen dial bytes are packed high byte first: four in C03, then three each in C46,
    // MT03, MS03 and LW03. So d[4], d[7], d[10] and d[13] land in bits 16 to 23.
    put_u32(a, "C03", (u32(d[0]) << 24) | (u32(d[1]) << 16) | (u32(d[2]) << 8) | d[3]);
    put_u32(a, "C46", (u32(d[4]) << 16) | (u32(d[5]) << 8) | d[6]);
    put_u32(a, "MT03", (u32(d[7]) << 16) | (u32(d[8]) << 8) | d[9]);
    put_u32(a, "MS03", (u32(d[10]) << 16) | (u32(d[11]) << 8) | d[12]);
    put_u32(a, "LW03", (u32(d[13]) << 16) | (u32(d[14]) << 8) | d[15]);
    put_text(a, "Font_Name", w->Font_Name.str());
    put_u8(a, "Font_Size", w->Font_Size);
    put_u8(a, "Font_Para", w->Font_Para);
    put_text(a, "Custom_Com", w->Custom_Com.str());
    put_text(a, "Custom_Str", w->Custom_Str.str());
    put_s8(a, "Text_Show", w->show_flags[0]);
    put_s8(a, "Date_Show", w->show_flags[1]);
    put_s8(a, "Week_Show", w->show_flags[2]);
    // Date and week styles come from style_bytes[1] and [2]; a dial does not write style_bytes[0].
    put_s8(a, "Date_Style", w->style_bytes[1]);
    put_s8(a, "Week_Style", w->style_bytes[2]);
    put_s8(a, "Text_Color", w->colour_bytes[0]);
    put_s8(a, "Date_Color", w->colour_bytes[1]);
    put_s8(a, "Week_Color", w->colour_bytes[2]);
    put_u32(a, "Diff", pack_diff(w));
}

void write_dyzk_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Font_Size", w->Font_Size);
    // These regions reuse the shared fields under other names: Font_Para as Align, Show_Type as
    // Win_Type, Custom_Com as Win_NO, Custom_Str as Def_Txt and Action as Def_Action.
    put_u8(a, "Align", w->Font_Para);
    put_s8(a, "Win_Type", w->Show_Type);
    put_text(a, "Win_NO", w->Custom_Com.str());
    put_text(a, "Def_Txt", w->Custom_Str.str());
    put_u8(a, "Def_Action", w->Action);
    put_u8(a, "Def_Action_Speed", w->Def_Action_Speed);
    put_u16(a, "Def_Stay", w->Def_Stay);
}

void write_festival_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_text(a, "Font_Name", w->Font_Name.str());
    put_u8(a, "Font_Size", w->Font_Size);
    put_u8(a, "Font_Para", w->Font_Para);
    put_u8(a, "Font_Color", w->Font_Color);
    put_text(a, "Text", w->Text);
}

// Only Custom_Com is written, under the name Win_NO.
void write_dydraw_attributes(pugi::xml_node a, const window_struct* w) { put_text(a, "Win_NO", w->Custom_Com.str()); }

void write_weather_attributes(pugi::xml_node a, const window_struct* w) {
    put_u8(a, "Action", w->Action);
    put_text(a, "Font_Name", w->Font_Name.str());
    put_u8(a, "Font_Size", w->Font_Size);
    put_u8(a, "Font_Para", w->Font_Para);
    put_text(a, "Custom_Com", w->Custom_Com.str());
    put_text(a, "Custom_Str", w->Custom_Str.str());
    put_s8(a, "Show_Type", w->Show_Type);
    static const char* const kFlags[7] = {"Title_Show",      "Icon_Show",     "Temp_Show", "Weather_Show",
                                          "Wind_Force_Show", "Humidity_Show", "UVI_Show"};
    // The seven show flags come from show_flags[0..6], in the order of kFlags.
    for (int k = 0; k < 7; ++k) put_s8(a, kFlags[k], w->show_flags[k]);
    put_s8(a, "Icon_Size", w->style_bytes[0]);
    put_s8(a, "Show_Day1", w->Show_Day1);
    put_s8(a, "Show_Day2", w->Show_Day2);
    put_s8(a, "Show_Day3", w->Show_Day3);
    put_s8(a, "Color", w->colour_bytes[0]);
    put_text(a, "Province", w->Province.str());
    put_text(a, "City", w->City.str());
    put_text(a, "County", w->County.str());
}

// The Attribute child's writer by region type; the file-list kinds have none.
using attribute_writer = void (*)(pugi::xml_node, const window_struct*);
// The table is indexed by region type 0 to 10, the range write_panel treats as known. write_panel
// calls an entry only for a known type that is not one of the two file-list types.
constexpr attribute_writer kAttributeWriters[11] = {
    nullptr,
    write_time_attributes,
    nullptr,
    write_dial_attributes,
    write_timer_attributes,
    write_sensor_attributes,
    write_dyzk_attributes,
    write_multifunction_attributes,
    write_festival_attributes,
    write_dydraw_attributes,
    write_weather_attributes,
};

// Writes one Panel: name, geometry, type letter, then the content (File children or a single
// Attribute child), then the region's border. The reader demands the name, all four geometry
// attributes and Panel_Type.
void write_panel(pugi::xml_node p, const window_struct* w, content_export* exporting) {
    put_text(p, "Panel_Name", w->Panel_Name.str());
    put_s32(p, "Panel_Left", w->Panel_Left);
    put_s32(p, "Panel_Top", w->Panel_Top);
    put_s32(p, "Panel_Width", w->Panel_Width);
    put_s32(p, "Panel_Height", w->Panel_Height);
    // Only a known type is used as an index into kPanelTypeLetters and kAttributeWriters.
    const bool known = w->type >= 0 && w->type <= 10;
    // A region of no known type (none is ever made) gets a letter the reader
    // logs and skips.
    put_s8(p, "Panel_Type", known ? u8(kPanelTypeLetters[w->type]) : u8(0));
    if (w->type == REGION_IMAGE_TEXT || w->type == REGION_SUBTITLE)
        write_file_children(p, w, w->type == REGION_SUBTITLE, exporting);
    else if (known)
        kAttributeWriters[w->type](p.append_child("Attribute"), w);
    // The border attributes are written for every region, even when Panel_Frame is 0; the reader
    // rebuilds a pattern only for a non-zero width. Action and speed are packed with pack4 and
    // split again by unpack4.
    put_u8(p, "Panel_Frame", w->Panel_Frame);
    put_text(p, "Panel_Frame_Name", w->Panel_Frame_Name);
    put_u8(p, "Panel_Frame_Mode", w->Panel_Frame_Mode);
    put_u8(p, "Panel_Frame_Color", w->Panel_Frame_Color);
    put_u8(p, "Panel_Frame_Style", w->Panel_Frame_Style);
    put_u32(p, "Panel_Frame_Action", pack4(w->Panel_Frame_Action));
    put_u32(p, "Panel_Frame_Speed", pack4(w->Panel_Frame_Speed));
}

// Builds the document's leading comment from the Windows version text followed by the local date
// and time in the regional format.
QString comment_text() {
    QString version;
    plat::build_windows_version_text(plat::current_windows_version_data(), &version);
    // The replacement repeats until no "--" is left: "a---b" becomes "a- --b" on the first pass
    // and "a- - -b" on the second.
    QString text = version + regional_date_time_text(local_now());
    // A comment may not hold "--" nor end in "-": a regional format could
    // produce either and the file would no longer load.
    while (text.contains(QLatin1String("--"))) text.replace(QLatin1String("--"), QLatin1String("- -"));
    // A trailing '-' gets a space after it, so the comment no longer ends in '-'.
    if (text.endsWith(QLatin1Char('-'))) text += QLatin1Char(' ');
    return text;
}

// The declaration, the comment and a Media root with Version 1.0.0 are always written. A screen
// without a play list gets no Screen element.
void build_document(pugi::xml_document& doc, const screen_struct& screen, content_export* exporting) {
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    doc.append_child(pugi::node_comment).set_value(comment_text().toUtf8().constData());
    pugi::xml_node media = doc.append_child("Media");
    media.append_attribute("Version") = "1.0.0";

    if (!screen.play_list) return;
    pugi::xml_node s = media.append_child("Screen");
    write_screen_attributes(s, &screen);
    const play_list_struct* list = screen.play_list;
    const program_struct* prg = list->first_program;
    // Programs and regions are walked by both count and next pointer, stopping at whichever ends
    // first. They are written in list order, the order in which the reader adds them back.
    for (int i = 0; i < list->program_count && prg; ++i, prg = prg->next) {
        pugi::xml_node p = s.append_child("Program");
        write_program_attributes(p, prg);
        const window_struct* w = prg->first_region;
        for (int k = 0; k < prg->region_count && w; ++k, w = w->next)
            write_panel(p.append_child("Panel"), w, exporting);
    }
}

}  // namespace

// Serializes the built document in memory with tab indentation and UTF-8 encoding. exporting, when
// given, collects each content file along with its package name.
QByteArray project_file_bytes(const screen_struct& screen, content_export* exporting) {
    pugi::xml_document doc;
    build_document(doc, screen, exporting);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    const std::string s = out.str();
    // The bytes are copied out of the stream's string into the QByteArray.
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Saves the bytes project_file_bytes makes with no export, handing them to save_project_bytes
// together with the overwrite mode.
SaveResult write_project_file(const screen_struct& screen, const QString& path, project_overwrite how) {
    return save_project_bytes(path, project_file_bytes(screen), how);
}
