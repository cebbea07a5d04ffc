/*
 * Checks the software bitmap and the canvas that draws on it: the byte layout of a pixel, resizing
 * and clipped copies, and the edge rules of rectangles, ellipses, lines, dashes and text. Each
 * test draws into a small Bitmap through a Canvas and turns the result into strings with row() and
 * rows(), so that whole rows can be compared at once. The pen draws outlines, lines and dashes.
 * The brush fills shapes, fills the gaps of dashed lines and fills the cells of text. A clear pen
 * or a clear brush changes which pixels get drawn.
 */
#include "platform/gfx/canvas.h"

#include <gtest/gtest.h>

#include <set>

using gfx::Bitmap;
using gfx::Brush;
using gfx::BrushStyle;
using gfx::Canvas;
using gfx::Pen;
using gfx::PenStyle;

namespace {

// WinColor keeps red in the low byte, so 0x0000FF is red and 0xFF0000 is blue; the first test
// checks this.
constexpr plat::WinColor kRed = 0x0000FF, kBlue = 0xFF0000, kWhite = 0xFFFFFF, kBlack = 0, kGreen = 0x00FF00;

// One character per pixel: '.' black, 'R' red, 'B' blue, 'W' white, '?' other.
std::string row(const Bitmap& b, int y) {
    std::string s;
    for (int x = 0; x < b.width(); ++x) {
        // Green pixels map to 'G' as well, so each of the five named colours gets its own letter.
        switch (b.pixel(x, y)) {
        case kBlack:
            s += '.';
            break;
        case kRed:
            s += 'R';
            break;
        case kBlue:
            s += 'B';
            break;
        case kWhite:
            s += 'W';
            break;
        case kGreen:
            s += 'G';
            break;
        default:
            s += '?';
        }
    }
    return s;
}

std::vector<std::string> rows(const Bitmap& b) {
    std::vector<std::string> r;
    for (int y = 0; y < b.height(); ++y) r.push_back(row(b, y));
    return r;
}

}  // namespace

// Each pixel takes three bytes in its scan line, in red, green, blue order. That is why x = 1
// starts at byte 3, and pixel() reads those bytes back with red in the low byte.
TEST(Bitmap, RowsHoldRedGreenBlueBytesAndResizeKeepsContent) {
    Bitmap b(4, 3);
    EXPECT_EQ(b.pixel(3, 2), kBlack);  // a new bitmap is black
    b.setPixel(1, 2, plat::winRgb(0x11, 0x22, 0x33));
    const uchar* p = b.scanLine(2) + 3;
    EXPECT_EQ(p[0], 0x11);
    EXPECT_EQ(p[1], 0x22);
    EXPECT_EQ(p[2], 0x33);
    EXPECT_EQ(b.pixel(1, 2), 0x332211u);  // red in the low byte

    b.fill(kWhite);
    // Going from 4x3 to 6x2 keeps the top-left 4x2 block and turns the two new columns black, as
    // the expected rows show.
    b.setSize(6, 2);
    EXPECT_EQ(rows(b), (std::vector<std::string>{"WWWW..", "WWWW.."}));
    // Writes outside the bitmap are dropped, and reads outside it give black instead of failing.
    b.setPixel(-1, 0, kRed);  // outside: ignored
    b.setPixel(6, 0, kRed);
    EXPECT_EQ(b.pixel(99, 99), kBlack);
}

TEST(Bitmap, CopyFromClipsBothSides) {
    Bitmap src(3, 3), dst(4, 4);
    src.fill(kRed);
    src.setPixel(0, 0, kBlue);
    // With the source 3x3 block placed at (2, -1), source row 0 (and its blue pixel) falls above
    // the bitmap and source column 2 falls at x = 4, past the edge. Only the 2x2 red block from
    // source rows 1..2 and columns 0..1 lands, at x 2..3 and y 0..1.
    dst.copyFrom(src, QRect(0, 0, 3, 3), QPoint(2, -1));
    EXPECT_EQ(rows(dst), (std::vector<std::string>{"..RR", "..RR", "....", "...."}));
}

TEST(Canvas, RectanglesAndFillsLeaveOutTheRightAndBottomEdges) {
    Bitmap b(8, 6);
    Canvas c(b);
    c.pen = Pen{kRed, 1, PenStyle::Solid};
    c.brush = Brush{kBlue, BrushStyle::Solid};
    // The box (1, 1, 6, 5) covers x 1..5 and y 1..4. The pen draws its border and the brush fills
    // the 3x2 inside.
    c.rectangle(1, 1, 6, 5);
    EXPECT_EQ(rows(b), (std::vector<std::string>{
                           "........",
                           ".RRRRR..",
                           ".RBBBR..",
                           ".RBBBR..",
                           ".RRRRR..",
                           "........",
                       }));

    b.fill(kBlack);
    // The box (2, 1, 4, 3) covers only x 2..3 and y 1..2, so row 3 stays black.
    c.fillRect(2, 1, 4, 3);
    EXPECT_EQ(row(b, 1), "..BB....");
    EXPECT_EQ(row(b, 3), "........");

    // Without a pen GDI shrinks the filled area by one to the right and bottom;
    // the renderer relies on this when it clears with (-1, -1, w + 1, h + 1).
    b.fill(kBlack);
    c.pen.style = PenStyle::Clear;
    // The box (1, 1, 4, 4) would cover x 1..3 with a pen. Without one it fills only x 1..2 and y
    // 1..2.
    c.rectangle(1, 1, 4, 4);
    EXPECT_EQ(rows(b)[1], ".BB.....");
    EXPECT_EQ(rows(b)[3], "........");

    // A clear brush fills nothing.
    b.fill(kBlack);
    c.brush.style = BrushStyle::Clear;
    c.fillRect(0, 0, 8, 6);
    EXPECT_EQ(row(b, 0), "........");
}

TEST(Canvas, EllipseStaysInsideItsBoxAndTouchesEveryEdge) {
    // For each size s the box spans X - s to X + s, and the lit pixels must reach from X - s to X
    // + s - 1 on both axes. For s = 1 that is columns 9 and 10 only.
    for (int s : {1, 2, 3, 5}) {
        SCOPED_TRACE(s);
        Bitmap b(20, 20);
        Canvas c(b);
        c.pen = Pen{kRed, 1, PenStyle::Solid};
        c.brush = Brush{kRed, BrushStyle::Solid};
        const int X = 10, Y = 9;
        c.ellipse(X - s, Y - s, X + s, Y + s);
        int minX = 99, minY = 99, maxX = -1, maxY = -1;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                if (b.pixel(x, y) == kRed) {
                    minX = std::min(minX, x), maxX = std::max(maxX, x);
                    minY = std::min(minY, y), maxY = std::max(maxY, y);
                }
        EXPECT_EQ(minX, X - s);
        EXPECT_EQ(maxX, X + s - 1);
        EXPECT_EQ(minY, Y - s);
        EXPECT_EQ(maxY, Y + s - 1);
        if (s >= 2) {
            EXPECT_EQ(b.pixel(X - s, Y - s), kBlack);  // corners are cut
        }
    }
    // Outline in the pen colour, inside in the brush colour.
    Bitmap b(10, 10);
    Canvas c(b);
    c.pen = Pen{kRed, 1, PenStyle::Solid};
    c.brush = Brush{kBlue, BrushStyle::Solid};
    // (5, 0) lies on the top of the outline, (5, 5) lies inside it and (0, 0) is a cut corner.
    c.ellipse(0, 0, 10, 10);
    EXPECT_EQ(b.pixel(5, 0), kRed);
    EXPECT_EQ(b.pixel(5, 5), kBlue);
    EXPECT_EQ(b.pixel(0, 0), kBlack);
}

TEST(Canvas, LinesLeaveOutTheEndPointAndHonourWidthAndDashDot) {
    Bitmap b(12, 5);
    Canvas c(b);
    c.pen = Pen{kRed, 1, PenStyle::Solid};
    c.moveTo(1, 0);
    // The end point (5, 0) is not drawn, but it becomes the pen position for the next lineTo.
    c.lineTo(5, 0);
    EXPECT_EQ(row(b, 0), ".RRRR.......");
    EXPECT_EQ(c.penPos(), QPoint(5, 0));
    c.moveTo(0, 1);
    // The diagonal lights (0, 1), (1, 2) and (2, 3) but stops before (3, 4).
    c.lineTo(3, 4);  // diagonal
    EXPECT_EQ(b.pixel(0, 1), kRed);
    EXPECT_EQ(b.pixel(2, 3), kRed);
    EXPECT_EQ(b.pixel(3, 4), kBlack);

    Bitmap w(12, 9);
    Canvas cw(w);
    // A 3-pixel pen on y = 4 lights y 3..5. Rows 1 and 7 prove the width goes no further.
    cw.pen = Pen{kRed, 3, PenStyle::Solid};
    cw.moveTo(2, 4);
    cw.lineTo(9, 4);
    for (int y : {3, 4, 5}) EXPECT_EQ(w.pixel(5, y), kRed) << y;
    EXPECT_EQ(w.pixel(5, 1), kBlack);
    EXPECT_EQ(w.pixel(5, 7), kBlack);

    // Dash-dot: 9 on, 6 off, 3 on, 6 off; the gaps take the brush colour
    // (opaque background) unless the brush is clear.
    Bitmap d(30, 2);
    Canvas cd(d);
    cd.pen = Pen{kWhite, 1, PenStyle::DashDot};
    cd.brush = Brush{kBlue, BrushStyle::Solid};
    cd.moveTo(0, 0);
    // The 24-pixel pattern repeats, so x 24..29 start a second 9-pixel dash, cut short because the
    // end point x = 30 is not drawn.
    cd.lineTo(30, 0);
    EXPECT_EQ(row(d, 0), "WWWWWWWWWBBBBBBWWWBBBBBBWWWWWW");
    cd.brush.style = BrushStyle::Clear;
    cd.moveTo(0, 1);
    cd.lineTo(30, 1);
    EXPECT_EQ(row(d, 1), "WWWWWWWWW......WWW......WWWWWW");
}

TEST(Canvas, OpaqueTextFillsItsCellTransparentTextDoesNot) {
    Bitmap b(40, 20);
    Canvas c(b);
    c.font = gfx::LogFont{QStringLiteral("宋体"), 9};
    c.font.color = kRed;
    c.brush = Brush{kBlue, BrushStyle::Solid};
    // The cell measured by textExtent is the area that opaque text must cover. Inside it only the
    // font colour and the brush colour may appear, and nothing outside it may change.
    const QSize ext = c.textExtent(QStringLiteral("Ab"));
    c.textOut(2, 1, QStringLiteral("Ab"));
    std::set<plat::WinColor> inside, outside;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x)
            (QRect(2, 1, ext.width(), ext.height()).contains(x, y) ? inside : outside).insert(b.pixel(x, y));
    EXPECT_EQ(inside, (std::set<plat::WinColor>{kRed, kBlue}));
    EXPECT_EQ(outside, (std::set<plat::WinColor>{kBlack}));

    b.fill(kBlack);
    c.brush.style = BrushStyle::Clear;
    // With a clear brush, only glyph pixels in the font colour are written onto the black bitmap.
    c.textOut(2, 1, QStringLiteral("Ab"));
    std::set<plat::WinColor> all;
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) all.insert(b.pixel(x, y));
    EXPECT_EQ(all, (std::set<plat::WinColor>{kRed, kBlack}));
}
