#pragma once
// The project model: one root, its screens, each screen's program list with
// the controller record, the programs, their regions and the content files of
// image/text and subtitle regions. Plain records in circular doubly linked
// lists, owned by the root and changed only through the operations below;
// everything else reads and writes the fields in place.
//
// Text: growable wide strings are QString; fixed wide arrays are wide_text<N>
// (UTF-16, N code units including the terminator, cut to fit on assignment);
// the one narrow text, a file's path, is narrow_path<200> in the system code
// page.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/colour.h"

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using i32 = std::int32_t;

// ---------------------------------------------------------------------------
// Text fields

// A fixed NUL-terminated UTF-16 array of N code units (terminator included).
// Assignment cuts longer text to N - 1 units, never splitting a surrogate pair.
template <std::size_t N> struct wide_text {
    static constexpr std::size_t capacity = N;
    char16_t chars[N] = {};

    void set(const QString& s) {
        qsizetype n = s.size();
        if (n > qsizetype(N - 1)) {
            n = qsizetype(N - 1);
            if (n > 0 && s.at(n - 1).isHighSurrogate()) --n;
        }
        const char16_t* src = reinterpret_cast<const char16_t*>(s.utf16());
        for (qsizetype i = 0; i < n; ++i) chars[i] = src[i];
        chars[n] = 0;
    }
    QString str() const { return QString::fromUtf16(chars, length()); }
    qsizetype length() const {
        qsizetype n = 0;
        while (n < qsizetype(N) && chars[n]) ++n;
        return n;
    }
    bool empty() const { return chars[0] == 0; }
    void clear() { chars[0] = 0; }
    wide_text& operator=(const QString& s) {
        set(s);
        return *this;
    }
    bool operator==(const QString& s) const { return str() == s; }
};

// A file's path: NUL-terminated bytes in the system code page, N bytes with
// the terminator. Unlike the wide arrays it is never cut: a cut path names
// another file, so set() refuses what does not fit.
template <std::size_t N> struct narrow_path {
    static constexpr std::size_t capacity = N;
    char bytes[N] = {};

    // False (and unchanged) when the text has characters the system code page
    // cannot hold or its bytes do not fit.
    bool set(const QString& text);
    bool set_bytes(const QByteArray& b) {
        if (b.size() > qsizetype(N - 1) || b.contains('\0')) return false;
        for (qsizetype i = 0; i < b.size(); ++i) bytes[i] = b.at(i);
        bytes[b.size()] = 0;
        return true;
    }
    QByteArray raw() const { return QByteArray(bytes, qsizetype(length())); }
    QString str() const;  // decoded from the system code page
    std::size_t length() const {
        std::size_t n = 0;
        while (n < N && bytes[n]) ++n;
        return n;
    }
    bool empty() const { return bytes[0] == 0; }
};

// Converts with plat::toSystem; defined in Struct.cpp for the one capacity used.
bool narrow_path_encode(const QString& text, QByteArray* out);
QString narrow_path_decode(const QByteArray& bytes);

template <std::size_t N> bool narrow_path<N>::set(const QString& text) {
    QByteArray b;
    if (!narrow_path_encode(text, &b)) return false;
    return set_bytes(b);
}
template <std::size_t N> QString narrow_path<N>::str() const { return narrow_path_decode(raw()); }

// ---------------------------------------------------------------------------
// Constants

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

// Slots of program_struct::name_counters (not the order of the type codes).
enum name_counter_slot : int {
    COUNTER_IMAGE_TEXT = 0,
    COUNTER_TIME = 1,
    COUNTER_SUBTITLE = 2,
    COUNTER_DIAL = 3,
    COUNTER_TIMER = 4,
    COUNTER_SENSOR = 5,
    COUNTER_MULTIFUNCTION = 6,
    COUNTER_FESTIVAL = 7,
    COUNTER_DYNAMIC_FONT = 8,
    COUNTER_DYNAMIC_DRAWING = 9,
    COUNTER_WEATHER = 10,
};
int name_counter_slot_of(int type);  // -1 outside 0..10

constexpr plat::WinColor LOG_RED = 0x0000FF;   // refusals
constexpr plat::WinColor LOG_BLUE = 0xFF0000;  // notices
constexpr plat::WinColor LOG_YELLOW = 0x00FFFF;

// Effect numbers beyond the table.
constexpr i32 EFFECT_CONTINUOUS_MOVE = 30;
constexpr i32 EFFECT_STATIC = 31;
constexpr i32 EFFECT_RANDOM = 255;

// ---------------------------------------------------------------------------
// Records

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
    wide_text<4096> Custom_Com;  // template; dynamic font / drawing: Win_NO
    wide_text<1024> Custom_Str;  // glyph list; dynamic font: Def_Txt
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
    wide_text<4096>& Win_NO() { return Custom_Com; }
    wide_text<1024>& Def_Txt() { return Custom_Str; }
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

// ---------------------------------------------------------------------------
// Globals

extern media_edt_struct* media_edt;  // the root; null until created
extern tj_name_struct tj_name;       // the effect-name table

// The screen every operation acts on (null before the root exists).
screen_struct* current_screen();

// Colours offered per screen colour mode; colour bytes of borders and regions
// store a position in the row of the screen's mode.
extern const plat::WinColor screen_palette[3][7];
inline const auto& colour_mode_palette = screen_palette;
// screen_palette[Screen_Color % 3][position], 0 for a position outside 0..6.
plat::WinColor palette_colour(const screen_struct* screen, int position);

// ---------------------------------------------------------------------------
// Root and screens

bool create_media_edt();
void ensure_media_edt();
// Frees the root and everything under it and lets ensure_media_edt run again
// (shutdown and tests).
void destroy_media_edt();

bool add_screen(media_edt_struct* root, int unused = 0);
bool init_screen(screen_struct* screen);
bool init_play_list(play_list_struct* list);

// Server defaults of a new controller record; the workspace may replace them
// from its settings before the root is made.
struct server_defaults {
    QString domain;
    QString name;
    QString password;
};
server_defaults& new_screen_server_defaults();
// The values a new controller record has when no setting replaces them.
const server_defaults& builtin_server_defaults();

// ---------------------------------------------------------------------------
// Programs, regions, files (all act on the current item of the screen)

bool add_program(screen_struct* screen, int unused = 0);
bool delete_program(screen_struct* screen, int unused = 0);
bool add_window(screen_struct* screen, i32 type);
bool delete_window(screen_struct* screen, int unused = 0);
bool add_file(screen_struct* screen, const QString& path);
bool delete_file(screen_struct* screen);

// The item at a position of a circular list (counted from 0), or null when the
// position is outside 0..count-1.
template <typename T> T* list_item_at(T* first, i32 count, i32 index) {
    if (!first || index < 0 || index >= count) return nullptr;
    T* p = first;
    for (i32 i = 0; i < index; ++i) p = p->next;
    return p;
}

// Make the item at a position current, storing item and index together as the
// screen tree does; false (and nothing changed) when out of range.
bool select_program(play_list_struct* list, i32 index);
bool select_region(program_struct* program, i32 index);
bool select_file(window_struct* region, i32 index);

// ---------------------------------------------------------------------------
// Effect names, colour codes, date packing

void fill_tj_name();
// Name of effect 0..29 in table order, empty otherwise.
QString effect_name(int number);

u8 color_to_code(u32 colour);
u32 code_to_color(u8 code);
u32 pack_three_bytes(u16 a, u16 b, u16 c);
int unpack_three_bytes(u32 v, u16* a, u16* b, u16* c);

// ---------------------------------------------------------------------------
// Default templates and glyph lists of the clock-like regions (pairs 1..5).

QString default_template(int pair);
QString default_glyph_list(int pair);
// The name prefix of a region type (language file or built-in); empty outside 0..10.
QString region_name_prefix(int type);
