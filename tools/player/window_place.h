#pragma once
// Where the player's window opens: in the lower right corner of the screen's
// free area, so that the editor's menu and tool bar along the top stay in
// sight; a window too tall for that starts below them.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace player {

// The band along the top of the free area that the window never covers.
inline constexpr int kTopBand = 120;
inline constexpr int kMargin = 16;

QPoint window_place(const QSize& window, const QRect& available);

}  // namespace player
