// The panel's frame: geometry spins and their limits, the resize timer, the
// name edit, the page table, the shared helpers and the caption loader.
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include "attributes/panel_controls.h"
#include "attributes/style_combos.h"
#include "fixture.h"

using Geometry = PanelTest;

// The screen is 512 wide: with width 100, left 600 is cut to 512 - 100 = 412. With left 500, only
// 12 columns remain, so width 40 becomes 12. On a screen 64 high, a region 16 high gets top 60 cut
// to 48, and from top 48 a height of 30 keeps only 16. Each of the four edits moves the region on
// the canvas once.
TEST_F(Geometry, AValuePastTheScreenEdgeIsCutToTheLargestThatFits) {
    select_region_node(0, 0);
    region()->Panel_Width = 100;
    auto* x = find<QSpinBox>("ud_win_x");
    x->setValue(600);
    EXPECT_EQ(x->value(), 412);
    EXPECT_EQ(region()->Panel_Left, 412);

    region()->Panel_Left = 500;
    auto* w = find<QSpinBox>("ud_win_w");
    w->setValue(40);
    EXPECT_EQ(region()->Panel_Width, 12);
    EXPECT_EQ(w->value(), 12);

    region()->Panel_Height = 16;
    find<QSpinBox>("ud_win_y")->setValue(60);
    EXPECT_EQ(region()->Panel_Top, 48);
    find<QSpinBox>("ud_win_h")->setValue(30);
    EXPECT_EQ(region()->Panel_Height, 16);
    EXPECT_EQ(canvas.moves, 4);
}

// A spin set to zero leaves the region one pixel wide and one pixel high, not zero.
TEST_F(Geometry, WidthAndHeightNeverGoBelowOne) {
    select_region_node(0, 0);
    find<QSpinBox>("ud_win_w")->setValue(0);
    find<QSpinBox>("ud_win_h")->setValue(0);
    EXPECT_EQ(region()->Panel_Width, 1);
    EXPECT_EQ(region()->Panel_Height, 1);
}

// Values that break the rules (left 500 plus width 300 exceeds 512, and height 0) survive
// selection, because the spins are filled under the loading guard: nothing is written back, moved
// or redrawn.
TEST_F(Geometry, FillingTheSpinsWritesNothing) {
    region()->Panel_Left = 500;
    region()->Panel_Width = 300;  // past the edge, as a damaged file may hold
    region()->Panel_Height = 0;
    select_region_node(0, 0);
    EXPECT_EQ(region()->Panel_Left, 500);
    EXPECT_EQ(region()->Panel_Width, 300);
    EXPECT_EQ(region()->Panel_Height, 0);
    EXPECT_EQ(canvas.moves, 0);
    EXPECT_EQ(redraws, 0);
}

// Outside the guard the width rule still runs when the spin is set to the value it already shows,
// even though a QSpinBox signals nothing for an unchanged value. With left now 400, width 300
// becomes 512 - 400 = 112, in both the model and the spin.
TEST_F(Geometry, ASpinSetOutsideAFillRunsItsRuleEvenOnTheValueItShows) {
    region()->Panel_Width = 300;
    select_region_node(0, 0);
    region()->Panel_Left = 400;  // the canvas moved the region, then sets the spins
    panel->set_geometry_spin(geometry_field::width, 300);
    EXPECT_EQ(region()->Panel_Width, 112);
    EXPECT_EQ(panel->geometry_spin(geometry_field::width), 112);
    EXPECT_EQ(canvas.moves, 1);
}

// tmr_key holds off the redraw for 200 ms after a size change. The sleep blocks the event loop,
// and the second change restarts the timer, so exactly one redraw follows the last change.
TEST_F(Geometry, SizeChangesRedrawOnceAfterTheLast) {
    select_region_node(0, 0);
    auto* w = find<QSpinBox>("ud_win_w");
    auto* timer = find<QTimer>("tmr_key");
    EXPECT_EQ(timer->interval(), 200);
    w->setValue(20);
    QTest::qSleep(150);  // no events run meanwhile, so the timer cannot fire
    w->setValue(40);
    // Restarted by the second change: a timer left running would have 50 ms
    // at most to go.
    EXPECT_GT(timer->remainingTime(), 100);
    EXPECT_EQ(redraws, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return redraws > 0; }, 2000));
    EXPECT_FALSE(timer->isActive());
    // Waiting longer than the interval shows that no second redraw was queued.
    QTest::qWait(250);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(region()->Panel_Width, 40);
}

// With the region count at zero, edits to the spins write nothing, move nothing, and draw nothing,
// even after the timer's interval has passed.
TEST_F(Geometry, WithoutARegionNothingIsWritten) {
    select_program_node(0);
    screen()->play_list->current_program->region_count = 0;  // as after the last region was deleted
    find<QSpinBox>("ud_win_x")->setValue(7);
    find<QSpinBox>("ud_win_w")->setValue(9);
    QTest::qWait(250);
    EXPECT_EQ(redraws, 0);
    EXPECT_EQ(canvas.moves, 0);
    screen()->play_list->current_program->region_count = 1;
}

using NameEdit = PanelTest;

// Showing the name in the edit leaves the tree's text alone, while typing renames both the model
// and the tree node. After a region is selected, the same edit renames only that region.
TEST_F(NameEdit, ShowingANodesNameWritesNothingTypingRenames) {
    const QString node = tree.programs[0].text;
    program()->Program_Name = QStringLiteral("P1");
    select_program_node(0);
    auto* edit = find<QLineEdit>("edt_win_name");
    EXPECT_EQ(edit->text(), "P1");
    EXPECT_EQ(tree.programs[0].text, node);  // the tree's own text, untouched
    edit->setText("Morning");
    EXPECT_EQ(program()->Program_Name.str(), "Morning");
    EXPECT_EQ(tree.programs[0].text, "Morning");

    select_region_node(0, 0);
    edit->setText("Clock");
    EXPECT_EQ(region()->Panel_Name.str(), "Clock");
    EXPECT_EQ(tree.programs[0].regions[0], "Clock");
    EXPECT_EQ(program()->Program_Name.str(), "Morning");
}

// With sel_kind 0, typing in the name edit changes neither the program's name nor the region's
// name.
TEST_F(NameEdit, AScreenNodeIsNeverRenamed) {
    const QString before = program()->Program_Name.str();
    tree.sel_kind = 0;
    {
        loading_scope guard(*panel);
        panel->show_page(0);
    }
    find<QLineEdit>("edt_win_name")->setText("X");
    EXPECT_EQ(program()->Program_Name.str(), before);
    EXPECT_EQ(region()->Panel_Name.str(), tree.programs[0].regions[0]);
}

using Pages = PanelTest;

// Each page of the stack lies inside a wrapper widget, and panel->page(i) must return the named
// page found inside wrapper i.
TEST_F(Pages, ThirteenPagesInTableOrderChosenByRegionType) {
    auto* stack = find<QStackedWidget>("pgc1");
    ASSERT_EQ(stack->count(), 13);
    const char* names[13] = {"ts_display",  "ts_prg",       "ts_img_txt", "ts_time",     "ts_single",
                             "ts_analog_2", "ts_keep_time", "ts_sensor",  "ts_mult_fun", "ts_festivel",
                             "ts_dtzk",     "ts_dy_draw",   "ts_weather"};
    for (int i = 0; i < 13; ++i) {
        // Each page sits in its own scroller, so a low dock scrolls instead of squeezing it.
        auto* page = stack->widget(i)->findChild<QWidget*>(QLatin1String(names[i]));
        ASSERT_NE(page, nullptr) << names[i];
        EXPECT_EQ(page, panel->page(i));
    }
    // Region types 0 to 10 map to page indexes in order, except that type 6 goes to page 10 and
    // type 7 to page 8; type 11 takes the last page, 12.
    const int page_of_type[11] = {2, 3, 4, 5, 6, 7, 10, 8, 9, 11, 12};
    for (int type = 0; type <= 10; ++type) {
        panel->load_region_page(type);
        EXPECT_EQ(panel->page_index(), page_of_type[type]) << type;
    }
    panel->load_region_page(11);
    EXPECT_EQ(panel->page_index(), 12);
}

TEST_F(Pages, ScreenSummaryRowsHoldTitlesAndValues) {
    // Only the first four values are shown, so the fifth is dropped and row 4 reads empty.
    panel->fill_screen_summary({"C-Power", "512*64 , two", "COM1 , Baudrate 57600", "/p.led", "ignored"});
    EXPECT_EQ(panel->screen_summary(1), "512*64 , two");
    EXPECT_EQ(panel->screen_summary(3), "/p.led");
    EXPECT_EQ(panel->screen_summary(4), QString());
    bool asked = false;
    QObject::connect(panel.get(), &TForm3::screen_parameters_requested, [&] { asked = true; });
    // The settings button only emits screen_parameters_requested.
    click("btn_setting");
    EXPECT_TRUE(asked);
}

// set_enabled_tree reaches controls nested at every depth, including one disabled beforehand.
// Enabling an inner group under a disabled outer group sets its own flag, as isEnabledTo shows,
// but the control still reports disabled.
TEST(EnabledTree, ReachesEveryNestedControl) {
    QGroupBox outer;
    auto* inner = new QGroupBox(&outer);
    auto* a = new QCheckBox(&outer);
    auto* b = new QSpinBox(inner);
    b->setEnabled(false);
    set_enabled_tree(&outer, true);
    EXPECT_TRUE(b->isEnabled());
    set_enabled_tree(&outer, false);
    EXPECT_FALSE(a->isEnabled());
    set_enabled_tree(inner, true);  // an inner group under a disabled one stays off
    EXPECT_FALSE(b->isEnabled());
    EXPECT_TRUE(b->isEnabledTo(&outer));
}

// Opened, the colour and style lists draw their own rows, 16 pixels high
// (a plain list's rows follow the font).
TEST(StyleCombos, OpenedListsDrawTheirOwnRows) {
    colour_combo colours;
    colours.set_colour_items({QStringLiteral(u"红"), QStringLiteral(u"绿")}, nullptr);
    border_style_combo styles;
    styles.set_kind(borders::Kind::Single);
    for (QComboBox* combo : std::initializer_list<QComboBox*>{&colours, &styles}) {
        combo->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(combo));
        combo->showPopup();
        EXPECT_EQ(combo->view()->sizeHintForRow(0), 16) << combo->metaObject()->className();
        combo->hidePopup();
    }
}

using Captions = PanelTest;

// With no language file, the Chinese captions stay as they are. With one, keys that are found
// replace the text, and missing keys fall back to their English defaults. The combo items are
// rebuilt, numbered 1 to 32 with Fastest and Slowest at the two ends, and the chosen index 5 is
// kept. Summary row 0 stays empty, because the summary values come from the tree, not from the
// captions.
TEST_F(Captions, LanguageTextsReplaceTheChineseOnesAndKeepSelections) {
    panel->load_captions();  // no language file: nothing changes
    EXPECT_EQ(find<QLabel>("lbl_win_w")->text(), QStringLiteral(u"宽度"));

    FakeLanguage lang;
    lang.set("attribute", "Width", "W");
    lang.set("attribute", "PlayWeek", "Days");
    lang.set("Method", "ClockwiseRotation", "CW");
    services().language_ini = &lang;
    choose("cbb_win_frame_speed", 5);
    panel->load_captions();
    EXPECT_EQ(find<QLabel>("lbl_win_w")->text(), "W");
    EXPECT_EQ(find<QLabel>("lbl_win_h")->text(), "Height");  // missing key: its default
    EXPECT_EQ(find<QCheckBox>("chk_win_frame")->text(), "Region border");
    EXPECT_EQ(find<QCheckBox>("chk_play_week")->text(), "Days");
    EXPECT_EQ(find<QCheckBox>("chk_w1")->text(), "Mon.");
    EXPECT_EQ(find<QAbstractButton>("btn_setting")->text(), "Set Screen Parameters");
    EXPECT_EQ(find<QComboBox>("cbb_action")->itemText(1), "CW");
    auto* speed = find<QComboBox>("cbb_win_frame_speed");
    EXPECT_EQ(speed->itemText(0), "1(Fastest)");
    EXPECT_EQ(speed->itemText(31), "32(Slowest)");
    EXPECT_EQ(speed->currentIndex(), 5);
    EXPECT_EQ(panel->screen_summary(0), QString());  // values are the tree's, not captions
}

// In colour mode 2, both frame colour combos hold seven items, each with its RGB value under
// UserRole + 1: index 2 is blue and index 4 is cyan.
TEST_F(Pages, ColourListsFollowTheScreensColourMode) {
    card().Screen_Color = 2;
    const QStringList seven = {QStringLiteral(u"红"), QStringLiteral(u"绿"), QStringLiteral(u"蓝"),
                               QStringLiteral(u"黄"), QStringLiteral(u"青"), QStringLiteral(u"紫"),
                               QStringLiteral(u"白")};
    panel->set_colour_lists(seven);
    for (const char* name : {"cbb_win_frame_color", "cbb_frame_color"}) {
        auto* combo = find<QComboBox>(name);
        ASSERT_EQ(combo->count(), 7) << name;
        EXPECT_EQ(QRgb(combo->itemData(2, Qt::UserRole + 1).toUInt()), qRgb(0, 0, 255)) << name;
        EXPECT_EQ(QRgb(combo->itemData(4, Qt::UserRole + 1).toUInt()), qRgb(0, 255, 255)) << name;
    }
    auto* win = find<QComboBox>("cbb_win_frame_color");
    win->setCurrentIndex(1);
    // A three-item list still has index 1, so the choice is kept; a one-item list does not, so the
    // selection becomes -1.
    card().Screen_Color = 1;
    panel->set_colour_lists(seven.mid(0, 1) + QStringList{QStringLiteral(u"绿"), QStringLiteral(u"黄")});
    EXPECT_EQ(win->currentIndex(), 1);  // still there: kept
    card().Screen_Color = 0;
    panel->set_colour_lists(seven.mid(0, 1));
    EXPECT_EQ(win->currentIndex(), -1);
    // rb_frame_db follows set_rb_frame_db_enabled in both directions.
    panel->set_rb_frame_db_enabled(false);
    EXPECT_FALSE(find<QRadioButton>("rb_frame_db")->isEnabled());
    panel->set_rb_frame_db_enabled(true);
    EXPECT_TRUE(find<QRadioButton>("rb_frame_db")->isEnabled());
}
