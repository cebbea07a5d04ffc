// Aligning, maximising, stretching and fitting regions: the worked cases of
// the canvas's commands.
#include <gtest/gtest.h>

#include "model/region_layout.h"

namespace {
region_rect R(i32 l, i32 t, i32 w, i32 h) { return {l, t, w, h}; }
}  // namespace

TEST(RegionLayout, FittingMovesThenShrinksThenFallsBack) {
    struct row {
        region_rect in;
        i32 area_w, area_h;
        region_rect out;
        bool changed;
    };
    const row rows[] = {
        {R(2, 0, 110, 10), 100, 50, R(2, 0, 98, 10), true},    // o = 12 > left: shrink
        {R(10, 0, 100, 10), 100, 50, R(0, 0, 100, 10), true},  // room on the left: move
        {R(12, 0, 15, 10), 10, 50, R(12, 0, 16, 10), true},    // nothing left: 16 wide, left kept
        {R(0, 12, 10, 15), 50, 10, R(0, 12, 10, 8), true},     // the same down: 8 high
        {R(5, 5, 10, 10), 50, 50, R(5, 5, 10, 10), false},
    };
    for (const row& r : rows) {
        region_rect got = r.in;
        EXPECT_EQ(fit_region_rect(got, r.area_w, r.area_h), r.changed);
        EXPECT_EQ(got, r.out) << got.left << "," << got.top << "," << got.width << "," << got.height;
    }
}

TEST(RegionLayout, AligningStopsAtTheNearestOverlappingNeighbourOrTheEdge) {
    const region_rect c = R(100, 20, 30, 10);
    EXPECT_EQ(align_position(c, {}, align_side::left, 300, 64), 0);
    EXPECT_EQ(align_position(c, {R(10, 25, 30, 10)}, align_side::left, 300, 64), 40);
    // Not overlapping in rows: passed over.
    EXPECT_EQ(align_position(c, {R(10, 40, 30, 10)}, align_side::left, 300, 64), 0);
    // A neighbour already touching is passed over for the next one further left.
    EXPECT_EQ(align_position(c, {R(70, 20, 30, 10), R(0, 20, 20, 10)}, align_side::left, 300, 64), 20);
    EXPECT_EQ(align_position(c, {}, align_side::right, 300, 64), 270);
    EXPECT_EQ(align_position(c, {R(200, 0, 10, 21)}, align_side::right, 300, 64), 170);
    EXPECT_EQ(align_position(c, {}, align_side::up, 300, 64), 0);
    EXPECT_EQ(align_position(c, {}, align_side::down, 300, 64), 54);
}

TEST(RegionLayout, MaximisingKeepsTenPixelsAndGrowsToNeighbours) {
    // The left neighbour reaches 25 pixels into a 30-wide region: shrinking
    // would leave 5, so the left edge stays; the right edge grows to the next
    // neighbour, the bottom to the area.
    const std::vector<region_rect> others = {R(50, 0, 75, 20), R(200, 0, 20, 20)};
    EXPECT_EQ(stretch_region_rect(R(100, 0, 30, 20), others, kStretchAll, 300, 64), R(100, 0, 100, 64));
    // Alone it takes the whole area.
    EXPECT_EQ(stretch_region_rect(R(10, 10, 5, 5), {}, kStretchAll, 300, 64), R(0, 0, 300, 64));
    // A region of 10 or less is never shrunk.
    EXPECT_EQ(stretch_region_rect(R(100, 0, 10, 20), {R(95, 0, 10, 20)}, 0x01, 300, 64), R(100, 0, 10, 20));
}

TEST(RegionLayout, StretchingToAnyEdgeIgnoresTheOtherAxis) {
    // Shift + Left: the nearest edge of any region on the left, however high.
    EXPECT_EQ(stretch_region_rect(R(100, 50, 20, 10), {R(10, 0, 30, 5)}, 0x10, 300, 64), R(40, 50, 80, 10));
    // Right button + Down: the top of the nearest neighbour below that overlaps in columns.
    EXPECT_EQ(stretch_region_rect(R(100, 0, 20, 10), {R(110, 40, 20, 10), R(0, 30, 20, 10)}, 0x08, 300, 64),
              R(100, 0, 20, 40));
    EXPECT_EQ(stretch_region_rect(R(100, 0, 20, 10), {}, 0x08, 300, 64), R(100, 0, 20, 64));
}

TEST(RegionLayout, GeometryValuesAreLimitedToTheScreen) {
    window_struct w;
    w.Panel_Left = 10;
    w.Panel_Top = 4;
    w.Panel_Width = 100;
    w.Panel_Height = 20;
    EXPECT_EQ(limit_geometry_value(geometry_field::x, 600, &w, 512, 32), 412);
    EXPECT_EQ(limit_geometry_value(geometry_field::y, 20, &w, 512, 32), 12);
    EXPECT_EQ(limit_geometry_value(geometry_field::width, 600, &w, 512, 32), 502);
    EXPECT_EQ(limit_geometry_value(geometry_field::height, 10, &w, 512, 32), 10);
    store_geometry_value(&w, geometry_field::height, 7);
    EXPECT_EQ(w.Panel_Height, 7);
}
