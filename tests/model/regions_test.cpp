// Region creation: names, counters, geometry, the type settings and the
// default templates and glyph lists, with and without a language file.
#include "model_fixture.h"

namespace {
// The texts written out independently of the model's own tables.
const char16_t* const kList1[30] = {u"0",      u"1",      u"2",      u"3",      u"4",      u"5",   u"6",      u"7",
                                    u"8",      u"9",      u"-",      u":",      u".",      u" ",   u"星期一", u"星期二",
                                    u"星期三", u"星期四", u"星期五", u"星期六", u"星期日", u"/",   u"年",     u"月",
                                    u"日",     u"时",     u"分",     u"秒",     u"上午",   u"下午"};

// Joins the texts with sep; with trailing set, sep is appended once more, giving the
// CRLF-terminated lists the language file produces.
QString lines(std::initializer_list<const char16_t*> ls, const QString& sep, bool trailing) {
    QStringList l;
    for (const char16_t* s : ls) l << QString::fromUtf16(s);
    return l.join(sep) + (trailing ? sep : QString());
}

// All 30 entries of kList1 joined by '\n', with no newline after the last.
QString list1() {
    QStringList l;
    for (const char16_t* s : kList1) l << QString::fromUtf16(s);
    return l.join('\n');
}
// The first 25 entries of kList1, ending at 日, followed by 北京: 26 lines in all.
QString list4() {
    QStringList l;
    for (int i = 0; i < 25; ++i) l << QString::fromUtf16(kList1[i]);
    l << QStringLiteral(u"北京");
    return l.join('\n');
}
// Contains empty lines and ends with a newline, so its 18 newlines, not a split, are counted in
// GlyphListsHaveTheirLineCounts.
const QString kList2 = QStringLiteral(u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n \n\n天\n小时\n分\n秒\n\n\n");
const QString kList3 =
    QStringLiteral(u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n \n\n-\n.\n温度\n湿度\n噪声\n\u2103\n%RH\ndb(A)\n");
const QString kList5 = QStringLiteral(
    u"0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n \n\n-\n.\n\uFF5E\n\n\n风力\n紫外线\n湿度\n\u2103\n转\n级\n今天\n明天\n后天\n"
    u"晴\n多云\n阴\n阵雨\n雷阵雨\n雷阵雨伴有冰雹\n雨夹雪\n小雨\n中雨\n大雨\n暴雨\n大暴雨\n特大暴雨\n阵雪\n小雪\n"
    u"中雪\n大雪\n暴雪\n雾\n冻雨\n沙尘暴\n小雨-中雨\n中雨-大雨\n大雨-暴雨\n暴雨-大暴雨\n大暴雨-特大暴雨\n"
    u"小雪-中雪\n中雪-大雪\n大雪-暴雪\n浮尘\n扬沙\n强沙尘暴\n霾");
// The templates are compared verbatim with Custom_Com; the bracketed tokens are not interpreted
// here.
const QString kTemplate1 = QStringLiteral("[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]");
const QString kTemplate2 = QStringLiteral("[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0][S12]");
const QString kTemplate3 = QStringLiteral("[S14][D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0][S17]");
const QString kTemplate4 = QStringLiteral("[S25]\n[D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]");
const QString kTemplate5 =
    QStringLiteral("[S23]\n[D10_0_59]\n[S16][D10_4_0][D10_5_0][D10_6_0][S14][D11_0_0][D11_1_0][D11_2_0][S20]\n"
                   "[S15][D10_1_0][D10_2_0][D10_3_0]");
}  // namespace

class RegionTest : public ModelTest {
protected:
    screen_struct* s = nullptr;
    void SetUp() override {
        ModelTest::SetUp();
        s = screen();
        s->max_regions = 40;
        ASSERT_TRUE(add_program(s));
    }
    window_struct* make(int type) {
        EXPECT_TRUE(add_window(s, type));
        return region();
    }
};

// Checks the expected lists themselves, so a typo in them shows here rather than as a puzzling
// model failure.
TEST_F(RegionTest, GlyphListsHaveTheirLineCounts) {
    // Guards the hand-written expectations themselves.
    EXPECT_EQ(list1().split('\n').size(), 30);
    // count('\n') is used for the two lists that end in a newline, where split would add an empty
    // last piece.
    EXPECT_EQ(kList2.count('\n'), 18);
    EXPECT_EQ(kList3.count('\n'), 20);
    EXPECT_EQ(list4().split('\n').size(), 26);
    EXPECT_EQ(kList5.split('\n').size(), 59);
}

// Without a language file every type gets its fixed template and '\n'-separated glyph list; the
// dynamic font and drawing regions get template "0" and an empty list.
TEST_F(RegionTest, TemplatesAndGlyphListsWithoutLanguageFile) {
    const struct {
        int type;
        QString tmpl, glyphs;
    } cases[] = {
        {REGION_TIME, kTemplate1, list1()}, {REGION_MULTIFUNCTION, kTemplate1, list1()},
        {REGION_TIMER, kTemplate2, kList2}, {REGION_SENSOR, kTemplate3, kList3},
        {REGION_DIAL, kTemplate4, list4()}, {REGION_WEATHER, kTemplate5, kList5},
        {REGION_DYNAMIC_FONT, "0", ""},     {REGION_DYNAMIC_DRAWING, "0", ""},
    };
    for (const auto& c : cases) {
        window_struct* w = make(c.type);
        EXPECT_EQ(w->Custom_Com.str(), c.tmpl) << c.type;
        EXPECT_EQ(w->Custom_Str.str(), c.glyphs) << c.type;
        // No carriage returns when no language file is loaded, unlike the CRLF lists built from
        // one.
        EXPECT_FALSE(w->Custom_Str.str().contains('\r'));
    }
    // The tables can also be read by number: 4 gives the dial template and 5 the weather glyph
    // list.
    EXPECT_EQ(default_template(4), kTemplate4);
    EXPECT_EQ(default_glyph_list(5), kList5);
}

// With a language file the timer and sensor lists are rebuilt from attribute keys, joined with
// CRLF and ending in CRLF; a missing key contributes its own name.
TEST_F(RegionTest, TimerAndSensorGlyphListsWithLanguageFile) {
    useLanguage();
    language.set("attribute", "Days", "Days");
    language.set("attribute", "Hours", "Hrs");
    language.set("attribute", "Temperature", "Temp");
    // Minutes, Seconds, Humidity and Noise are missing: the key itself.
    const QString crlf = "\r\n";
    // 18 entries with a trailing CRLF give 18 separators, the same count as kList2's 18 newlines.
    const QString timer = lines({u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u" ", u"", u"Days", u"Hrs",
                                 u"Minutes", u"Seconds", u"", u""},
                                crlf, true);
    const QString sensor = lines({u"0", u"1", u"2", u"3", u"4",    u"5",        u"6",     u"7",      u"8",   u"9",
                                  u" ", u"",  u"-", u".", u"Temp", u"Humidity", u"Noise", u"\u2103", u"%RH", u"db(A)"},
                                 crlf, true);
    const struct {
        int type;
        QString tmpl, glyphs;
    } cases[] = {
        {REGION_TIMER, kTemplate2, timer},
        {REGION_SENSOR, kTemplate3, sensor},
        // The other lists are not rewritten.
        {REGION_TIME, kTemplate1, list1()},
        {REGION_MULTIFUNCTION, kTemplate1, list1()},
        {REGION_DIAL, kTemplate4, list4()},
        {REGION_WEATHER, kTemplate5, kList5},
        {REGION_DYNAMIC_FONT, "0", ""},
        {REGION_DYNAMIC_DRAWING, "0", ""},
    };
    for (const auto& c : cases) {
        window_struct* w = make(c.type);
        EXPECT_EQ(w->Custom_Com.str(), c.tmpl) << c.type;
        EXPECT_EQ(w->Custom_Str.str(), c.glyphs) << c.type;
    }
}

// Date and week style bytes are 0 with no language file or when menu/Language holds the Chinese
// value, and 3 for a missing key or any other value; the time byte stays 0 in every case.
TEST_F(RegionTest, ClockStylesFollowTheLanguage) {
    const struct {
        const char* name;
        bool useLang;
        const char16_t* languageValue;  // null: key absent
        u8 date, week, time;
    } cases[] = {
        {"no_language_file", false, nullptr, 0, 0, 0},
        {"chinese", true, u"语言&", 0, 0, 0},
        {"key_missing", true, nullptr, 3, 3, 0},
        {"english", true, u"Language", 3, 3, 0},
    };
    for (const auto& c : cases) {
        // Cleared per case so a key set for one case does not carry into the next.
        language.values.clear();
        services().language_ini = c.useLang ? &language : nullptr;
        if (c.languageValue) language.set("menu", "Language", QString::fromUtf16(c.languageValue));
        // Both clock types must follow the same rule.
        for (int type : {REGION_TIME, REGION_MULTIFUNCTION}) {
            window_struct* w = make(type);
            EXPECT_EQ(w->style_bytes[0], c.date) << c.name;
            EXPECT_EQ(w->style_bytes[1], c.week) << c.name;
            EXPECT_EQ(w->style_bytes[2], c.time) << c.name;
        }
    }
}

// Each type has its own counter slot; making two regions of a type gives suffixes 1 and 2, raises
// only that slot by 2 and leaves the other ten unchanged.
TEST_F(RegionTest, NamesAndCounters) {
    const struct {
        int type;
        const char16_t* first;
        const char16_t* second;
        int slot;
    } cases[] = {
        {REGION_IMAGE_TEXT, u"Image/Txt-1", u"Image/Txt-2", 0},
        {REGION_TIME, u"Time-1", u"Time-2", 1},
        {REGION_SUBTITLE, u"Subtitle-1", u"Subtitle-2", 2},
        {REGION_DIAL, u"Dial-1", u"Dial-2", 3},
        {REGION_TIMER, u"Timer-1", u"Timer-2", 4},
        {REGION_SENSOR, u"Sensor-1", u"Sensor-2", 5},
        {REGION_DYNAMIC_FONT, u"动态字库-1", u"动态字库-2", 8},
        {REGION_MULTIFUNCTION, u"MultiFunction-1", u"MultiFunction-2", 6},
        {REGION_FESTIVAL, u"Festival-1", u"Festival-2", 7},
        {REGION_DYNAMIC_DRAWING, u"动态绘图-1", u"动态绘图-2", 9},
        {REGION_WEATHER, u"天气-1", u"天气-2", 10},
    };
    for (const auto& c : cases) {
        int before[11];
        // Counters are snapshotted per case because earlier cases have already raised their own
        // slots.
        std::copy(std::begin(program()->name_counters), std::end(program()->name_counters), before);
        EXPECT_EQ(make(c.type)->Panel_Name.str(), QString::fromUtf16(c.first));
        EXPECT_EQ(make(c.type)->Panel_Name.str(), QString::fromUtf16(c.second));
        for (int i = 0; i < 11; ++i) EXPECT_EQ(program()->name_counters[i], before[i] + (i == c.slot ? 2 : 0));
        EXPECT_EQ(region()->type, c.type);
        EXPECT_EQ(region()->owner, program());
    }
}

// A region named by its caller (a file being read) gets no default name, but
// its counter moves as for a named one, so the next region's name is the same.
TEST_F(RegionTest, ARegionNamedByItsCallerStillAdvancesTheCounter) {
    // The third argument marks the region as named by its caller: it gets no name, yet the timer
    // counter still moves, so the next default name is Timer-2.
    ASSERT_TRUE(add_window(s, REGION_TIMER, true));
    EXPECT_TRUE(region()->Panel_Name.empty());
    EXPECT_EQ(region()->type, REGION_TIMER);
    EXPECT_EQ(make(REGION_TIMER)->Panel_Name.str(), "Timer-2");
    // Type 11 has no counter, so this caller-named region moves nothing and the next timer is
    // Timer-3.
    ASSERT_TRUE(add_window(s, 11, true));  // no counter for an unknown type
    EXPECT_EQ(make(REGION_TIMER)->Panel_Name.str(), "Timer-3");
}

// Prefixes come from button keys; a missing key gives the key name itself, so the two dynamic
// types become DyZK and DyDraw.
TEST_F(RegionTest, NamesFromTheLanguageFile) {
    useLanguage();
    language.set("button", "Weather", "Weather");
    language.set("button", "Time", QStringLiteral(u"时间"));
    EXPECT_EQ(make(REGION_WEATHER)->Panel_Name.str(), "Weather-1");
    EXPECT_EQ(make(REGION_TIME)->Panel_Name.str(), QStringLiteral(u"时间-1"));
    EXPECT_EQ(make(REGION_DYNAMIC_FONT)->Panel_Name.str(), "DyZK-1");  // missing key: the key
    EXPECT_EQ(make(REGION_DYNAMIC_DRAWING)->Panel_Name.str(), "DyDraw-1");
}

// A 300-character prefix is cut so the name fills 199 characters with a terminating zero at index
// 199.
TEST_F(RegionTest, LongPrefixIsCutToTheNameField) {
    useLanguage();
    language.set("button", "Dial", QString(300, 'd'));
    window_struct* w = make(REGION_DIAL);
    EXPECT_EQ(w->Panel_Name.length(), 199);
    EXPECT_EQ(w->Panel_Name.chars[199], 0);
}

// An unknown type code still makes a region with its type and default geometry (width 358 on the
// 512-wide screen), but gets no name and touches no counter.
TEST_F(RegionTest, UnknownTypeCodeMakesAnUnnamedRegion) {
    int before[11];
    std::copy(std::begin(program()->name_counters), std::end(program()->name_counters), before);
    window_struct* w = make(11);
    EXPECT_TRUE(w->Panel_Name.empty());
    EXPECT_EQ(w->type, 11);
    EXPECT_EQ(w->Panel_Width, 358);
    for (int i = 0; i < 11; ++i) EXPECT_EQ(program()->name_counters[i], before[i]);
}

// Width and height are seven tenths of the screen, truncated, and the region sits at the right
// edge of the area inside the program border (twice the border width when the border is on): e.g.
// 512 wide with border 2 gives width 358 and left 512 - 4 - 358 = 150; with border 8 on a 10-wide
// screen the left is 10 - 16 - 7 = -13.
TEST_F(RegionTest, Geometry) {
    const struct {
        int width, height;
        u8 frame, frameWidth;
        int w, h, left;
    } cases[] = {
        {512, 32, 0, 0, 358, 22, 154}, {512, 32, 1, 2, 358, 22, 150},  {512, 32, 0, 5, 358, 22, 154},
        {100, 10, 0, 0, 70, 7, 30},    {1000, 20, 0, 0, 700, 14, 300}, {33, 17, 0, 0, 23, 11, 10},
        {10, 10, 1, 8, 7, 7, -13},     {1, 1, 0, 0, 0, 0, 1},
    };
    // Eight cases times eleven types make 88 regions, above the 40 allowed in SetUp.
    s->max_regions = 200;
    for (const auto& c : cases) {
        s->play_list->card.Screen_Width = c.width;
        s->play_list->card.Screen_Height = c.height;
        program()->Frame = c.frame;
        program()->Frame_Width = c.frameWidth;
        for (int type = REGION_IMAGE_TEXT; type <= REGION_WEATHER; ++type) {
            window_struct* w = make(type);
            EXPECT_EQ(w->Panel_Width, c.w) << c.width << "x" << c.height;
            EXPECT_EQ(w->Panel_Height, c.h) << c.width << "x" << c.height;
            EXPECT_EQ(w->Panel_Left, c.left) << c.width << "x" << c.height << " frame " << int(c.frameWidth);
            EXPECT_EQ(w->Panel_Top, 0);
            EXPECT_EQ(w->Panel_Frame, 0);
            EXPECT_EQ(w->Panel_Frame_Color, 0);
            EXPECT_EQ(w->Panel_Frame_Mode, 1);
            EXPECT_EQ(w->Panel_Frame_Style, 0);
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(w->Panel_Frame_Action[i], 1);
                EXPECT_EQ(w->Panel_Frame_Speed[i], 0);
            }
            EXPECT_TRUE(w->Panel_Frame_Name.isEmpty());
        }
    }
}

// Per-type fields a new region starts with: font, action, show type, flags and style bytes, then
// the extra settings of the dial, timer, weather, dynamic font and festival types.
TEST_F(RegionTest, TypeSettings) {
    struct Expect {
        int type;
        u8 fontSize, fontPara, action, showType;
        u8 flags[7];
        u8 styles[3];
        const char16_t* font;
    };
    const Expect cases[] = {
        {REGION_TIME, 12, 0x40, 0, 0, {0, 0, 1, 0, 0, 0, 0}, {0, 0, 0}, u"宋体"},
        {REGION_DIAL, 10, 0x40, 0, 0, {1, 1, 0, 0, 0, 0, 0}, {0, 2, 0}, u"宋体"},
        {REGION_TIMER, 12, 0x40, 0, 0, {6, 0, 0, 0, 0, 0, 0}, {0, 0, 0}, u"宋体"},
        {REGION_SENSOR, 12, 0x40, 0, 0, {7, 6, 6, 0, 0, 0, 0}, {0, 0, 0}, u"宋体"},
        {REGION_MULTIFUNCTION, 12, 0x40, 0, 0, {0, 0, 1, 0, 0, 0, 0}, {0, 0, 0}, u"宋体"},
        {REGION_WEATHER, 12, 0x80, 0x83, 1, {0, 1, 1, 1, 0, 0, 0}, {0, 0, 0}, u"宋体"},
    };
    for (const auto& c : cases) {
        window_struct* w = make(c.type);
        EXPECT_EQ(w->Font_Size, c.fontSize) << c.type;
        EXPECT_EQ(w->Font_Para, c.fontPara) << c.type;
        EXPECT_EQ(w->Action, c.action) << c.type;
        EXPECT_EQ(w->Show_Type, c.showType) << c.type;
        EXPECT_EQ(w->text_rotation, 0) << c.type;
        EXPECT_EQ(w->Font_Name.str(), QString::fromUtf16(c.font));
        for (int i = 0; i < 7; ++i) EXPECT_EQ(w->show_flags[i], c.flags[i]) << c.type << " flag " << i;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w->style_bytes[i], c.styles[i]) << c.type << " style " << i;
        for (int i = 0; i < 6; ++i) EXPECT_EQ(w->colour_bytes[i], 0) << c.type;
        EXPECT_EQ(w->Diff.sign + w->Diff.hours + w->Diff.minutes, 0);
    }

    window_struct* dial = make(REGION_DIAL);
    // The dial's default settings are compared byte by byte.
    const u8 dialBytes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 1, 2, 2, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dial->dial_settings[i], dialBytes[i]) << i;

    window_struct* timer = make(REGION_TIMER);
    EXPECT_EQ(timer->target.year, 2012);
    EXPECT_EQ(timer->target.month, 4);
    EXPECT_EQ(timer->target.day, 6);
    EXPECT_EQ(timer->target.hour + timer->target.minute + timer->target.second, 0);

    window_struct* weather = make(REGION_WEATHER);
    EXPECT_EQ(weather->Show_Day1, 1);
    EXPECT_EQ(weather->Show_Day2, 0);
    EXPECT_EQ(weather->Show_Day3, 0);
    EXPECT_EQ(weather->Icon_Size(), 0);
    for (auto* place : {&weather->Province, &weather->City, &weather->County})
        EXPECT_EQ(place->str(), QStringLiteral(u"北京"));

    window_struct* dyn = make(REGION_DYNAMIC_FONT);
    EXPECT_EQ(dyn->Font_Size, 12);
    EXPECT_EQ(dyn->Align(), 0);
    EXPECT_EQ(dyn->Win_Type(), 0);
    EXPECT_EQ(dyn->Win_NO().str(), "0");
    EXPECT_TRUE(dyn->Def_Txt().empty());
    EXPECT_EQ(dyn->Def_Action(), 0);
    EXPECT_EQ(dyn->Def_Action_Speed, 0);
    EXPECT_EQ(dyn->Def_Stay, 5);

    window_struct* fest = make(REGION_FESTIVAL);
    EXPECT_EQ(fest->Font_Name.str(), QStringLiteral(u"宋体"));
    EXPECT_EQ(fest->Font_Size, 12);
    EXPECT_EQ(fest->Action, 0);
    EXPECT_EQ(fest->Font_Color, 0);
    EXPECT_EQ(fest->festival_selection, 0);
    EXPECT_TRUE(fest->Text.isEmpty());

    // The two file-holding types start with an empty file list and current index -1.
    for (int type : {REGION_IMAGE_TEXT, REGION_SUBTITLE}) {
        window_struct* w = make(type);
        EXPECT_EQ(w->file_count, 0);
        EXPECT_EQ(w->current_file_index, -1);
        EXPECT_EQ(w->first_file, nullptr);
    }
}

// A single region is a one-node ring linked to itself; with b made current by hand at index 1, d
// goes between b and c and becomes current at index 2.
TEST_F(RegionTest, InsertsAfterTheCurrentRegion) {
    window_struct* a = make(REGION_TIME);
    EXPECT_EQ(program()->first_region, a);
    EXPECT_EQ(a->next, a);
    EXPECT_EQ(a->prev, a);
    EXPECT_EQ(program()->current_region_index, 0);
    EXPECT_EQ(program()->region_count, 1);
    window_struct* b = make(REGION_TIME);
    window_struct* c = make(REGION_TIME);
    program()->current_region = b;
    program()->current_region_index = 1;
    window_struct* d = make(REGION_TIME);
    EXPECT_EQ(b->next, d);
    EXPECT_EQ(d->next, c);
    EXPECT_EQ(c->prev, d);
    EXPECT_EQ(program()->current_region_index, 2);
    EXPECT_TRUE(ListConsistent(program()->first_region, program()->current_region, 2, 4));
}

class RegionLimit : public ModelTest {};

// The region limit reports through a message box, not the log; refused adds leave the count at 3
// and advance no counter (time stays at 4, weather at 1). Without a language file the box shows
// the Chinese text, with one whose key is absent the English text.
TEST_F(RegionLimit, MessageBoxAndNoChange) {
    for (bool withLanguage : {false, true}) {
        destroy_media_edt();
        notifier.boxes.clear();
        log.lines.clear();
        language.values.clear();
        services().language_ini = withLanguage ? &language : nullptr;
        screen_struct* s = screen();
        ASSERT_TRUE(add_program(s));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_window(s, REGION_TIME));
        log.lines.clear();
        EXPECT_FALSE(add_window(s, REGION_TIME));
        EXPECT_FALSE(add_window(s, REGION_WEATHER));
        EXPECT_EQ(program()->region_count, 3);
        EXPECT_EQ(program()->name_counters[COUNTER_TIME], 4);
        EXPECT_EQ(program()->name_counters[COUNTER_WEATHER], 1);
        EXPECT_TRUE(log.lines.isEmpty());
        const QString expected = withLanguage ? QStringLiteral("Number of region has reached its maxmum!")
                                              : QStringLiteral(u"窗口数量已满!");
        EXPECT_EQ(notifier.boxes, (QStringList{expected, expected}));
    }
    // language_ini still points at the language from the last pass, so once the key is set the box
    // shows its value.
    language.set("Message", "MaxmumRegion", "Too many regions");
    EXPECT_FALSE(add_window(screen(), REGION_TIME));
    EXPECT_EQ(notifier.boxes.last(), "Too many regions");
}
