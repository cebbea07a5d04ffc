#pragma once
// 24-bit bitmaps with direct row access and a canvas that draws on them with
// the Windows GDI rules the content renderers rely on: rectangles and
// ellipses cover [left, right) x [top, bottom), a line leaves out its last
// point, text is placed by the top-left corner of its cell and rotated about
// that corner by the font's escapement. Colours are Windows values (red in the
// low byte). Nothing is antialiased.
#include "platform/colour.h"
#include "platform/gfx/fonts.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace gfx {

// A 24-bit picture: rows of width x 3 bytes in the order R, G, B.
class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height);

    int width() const { return img_.width(); }
    int height() const { return img_.height(); }
    bool isEmpty() const { return img_.isNull(); }

    // Resizes; what lies in both sizes is kept, new area is black.
    void setSize(int width, int height);
    void fill(plat::WinColor colour);

    uchar* scanLine(int y) { return img_.scanLine(y); }
    const uchar* scanLine(int y) const { return img_.constScanLine(y); }

    // Out-of-range reads give 0 and writes are ignored.
    plat::WinColor pixel(int x, int y) const;
    void setPixel(int x, int y, plat::WinColor colour);

    // Copies a rectangle of another bitmap (clipped on both sides).
    void copyFrom(const Bitmap& src, const QRect& srcRect, const QPoint& dest);

    QImage& image() { return img_; }
    const QImage& image() const { return img_; }

    // Whether row y holds a pixel that is not black.
    bool rowLit(int y) const;

private:
    QImage img_;
};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear };
enum class BrushStyle { Solid, Clear };

struct Pen {
    plat::WinColor color = 0;
    int width = 1;
    PenStyle style = PenStyle::Solid;
};

struct Brush {
    plat::WinColor color = 0xFFFFFF;
    BrushStyle style = BrushStyle::Solid;
};

class Canvas {
public:
    explicit Canvas(Bitmap& bitmap) : bmp_(&bitmap) {}

    Bitmap& bitmap() { return *bmp_; }

    // Set freely, as on a VCL canvas. The default font is Tahoma 8 black.
    Pen pen;
    Brush brush;
    LogFont font{QStringLiteral("Tahoma"), 8};

    // Fills [l, r) x [t, b) with the brush (nothing when the brush is clear).
    void fillRect(int l, int t, int r, int b);
    void fillRect(const QRect& r) { fillRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1); }
    // Outline with the pen inside [l, r) x [t, b), interior with the brush.
    // Without a pen the figure shrinks by one pixel to the right and bottom.
    void rectangle(int l, int t, int r, int b);
    void ellipse(int l, int t, int r, int b);

    void moveTo(int x, int y);
    void lineTo(int x, int y);  // the end point itself is not drawn
    QPoint penPos() const { return pos_; }

    void setPixel(int x, int y, plat::WinColor c) { bmp_->setPixel(x, y, c); }
    plat::WinColor pixel(int x, int y) const { return bmp_->pixel(x, y); }

    // Draws text with (x, y) the top-left corner of its unrotated cell; the
    // cell is rotated about that corner by the font's escapement. With a solid
    // brush the cell is filled with the brush colour first (opaque text).
    void textOut(int x, int y, const QString& text);
    // Measures in the unrotated cell (escapement does not change them).
    int textWidth(const QString& text) const { return gfx::textWidth(font, text); }
    int textHeight(const QString& text) const { return gfx::textHeight(font, text); }
    QSize textExtent(const QString& text) const { return gfx::textExtent(font, text); }

    // Draws a picture at (x, y), or scaled into [l, r) x [t, b) (nearest pixel).
    void draw(int x, int y, const QImage& image);
    void stretchDraw(const QRect& dest, const QImage& image);

private:
    void plotLine(int x0, int y0, int x1, int y1);

    Bitmap* bmp_;
    QPoint pos_;
    int styleStep_ = 0;
};

}  // namespace gfx
