// Reading a project file into the current screen. Programs and regions are
// made through the main window's commands so that their tree nodes and canvas
// panels come with them.
#include "project_file.h"
#include "xml_values.h"

#include "model/Struct.h"
#include "model/borders/borders.h"
#include "model/services.h"

#include <pugixml.hpp>

using namespace pf;

namespace {

// ---- element walks: only element children count ---------------------------

template <typename F> void for_each_element(const pugi::xml_node& parent, F f) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element) f(c);
}

void refuse_name(const char* attribute, const QString& value) {
    log_message(LOG_RED,
                QStringLiteral(u"工程文件中的名称无效,已忽略: %1=\"%2\"").arg(QString::fromLatin1(attribute), value));
}

// A name that later names a file is taken only when it is a plain file name.
template <std::size_t N> void take_plain_name(const pugi::xml_node& n, const char* name, wide_text<N>& field) {
    const pugi::xml_attribute a = n.attribute(name);
    if (!a) return;
    const QString v = to_text(a);
    if (is_plain_file_name(v))
        field = v;
    else
        refuse_name(name, v);
}

// ---- Screen ----------------------------------------------------------------

void read_screen_attributes(const pugi::xml_node& s, screen_struct* screen) {
    control_card_struct& c = screen->play_list->card;
    take(s, "Screen_Name", c.controller_name, to_text);
    take(s, "Screen_Width", c.Screen_Width, to_s32);
    take(s, "Screen_Height", c.Screen_Height, to_s32);
    take(s, "Screen_Control", c.Screen_Control, to_text);
    take(s, "Screen_Mode", c.Screen_Mode, to_s32);
    take(s, "Screen_Net_Mode", c.Screen_Net_Mode, to_s32);
    take(s, "Screen_IP", c.Screen_IP, to_text);
    take(s, "Screen_dhcp", c.Screen_dhcp, to_s32);
    take(s, "Screen_Stitic_IP", c.Screen_Stitic_IP, to_text);
    take(s, "Screen_Stitic_GW", c.Screen_Stitic_GW, to_text);
    take(s, "Screen_Stitic_NM", c.Screen_Stitic_NM, to_text);
    take(s, "Screen_Stitic_Port", c.Screen_Stitic_Port, to_s32);
    take(s, "Screen_Server_Used", c.Screen_Server_Used, to_s32);
    take(s, "Screen_Server_Mode", c.Screen_Server_Mode, to_s32);
    take(s, "Screen_Server_IP", c.Screen_Server_IP, to_text);
    take(s, "Screen_Server_Domain", c.Screen_Server_Domain, to_text);
    take(s, "Screen_Server_Port", c.Screen_Server_Port, to_s32);
    take(s, "Screen_Server_Name", c.Screen_Server_Name, to_text);
    take(s, "Screen_Server_Password", c.Screen_Server_Password, to_text);
    take(s, "Screen_Server_Beattim", c.Screen_Server_Beattim, to_s32);
    take(s, "Screen_Server", c.Screen_Server_IP, to_text);  // older name of the address
    if (const pugi::xml_attribute a = s.attribute("Screen_Type")) {
        // The module type also names the scan configuration file.
        const QString v = to_text(a);
        if (is_plain_file_name(v))
            c.Screen_Type = v;
        else
            refuse_name("Screen_Type", v);
    }
    take(s, "Screen_Com", c.Screen_Com, to_text);
    take(s, "Screen_ComB", c.Screen_ComB, to_text);
    take(s, "Screen_Color", c.Screen_Color, to_s8);
    take(s, "Screen_Oe", c.Screen_Oe, to_s8);
    take(s, "Screen_Da", c.Screen_Da, to_s8);
    take(s, "Screen_W_Max", screen->max_regions, to_s32);
    take(s, "Screen_P_Max", screen->max_programs, to_s32);
    take(s, "Screen_B_Mode", c.Screen_B_Mode, to_s8);
    static const char* const kB[4] = {"Screen_B_1", "Screen_B_2", "Screen_B_3", "Screen_B_4"};
    for (int k = 0; k < 4; ++k) {
        if (const pugi::xml_attribute a = s.attribute(kB[k])) {
            const u32 v = to_u32(a);
            for (int i = 0; i < 4; ++i) c.brightness[4 * k + i] = u8(v >> (8 * i));
        }
    }
    if (const pugi::xml_attribute a = s.attribute("Screen_Timer_Global")) {
        const u32 v = to_u32(a);
        c.timer_switch_on = (v >> 24) != 0 ? 1 : 0;
        c.timer_slots[0].marker = u16((v >> 16) & 0xFF);
        c.timer_slots[1].marker = u16((v >> 8) & 0xFF);
        c.timer_slots[2].marker = u16(v & 0xFF);
    }
    static const char* const kT[3] = {"Screen_Timer_1", "Screen_Timer_2", "Screen_Timer_3"};
    for (int k = 0; k < 3; ++k) {
        if (const pugi::xml_attribute a = s.attribute(kT[k])) {
            const u32 v = to_u32(a);
            c.timer_slots[k].on_minute = u16(v >> 16);
            c.timer_slots[k].off_minute = u16(v & 0xFFFF);
        }
    }
}

// ---- Program ---------------------------------------------------------------

// Dates and times are read leniently: text that is no number counts as 0, and
// a date of 0 becomes 2013-12-10.
u32 lenient_number(const pugi::xml_attribute& a) {
    const auto v = parse_decimal(a.value());
    if (!v || *v < -2147483648LL || *v > 4294967295LL) return 0;
    return u32(*v);
}

void read_date(const pugi::xml_node& p, const char* name, date_fields& d) {
    const pugi::xml_attribute a = p.attribute(name);
    if (!a) return;
    u32 v = lenient_number(a);
    if (v == 0) v = 131927050;
    unpack_three_bytes(v, &d.year, &d.month, &d.day);
}

void read_time(const pugi::xml_node& p, const char* name, time_fields& t) {
    const pugi::xml_attribute a = p.attribute(name);
    if (!a) return;
    unpack_three_bytes(lenient_number(a), &t.hour, &t.minute, &t.second);
}

void read_program_attributes(const pugi::xml_node& p, program_struct* prg, screen_struct* screen) {
    const QString name = to_text(need(p, "Program_Name"));
    WorkspaceCommands* ws = services().workspace;
    if (ws && ws->tree_has_selection()) {
        ws->set_selected_node_text(name);
        prg->Program_Name = ws->selected_node_text();
    } else {
        prg->Program_Name = name;
    }
    if (!take(p, "Play_Mode", prg->Play_Mode, to_u8)) prg->Play_Mode = 1;
    if (!take(p, "Play_Counts", prg->Play_Counts, to_u32)) prg->Play_Counts = 1;
    take(p, "Play_Time_Type", prg->Play_Time_Type, to_u16);
    read_date(p, "Play_Start_Date", prg->start_date);
    read_date(p, "Play_End_Date", prg->end_date);
    read_time(p, "Play_Start_Time", prg->start_time);
    read_time(p, "Play_End_Time", prg->end_time);
    take(p, "Play_Week", prg->Play_Week, to_u16);
    take(p, "TTS_Enable", prg->tts.TTS_Enable, to_bool);
    take(p, "TTS_Text", prg->tts.TTS_Text, to_text);
    take(p, "TTS_Play_Counts", prg->tts.TTS_Play_Counts, to_s32);
    take(p, "TTS_Restart", prg->tts.TTS_Restart, to_s8);

    const pugi::xml_attribute frame = p.attribute("Frame");
    if (!frame || to_s32(frame) != 1) return;
    prg->Frame = 1;
    if (!take(p, "Frame_Mode", prg->Frame_Mode, to_u8)) prg->Frame_Mode = 1;
    if (!take(p, "Frame_Color", prg->Frame_Color, to_u8)) prg->Frame_Color = 0;
    if (!take(p, "Frame_Style", prg->Frame_Style, to_u8)) prg->Frame_Style = 1;
    const pugi::xml_attribute speed = p.attribute("Frame_Speed");
    unpack4(speed ? to_u32(speed) : 0x07070707u, prg->Frame_Speed);
    const pugi::xml_attribute action = p.attribute("Frame_Action");
    unpack4(action ? to_u32(action) : 0x01010101u, prg->Frame_Action);
    const borders::Rebuilt r = borders::build_frame_pattern(
        prg->Frame_Mode, prg->Frame_Style, border_colour_code(screen, prg->Frame_Color), prg->frame_pattern);
    prg->Frame_Width = u8(r.width);
}

// ---- File children ---------------------------------------------------------

// Only a leading "..\" stands for the folder of the project being read.
QString resolve_file_name(const QString& name, const QString& project_path) {
    if (!name.startsWith(QLatin1String("..\\"))) return name;
    const int cut = std::max(project_path.lastIndexOf(QLatin1Char('/')), project_path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = project_path.left(cut + 1);
    QString rest = name.mid(3);
    // The stored names use backslashes; on a system whose folders end in '/'
    // the rest of the name follows suit.
    if (!folder.endsWith(QLatin1Char('\\'))) rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + rest;
}

void read_file_children(const pugi::xml_node& panel, screen_struct* screen, bool subtitle) {
    for_each_element(panel, [&](const pugi::xml_node& e) {
        const QString name = resolve_file_name(to_text(need(e, "Name")), screen->play_list->card.Prj_File);
        if (!add_file(screen, name)) return;
        window_struct* w = screen->play_list->current_program->current_region;
        file_struct* f = w->current_file;
        if (w->region_panel) w->region_panel->repaintPicture();
        f->current_page = 0;
        if (subtitle) {
            f->In_Action = to_s32(need(e, "In_Action"));
            f->In_Speed = to_s32(need(e, "In_Speed"));
            f->Stay = to_s32(need(e, "Stay"));
            f->Algin = to_s32(need(e, "Algin"));
            f->Rotate = to_s32(need(e, "Rotate"));
            take(e, "Enter_Stay", f->Enter_Stay, to_s32);
            take(e, "V_Align", f->V_Align, to_s32);
        } else {
            take(e, "In_Action", f->In_Action, to_s32);
            take(e, "In_Speed", f->In_Speed, to_s32);
            take(e, "Stay", f->Stay, to_s32);
            take(e, "V_Align", f->V_Align, to_s32);
        }
        draw_window_preview(w);
    });
}

// ---- Attribute children ----------------------------------------------------

template <std::size_t N> void take_wide(const pugi::xml_node& n, const char* name, wide_text<N>& field) {
    if (const pugi::xml_attribute a = n.attribute(name)) field = to_text(a);  // cut to the field
}

void take_font_and_template(const pugi::xml_node& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_wide(a, "Font_Name", w->Font_Name);
    take_wide(a, "Custom_Com", w->Custom_Com);
    take_wide(a, "Custom_Str", w->Custom_Str);
    take(a, "Show_Type", w->Show_Type, to_s8);
}

void take_diff(const pugi::xml_node& a, window_struct* w) {
    if (const pugi::xml_attribute d = a.attribute("Diff")) {
        const u32 v = to_u32(d);
        w->Diff.sign = u8(v >> 24);
        w->Diff.hours = u8(v >> 16);
        w->Diff.minutes = u8(v >> 8);
    }
}

void read_time_attributes(const pugi::xml_node& a, window_struct* w) {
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

void read_multifunction_attributes(const pugi::xml_node& a, window_struct* w) {
    take_font_and_template(a, w);
    // Written signed: a first byte of 128 or more gives a negative number.
    if (const pugi::xml_attribute s = a.attribute("Show")) {
        const u32 v = to_bits32(s);
        w->show_flags[0] = u8(v >> 24);
        w->show_flags[1] = u8(v >> 16);
        w->show_flags[2] = u8(v >> 8);
    }
}

QDate parse_regional_date(const QString& text) {
    const RegionalFormats& rf = regional_formats();
    QDate d = rf.locale.toDate(text, rf.short_date);
    if (!d.isValid()) d = QDate::fromString(text, Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(text, QStringLiteral("yyyy/M/d"));
    return d;
}

QTime parse_regional_time(const QString& text) {
    const RegionalFormats& rf = regional_formats();
    QTime t = rf.locale.toTime(text, rf.long_time);
    if (!t.isValid()) t = QTime::fromString(text, QStringLiteral("H:mm:ss"));
    return t;
}

void read_timer_attributes(const pugi::xml_node& a, window_struct* w) {
    take_font_and_template(a, w);
    take(a, "Show_Info", w->show_flags[0], to_s8);
    take(a, "Text_Color", w->colour_bytes[0], to_s8);
    take(a, "Time_Color", w->colour_bytes[1], to_s8);
    if (const pugi::xml_attribute d = a.attribute("Target_Date")) {
        const QDate date = parse_regional_date(to_text(d));
        if (date.isValid() && date.year() >= 1 && date.year() <= 9999) {
            w->target.year = u16(date.year());
            w->target.month = u16(date.month());
            w->target.day = u16(date.day());
        }
    }
    if (const pugi::xml_attribute t = a.attribute("Target_Time")) {
        const QTime time = parse_regional_time(to_text(t));
        if (time.isValid()) {
            w->target.hour = u16(time.hour());
            w->target.minute = u16(time.minute());
            w->target.second = u16(time.second());
        }
    }
}

// A sensor colour pair is written as first * 256 + second with both bytes
// taken signed; undo exactly that (bits above 15 are ignored).
void take_colour_pair(const pugi::xml_node& a, const char* name, u8& first, u8& second) {
    const pugi::xml_attribute at = a.attribute(name);
    if (!at) return;
    const u32 v = to_bits32(at);
    second = u8(v);
    first = u8((v - u32(i32(std::int8_t(second)))) >> 8);
}

void read_sensor_attributes(const pugi::xml_node& a, window_struct* w) {
    take_font_and_template(a, w);
    take(a, "Show_Temp", w->show_flags[0], to_s8);
    take(a, "Show_Humi", w->show_flags[1], to_s8);
    take(a, "Show_Noise", w->show_flags[2], to_s8);
    take_colour_pair(a, "Temp_Color", w->colour_bytes[0], w->colour_bytes[1]);
    take_colour_pair(a, "Humi_Color", w->colour_bytes[2], w->colour_bytes[3]);
    take_colour_pair(a, "Noise_Color", w->colour_bytes[4], w->colour_bytes[5]);
}

void read_dial_attributes(const pugi::xml_node& a, window_struct* w) {
    u8* d = w->dial_settings;
    auto group = [&](const char* name) -> u32 {
        const pugi::xml_attribute at = a.attribute(name);
        return at ? to_u32(at) : 0u;  // an absent group clears its bytes
    };
    const u32 c03 = group("C03");
    d[0] = u8(c03 >> 24), d[1] = u8(c03 >> 16), d[2] = u8(c03 >> 8), d[3] = u8(c03);
    const char* const names[4] = {"C46", "MT03", "MS03", "LW03"};
    for (int g = 0; g < 4; ++g) {
        const u32 v = group(names[g]);
        d[4 + 3 * g] = u8(v >> 16), d[5 + 3 * g] = u8(v >> 8), d[6 + 3 * g] = u8(v);
    }
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_wide(a, "Font_Name", w->Font_Name);
    take_wide(a, "Custom_Com", w->Custom_Com);
    take_wide(a, "Custom_Str", w->Custom_Str);
    take(a, "Text_Show", w->show_flags[0], to_s8);
    take(a, "Date_Show", w->show_flags[1], to_s8);
    take(a, "Week_Show", w->show_flags[2], to_s8);
    take(a, "Date_Style", w->style_bytes[1], to_s8);
    take(a, "Week_Style", w->style_bytes[2], to_s8);
    take(a, "Text_Color", w->colour_bytes[0], to_s8);
    take(a, "Date_Color", w->colour_bytes[1], to_s8);
    take(a, "Week_Color", w->colour_bytes[2], to_s8);
    take_diff(a, w);
}

void read_dyzk_attributes(const pugi::xml_node& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Win_Type", w->Show_Type, to_s8);
    take(a, "Align", w->Font_Para, to_u8);
    take(a, "Def_Action", w->Action, to_u8);
    take(a, "Def_Action_Speed", w->Def_Action_Speed, to_u8);
    take(a, "Def_Stay", w->Def_Stay, to_u16);
    take_wide(a, "Win_NO", w->Custom_Com);
    take_wide(a, "Def_Txt", w->Custom_Str);
}

void read_festival_attributes(const pugi::xml_node& a, window_struct* w) {
    take(a, "Action", w->Action, to_u8);
    take_wide(a, "Font_Name", w->Font_Name);
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Color", w->Font_Color, to_u8);
    take(a, "Text", w->Text, to_text);
}

void read_dydraw_attributes(const pugi::xml_node& a, window_struct* w) { take_wide(a, "Win_NO", w->Custom_Com); }

void read_weather_attributes(const pugi::xml_node& a, window_struct* w) {
    take(a, "Font_Size", w->Font_Size, to_u8);
    take(a, "Font_Para", w->Font_Para, to_u8);
    take_wide(a, "Font_Name", w->Font_Name);
    take_wide(a, "Custom_Com", w->Custom_Com);
    take_wide(a, "Custom_Str", w->Custom_Str);
    take(a, "Color", w->colour_bytes[0], to_s8);
    take(a, "Show_Type", w->Show_Type, to_s8);
    static const char* const kFlags[7] = {"Title_Show",      "Icon_Show",     "Temp_Show", "Weather_Show",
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

// ---- Panel -----------------------------------------------------------------

// The Attribute child's reader by region type; the file-list kinds have none.
using attribute_reader = void (*)(const pugi::xml_node&, window_struct*);
constexpr attribute_reader kAttributeReaders[11] = {
    nullptr,
    read_time_attributes,
    nullptr,
    read_dial_attributes,
    read_timer_attributes,
    read_sensor_attributes,
    read_dyzk_attributes,
    read_multifunction_attributes,
    read_festival_attributes,
    read_dydraw_attributes,
    read_weather_attributes,
};

bool add_region(screen_struct* screen, int type) {
    if (WorkspaceCommands* ws = services().workspace) return ws->add_region_ui(type);
    return add_window(screen, type);
}

void read_panel(const pugi::xml_node& p, screen_struct* screen) {
    const int letter = to_u8(need(p, "Panel_Type"));
    const int type = region_type_of_letter(letter);
    if (type < 0) {
        if (letter != 'F') log_message(LOG_BLUE, QStringLiteral("unknow"));
        return;
    }
    if (!add_region(screen, type)) return;
    program_struct* prg = screen->play_list->current_program;
    window_struct* w = prg ? prg->current_region : nullptr;
    if (!w) return;
    w->Panel_Name = to_text(need(p, "Panel_Name"));
    w->Panel_Left = to_s32(need(p, "Panel_Left"));
    w->Panel_Top = to_s32(need(p, "Panel_Top"));
    w->Panel_Height = to_s32(need(p, "Panel_Height"));
    w->Panel_Width = to_s32(need(p, "Panel_Width"));
    if (type == REGION_IMAGE_TEXT || type == REGION_SUBTITLE)
        read_file_children(p, screen, type == REGION_SUBTITLE);
    else
        kAttributeReaders[type](first_element(p), w);
    take(p, "Panel_Frame", w->Panel_Frame, to_u8);
    take(p, "Panel_Frame_Name", w->Panel_Frame_Name, to_text);
    take(p, "Panel_Frame_Mode", w->Panel_Frame_Mode, to_u8);
    take(p, "Panel_Frame_Color", w->Panel_Frame_Color, to_u8);
    take(p, "Panel_Frame_Style", w->Panel_Frame_Style, to_u8);
    if (const pugi::xml_attribute a = p.attribute("Panel_Frame_Action")) unpack4(to_u32(a), w->Panel_Frame_Action);
    if (const pugi::xml_attribute a = p.attribute("Panel_Frame_Speed")) unpack4(to_u32(a), w->Panel_Frame_Speed);
    if (w->Panel_Frame > 0) {
        const borders::Rebuilt r =
            borders::build_frame_pattern(w->Panel_Frame_Mode, w->Panel_Frame_Style,
                                         border_colour_code(screen, w->Panel_Frame_Color), w->frame_pattern);
        w->Panel_Frame_Style = u8(r.index);
    }
}

// ---- Program element with its Panels ---------------------------------------

void read_program(const pugi::xml_node& p, screen_struct* screen) {
    play_list_struct* list = screen->play_list;
    const i32 before = list->program_count;
    if (WorkspaceCommands* ws = services().workspace)
        ws->sbtn_programClick();
    else
        add_program(screen);
    // Refused by the program limit: nothing of this element may land in the
    // program that was current before.
    if (list->program_count == before || !list->current_program) return;
    read_program_attributes(p, list->current_program, screen);
    for_each_element(p, [&](const pugi::xml_node& panel) { read_panel(panel, screen); });
}

}  // namespace

void read_project_xml(screen_struct& target, const pugi::xml_node& root) {
    screen_struct* screen = &target;
    if (!screen->play_list) return;
    for_each_element(root, [&](const pugi::xml_node& s) {
        read_screen_attributes(s, screen);
        for_each_element(s, [&](const pugi::xml_node& p) { read_program(p, screen); });
    });
}
