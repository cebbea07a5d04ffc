// Every region type, once with its defaults and once with other settings:
// save, open into a fresh model, save again, and the two documents match.
#include "doubles.h"

#include <QFile>

namespace {

// Programs 1 (defaults) and 2 (other settings) with one region of each type.
void build_project(screen_struct* s) {
    // Raised so that eleven regions in each of the two programs (one per type 0 to 10) fit under
    // the region cap.
    s->max_regions = 32;
    // The card hangs off the play list, so both programs share these screen settings.
    control_card_struct& c = s->play_list->card;
    c.Screen_Type = QStringLiteral(u"通用P10单红");
    c.Screen_Color = 2;
    // Round 0 leaves program 1 at its defaults apart from the dates. Round 1 gives program 2 a
    // non-default value in nearly every field, so a field the reader or writer drops shows up as a
    // mismatch.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(add_program(s));
        // add_program makes the new program current, so p is the one just added.
        program_struct* p = s->play_list->current_program;
        p->start_date = {2026, 1, 1};
        p->end_date = {2027, 1, 1};
        if (round == 1) {
            // Quotes and angle brackets in the name must be escaped on write and restored on read
            // for the two saves to match.
            p->Program_Name = QStringLiteral(u"节目 \"A\" <1>");
            p->Play_Mode = 1;
            // A negative play count must come back as -1, which is checked below.
            p->Play_Counts = -1;
            p->Play_Time_Type = 7;
            p->start_time = {8, 30, 0};
            p->end_time = {18, 0, 59};
            p->Play_Week = 0x3E;
            // A CR LF pair, a bare LF and a tab. XML attribute normalization turns these into
            // spaces unless they are written as character references, so the exact read-back
            // checked below depends on the writer escaping them.
            p->tts = {1, QStringLiteral(u"第一行\r\n第二行\n\t缩进"), 3, 255};
            p->Frame = 1;
            p->Frame_Mode = 2;
            p->Frame_Color = 4;
            p->Frame_Style = 20;
            p->Frame_Width = 7;  // the width of multi-colour entry 20
            const u8 a[4] = {2, 2, 2, 2}, sp[4] = {31, 0, 255, 9};
            std::copy(a, a + 4, p->Frame_Action);
            std::copy(sp, sp + 4, p->Frame_Speed);
        }
        // Types 0 to 10 inclusive give the eleven regions per program that the region_count check
        // expects.
        for (int type = 0; type <= 10; ++type) {
            ASSERT_TRUE(add_window(s, type)) << type;
            window_struct* w = p->current_region;
            // Only image/text and subtitle regions take files. Both rounds give them an absolute
            // path containing a space.
            if (type == REGION_IMAGE_TEXT || type == REGION_SUBTITLE) {
                ASSERT_TRUE(add_file(s, "/data/pictures/a b.bmp"));
                if (round == 1) {
                    // Round 1 adds a second, relative, non-ASCII file. The check below reaches it
                    // through first_file->next, so the reader must keep the file order.
                    ASSERT_TRUE(add_file(s, QStringLiteral(u"相对/文件.txt")));
                    file_struct* f = w->current_file;
                    // Stay 65536 does not fit in 16 bits, and Enter_Stay is negative; the -4 is
                    // checked after reopening.
                    f->In_Action = 255, f->In_Speed = 7, f->Stay = 65536, f->V_Align = 2;
                    f->Algin = 2, f->Rotate = 3, f->Enter_Stay = -4;
                }
            }
            // In round 0 the regions keep their defaults apart from the files added above.
            if (round == 0) continue;
            // Characters that need escaping, plus the type number, give every region a distinct
            // name.
            w->Panel_Name = QStringLiteral(u"区域<%1>&").arg(type);
            // A negative left edge must survive the save and the reopen.
            w->Panel_Left = -3, w->Panel_Top = 2, w->Panel_Width = 100 + type, w->Panel_Height = 16;
            w->Panel_Frame = 4;
            // The frame mode alternates between 2 and 1 for odd and even types.
            w->Panel_Frame_Mode = type % 2 ? 2 : 1;
            w->Panel_Frame_Color = 6;
            w->Panel_Frame_Style = 3;
            w->Panel_Frame_Name = "pic.bmp";
            const u8 a[4] = {1, 2, 0, 1}, sp[4] = {5, 6, 7, 8};
            std::copy(a, a + 4, w->Panel_Frame_Action);
            std::copy(sp, sp + 4, w->Panel_Frame_Speed);
            // Image/text and subtitle have no case here, so they get only the panel settings
            // above.
            switch (type) {
            case REGION_TIME:
            case REGION_MULTIFUNCTION:
                // Time and multi-function regions share every setting except Action, which only
                // the time region changes.
                if (type == REGION_TIME) w->Action = 0x8F;
                w->Font_Name = "Tahoma";
                w->Font_Size = 128;
                w->Font_Para = 0x20;
                w->Custom_Com = "[D1_2_0]\n[S11]";
                w->Custom_Str = "x\r\ny";
                w->Show_Type = 2;
                // The multi-function flag of 200 is written as a negative number; the check after
                // reopening makes sure it reads back as 200.
                w->show_flags[0] = 1, w->show_flags[1] = type == REGION_TIME ? 255 : 0, w->show_flags[2] = 200;
                w->style_bytes[0] = 5, w->style_bytes[1] = 4, w->style_bytes[2] = 255;
                w->colour_bytes[0] = 6, w->colour_bytes[1] = 255, w->colour_bytes[2] = 3;
                w->Diff = {1, 23, 59};
                break;
            case REGION_DIAL:
                // i * 17 for i = 0 to 15 gives sixteen distinct bytes from 0 up to 255.
                for (int i = 0; i < 16; ++i) w->dial_settings[i] = u8(i * 17);
                w->Font_Name = "";
                w->show_flags[0] = 0, w->show_flags[1] = 0, w->show_flags[2] = 1;
                w->style_bytes[1] = 4, w->style_bytes[2] = 3;
                w->colour_bytes[0] = 1, w->colour_bytes[1] = 2, w->colour_bytes[2] = 255;
                w->Diff = {1, 8, 30};
                break;
            case REGION_TIMER:
                w->show_flags[0] = 0x7F;
                w->colour_bytes[0] = 5, w->colour_bytes[1] = 255;
                // A valid date and time, so the target is written; the writer leaves out an
                // impossible one. Its seconds value of 58 is checked after reopening.
                w->target = {1999, 12, 31, 23, 59, 58};
                w->Custom_Str = "";
                break;
            case REGION_SENSOR:
                w->show_flags[0] = 1, w->show_flags[1] = 255, w->show_flags[2] = 4;
                w->colour_bytes[0] = 6, w->colour_bytes[1] = 200, w->colour_bytes[2] = 255;
                // Values of 200 and 255 would turn negative if read back as signed; they are
                // checked after reopening.
                w->colour_bytes[3] = 255, w->colour_bytes[4] = 128, w->colour_bytes[5] = 0;
                break;
            case REGION_DYNAMIC_FONT:
                w->Font_Size = 64, w->Font_Para = 2, w->Show_Type = 1;
                w->Custom_Com = "z", w->Custom_Str = QStringLiteral(u"默认\r\n文本");
                w->Action = 255, w->Def_Action_Speed = 31, w->Def_Stay = 65535;
                break;
            case REGION_FESTIVAL:
                w->Action = 9, w->Font_Name = QStringLiteral(u"黑体"), w->Font_Size = 40, w->Font_Color = 6;
                // Festival entries are separated by "|?|" and end with CR LF, which the writer
                // must escape.
                w->Text = QStringLiteral(u"1|?|0x0101|?|新建节日\r\n0|?|1025|?|国庆\r\n");
                break;
            case REGION_DYNAMIC_DRAWING:
                w->Custom_Com = "k";
                break;
            case REGION_WEATHER:
                w->Font_Size = 16, w->Font_Para = 0x40;
                w->Custom_Com = "", w->Show_Type = 2;
                // The seven show flags alternate between 1 and 255.
                for (int i = 0; i < 7; ++i) w->show_flags[i] = u8(i % 2 ? 255 : 1);
                w->style_bytes[0] = 1, w->Show_Day1 = 0, w->Show_Day2 = 1, w->Show_Day3 = 255;
                w->colour_bytes[0] = 3;
                // An empty county must stay empty after reopening rather than taking a default.
                w->Province = QStringLiteral(u"广东"), w->City = QStringLiteral(u"深圳"), w->County = "";
                break;
            }
        }
    }
}

}  // namespace

TEST_F(ProjectFileTest, EveryRegionTypeSurvivesSaveOpenSave) {
    // Two programs: program 1 has defaults and program 2 has other settings, each with every
    // region type.
    build_project(screen());
    const QString file = path("all.led");
    // Prj_File is written into the Screen element. Setting it to the saved path makes the first
    // document carry the same value that the reopened model will hold.
    card().Prj_File = file;  // the second save names the opened file
    ASSERT_TRUE(write_project_file(*screen(), file).ok);
    const QByteArray first = testsupport::readFile(file);

    // Drops the built model, so everything in the second save has to come from the file.
    fresh_model();
    const OpenResult r = open_project_file(*screen(), file);
    ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
    ASSERT_EQ(screen()->play_list->program_count, 2);
    EXPECT_EQ(program(1)->region_count, 11);
    // Opening must raise no message boxes; any that appear are printed, joined by "|".
    EXPECT_TRUE(notifier.boxes.isEmpty()) << notifier.boxes.join("|").toStdString();

    const QString again = path("again.led");
    ASSERT_TRUE(write_project_file(*screen(), again).ok);
    const QByteArray second = testsupport::readFile(again);
    // The comment line is stripped from both documents because it carries the time of the save.
    EXPECT_EQ(without_comment(second).toStdString(), without_comment(first).toStdString());

    // Values the text alone cannot show.
    window_struct* sensor = region(1, 5);
    // Bytes of 200 and 255 must come back unsigned even though the text may show them signed.
    EXPECT_EQ(sensor->colour_bytes[1], 200);
    EXPECT_EQ(sensor->colour_bytes[2], 255);
    EXPECT_EQ(sensor->colour_bytes[3], 255);
    EXPECT_EQ(sensor->colour_bytes[4], 128);
    EXPECT_EQ(region(1, 7)->show_flags[2], 200);  // multi-function Show, written negative
    EXPECT_EQ(program(1)->tts.TTS_Text, QStringLiteral(u"第一行\r\n第二行\n\t缩进"));
    EXPECT_EQ(program(1)->Play_Counts, -1);
    // The target's seconds survive, not only its date.
    EXPECT_EQ(region(1, 4)->target.second, 58);
    // The second file is still the relative non-ASCII one, so file order was kept.
    EXPECT_EQ(region(1, 2)->first_file->next->path.str(), QStringLiteral(u"相对/文件.txt"));
    // After reopening, current_file is the last file read, which carries the -4.
    EXPECT_EQ(region(1, 2)->current_file->Enter_Stay, -4);
    EXPECT_EQ(program(1)->Frame_Width, 7);
    EXPECT_EQ(program(1)->frame_pattern[0][0] & 0xFF, 0xFFu);  // multi entry 20 starts red
}

// Opened without the main window (as tools and the benchmark open files),
// regions are made by the model alone and named straight from the file.
TEST_F(ProjectFileTest, EveryRegionTypeSurvivesSaveOpenSaveWithoutTheWindow) {
    // Same project and first save as the test above. This time the file is opened with no
    // workspace present.
    build_project(screen());
    const QString file = path("all.led");
    card().Prj_File = file;
    ASSERT_TRUE(write_project_file(*screen(), file).ok);

    fresh_model();
    // The workspace is cleared only around the open and restored right after, so the second save
    // and the fixture's teardown see it again.
    services().workspace = nullptr;
    const OpenResult r = open_project_file(*screen(), file);
    services().workspace = ws.get();
    ASSERT_EQ(r.outcome, OpenOutcome::Opened) << r.error.toStdString();
    ASSERT_EQ(screen()->play_list->program_count, 2);
    EXPECT_EQ(program(1)->region_count, 11);

    const QString again = path("again.led");
    ASSERT_TRUE(write_project_file(*screen(), again).ok);
    // Equal documents show that regions made by the model alone keep the names and settings from
    // the file.
    EXPECT_EQ(without_comment(testsupport::readFile(again)).toStdString(),
              without_comment(testsupport::readFile(file)).toStdString());
}

// The document written for a rich model (two programs, every region kind) is
// the one kept in the fixture, byte for byte apart from the comment line: a
// change to the writer that alters saved projects shows here.
TEST_F(ProjectFileTest, RichModelSavesAsTheKeptDocument) {
    build_project(screen());
    // The Windows path must match the Prj_File held in the kept fixture, since that attribute is
    // part of the compared text.
    card().Prj_File = QStringLiteral("D:\\projects\\rich.led");
    const QString file = path("rich.led");
    ASSERT_TRUE(write_project_file(*screen(), file).ok);
    // Read straight from the source tree, so the fixture is compared as it is kept.
    const QByteArray kept =
        testsupport::readFile(QStringLiteral(LED_SOURCE_DIR "/tests/fixtures/projectfile/rich_model.led"));
    // Fails plainly if the fixture cannot be read.
    ASSERT_FALSE(kept.isEmpty());
    EXPECT_EQ(without_comment(testsupport::readFile(file)).toStdString(), without_comment(kept).toStdString());
}
