// Program and region borders: styles, colours, kinds, actions and speeds as
// the operator sets them, and fills that write nothing.
#include <QGroupBox>
#include <array>

#include "fixture.h"

namespace {
// The colour value the border patterns are compared against.
constexpr u32 kGreen = 0x00FF00;
}

class RegionBorder : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        // Each region test starts with the first region of the first program selected, so the
        // panel shows its page.
        select_region_node(0, 0);
    }
};

TEST_F(RegionBorder, SingleColourStyleInGreenOnATwoColourScreen) {
    click("chk_win_frame");
    EXPECT_EQ(region()->Panel_Frame, 1);  // item 0 chosen for want of a selection
    choose("cbb_win_frame_color", 1);
    // Choosing a style while the single-colour kind is on switches the kind to mode 1 and sets
    // Panel_Frame to the style's width, 3 here.
    choose("cbb_win_frame_single", 4);  // a full line three rows wide
    EXPECT_EQ(region()->Panel_Frame_Mode, 1);
    EXPECT_EQ(region()->Panel_Frame_Style, 4);
    EXPECT_EQ(region()->Panel_Frame_Color, 1);
    EXPECT_EQ(region()->Panel_Frame, 3);
    // Every one of the 64 columns in the three rows is filled; row 3 stays zero, so nothing is
    // drawn beyond the width.
    for (int r = 0; r < 3; ++r)
        for (int x = 0; x < 64; ++x) ASSERT_EQ(region()->frame_pattern[r][x], kGreen) << r << "," << x;
    EXPECT_EQ(region()->frame_pattern[3][0], 0u);
    // At least the tick and the style choice each redraw.
    EXPECT_GE(redraws, 2);
}

TEST_F(RegionBorder, UntickingKeepsKindStyleColourAndPattern) {
    click("chk_win_frame");
    click("rb_win_frame_db");
    choose("cbb_win_frame_db", 3);
    // Snapshot taken while ticked, so unticking can be checked to change nothing but Panel_Frame.
    const window_struct before = *region();
    EXPECT_EQ(before.Panel_Frame, 2);
    click("chk_win_frame");
    EXPECT_EQ(region()->Panel_Frame, 0);
    EXPECT_EQ(region()->Panel_Frame_Mode, 2);
    EXPECT_EQ(region()->Panel_Frame_Style, 3);
    EXPECT_EQ(region()->Panel_Frame_Color, before.Panel_Frame_Color);
    // Compares the first 512 entries of the pattern, counted from [0][0].
    EXPECT_TRUE(
        std::equal(&before.frame_pattern[0][0], &before.frame_pattern[0][0] + 512, &region()->frame_pattern[0][0]));
    // Unticked, the group is disabled, though its values are kept.
    EXPECT_FALSE(find<QGroupBox>("grp_win_frame")->isEnabled());
}

TEST_F(RegionBorder, ColourChoiceRebuildsAsSingleColour) {
    click("chk_win_frame");
    click("rb_win_frame_db");
    choose("cbb_win_frame_db", 0);
    ASSERT_EQ(region()->Panel_Frame_Mode, 2);
    // A colour choice while the two-colour kind is on switches back to single colour, mode 1.
    choose("cbb_win_frame_color", 2);
    EXPECT_EQ(region()->Panel_Frame_Mode, 1);
    EXPECT_EQ(region()->frame_pattern[0][0], 0x00FFFFu);  // yellow full line of single item 0
}

TEST_F(RegionBorder, ActionAndSpeedSetAllFourBytesWithoutRedraw) {
    click("chk_win_frame");
    // Redraws counted before, to show that action and speed cause none.
    const int before = redraws;
    choose("cbb_win_frame_action", 2);
    choose("cbb_win_frame_speed", 9);
    // One choice writes the same value to all four entries.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(region()->Panel_Frame_Action[i], 2);
        EXPECT_EQ(region()->Panel_Frame_Speed[i], 9);
    }
    EXPECT_EQ(redraws, before);
}

TEST_F(RegionBorder, TwoColourChoicesAreDisabledOnASingleColourScreen) {
    // The card is changed first, then the region selected again, so the fill reads the
    // single-colour screen.
    card().Screen_Color = 0;
    select_region_node(0, 0);
    click("chk_win_frame");
    EXPECT_FALSE(find<QRadioButton>("rb_win_frame_db")->isEnabled());
    EXPECT_TRUE(find<QComboBox>("cbb_win_frame_single")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("cbb_win_frame_db")->isEnabled());
    card().Screen_Color = 1;
    // Ticking off and on again rereads the card, which enables the two-colour button once more.
    click("chk_win_frame");
    click("chk_win_frame");
    EXPECT_TRUE(find<QRadioButton>("rb_win_frame_db")->isEnabled());
}

TEST_F(RegionBorder, FillShowsTheStoredBorderAndWritesNothing) {
    window_struct* w = region();
    // The fields are set directly, without the controls, to check that a fill only shows them.
    w->Panel_Frame = 5;  // not the style's width: kept as stored
    w->Panel_Frame_Mode = 2;
    w->Panel_Frame_Style = 7;
    w->Panel_Frame_Action[0] = 1;
    w->Panel_Frame_Speed[0] = 3;
    w->Panel_Frame_Speed[1] = 4;
    const window_struct before = *w;
    // Selecting the node again is the fill under test.
    select_region_node(0, 0);
    EXPECT_EQ(w->Panel_Frame, 5);
    EXPECT_EQ(w->Panel_Frame_Mode, 2);
    EXPECT_EQ(w->Panel_Frame_Speed[1], 4);
    EXPECT_TRUE(std::equal(&before.frame_pattern[0][0], &before.frame_pattern[0][0] + 512, &w->frame_pattern[0][0]));
    EXPECT_TRUE(find<QRadioButton>("rb_win_frame_db")->isChecked());
    EXPECT_EQ(find<QComboBox>("cbb_win_frame_db")->currentIndex(), 7);
    EXPECT_EQ(find<QComboBox>("cbb_win_frame_speed")->currentIndex(), 3);
    EXPECT_TRUE(find<QCheckBox>("chk_win_frame")->isChecked());
    EXPECT_TRUE(find<QComboBox>("cbb_win_frame_db")->isEnabled());
    EXPECT_FALSE(find<QComboBox>("cbb_win_frame_single")->isEnabled());
    // The fill draws nothing either.
    EXPECT_EQ(redraws, 0);
}

class ProgramBorder : public PanelTest {
protected:
    void SetUp() override {
        PanelTest::SetUp();
        select_program_node(0);
        // Placements made by the first selection are dropped, so each test sees only its own.
        canvas.placements.clear();
    }
};

TEST_F(ProgramBorder, TickingATwoColourBorderKeepsItTwoColour) {
    // The mode is set first and the node reselected, so the tick meets a two-colour border already
    // filled in.
    program()->Frame_Mode = 2;
    select_program_node(0);
    canvas.placements.clear();
    click("chk_prg_frame");
    EXPECT_EQ(program()->Frame, 1);
    EXPECT_EQ(program()->Frame_Mode, 2);
    EXPECT_EQ(program()->Frame_Style, 0);
    EXPECT_EQ(program()->Frame_Width, 1);
    EXPECT_EQ(program()->frame_pattern[0][1], 0x0000FFu);  // two-colour item 0 starts dark, then red
    EXPECT_EQ(program()->frame_pattern[0][5], kGreen);
    ASSERT_FALSE(canvas.placements.isEmpty());
    // Ticking places the border on the canvas at its width, 1.
    EXPECT_EQ(canvas.placements.last(), 1);
    EXPECT_GT(canvas.border_steps, 0);

    click("chk_prg_frame");
    EXPECT_EQ(program()->Frame, 0);
    // Unticked, the canvas gets width 0.
    EXPECT_EQ(canvas.placements.last(), 0);
    EXPECT_FALSE(find<QGroupBox>("grp_frame")->isEnabled());
}

TEST_F(ProgramBorder, StyleColourActionAndSpeed) {
    click("chk_prg_frame");
    choose("cbb_frame_single", 27);  // eight rows
    EXPECT_EQ(program()->Frame_Width, 8);
    // The canvas is placed again at the new width, eight.
    EXPECT_EQ(canvas.placements.last(), 8);
    choose("cbb_frame_color", 1);
    EXPECT_EQ(program()->Frame_Color, 1);
    EXPECT_EQ(program()->frame_pattern[0][0], kGreen);
    const int redraws_before = redraws;
    choose("cbb_action", 1);
    choose("cbb_frame_speed", 31);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(program()->Frame_Action[i], 1);
        EXPECT_EQ(program()->Frame_Speed[i], 31);
    }
    // As for regions, action and speed write their fields without a redraw.
    EXPECT_EQ(redraws, redraws_before);
}

// Switched on or widened, the border takes room from the regions: each is
// fitted inside it and its panel moved; a fill moves nothing.
TEST_F(ProgramBorder, SwitchedOnOrWidenedItFitsTheRegionsInside) {
    window_struct* w = region();
    auto place = [w](i32 l, i32 t, i32 width, i32 height) {
        w->Panel_Left = l;
        w->Panel_Top = t;
        w->Panel_Width = width;
        w->Panel_Height = height;
    };
    auto rect = [w] { return std::array<i32, 4>{w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height}; };
    // 154 + 358 = 512 and 20 + 44 = 64, so the region touches both edges.
    place(154, 20, 358, 44);  // against the right and bottom edges of 512 x 64
    const int redraws_before = redraws;
    click("chk_prg_frame");
    ASSERT_EQ(program()->Frame_Width, 1);
    // Fitted so that it ends two border widths short of each edge: 512 − 2·1 − 358 = 152 and 64 −
    // 2·1 − 44 = 18. The size is kept.
    EXPECT_EQ(rect(), (std::array<i32, 4>{152, 18, 358, 44}));
    EXPECT_EQ(canvas.moves, 1);
    EXPECT_EQ(redraws, redraws_before + 1);
    choose("cbb_frame_single", 27);  // eight rows
    // With width 8: 512 − 16 − 358 = 138 and 64 − 16 − 44 = 4.
    EXPECT_EQ(rect(), (std::array<i32, 4>{138, 4, 358, 44}));
    EXPECT_EQ(canvas.moves, 2);
    // Narrower again or off: nothing to fit.
    choose("cbb_frame_single", 0);
    // Switching off moves nothing, so the count of moves stays 2.
    click("chk_prg_frame");
    EXPECT_EQ(rect(), (std::array<i32, 4>{138, 4, 358, 44}));
    EXPECT_EQ(canvas.moves, 2);

    // A program read with its border on and a region beyond it is shown as
    // it is: the fill writes nothing.
    program()->Frame = 1;
    program()->Frame_Width = 8;
    place(154, 20, 358, 44);
    // This fill, with a border of 8 and the region beyond it, neither fits nor moves the region.
    select_program_node(0);
    EXPECT_EQ(rect(), (std::array<i32, 4>{154, 20, 358, 44}));
    EXPECT_EQ(canvas.moves, 2);
}

TEST_F(ProgramBorder, FillOfUnusualKindsWritesNothing) {
    // Each case pairs frame, mode and style values that the fill must keep unchanged.
    const struct { u8 frame, mode, style; } cases[] = {{2, 1, 3}, {1, 0, 40}, {1, 3, 2}, {0, 2, 35}};
    for (const auto& c : cases) {
        program()->Frame = c.frame;
        program()->Frame_Mode = c.mode;
        program()->Frame_Style = c.style;
        program()->Frame_Width = 6;
        select_program_node(0);
        EXPECT_EQ(program()->Frame, c.frame);
        EXPECT_EQ(program()->Frame_Mode, c.mode);
        EXPECT_EQ(program()->Frame_Style, c.style);
        EXPECT_EQ(program()->Frame_Width, 6);
        // The canvas is placed at the stored width when the border is on, and at 0 when it is off,
        // whatever the mode and style.
        EXPECT_EQ(canvas.placements.last(), c.frame ? 6 : 0);
        // The check box follows Frame being non-zero, including the value 2.
        EXPECT_EQ(find<QCheckBox>("chk_prg_frame")->isChecked(), c.frame != 0);
    }
}
