// The region panel control: grips, design mode and the event-driven drags,
// driven by real mouse events through the widgets.
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "workspace/ScrollBoxEx.h"
#include "workspace/panel_geometry.h"

namespace {

class RegionPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent.resize(200, 100);
        box = new TScrollBoxEx(&parent);
        box->SetBounds(50, 30, 40, 20);
        parent.show();
        box->show();
        box->SetDesignMode(true);
    }
    // Presses grip g, moves the mouse by (dx, dy) and releases it.
    void drag_grip(int g, QPoint delta) {
        QWidget* grip = box->grip(g);
        const QPoint at = grip->rect().center();
        QTest::mousePress(grip, Qt::LeftButton, {}, at);
        const QPoint global = grip->mapToGlobal(at) + delta;
        QTest::mouseMove(box, box->mapFromGlobal(global));
        QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFromGlobal(global));
    }
    QWidget parent;
    TScrollBoxEx* box = nullptr;
};

}  // namespace

TEST(RegionPanelGeometry, GripsFollowTheTableAndNeverGetNegativeLengths) {
    const auto g = grip_rects(QRect(10, 20, 100, 50), 5);
    EXPECT_EQ(g[0], QRect(10, 20, 5, 5));
    EXPECT_EQ(g[1], QRect(15, 20, 90, 2));
    EXPECT_EQ(g[3], QRect(108, 25, 2, 40));
    EXPECT_EQ(g[4], QRect(105, 65, 5, 5));
    EXPECT_EQ(g[6], QRect(10, 65, 5, 5));
    const auto tiny = grip_rects(QRect(0, 0, 4, 4), 5);
    for (const QRect& r : tiny) {
        EXPECT_GE(r.width(), 0);
        EXPECT_GE(r.height(), 0);
    }
    EXPECT_EQ(bounded_screen_size(100000, -5), QSize(kCanvasMaxSide, 1));
}

TEST_F(RegionPanelTest, TopLeftGripPastTheOppositeCornerStopsAtTwoByTwo) {
    QSignalSpy ups(box, &TScrollBoxEx::mouse_up);
    drag_grip(0, QPoint(300, 300));
    // The bottom-right corner (90, 50) stays where it was.
    EXPECT_EQ(box->geometry(), QRect(88, 48, 2, 2));
    EXPECT_EQ(ups.count(), 1);
    EXPECT_FALSE(box->dragging());
    EXPECT_TRUE(box->grip(0)->isVisible());
}

TEST_F(RegionPanelTest, EdgeDragsStopAtTheParent) {
    drag_grip(7, QPoint(-500, 0));  // left edge to a negative position
    EXPECT_EQ(box->geometry(), QRect(0, 30, 90, 20));
    drag_grip(3, QPoint(500, 0));  // right edge beyond the parent
    EXPECT_EQ(box->geometry(), QRect(0, 30, 200, 20));
    drag_grip(5, QPoint(0, -500));  // bottom edge up past the top: 2 high
    EXPECT_EQ(box->geometry(), QRect(0, 30, 200, 2));
}

TEST_F(RegionPanelTest, MovesStayInsideTheParent) {
    QSignalSpy ups(box, &TScrollBoxEx::mouse_up);
    const QPoint at(5, 5);
    QTest::mousePress(box, Qt::LeftButton, {}, at);
    QTest::mouseMove(box, at + QPoint(400, 400));
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->mapFromGlobal(box->mapToGlobal(at)));
    EXPECT_EQ(box->geometry(), QRect(160, 80, 40, 20));
    EXPECT_EQ(ups.count(), 1);
    // Taller than the parent: its top stays on the parent's top.
    box->SetBounds(10, 10, 40, 150);
    QTest::mousePress(box, Qt::LeftButton, {}, at);
    QTest::mouseMove(box, at + QPoint(0, 30));
    QTest::mouseRelease(box, Qt::LeftButton, {}, at);
    EXPECT_EQ(box->y(), 0);
}

TEST_F(RegionPanelTest, DesignModeKeepsTheFirstCursorAndGripSizeReplacesGrips) {
    box->SetDesignMode(false);
    box->setCursor(Qt::PointingHandCursor);
    box->SetDesignMode(true);
    EXPECT_EQ(box->cursor().shape(), Qt::SizeAllCursor);
    box->SetDesignMode(true);
    box->SetDesignMode(false);
    EXPECT_EQ(box->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_FALSE(box->grip(0)->isVisible());

    box->SetDesignMode(true);
    box->SetGripSize(8);
    EXPECT_EQ(box->grip(0)->geometry(), QRect(50, 30, 8, 8));
    EXPECT_EQ(box->grip(0)->parentWidget(), &parent);
}

// Most panels of the pool are never in design mode: a panel shown without
// it has no grips; design mode makes them, once.
TEST(RegionPanelGrips, MadeAsDesignModeFirstShowsThem) {
    QWidget parent;
    parent.resize(200, 100);
    auto* box = new TScrollBoxEx(&parent);
    box->SetBounds(50, 30, 40, 20);
    parent.show();
    box->show();
    const auto grips = [&] { return parent.findChildren<QWidget*>(QRegularExpression("^grip[0-7]$")).size(); };
    EXPECT_EQ(grips(), 0);
    box->SetDesignMode(true);
    EXPECT_EQ(grips(), 8);
    box->SetDesignMode(false);
    box->SetDesignMode(true);
    EXPECT_EQ(grips(), 8);
    EXPECT_TRUE(box->grip(7)->isVisible());
}

// A panel raised above its grips is deleted after them by its parent.
TEST(RegionPanelOwnership, APanelRaisedAboveItsGripsGoesWithItsParent) {
    auto* parent = new QWidget;
    auto* box = new TScrollBoxEx(parent);
    box->SetDesignMode(true);  // the grips move onto the parent
    QPointer<QWidget> grip = box->grip(0);
    ASSERT_EQ(grip->parentWidget(), parent);
    box->raise();
    delete parent;
    EXPECT_TRUE(grip.isNull());
}
