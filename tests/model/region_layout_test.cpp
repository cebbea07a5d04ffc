// Aligning, maximising, stretching and fitting regions: the worked cases of
// the canvas's commands.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <vector>

#include "model/region_layout.h"

namespace {
region_rect R(i32 l, i32 t, i32 w, i32 h) { return {l, t, w, h}; }
}  // namespace

TEST(RegionLayout, FittingMovesThenShrinksThenFallsBackAgainstTheEdge) {
    struct row {
        const char* what;
        region_rect in;
        i32 area_w, area_h;
        region_rect out;
        bool changed;
    };
    const row rows[] = {
        {"o = 12 > left: shrunk", R(2, 0, 110, 10), 100, 50, R(2, 0, 98, 10), true},
        {"room on the left: moved", R(10, 0, 100, 10), 100, 50, R(0, 0, 100, 10), true},
        {"starts beyond the edge: 16 wide against it", R(154, 0, 358, 32), 128, 32, R(112, 0, 16, 32), true},
        {"wider than the area, starting at its edge", R(128, 0, 200, 32), 128, 32, R(112, 0, 16, 32), true},
        {"the same down: 8 high", R(0, 40, 10, 40), 50, 32, R(0, 24, 10, 8), true},
        {"area narrower than 16: the whole width", R(12, 0, 15, 10), 10, 50, R(0, 0, 10, 10), true},
        {"larger than the area on both axes", R(0, 0, 512, 64), 128, 32, R(0, 0, 128, 32), true},
        {"both axes at once", R(200, 20, 40, 40), 128, 32, R(88, 20, 40, 12), true},
        {"inside, touching both edges", R(96, 16, 32, 16), 128, 32, R(96, 16, 32, 16), false},
        {"inside", R(5, 5, 10, 10), 50, 50, R(5, 5, 10, 10), false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        region_rect got = r.in;
        EXPECT_EQ(fit_region_rect(got, r.area_w, r.area_h), r.changed);
        EXPECT_EQ(got, r.out) << got.left << "," << got.top << "," << got.width << "," << got.height;
        // Once fitted, fitting again changes nothing.
        region_rect again = got;
        EXPECT_FALSE(fit_region_rect(again, r.area_w, r.area_h));
    }
}

namespace {

// Programs and regions linked in rings, as the model links them.
struct hand_play_list {
    play_list_struct list;
    std::vector<std::unique_ptr<program_struct>> programs;
    std::vector<std::unique_ptr<window_struct>> regions;

    template <typename Node> static void append(Node*& first, Node* n) {
        if (!first) {
            first = n->prev = n->next = n;
            return;
        }
        n->prev = first->prev;
        n->next = first;
        first->prev->next = n;
        first->prev = n;
    }
    program_struct* program(u8 border = 0) {
        programs.push_back(std::make_unique<program_struct>());
        program_struct* p = programs.back().get();
        p->Frame = border ? 1 : 0;
        p->Frame_Width = border;
        append(list.first_program, p);
        ++list.program_count;
        return p;
    }
    window_struct* region(program_struct* p, region_rect r) {
        regions.push_back(std::make_unique<window_struct>());
        window_struct* w = regions.back().get();
        w->Panel_Left = r.left;
        w->Panel_Top = r.top;
        w->Panel_Width = r.width;
        w->Panel_Height = r.height;
        append(p->first_region, w);
        ++p->region_count;
        return w;
    }
};

}  // namespace

// A screen made smaller (512 x 64 to 128 x 32) fits the regions of every
// program, not only the current one's, each inside its program's border.
TEST(RegionLayout, ASmallerScreenFitsEveryRegionOfEveryProgram) {
    struct row {
        const char* what;
        u8 border;  // of the region's program
        region_rect in, out;
    };
    const row rows[] = {
        {"left of the new edge", 0, R(0, 0, 100, 16), R(0, 0, 100, 16)},
        {"right of the new edge", 0, R(154, 0, 358, 32), R(112, 0, 16, 32)},
        {"straddling the edge, room to move", 0, R(100, 8, 50, 16), R(78, 8, 50, 16)},
        {"straddling the edge, no room", 0, R(20, 0, 300, 16), R(20, 0, 108, 16)},
        {"larger than the new screen", 0, R(0, 0, 512, 64), R(0, 0, 128, 32)},
        {"below the new edge", 0, R(0, 40, 64, 40), R(0, 24, 64, 8)},
        {"outside on both axes", 0, R(300, 48, 64, 16), R(64, 16, 64, 16)},
        {"inside a program border of 4", 4, R(100, 0, 24, 24), R(96, 0, 24, 24)},
        {"beyond a program border of 4", 4, R(154, 30, 358, 34), R(104, 16, 16, 8)},
    };
    hand_play_list h;
    h.list.card.Screen_Width = 128;
    h.list.card.Screen_Height = 32;
    std::vector<window_struct*> regions;
    for (const row& r : rows) regions.push_back(h.region(h.program(r.border), r.in));
    h.list.current_program = h.list.first_program;
    h.list.current_program_index = 0;

    EXPECT_TRUE(fit_screen_regions(h.list));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].what);
        EXPECT_EQ(rect_of(regions[i]), rows[i].out);
    }
    // Laid out once, a second pass finds nothing to do.
    EXPECT_FALSE(fit_screen_regions(h.list));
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

TEST(RegionLayout, GeometryValuesAreLimitedToTheProgramsArea) {
    hand_play_list h;
    h.list.card.Screen_Width = 512;
    h.list.card.Screen_Height = 32;
    program_struct* p = h.program();
    window_struct& w = *h.region(p, R(10, 4, 100, 20));
    EXPECT_EQ(program_area(p, h.list.card), (area_size{512, 32}));
    const area_size screen = program_area(p, h.list.card);
    EXPECT_EQ(limit_geometry_value(geometry_field::x, 600, &w, screen), 412);
    EXPECT_EQ(limit_geometry_value(geometry_field::y, 20, &w, screen), 12);
    EXPECT_EQ(limit_geometry_value(geometry_field::width, 600, &w, screen), 502);
    EXPECT_EQ(limit_geometry_value(geometry_field::height, 10, &w, screen), 10);
    // Inside a program border of 3: 506 x 26.
    p->Frame = 1;
    p->Frame_Width = 3;
    const area_size inside = program_area(p, h.list.card);
    EXPECT_EQ(inside, (area_size{506, 26}));
    EXPECT_EQ(limit_geometry_value(geometry_field::x, 600, &w, inside), 406);
    EXPECT_EQ(limit_geometry_value(geometry_field::y, 20, &w, inside), 6);
    EXPECT_EQ(limit_geometry_value(geometry_field::width, 600, &w, inside), 496);
    // The border off again: the whole screen.
    p->Frame = 0;
    EXPECT_EQ(program_area(p, h.list.card), screen);
    store_geometry_value(&w, geometry_field::height, 7);
    EXPECT_EQ(w.Panel_Height, 7);
}
