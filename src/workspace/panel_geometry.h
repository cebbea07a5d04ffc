#pragma once
// The geometry of the region panels and of the canvas, as pure functions:
// where the eight grips lie, what a grip drag makes of the panel's bounds,
// how a move is kept inside the parent, where the canvas sits in its scroll
// box and how large a screen the canvas accepts. Pixels; rectangles are in
// the parent's coordinates unless said otherwise.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <array>

// Grips by index: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right,
// 5 bottom, 6 bottom-left, 7 left. Corners are s x s, edges 2 pixels thick;
// an edge grip of a panel smaller than two corners gets length 0, never less.
std::array<QRect, 8> grip_rects(const QRect& bounds, int s);

// The panel's bounds while grip `grip` is dragged by `delta` from where it was
// pressed (`start` = the bounds then, `current` = the bounds now). The panel
// never gets smaller than 2 x 2, its dragged left and top edges stop at 0 and
// 2 pixels before the opposite edge, and its right and bottom edges at the
// parent's.
QRect grip_drag_bounds(int grip, const QRect& start, const QRect& current, QPoint delta, QSize parent);

// A moved rectangle pulled back inside `area`: bottom, right, top, left in
// that order, so that a rectangle larger than the area keeps its top-left
// corner inside.
QRect confine_to_area(QRect proposed, const QRect& area);

// The canvas's top-left corner in its scroll box: centred while it is
// narrower (lower) than the box, else at 0.
QPoint canvas_origin(QSize canvas, QSize box);

// Screen sizes the canvas accepts: each side 1 to 8192 pixels.
inline constexpr int kCanvasMaxSide = 8192;
QSize bounded_screen_size(int width, int height);
// A region's rectangle as a panel of the canvas takes it: a project may hold
// any 32-bit numbers, which Qt's rectangles cannot add up; the corner is
// held within kCanvasMaxSide of the canvas and each side to 0..kCanvasMaxSide.
QRect bounded_panel_rect(int left, int top, int width, int height);
