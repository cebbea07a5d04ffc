/*
 * Gives new screens, play lists, programs and borders their starting values. init_screen allocates
 * the screen's play list and calls init_play_list, which fills the controller record and lets the
 * controller description replace some of those values. Server account values come from
 * new_screen_server_defaults, a changeable copy of the built-in ones that every later play list
 * reads.
 */
#include "screen_defaults.h"

#include "controller_description.h"
#include "effects_colours.h"

const server_defaults& builtin_server_defaults() {
    static const server_defaults d{QStringLiteral("relay.example.net"), QStringLiteral("qzwpv"),
                                   QStringLiteral("qzwpv")};
    return d;
}

server_defaults& new_screen_server_defaults() {
    // Copied from the built-in values on the first call. Changes made through the returned
    // reference reach every play list created afterwards.
    static server_defaults d = builtin_server_defaults();
    return d;
}

bool init_screen(screen_struct* screen) {
    screen->name = QStringLiteral(u"显示屏1");
    // The screen holds the play list it gets here; destroy_media_edt deletes it along with the
    // screen.
    screen->play_list = new play_list_struct();
    screen->max_programs = 12;
    screen->max_regions = 3;
    screen->max_files = 16;
    init_play_list(screen->play_list);
    return true;
}

bool init_play_list(play_list_struct* list) {
    list->first_program = nullptr;
    list->current_program = nullptr;
    // Index -1 goes with a count of 0 and no current program.
    list->current_program_index = -1;
    list->program_count = 0;

    control_card_struct& c = list->card;
    c.Screen_Mode = 0;
    c.Screen_IP = QStringLiteral("192.168.1.229");
    c.controller_id = 161;
    c.Screen_Control = QStringLiteral("KT-R5");
    c.Screen_Color = 2;

    c.Screen_dhcp = 0;
    c.Screen_Stitic_IP = QStringLiteral("192.168.1.229");
    c.Screen_Stitic_NM = QStringLiteral("255.255.255.0");
    c.Screen_Stitic_GW = QStringLiteral("192.168.1.1");
    c.Screen_Stitic_Port = 50612;

    const server_defaults& sd = new_screen_server_defaults();
    c.Screen_Server_Used = 0;
    c.Screen_Server_Mode = 0;
    c.Screen_Server_IP = QStringLiteral("192.168.1.1");
    c.Screen_Server_Domain = sd.domain;
    c.Screen_Server_Port = 50615;
    c.Screen_Server_Name = sd.name;
    c.Screen_Server_Password = sd.password;
    c.Screen_Server_Beattim = 60;

    c.timer_switch_on = 0;
    const u16 minutes[3][2] = {{60, 180}, {240, 360}, {600, 960}};
    for (int i = 0; i < 3; ++i) {
        c.timer_slots[i].marker = 0;
        c.timer_slots[i].on_minute = minutes[i][0];
        c.timer_slots[i].off_minute = minutes[i][1];
    }

    // Runs after the fixed values, so the controller description's defaults override them. The
    // brightness mode and size set below are not overridden.
    ledctl::apply_new_screen_defaults(ledctl::controller_description(), c);

    c.Screen_B_Mode = 0;
    c.brightness[0] = 16;
    c.Screen_Width = 512;
    c.Screen_Height = 32;
    list->next_program_number = 1;
    fill_tj_name();
    return true;
}

void init_program(program_struct* p, const QString& name, const QDate& today) {
    p->region_count = 0;
    p->current_region_index = -1;
    p->Program_Name = name;

    p->Frame = 0;
    p->Frame_Width = 0;
    init_border(p->Frame_Color, p->Frame_Mode, p->Frame_Style, p->Frame_Action, p->Frame_Speed, p->Frame_Name);
    // Every name counter starts at 1, so the first region of each type gets counter 1 in its name.
    for (i32& n : p->name_counters) n = 1;
    p->Play_Mode = 3;
    p->Play_Counts = 1;

    // The end date keeps month and day and only adds one to the year, as the
    // controller's schedule expects.
    p->start_date = {u16(today.year()), u16(today.month()), u16(today.day())};
    p->end_date = {u16(today.year() + 1), u16(today.month()), u16(today.day())};
    // The daily window covers the whole day, from 0:00:00 to 23:59:59.
    p->start_time = {0, 0, 0};
    p->end_time = {23, 59, 59};
    p->Play_Week = 255;
    p->Play_Time_Type = 0;
    p->tts.TTS_Enable = 0;
    p->tts.TTS_Text.clear();
    p->tts.TTS_Play_Counts = 1;
    p->tts.TTS_Restart = 0;
}

void init_border(u8& colour, u8& mode, u8& style, u8 (&action)[4], u8 (&speed)[4], QString& picture) {
    colour = 0;
    mode = 1;
    style = 0;
    // All four sides get the same action and speed.
    for (int i = 0; i < 4; ++i) {
        action[i] = 1;
        speed[i] = 0;
    }
    picture.clear();
}
