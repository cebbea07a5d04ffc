// Where the preview player opens: clear of the band along the top of the
// screen where the editor keeps its menu and tool bar.
#include <gtest/gtest.h>

#include "window_place.h"

namespace {

TEST(PlayerWindowPlace, StaysClearOfTheMenuAndToolBar) {
    const struct {
        QSize window;
        QRect available;
        QPoint at;
    } cases[] = {
        {{640, 40}, {0, 0, 1600, 1000}, {1600 - 16 - 640, 1000 - 16 - 40}},  // lower right corner
        {{640, 40}, {100, 30, 1600, 1000}, {1700 - 16 - 640, 1030 - 16 - 40}},
        {{640, 960}, {0, 0, 1600, 1000}, {944, player::kTopBand}},           // too tall: below the band
        {{2000, 40}, {0, 0, 1600, 1000}, {0, 944}},                           // too wide: from the left edge
    };
    for (const auto& c : cases) EXPECT_EQ(player::window_place(c.window, c.available), c.at) << c.window.width();
}

}  // namespace
