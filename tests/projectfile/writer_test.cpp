// The writer's document, byte for byte (apart from the comment), against text
// written by hand from the file format's tables.
#include "doubles.h"
#include "model/projectfile/xml_values.h"

#include <pugixml.hpp>

namespace {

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
    c.Screen_Server_Password = "a&b<\"c\"";
    c.Screen_Server_Beattim = 60;
    c.Screen_Com = "COM3";
    c.Screen_ComB = "57600";
    c.Screen_Color = 1;
    c.Screen_Oe = 200;  // a signed byte: written as -56
    c.Screen_Da = 2;
    c.Screen_B_Mode = 1;
    const u8 b[16] = {1, 2, 3, 4, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16};
    std::copy(b, b + 16, c.brightness);
    c.timer_switch_on = 1;
    c.timer_slots[0] = {85, 480, 1080, 0, {}};
    c.timer_slots[1] = {0, 240, 360, 0, {}};
    c.timer_slots[2] = {85, 600, 960, 0, {}};
    c.Prj_File = "C:\\p\\x.led";
}

}  // namespace

TEST_F(ProjectFileTest, WriterProducesTheDocumentOfTheFormat) {
    set_card(card());
    screen()->max_regions = 3;
    screen()->max_programs = 12;
    ASSERT_TRUE(add_program(screen()));
    program_struct* p = program(0);
    p->start_date = {2024, 3, 5};
    p->end_date = {2025, 3, 5};
    p->start_time = {0, 0, 0};
    p->end_time = {23, 75, 59};  // a minute of 75 is written as 15
    p->Play_Mode = 2;
    p->Play_Counts = 30;
    p->Play_Week = 255;
    p->Play_Time_Type = 5;
    p->tts.TTS_Enable = 1;
    p->tts.TTS_Text = QStringLiteral(u"你好\r\n世界");
    p->tts.TTS_Play_Counts = 2;
    p->tts.TTS_Restart = 255;
    p->Frame = 1;
    p->Frame_Width = 3;
    p->Frame_Mode = 1;
    p->Frame_Color = 2;
    p->Frame_Style = 9;
    const u8 act[4] = {7, 7, 7, 7}, spd[4] = {1, 2, 3, 4};
    std::copy(act, act + 4, p->Frame_Action);
    std::copy(spd, spd + 4, p->Frame_Speed);

    // With the program border on (3 pixels) new regions sit at 512 - 358 - 2 * 3.
    ASSERT_TRUE(add_window(screen(), REGION_SENSOR));
    window_struct* s = p->current_region;
    s->Custom_Com = "[S14]";
    s->Custom_Str = "a\nb";
    s->colour_bytes[0] = 2, s->colour_bytes[1] = 1;    // 513
    s->colour_bytes[2] = 0, s->colour_bytes[3] = 6;    // 6
    s->colour_bytes[4] = 200, s->colour_bytes[5] = 1;  // -56 * 256 + 1
    s->Panel_Frame = 2;
    s->Panel_Frame_Mode = 2;
    s->Panel_Frame_Color = 1;
    s->Panel_Frame_Style = 5;

    ASSERT_TRUE(add_window(screen(), REGION_SUBTITLE));
    ASSERT_TRUE(add_file(screen(), "doc/a.rtf"));
    p->current_region->current_file->In_Action = 255;

    const QByteArray expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<Media Version=\"1.0.0\">\n"
        "\t<Screen Screen_Name=\"\xE6\x98\xBE\xE7\xA4\xBA\xE5\xB1\x8F" "1\" Screen_Width=\"512\" Screen_Height=\"32\""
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
    const QByteArray got = project_file_bytes();
    EXPECT_EQ(without_comment(got).toStdString(), expected.toStdString());

    // The comment: the version text directly followed by the local date and time.
    services().now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
    const QByteArray again = project_file_bytes();
    const qsizetype a = again.indexOf("<!--"), b = again.indexOf("-->");
    ASSERT_GT(b, a);
    EXPECT_TRUE(again.mid(a + 4, b - a - 4).endsWith("2026/1/2 3:04:05")) << again.mid(a, b - a).constData();
    EXPECT_TRUE(again.mid(a + 4).startsWith("Microsoft ")) << again.mid(a, b - a).constData();
    EXPECT_LT(a, again.indexOf("<Media"));

    // A regional format with dashes still gives a loadable comment.
    RegionalFormats rf = regional_formats();
    rf.short_date = QStringLiteral("yyyy--MM--dd-");
    rf.long_time = QStringLiteral("HH-mm-ss-");
    set_regional_formats(rf);
    const QByteArray dashed = project_file_bytes();
    pugi::xml_document doc;
    EXPECT_EQ(doc.load_buffer(dashed.constData(), size_t(dashed.size())).status, pugi::status_ok);
}

TEST_F(ProjectFileTest, WriterLeavesOutAnOffBorderAndAnImpossibleTarget) {
    ASSERT_TRUE(add_program(screen()));
    ASSERT_TRUE(add_window(screen(), REGION_TIMER));
    window_struct* t = program(0)->current_region;
    auto attribute_of = [&](const char* name) {
        pugi::xml_document doc;
        const QByteArray bytes = project_file_bytes();
        doc.load_buffer(bytes.constData(), size_t(bytes.size()));
        pugi::xml_node prg = doc.child("Media").child("Screen").child("Program");
        EXPECT_FALSE(prg.attribute("Frame"));
        EXPECT_FALSE(prg.attribute("Frame_Width"));
        EXPECT_FALSE(prg.attribute("Frame_Speed"));
        return QString::fromUtf8(prg.child("Panel").child("Attribute").attribute(name).as_string("<absent>"));
    };
    EXPECT_EQ(attribute_of("Target_Date"), "2012/4/6");
    EXPECT_EQ(attribute_of("Target_Time"), "0:00:00");
    t->target.hour = 24;
    EXPECT_EQ(attribute_of("Target_Date"), "2012/4/6");
    EXPECT_EQ(attribute_of("Target_Time"), "<absent>");
    t->target.month = 0;
    EXPECT_EQ(attribute_of("Target_Date"), "<absent>");
    EXPECT_EQ(attribute_of("Target_Time"), "<absent>");
}
