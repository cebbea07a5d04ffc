/*
 * Rectangle arithmetic for the canvas's region panels: the eight resize grips around a panel, the
 * bounds a grip drag yields, keeping a panel inside an area, centring the canvas in its box, and
 * clamping sizes to kCanvasMaxSide. grip_rects and grip_drag_bounds number grips alike, clockwise
 * from top-left.
 */
#include "panel_geometry.h"

#include <algorithm>

// Corners are s by s squares and edges are 2-pixel strips between them; a box narrower than 2s
// gets zero-length edge strips.
std::array<QRect, 8> grip_rects(const QRect& b, int s) {
    const int l = b.x(), t = b.y(), r = b.x() + b.width(), bo = b.y() + b.height();
    const int across = std::max(0, r - l - 2 * s);
    const int down = std::max(0, bo - t - 2 * s);
    return {QRect(l, t, s, s),          QRect(l + s, t, across, 2),
            QRect(r - s, t, s, s),      QRect(r - 2, t + s, 2, down),
            QRect(r - s, bo - s, s, s), QRect(l + s, bo - 2, across, 2),
            QRect(l, bo - s, s, s),     QRect(l, t + s, 2, down)};
}

QRect grip_drag_bounds(int grip, const QRect& start, const QRect& current, QPoint delta, QSize parent) {
    const int l0 = start.x(), t0 = start.y(), w0 = start.width(), h0 = start.height();
    const int r0 = l0 + w0, b0 = t0 + h0;
    // Left and top grips keep the start's right or bottom edge fixed, e.g. start (10,10,100,50),
    // grip 7, delta x -20: left clamps from -10 to 0, width 110.
    auto edge = [](int v, int far) { return v < 1 ? 0 : (v > far - 2 ? far - 2 : v); };
    // Never under 2, nor past the parent's room beyond the current position.
    auto extent = [](int v, int room) { return v < 2 ? 2 : std::max(2, std::min(v, room)); };
    const int nl = edge(l0 + delta.x(), r0);
    const int nt = edge(t0 + delta.y(), b0);
    const int nw = extent(w0 + delta.x(), parent.width() - current.x());
    const int nh = extent(h0 + delta.y(), parent.height() - current.y());
    const int cl = current.x(), ct = current.y();
    switch (grip) {
    case 0:
        return QRect(nl, nt, r0 - nl, b0 - nt);
    case 1:
        return QRect(cl, nt, w0, b0 - nt);
    case 2:
        return QRect(cl, nt, nw, b0 - nt);
    case 3:
        return QRect(cl, ct, nw, h0);
    case 4:
        return QRect(cl, ct, nw, nh);
    case 5:
        return QRect(cl, ct, w0, nh);
    case 6:
        return QRect(nl, t0, r0 - nl, nh);
    case 7:
        return QRect(nl, t0, r0 - nl, h0);
    default:
        return current;
    }
}

QRect confine_to_area(QRect r, const QRect& area) {
    const int areaRight = area.x() + area.width(), areaBottom = area.y() + area.height();
    // Far edges first, so a rect larger than the area ends flush at its top-left; size never
    // changes.
    if (r.y() + r.height() > areaBottom) r.moveTop(areaBottom - r.height());
    if (r.x() + r.width() > areaRight) r.moveLeft(areaRight - r.width());
    if (r.y() < area.y()) r.moveTop(area.y());
    if (r.x() < area.x()) r.moveLeft(area.x());
    return r;
}

QPoint canvas_origin(QSize canvas, QSize box) {
    // A 300-wide canvas in a 500-wide box starts at x 100.
    return {canvas.width() < box.width() ? (box.width() - canvas.width()) / 2 : 0,
            canvas.height() < box.height() ? (box.height() - canvas.height()) / 2 : 0};
}

QSize bounded_screen_size(int width, int height) {
    return {std::clamp(width, 1, kCanvasMaxSide), std::clamp(height, 1, kCanvasMaxSide)};
}

QRect bounded_panel_rect(int left, int top, int width, int height) {
    return {std::clamp(left, -kCanvasMaxSide, kCanvasMaxSide), std::clamp(top, -kCanvasMaxSide, kCanvasMaxSide),
            std::clamp(width, 0, kCanvasMaxSide), std::clamp(height, 0, kCanvasMaxSide)};
}
