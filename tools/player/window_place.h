#pragma once
// Where the player's window opens and how large its picture is: the whole
// window, frame included, stays on the screen's free area, in its lower
// right corner, below the band along the top where the editor keeps its menu
// and tool bar.
//
// A window's frame is only known once a window manager has framed it (never
// without one). Until then a generous frame is assumed; once the real frame
// is known the window is placed again if it does not lie where it should.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace player {

// The band along the top of the free area that the window never covers.
inline constexpr int kTopBand = 120;
// The gap kept to the other edges of the free area.
inline constexpr int kMargin = 16;
// A title bar and borders at least as large as usual window managers draw.
inline constexpr QMargins kAssumedFrame{8, 40, 8, 8};

// The part of the free area the window, frame included, may cover.
QRect allowed_area(const QRect& available);

// The enlargement of a screen of `screen` pixels shown in a window whose
// inside must fit `room`: whole steps up to 8 aiming at about 640 pixels,
// fewer when the room is smaller, and below 1 only when the screen does not
// fit at its own size.
double window_zoom(const QSize& screen, const QSize& room);

// The top left corner of the frame around a window whose inside is `window`.
QPoint window_place(const QSize& window, const QMargins& frame, const QRect& available);

// Whether a frame lies wholly inside the allowed part of the free area.
bool well_placed(const QRect& frame, const QRect& available);

}  // namespace player
