/*
 * Implements a 24-bit bitmap and a canvas that draws on it. Bitmap keeps its pixels in a QImage of
 * Format_RGB888, so the routines that write bytes directly address a pixel as three bytes at x * 3
 * in its scan line, in the order R, G, B. Canvas points at one Bitmap and keeps a pen position and
 * a dash counter: moveTo resets both, lineTo moves the position, and plotLine carries the dash
 * pattern from one thin segment into the next. Wide lines, free-angle text and images go through a
 * QPainter with smoothing off; fills, ellipses, thin lines and quarter-turn text write bytes
 * directly.
 */
#include "platform/gfx/canvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// 96 / 0.0254 = 3779.5 dots per metre, rounded up.
constexpr int kDotsPerMeter96 = 3780;  // 96 dpi

// A zero or negative side gives a null QImage, which Bitmap treats as empty; any other size starts
// black, which is why setSize leaves new area black.
QImage blankImage(int w, int h) {
    if (w <= 0 || h <= 0) return QImage();
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(Qt::black);
    img.setDotsPerMeterX(kDotsPerMeter96);
    img.setDotsPerMeterY(kDotsPerMeter96);
    return img;
}

// On/off run lengths of the styled cosmetic pens, starting with "on".
const std::vector<int>& stylePattern(PenStyle s) {
    // Dash {18, 6} has a period of 24 steps, 18 drawn and 6 gap. The empty solid pattern has
    // period 0, which plotLine treats as always on.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3}, solid{};
    switch (s) {
    case PenStyle::Dash:
        return dash;
    case PenStyle::Dot:
        return dot;
    case PenStyle::DashDot:
        return dashDot;
    case PenStyle::DashDotDot:
        return dashDotDot;
    default:
        return solid;
    }
}

// Keeps painter output to hard pixel edges, like the routines that write bytes directly.
void preparePainter(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
}

}  // namespace

// ---------------------------------------------------------------- Bitmap

Bitmap::Bitmap(int width, int height) : img_(blankImage(width, height)) {}

// An unchanged size returns at once without copying. Otherwise the overlap is copied: resizing
// 100x50 to 80x60 copies 240 bytes of each of the first 50 rows and leaves rows 50 to 59 black.
void Bitmap::setSize(int width, int height) {
    if (width == this->width() && height == this->height()) return;
    QImage next = blankImage(width, height);
    if (!next.isNull() && !img_.isNull()) {
        const int w = std::min(width, img_.width()), h = std::min(height, img_.height());
        // Rows are copied one at a time because the two images' rows differ in length, and QImage
        // pads each row to a multiple of 4 bytes.
        for (int y = 0; y < h; ++y) std::memcpy(next.scanLine(y), img_.constScanLine(y), size_t(w) * 3);
    }
    img_ = std::move(next);
}

void Bitmap::fill(plat::WinColor colour) {
    if (!img_.isNull()) img_.fill(plat::toQColor(colour));
}

// Only the width x 3 pixel bytes are tested, never the row padding.
bool Bitmap::rowLit(int y) const {
    if (y < 0 || y >= height()) return false;
    const uchar* row = img_.constScanLine(y);
    return std::any_of(row, row + size_t(width()) * 3, [](uchar c) { return c != 0; });
}

plat::WinColor Bitmap::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
    const uchar* p = img_.constScanLine(y) + x * 3;
    return plat::winRgb(p[0], p[1], p[2]);
}

void Bitmap::setPixel(int x, int y, plat::WinColor c) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return;
    uchar* p = img_.scanLine(y) + x * 3;
    p[0] = uchar(plat::winRed(c));
    p[1] = uchar(plat::winGreen(c));
    p[2] = uchar(plat::winBlue(c));
}

// Clips twice. First the source rectangle is clipped to the source bitmap, and the destination
// moves by as much as the top-left was cut. Then that target is clipped to this bitmap, and the
// source start moves by the same amount. Example: srcRect (-2, 0, 10, 5) on a 20x20 source gives s
// = (0, 0, 8, 5) and d = dest + (2, 0).
void Bitmap::copyFrom(const Bitmap& src, const QRect& srcRect, const QPoint& dest) {
    QRect s = srcRect.intersected(QRect(0, 0, src.width(), src.height()));
    if (s.isEmpty()) return;
    QPoint d = dest + (s.topLeft() - srcRect.topLeft());
    QRect target = QRect(d, s.size()).intersected(QRect(0, 0, width(), height()));
    if (target.isEmpty()) return;
    s = QRect(s.topLeft() + (target.topLeft() - d), target.size());
    for (int row = 0; row < target.height(); ++row)
        std::memmove(scanLine(target.top() + row) + target.left() * 3, src.scanLine(s.top() + row) + s.left() * 3,
                     size_t(target.width()) * 3);
}

// ---------------------------------------------------------------- Canvas

void Canvas::fillRect(int l, int t, int r, int b) {
    // Right and bottom are exclusive: fillRect(2, 3, 5, 4) paints x = 2, 3 and 4 on row 3 only. A
    // range that is empty after clamping paints nothing.
    if (brush.style == BrushStyle::Clear || bmp_->isEmpty()) return;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l = std::max(l, 0);
    t = std::max(t, 0);
    r = std::min(r, bmp_->width());
    b = std::min(b, bmp_->height());
    if (l >= r || t >= b) return;
    const uchar rgb[3] = {uchar(plat::winRed(brush.color)), uchar(plat::winGreen(brush.color)),
                          uchar(plat::winBlue(brush.color))};
    for (int y = t; y < b; ++y) {
        uchar* p = bmp_->scanLine(y) + l * 3;
        for (int x = l; x < r; ++x, p += 3) std::memcpy(p, rgb, 3);
    }
}

// Corners are normalised first, so the pen-width insets below work on l <= r and t <= b.
void Canvas::rectangle(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (pen.style == PenStyle::Clear) {
        // For (0, 0, 10, 10) this fills pixels 0 to 8 on both axes.
        fillRect(l, t, r - 1, b - 1);
        return;
    }
    const int w = std::max(1, pen.width);
    // The interior is inset by the pen width on every side, so it never overlaps the border. A
    // width of 0 or below counts as 1.
    fillRect(l + w, t + w, r - w, b - w);
    // Thin styled pens trace the border with lineTo, so the dash pattern runs on around the
    // corners. Each lineTo leaves out its end point, which is where the next segment starts, so
    // each corner is drawn once. The pen position is restored, but the dash counter is not.
    if (pen.style != PenStyle::Solid && w == 1) {
        const QPoint saved = pos_;
        moveTo(l, t);
        lineTo(r - 1, t);
        lineTo(r - 1, b - 1);
        lineTo(l, b - 1);
        lineTo(l, t);
        pos_ = saved;
        return;
    }
    // Solid or wide borders are four bands in the pen colour, each w deep and clamped so that none
    // crosses the opposite edge. With (0, 0, 10, 10) and w = 2, the bands cover rows 0 to 1 and 8
    // to 9, and columns 0 to 1 and 8 to 9. The caller's brush is restored afterwards.
    const Brush savedBrush = brush;
    brush = Brush{pen.color, BrushStyle::Solid};
    fillRect(l, t, r, std::min(b, t + w));
    fillRect(l, std::max(t, b - w), r, b);
    fillRect(l, t, std::min(r, l + w), b);
    fillRect(std::max(l, r - w), t, r, b);
    brush = savedBrush;
}

void Canvas::ellipse(int l, int t, int r, int b) {
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    if (r - l < 1 || b - t < 1) return;
    // A pixel belongs to the figure when its centre (x + 0.5, y + 0.5) lies inside the ellipse
    // inscribed in [l, r) x [t, b). For (0, 0, 4, 4), pixel (0, 0) has dx = dy = -1.5, and 0.5625
    // + 0.5625 > 1, so it is skipped.
    const double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
    const double rx = (r - l) / 2.0, ry = (b - t) / 2.0;
    const bool hasPen = pen.style != PenStyle::Clear;
    const double w = hasPen ? std::max(1, pen.width) : 0;
    // Pixels inside the inner ellipse, shrunk by the pen width, take the brush, and the ring
    // outside it takes the pen. With no pen, w is 0 and every covered pixel counts as interior.
    // When the pen is at least a radius wide, every covered pixel counts as border.
    const double irx = rx - w, iry = ry - w;
    for (int y = std::max(t, 0); y < std::min(b, bmp_->height()); ++y) {
        const double dy = (y + 0.5 - cy);
        for (int x = std::max(l, 0); x < std::min(r, bmp_->width()); ++x) {
            const double dx = (x + 0.5 - cx);
            if ((dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) > 1.0) continue;
            const bool inner = irx > 0 && iry > 0 && (dx * dx) / (irx * irx) + (dy * dy) / (iry * iry) <= 1.0;
            if (inner) {
                if (brush.style == BrushStyle::Solid) bmp_->setPixel(x, y, brush.color);
            } else if (hasPen) {
                bmp_->setPixel(x, y, pen.color);
            }
        }
    }
}

void Canvas::moveTo(int x, int y) {
    pos_ = QPoint(x, y);
    // A new path restarts the dash pattern at its first on run.
    styleStep_ = 0;
}

void Canvas::lineTo(int x, int y) {
    // The position moves to (x, y) even when nothing is drawn, so a clear pen still advances the
    // path.
    if (pen.style != PenStyle::Clear && !bmp_->isEmpty()) {
        if (pen.width <= 1) {
            plotLine(pos_.x(), pos_.y(), x, y);
        } else {
            QPainter p(&bmp_->image());
            preparePainter(p);
            p.setPen(QPen(plat::toQColor(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(pos_, QPoint(x, y));
        }
    }
    pos_ = QPoint(x, y);
}

// Bresenham's algorithm for all octants. The loop stops on reaching the end point, so that point
// is never plotted and a zero-length line draws nothing.
void Canvas::plotLine(int x0, int y0, int x1, int y1) {
    const auto& pattern = stylePattern(pen.style);
    int period = 0;
    for (int n : pattern) period += n;
    // Gaps in a styled pattern take the brush colour when the brush is solid; otherwise they are
    // left untouched.
    const bool opaqueGaps = brush.style == BrushStyle::Solid;
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    while (!(x0 == x1 && y0 == y1)) {
        bool on = true;
        if (period > 0) {
            // styleStep_ counts pixels until the next moveTo. With dash {18, 6}, step 20 gives
            // phase 20: acc reaches 24 > 20 at i = 1, an odd index, so the pixel is a gap.
            int phase = styleStep_ % period, acc = 0;
            for (size_t i = 0; i < pattern.size(); ++i) {
                acc += pattern[i];
                if (phase < acc) {
                    on = (i % 2) == 0;
                    break;
                }
            }
            ++styleStep_;
        }
        if (on)
            bmp_->setPixel(x0, y0, pen.color);
        else if (opaqueGaps)
            bmp_->setPixel(x0, y0, brush.color);
        // Doubling err avoids halves. The line steps in x when e2 >= dy and in y when e2 <= dx, so
        // a diagonal step does both.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::textOut(int x, int y, const QString& text) {
    if (bmp_->isEmpty() || text.isEmpty()) return;
    const QFont qf = font.toQFont();
    const QFontMetrics fm(qf);
    const CellMetrics cell = cellMetrics(qf);
    const int tw = fm.horizontalAdvance(text), th = cell.height;
    // Normalises the escapement into [0, 3600); -900 becomes 2700.
    const int esc = ((font.escapement % 3600) + 3600) % 3600;
    if (esc % 900 != 0) {
        // Free angles: let the painter rotate the outlines.
        QPainter p(&bmp_->image());
        preparePainter(p);
        p.setFont(qf);
        p.translate(x, y);
        // Qt rotates clockwise in y-down coordinates, while escapement counts counter-clockwise in
        // tenths of a degree, hence the negative angle.
        p.rotate(-esc / 10.0);
        if (brush.style == BrushStyle::Solid) p.fillRect(QRect(0, 0, tw, th), plat::toQColor(brush.color));
        p.setPen(plat::toQColor(font.color));
        // drawText places the base line, so the cell ascent moves it down from the cell's top-left
        // corner.
        p.drawText(QPoint(0, cell.ascent), text);
        return;
    }
    // Quarter turns: draw the text upright (so the font's bitmap strike is
    // used) and turn the pixels exactly; a rotated outline would come out
    // differently and could leave its cell by a pixel.
    const int m = th + 2;  // room for italic and underline overhang
    // The transparent ARGB fill leaves alpha only where the brush or the glyphs painted.
    QImage tmp(tw + 2 * m, th + 2 * m, QImage::Format_ARGB32);
    tmp.fill(Qt::transparent);
    {
        QPainter p(&tmp);
        preparePainter(p);
        if (brush.style == BrushStyle::Solid) p.fillRect(QRect(m, m, tw, th), plat::toQColor(brush.color));
        p.setFont(qf);
        p.setPen(plat::toQColor(font.color));
        p.drawText(QPoint(m, m + cell.ascent), text);
    }
    const int bw = bmp_->width(), bh = bmp_->height();
    const int tmpW = tmp.width(), tmpH = tmp.height();
    // Each drawn pixel at (u, v), measured from the cell origin, is turned exactly about (x, y).
    // For 900, u = v = 0 lands on (x, y - 1), so the text runs upward from the row above y.
    for (int j = 0; j < tmpH; ++j) {
        const QRgb* line = reinterpret_cast<const QRgb*>(tmp.constScanLine(j));
        const int v = j - m;
        for (int i = 0; i < tmpW; ++i) {
            const QRgb px = line[i];
            // Pixels with alpha under 128 are skipped, so untouched background keeps the bitmap's
            // own pixels.
            if (qAlpha(px) < 128) continue;
            const int u = i - m;
            int dx, dy;
            switch (esc) {
            case 900:
                dx = x + v, dy = y - u - 1;
                break;
            case 1800:
                dx = x - u - 1, dy = y - v - 1;
                break;
            case 2700:
                dx = x - v - 1, dy = y + u;
                break;
            default:
                dx = x + u, dy = y + v;
                break;
            }
            if (dx < 0 || dy < 0 || dx >= bw || dy >= bh) continue;
            uchar* d = bmp_->scanLine(dy) + dx * 3;
            d[0] = uchar(qRed(px));
            d[1] = uchar(qGreen(px));
            d[2] = uchar(qBlue(px));
        }
    }
}

void Canvas::draw(int x, int y, const QImage& image) {
    if (bmp_->isEmpty() || image.isNull()) return;
    QPainter p(&bmp_->image());
    preparePainter(p);
    p.drawImage(QPoint(x, y), image);
}

void Canvas::stretchDraw(const QRect& dest, const QImage& image) {
    if (bmp_->isEmpty() || image.isNull() || dest.isEmpty()) return;
    QPainter p(&bmp_->image());
    preparePainter(p);
    // SmoothPixmapTransform is off, so scaling picks the nearest pixels.
    p.drawImage(dest, image);
}

}  // namespace gfx
