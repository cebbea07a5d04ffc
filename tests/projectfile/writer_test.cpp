// The writer's document, byte for byte (apart from the comment), against text
// written by hand from the file format's tables.
#include "doubles.h"
#include "model/projectfile/xml_values.h"

#include <pugixml.hpp>

namespace {

// Every card field gets a non-default value, and each appears as a Screen attribute in the
// expected text, so a misnamed or reordered attribute shows.
void set_card(control_card_struct& c) {
    c.controller_name = "Other name";  // not written: Screen_Name comes from the screen
    c.Screen_Width = 512;
    c.Screen_Height = 32;
    c.Screen_Control = "KT-R5";
    c.Screen_Type = QStringLiteral(u"通用P10单红");
    c.Screen_Mode = 1;
    c.Screen_Net_Mode = 1;
    c.Screen_IP = "192.168.1.229";
    c.Screen_dhcp = 0;
    c.Screen_Stitic_IP = "192.168.1.230";
    c.Screen_Stitic_GW = "192.168.1.1";
    c.Screen_Stitic_NM = "255.255.255.0";
    c.Screen_Stitic_Port = 50612;
    c.Screen_Server_Used = 1;
    c.Screen_Server_Mode = 0;
    c.Screen_Server_IP = "10.0.0.1";
    c.Screen_Server_Domain = "relay.example.net";
    c.Screen_Server_Port = 50615;
    c.Screen_Server_Name = "qzwpv";
    // The ampersand, less-than sign and quotes check the &amp;, &lt; and &quot; escapes in the
    // expected text.
    c.Screen_Server_Password = "a&b<\"c\"";
    c.Screen_Server_Beattim = 60;
    c.Screen_Com = "COM3";
    c.Screen_ComB = "57600";
    c.Screen_Color = 1;
    c.Screen_Oe = 200;  // a signed byte: written as -56
    c.Screen_Da = 2;
    c.Screen_B_Mode = 1;
    // The sixteen bytes become Screen_B_1 to Screen_B_4, four bytes each with the first byte
    // lowest. {1,2,3,4} gives 0x04030201 = 67305985, {255,0,0,0} gives 255, and {0,0,0,16} gives
    // 0x10000000 = 268435456.
    const u8 b[16] = {1, 2, 3, 4, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
    std::copy(b, b + 16, c.brightness);
    // The switch and the first byte of each slot pack into Screen_Timer_Global. Slot bytes 85, 0
    // and 85 fill the low three bytes and the switch value 1 the top byte, giving 0x01550055 =
    // 22347861.
    c.timer_switch_on = 1;
    // Each slot writes start * 65536 + end. Here 480 * 65536 + 1080 = 31458360; the next slots
    // give 240 * 65536 + 360 = 15729000 and 600 * 65536 + 960 = 39322560.
    c.timer_slots[0] = {85, 480, 1080, 0, {}};
    c.timer_slots[1] = {0, 240, 360, 0, {}};
    c.timer_slots[2] = {85, 600, 960, 0, {}};
    // Backslashes pass through unescaped.
    c.Prj_File = "C:\\p\\x.led";
}

}  // namespace

TEST_F(ProjectFileTest, WriterProducesTheDocumentOfTheFormat) {
    set_card(card());
    // These two caps are written as Screen_W_Max="3" and Screen_P_Max="12".
    screen()->max_regions = 3;
    screen()->max_programs = 12;
    ASSERT_TRUE(add_program(screen()));
    program_struct* p = program(0);
    // Dates pack as year * 65536 + month * 256 + day. 2024/3/5 is 0x07E80305 = 132645637, and
    // 2025/3/5 is 132711173.
    p->start_date = {2024, 3, 5};
    p->end_date = {2025, 3, 5};
    p->start_time = {0, 0, 0};
    // Times pack as hour * 65536 + minute * 256 + second, so 23 * 65536 + 15 * 256 + 59 = 1511227.
    p->end_time = {23, 75, 59};  // a minute of 75 is written as 15
    p->Play_Mode = 2;
    p->Play_Counts = 30;
    p->Play_Week = 255;
    p->Play_Time_Type = 5;
    // An enable value of 1 is written as "true".
    p->tts.TTS_Enable = 1;
    // The CR LF is written as &#13;&#10;, so a reader's attribute normalization cannot turn it
    // into spaces.
    p->tts.TTS_Text = QStringLiteral(u"你好\r\n世界");
    p->tts.TTS_Play_Counts = 2;
    // TTS_Restart is written as a signed byte, so 255 becomes -1.
    p->tts.TTS_Restart = 255;
    // With the program border on, the Frame attributes are written; a later test shows they
    // disappear when it is off.
    p->Frame = 1;
    p->Frame_Width = 3;
    p->Frame_Mode = 1;
    p->Frame_Color = 2;
    p->Frame_Style = 9;
    // Four 7s give 0x07070707 = 117901063. The speeds {1,2,3,4} give 0x01020304 = 16909060, with
    // the first byte highest, which is the reverse of the brightness packing.
    const u8 act[4] = {7, 7, 7, 7}, spd[4] = {1, 2, 3, 4};
    std::copy(act, act + 4, p->Frame_Action);
    std::copy(spd, spd + 4, p->Frame_Speed);

    // With the program border on (3 pixels) new regions sit at 512 - 358 - 2 * 3.
    ASSERT_TRUE(add_window(screen(), REGION_SENSOR));
    window_struct* s = p->current_region;
    s->Custom_Com = "[S14]";
    // The bare LF is written as &#10;.
    s->Custom_Str = "a\nb";
    s->colour_bytes[0] = 2, s->colour_bytes[1] = 1;    // 513
    s->colour_bytes[2] = 0, s->colour_bytes[3] = 6;    // 6
    s->colour_bytes[4] = 200, s->colour_bytes[5] = 1;  // -56 * 256 + 1
    // The panel frame fields appear as set. Panel_Frame_Action and Panel_Frame_Speed keep their
    // new-region values, 16843009 (0x01010101) and 0.
    s->Panel_Frame = 2;
    s->Panel_Frame_Mode = 2;
    s->Panel_Frame_Color = 1;
    s->Panel_Frame_Style = 5;

    // A subtitle file writes Algin, Rotate and Enter_Stay, which an image/text file leaves out
    // (see the next test).
    ASSERT_TRUE(add_window(screen(), REGION_SUBTITLE));
    ASSERT_TRUE(add_file(screen(), "doc/a.rtf"));
    // File In_Action is written as 255, not as a signed -1 like TTS_Restart.
    p->current_region->current_file->In_Action = 255;

    // Region names come from the type and a count ("Sensor-1", "Subtitle-1"). Both regions get the
    // same default place and size. Non-ASCII text appears as escaped UTF-8 bytes.
    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Media Version=\"1.0.0\">\n"
        "\t<Screen Screen_Name=\"\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F"
        "1\" Screen_Width=\"512\" Screen_Height=\"32\""
        " Screen_Control=\"KT-R5\" Screen_Type=\"\xE9\x80\x9A\xE7\x94\xA8P10\xE5\x8D\x95\xE7\xBA\xA2\""
        " Screen_Mode=\"1\" Screen_Net_Mode=\"1\" Screen_IP=\"192.168.1.229\" Screen_dhcp=\"0\""
        " Screen_Stitic_IP=\"192.168.1.230\" Screen_Stitic_GW=\"192.168.1.1\" Screen_Stitic_NM=\"255.255.255.0\""
        " Screen_Stitic_Port=\"50612\" Screen_Server_Used=\"1\" Screen_Server_Mode=\"0\" Screen_Server_IP=\"10.0.0.1\""
        " Screen_Server_Domain=\"relay.example.net\" Screen_Server_Port=\"50615\" Screen_Server_Name=\"qzwpv\""
        " Screen_Server_Password=\"a&amp;b&lt;&quot;c&quot;\" Screen_Server_Beattim=\"60\" Screen_Com=\"COM3\""
        " Screen_ComB=\"57600\" Screen_Color=\"1\" Screen_Oe=\"-56\" Screen_Da=\"2\" Screen_W_Max=\"3\""
        " Screen_P_Max=\"12\" Screen_B_Mode=\"1\" Screen_B_1=\"67305985\" Screen_B_2=\"255\" Screen_B_3=\"0\""
        " Screen_B_4=\"268435456\" Screen_Timer_Global=\"22347861\" Screen_Timer_1=\"31458360\""
        " Screen_Timer_2=\"15729000\" Screen_Timer_3=\"39322560\" Prj_File=\"C:\\p\\x.led\">\n"
        "\t\t<Program Program_Name=\"Program-1\" Frame=\"1\" Frame_Width=\"3\" Frame_Name=\"\" Frame_Mode=\"1\""
        " Frame_Color=\"2\" Frame_Style=\"9\" Frame_Action=\"117901063\" Frame_Speed=\"16909060\" Play_Mode=\"2\""
        " Play_Counts=\"30\" Play_Time_Type=\"5\" Play_Start_Date=\"132645637\" Play_End_Date=\"132711173\""
        " Play_Start_Time=\"0\" Play_End_Time=\"1511227\" Play_Week=\"255\" TTS_Enable=\"true\""
        " TTS_Text=\"\xE4\xBD\xA0\xE5\xA5\xBD&#13;&#10;\xE4\xB8\x96\xE7\x95\x8C\" TTS_Play_Counts=\"2\""
        " TTS_Restart=\"-1\">\n"
        "\t\t\t<Panel Panel_Name=\"Sensor-1\" Panel_Left=\"148\" Panel_Top=\"0\" Panel_Width=\"358\""
        " Panel_Height=\"22\" Panel_Type=\"82\" Panel_Frame=\"2\" Panel_Frame_Name=\"\" Panel_Frame_Mode=\"2\""
        " Panel_Frame_Color=\"1\" Panel_Frame_Style=\"5\" Panel_Frame_Action=\"16843009\" Panel_Frame_Speed=\"0\">\n"
        "\t\t\t\t<Attribute Action=\"0\" Font_Name=\"\xE5\xAE\x8B\xE4\xBD\x93\" Font_Size=\"12\" Font_Para=\"64\""
        " Custom_Com=\"[S14]\" Custom_Str=\"a&#10;b\" Show_Type=\"0\" Show_Temp=\"7\" Show_Humi=\"6\""
        " Show_Noise=\"6\" Temp_Color=\"513\" Humi_Color=\"6\" Noise_Color=\"-14335\" />\n"
        "\t\t\t</Panel>\n"
        "\t\t\t<Panel Panel_Name=\"Subtitle-1\" Panel_Left=\"148\" Panel_Top=\"0\" Panel_Width=\"358\""
        " Panel_Height=\"22\" Panel_Type=\"83\" Panel_Frame=\"0\" Panel_Frame_Name=\"\" Panel_Frame_Mode=\"1\""
        " Panel_Frame_Color=\"0\" Panel_Frame_Style=\"0\" Panel_Frame_Action=\"16843009\" Panel_Frame_Speed=\"0\">\n"
        "\t\t\t\t<File Name=\"doc/a.rtf\" Algin=\"1\" V_Align=\"0\" Rotate=\"0\" In_Action=\"255\" In_Speed=\"1\""
        " Stay=\"5\" Enter_Stay=\"0\" />\n"
        "\t\t\t</Panel>\n"
        "\t\t</Program>\n"
        "\t</Screen>\n"
        "</Media>\n";
    // The document is built in memory without writing a file. The comment is stripped because by
    // default it holds the current time.
    const QByteArray got = project_file_bytes(*screen());
    EXPECT_EQ(without_comment(got).toStdString(), expected.toStdString());

    // The comment: the version text directly followed by the local date and time.
    services().now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    const QByteArray again = project_file_bytes(*screen());
    // a is the start of "<!--" and b the start of "-->", so mid(a + 4, b - a - 4) is the comment
    // text.
    const qsizetype a = again.indexOf("<!--"), b = again.indexOf("-->");
    ASSERT_GT(b, a);
    // With the default regional formats, month, day and hour are not zero-padded but minutes and
    // seconds are.
    EXPECT_TRUE(again.mid(a + 4, b - a - 4).endsWith("2026/1/2 3:04:05")) << again.mid(a, b - a).constData();
    // The comment text starts right after "<!--", with no leading space.
    EXPECT_TRUE(again.mid(a + 4).startsWith("Microsoft ")) << again.mid(a, b - a).constData();
    // The comment sits before the root element.
    EXPECT_LT(a, again.indexOf("<Media"));

    // A regional format with dashes still gives a loadable comment.
    RegionalFormats rf = regional_formats();
    // This date format yields "--", and the time format ends in a dash. XML forbids "--" inside a
    // comment and a comment ending in "-", so the writer has to alter the text for the document to
    // load.
    rf.short_date = QStringLiteral("yyyy--MM--dd-");
    rf.long_time = QStringLiteral("HH-mm-ss-");
    set_regional_formats(rf);
    const QByteArray dashed = project_file_bytes(*screen());
    pugi::xml_document doc;
    // pugixml reporting status_ok shows the altered comment still parses.
    EXPECT_EQ(doc.load_buffer(dashed.constData(), size_t(dashed.size())).status, pugi::status_ok);
}

// A new timer region in a program whose border is left off.
TEST_F(ProjectFileTest, WriterLeavesOutAnOffBorderAndAnImpossibleTarget) {
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_TIMER));
    window_struct* t = program(0)->current_region;
    // Each call serializes the model again, so it sees the latest changes to t. Each call also
    // checks that an off border writes no Frame attributes, and it returns "<absent>" when the
    // asked-for attribute is missing.
    auto attribute_of = [&](const char* name) {
        pugi::xml_document doc;
        const QByteArray bytes = project_file_bytes(*screen());
        doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        pugi::xml_node prg = doc.child("Media").child("Screen").child("Program");
        EXPECT_FALSE(prg.attribute("Frame"));
        EXPECT_FALSE(prg.attribute("Frame_Width"));
        EXPECT_FALSE(prg.attribute("Frame_Speed"));
        return QString::fromUtf8(prg.child("Panel").child("Attribute").attribute(name).as_string("<absent>"));
    };
    // A new timer's target is 2012/4/6 at 0:00:00.
    EXPECT_EQ(attribute_of("Target_Date"), "2012/4/6");
    EXPECT_EQ(attribute_of("Target_Time"), "0:00:00");
    // Hour 24 is impossible: only Target_Time is dropped, and the date is still written.
    t->target.hour = 24;
    EXPECT_EQ(attribute_of("Target_Date"), "2012/4/6");
    EXPECT_EQ(attribute_of("Target_Time"), "<absent>");
    // Month 0 drops the date as well, while the time stays absent.
    t->target.month = 0;
    EXPECT_EQ(attribute_of("Target_Date"), "<absent>");
    EXPECT_EQ(attribute_of("Target_Time"), "<absent>");
}

// The child elements of every region type, written by hand from the format's
// tables: a new region of each type, then the same types with a distinct value
// in every field so that a swapped or misnamed attribute shows.
TEST_F(ProjectFileTest, WriterChildElementsOfEveryType) {
    // Nine types; sensor and subtitle regions are covered by the document test above.
    const int types[] = {REGION_IMAGE_TEXT,   REGION_TIME,          REGION_DIAL,     REGION_TIMER,
                         REGION_DYNAMIC_FONT, REGION_MULTIFUNCTION, REGION_FESTIVAL, REGION_DYNAMIC_DRAWING,
                         REGION_WEATHER};
    // Room for nine regions in each program.
    screen()->max_regions = 16;
    // Round 0 leaves new regions at their defaults, and round 1 sets distinct values. The two
    // programs give eighteen File and Attribute lines, in order.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(add_program(screen()));
        for (int type : types) {
            ASSERT_TRUE(add_window(screen(), type));
            window_struct* w = screen()->play_list->current_program->current_region;
            if (type == REGION_IMAGE_TEXT) {
                // Different file names tell the two rounds apart.
                ASSERT_TRUE(add_file(screen(), round ? "b.bmp" : "a.bmp"));
                if (round) {
                    file_struct* f = w->current_file;
                    f->In_Action = 255, f->In_Speed = 7, f->Stay = 65536, f->V_Align = 2;
                    f->Algin = 2, f->Rotate = 3, f->Enter_Stay = 4;  // not written for image/text
                }
                // An image/text region writes a File element and no Attribute element.
                continue;
            }
            // The long default templates are left out of the expected text.
            if (type != REGION_DYNAMIC_FONT && type != REGION_DYNAMIC_DRAWING && type != REGION_FESTIVAL)
                w->Custom_Com = "c", w->Custom_Str = "s";
            if (round == 0) continue;
            // The font is set for every type, but a dynamic font region writes only Font_Size and
            // a dynamic drawing region writes none.
            w->Font_Name = "Arial", w->Font_Size = 20, w->Font_Para = 0x20;
            switch (type) {
            case REGION_TIME:
                // Action 0x85 is written as 133. show_flags[1] = 255 gives Week_Show="-1", and
                // colour 200 gives Time_Color="-56". Diff {1,5,45} packs as 1 * 2^24 + 5 * 65536 +
                // 45 * 256 = 17116416.
                w->Action = 0x85, w->Show_Type = 2;
                w->show_flags[0] = 1, w->show_flags[1] = 255, w->show_flags[2] = 0;
                w->style_bytes[0] = 5, w->style_bytes[1] = 4, w->style_bytes[2] = 3;
                w->colour_bytes[0] = 6, w->colour_bytes[1] = 2, w->colour_bytes[2] = 200;
                w->Diff = {1, 5, 45};
                break;
            case REGION_DIAL:
                // Settings 1 to 4 fill C03 with the first byte highest (0x01020304 = 16909060).
                // C46, MT03, MS03 and LW03 take three bytes each, so 5,6,7 gives 0x050607 = 329223
                // and 14,15,16 gives 0x0E0F10 = 921360.
                for (int i = 0; i < 16; ++i) w->dial_settings[i] = u8(i + 1);
                w->Action = 9, w->Show_Type = 9, w->style_bytes[0] = 9;  // not written for a dial
                // For a dial these flags become Text_Show, Date_Show and Week_Show, so 255 is
                // written as -1.
                w->show_flags[0] = 0, w->show_flags[1] = 255, w->show_flags[2] = 1;
                w->style_bytes[1] = 4, w->style_bytes[2] = 3;
                w->colour_bytes[0] = 1, w->colour_bytes[1] = 2, w->colour_bytes[2] = 6;
                // 1 * 2^24 + 8 * 65536 + 30 * 256 = 17309184.
                w->Diff = {1, 8, 30};
                break;
            case REGION_TIMER:
                // 0x8F is written as 143, flag 0x7F becomes Show_Info="127", and colour 255
                // becomes Time_Color="-1".
                w->Action = 0x8F, w->Show_Type = 1, w->show_flags[0] = 0x7F;
                w->colour_bytes[0] = 3, w->colour_bytes[1] = 255;
                // A valid target is written as "1999/12/31" and "23:59:58".
                w->target = {1999, 12, 31, 23, 59, 58};
                break;
            case REGION_DYNAMIC_FONT:
                // A dynamic font region maps these to Align 2, Win_Type 1, Win_NO "z" and Def_Txt
                // "a&#10;b", and its Action becomes Def_Action.
                w->Font_Size = 64, w->Font_Para = 2, w->Show_Type = 1, w->Custom_Com = "z", w->Custom_Str = "a\nb";
                w->Action = 255, w->Def_Action_Speed = 31, w->Def_Stay = 65535;
                break;
            case REGION_MULTIFUNCTION:
                w->Action = 0x8F, w->Show_Type = 2;
                // The flags {1,0,1} become Show="16777472", which is 0x01000100.
                w->show_flags[0] = 1, w->show_flags[1] = 0, w->show_flags[2] = 1;
                break;
            case REGION_FESTIVAL:
                // Font_Para 0x80 is written as 128.
                w->Action = 9, w->Font_Name = QStringLiteral(u"黑体"), w->Font_Size = 40, w->Font_Para = 0x80;
                w->Font_Color = 6, w->Text = QStringLiteral(u"1|?|0x0101|?|新建节日\r\n");
                break;
            case REGION_DYNAMIC_DRAWING:
                // Custom_Com becomes Win_NO, the only attribute a drawing region writes.
                w->Custom_Com = "k";
                break;
            case REGION_WEATHER: {
                w->Action = 5, w->Font_Para = 0x40, w->Show_Type = 2;
                // 255 becomes Temp_Show="-1"; the other flags are written as they are.
                const u8 flags[7] = {1, 0, 255, 0, 2, 3, 4};  // Title .. UVI
                std::copy(flags, flags + 7, w->show_flags);
                // style_bytes[0] becomes Icon_Size, Show_Day3 of 255 becomes -1, and
                // colour_bytes[0] becomes Color.
                w->style_bytes[0] = 1, w->Show_Day1 = 0, w->Show_Day2 = 1, w->Show_Day3 = 255, w->colour_bytes[0] = 6;
                // The empty county replaces the default county and is written as "".
                w->Province = QStringLiteral(u"广东"), w->City = QStringLiteral(u"深圳"), w->County = "";
                break;
            }
            }
        }
    }

    const std::vector<std::string> expected = {
        // New regions.
        "<File Name=\"a.bmp\" In_Action=\"0\" In_Speed=\"1\" Stay=\"5\" V_Align=\"0\" />",
        "<Attribute Action=\"0\" Font_Name=\"宋体\" Font_Size=\"12\" Font_Para=\"64\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"0\" Date_Show=\"0\" Week_Show=\"0\" Time_Show=\"1\" Date_Style=\"0\""
        " Week_Style=\"0\" Time_Style=\"0\" Date_Color=\"0\" Week_Color=\"0\" Time_Color=\"0\" Diff=\"0\" />",
        "<Attribute C03=\"0\" C46=\"0\" MT03=\"0\" MS03=\"131585\" LW03=\"131585\" Font_Name=\"宋体\""
        " Font_Size=\"10\" Font_Para=\"64\" Custom_Com=\"c\" Custom_Str=\"s\" Text_Show=\"1\" Date_Show=\"1\""
        " Week_Show=\"0\" Date_Style=\"2\" Week_Style=\"0\" Text_Color=\"0\" Date_Color=\"0\" Week_Color=\"0\""
        " Diff=\"0\" />",
        "<Attribute Action=\"0\" Font_Name=\"宋体\" Font_Size=\"12\" Font_Para=\"64\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"0\" Show_Info=\"6\" Text_Color=\"0\" Time_Color=\"0\""
        " Target_Date=\"2012/4/6\" Target_Time=\"0:00:00\" />",
        "<Attribute Font_Size=\"12\" Align=\"0\" Win_Type=\"0\" Win_NO=\"0\" Def_Txt=\"\" Def_Action=\"0\""
        " Def_Action_Speed=\"0\" Def_Stay=\"5\" />",
        "<Attribute Action=\"0\" Font_Name=\"宋体\" Font_Size=\"12\" Font_Para=\"64\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"0\" Show=\"256\" />",
        "<Attribute Action=\"0\" Font_Name=\"宋体\" Font_Size=\"12\" Font_Para=\"64\" Font_Color=\"0\" Text=\"\" />",
        "<Attribute Win_NO=\"0\" />",
        "<Attribute Action=\"131\" Font_Name=\"宋体\" Font_Size=\"12\" Font_Para=\"128\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"1\" Title_Show=\"0\" Icon_Show=\"1\" Temp_Show=\"1\" Weather_Show=\"1\""
        " Wind_Force_Show=\"0\" Humidity_Show=\"0\" UVI_Show=\"0\" Icon_Size=\"0\" Show_Day1=\"1\" Show_Day2=\"0\""
        " Show_Day3=\"0\" Color=\"0\" Province=\"北京\" City=\"北京\" County=\"北京\" />",
        // Distinct values.
        "<File Name=\"b.bmp\" In_Action=\"255\" In_Speed=\"7\" Stay=\"65536\" V_Align=\"2\" />",
        "<Attribute Action=\"133\" Font_Name=\"Arial\" Font_Size=\"20\" Font_Para=\"32\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"2\" Date_Show=\"1\" Week_Show=\"-1\" Time_Show=\"0\" Date_Style=\"5\""
        " Week_Style=\"4\" Time_Style=\"3\" Date_Color=\"6\" Week_Color=\"2\" Time_Color=\"-56\" Diff=\"17116416\" />",
        "<Attribute C03=\"16909060\" C46=\"329223\" MT03=\"526602\" MS03=\"723981\" LW03=\"921360\""
        " Font_Name=\"Arial\" Font_Size=\"20\" Font_Para=\"32\" Custom_Com=\"c\" Custom_Str=\"s\" Text_Show=\"0\""
        " Date_Show=\"-1\" Week_Show=\"1\" Date_Style=\"4\" Week_Style=\"3\" Text_Color=\"1\" Date_Color=\"2\""
        " Week_Color=\"6\" Diff=\"17309184\" />",
        "<Attribute Action=\"143\" Font_Name=\"Arial\" Font_Size=\"20\" Font_Para=\"32\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"1\" Show_Info=\"127\" Text_Color=\"3\" Time_Color=\"-1\""
        " Target_Date=\"1999/12/31\" Target_Time=\"23:59:58\" />",
        "<Attribute Font_Size=\"64\" Align=\"2\" Win_Type=\"1\" Win_NO=\"z\" Def_Txt=\"a&#10;b\" Def_Action=\"255\""
        " Def_Action_Speed=\"31\" Def_Stay=\"65535\" />",
        "<Attribute Action=\"143\" Font_Name=\"Arial\" Font_Size=\"20\" Font_Para=\"32\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"2\" Show=\"16777472\" />",
        "<Attribute Action=\"9\" Font_Name=\"黑体\" Font_Size=\"40\" Font_Para=\"128\" Font_Color=\"6\""
        " Text=\"1|?|0x0101|?|新建节日&#13;&#10;\" />",
        "<Attribute Win_NO=\"k\" />",
        "<Attribute Action=\"5\" Font_Name=\"Arial\" Font_Size=\"20\" Font_Para=\"64\" Custom_Com=\"c\""
        " Custom_Str=\"s\" Show_Type=\"2\" Title_Show=\"1\" Icon_Show=\"0\" Temp_Show=\"-1\" Weather_Show=\"0\""
        " Wind_Force_Show=\"2\" Humidity_Show=\"3\" UVI_Show=\"4\" Icon_Size=\"1\" Show_Day1=\"0\" Show_Day2=\"1\""
        " Show_Day3=\"-1\" Color=\"6\" Province=\"广东\" City=\"深圳\" County=\"\" />",
    };
    std::vector<std::string> got;
    // Keeps only the Attribute and File lines, with the indentation trimmed, in document order:
    // program by program, region by region.
    for (const QByteArray& line : project_file_bytes(*screen()).split('\n')) {
        const QByteArray t = line.trimmed();
        if (t.startsWith("<Attribute") || t.startsWith("<File")) got.push_back(t.toStdString());
    }
    // The counts are checked first so the index loop below cannot run past got.
    ASSERT_EQ(got.size(), expected.size());
    // The index is printed so a failure names the mismatched line.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}
