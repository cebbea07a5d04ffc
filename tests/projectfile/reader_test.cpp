// Reading hand-written project files into the model.
#include "doubles.h"
#include "model/borders/borders.h"
#include "model/projectfile/element_attributes.h"

#include <QDir>

#include <pugixml.hpp>

TEST_F(ProjectFileTest, ReadsTheExamplesFixture) {
    card().Screen_Width = 640;  // absent from the file: kept
    card().Screen_Type = "before";
    const QString file = testsupport::fixture("projectfile/examples.led");
    const OpenResult r = open_project_file(*screen(), file);
    ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
    EXPECT_EQ(card().Prj_File, file);
    EXPECT_EQ(services().project_loading, 0);
    EXPECT_EQ(ws->refresh_calls, 1);
    for (int seen : ws->loading_seen) EXPECT_EQ(seen, 85);

    // Screen: the second Screen element's attributes overwrite the first's.
    EXPECT_EQ(card().controller_name, "Hall");
    EXPECT_EQ(screen()->name.str(), QStringLiteral(u"显示屏1"));
    EXPECT_EQ(card().Screen_Width, 640);
    EXPECT_EQ(card().Screen_Height, 64);
    EXPECT_EQ(card().Screen_Server_IP, "10.2.2.2");
    EXPECT_EQ(card().Screen_Type, "P10");
    EXPECT_EQ(card().Screen_Oe, 255);
    EXPECT_EQ(screen()->max_regions, 12);
    const u8 b[4] = {1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(card().brightness[i], b[i]);
    EXPECT_EQ(card().timer_switch_on, 1);
    EXPECT_EQ(card().timer_slots[0].marker, 85);
    EXPECT_EQ(card().timer_slots[1].marker, 0);
    EXPECT_EQ(card().timer_slots[2].marker, 85);
    EXPECT_EQ(card().timer_slots[0].on_minute, 480);
    EXPECT_EQ(card().timer_slots[0].off_minute, 1080);

    // Programs of both Screen elements, in order.
    ASSERT_EQ(screen()->play_list->program_count, 2);
    program_struct* p = program(0);
    EXPECT_EQ(p->Program_Name.str(), "P1");
    EXPECT_EQ(ws->programs[0].text, "P1");
    EXPECT_EQ(p->Play_Mode, 1);
    EXPECT_EQ(p->Play_Counts, 1);
    EXPECT_EQ(p->start_date.year, 2013);
    EXPECT_EQ(p->start_date.month, 12);
    EXPECT_EQ(p->start_date.day, 10);
    EXPECT_EQ(p->end_date.year, 2013);
    EXPECT_EQ(p->start_time.hour, 0);
    EXPECT_EQ(p->end_time.hour, 23);
    EXPECT_EQ(p->end_time.minute, 59);
    EXPECT_EQ(p->end_time.second, 59);
    EXPECT_EQ(p->tts.TTS_Enable, 1);
    EXPECT_EQ(p->tts.TTS_Restart, 255);
    EXPECT_EQ(p->tts.TTS_Text, "line1\r\nline2");
    // Border: style 40 is single entry 9 (3 rows); two-colour screen, colour 2
    // is yellow: the red level lands in red and green.
    EXPECT_EQ(p->Frame, 1);
    EXPECT_EQ(p->Frame_Style, 40);
    EXPECT_EQ(p->Frame_Width, 3);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(p->Frame_Speed[i], 7);
        EXPECT_EQ(p->Frame_Action[i], 1);
    }
    for (int x = 0; x < 64; ++x) {
        const u32 red = borders::pixel(borders::Kind::Single, 9, x, 2) & 0xFF;
        EXPECT_EQ(p->frame_pattern[2][x], red | (red << 8));
    }
    EXPECT_EQ(program(1)->Program_Name.str(), "P2");
    EXPECT_EQ(program(1)->Play_Counts, -1);
    EXPECT_EQ(program(1)->Frame, 0);  // Frame other than 1: the whole border group is ignored
    EXPECT_EQ(program(1)->Frame_Style, 0);
    EXPECT_EQ(program(1)->Frame_Mode, 1);

    // Regions: ten of known letters; 85 and 71 logged, 70 silent.
    EXPECT_EQ(p->region_count, 10);
    EXPECT_EQ(log.count("unknow"), 2);
    for (const auto& l : log.lines)
        if (l.text == "unknow") {
            EXPECT_EQ(l.colour, 0xFF0000u);
        }

    window_struct* time = region(0, 0);
    EXPECT_EQ(time->type, REGION_TIME);
    EXPECT_EQ(time->Panel_Name.str(), "clock");
    EXPECT_EQ(ws->programs[0].regions[0], "clock");  // the tree shows the saved name
    EXPECT_EQ(time->Panel_Left, 1);
    EXPECT_EQ(time->Panel_Top, 2);
    EXPECT_EQ(time->Panel_Width, 30);
    EXPECT_EQ(time->Panel_Height, 16);
    EXPECT_EQ(time->Diff.sign, 0);
    EXPECT_EQ(time->Diff.hours, 8);
    EXPECT_EQ(time->Diff.minutes, 30);
    EXPECT_EQ(time->show_flags[0], 255);
    EXPECT_EQ(time->Action, 133);  // a time region reads its Action
    EXPECT_TRUE(time->Font_Name.empty());
    EXPECT_EQ(time->Custom_Com.str(), default_template(1));

    window_struct* sensor = region(0, 1);
    EXPECT_EQ(sensor->colour_bytes[0], 2);
    EXPECT_EQ(sensor->colour_bytes[1], 1);
    EXPECT_EQ(sensor->colour_bytes[2], 0);
    EXPECT_EQ(sensor->Action, 0);

    window_struct* dial = region(0, 2);
    const u8 dial_expected[16] = {1, 2, 3, 4, 2, 3, 4, 1, 1, 1, 2, 2, 1, 0, 0, 0};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dial->dial_settings[i], dial_expected[i]) << i;
    EXPECT_EQ(dial->Diff.sign, 1);
    EXPECT_EQ(dial->Diff.hours, 8);
    EXPECT_EQ(dial->Diff.minutes, 30);
    EXPECT_EQ(dial->Font_Name.str(), QStringLiteral(u"宋体"));

    window_struct* multi = region(0, 3);
    EXPECT_EQ(multi->show_flags[0], 1);
    EXPECT_EQ(multi->show_flags[1], 1);
    EXPECT_EQ(multi->show_flags[2], 1);
    EXPECT_EQ(multi->Action, 0);

    window_struct* pics = region(0, 4);
    ASSERT_EQ(pics->file_count, 2);
    const QString folder = QFileInfo(file).absolutePath() + "/";
    EXPECT_EQ(pics->first_file->path.str(), folder + "doc/a.bmp");
    EXPECT_EQ(pics->first_file->In_Action, 0);
    EXPECT_EQ(pics->first_file->In_Speed, 1);
    EXPECT_EQ(pics->first_file->Stay, 5);
    EXPECT_EQ(pics->first_file->current_page, 0);
    EXPECT_EQ(pics->first_file->page_count, 1);  // the preview stores the page count
    file_struct* second = pics->first_file->next;
    EXPECT_EQ(second->path.str(), "x\\..\\b.bmp");  // no leading "..\": unchanged
    EXPECT_EQ(second->In_Action, 255);
    EXPECT_EQ(second->V_Align, 2);
    EXPECT_EQ(second->Algin, 1);  // never read for image/text files
    EXPECT_EQ(second->Enter_Stay, 0);
    EXPECT_EQ(static_cast<FakePanel*>(pics->region_panel)->repaints, 2);
    EXPECT_EQ(pics->Panel_Frame, 2);
    EXPECT_EQ(pics->Panel_Frame_Style, 2);  // 33 mod 31
    for (int x = 0; x < 64; ++x) EXPECT_EQ(pics->frame_pattern[0][x], x < 32 ? 0xFFu : 0u);

    window_struct* weather = region(0, 5);
    EXPECT_EQ(weather->Action, 0x83);
    EXPECT_TRUE(weather->Province.empty());
    EXPECT_EQ(weather->City.str(), QStringLiteral(u"北京"));
    EXPECT_EQ(weather->show_flags[0], 255);
    EXPECT_EQ(weather->show_flags[1], 1);

    window_struct* festival = region(0, 6);
    EXPECT_EQ(festival->Text, QStringLiteral(u"1|?|0x0101|?|新建节日\r\n"));
    EXPECT_EQ(festival->Font_Color, 0);
    EXPECT_NE(festival->Font_Para, 99);

    window_struct* dyzk = region(0, 7);
    EXPECT_EQ(dyzk->Custom_Str.str(), "hello");
    EXPECT_TRUE(dyzk->Custom_Com.empty());
    EXPECT_EQ(dyzk->Def_Stay, 5);
    EXPECT_EQ(dyzk->Font_Size, 12);

    window_struct* drawing = region(0, 8);
    EXPECT_EQ(drawing->Custom_Com.str(), "0");
    EXPECT_EQ(drawing->Panel_Frame, 3);
    EXPECT_EQ(drawing->Panel_Frame_Style, 4);  // 40 mod 36
    EXPECT_EQ(drawing->Panel_Frame_Action[0], 1);
    EXPECT_EQ(drawing->Panel_Frame_Action[3], 4);
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 64; ++x)
            EXPECT_EQ(drawing->frame_pattern[r][x], borders::pixel(borders::Kind::Multi, 4, x, r) & 0xFFFF);

    window_struct* timer = region(0, 9);
    EXPECT_EQ(timer->target.year, 2012);  // "letters": the date stays
    EXPECT_EQ(timer->target.month, 4);
    EXPECT_EQ(timer->target.hour, 13);
    EXPECT_EQ(timer->target.minute, 14);
    EXPECT_EQ(timer->target.second, 15);
    EXPECT_EQ(timer->show_flags[0], 255);
}

TEST_F(ProjectFileTest, TypedConversionsRefuseWhatDoesNotFit) {
    struct Case {
        const char* attribute;  // on a time region's Attribute element, or on its Program
        const char* text;
        bool ok;
        const char* range = nullptr;  // told with the refusal
    };
    const char* const kOverflow = "99999999999999999999999";
    const Case cases[] = {
        {"Font_Size", "255", true},
        {"Font_Size", "256", false, "0 到 255"},
        {"Font_Size", "-1", false},
        {"Font_Size", "1x", false},
        {"Font_Size", "", false},
        {"Font_Size", " 7 ", true},
        {"Date_Show", "-128", true},
        {"Date_Show", "127", true},
        {"Date_Show", "128", false, "-128 到 127"},
        {"Date_Show", "200", false},
        {"Diff", "4294967295", true},
        {"Diff", "4294967296", false},
        {"Diff", "-1", false},
        {"Diff", "0x10", false},
        {"Action", "+5", true},
        {"Font_Size", "007", true},
        {"Date_Show", "-0", true},
        {"Font_Size", "-", false},
        {"Date_Show", "-129", false},
        {"Diff", "9999999999999999999", false},
        {"Diff", kOverflow, false, "0 到 4294967295"},
        // The program's schedule: text that is no number counts as 0, a
        // number must fit 32 unsigned bits.
        {"Play_Start_Date", kOverflow, false, "0 到 4294967295"},
        {"Play_End_Date", kOverflow, false, "0 到 4294967295"},
        {"Play_Start_Time", kOverflow, false, "0 到 4294967295"},
        {"Play_End_Time", kOverflow, false, "0 到 4294967295"},
        {"Play_Start_Date", "4294967296", false, "0 到 4294967295"},
        {"Play_End_Time", "-1", false, "0 到 4294967295"},
        {"Play_Start_Date", "4294967295", true},
        {"Play_End_Time", " 0 ", true},
        {"Play_Start_Date", "letters", true},
        {"Play_End_Date", "", true},
        // A border's width, the program's or a region's, is 0 to 8 (the
        // program's comes from its table; what is written must still be one).
        {"Frame_Width", kOverflow, false, "0 到 8"},
        {"Frame_Width", "256", false, "0 到 8"},
        {"Frame_Width", "255", false, "0 到 8"},
        {"Frame_Width", "9", false, "0 到 8"},
        {"Frame_Width", "8", true},
        {"Panel_Frame", "9", false, "0 到 8"},
        {"Panel_Frame", "255", false, "0 到 8"},
        {"Panel_Frame", "-1", false, "0 到 8"},
        {"Panel_Frame", "8", true},
        {"Panel_Frame", "0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.text);
        fresh_model();
        const QString file = path("t.led");
        const QByteArray name(c.attribute);
        const QByteArray assigned = name + "=\"" + c.text + "\"";
        const bool on_program = name.startsWith("Play_") || name.startsWith("Frame");
        const bool on_panel = name.startsWith("Panel_");
        const QByteArray xml = "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen><Program Program_Name=\"p\" " +
                               (on_program ? "Frame=\"1\" " + assigned : QByteArray()) +
                               "><Panel Panel_Name=\"n\" Panel_Left=\"0\" Panel_Top=\"0\" Panel_Width=\"1\" "
                               "Panel_Height=\"1\" Panel_Type=\"67\" " +
                               (on_panel ? assigned : QByteArray()) + "><Attribute " +
                               (on_program || on_panel ? QByteArray() : assigned) +
                               "/></Panel></Program></Screen></Media>";
        ASSERT_TRUE(testsupport::writeFile(file, xml));
        const OpenResult r = open_project_file(*screen(), file);
        EXPECT_EQ(r.outcome == OpenOutcome::Opened, c.ok);
        if (!c.ok) {
            EXPECT_TRUE(r.error.contains(c.attribute)) << r.error.toStdString();
        }
        if (c.range) {
            EXPECT_TRUE(r.error.contains(QString::fromUtf8(c.range))) << r.error.toStdString();
        }
    }
}

TEST_F(ProjectFileTest, TimerTargetSurvivesUnderSeveralRegionalSettings) {
    for (const QLocale& locale :
         {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
          QLocale(QLocale::Chinese, QLocale::China), QLocale::c()}) {
        SCOPED_TRACE(locale.name().toStdString());
        set_regional_formats(regional_formats_for(locale));
        fresh_model();
        ASSERT_TRUE(add_program(screen()));
        ASSERT_TRUE(add_window(screen(), REGION_TIMER));
        program(0)->current_region->target = {1905, 11, 30, 21, 5, 9};
        const QString file = path("timer.led");
        ASSERT_TRUE(write_project_file(*screen(), file).ok);
        fresh_model();
        ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
        const auto& t = region(0, 0)->target;
        EXPECT_EQ(t.year, 1905);
        EXPECT_EQ(t.month, 11);
        EXPECT_EQ(t.day, 30);
        EXPECT_EQ(t.hour, 21);
        EXPECT_EQ(t.minute, 5);
        EXPECT_EQ(t.second, 9);
    }
}

// The direct reading of dates and times as the formats write them must give
// what Qt's parser gives, under every locale Qt knows, for written texts and
// for texts a little off.
TEST_F(ProjectFileTest, RegionalTextsReadAsQtReadsThem) {
    const QDate dates[] = {{1905, 11, 30}, {2024, 2, 29}, {2012, 4, 6}, {2000, 1, 1}, {999, 12, 31}};
    const QTime times[] = {{21, 5, 9}, {0, 0, 0}, {9, 30, 59}, {12, 0, 1}};
    auto variants = [](const QString& t) {
        return QStringList{t, QLatin1Char('0') + t, t.left(t.size() - 1), t + QLatin1Char('0'), t.toUpper()};
    };
    const QList<QLocale> locales =
        QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
    ASSERT_GT(locales.size(), 100);
    for (const QLocale& locale : locales) {
        const RegionalFormats rf = regional_formats_for(locale);
        set_regional_formats(rf);
        for (const QDate& d : dates)
            for (const QString& text : variants(locale.toString(d, rf.short_date)))
                ASSERT_EQ(regional_date_from_text(text), locale.toDate(text, rf.short_date))
                    << locale.name().toStdString() << " " << rf.short_date.toStdString() << " " << text.toStdString();
        for (const QTime& t : times)
            for (const QString& text : variants(locale.toString(t, rf.long_time)))
                ASSERT_EQ(regional_time_from_text(text), locale.toTime(text, rf.long_time))
                    << locale.name().toStdString() << " " << rf.long_time.toStdString() << " " << text.toStdString();
    }
}

// Of two attributes of one name, the first counts (the second is not even
// converted), as a lookup by name finds it.
TEST_F(ProjectFileTest, FirstOfTwoSameNamedAttributesCounts) {
    const QString file = path("twice.led");
    ASSERT_TRUE(testsupport::writeFile(
        file, "<?xml version=\"1.0\"?><Media Version=\"1.0.0\"><Screen Screen_Width=\"64\" Screen_Width=\"x\">"
              "<Program Program_Name=\"p\"><Panel Panel_Name=\"first\" Panel_Name=\"second\" Panel_Left=\"0\" "
              "Panel_Top=\"0\" Panel_Width=\"1\" Panel_Height=\"1\" Panel_Type=\"67\">"
              "<Attribute Font_Size=\"9\" Font_Size=\"1x\"/></Panel></Program></Screen></Media>"));
    const OpenResult r = open_project_file(*screen(), file);
    ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
    EXPECT_EQ(card().Screen_Width, 64);
    EXPECT_EQ(region(0, 0)->Panel_Name.str(), QStringLiteral("first"));
    EXPECT_EQ(region(0, 0)->Font_Size, 9);
}

// A name counts only whole: one cut short, one longer, one that differs in
// its last letter are passed over where the name read before them was the one
// the reader expects there (read from a file, and from a document built in
// memory, whose names lie outside the bytes being read).
TEST_F(ProjectFileTest, AnAttributeNameCountsOnlyWhole) {
    const QByteArray good =
        "<Media Version=\"1.0.0\"><Screen><Program Program_Name=\"p\" Frame=\"0\"><Panel Panel_Name=\"good\" "
        "Panel_Left=\"0\" Panel_Top=\"0\" Panel_Width=\"1\" Panel_Height=\"1\" Panel_Type=\"67\">"
        "<Attribute/></Panel></Program></Screen></Media>";
    QByteArray bad = good;
    bad.replace("Panel_Name=\"good\"", "Panel_Nam=\"a\" Panel_Name_=\"b\" Panel_Namf=\"c\" Panel_Name=\"right\"");
    // A short name too.
    bad.replace("Frame=\"0\"", "Fram=\"1\" Frame_=\"1\" Framf=\"1\" Frame=\"0\"");
    const QString file = path("names.led");
    for (const bool in_memory : {false, true}) {
        SCOPED_TRACE(in_memory ? "in memory" : "from a file");
        fresh_model();
        ASSERT_TRUE(testsupport::writeFile(file, good));
        ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);  // the order to expect
        if (in_memory) {
            fresh_model();
            pugi::xml_document doc;
            ASSERT_TRUE(doc.load_buffer(bad.constData(), size_t(bad.size())));
            read_project_xml(*screen(), doc.document_element());
        } else {
            ASSERT_TRUE(testsupport::writeFile(file, bad));
            const OpenResult r = open_project_file(*screen(), file);
            ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
        }
        ASSERT_EQ(screen()->play_list->program_count, 1);
        ASSERT_EQ(program(0)->region_count, 1);
        EXPECT_EQ(region(0, 0)->Panel_Name.str(), QStringLiteral("right"));
        EXPECT_EQ(program(0)->Frame, 0);
    }
}

TEST_F(ProjectFileTest, BorderColourAndTableFollowTheScreenMode) {
    struct Case {
        int screen_colour;  // Screen_Color of the file
        int colour;         // Frame_Color / Panel_Frame_Color
        int mode;           // Frame_Mode / Panel_Frame_Mode
        u32 first_pixel;    // frame_pattern[0][0] of style 0 (a full row) or 2
        int width;          // rows rebuilt
    };
    const Case cases[] = {
        {0, 0, 1, 0x0000FF, 1},  // single colour: red
        {0, 3, 1, 0x0000FF, 1},  // black in the palette gives code 1: red
        {1, 1, 1, 0x00FF00, 1},  // two colours: green
        {1, 2, 1, 0x00FFFF, 1},  // yellow: red and green planes
        {2, 4, 1, 0xFFFF00, 1},  // full colour: cyan
        {2, 6, 1, 0xFFFFFF, 1},  // white
        {2, 9, 1, 0x0000FF, 1},  // beyond the palette: red
        {4, 1, 1, 0x00FF00, 1},  // the mode is taken modulo 3
        {2, 1, 3, 0x00FF00, 1},  // modes other than 2 take the single-colour table (style 2: one row)
        {2, 1, 2, 0x000000, 2},  // multi-colour style 2: two rows, pixel 0 dark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen_colour << "/" << c.colour << "/" << c.mode);
        fresh_model();
        const int style = c.mode == 1 ? 0 : 2;
        const QByteArray border = "_Color=\"" + QByteArray::number(c.colour) + "\" " + "_Mode=\"" +
                                  QByteArray::number(c.mode) + "\" _Style=\"" + QByteArray::number(style) + "\"";
        QByteArray program_border = " Frame=\"1\" Frame" + border;
        program_border.replace(" _", " Frame_");
        QByteArray panel_border = " Panel_Frame=\"5\" Panel_Frame" + border;
        panel_border.replace(" _", " Panel_Frame_");
        const QString file = path("border.led");
        ASSERT_TRUE(testsupport::writeFile(
            file, "<Media Version=\"1.0.0\"><Screen Screen_Color=\"" + QByteArray::number(c.screen_colour) +
                      "\"><Program Program_Name=\"p\"" + program_border +
                      "><Panel Panel_Name=\"n\" Panel_Left=\"0\" Panel_Top=\"0\" Panel_Width=\"8\" Panel_Height=\"8\""
                      " Panel_Type=\"87\"" +
                      panel_border + "><Attribute/></Panel></Program></Screen></Media>"));
        ASSERT_EQ(open_project_file(*screen(), file).outcome, OpenOutcome::Opened);
        program_struct* p = program(0);
        window_struct* w = region(0, 0);
        EXPECT_EQ(p->frame_pattern[0][0], c.first_pixel);
        EXPECT_EQ(w->frame_pattern[0][0], c.first_pixel);
        EXPECT_EQ(p->Frame_Width, c.width);
        EXPECT_EQ(w->Panel_Frame, 5);  // the region keeps its width as read
        EXPECT_EQ(p->frame_pattern[1][1] != 0, c.width > 1);
        EXPECT_EQ(w->frame_pattern[1][1] != 0, c.width > 1);
    }
}

// Texts are shared only while they lie inside the bytes being read: a
// document built in memory, or one read earlier, is not.
TEST(ParsedBytes, HoldOnlyWhatLiesInsideTheBytesBeingRead) {
    static const char bytes[] = "Panel_Name\0rest";
    static const char other[] = "Panel_Name";
    EXPECT_FALSE(pf::parsed_bytes::hold(bytes, 4));  // nothing is being read
    {
        const pf::parsed_bytes reading(bytes, sizeof bytes);
        EXPECT_TRUE(pf::parsed_bytes::hold(bytes, sizeof bytes));
        EXPECT_TRUE(pf::parsed_bytes::hold(bytes + 11, 5));
        EXPECT_FALSE(pf::parsed_bytes::hold(bytes + 11, 6));
        EXPECT_FALSE(pf::parsed_bytes::hold(other, 4));
    }
    EXPECT_FALSE(pf::parsed_bytes::hold(bytes, 4));  // no longer
}

// Names come back as they were read: a byte order mark that begins a name
// stays where it stands, a surrogate that a character reference (or the
// file's own bytes) puts alone is one U+FFFD, and a pair of them is the
// character they make. A lone surrogate in the model is written as one
// U+FFFD too.
TEST_F(ProjectFileTest, NamesComeBackAsTheyWereRead) {
    struct Case {
        const char* what;
        QByteArray in;   // as the file holds it
        QByteArray out;  // as it is written back
    };
    const Case cases[] = {
        {"a leading byte order mark", "\xEF\xBB\xBFP", "\xEF\xBB\xBFP"},
        {"a byte order mark inside", "P\xEF\xBB\xBFQ", "P\xEF\xBB\xBFQ"},
        {"a lone high surrogate by reference", "x&#xD800;y", "x\xEF\xBF\xBDy"},
        {"a lone low surrogate by reference", "&#xDC80;", "\xEF\xBF\xBD"},
        {"a lone surrogate in the bytes", "x\xED\xA0\x80y", "x\xEF\xBF\xBDy"},
        {"a stray lead byte before a character", "x\xED\xC3\xA9", "x\xEF\xBF\xBD\xC3\xA9"},
        {"a pair by references", "&#xD83D;&#xDE00;", "\xF0\x9F\x98\x80"},
        {"a low one before a high one", "&#xDE00;&#xD83D;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"a mark, then a lone surrogate", "\xEF\xBB\xBF&#xD800;", "\xEF\xBB\xBF\xEF\xBF\xBD"},
        {"plain text", "P1", "P1"},
    };
    // Names of every kind of field: fixed wide arrays, a long text, texts.
    const char* const attributes[] = {"Program_Name", "TTS_Text", "Panel_Name", "Font_Name", "Custom_Str"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fresh_model();
        const QString file = path("names.led");
        const auto set = [&](const char* name) { return QByteArray(name) + "=\"" + c.in + "\" "; };
        ASSERT_TRUE(testsupport::writeFile(
            file, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Media Version=\"1.0.0\"><Screen><Program " +
                      set("Program_Name") + set("TTS_Text") + "><Panel " + set("Panel_Name") +
                      "Panel_Left=\"0\" Panel_Top=\"0\" Panel_Width=\"8\" Panel_Height=\"8\" Panel_Type=\"67\">"
                      "<Attribute " +
                      set("Font_Name") + set("Custom_Str") + "/></Panel></Program></Screen></Media>"));
        const OpenResult r = open_project_file(*screen(), file);
        ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
        const QByteArray written = project_file_bytes(*screen());
        for (const char* name : attributes) {
            const QByteArray expected = ' ' + QByteArray(name) + "=\"" + c.out + '"';
            EXPECT_TRUE(written.contains(expected)) << name << ": " << written.toStdString();
        }
    }

    fresh_model();
    ASSERT_TRUE(add_program(screen()));
    program(0)->Program_Name = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    program(0)->tts.TTS_Text = QChar(0xDC00) + QStringLiteral("\U0001F600");
    const QByteArray written = project_file_bytes(*screen());
    EXPECT_TRUE(written.contains(" Program_Name=\"a\xEF\xBF\xBD" "b\"")) << written.toStdString();
    EXPECT_TRUE(written.contains(" TTS_Text=\"\xEF\xBF\xBD\xF0\x9F\x98\x80\"")) << written.toStdString();
}
