// Selecting nodes only shows the model: a project saved after every node was
// selected is byte for byte the project saved before.
#include "fixture.h"
#include "model/projectfile/project_file.h"

using Selection = PanelTest;

TEST_F(Selection, SelectingEveryNodeLeavesTheSavedProjectAsItWas) {
    // The clock is fixed so that anything taken from services().now reads the same in both saves.
    services().now = [] { return QDateTime(QDate(2014, 5, 6), QTime(7, 8, 9)); };
    for (int type : {REGION_TIME, REGION_SUBTITLE, REGION_DIAL, REGION_WEATHER}) {
        ASSERT_TRUE(tree.add_region_ui(type));
        // A subtitle region without a document would get its default one.
        if (type == REGION_SUBTITLE) {
            ASSERT_TRUE(add_file(screen(), dir.path() + "/s.txt"));
        }
    }
    // A second program gets the festival and image-text regions; the values below reach it through
    // first->next.
    tree.sbtn_programClick();
    ASSERT_TRUE(tree.add_region_ui(REGION_FESTIVAL));
    ASSERT_TRUE(tree.add_region_ui(REGION_IMAGE_TEXT));

    // Values a fill could be tempted to rewrite.
    program_struct* first = screen()->play_list->first_program;
    // Each value is out of range or odd for its field, such as mode 0, counts above the spins, a
    // bit above the day bits, month 13, day 40 or a zero height, so a fill that wrote back what it
    // shows would change the saved bytes.
    first->Play_Mode = 0;
    first->Play_Counts = 300;
    first->Frame = 2;
    first->Frame_Mode = 3;
    first->Frame_Style = 50;
    first->Frame_Width = 6;
    first->Play_Week = 0x1FF;
    first->Play_Time_Type = 6;
    first->start_date = {2014, 13, 40};
    first->tts.TTS_Play_Counts = 0;
    program_struct* second = first->next;
    second->Play_Mode = 2;
    second->Play_Counts = 70000;
    second->Frame = 1;
    second->Frame_Mode = 2;
    second->Frame_Style = 4;
    second->tts.TTS_Enable = 1;
    second->tts.TTS_Play_Counts = 200;
    window_struct* w = first->first_region;
    w->Panel_Left = 500;
    w->Panel_Width = 300;
    w->Panel_Frame = 7;
    w->Panel_Frame_Mode = 0;
    w->Panel_Frame_Style = 45;
    w->Panel_Frame_Color = 6;
    w->next->Panel_Frame_Mode = 2;
    w->next->Panel_Frame = 3;
    w->next->Panel_Height = 0;

    const QByteArray before = project_file_bytes(*screen());
    ASSERT_FALSE(before.isEmpty());

    {
        // Puts the panel as the screen node shows it, on page 0 with the screen's size and edits
        // off, under the guard so none of this reaches the model.
        loading_scope guard(*panel);
        panel->show_page(0);
        const int values[4] = {0, 0, card().Screen_Width, card().Screen_Height};
        for (int field = 0; field < 4; ++field) panel->set_geometry_spin(geometry_field(field), values[field]);
        panel->set_geometry_edits_enabled(false);
    }
    for (int p = 0; p < screen()->play_list->program_count; ++p) {
        select_program_node(p);
        for (int r = 0; r < program()->region_count; ++r) select_region_node(p, r);
    }
    // Selection must neither change the saved bytes nor trigger a redraw.
    EXPECT_EQ(project_file_bytes(*screen()), before);
    EXPECT_EQ(redraws, 0);
}
