// The screen canvas in the running workspace: the pool's limit, freed panels,
// the size hint during a grip drag, keys, placement and the program border.
#include <QAbstractScrollArea>
#include <QDockWidget>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

#include "fixture.h"
#include "model/Struct.h"
#include "controls.h"
#include "model_doubles.h"
#include "platform/keystate.h"
#include "workspace/ScrollBoxEx.h"
#include "workspace/ShowHint.h"
#include "workspace/display.h"
#include "workspace/mainform.h"
#include "workspace/picture_box.h"
#include "workspace/program.h"
#include "workspace/standins.h"
#include "workspace/window_table.h"

using testsupport::control;

namespace {

class CanvasTest : public RunningWorkspaceTest {
protected:
    void SetUp() override {
        RunningWorkspaceTest::SetUp();
        services().log = &log_;
        services().draw_window_preview = [this](window_struct*) { ++draws_; };
    }
    screen_struct* screen() { return current_screen(); }
    program_struct* program() { return screen()->play_list->current_program; }
    window_struct* region() { return program()->current_region; }
    // Gives the current region a place and moves its panel there.
    void place(i32 l, i32 t, i32 w, i32 h) {
        region()->Panel_Left = l;
        region()->Panel_Top = t;
        region()->Panel_Width = w;
        region()->Panel_Height = h;
        Form4->place_region_panel(region());
    }

    // A program with an image/text region at (0, 0) and a time region at
    // (100, 0), both 40 x 20, the second current; gives the first.
    window_struct* two_regions() {
        Form1->sbtn_programClick();
        EXPECT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
        place(0, 0, 40, 20);
        window_struct* first = region();
        EXPECT_TRUE(Form1->add_region_ui(REGION_TIME));
        place(100, 0, 40, 20);
        return first;
    }

    RecordingLog log_;
    int draws_ = 0;
};

}  // namespace

TEST_F(CanvasTest, TheThirtyThirdRegionIsRefusedAndEverythingStaysInStep) {
    screen()->max_regions = 40;  // a project file may allow more than the pool holds
    Form1->sbtn_programClick();
    for (int i = 0; i < TForm4::kPoolSize; ++i) ASSERT_TRUE(Form1->add_region_ui(REGION_TIME)) << i;
    window_struct* last = region();
    EXPECT_FALSE(Form1->add_region_ui(REGION_TIME));
    EXPECT_EQ(log_.texts(LOG_YELLOW), QStringList{QStringLiteral(u"创建窗口失败")});
    EXPECT_EQ(program()->region_count, TForm4::kPoolSize);
    EXPECT_EQ(region(), last);
    EXPECT_EQ(Form2->tree()->topLevelItem(0)->child(0)->childCount(), TForm4::kPoolSize);
    QSet<TScrollBoxEx*> panels;
    window_struct* w = program()->first_region;
    for (int k = 0; k < program()->region_count; ++k, w = w->next) panels.insert(Form4->panel_of(w));
    EXPECT_EQ(panels.size(), TForm4::kPoolSize);
    EXPECT_FALSE(panels.contains(nullptr));
    // Rebinding the full program stays inside the pool.
    Form4->rebind_region_panels(true);
    Form4->rebind_region_panels(false);
    EXPECT_EQ(Form4->panel_of(program()->first_region), Form4->pool_panel(0));
}

TEST_F(CanvasTest, ANewRegionIsDrawnAsSoonAsItHasItsPanel) {
    window_struct* drawn = nullptr;
    services().draw_window_preview = [&](window_struct* w) {
        ++draws_;
        drawn = w;
    };
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_TIME));
    EXPECT_GE(draws_, 1);
    EXPECT_EQ(drawn, region());
    ASSERT_NE(region()->region_panel, nullptr);
}

TEST_F(CanvasTest, AFreedPanelNoLongerBelongsToItsRegion) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    window_struct* a = region();
    Form1->sbtn_programClick();  // hides program 1's panels
    EXPECT_EQ(a->region_panel, nullptr);
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    TScrollBoxEx* b_panel = Form4->panel_of(region());
    ASSERT_EQ(b_panel, Form4->pool_panel(0));  // the panel program 1's region had
    // Deleting program 1 behind the canvas's back must leave that panel alone.
    select_program(screen()->play_list, 0);
    ASSERT_TRUE(delete_program(screen(), 0));
    EXPECT_TRUE(b_panel->isVisible());
}

TEST_F(CanvasTest, AGripDragShowsTheSizeAndTheReleaseStoresAndRedrawsOnce) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    Form4->set_screen_size(512, 64);
    Form4->place_panel_area(program());
    place(0, 0, 100, 30);
    TScrollBoxEx* panel = Form4->panel_of(region());
    ASSERT_TRUE(panel->design_mode());
    Form4->panels_resized = 0;
    draws_ = 0;

    QWidget* grip = panel->grip(4);
    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mouseMove(panel, panel->mapFromGlobal(grip->mapToGlobal(QPoint(21, 11))));
    ASSERT_EQ(panel->size(), QSize(120, 40));
    ASSERT_NE(Form17, nullptr);
    EXPECT_TRUE(Form17->isVisible());
    EXPECT_EQ(Form17->text(), "120 x 40");
    EXPECT_EQ(draws_, 0);  // not redrawn while resizing
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->mapFromGlobal(grip->mapToGlobal(QPoint(21, 11))));
    EXPECT_FALSE(Form17->isVisible());
    EXPECT_EQ(draws_, 1);
    EXPECT_EQ(region()->Panel_Width, 120);
    EXPECT_EQ(region()->Panel_Height, 40);
    EXPECT_EQ(attr_->geometry_spin(geometry_field::width), 120);
    EXPECT_EQ(attr_->loading_flag(), 0);
}

TEST_F(CanvasTest, KeysAlignMaximiseStretchAndDelete) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    place(100, 5, 50, 20);
    ASSERT_EQ(Form2->selected_level(), 2);

    QTest::keyClick(Form4, Qt::Key_A);
    EXPECT_EQ(region()->Panel_Left, 0);
    EXPECT_EQ(Form4->panel_of(region())->x(), 0);
    QTest::keyClick(Form4, Qt::Key_Right);  // the content area's right edge
    EXPECT_EQ(region()->Panel_Left, 512 - 50);
    QTest::keyClick(Form4, Qt::Key_Left, Qt::ShiftModifier);  // grows to the area's left edge
    EXPECT_EQ(region()->Panel_Left, 0);
    EXPECT_EQ(region()->Panel_Width, 512);

    place(100, 5, 50, 20);
    Form4->sbx_panelDblClick();  // maximise
    EXPECT_EQ(rect_of(region()), (region_rect{0, 0, 512, 32}));
    EXPECT_EQ(Form4->panel_of(region())->geometry(), QRect(0, 0, 512, 32));

    // With the program node selected the arrows do nothing.
    Form2->select_parent_program_node();
    place(100, 5, 50, 20);
    QTest::keyClick(Form4, Qt::Key_Left);
    EXPECT_EQ(region()->Panel_Left, 100);

    // The Delete key runs the delete command on the selected region.
    Form2->select_region_node(0);
    QSignalSpy deletes(Form1->item("btn_delete"), &QAction::triggered);
    QTest::keyClick(Form4, Qt::Key_Delete);
    EXPECT_EQ(deletes.count(), 1);
    EXPECT_EQ(program()->region_count, 0);
}

TEST_F(CanvasTest, ThePanelAreaFitsTheRegionsAndTheBorderStartsAtPhase63) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    place(2, 0, 110, 10);
    Form4->set_screen_size(100, 32);
    program()->Frame = 0;
    Form4->place_panel_area(program());  // the content area shrinks to 100
    EXPECT_EQ(region()->Panel_Width, 98);
    EXPECT_EQ(Form4->panel_of(region())->width(), 98);

    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 64; ++c) program()->frame_pattern[r][c] = (c == 0 ? 0x0000FFu : 0x00FF00u);
    program()->Frame = 1;
    program()->Frame_Width = 2;
    Form4->place_panel_area(program());
    EXPECT_EQ(Form4->sbx_panel()->geometry(), QRect(2, 2, 96, 28));
    Form4->tmr_playTimer();
    EXPECT_EQ(Form4->border_phase(), 63);
    EXPECT_FALSE(Form4->tmr_play->isActive());
    EXPECT_EQ(Form4->img_top()->bitmap.pixelColor(1, 0), QColor(Qt::red));    // column (63 + 1) mod 64
    EXPECT_EQ(Form4->img_top()->bitmap.pixelColor(2, 0), QColor(Qt::green));  // column 1

    // A screen smaller than the border: clipped, the canvas still at least 1 x 1.
    program()->Frame_Width = 8;
    Form4->set_screen_size(3, 0);
    Form4->tmr_playTimer();
    EXPECT_EQ(Form4->size(), QSize(3, 1));
}

// Whatever resizes the scroll box around the canvas (restoring the main
// window to another size, maximising it again, dragging the tree's edge)
// places the canvas again, which clears it: the border is drawn again.
TEST_F(CanvasTest, TheProgramBorderStaysAfterTheWindowIsResized) {
    Form1->sbtn_programClick();
    ASSERT_TRUE(Form1->add_region_ui(REGION_IMAGE_TEXT));
    for (auto& row : program()->frame_pattern)
        for (u32& colour : row) colour = 0x00FF00u;
    program()->Frame = 1;
    program()->Frame_Width = 2;
    Form4->place_panel_area(program());
    Form4->tmr_play->start();
    const auto border_shown = [] { return Form4->img_top()->bitmap.pixelColor(0, 0) == QColor(Qt::green); };
    ASSERT_TRUE(QTest::qWaitFor(border_shown, 10000));

    QWidget* box = control<QScrollArea>(Form1, "scrlbx_display")->viewport();
    const struct {
        const char* what;
        std::function<void()> resize;
    } cases[] = {
        {"restored to another size",
         [] {
             Form1->showNormal();
             Form1->resize(900, 640);
         }},
        {"maximised", [] { Form1->showMaximized(); }},
        {"tree edge dragged", [] { EXPECT_TRUE(drag_tree_edge(80)); }},
    };
    for (const auto& c : cases) {
        const QSize before = box->size();
        c.resize();
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->size() != before; }, 10000)) << c.what;
        EXPECT_TRUE(QTest::qWaitFor(border_shown, 10000)) << c.what;
    }
}

TEST_F(CanvasTest, TheCanvasIsCentredInItsScrollBox) {
    QScrollArea area;
    area.setFrameShape(QFrame::NoFrame);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area.setWidget(new QWidget);
    area.resize(1000, 300);
    area.show();
    TForm4 canvas;
    canvas.setParent(area.widget());
    canvas.set_screen_size(640, 32);
    canvas.show();
    EXPECT_EQ(canvas.x(), 180);
    canvas.set_screen_size(1200, 32);
    EXPECT_EQ(canvas.x(), 0);
    EXPECT_EQ(area.widget()->width(), 1200);
}

TEST_F(CanvasTest, APressOnAPanelSelectsItsRegionAndAPressBesideSelectsTheProgram) {
    window_struct* first = two_regions();
    TScrollBoxEx* first_panel = Form4->panel_of(first);
    TScrollBoxEx* second_panel = Form4->panel_of(region());

    QTest::mousePress(first_panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(region(), first);
    EXPECT_EQ(Form2->tree()->currentItem(), Form2->tree()->topLevelItem(0)->child(0)->child(0));
    EXPECT_TRUE(first_panel->design_mode());
    EXPECT_FALSE(second_panel->design_mode());
    EXPECT_TRUE(first_panel->dragging());  // the press goes on as a move
    QTest::mouseRelease(first_panel, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(attr_->geometry_spin(geometry_field::x), 0);

    QTest::mouseClick(Form4->sbx_panel(), Qt::LeftButton, {}, QPoint(300, 25));
    EXPECT_EQ(Form2->selected_level(), 1);
    EXPECT_FALSE(first_panel->design_mode());
}

// The right Ctrl key is a plain press; only the left one drags the canvas.
// A press on the grey around the canvas selects the region's program.
TEST_F(CanvasTest, OnlyTheLeftCtrlDragsTheCanvasAndTheGreyAroundItSelectsTheProgram) {
    window_struct* first = two_regions();
    TScrollBoxEx* first_panel = Form4->panel_of(first);
    QTreeWidgetItem* program_node = Form2->tree()->topLevelItem(0)->child(0);
    const QPoint canvas_at = Form4->pos();

    bool left_ctrl = false;
    plat::set_left_ctrl_provider([&] { return left_ctrl; });
    QTest::mousePress(first_panel, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(region(), first);
    EXPECT_EQ(Form2->tree()->currentItem(), program_node->child(0));
    EXPECT_TRUE(first_panel->dragging());
    QTest::mouseRelease(first_panel, Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    EXPECT_EQ(Form4->pos(), canvas_at);

    left_ctrl = true;
    QTest::mousePress(Form4->sbx_panel(), Qt::LeftButton, {}, QPoint(300, 10));
    QTest::mouseMove(Form4->sbx_panel(), QPoint(310, 14));
    QTest::mouseRelease(Form4->sbx_panel(), Qt::LeftButton, {}, QPoint(310, 14));
    EXPECT_EQ(Form4->pos(), canvas_at + QPoint(10, 4));
    EXPECT_EQ(Form2->selected_level(), 2);  // the drag selects nothing
    left_ctrl = false;
    plat::set_left_ctrl_provider({});

    // The press goes to the widget under the pointer, as the window system sends it.
    QWidget* grey = control<QScrollArea>(Form1, "scrlbx_display")->viewport();
    const QPoint corner(grey->width() - 3, grey->height() - 3);
    QWidget* hit = grey->childAt(corner) ? grey->childAt(corner) : grey;
    ASSERT_FALSE(hit == Form4 || Form4->isAncestorOf(hit));
    QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(grey, corner));
    EXPECT_EQ(Form2->tree()->currentItem(), program_node);
    EXPECT_EQ(program()->current_region, region());
}

// However a region became current (added, chosen in the tree, its program
// shown again), at most one panel shows the selection frame: its own.
TEST_F(CanvasTest, OnlyTheCurrentRegionsPanelShowsTheFrame) {
    auto framed = [] {
        QList<TScrollBoxEx*> out;
        for (int k = 0; k < TForm4::kPoolSize; ++k)
            if (Form4->pool_panel(k)->isVisible() && Form4->pool_panel(k)->design_mode()) out << Form4->pool_panel(k);
        return out;
    };
    QTreeWidget* tv = Form2->tree();
    auto click = [tv](QTreeWidgetItem* node) {
        QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, tv->visualItemRect(node).center());
    };
    Form1->sbtn_programClick();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(Form1->add_region_ui(REGION_TIME));
        place(60 * k, 0, 50, 20);
        EXPECT_EQ(framed(), QList<TScrollBoxEx*>{Form4->panel_of(region())}) << k;
    }
    QTreeWidgetItem* program_node = tv->topLevelItem(0)->child(0);
    click(program_node->child(0));
    EXPECT_EQ(framed(), QList<TScrollBoxEx*>{Form4->panel_of(program()->first_region)});
    click(program_node);
    EXPECT_TRUE(framed().isEmpty());
    click(program_node->child(1));
    EXPECT_EQ(framed(), QList<TScrollBoxEx*>{Form4->panel_of(region())});
}
