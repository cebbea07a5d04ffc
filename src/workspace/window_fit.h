#pragma once
// Where a main window goes when it is restored from maximised: its design
// size where the screen's available area holds it together with the frame
// the window manager puts around it, else as much as that area holds;
// centred in the area. A window manager restores a window to what it had
// before it was maximised, which must therefore fit; and the area may have
// shrunk meanwhile, or the frame was not known yet, so a restored window
// whose frame leaves the area is fitted again.
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// The client rectangle (frame excluded) for `design` in `available`; the
// title bar stays inside even where nothing else fits.
QRect fitted_client_rect(QSize design, const QRect& available, const QMargins& frame);

// Gives the top-level `window` that rectangle on its screen now (the frame as
// far as it is known) and again whenever a restore leaves its frame outside
// the available area.
void keep_restored_on_screen(QWidget* window, QSize design);
