/*
 * Supplies the starting state of a new region: its name, its place on the screen, its border and
 * the fields its type uses. init_region places the region, resets the border and then dispatches
 * on the type to fill the template, glyph list, font, show flags, colours and styles. Template and
 * glyph texts come from function-local statics that are built once. The timer and sensor glyph
 * lists and the clock styles depend on whether a language file is loaded. Names come from one
 * counter per type in each program, reached through name_counter_slot_of because the counter slots
 * are not in type order.
 */
#include "region_defaults.h"

#include <QStringList>
#include <array>

#include "screen_defaults.h"
#include "services.h"

// Types 6, 7 and 8 go to slots 8, 6 and 7; types outside 0..10 give -1.
int name_counter_slot_of(int type) {
    static const int kSlots[11] = {
        COUNTER_IMAGE_TEXT, COUNTER_TIME,         COUNTER_SUBTITLE,      COUNTER_DIAL,     COUNTER_TIMER,
        COUNTER_SENSOR,     COUNTER_DYNAMIC_FONT, COUNTER_MULTIFUNCTION, COUNTER_FESTIVAL, COUNTER_DYNAMIC_DRAWING,
        COUNTER_WEATHER};
    return type >= 0 && type <= 10 ? kSlots[type] : -1;
}

// Without a language file the built-in prefix is returned. With one, the button section is looked
// up, with the key passed both as the key and as the third argument. A type outside 0..10 gives an
// empty string.
QString region_name_prefix(int type) {
    struct Entry {
        const char* key;
        const char16_t* builtIn;
    };
    static const Entry entries[11] = {
        {"Image/Txt", u"Image/Txt"}, {"Time", u"Time"},
        {"Subtitle", u"Subtitle"},   {"Dial", u"Dial"},
        {"Timer", u"Timer"},         {"Sensor", u"Sensor"},
        {"DyZK", u"动态字库"},       {"MultiFunction", u"MultiFunction"},
        {"Festival", u"Festival"},   {"DyDraw", u"动态绘图"},
        {"Weather", u"天气"},
    };
    if (type < 0 || type > 10) return QString();
    if (!has_language_file()) {
        // Built on first use, but the language-file check above runs on every call, so a file
        // loaded later is still used.
        static const std::array<QString, 11> own = [] {
            std::array<QString, 11> names;
            for (int t = 0; t < 11; ++t) names[t] = QString::fromUtf16(entries[t].builtIn);
            return names;
        }();
        return own[type];
    }
    const QString key = QString::fromLatin1(entries[type].key);
    return language_text(QStringLiteral("button"), key, key);
}

namespace {
// Puts an LF between entries, and one more LF after the last when trailing is set. An empty entry
// still takes its own line, so {"a","","b"} gives "a\n\nb".
QString join_lines(std::initializer_list<const char16_t*> lines, bool trailing) {
    QString s;
    bool firstLine = true;
    for (const char16_t* l : lines) {
        if (!firstLine) s += QLatin1Char('\n');
        s += QString::fromUtf16(l);
        firstLine = false;
    }
    if (trailing) s += QLatin1Char('\n');
    return s;
}

// Lists 2, 3 and 5 hold empty entries that keep the positions of the later lines. Lists 2 and 3
// end with an LF, while 1, 4 and 5 do not. Any other number gives an empty string.
const QString& glyph_list(int n) {
    static const QString list1 =
        join_lines({u"0",      u"1", u"2",  u"3",  u"4",      u"5",      u"6",      u"7",      u"8",      u"9",
                    u"-",      u":", u".",  u" ",  u"星期一", u"星期二", u"星期三", u"星期四", u"星期五", u"星期六",
                    u"星期日", u"/", u"年", u"月", u"日",     u"时",     u"分",     u"秒",     u"上午",   u"下午"},
                   false);
    static const QString list2 = join_lines(
        {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u" ", u"", u"天", u"小时", u"分", u"秒", u"", u""},
        true);
    static const QString list3 =
        join_lines({u"0", u"1", u"2", u"3", u"4",    u"5",    u"6",    u"7",      u"8",   u"9",
                    u" ", u"",  u"-", u".", u"温度", u"湿度", u"噪声", u"\u2103", u"%RH", u"db(A)"},
                   true);
    static const QString list4 =
        join_lines({u"0",      u"1",      u"2",      u"3", u"4",  u"5",      u"6",      u"7",      u"8",
                    u"9",      u"-",      u":",      u".", u" ",  u"星期一", u"星期二", u"星期三", u"星期四",
                    u"星期五", u"星期六", u"星期日", u"/", u"年", u"月",     u"日",     u"北京"},
                   false);
    static const QString list5 = join_lines({u"0",         u"1",         u"2",           u"3",
                                             u"4",         u"5",         u"6",           u"7",
                                             u"8",         u"9",         u" ",           u"",
                                             u"-",         u".",         u"\uFF5E",      u"",
                                             u"",          u"风力",      u"紫外线",      u"湿度",
                                             u"\u2103",    u"转",        u"级",          u"今天",
                                             u"明天",      u"后天",      u"晴",          u"多云",
                                             u"阴",        u"阵雨",      u"雷阵雨",      u"雷阵雨伴有冰雹",
                                             u"雨夹雪",    u"小雨",      u"中雨",        u"大雨",
                                             u"暴雨",      u"大暴雨",    u"特大暴雨",    u"阵雪",
                                             u"小雪",      u"中雪",      u"大雪",        u"暴雪",
                                             u"雾",        u"冻雨",      u"沙尘暴",      u"小雨-中雨",
                                             u"中雨-大雨", u"大雨-暴雨", u"暴雨-大暴雨", u"大暴雨-特大暴雨",
                                             u"小雪-中雪", u"中雪-大雪", u"大雪-暴雪",   u"浮尘",
                                             u"扬沙",      u"强沙尘暴",  u"霾"},
                                            false);
    static const QString none;
    switch (n) {
    case 1:
        return list1;
    case 2:
        return list2;
    case 3:
        return list3;
    case 4:
        return list4;
    case 5:
        return list5;
    default:
        return none;
    }
}

// The texts are returned as stored; a number outside 1..5 gives an empty string.
const QString& template_text(int n) {
    static const QString t1 = QStringLiteral("[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]");
    static const QString t2 = QStringLiteral("[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0][S12]");
    static const QString t3 = QStringLiteral("[S14][D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0][S17]");
    static const QString t4 = QStringLiteral("[S25]\n[D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]");
    static const QString t5 =
        QStringLiteral("[S23]\n[D10_0_59]\n[S16][D10_4_0][D10_5_0][D10_6_0][S14][D11_0_0][D11_1_0][D11_2_0][S20]\n"
                       "[S15][D10_1_0][D10_2_0][D10_3_0]");
    static const QString none;
    switch (n) {
    case 1:
        return t1;
    case 2:
        return t2;
    case 3:
        return t3;
    case 4:
        return t4;
    case 5:
        return t5;
    default:
        return none;
    }
}

}  // namespace

// Splits at LF, CR or CR LF; a final line ending adds no empty line.
QStringList split_lines(const QString& text) {
    QStringList lines;
    QString cur;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // A CR followed directly by an LF is one break, so "a\r\nb" gives "a","b", while "a\n\nb"
        // gives "a","","b".
        if (ch == QLatin1Char('\r') || ch == QLatin1Char('\n')) {
            lines << cur;
            cur.clear();
            if (ch == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            cur += ch;
        }
    }
    // An unterminated last line is kept. After a final break nothing more is added, so "a\n" gives
    // only "a".
    if (!cur.isEmpty()) lines << cur;
    return lines;
}

namespace {

// The glyph list of a timer or sensor region with its words from the language file.
QString localised_glyph_list(int pair, int minLines, int firstLine, std::initializer_list<const char*> keys) {
    // Without a language file the list comes back as stored, with its LF breaks. With one, every
    // line is followed by CR LF, including the last.
    if (!has_language_file()) return glyph_list(pair);
    QStringList lines = split_lines(glyph_list(pair));
    // Words are replaced only when the list has more than minLines lines, so the indexes stay in
    // range. For example, list 2 splits into 18 lines, 18 > 15, and its keys go into entries 12 to
    // 15.
    if (lines.size() > minLines) {
        int i = firstLine;
        for (const char* k : keys) {
            const QString key = QString::fromLatin1(k);
            lines[i++] = language_text(QStringLiteral("attribute"), key, key);
        }
    }
    QString out;
    for (const QString& l : lines) out += l + QStringLiteral("\r\n");
    return out;
}

// Style bytes of time and multi-function regions: 3, 3, 0 unless no language
// file is loaded or it is the Chinese one.
void set_clock_styles(window_struct* w) {
    // The lookup passes an empty third argument, so a language file whose Language entry gives
    // anything but the compared text counts as western.
    bool western = false;
    if (has_language_file())
        western =
            language_text(QStringLiteral("menu"), QStringLiteral("Language"), QString()) != QStringLiteral(u"语言&");
    w->style_bytes[0] = western ? 3 : 0;
    w->style_bytes[1] = western ? 3 : 0;
    w->style_bytes[2] = 0;
}

// Shared by the time, dial, timer, sensor, multi-function and weather regions. It sets the
// template and glyph list with the same number, centred alignment (0x40), no movement and
// Show_Type 0.
void set_text_defaults(window_struct* w, int pair, u8 fontSize) {
    w->Custom_Com = template_text(pair);
    w->Custom_Str = glyph_list(pair);
    w->Font_Name = QStringLiteral(u"宋体");
    w->Font_Size = fontSize;
    w->Font_Para = 0x40;
    w->Action = 0;
    w->Show_Type = 0;
}

void set_type_settings(window_struct* w, i32 type) {
    switch (type) {
    case REGION_IMAGE_TEXT:
    case REGION_SUBTITLE:
        // The list pointers are only reset here; no file is freed.
        w->file_count = 0;
        w->current_file_index = -1;
        w->first_file = w->current_file = nullptr;
        break;
    case REGION_TIME:
        set_text_defaults(w, 1, 12);
        w->show_flags[0] = 0;  // Date_Show
        w->show_flags[1] = 0;  // Week_Show
        w->show_flags[2] = 1;  // Time_Show
        w->text_rotation = 0;
        set_clock_styles(w);
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_DIAL:
        for (int i = 0; i < 10; ++i) w->dial_settings[i] = 0;
        w->dial_settings[10] = 2;
        w->dial_settings[11] = 2;
        w->dial_settings[12] = 1;
        w->dial_settings[13] = 2;
        w->dial_settings[14] = 2;
        w->dial_settings[15] = 1;
        set_text_defaults(w, 4, 10);
        w->show_flags[0] = 1;   // Text_Show
        w->show_flags[1] = 1;   // Date_Show
        w->show_flags[2] = 0;   // Week_Show
        w->style_bytes[1] = 2;  // Date_Style
        w->style_bytes[2] = 0;  // Week_Style
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_TIMER:
        set_text_defaults(w, 2, 12);
        // Replaces the glyph list that set_text_defaults just stored with one whose words come
        // from the language file when one is loaded.
        w->Custom_Str = localised_glyph_list(2, 15, 12, {"Days", "Hours", "Minutes", "Seconds"});
        w->show_flags[0] = 6;    // Show_Info
        w->colour_bytes[0] = 0;  // Text_Color
        w->colour_bytes[1] = 0;  // Time_Color
        w->target = {2012, 4, 6, 0, 0, 0};
        w->text_rotation = 0;
        break;
    case REGION_SENSOR:
        set_text_defaults(w, 3, 12);
        // The same for sensor regions, with three words written from entry 14 of the 20 lines.
        w->Custom_Str = localised_glyph_list(3, 16, 14, {"Temperature", "Humidity", "Noise"});
        w->show_flags[0] = 7;  // Show_Temp
        w->show_flags[1] = 6;  // Show_Humi
        w->show_flags[2] = 6;  // Show_Noise
        for (u8& c : w->colour_bytes) c = 0;
        w->text_rotation = 0;
        break;
    case REGION_DYNAMIC_FONT:
        // Dynamic font writes only its own aliases. Win_NO and Def_Txt are the same storage as
        // Custom_Com and Custom_Str, and Font_Name is left as it was.
        w->Font_Size = 12;
        w->Align() = 0;
        w->Win_Type() = 0;
        w->Win_NO() = QStringLiteral("0");
        w->Def_Txt().clear();
        w->Def_Action() = 0;
        w->Def_Action_Speed = 0;
        w->Def_Stay = 5;
        break;
    case REGION_MULTIFUNCTION:
        set_text_defaults(w, 1, 12);
        w->text_rotation = 0;
        w->show_flags[0] = 0;
        w->show_flags[1] = 0;
        w->show_flags[2] = 1;
        set_clock_styles(w);
        w->colour_bytes[0] = w->colour_bytes[1] = w->colour_bytes[2] = 0;
        w->Diff = {0, 0, 0};
        break;
    case REGION_FESTIVAL:
        w->Font_Name = QStringLiteral(u"宋体");
        w->Font_Size = 12;
        w->Font_Para = 0x40;
        w->Action = 0;
        w->Font_Color = 0;
        w->festival_selection = 0;
        w->Text.clear();
        break;
    // Only Win_NO and Def_Txt are reset; every other field keeps its previous value.
    case REGION_DYNAMIC_DRAWING:
        w->Win_NO() = QStringLiteral("0");
        w->Def_Txt().clear();
        break;
    case REGION_WEATHER:
        set_text_defaults(w, 5, 12);
        // Overrides set_text_defaults with left alignment. By the Action layout, 0x83 is bit 7
        // (moving) with speed 3.
        w->Font_Para = 0x80;
        w->Action = 0x83;
        w->Show_Type = 1;
        {
            const u8 flags[7] = {0, 1, 1, 1, 0, 0, 0};  // Title, Icon, Temp, Weather, Wind, Humidity, UVI
            for (int i = 0; i < 7; ++i) w->show_flags[i] = flags[i];
        }
        w->Icon_Size() = 0;
        w->Show_Day1 = 1;
        w->Show_Day2 = 0;
        w->Show_Day3 = 0;
        w->colour_bytes[0] = 0;  // Color
        w->Province = QStringLiteral(u"北京");
        w->City = QStringLiteral(u"北京");
        w->County = QStringLiteral(u"北京");
        w->text_rotation = 0;
        break;
    // Any other type, negative ones included, leaves the type fields as they were.
    default:
        break;
    }
}
}  // namespace

QString default_template(int pair) { return template_text(pair); }
QString default_glyph_list(int pair) { return glyph_list(pair); }

// The counter is post-incremented, so with no language file and a time counter at 0, the first
// time region is named Time-0 and the next Time-1. An unknown type gives an empty name and changes
// no counter.
QString next_region_name(program_struct* program, i32 type) {
    const int slot = name_counter_slot_of(type);
    if (slot < 0) return QString();
    return region_name_prefix(type) + QLatin1Char('-') + QString::number(program->name_counters[slot]++);
}

void init_region(window_struct* w, const control_card_struct& c, const program_struct& p) {
    // Seven tenths of the screen, cut toward zero, in integers so that a size
    // that is a multiple of ten gives exactly seven tenths.
    w->Panel_Width = i32(qint64(c.Screen_Width) * 7 / 10);
    w->Panel_Height = i32(qint64(c.Screen_Height) * 7 / 10);
    w->Panel_Top = 0;
    // The region sits against the right edge: with Screen_Width 128 the width is 89 and Left is
    // 39. A program border moves it left by twice its width, so Frame_Width 2 gives 35.
    w->Panel_Left = c.Screen_Width - w->Panel_Width;
    if (p.Frame) w->Panel_Left -= 2 * p.Frame_Width;

    w->Panel_Frame = 0;
    // Only the width is zeroed here; colour, mode, style, action, speed and name are set by
    // init_border.
    init_border(w->Panel_Frame_Color, w->Panel_Frame_Mode, w->Panel_Frame_Style, w->Panel_Frame_Action,
                w->Panel_Frame_Speed, w->Panel_Frame_Name);

    // w->type must already be set. set_type_settings reads the type and leaves the position and
    // border alone.
    set_type_settings(w, w->type);
}
