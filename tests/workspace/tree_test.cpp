// The screen tree: what a selection makes current, when it rebinds the
// canvas, the red selected node, the pop-up menu, positions beyond the lists,
// and a project opened into the tree and the canvas.
#include <QMenu>
#include <QSignalSpy>
#include <QTreeWidget>
#include <vector>

#include "fixture.h"
#include "model/Struct.h"
#include "model/projectfile/project_file.h"
#include "test_support.h"
#include "workspace/ScrollBoxEx.h"
#include "workspace/display.h"
#include "workspace/imagelist.h"
#include "workspace/mainform.h"
#include "workspace/program.h"
#include "workspace/screen_summary.h"
#include "workspace/standins.h"
#include "workspace/window_table.h"

namespace {

// Builds programs in the current screen through the main window's own commands, then reaches tree
// nodes by position: the single top-level node is the screen, its children are the programs in
// order, and their children are the regions.
class TreeTest : public RunningWorkspaceTest {
protected:
    // Programs with regions of the given types, each region at its own place.
    void build(const std::vector<std::vector<int>>& programs) {
        // Each inner vector becomes one program: a new program is made current first, so every
        // region added after it lands in that program.
        for (const auto& types : programs) {
            Form1->sbtn_programClick();
            for (int t : types) {
                ASSERT_TRUE(Form1->add_region_ui(t));
                window_struct* w = current_screen()->play_list->current_program->current_region;
                // region_count already includes the region just added, so k is 1 for a program's
                // first region and 2 for its second.
                const int k = current_screen()->play_list->current_program->region_count;
                // For k = 1 the region sits at (10, 1), 21 by 9; for k = 2 at (20, 2), 22 by 10.
                // The tests below check panel geometry against these numbers.
                w->Panel_Left = 10 * k;
                w->Panel_Top = k;
                w->Panel_Width = 20 + k;
                w->Panel_Height = 8 + k;
            }
        }
    }
    QTreeWidget* tv() { return Form2->tree(); }
    // With the default region of -1 the program's node is returned; otherwise its region child.
    // Both indices must name existing nodes.
    QTreeWidgetItem* node(int program, int region = -1) {
        QTreeWidgetItem* p = tv()->topLevelItem(0)->child(program);
        return region < 0 ? p : p->child(region);
    }
    play_list_struct* list() { return current_screen()->play_list; }
};

}  // namespace

// Program 1 is selected first so that the rebind count is read while program 1 is bound; moving to
// a region of program 2 must then change program and rebind exactly once.
TEST_F(TreeTest, ARegionNodeOfProgramTwoMakesItCurrentAndRebindsOnce) {
    build({{REGION_IMAGE_TEXT, REGION_TIME}, {REGION_TIME, REGION_SUBTITLE, REGION_DIAL}});
    tv()->setCurrentItem(node(0));
    const int rebinds = Form4->full_rebinds();
    tv()->setCurrentItem(node(1, 1));
    EXPECT_EQ(list()->current_program_index, 1);
    program_struct* p = list()->current_program;
    EXPECT_EQ(p->current_region_index, 1);
    EXPECT_EQ(p->current_region->type, REGION_SUBTITLE);
    EXPECT_EQ(Form4->full_rebinds(), rebinds + 1);
    EXPECT_EQ(attr_->page(), 4);
    EXPECT_EQ(attr_->loaded_type(), REGION_SUBTITLE);
    EXPECT_TRUE(attr_->region_border_shown());
    // The second region of program 2 has k = 2, so the x spin should read 20.
    EXPECT_EQ(attr_->geometry_spin(geometry_field::x), p->current_region->Panel_Left);
    EXPECT_EQ(attr_->loading_flag(), 0);
    // Program 2's three panels show at their regions' places; the selected one is in design mode.
    window_struct* w = p->first_region;
    // Regions form a singly linked list from first_region through next, walked alongside its
    // index.
    for (int k = 0; k < p->region_count; ++k, w = w->next) {
        TScrollBoxEx* panel = Form4->panel_of(w);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->geometry(), QRect(w->Panel_Left, w->Panel_Top, w->Panel_Width, w->Panel_Height));
        // Only index 1, the selected subtitle region, is in design mode; the time and dial panels
        // are not.
        EXPECT_EQ(panel->design_mode(), k == 1);
    }
    // Once program 2 is bound, program 1's regions no longer hold a panel.
    EXPECT_EQ(list()->first_program->first_region->region_panel, nullptr);

    // Reselecting the current screen does not rebind; it refills the screen page.
    tv()->setCurrentItem(tv()->topLevelItem(0));
    EXPECT_EQ(Form4->full_rebinds(), rebinds + 1);
    EXPECT_EQ(attr_->page(), 0);
    EXPECT_FALSE(attr_->geometry_enabled());
    EXPECT_EQ(attr_->geometry_spin(geometry_field::width), list()->card.Screen_Width);
    EXPECT_EQ(attr_->summary().value(0), list()->card.Screen_Control);
}

TEST_F(TreeTest, OnlyTheSelectedNodeIsDrawnRed) {
    build({{REGION_IMAGE_TEXT, REGION_TIME}, {REGION_TIME}});
    tv()->expandAll();
    tv()->setCurrentItem(node(0, 1));
    // The tree is resized before the grab so that every expanded node falls inside the captured
    // image.
    tv()->resize(200, 300);
    const QImage shot = tv()->viewport()->grab().toImage();
    auto red_pixels = [&](QTreeWidgetItem* item) {
        // The text only: the node images have red in them.
        const QRect r = tv()->visualItemRect(item).adjusted(tv()->iconSize().width() + 6, 0, 0, 0);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // The comparison yields a bool, adding 0 or 1 per pixel that is strongly red with
                // little green and blue.
                n += c.red() > 180 && c.green() < 90 && c.blue() < 90;
            }
        return n;
    };
    EXPECT_GT(red_pixels(node(0, 1)), 0);
    for (QTreeWidgetItem* other : {tv()->topLevelItem(0), node(0), node(0, 0), node(1), node(1, 0)})
        EXPECT_EQ(red_pixels(other), 0) << other->text(0).toStdString();
}

TEST_F(TreeTest, ThePopUpMenuCopiesTheEditCommands) {
    QStringList texts;
    // Separators are recorded as "-" so that the expected list also checks where the groups break.
    for (QAction* a : Form2->pm1->actions()) texts << (a->isSeparator() ? "-" : a->text());
    const QStringList expected = {QStringLiteral(u"删除&"),
                                  QStringLiteral("-"),
                                  QStringLiteral(u"添加节目&"),
                                  QStringLiteral("-"),
                                  QStringLiteral(u"添加字幕区域&"),
                                  QStringLiteral(u"添加图文区域&"),
                                  QStringLiteral(u"添加时间区域&"),
                                  QStringLiteral(u"添加表盘区域&"),
                                  QStringLiteral(u"添加计时区域&"),
                                  QStringLiteral(u"添加传感器区域&"),
                                  QStringLiteral(u"添加万能区域&"),
                                  QStringLiteral(u"添加动态字库区域&"),
                                  QStringLiteral(u"添加动态绘图区域&"),
                                  QStringLiteral(u"添加天气区域&")};
    EXPECT_EQ(texts, expected);
    QSignalSpy added(Form1->item("N32"), &QAction::triggered);
    // Entry 2 is the add-program item after the first separator; triggering it must fire the main
    // window's N32 action exactly once.
    Form2->pm1->actions().at(2)->trigger();
    EXPECT_EQ(added.count(), 1);
}

// The stray program node is child 1 beside a single real program, and the stray region node is
// child 1 beside a single real region. Neither has a model entry, so the current program and
// region must stay as they were.
TEST_F(TreeTest, NodesBeyondTheModelsListsSelectNothing) {
    build({{REGION_IMAGE_TEXT}});
    // A node standing for a program or region that does not exist.
    auto* stray = new QTreeWidgetItem(QStringList("stray"));
    tv()->topLevelItem(0)->addChild(stray);
    auto* strayRegion = new QTreeWidgetItem(QStringList("stray region"));
    node(0)->addChild(strayRegion);
    program_struct* before = list()->current_program;
    tv()->setCurrentItem(stray);
    tv()->setCurrentItem(strayRegion);
    EXPECT_EQ(list()->current_program, before);
    EXPECT_EQ(list()->current_program_index, 0);
    EXPECT_EQ(before->current_region_index, 0);
}

TEST_F(TreeTest, AnOpenedProjectFillsTheTreeAndShowsTheFirstProgramsPanels) {
    build({{REGION_IMAGE_TEXT, REGION_TIME},
           {REGION_DIAL},
           {REGION_TIMER, REGION_SENSOR, REGION_WEATHER},
           {REGION_FESTIVAL}});
    // This is the third program's second region, the sensor; its edited name must come back from
    // the file instead of the default name.
    list()->first_program->next->next->first_region->next->Panel_Name = QStringLiteral(u"大厅 sensor");
    const QString path = folder() + "four.led";
    ASSERT_TRUE(write_project_file(*current_screen(), path).ok);
    // A new project empties the tree, so every node checked afterwards comes from the file.
    Form1->sbtn_newClick();
    ASSERT_EQ(tv()->topLevelItem(0)->childCount(), 0);

    std::vector<const window_struct*> drawn;
    // Every preview draw is recorded so the test can show that opening draws only the shown
    // program's regions, each once.
    services().draw_window_preview = [&](window_struct* w) { drawn.push_back(w); };
    const OpenResult r = open_project_file(*current_screen(), path);
    services().draw_window_preview = nullptr;
    ASSERT_EQ(r.outcome, OpenOutcome::Opened);
    QTreeWidgetItem* screen = tv()->topLevelItem(0);
    ASSERT_EQ(screen->childCount(), 4);
    // Same region counts per program as the build call above: 2, 1, 3 and 1.
    const int regions[] = {2, 1, 3, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(node(i)->childCount(), regions[i]);
        EXPECT_TRUE(node(i)->isExpanded()) << i;
    }
    // Shown once, at the end: the first program's regions are drawn once
    // each, and no other region is drawn while the file is read.
    const window_struct* first = list()->first_program->first_region;
    EXPECT_EQ(drawn, (std::vector<const window_struct*>{first, first->next}));
    EXPECT_EQ(attr_->page(), 1);
    EXPECT_EQ(node(2, 1)->text(0), QStringLiteral(u"大厅 sensor"));  // a saved name, not the one it was made with
    EXPECT_EQ(node(2, 0)->text(0), "Timer-1");
    // A non-zero cache key shows the weather region's node received an icon.
    EXPECT_EQ(node(2, 2)->icon(0).cacheKey() != 0, true);
    EXPECT_TRUE(node(3, 0)->icon(0).isNull());  // a festival region keeps the default image
    EXPECT_EQ(tv()->currentItem(), node(0));
    EXPECT_EQ(list()->current_program_index, 0);

    int shown = 0;
    // Across the whole panel pool, exactly two are visible: the first program's two regions.
    for (int k = 0; k < TForm4::kPoolSize; ++k) shown += Form4->pool_panel(k)->isVisible();
    EXPECT_EQ(shown, 2);
    window_struct* w = list()->first_program->first_region;
    for (int k = 0; k < 2; ++k, w = w->next)
        EXPECT_EQ(Form4->panel_of(w)->geometry(), QRect(10 * (k + 1), k + 1, 21 + k, 9 + k));
}

// Reading stops at a value that does not convert in the second program's
// last region: what was read is shown as a clean open shows a project.
TEST_F(TreeTest, AProjectThatFailsPartWayIsShownAsAfterACleanOpen) {
    build({{REGION_IMAGE_TEXT, REGION_TIME}, {REGION_DIAL, REGION_TIMER}});
    const QString path = folder() + "broken.led";
    ASSERT_TRUE(write_project_file(*current_screen(), path).ok);
    QByteArray bytes = testsupport::readFile(path);
    // The last Panel_Left attribute in the written file belongs to the second program's last
    // region; putting "x" in front of its value makes it unconvertible.
    const QByteArray left = "Panel_Left=\"";
    const qsizetype at = bytes.lastIndexOf(left);
    ASSERT_GE(at, 0);
    bytes.insert(at + left.size(), "x");
    ASSERT_TRUE(testsupport::writeFile(path, bytes));
    Form1->sbtn_newClick();

    // Replacing the file chooser lets the open command read this path with no dialog.
    Form1->choose_file = [&](file_dialog) { return path; };
    QAction* open = Form1->item("btn_open");
    open->setEnabled(true);  // the capability refresh decides this elsewhere
    open->trigger();
    Form1->choose_file = nullptr;

    ASSERT_FALSE(notifier_.messages.isEmpty());
    // The failure message must name the attribute that failed to convert.
    EXPECT_TRUE(notifier_.messages.last().contains("Panel_Left")) << notifier_.messages.last().toStdString();
    // Both programs already read are kept in the tree, and the first is selected exactly as after
    // a successful open.
    ASSERT_EQ(tv()->topLevelItem(0)->childCount(), 2);
    EXPECT_EQ(node(0)->childCount(), 2);
    EXPECT_EQ(tv()->currentItem(), node(0));
    EXPECT_EQ(list()->current_program_index, 0);
    EXPECT_EQ(attr_->page(), 1);
    window_struct* w = list()->first_program->first_region;
    for (int k = 0; k < 2; ++k, w = w->next) {
        ASSERT_NE(Form4->panel_of(w), nullptr) << k;
        EXPECT_TRUE(Form4->panel_of(w)->isVisible()) << k;
        EXPECT_EQ(Form4->panel_of(w)->geometry(), QRect(10 * (k + 1), k + 1, 21 + k, 9 + k));
    }
}

TEST(ScreenSummary, RowsAndBoundedColourModes) {
    reset_services();
    // reset_services runs first so the summary uses default services rather than those left by
    // another test.
    control_card_struct card;
    card.Screen_Control = "KT-R5";
    card.Screen_Width = 512;
    card.Screen_Height = 32;
    card.Screen_Mode = 1;
    card.Screen_IP = "192.168.1.229";
    card.Prj_File = "/p/a.led";
    card.Screen_Color = 7;  // outside the three modes: no name
    // Row 2 ends in ", " because colour 7 has no name; network mode pairs 网络 with the IP address.
    EXPECT_EQ(screen_summary_rows(card),
              QStringList({QStringLiteral("KT-R5"), QStringLiteral("512*32 , "),
                           QStringLiteral(u"网络 , 192.168.1.229"), QStringLiteral("/p/a.led")}));
    card.Screen_Mode = 0;
    card.Screen_Com = "COM3";
    card.Screen_ComB = "9600";
    // Serial mode shows the port and its baud rate instead.
    EXPECT_EQ(screen_summary_rows(card).at(2), "COM3 , Baudrate 9600");
    card.Screen_Mode = 9;
    // A mode that is neither 0 nor 1 leaves the connection row empty, and a negative colour mode
    // also has no name.
    EXPECT_EQ(screen_summary_rows(card).at(2), "");
    EXPECT_EQ(colour_mode_text(-1), "");
}

// Each region kind's node shows a picture of its own, never one of the tool
// bar's other commands (the plug of USB, the magnifier of search, the lantern
// of festival); a festival region keeps the plain node.
TEST_F(TreeTest, EveryRegionKindHasAPictureOfItsOwn) {
    const int kinds[] = {REGION_IMAGE_TEXT, REGION_TIME,         REGION_SUBTITLE,         REGION_DIAL,
                         REGION_TIMER,      REGION_SENSOR,       REGION_DYNAMIC_FONT,     REGION_MULTIFUNCTION,
                         REGION_FESTIVAL,   REGION_DYNAMIC_DRAWING, REGION_WEATHER};
    // The region limit is raised to the kind count so that all eleven kinds fit in a single
    // program.
    current_screen()->max_regions = int(std::size(kinds));
    build({std::vector<int>(std::begin(kinds), std::end(kinds))});
    // Icons are compared as 20 by 20 images, since two QIcon objects holding the same picture do
    // not compare equal.
    auto image = [](const QIcon& icon) { return icon.pixmap(20, 20).toImage(); };
    QList<QImage> seen;
    for (int k = 0; k < int(std::size(kinds)); ++k) {
        const QIcon icon = node(0, k)->icon(0);
        EXPECT_EQ(icon.isNull(), kinds[k] == REGION_FESTIVAL) << kinds[k];
        if (icon.isNull()) continue;
        EXPECT_FALSE(seen.contains(image(icon))) << kinds[k];
        seen << image(icon);
        // Tool bar pictures 14, 15 and 19 are the three commands named above; no region icon may
        // equal any of them at the same size.
        for (int toolbar : {14, 15, 19}) EXPECT_NE(image(icon), image_list_picture(toolbar, 20).toImage()) << kinds[k];
    }
}
