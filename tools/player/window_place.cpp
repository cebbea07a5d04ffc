/*
 * Geometry helpers for sizing the player window and keeping it within the screen's free area.
 */
#include "window_place.h"

#include <algorithm>
#include <cmath>

namespace player {

// E.g. a free area of 1920 × 1080 at 0,0 gives x 16 to 1903 and y 120 to 1063.
QRect allowed_area(const QRect& available) { return available.adjusted(kMargin, kTopBand, -kMargin, -kMargin); }

double window_zoom(const QSize& screen, const QSize& room) {
    const int w = std::max(1, screen.width()), h = std::max(1, screen.height());
    const int wanted = std::clamp(640 / std::max(w, h), 1, 8);
    const int fits = std::min(room.width() / w, room.height() / h);
    // E.g. a 64 × 32 screen in 300 × 200 wants 8 and fits 4, so the zoom is 4; in 50 × 20 it fits
    // 0, so the zoom is 0.625.
    if (fits >= 1) return std::min(wanted, fits);
    return std::max(0.0, std::min(double(room.width()) / w, double(room.height()) / h));
}

QPoint window_place(const QSize& window, const QMargins& frame, const QRect& available) {
    const QRect allowed = allowed_area(available);
    const QSize outer = window.grownBy(frame);
    // Too large for the allowed part: its top left corner stays inside it.
    const int x = std::max(allowed.left(), allowed.right() + 1 - outer.width());
    const int y = std::max(allowed.top(), allowed.bottom() + 1 - outer.height());
    return {x, y};
}

bool well_placed(const QRect& frame, const QRect& available) { return allowed_area(available).contains(frame); }

}  // namespace player
