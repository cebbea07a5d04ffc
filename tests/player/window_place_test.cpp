// Where the preview player opens: its whole window, frame included, on the
// screen's free area and clear of the band along the top where the editor
// keeps its menu and tool bar.
#include <QApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <ostream>

#include "player_window.h"
#include "window_place.h"

// Points and rectangles read as numbers when a check fails.
void PrintTo(const QPoint& p, std::ostream* os) { *os << p.x() << "," << p.y(); }
void PrintTo(const QRect& r, std::ostream* os) { *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height(); }

namespace {

using player::kMargin;
using player::kTopBand;

TEST(PlayerWindowPlace, TheWholeFrameStaysOnTheFreeAreaBelowTheTopBand) {
    const QRect display(0, 0, 1600, 1000);
    const struct {
        QSize window;
        QMargins frame;
        QRect available;
        QPoint at;  // the frame's top left corner
    } cases[] = {
        // A 384 x 32 screen under a 21-pixel title bar: the frame, not just
        // the inside, ends kMargin above the bottom.
        {{384, 32}, {1, 21, 1, 1}, display, {1600 - 16 - 386, 1000 - 16 - 54}},
        {{384, 32}, {}, display, {1600 - 16 - 384, 1000 - 16 - 32}},
        {{640, 40}, player::kAssumedFrame, {100, 30, 1600, 1000}, {1700 - 16 - 656, 1030 - 16 - 88}},
        // Too tall or too wide for the allowed part: from its top or left edge.
        {{640, 960}, {1, 21, 1, 1}, display, {1600 - 16 - 642, kTopBand}},
        {{2000, 40}, {}, display, {kMargin, 1000 - 16 - 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window.width());
        const QPoint at = player::window_place(c.window, c.frame, c.available);
        EXPECT_EQ(at, c.at);
        const QRect frame(at, c.window.grownBy(c.frame));
        EXPECT_EQ(player::well_placed(frame, c.available), c.available.adjusted(16, kTopBand, -16, -16).contains(frame));
    }
    EXPECT_TRUE(player::well_placed(QRect(1200, 900, 384, 84), display));
    EXPECT_FALSE(player::well_placed(QRect(1200, 952, 384, 53), display));  // as the issue saw it
    EXPECT_FALSE(player::well_placed(QRect(1200, 100, 384, 53), display));  // over the tool bar
}

TEST(PlayerWindowPlace, TheZoomFitsTheRoom) {
    const struct {
        QSize screen, room;
        double zoom;
    } cases[] = {
        {{384, 32}, {1552, 816}, 1},   // 640 / 384
        {{64, 32}, {1552, 816}, 8},    // at most 8
        {{64, 64}, {752, 416}, 6},     // fewer steps where the room is short
        {{128, 32}, {100, 816}, 100.0 / 128},  // below 1 only when it must be
        {{2048, 64}, {1024, 816}, 0.5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(player::window_zoom(c.screen, c.room), c.zoom) << c.screen.width();
}

player::play_program square_program(int side) {
    player::play_program p;
    p.name = QStringLiteral("P");
    p.width = p.height = side;
    return p;
}

// The real window on the offscreen platform, which frames every window with
// a border of its own: the frame it ends up with lies on the free area.
TEST(PlayerWindowPlace, TheShownWindowLiesWhollyOnTheFreeArea) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    for (int side : {16, 64, 384, 4000}) {
        SCOPED_TRACE(side);
        const player::play_program program = square_program(side);
        player_window window(&program, QString(), 1, available);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), 5000);
        EXPECT_TRUE(player::well_placed(window.frameGeometry(), available)) << testing::PrintToString(window.frameGeometry());
        EXPECT_GE(window.width(), 1);
    }
}

// Once the frame is known and the window lies where it should, a later move
// is the operator's and stays.
TEST(PlayerWindowPlace, TheOperatorsMovesStay) {
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    const player::play_program program = square_program(32);
    player_window window(&program, QString(), 0, available);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.frameGeometry() != window.geometry(), 5000);
    window.move(available.topLeft());
    QTRY_COMPARE_WITH_TIMEOUT(window.frameGeometry().topLeft(), available.topLeft(), 5000);
    QApplication::processEvents();
    EXPECT_EQ(window.frameGeometry().topLeft(), available.topLeft());
}

}  // namespace
