/*
 * Draws a border up to 8 pixels wide along all four edges of an RGB888 picture; each border row
 * takes one row of the pattern, with the column index shifted by phase and wrapped into 0..63.
 */
#include "border_tiles.h"

namespace render {

namespace {
// Wraps any integer, negative ones too, into 0..63: column(-1) is 63 and column(130) is 2.
int column(int n) { return ((n % 64) + 64) % 64; }
}  // namespace

void tile_border(QImage& picture, const border_pattern& pattern, int b, int phase) {
    // The pattern has only eight rows, so a width above 8 would index past them.
    if (b < 1 || b > 8 || picture.isNull()) return;
    if (picture.format() != QImage::Format_RGB888) picture = picture.convertToFormat(QImage::Format_RGB888);
    const int w = picture.width();
    const int h = picture.height();
    auto put = [&](int x, int y, std::uint32_t v) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        uchar* p = picture.scanLine(y) + 3 * x;
        p[0] = uchar(v);
        p[1] = uchar(v >> 8);
        p[2] = uchar(v >> 16);
    };
    const int half = b / 2;
    for (int r = 0; r < b; ++r)
        for (int x = 0; x < w; ++x) put(x, r, pattern[r][column(phase + x)]);
    const int side = phase + w + 64 - b - half;
    for (int row = 0; row < b; ++row)
        for (int y = 0; y < h; ++y) put(w - 1 - row, y, pattern[row][column(y + side)]);
    const int bottom = phase + h + 64 - b - half;
    for (int r = 0; r < b; ++r)
        for (int i = 0; i < w; ++i) put(w - 1 - i, h - 1 - r, pattern[r][column(i + bottom)]);
    for (int c = 0; c < b; ++c)
        for (int j = 0; j < h - b; ++j) put(c, h - 1 - j, pattern[c][column(j + side)]);
}

}  // namespace render
