// Reading a project file into the current screen. Programs and regions are
// made through the main window's commands so that their tree nodes and canvas
// panels come with them.
#include "element_attributes.h"
#include "project_file.h"
#include "region_attributes.h"
#include "xml_values.h"

#include "model/Struct.h"
#include "model/borders/borders.h"
#include "model/region_layout.h"
#include "model/services.h"

#include <pugixml.hpp>

using namespace pf;

namespace {

// ---- Screen ----------------------------------------------------------------

constexpr attribute_table kScreenNames({
    "Screen_Name",
    "Screen_Width",
    "Screen_Height",
    "Screen_Control",
    "Screen_Mode",
    "Screen_Net_Mode",
    "Screen_IP",
    "Screen_dhcp",
    "Screen_Stitic_IP",
    "Screen_Stitic_GW",
    "Screen_Stitic_NM",
    "Screen_Stitic_Port",
    "Screen_Server_Used",
    "Screen_Server_Mode",
    "Screen_Server_IP",
    "Screen_Server_Domain",
    "Screen_Server_Port",
    "Screen_Server_Name",
    "Screen_Server_Password",
    "Screen_Server_Beattim",
    "Screen_Server",
    "Screen_Type",
    "Screen_Com",
    "Screen_ComB",
    "Screen_Color",
    "Screen_Oe",
    "Screen_Da",
    "Screen_W_Max",
    "Screen_P_Max",
    "Screen_B_Mode",
    "Screen_B_1",
    "Screen_B_2",
    "Screen_B_3",
    "Screen_B_4",
    "Screen_Timer_Global",
    "Screen_Timer_1",
    "Screen_Timer_2",
    "Screen_Timer_3",
});
using screen_attributes = element_attributes<kScreenNames>;

// Copies one Screen element onto the current play list's card and onto the screen's two limits.
// Each presence-checked read below leaves its field as the screen already had it when the
// attribute is missing. screen->play_list must be set; read_project_xml returns before any call
// here when it is null.
void read_screen_attributes(const pugi::xml_node& node, screen_struct* screen) {
    const screen_attributes s(node);
    control_card_struct& c = screen->play_list->card;
    take_text(s, "Screen_Name", c.controller_name);
    take(s, "Screen_Width", c.Screen_Width, to_s32);
    take(s, "Screen_Height", c.Screen_Height, to_s32);
    take_text(s, "Screen_Control", c.Screen_Control);
    take(s, "Screen_Mode", c.Screen_Mode, to_s32);
    take(s, "Screen_Net_Mode", c.Screen_Net_Mode, to_s32);
    take_text(s, "Screen_IP", c.Screen_IP);
    take(s, "Screen_dhcp", c.Screen_dhcp, to_s32);
    take_text(s, "Screen_Stitic_IP", c.Screen_Stitic_IP);
    take_text(s, "Screen_Stitic_GW", c.Screen_Stitic_GW);
    take_text(s, "Screen_Stitic_NM", c.Screen_Stitic_NM);
    take(s, "Screen_Stitic_Port", c.Screen_Stitic_Port, to_s32);
    take(s, "Screen_Server_Used", c.Screen_Server_Used, to_s32);
    take(s, "Screen_Server_Mode", c.Screen_Server_Mode, to_s32);
    take_text(s, "Screen_Server_IP", c.Screen_Server_IP);
    take_text(s, "Screen_Server_Domain", c.Screen_Server_Domain);
    take(s, "Screen_Server_Port", c.Screen_Server_Port, to_s32);
    take_text(s, "Screen_Server_Name", c.Screen_Server_Name);
    take_text(s, "Screen_Server_Password", c.Screen_Server_Password);
    take(s, "Screen_Server_Beattim", c.Screen_Server_Beattim, to_s32);
    // Read after Screen_Server_IP, so a file carrying both attributes ends with this one's value
    // in the address field.
    take_text(s, "Screen_Server", c.Screen_Server_IP);  // older name of the address
    // The module type also names the scan configuration file.
    take_plain_name(s, "Screen_Type", c.Screen_Type);
    take_text(s, "Screen_Com", c.Screen_Com);
    take_text(s, "Screen_ComB", c.Screen_ComB);
    take(s, "Screen_Color", c.Screen_Color, to_s8);
    take(s, "Screen_Oe", c.Screen_Oe, to_s8);
    take(s, "Screen_Da", c.Screen_Da, to_s8);
    // The region and program limits go to the screen itself rather than to the card; the writer
    // takes them back from the same place.
    take(s, "Screen_W_Max", screen->max_regions, to_s32);
    take(s, "Screen_P_Max", screen->max_programs, to_s32);
    take(s, "Screen_B_Mode", c.Screen_B_Mode, to_s8);
    static constexpr screen_attributes::key kB[4] = {"Screen_B_1", "Screen_B_2", "Screen_B_3", "Screen_B_4"};
    // Each of the four attributes carries four brightness bytes, lowest byte first: Screen_B_2 =
    // 0x04030201 gives brightness[4..7] = 1, 2, 3, 4. An absent attribute leaves its four bytes
    // untouched.
    for (int k = 0; k < 4; ++k) {
        if (const attribute_text a = s[kB[k]]) {
            const u32 v = to_u32(a);
            for (int i = 0; i < 4; ++i) c.brightness[4 * k + i] = u8(v >> (8 * i));
        }
    }
    // Any non-zero top byte turns the timer switch on, and the three lower bytes are the markers
    // of slots 0, 1 and 2: 0x01020304 gives switch 1 and markers 2, 3 and 4.
    if (const attribute_text a = s["Screen_Timer_Global"]) {
        const u32 v = to_u32(a);
        c.timer_switch_on = (v >> 24) != 0 ? 1 : 0;
        c.timer_slots[0].marker = u16((v >> 16) & 0xFF);
        c.timer_slots[1].marker = u16((v >> 8) & 0xFF);
        c.timer_slots[2].marker = u16(v & 0xFF);
    }
    static constexpr screen_attributes::key kT[3] = {"Screen_Timer_1", "Screen_Timer_2", "Screen_Timer_3"};
    // Each timer keeps its on minute in the high 16 bits and its off minute in the low 16:
    // 31458300 is 480 << 16 | 1020, so the timer is on at minute 480 and off at minute 1020.
    for (int k = 0; k < 3; ++k) {
        if (const attribute_text a = s[kT[k]]) {
            const u32 v = to_u32(a);
            c.timer_slots[k].on_minute = u16(v >> 16);
            c.timer_slots[k].off_minute = u16(v & 0xFFFF);
        }
    }
}

// ---- Program ---------------------------------------------------------------

// Dates and times are read leniently: text that is no number counts as 0, and
// a date of 0 becomes 2013-12-10. A number, though, must fit the attribute's
// 32 unsigned bits, as every other number must fit its kind: one that does
// not is refused with the attribute and its range, never taken as 0.
u32 lenient_number(const attribute_text& a) { return is_decimal_text(a.value()) ? to_u32(a) : 0; }

constexpr attribute_table kProgramNames({
    "Program_Name",  "Play_Mode",       "Play_Counts",   "Play_Time_Type", "Play_Start_Date",
    "Play_End_Date", "Play_Start_Time", "Play_End_Time", "Play_Week",      "TTS_Enable",
    "TTS_Text",      "TTS_Play_Counts", "TTS_Restart",   "Frame",          "Frame_Width",
    "Frame_Mode",    "Frame_Color",     "Frame_Style",   "Frame_Speed",    "Frame_Action",
});
using program_attributes = element_attributes<kProgramNames>;

// An absent attribute leaves the date as it was. A present one that is no number, or is 0, takes
// the fixed default before being split into year, month and day.
void read_date(const program_attributes& p, program_attributes::key name, date_fields& d) {
    const attribute_text a = p[name];
    if (!a) return;
    u32 v = lenient_number(a);
    if (v == 0) v = 131927050;
    unpack_three_bytes(v, &d.year, &d.month, &d.day);
}

// Unlike read_date there is no default here: text that is no number, or a 0, unpacks hour, minute
// and second from 0.
void read_time(const program_attributes& p, program_attributes::key name, time_fields& t) {
    const attribute_text a = p[name];
    if (!a) return;
    unpack_three_bytes(lenient_number(a), &t.hour, &t.minute, &t.second);
}

// Program_Name must be present. Every other attribute is optional and either keeps the new
// program's value or gets a default set below. screen is used only to give border_colour_code the
// frame colour.
void read_program_attributes(const pugi::xml_node& node, program_struct* prg, screen_struct* screen) {
    const program_attributes p(node);
    const attribute_text name = p.need("Program_Name");
    WorkspaceCommands* ws = services().workspace;
    // With a workspace, the selected tree node is given the saved name and the program takes the
    // name back from the node, so both hold the same text. Without a workspace, the name goes
    // straight into the program.
    if (ws && ws->tree_has_selection()) {
        ws->set_selected_node_text(to_text(name));
        prg->Program_Name = ws->selected_node_text();
    } else {
        assign_text(prg->Program_Name, name);
    }
    // When take reports no value, Play_Mode and Play_Counts fall back to 1 instead of keeping the
    // new program's values.
    if (!take(p, "Play_Mode", prg->Play_Mode, to_u8)) prg->Play_Mode = 1;
    if (!take(p, "Play_Counts", prg->Play_Counts, to_u32)) prg->Play_Counts = 1;
    take(p, "Play_Time_Type", prg->Play_Time_Type, to_u16);
    read_date(p, "Play_Start_Date", prg->start_date);
    read_date(p, "Play_End_Date", prg->end_date);
    read_time(p, "Play_Start_Time", prg->start_time);
    read_time(p, "Play_End_Time", prg->end_time);
    take(p, "Play_Week", prg->Play_Week, to_u16);
    take(p, "TTS_Enable", prg->tts.TTS_Enable, to_bool);
    take_text(p, "TTS_Text", prg->tts.TTS_Text);
    take(p, "TTS_Play_Counts", prg->tts.TTS_Play_Counts, to_s32);
    take(p, "TTS_Restart", prg->tts.TTS_Restart, to_s8);

    const attribute_text frame = p["Frame"];
    // A missing Frame, or any value other than 1, stops here: Frame and every frame field below
    // keep the new program's values.
    if (!frame || to_s32(frame) != 1) return;
    prg->Frame = 1;
    // The width comes from the border's table below; the value written
    // still has to be a border's width.
    if (const attribute_text width = p["Frame_Width"]) to_u8_at_most(width, borders::kRows);
    // When the attribute is missing, mode and style default to 1 and colour to 0.
    if (!take(p, "Frame_Mode", prg->Frame_Mode, to_u8)) prg->Frame_Mode = 1;
    if (!take(p, "Frame_Color", prg->Frame_Color, to_u8)) prg->Frame_Color = 0;
    if (!take(p, "Frame_Style", prg->Frame_Style, to_u8)) prg->Frame_Style = 1;
    const attribute_text speed = p["Frame_Speed"];
    // A missing speed or action falls back to a packed value of four equal bytes, which unpack4
    // then splits into the four-entry array.
    unpack4(speed ? to_u32(speed) : 0x07070707u, prg->Frame_Speed);
    const attribute_text action = p["Frame_Action"];
    unpack4(action ? to_u32(action) : 0x01010101u, prg->Frame_Action);
    // The pattern is rebuilt from mode, style and the colour code the screen gives Frame_Color.
    // The stored width is the one the rebuilt border reports, not the Frame_Width attribute.
    const borders::Rebuilt r = borders::build_frame_pattern(
        prg->Frame_Mode, prg->Frame_Style, border_colour_code(screen, prg->Frame_Color), prg->frame_pattern);
    prg->Frame_Width = u8(r.width);
}

// ---- File children ---------------------------------------------------------

// Only a leading "..\" stands for the folder of the project being read.
QString resolve_file_name(const QString& name, const QString& project_path) {
    // A name without the leading "..\" is returned as written. With project path "D:/shows/a.prj"
    // and name "..\img\x.png": cut is 8, folder is "D:/shows/", and rest "img\x.png" becomes
    // "img/x.png", giving "D:/shows/img/x.png". With "D:\shows\a.prj" the backslashes stay. A path
    // with no separator gives cut -1 and an empty folder.
    if (!name.startsWith(QLatin1String("..\\"))) return name;
    const int cut = std::max(project_path.lastIndexOf(QLatin1Char('/')), project_path.lastIndexOf(QLatin1Char('\\')));
    const QString folder = project_path.left(cut + 1);
    QString rest = name.mid(3);
    // The stored names use backslashes; on a system whose folders end in '/'
    // the rest of the name follows suit.
    if (!folder.endsWith(QLatin1Char('\\'))) rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return folder + rest;
}

constexpr attribute_table kFileNames({
    "Name",
    "In_Action",
    "In_Speed",
    "Stay",
    "Algin",
    "Rotate",
    "Enter_Stay",
    "V_Align",
});
using file_attributes = element_attributes<kFileNames>;

// Each child element of the panel is one content file, added to the current region in document
// order. Subtitle regions demand five of their attributes; image/text regions take all of theirs
// as optional.
void read_file_children(const pugi::xml_node& panel, screen_struct* screen, bool subtitle) {
    for_each_element(panel, [&](const pugi::xml_node& node) {
        const file_attributes e(node);
        // The name is resolved against the project path that read_project_document stored on the
        // card before the reading began.
        const QString name = resolve_file_name(to_text(e.need("Name")), screen->play_list->card.Prj_File);
        // A file that add_file refuses is skipped on its own; returning from the lambda moves on
        // to the next child.
        if (!add_file(screen, name)) return;
        // The code takes the region's current file to be the one add_file just added.
        window_struct* w = screen->play_list->current_program->current_region;
        file_struct* f = w->current_file;
        // Only a region that has a canvas panel is repainted.
        if (w->region_panel) w->region_panel->repaintPicture();
        // The added file starts at its first page.
        f->current_page = 0;
        if (subtitle) {
            f->In_Action = to_s32(e.need("In_Action"));
            f->In_Speed = to_s32(e.need("In_Speed"));
            f->Stay = to_s32(e.need("Stay"));
            f->Algin = to_s32(e.need("Algin"));
            f->Rotate = to_s32(e.need("Rotate"));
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

// ---- Panel -----------------------------------------------------------------

bool add_region(screen_struct* screen, int type, bool named) {
    // With a workspace, the region is made by its UI command, so its tree node and canvas panel
    // come with it, and named is unused. Without a workspace, the model adds the window directly.
    if (WorkspaceCommands* ws = services().workspace) return ws->add_region_ui(type);
    return add_window(screen, type, named);
}

constexpr attribute_table kPanelNames({
    "Panel_Type",
    "Panel_Name",
    "Panel_Left",
    "Panel_Top",
    "Panel_Height",
    "Panel_Width",
    "Panel_Frame",
    "Panel_Frame_Name",
    "Panel_Frame_Mode",
    "Panel_Frame_Color",
    "Panel_Frame_Style",
    "Panel_Frame_Action",
    "Panel_Frame_Speed",
});

// Reads one Panel element into a new region of the current program. A positive regions_per_program
// bounds the regions a program takes: with a bound of 8 and a program already holding 8, the panel
// is skipped before any attribute is read. A bound of 0 means no bound.
void read_panel(const pugi::xml_node& node, screen_struct* screen, int regions_per_program) {
    // The windows' bound, refused there with their own message.
    if (const program_struct* prg = screen->play_list->current_program;
        regions_per_program > 0 && prg && prg->region_count >= regions_per_program)
        return;
    const element_attributes<kPanelNames> p(node);
    // The type letter is mapped to a region type. A letter with no type skips the panel and is
    // logged, unless it is 'F'.
    const int letter = to_u8(p.need("Panel_Type"));
    const int type = region_type_of_letter(letter);
    if (type < 0) {
        if (letter != 'F') log_message(LOG_BLUE, QStringLiteral("unknow"));
        return;
    }
    // Only the presence of Panel_Name is passed as the named flag; its value is demanded once the
    // region exists.
    if (!add_region(screen, type, bool(p["Panel_Name"]))) return;
    program_struct* prg = screen->play_list->current_program;
    // After a successful add, the new region is taken to be the current program's current region.
    // When there is no program or no region, the panel is dropped.
    window_struct* w = prg ? prg->current_region : nullptr;
    if (!w) return;
    assign_text(w->Panel_Name, p.need("Panel_Name"));
    // The new region's node is the selected one and still carries the name
    // the region was made with; it shows the name that was saved.
    if (WorkspaceCommands* ws = services().workspace; ws && ws->tree_has_selection())
        ws->set_selected_node_text(w->Panel_Name.str());
    // All four geometry attributes are required.
    w->Panel_Left = to_s32(p.need("Panel_Left"));
    w->Panel_Top = to_s32(p.need("Panel_Top"));
    w->Panel_Height = to_s32(p.need("Panel_Height"));
    w->Panel_Width = to_s32(p.need("Panel_Width"));
    // File-list regions read their File children. Every other type reads its settings from the
    // panel's first child element.
    if (type == REGION_IMAGE_TEXT || type == REGION_SUBTITLE)
        read_file_children(node, screen, type == REGION_SUBTITLE);
    else
        read_region_attributes(first_element(node), w, type);
    // Panel_Frame is the border width, capped at borders::kRows. When it is absent, the region
    // keeps its own width, and no pattern is rebuilt below while that width is 0.
    if (const attribute_text width = p["Panel_Frame"]) w->Panel_Frame = to_u8_at_most(width, borders::kRows);
    take_text(p, "Panel_Frame_Name", w->Panel_Frame_Name);
    take(p, "Panel_Frame_Mode", w->Panel_Frame_Mode, to_u8);
    take(p, "Panel_Frame_Color", w->Panel_Frame_Color, to_u8);
    take(p, "Panel_Frame_Style", w->Panel_Frame_Style, to_u8);
    if (const attribute_text a = p["Panel_Frame_Action"]) unpack4(to_u32(a), w->Panel_Frame_Action);
    if (const attribute_text a = p["Panel_Frame_Speed"]) unpack4(to_u32(a), w->Panel_Frame_Speed);
    if (w->Panel_Frame > 0) {
        const borders::Rebuilt r =
            borders::build_frame_pattern(w->Panel_Frame_Mode, w->Panel_Frame_Style,
                                         border_colour_code(screen, w->Panel_Frame_Color), w->frame_pattern);
        // A program's frame keeps the rebuilt width, but a region keeps the index the rebuild
        // reports, stored as its style.
        w->Panel_Frame_Style = u8(r.index);
    }
}

// ---- Program element with its Panels ---------------------------------------

void read_program(const pugi::xml_node& p, screen_struct* screen, int regions_per_program) {
    // Comparing the program count before and after the add tells whether the add made a program.
    play_list_struct* list = screen->play_list;
    const i32 before = list->program_count;
    // The workspace button makes the program together with its tree node; without a workspace, the
    // model adds it directly.
    if (WorkspaceCommands* ws = services().workspace)
        ws->sbtn_programClick();
    else
        add_program(screen);
    // Refused by the program limit: nothing of this element may land in the
    // program that was current before.
    if (list->program_count == before || !list->current_program) return;
    // The new program is taken to be the one that is current after the add.
    program_struct* program = list->current_program;
    read_program_attributes(p, program, screen);
    // Panels are read in order, so the region bound is reached by this program's earlier panels.
    for_each_element(p, [&](const pugi::xml_node& panel) { read_panel(panel, screen, regions_per_program); });
    // Regions past the program's content area (its border over the screen's
    // edges) lie inside it as the canvas shows them and the play files take
    // them: every reading makes the same, so an open that only looked holds
    // no edit.
    fit_program_regions(*program, program_area(program, list->card));
}

}  // namespace

// Every child of the root is read as a Screen over the same target, and each Screen's children as
// Programs. With two Screen elements, the second one's attributes overwrite the first's and its
// programs are added after the first one's. Without a play list, nothing is read.
void read_project_xml(screen_struct& target, const pugi::xml_node& root, int regions_per_program) {
    screen_struct* screen = &target;
    if (!screen->play_list) return;
    for_each_element(root, [&](const pugi::xml_node& s) {
        read_screen_attributes(s, screen);
        for_each_element(s, [&](const pugi::xml_node& p) { read_program(p, screen, regions_per_program); });
    });
}
