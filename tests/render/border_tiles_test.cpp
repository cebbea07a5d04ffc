// The border tiling: pixels checked against positions worked out by hand from
// the edge formulas, and clipping on pictures smaller than the border.
#include <gtest/gtest.h>

#include "render/border_tiles.h"

namespace {

// pattern[r][c]: red = column, blue = row + 1, so a pixel tells which cell it took.
struct tagged_pattern {
    std::uint32_t cells[8][64];
    tagged_pattern() {
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 64; ++c) cells[r][c] = std::uint32_t((r + 1) << 16 | c);
    }
};

// The cell (row, column) a pixel shows.
std::pair<int, int> cell_at(const QImage& img, int x, int y) {
    const uchar* p = img.constScanLine(y) + 3 * x;
    return {int(p[2]) - 1, int(p[0])};
}

}  // namespace

TEST(BorderTiles, EdgesTakeTheirCellsWithThePhase) {
    // 10 x 6, border 2, phase 63: side offset 63 + 10 + 64 - 2 - 1 = 134,
    // bottom offset 63 + 6 + 64 - 2 - 1 = 130.
    const tagged_pattern pat;
    QImage img(10, 6, QImage::Format_RGB888);
    img.fill(Qt::black);
    render::tile_border(img, pat.cells, 2, 63);
    struct probe {
        int x, y, row, column;
    };
    const probe probes[] = {
        {1, 0, 0, 0},   // top: 63 + 1 wraps to column 0
        {0, 1, 1, 63},  // top row 1 at x 0, kept above the left edge
        {9, 0, 0, 6},   // right, outermost column takes row 0: (0 + 134) mod 64
        {8, 3, 1, 9},   // right, inner column row 1: (3 + 134) mod 64
        {9, 5, 0, 2},   // bottom row 0 walks from the right: (0 + 130) mod 64
        {4, 4, 1, 7},   // bottom row 1, step 5: (5 + 130) mod 64
        {0, 5, 0, 6},   // left column 0 from the bottom: (0 + 134) mod 64
        {1, 2, 1, 9},   // left column 1, step 3
    };
    for (const probe& p : probes)
        EXPECT_EQ(cell_at(img, p.x, p.y), std::make_pair(p.row, p.column)) << p.x << "," << p.y;
    // The inside stays as it was.
    EXPECT_EQ(img.pixelColor(4, 2), QColor(Qt::black));
}

TEST(BorderTiles, ClipsToSmallPicturesAndIgnoresOutOfRangeWidths) {
    const tagged_pattern pat;
    QImage tiny(3, 2, QImage::Format_RGB888);
    tiny.fill(Qt::black);
    // Wider than the picture: every edge is clipped. The last write to (0, 0)
    // is the bottom edge's row 1 (row 2 - 1 - 1 = 0) at step 2, column
    // (2 + 0 + 2 + 64 - 8 - 4) mod 64 = 56.
    render::tile_border(tiny, pat.cells, 8, 0);
    EXPECT_EQ(cell_at(tiny, 0, 0), std::make_pair(1, 56));
    QImage same(4, 4, QImage::Format_RGB888);
    same.fill(Qt::black);
    const QImage before = same;
    render::tile_border(same, pat.cells, 0, 5);
    render::tile_border(same, pat.cells, 9, 5);
    EXPECT_EQ(same, before);
}
