// The program page: play mode, count and time, schedule and spoken text, as
// filled from the program and as the operator edits them.
#include <QDateEdit>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTimeEdit>

#include "fixture.h"

using ProgramPage = PanelTest;

// Each case stores a mode and count the page cannot show as stored. Selecting the node fills the
// page, and the model must still hold both values afterwards while the radio button for the mode
// is checked.
TEST_F(ProgramPage, FillWritesNothingWhateverIsStored) {
    const struct {
        u8 mode;
        i32 counts;
        const char* checked;
    } cases[] = {
        {0, 3, "rb_counts"},    // an unknown mode shows as played by count
        {1, 300, "rb_counts"},  // beyond the count spin's 255
        {2, 70000, "rb_time"},  // beyond the time spin's 65535
        {3, 0, "rb_always"},
    };
    for (const auto& c : cases) {
        program()->Play_Mode = c.mode;
        program()->Play_Counts = c.counts;
        select_program_node(0);
        EXPECT_EQ(program()->Play_Mode, c.mode);
        EXPECT_EQ(program()->Play_Counts, c.counts);
        EXPECT_TRUE(find<QRadioButton>(c.checked)->isChecked()) << c.checked;
    }
}

// With count mode stored, both spins take the stored count, but only the spin of the chosen mode
// is enabled.
TEST_F(ProgramPage, CountModeShowsTheCountInBothSpins) {
    program()->Play_Mode = 1;
    program()->Play_Counts = 7;
    select_program_node(0);
    EXPECT_EQ(find<QSpinBox>("ud_counts")->value(), 7);
    EXPECT_EQ(find<QSpinBox>("ud_time")->value(), 7);
    EXPECT_TRUE(find<QSpinBox>("ud_counts")->isEnabled());
    EXPECT_FALSE(find<QSpinBox>("ud_time")->isEnabled());
}

TEST_F(ProgramPage, OperatorChoosesModeAndValue) {
    program()->Play_Mode = 1;
    program()->Play_Counts = 4;
    select_program_node(0);
    // The time spin is set before its mode is chosen. Clicking rb_time then stores the spin's 90
    // as the count, and later changes to the enabled time spin go straight to Play_Counts.
    find<QSpinBox>("ud_time")->setValue(90);
    click("rb_time");
    EXPECT_EQ(program()->Play_Mode, 2);
    EXPECT_EQ(program()->Play_Counts, 90);
    EXPECT_TRUE(find<QSpinBox>("ud_time")->isEnabled());
    EXPECT_FALSE(find<QSpinBox>("ud_counts")->isEnabled());
    find<QSpinBox>("ud_time")->setValue(120);
    EXPECT_EQ(program()->Play_Counts, 120);
    // Choosing always stores 4, the count spin's value from the fill, not the time spin's 120.
    click("rb_always");
    EXPECT_EQ(program()->Play_Mode, 3);
    EXPECT_EQ(program()->Play_Counts, 4);
    click("rb_counts");
    EXPECT_EQ(program()->Play_Mode, 1);
}

TEST_F(ProgramPage, SelectAllDaysKeepsTheUpperBits) {
    program()->Play_Week = 255;
    program()->Play_Time_Type = 4;
    select_program_node(0);
    auto* all = find<QCheckBox>("chk_w8");
    // Setting the box this way writes nothing, since the click that follows leaves 255, and it
    // makes that click a tick.
    all->setChecked(false);
    // Ticking the all-days box ORs the seven day bits 0x7F into Play_Week, and unticking clears
    // it. So 255 stays 255, then becomes 0, then 127; unticking Sunday gives 126 and Monday 124.
    click("chk_w8");  // ticked
    EXPECT_EQ(program()->Play_Week, 255);
    click("chk_w8");  // unticked
    EXPECT_EQ(program()->Play_Week, 0);
    EXPECT_FALSE(find<QCheckBox>("chk_w7")->isChecked());
    click("chk_w8");
    EXPECT_EQ(program()->Play_Week, 127);
    EXPECT_TRUE(find<QCheckBox>("chk_w3")->isChecked());
    click("chk_w7");  // Sunday is bit 0
    EXPECT_EQ(program()->Play_Week, 126);
    click("chk_w1");  // Monday bit 1
    EXPECT_EQ(program()->Play_Week, 124);
}

TEST_F(ProgramPage, DaysShowWithTheWeekScheduleOff) {
    // 0x41 is bits 0 and 6. The day boxes follow the stored bits even while Play_Time_Type 0
    // leaves the week group disabled, and the fill writes nothing back.
    program()->Play_Week = 0x41;  // Sunday and Saturday
    program()->Play_Time_Type = 0;
    select_program_node(0);
    EXPECT_TRUE(find<QCheckBox>("chk_w7")->isChecked());
    EXPECT_TRUE(find<QCheckBox>("chk_w6")->isChecked());
    EXPECT_FALSE(find<QCheckBox>("chk_w1")->isChecked());
    EXPECT_FALSE(find<QGroupBox>("grp_play_week")->isEnabled());
    EXPECT_EQ(program()->Play_Week, 0x41);
}

TEST_F(ProgramPage, ScheduleBoxesAndPickers) {
    program()->start_date = {2014, 2, 30};  // no such day: the picker keeps its date
    program()->end_date = {2015, 6, 1};
    program()->start_time = {8, 30, 15};
    program()->end_time = {25, 0, 0};
    auto* start = find<QDateEdit>("dtp_start_date");
    {
        // Set under the loading guard so it is not taken as an edit; the fill's invalid start date
        // then leaves 2020-01-01 in the picker.
        loading_scope guard(*panel);
        start->setDate(QDate(2020, 1, 1));
    }
    select_program_node(0);
    EXPECT_EQ(start->date(), QDate(2020, 1, 1));
    EXPECT_EQ(find<QDateEdit>("dtp_end_date")->date(), QDate(2015, 6, 1));
    EXPECT_EQ(find<QTimeEdit>("dtp_start_time")->time(), QTime(8, 30, 15));
    EXPECT_EQ(program()->start_date.day, 30);  // still as stored
    EXPECT_EQ(program()->end_time.hour, 25);

    // Ticking date, time and week gives Play_Time_Type 7, and unticking time alone gives 5, so the
    // time box stands for 2 in that field and also enables grp_play_time.
    click("chk_play_date");
    click("chk_play_time");
    click("chk_play_week");
    EXPECT_EQ(program()->Play_Time_Type, 7);
    EXPECT_TRUE(find<QGroupBox>("grp_play_time")->isEnabled());
    click("chk_play_time");
    EXPECT_EQ(program()->Play_Time_Type, 5);
    EXPECT_FALSE(find<QGroupBox>("grp_play_time")->isEnabled());

    start->setDate(QDate(2016, 3, 4));
    EXPECT_EQ(program()->start_date.year, 2016);
    EXPECT_EQ(program()->start_date.month, 3);
    EXPECT_EQ(program()->start_date.day, 4);
    // The 700 milliseconds are dropped, not rounded, so the stored second stays 58.
    find<QTimeEdit>("dtp_end_time")->setTime(QTime(23, 59, 58, 700));
    EXPECT_EQ(program()->end_time.hour, 23);
    EXPECT_EQ(program()->end_time.minute, 59);
    EXPECT_EQ(program()->end_time.second, 58);
}

// Unlike the play count, an out-of-range spoken-text count is written during the fill, so 300
// becomes 1. A count of 0 is kept and shown by rb_tts_none, with the spin disabled.
TEST_F(ProgramPage, SpokenTextCountAboveTheSpinBecomesOne) {
    program()->tts.TTS_Enable = 1;
    program()->tts.TTS_Play_Counts = 300;
    select_program_node(0);
    EXPECT_EQ(program()->tts.TTS_Play_Counts, 1);
    EXPECT_TRUE(find<QRadioButton>("rb_tts_counts")->isChecked());
    EXPECT_TRUE(find<QSpinBox>("ud_tts_counts")->isEnabled());

    program()->tts.TTS_Play_Counts = 0;
    select_program_node(0);
    EXPECT_EQ(program()->tts.TTS_Play_Counts, 0);
    EXPECT_TRUE(find<QRadioButton>("rb_tts_none")->isChecked());
    EXPECT_FALSE(find<QSpinBox>("ud_tts_counts")->isEnabled());
}

TEST_F(ProgramPage, SpokenTextEdits) {
    program()->tts.TTS_Text = QStringLiteral(u"欢迎");
    select_program_node(0);
    auto* memo = find<QPlainTextEdit>("mmo_tts");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral(u"欢迎"));
    // The group is disabled before the tick; the tick sets TTS_Enable to 1 and enables it.
    EXPECT_FALSE(find<QGroupBox>("grp_tts")->isEnabled());
    click("chk_play_tts");
    EXPECT_EQ(program()->tts.TTS_Enable, 1);
    EXPECT_TRUE(find<QGroupBox>("grp_tts")->isEnabled());
    // 2100 characters set in the memo are stored cut to 2040.
    memo->setPlainText(QString(2100, QLatin1Char('a')));
    EXPECT_EQ(program()->tts.TTS_Text.size(), 2040);
    click("rb_tts_counts");
    find<QSpinBox>("ud_tts_counts")->setValue(9);
    EXPECT_EQ(program()->tts.TTS_Play_Counts, 9);
    // Choosing none stores 0, the count the fill shows as rb_tts_none.
    click("rb_tts_none");
    EXPECT_EQ(program()->tts.TTS_Play_Counts, 0);
}

TEST_F(ProgramPage, WithoutAProgramNothingIsWritten) {
    select_program_node(0);
    screen()->play_list->program_count = 0;  // as after the last program was deleted
    // With no program counted, these clicks must leave the mode, week and frame as they were; the
    // count is restored before the values are read.
    click("rb_time");
    click("chk_w8");
    click("chk_prg_frame");
    screen()->play_list->program_count = 1;
    EXPECT_EQ(program()->Play_Mode, 3);
    EXPECT_EQ(program()->Play_Week, 255);
    EXPECT_EQ(program()->Frame, 0);
}
