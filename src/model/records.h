#pragma once
// The records of the project model: one root, its screens, each screen's
// program list with the controller record, the programs, their regions and the
// content files of image/text and subtitle regions. Plain records in circular
// doubly linked lists, owned by the root and linked or unlinked only by the
// list operations (list_ops.h); everything else reads and writes the fields in
// place.
#include "text_fields.h"

// Region type codes.
enum region_type : i32 {
    REGION_IMAGE_TEXT = 0,
    REGION_TIME = 1,
    REGION_SUBTITLE = 2,
    REGION_DIAL = 3,
    REGION_TIMER = 4,
    REGION_SENSOR = 5,
    REGION_DYNAMIC_FONT = 6,
    REGION_MULTIFUNCTION = 7,
    REGION_FESTIVAL = 8,
    REGION_DYNAMIC_DRAWING = 9,
    REGION_WEATHER = 10,
};

// Slots of program_struct::name_counters, from 0: the first six follow the
// type codes, the rest do not.
enum name_counter_slot : int {
    COUNTER_IMAGE_TEXT,
    COUNTER_TIME,
    COUNTER_SUBTITLE,
    COUNTER_DIAL,
    COUNTER_TIMER,
    COUNTER_SENSOR,
    COUNTER_MULTIFUNCTION,
    COUNTER_FESTIVAL,
    COUNTER_DYNAMIC_FONT,
    COUNTER_DYNAMIC_DRAWING,
    COUNTER_WEATHER
};

class QImage;

struct screen_struct;
struct play_list_struct;
struct program_struct;
struct window_struct;
struct file_struct;

// The canvas panel that shows a region; the workspace implements it. The model
// only switches it out of design mode and hides it (which frees it for the
// next region); the project reader asks for a repaint of its picture.
class RegionPanel {
public:
    virtual ~RegionPanel() = default;
    virtual void setDesignMode(bool on) = 0;
    virtual void hide() = 0;
    virtual void repaintPicture() {}
    // The 24-bit picture the panel shows (null when it has none); the
    // preview is drawn into it, then repaintPicture() shows it.
    virtual QImage* picture() { return nullptr; }
};

// Timer-switch slot as sent to the controller: 16 bytes, numbers little-endian.
struct timer_switch_slot {
    u16 marker = 0;     // 85 = slot in use
    u16 on_minute = 0;  // minute of the day
    u16 off_minute = 0;
    u16 check_word = 0;   // marker ^ on_minute ^ off_minute, written when sent
    u8 reserved[8] = {};  // travel with the slot, nothing sets them
};
static_assert(sizeof(timer_switch_slot) == 16);

constexpr u16 TIMER_SLOT_IN_USE = 85;

struct control_card_struct {
    QString controller_name;  // project attribute Screen_Name
    i32 Screen_Mode = 0;      // 0 serial, 1 network (2 GPRS, 3 USB disk)
    i32 controller_id = 0;
    QString Screen_Control;
    i32 com_port_number = 0;
    i32 Screen_Net_Mode = 0;  // 0 direct cable (direct_ip), 1 fixed address (Screen_IP)
    QString Screen_Com;
    QString Screen_IP;
    QString direct_ip;
    QString Screen_Stitic_IP;
    QString Screen_Stitic_GW;
    QString Screen_Stitic_NM;
    i32 Screen_Server_Used = 0;
    QString Screen_Server_IP;
    QString Screen_Server_Domain;
    QString Screen_Server_Name;
    QString Screen_Server_Password;
    i32 Screen_Server_Mode = 0;  // 0 by address, 1 by domain name
    i32 Screen_Server_Port = 0;
    i32 Screen_dhcp = 0;
    i32 Screen_Stitic_Port = 0;
    i32 Screen_Server_Beattim = 0;
    QString Screen_ComB;
    QString Prj_File;
    QString Screen_Type;
    i32 max_width_table[3][65] = {};   // [colour mode][height step]
    i32 max_height_table[3][65] = {};  // step * 16 where the width is nonzero
    u8 timer_switch_on = 0;
    timer_switch_slot timer_slots[3];
    i32 Screen_Width = 0;
    i32 Screen_Height = 0;
    u8 colour_mode_count = 2;  // colour modes the controller type offers; not saved
    u8 Screen_Color = 0;       // 0 single, 1 two-colour, 2 full colour
    u8 Screen_Da = 2;
    u8 Screen_Oe = 2;
    u8 Screen_B_Mode = 0;
    u8 brightness[16] = {};  // Screen_B_1..Screen_B_4, four bytes each

    // Names other parts of the system use for the same fields.
    QString& Screen_Name() { return controller_name; }
    const QString& Screen_Name() const { return controller_name; }
    QString& direct_link_address() { return direct_ip; }
    const QString& direct_link_address() const { return direct_ip; }
};

struct play_list_struct {
    program_struct* first_program = nullptr;
    program_struct* current_program = nullptr;
    i32 current_program_index = -1;
    i32 program_count = 0;
    i32 next_program_number = 1;
    control_card_struct card;  // the controller record
};

struct screen_struct {
    wide_text<200> name;
    i32 max_programs = 0;
    i32 max_regions = 0;
    i32 max_files = 0;
    play_list_struct* play_list = nullptr;  // owned
    screen_struct* prev = nullptr;
    screen_struct* next = nullptr;
};

struct media_edt_struct {
    i32 screen_count = 0;
    i32 current_screen_index = 0;
    screen_struct* first_screen = nullptr;
    screen_struct* current_screen = nullptr;
};

struct tts_struct {
    u8 TTS_Enable = 0;
    QString TTS_Text;
    i32 TTS_Play_Counts = 1;
    u8 TTS_Restart = 0;
};

struct date_fields {
    u16 year = 0, month = 0, day = 0;
};
struct time_fields {
    u16 hour = 0, minute = 0, second = 0;
};

struct program_struct {
    window_struct* first_region = nullptr;
    window_struct* current_region = nullptr;
    program_struct* prev = nullptr;
    program_struct* next = nullptr;
    play_list_struct* owner = nullptr;
    u8 Play_Mode = 3;  // 1 by count, 2 by time, 3 always
    i32 Play_Counts = 1;
    u8 Frame = 0;
    u8 Frame_Width = 0;
    u8 Frame_Color = 0;  // position in screen_palette
    u8 Frame_Mode = 1;   // 1 single-colour, 2 multi-colour
    u8 Frame_Style = 0;
    u8 Frame_Action[4] = {};
    u8 Frame_Speed[4] = {};
    u32 frame_pattern[8][64] = {};
    QString Frame_Name;
    tts_struct tts;
    date_fields start_date;  // Play_Start_Date
    date_fields end_date;    // Play_End_Date
    time_fields start_time;  // Play_Start_Time
    time_fields end_time;    // Play_End_Time
    u16 Play_Week = 255;
    u16 Play_Time_Type = 0;  // 1 date range, 2 time range, 4 day mask
    wide_text<200> Program_Name;
    i32 current_region_index = -1;
    i32 region_count = 0;
    i32 name_counters[11] = {};  // indexed by name_counter_slot
};

// One region. The type-dependent fields of all variants are plain members (the
// festival and text-like variants share Font_Size, Font_Para, Action and
// Font_Name); a region uses those of its type.
struct window_struct {
    window_struct* prev = nullptr;
    window_struct* next = nullptr;
    program_struct* owner = nullptr;
    wide_text<200> Panel_Name;
    i32 type = 0;
    i32 Panel_Top = 0, Panel_Left = 0, Panel_Width = 0, Panel_Height = 0;
    struct rect_fields {
        i32 top = 0, left = 0, width = 0, height = 0;
    } content_rect;       // written by the play-file writer
    i32 total_pages = 0;  // written by the page and subtitle item writers
    u8 Panel_Frame = 0;   // border width 0..8, 0 none
    u8 Panel_Frame_Color = 0;
    u8 Panel_Frame_Mode = 1;
    u8 Panel_Frame_Style = 0;
    u8 Panel_Frame_Action[4] = {};
    u8 Panel_Frame_Speed[4] = {};
    u32 frame_pattern[8][64] = {};
    QString Panel_Frame_Name;
    RegionPanel* region_panel = nullptr;  // not owned

    // File list: image/text (0) and subtitle (2).
    file_struct* first_file = nullptr;
    file_struct* current_file = nullptr;
    i32 current_file_index = -1;
    i32 file_count = 0;

    // Festival (8) and text-like (1, 3, 4, 5, 6, 7, 9, 10).
    u8 text_rotation = 0;  // 0 upright, 1 270, 2 180, 3 90 degrees
    u8 Font_Size = 12;
    u8 Font_Para = 0;   // 0x80 left, 0x40 centre, 0x20 right; dynamic font: Align
    u8 Action = 0;      // bit 7 moving, bits 0..3 speed; dynamic font: Def_Action
    u8 Font_Color = 0;  // festival
    i32 festival_selection = 0;
    u8 Def_Action_Speed = 0;
    u16 Def_Stay = 0;
    wide_text<32> Font_Name;
    QString Text;                // festival list, one entry per line
    long_text<4096> Custom_Com;  // template; dynamic font / drawing: Win_NO
    long_text<1024> Custom_Str;  // glyph list; dynamic font: Def_Txt
    u8 Show_Type = 0;            // dynamic font: Win_Type
    // time: Date_Show, Week_Show, Time_Show; dial: Text_Show, Date_Show,
    // Week_Show; timer: Show_Info; sensor: Show_Temp, Show_Humi, Show_Noise;
    // multi-function: the three bytes of Show; weather: Title_Show,
    // Icon_Show, Temp_Show, Weather_Show, Wind_Force_Show, Humidity_Show,
    // UVI_Show.
    u8 show_flags[7] = {};
    u8 Show_Day1 = 0, Show_Day2 = 0, Show_Day3 = 0;
    // time: Date_Color, Week_Color, Time_Color; dial: Text_Color,
    // Date_Color, Week_Color; timer: Text_Color, Time_Color; sensor: two
    // each for Temp_Color, Humi_Color, Noise_Color; weather: Color.
    u8 colour_bytes[6] = {};
    // time, multi-function: Date_Style, Week_Style, Time_Style; dial:
    // Date_Style in [1], Week_Style in [2]; weather: [0] is Icon_Size.
    u8 style_bytes[3] = {};
    struct diff_fields {
        u8 sign = 0, hours = 0, minutes = 0;
    } Diff;
    struct target_fields {
        u16 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    } target;  // Target_Date, Target_Time
    wide_text<16> Province, City, County;
    u8 dial_settings[16] = {};

    // Dynamic font and dynamic drawing names of the shared fields.
    u8& Align() { return Font_Para; }
    u8& Def_Action() { return Action; }
    u8& Win_Type() { return Show_Type; }
    long_text<4096>& Win_NO() { return Custom_Com; }
    long_text<1024>& Def_Txt() { return Custom_Str; }
    i32& selected_festival() { return festival_selection; }
    u8& Icon_Size() { return style_bytes[0]; }
};

struct file_struct {
    file_struct* prev = nullptr;
    file_struct* next = nullptr;
    narrow_path<200> path;
    i32 In_Action = 0;
    i32 Algin = 1;
    i32 In_Speed = 1;
    i32 Rotate = 0;
    i32 Stay = 5;
    i32 page_count = 0;
    i32 current_page = 0;
    i32 Enter_Stay = 0;
    i32 V_Align = 0;
};

struct tj_name_struct {
    i32 group_count = 0;
    i32 group_sizes[5] = {};
    QString names[5][10];
};
