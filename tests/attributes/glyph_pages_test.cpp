// The glyph pages as the operator uses them: choices rebuild the template and
// glyph lines, fills write nothing, texts stay within their fields.
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include "attributes/mult_fun_page.h"
#include "fixture.h"
#include "model/region_defaults.h"

namespace {

class GlyphPages : public PanelTest {
protected:
    // Adds a region of the type and selects it as the screen tree does.
    void add_and_select(int type) {
        // add_region_ui appends the new region last, so index region_count - 1 selects it; the
        // type check confirms the page now shows that region.
        ASSERT_TRUE(tree.add_region_ui(type));
        select_region_node(0, program()->region_count - 1);
        ASSERT_EQ(region()->type, type);
    }
    // setText alone does not emit textEdited, which Qt sends only for user edits, so the signal is
    // emitted by hand to make the page react as if the operator typed.
    void type_into(const char* name, const QString& text) {
        auto* edit = find<QLineEdit>(name);
        edit->setText(text);
        emit edit->textEdited(edit->text());
    }
    // Goes through a click, and only when the state differs, so the page's click handlers run
    // exactly once; setChecked would skip them.
    void set_checked(const char* name, bool on) {
        if (find<QAbstractButton>(name)->isChecked() != on) click(name);
    }
    // The region's glyph list as separate lines; several tests below compare it line by line
    // before and after a change.
    QStringList glyph_lines() { return split_lines(region()->Custom_Str.str()); }
};

// What a fill must leave as it was.
struct snapshot {
    QString com, str, font;
    u8 para, size, show_type, action;
    std::array<u8, 7> flags;
    std::array<u8, 6> colours;
    std::array<u8, 16> dial;
    // The raw arrays are copied into std::array so the defaulted comparison can compare them
    // element by element.
    explicit snapshot(const window_struct& w)
        : com(w.Custom_Com.str()), str(w.Custom_Str.str()), font(w.Font_Name.str()), para(w.Font_Para),
          size(w.Font_Size), show_type(w.Show_Type), action(w.Action) {
        std::copy(std::begin(w.show_flags), std::end(w.show_flags), flags.begin());
        std::copy(std::begin(w.colour_bytes), std::end(w.colour_bytes), colours.begin());
        std::copy(std::begin(w.dial_settings), std::end(w.dial_settings), dial.begin());
    }
    // The defaulted operator compares every member in declaration order, so a change to any stored
    // text, byte or array makes two snapshots unequal.
    bool operator==(const snapshot&) const = default;
};

// The time tokens the templates produce for time style 0, written out once because both the page
// and template tests expect them.
const QString kTime0 = "[D1_2_0][D1_3_0][S11][D1_4_0][D1_5_0][S11][D1_6_0][D1_7_0]";
// The timer's day-digit tokens, which begin every timer template that shows days or accumulates.
const QString kD8 = "[D8_1_0][D8_2_0][D8_3_0][D8_4_0][D8_5_0][D8_6_0][D8_7_0]";

}  // namespace

// Loading a page must only show stored values: even values no control can hold are left untouched,
// and nothing is redrawn.
TEST_F(GlyphPages, FillsWriteNothingWhateverIsStored) {
    for (int type : {REGION_TIME, REGION_DIAL, REGION_TIMER, REGION_SENSOR, REGION_MULTIFUNCTION, REGION_DYNAMIC_FONT,
                     REGION_DYNAMIC_DRAWING}) {
        ASSERT_TRUE(tree.add_region_ui(type));
        window_struct* w = program()->current_region;
        w->Font_Size = 255;   // beyond every size spin but the timer's and sensor's
        w->Font_Para = 0x0F;  // no alignment bit
        w->Show_Type = 7;
        w->Action = 0xFF;
        w->colour_bytes[1] = 9;  // beyond the palette
        // Taken after the out-of-range values are written and before the page is filled, so the
        // comparison covers exactly what selecting the region may change.
        const snapshot before(*w);
        // Reset so that only redraws caused by the selection below are counted.
        redraws = 0;
        select_region_node(0, program()->region_count - 1);
        EXPECT_TRUE(snapshot(*region()) == before) << type;
        EXPECT_EQ(redraws, 0) << type;
    }
}

// ---- Time page

TEST_F(GlyphPages, TimeExampleBuildsItsTemplate) {
    add_and_select(REGION_TIME);
    // The single-line layout gives Show_Type 0 and joins the parts with [S13][S13] rather than
    // line breaks.
    click("rb_time_single");
    set_checked("chk_date", true);
    set_checked("chk_week", true);
    set_checked("chk_time", true);
    // Date style 3 is stored in style_bytes[0] and selects the date tokens [D0_0_0] through
    // [D0_7_0] with [S10] separators seen in the expected template.
    choose("cbb_date", 3);
    choose("cbb_date_color", 0);  // red
    choose("cbb_week_color", 1);  // green
    choose("cbb_time", 0);
    choose("cbb_time_color", 2);  // yellow
    // The three colour choices at positions 0, 1 and 2 appear as [C1], [C2] and [C3]: on this
    // screen each token is the position plus one.
    EXPECT_EQ(region()->Custom_Com.str(),
              "[C1][D0_0_0][D0_1_0][D0_2_0][D0_3_0][S10][D0_4_0][D0_5_0][S10][D0_6_0][D0_7_0][S13][S13]"
              "[C2][D1_0_14][S13][S13][C3]" +
                  kTime0);
    EXPECT_EQ(region()->Show_Type, 0);
    EXPECT_EQ(region()->style_bytes[0], 3);
    EXPECT_EQ(region()->colour_bytes[2], 2);

    // The custom layout is never offered; a region that has it shows it.
    EXPECT_TRUE(find<QRadioButton>("rb_time_custom")->isHidden());
    // Even hidden, the radio still works when clicked: the custom layout stores Show_Type 2, for
    // which no template is built, so Custom_Com becomes empty.
    click("rb_time_custom");
    EXPECT_EQ(region()->Show_Type, 2);
    EXPECT_EQ(region()->Custom_Com.str(), "");
    // Reselecting shows the stored layout again, so a region that already has the custom layout
    // keeps its radio checked.
    select_region_node(0, program()->region_count - 1);
    EXPECT_TRUE(find<QRadioButton>("rb_time_custom")->isChecked());
}

TEST_F(GlyphPages, WeekStyleRewritesTheWeekdayGlyphsOnly) {
    add_and_select(REGION_TIME);
    // Taken before the choice so that both the template and all the untouched glyph lines can be
    // checked afterwards.
    const QString before = region()->Custom_Com.str();
    QStringList lines = glyph_lines();
    choose("cbb_week", 3);
    EXPECT_EQ(region()->style_bytes[1], 3);
    EXPECT_EQ(region()->Custom_Com.str(), before);
    const QStringList after = glyph_lines();
    EXPECT_EQ(after[14], " Monday  ");
    EXPECT_EQ(after[20], " Sunday  ");
    // Copies only the seven weekday lines from the result; the remaining comparison then proves
    // every other line stayed as it was.
    for (int i = 14; i <= 20; ++i) lines[i] = after[i];
    EXPECT_EQ(after, lines);

    region()->Custom_Str = QStringLiteral("0\n1\n2");  // too short: left alone
    choose("cbb_week", 0);
    EXPECT_EQ(region()->Custom_Str.str(), "0\n1\n2");
}

TEST_F(GlyphPages, AlignmentKeepsLowBitsAndStyleButtonsWriteNothing) {
    add_and_select(REGION_TIME);
    // The low bits 0x0C must survive; right alignment replaces the high bit 0x80 with 0x20, giving
    // 0x2C.
    region()->Font_Para = 0x8C;
    click("btn_algin_right");
    EXPECT_EQ(region()->Font_Para, 0x2C);
    EXPECT_TRUE(find<QToolButton>("btn_algin_right")->isChecked());
    // The bold, italic and underline buttons are disabled; even when forced on and clicked they
    // leave Font_Para at 0x2C.
    for (const char* name : {"btn_b", "btn_i", "btn_u"}) {
        auto* b = find<QToolButton>(name);
        EXPECT_FALSE(b->isEnabled()) << name;
        b->setEnabled(true);
        b->click();
        EXPECT_EQ(region()->Font_Para, 0x2C) << name;
    }
}

TEST_F(GlyphPages, FullColourBlueStoresItsPositionAndWritesItsCode) {
    // Screen_Color 2 is the full-colour screen, whose colour list is set to seven names so
    // position 2 is blue.
    card().Screen_Color = 2;
    panel->set_colour_lists({"r", "g", "b", "y", "c", "m", "w"});
    add_and_select(REGION_TIME);
    choose("cbb_time_color", 2);
    // The colour byte keeps the list position, 2, while the template carries the screen's code for
    // blue, [C4], rather than [C3].
    EXPECT_EQ(region()->colour_bytes[2], 2);
    EXPECT_TRUE(region()->Custom_Com.str().startsWith("[C4]")) << region()->Custom_Com.str().toStdString();
}

TEST_F(GlyphPages, SizeSpinsStoreNumbersOnlyAndStopAtAByte) {
    add_and_select(REGION_TIMER);
    auto* spin = find<QSpinBox>("ud_kpt_font_size");
    // The timer's size spin allows the whole byte range, 0 to 255, since Font_Size is a byte.
    EXPECT_EQ(spin->maximum(), 255);
    spin->setValue(20);
    EXPECT_EQ(region()->Font_Size, 20);
    // Letters are rejected by the spin, so Return leaves the stored size at 20.
    spin->selectAll();
    QTest::keyClicks(spin, "abc");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_EQ(region()->Font_Size, 20);
    // Typing 999 cannot take the value past the maximum, so Font_Size stays within a byte.
    QTest::keyClicks(spin, "999");
    QTest::keyClick(spin, Qt::Key_Return);
    EXPECT_LE(spin->value(), 255);
}

// ---- Multi-function page

TEST_F(GlyphPages, MultiFunctionMemosStayWithinTheirFields) {
    add_and_select(REGION_MULTIFUNCTION);
    auto* tmpl = find<QPlainTextEdit>("mmo_custom_time");
    tmpl->setPlainText("[S1]\n[S2]");
    // Memo line breaks are stored as CR LF.
    EXPECT_EQ(region()->Custom_Com.str(), "[S1]\r\n[S2]");
    // The template is capped at 4095 characters, and the memo is trimmed to match, so what is
    // shown equals what is stored.
    tmpl->setPlainText(QString(5000, 'x'));
    EXPECT_EQ(region()->Custom_Com.length(), 4095);
    EXPECT_EQ(tmpl->toPlainText().size(), 4095);

    auto* glyphs = find<QPlainTextEdit>("mmo_custom_strings");
    glyphs->setPlainText("a\nb\nc");
    EXPECT_EQ(region()->Custom_Str.str(), "a\r\nb\r\nc");
    // The number label shows each line's index in three digits, one per memo line.
    EXPECT_EQ(find<QLabel>("lbl_str_no")->text(), "000\n001\n002");
    // The glyph list is capped at 1023: 600 + 2 for CR LF + 421 = 1023, so the second line loses
    // its last 179 characters.
    glyphs->setPlainText(QString(600, 'y') + "\n" + QString(600, 'z'));
    EXPECT_EQ(region()->Custom_Str.length(), 1023);
    EXPECT_EQ(region()->Custom_Str.str(), QString(600, 'y') + "\r\n" + QString(421, 'z'));
    // Neither a line end nor a character is cut in two.
    glyphs->setPlainText(QString(1022, 'a') + "\nb");
    EXPECT_EQ(region()->Custom_Str.str(), QString(1022, 'a'));
    // The emoji is a surrogate pair that would end past the cap, so it is dropped whole rather
    // than split.
    glyphs->setPlainText(QString(1022, 'a') + QStringLiteral(u"\U0001F600"));
    EXPECT_EQ(region()->Custom_Str.str(), QString(1022, 'a'));
}

// ---- Dial page

TEST_F(GlyphPages, DialTextLinesAndFaceBytes) {
    add_and_select(REGION_DIAL);
    set_checked("chk_dial_txt", true);
    set_checked("chk_dial_date", true);
    set_checked("chk_dial_week", true);
    choose("cbb_dial_txt_color", 0);
    choose("cbb_dial_date", 2);
    choose("cbb_dial_date_color", 1);
    choose("cbb_dial_week_color", 2);
    // Text, date and week each get their own line; date style 2 gives the date tokens with the
    // [S23] and [S24] separators.
    EXPECT_EQ(region()->Custom_Com.str(), "[C1][S25]\n[C2][D0_4_0][D0_5_0][S23][D0_6_0][D0_7_0][S24]\n[C3][D1_0_14]");

    // One hour-mark colour choice fills two face bytes, indices 0 and 1; the mark type likewise
    // fills indices 7 and 8.
    choose("cbb_hour_mark_color", 1);
    EXPECT_EQ(region()->dial_settings[0], 1);
    EXPECT_EQ(region()->dial_settings[1], 1);
    choose("cbb_hour_mark_type", 1);
    EXPECT_EQ(region()->dial_settings[7], 1);
    EXPECT_EQ(region()->dial_settings[8], 1);

    QStringList lines = glyph_lines();
    type_into("edt_dial_txt", QStringLiteral(u"上海"));
    lines[25] = QStringLiteral(u"上海");
    EXPECT_EQ(glyph_lines(), lines);
}

// ---- Timer page

TEST_F(GlyphPages, TimerUnitsTextAndFlags) {
    add_and_select(REGION_TIMER);
    // Hours, minutes and accumulation are cleared first so only days and seconds are shown, in
    // colour position 1, token [C2].
    click("rb_kpt_single");
    set_checked("chk_kpt_txt", false);
    for (const char* name : {"chk_kpt_hour", "chk_kpt_min", "chk_time_accumulate"}) set_checked(name, false);
    set_checked("chk_kpt_day", true);
    set_checked("chk_kpt_sec", true);
    choose("cbb_kpt_time_color", 1);
    EXPECT_EQ(region()->Custom_Com.str(), "[C2]" + kD8 + "[S12][D9_6_0][D9_7_0][S15]");
    // Accumulation adds the digit tokens [D9_2_0] to [D9_5_0] between the days and the seconds
    // even though hours and minutes stay unchecked.
    set_checked("chk_time_accumulate", true);
    EXPECT_EQ(region()->Custom_Com.str(), "[C2]" + kD8 + "[S12][D9_2_0][D9_3_0][D9_4_0][D9_5_0][D9_6_0][D9_7_0][S15]");

    set_checked("chk_kpt_txt", true);
    ASSERT_TRUE(find<QLineEdit>("edt_kpt_txt")->isEnabled());
    type_into("edt_kpt_txt", "abcdefghijklm");
    EXPECT_EQ(glyph_lines().mid(16, 2), QStringList({"abcdef", "ghijklm"}));

    // Text, text first, hours and minutes together make the flag byte 27, the same value the
    // template test builds from its flag constants.
    set_checked("chk_kpt_txt_top", true);
    set_checked("chk_time_accumulate", false);
    set_checked("chk_kpt_day", false);
    set_checked("chk_kpt_sec", false);
    set_checked("chk_kpt_hour", true);
    set_checked("chk_kpt_min", true);
    EXPECT_EQ(region()->show_flags[0], 27);
}

TEST_F(GlyphPages, ShortGlyphListClearsThePageFields) {
    add_and_select(REGION_TIMER);
    // A region with the default glyph list fills the day field, which shows the next check starts
    // from a filled field.
    EXPECT_FALSE(find<QLineEdit>("edt_kpt_day")->text().isEmpty());
    ASSERT_TRUE(tree.add_region_ui(REGION_TIMER));
    program()->current_region->Custom_Str = QStringLiteral("0\n1\n2");
    select_region_node(0, program()->region_count - 1);
    // With only three glyph lines none of the timer's lines exist, so each field is shown empty
    // rather than reading past the list.
    for (const char* name : {"edt_kpt_txt", "edt_kpt_day", "edt_kpt_hour", "edt_kpt_min", "edt_kpt_sec"})
        EXPECT_TRUE(find<QLineEdit>(name)->text().isEmpty()) << name;
    // The edit is refused because replace_glyph_lines cannot reach the line, so the list stays as
    // stored and the field is cleared again.
    type_into("edt_kpt_day", "d");  // nowhere to go: refused, list unchanged
    EXPECT_EQ(region()->Custom_Str.str(), "0\n1\n2");
    EXPECT_TRUE(find<QLineEdit>("edt_kpt_day")->text().isEmpty());
}

// ---- Sensor page

TEST_F(GlyphPages, SensorReadingsAndGroups) {
    add_and_select(REGION_SENSOR);
    click("rb_sensor_single");
    // Only temperature is shown; its label is [S14] in colour [C1] and its unit [S17], with the
    // value in [C2].
    set_checked("chk_sor_humidity", false);
    set_checked("chk_noise", false);
    set_checked("chk_sor_tmp", true);
    set_checked("chk_sensor_temp_txt", true);
    set_checked("chk_sensor_temp_unit", true);
    choose("cbb_sensor_temp_txt", 0);
    choose("cbb_sensor_temp_unit", 1);
    EXPECT_EQ(region()->Custom_Com.str(), "[C1][S14][C2][D5_3_11][D5_4_0][D5_5_0][D5_6_0][S13][D5_7_0][S17]");
    // An unchecked reading disables its group and its unit field.
    EXPECT_FALSE(find<QGroupBox>("grp_noise")->isEnabled());
    EXPECT_FALSE(find<QLineEdit>("edt_sensor_noise_unit")->isEnabled());

    set_checked("chk_sor_humidity", true);
    set_checked("chk_noise", true);
    // Three readings on the multi-line layout give exactly two line breaks, one between each pair,
    // and none at the end.
    click("rb_sensor_multi");
    EXPECT_EQ(region()->Custom_Com.str().count('\n'), 2);
    EXPECT_FALSE(region()->Custom_Com.str().endsWith('\n'));

    type_into("edt_sensor_humidity_unit", "%");
    EXPECT_EQ(glyph_lines()[18], "%");
}

// ---- Dynamic pages

TEST_F(GlyphPages, DynamicWindowFontEffectAndText) {
    add_and_select(REGION_DYNAMIC_DRAWING);
    // Items 12 and 35 give c and z, each index minus ten counted from a.
    choose("cbb_dy_win_no", 12);
    EXPECT_EQ(region()->Win_NO().str(), "c");

    add_and_select(REGION_DYNAMIC_FONT);
    // Item 6 of the size list stores 64, the number shown again after reselecting.
    choose("cbb_dtzk_font_size", 6);
    EXPECT_EQ(region()->Font_Size, 64);
    // Effect item n stores n - 1, so item 0 stores 255, the byte that wraps from -1.
    choose("cbb_dtzk_action", 2);
    EXPECT_EQ(region()->Def_Action(), 1);
    choose("cbb_dtzk_action", 0);
    EXPECT_EQ(region()->Def_Action(), 255);
    choose("cbb_dtzk_no", 35);
    EXPECT_EQ(region()->Win_NO().str(), "z");
    auto* memo = find<QPlainTextEdit>("mmo_dtzk_default_txt");
    // As in the multi-function memos, line breaks are stored as CR LF and the text is capped at
    // 1023, with the memo trimmed to match.
    memo->setPlainText("one\ntwo");
    EXPECT_EQ(region()->Def_Txt().str(), "one\r\ntwo");
    memo->setPlainText(QString(1100, 'q'));
    EXPECT_EQ(region()->Def_Txt().length(), 1023);
    EXPECT_EQ(memo->toPlainText().size(), 1023);
    // 600 is stored as is, above the byte range the other settings keep.
    find<QSpinBox>("ud_dtzk_stay")->setValue(600);
    EXPECT_EQ(region()->Def_Stay, 600);

    // Reselecting fills the page from the stored values: action 255 shows item 0 and size 64 shows
    // its list text.
    select_region_node(0, program()->region_count - 1);
    EXPECT_EQ(find<QComboBox>("cbb_dtzk_action")->currentIndex(), 0);
    EXPECT_EQ(find<QComboBox>("cbb_dtzk_font_size")->currentText(), "64");
}

TEST_F(GlyphPages, LanguageTextsReachEveryGlyphPage) {
    FakeLanguage lang;
    lang.set("attribute", "SingleLine", "One line");
    lang.set("attribute", "CircularType", "Round");
    lang.set("attribute", "StaticText", "Label");
    lang.set("attribute", "Unit", "Units");
    // load_captions reads through this pointer, so it must point at the fake before the call.
    services().language_ini = &lang;
    panel->load_captions();
    // One key, SingleLine, captions the single-line radio on the time, timer and sensor pages
    // alike.
    for (const char* name : {"rb_time_single", "rb_kpt_single", "rb_sensor_single"})
        EXPECT_EQ(find<QAbstractButton>(name)->text(), "One line") << name;
    // Every sensor reading's boxes take the temperature boxes' captions.
    for (const char* reading : {"temp", "humidity", "noise"}) {
        const QByteArray box = QByteArray("chk_sensor_") + reading;
        EXPECT_EQ(find<QAbstractButton>((box + "_txt").constData())->text(), "Label") << reading;
        EXPECT_EQ(find<QAbstractButton>((box + "_unit").constData())->text(), "Units") << reading;
    }
    // No TargetTime caption was set, so the label keeps its default text.
    EXPECT_EQ(find<QLabel>("lbl_kpt_time")->text(), "Target Time");  // missing key: its default
    EXPECT_EQ(find<QComboBox>("cbb_hour_mark_type")->itemText(0), "Round");
    // Only item 0 of the mark-type lists has a key set here; item 1 keeps its default.
    EXPECT_EQ(find<QComboBox>("cbb_hour_mark_type")->itemText(1), "Figure");
    EXPECT_EQ(find<QComboBox>("cbb_min_mark_type")->itemText(0), "Round");
    // The dot-matrix font size label is not among the translated captions and keeps its Chinese
    // text.
    EXPECT_EQ(find<QLabel>("lbl_dtzk_font_size")->text(), QStringLiteral(u"点阵字库尺寸"));  // not translated
}
