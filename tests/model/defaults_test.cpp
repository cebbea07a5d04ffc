// The root and a new screen's values, with and without the controller description.
#include "model_fixture.h"
#include "platform/profile.h"

// Checks the values the model gives the root and each new screen: the root is made once with a
// single screen linked to itself, the card starts with fixed network, server, timer and size
// values, the controller type, its id and the module come from led.ctl in its various shapes, the
// shipped led.ctl describes every type it lists, and a second screen starts from these defaults
// rather than from the first screen's edits. Each test writes led.ctl before its first screen()
// call, since that call is what makes the root.
TEST_F(ModelTest, EnsureMakesOneRootWithOneScreen) {
    ensure_media_edt();
    media_edt_struct* root = media_edt;
    // A second call must hand back the same root rather than build another.
    ensure_media_edt();
    ASSERT_EQ(media_edt, root);
    EXPECT_EQ(root->screen_count, 1);
    EXPECT_EQ(root->current_screen_index, 0);
    EXPECT_EQ(root->first_screen, root->current_screen);
    // With one screen the circular list closes on itself: next and prev both point back to the
    // only item.
    EXPECT_EQ(root->first_screen->next, root->first_screen);
    EXPECT_EQ(root->first_screen->prev, root->first_screen);
    EXPECT_EQ(current_screen(), root->first_screen);
}

TEST_F(ModelTest, NewScreenDefaults) {
    writeLedCtl("[TYPE]\ndefault=KT-R5\n[ID]\nKT-R5=161\n");
    screen_struct* s = screen();
    EXPECT_EQ(s->name.str(), QStringLiteral(u"显示屏1"));
    EXPECT_EQ(s->max_programs, 12);
    EXPECT_EQ(s->max_regions, 3);
    EXPECT_EQ(s->max_files, 16);
    play_list_struct* pl = s->play_list;
    ASSERT_NE(pl, nullptr);
    EXPECT_EQ(pl->first_program, nullptr);
    EXPECT_EQ(pl->current_program_index, -1);
    EXPECT_EQ(pl->program_count, 0);
    EXPECT_EQ(pl->next_program_number, 1);

    const control_card_struct& c = pl->card;
    EXPECT_EQ(c.Screen_Mode, 0);
    EXPECT_EQ(c.Screen_IP, "192.168.1.229");
    EXPECT_EQ(c.Screen_Color, 2);
    EXPECT_EQ(c.Screen_dhcp, 0);
    EXPECT_EQ(c.Screen_Stitic_IP, "192.168.1.229");
    EXPECT_EQ(c.Screen_Stitic_NM, "255.255.255.0");
    EXPECT_EQ(c.Screen_Stitic_GW, "192.168.1.1");
    EXPECT_EQ(c.Screen_Stitic_Port, 50612);
    EXPECT_EQ(c.Screen_Server_Used, 0);
    EXPECT_EQ(c.Screen_Server_Mode, 0);
    EXPECT_EQ(c.Screen_Server_IP, "192.168.1.1");
    EXPECT_FALSE(c.Screen_Server_Domain.isEmpty());
    EXPECT_EQ(c.Screen_Server_Port, 50615);
    EXPECT_EQ(c.Screen_Server_Name, "qzwpv");
    EXPECT_EQ(c.Screen_Server_Password, "qzwpv");
    EXPECT_EQ(c.Screen_Server_Beattim, 60);
    EXPECT_EQ(c.timer_switch_on, 0);
    // Each pair is on and off minutes of the day, so the first slot runs from 60 (1:00) to 180
    // (3:00).
    const int minutes[3][2] = {{60, 180}, {240, 360}, {600, 960}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(c.timer_slots[i].marker, 0);
        EXPECT_EQ(c.timer_slots[i].on_minute, minutes[i][0]);
        EXPECT_EQ(c.timer_slots[i].off_minute, minutes[i][1]);
    }
    EXPECT_EQ(c.Screen_B_Mode, 0);
    EXPECT_EQ(c.brightness[0], 16);
    EXPECT_EQ(c.Screen_Width, 512);
    EXPECT_EQ(c.Screen_Height, 32);
    EXPECT_TRUE(c.Screen_Com.isEmpty());
    EXPECT_TRUE(c.Screen_ComB.isEmpty());
    EXPECT_TRUE(c.Prj_File.isEmpty());
    EXPECT_TRUE(c.Screen_Net_Mode == 0 || c.Screen_Net_Mode == 1);

    // The effect-name table is filled with the screen.
    EXPECT_EQ(tj_name.group_count, 4);
}

struct CtlCase {
    const char* name;
    const char* file;  // null: no led.ctl
    const char16_t* control;
    int id;
    const char16_t* module;
    // Only cases that go through led.ctl check that Screen_Da and Screen_Oe are 2; the
    // missing-file case leaves them unchecked.
    bool polaritiesSet;
};

class LedCtlDefaults : public ModelTest, public ::testing::WithParamInterface<CtlCase> {};

TEST_P(LedCtlDefaults, ReadsThreeKeys) {
    const CtlCase& c = GetParam();
    if (c.file) writeLedCtl(QByteArray(c.file));
    control_card_struct& card = screen()->play_list->card;
    EXPECT_EQ(card.Screen_Control, QString::fromUtf16(c.control));
    EXPECT_EQ(card.controller_id, c.id);
    EXPECT_EQ(card.Screen_Type, QString::fromUtf16(c.module));
    if (c.polaritiesSet) {
        EXPECT_EQ(card.Screen_Da, 2);
        EXPECT_EQ(card.Screen_Oe, 2);
    }
    // No case, not even a missing or empty file, may write to the log.
    EXPECT_TRUE(log.lines.isEmpty());
}

// The cases trace the id fallback: with no file the id is 161, but a file without an [ID] entry
// for the type gives 162 (keys_missing, empty_file). In type_without_id only the reverse key
// 9=ZX-9 exists, so the name lookup still falls to 162. In case_insensitive, [type], DEFAULT and
// kt-s1 still match, giving 165.
INSTANTIATE_TEST_SUITE_P(
    Cases, LedCtlDefaults,
    ::testing::Values(
        CtlCase{"missing_file", nullptr, u"KT-R5", 161, u"", false},
        CtlCase{"full", "[TYPE]\ndefault=KT-R6\ndefault moudle=P16\xE5\x8F\x8C\xE8\x89\xB2\n[ID]\nKT-R6=163\n",
                u"KT-R6", 163, u"P16双色", true},
        CtlCase{"keys_missing", "[TYPE]\nc=0\n", u"KT-R5", 162, u"通用P10单红", true},
        CtlCase{"empty_file", "", u"KT-R5", 162, u"通用P10单红", true},
        CtlCase{"type_without_id", "[TYPE]\ndefault=ZX-9\n[ID]\n9=ZX-9\n", u"ZX-9", 162, u"通用P10单红", true},
        CtlCase{"case_insensitive", "[type]\nDEFAULT=KT-S1\n[id]\nkt-s1=165\n", u"KT-S1", 165, u"通用P10单红", true}),
    [](const auto& info) { return std::string(info.param.name); });

// Reads the led.ctl kept in the source tree, so a change to that data file shows up here.
TEST_F(ModelTest, ShippedLedCtlGivesTheDefaultType) {
    QFile shipped(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    writeLedCtl(shipped.readAll());
    control_card_struct& card = screen()->play_list->card;
    EXPECT_EQ(card.Screen_Control, "KT-R5");
    EXPECT_EQ(card.controller_id, 161);
    EXPECT_EQ(card.Screen_Type, QStringLiteral(u"通用P10单红"));
}

// Every listed type has its own section and an id that maps both ways, so
// that the screen-parameter dialog and both searches find it.
TEST(ShippedLedCtl, TypesAreDescribedAndIdentified) {
    // Reads the file straight through the INI reader, not through the model, so the check holds
    // for the data itself.
    const plat::IniFile ctl(QStringLiteral(LED_SOURCE_DIR "/data/led.ctl"));
    const int count = ctl.readInteger("TYPE", "c", 0);
    ASSERT_GT(count, 0);
    QStringList types;
    for (int i = 0; i < count; ++i) types << ctl.readString("TYPE", QString::number(i), QString());
    EXPECT_TRUE(types.contains(ctl.readString("TYPE", "default", QString())));
    for (const QString& t : types) {
        ASSERT_FALSE(t.isEmpty());
        EXPECT_TRUE(ctl.sectionExists(t)) << t.toStdString();
        const int colours = ctl.readInteger(t, "c", 0);
        EXPECT_TRUE(colours >= 1 && colours <= 3) << t.toStdString();
        EXPECT_GT(ctl.readInteger(t, "S1", 0), 0) << t.toStdString();
        EXPECT_GT(ctl.readInteger(t, "w", 0), 0) << t.toStdString();
        EXPECT_GT(ctl.readInteger(t, "prg", 0), 0) << t.toStdString();
        EXPECT_GT(ctl.readInteger(t, "p", 0), 0) << t.toStdString();
        const int id = ctl.readInteger("ID", t, -1);
        // Ids must lie in 1..255; 0 and negatives fail, and -1 is also the value for a missing
        // key.
        EXPECT_TRUE(id > 0 && id < 256) << t.toStdString();
        // The reverse key must give back the very same name, so a lookup by id and a lookup by
        // name agree.
        EXPECT_EQ(ctl.readString("ID", QString::number(id), QString()), t);
    }
}

TEST_F(ModelTest, SecondScreenGetsTheSameDefaults) {
    writeLedCtl("[TYPE]\ndefault=KT-R5\n[ID]\nKT-R5=161\n");
    screen_struct* first = screen();
    // The first screen is changed (a program added, width set to 64) so the test can show the
    // second screen does not copy these edits.
    ASSERT_TRUE(add_program(first));
    first->play_list->card.Screen_Width = 64;
    ASSERT_TRUE(add_screen(media_edt, 0));
    screen_struct* second = media_edt->current_screen;
    EXPECT_NE(second, first);
    EXPECT_EQ(media_edt->screen_count, 2);
    EXPECT_EQ(media_edt->current_screen_index, 1);
    EXPECT_TRUE(ListConsistent(media_edt->first_screen, media_edt->current_screen, media_edt->current_screen_index,
                               media_edt->screen_count));
    // The new screen gets the same name as the first; the name does not count the screens already
    // there.
    EXPECT_EQ(second->name.str(), QStringLiteral(u"显示屏1"));
    EXPECT_EQ(second->max_programs, 12);
    EXPECT_EQ(second->play_list->program_count, 0);
    // 512 is the default width, not the 64 set on the first screen.
    EXPECT_EQ(second->play_list->card.Screen_Width, 512);
    EXPECT_EQ(second->play_list->card.controller_id, 161);
    EXPECT_FALSE(add_screen(nullptr, 0));
}

TEST_F(ModelTest, ServerDefaultsComeFromTheSetting) {
    server_defaults saved = new_screen_server_defaults();
    new_screen_server_defaults() = {"relay.test", "user", "secret"};
    // The card is made here, while the swapped setting is in force; its values are taken then, so
    // restoring the setting right after leaves the card as it is and keeps later tests on the
    // saved values.
    control_card_struct& card = screen()->play_list->card;
    new_screen_server_defaults() = saved;
    EXPECT_EQ(card.Screen_Server_Domain, "relay.test");
    EXPECT_EQ(card.Screen_Server_Name, "user");
    EXPECT_EQ(card.Screen_Server_Password, "secret");
}
