#include "window_place.h"

#include <algorithm>

namespace player {

QPoint window_place(const QSize& window, const QRect& available) {
    const int x = std::max(available.left(), available.right() + 1 - kMargin - window.width());
    const int y = std::max(available.top() + kTopBand, available.bottom() + 1 - kMargin - window.height());
    return {x, y};
}

}  // namespace player
