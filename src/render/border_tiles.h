#pragma once
// Tiles an 8 x 64 border pattern around the edge of a 24-bit picture: the
// region border of a preview (phase 0) and the program border of the screen
// canvas (phase 0..63, the pattern one pixel further on each step). Edges are
// written top, right, bottom, left, later ones over the corners of earlier
// ones. Pattern values are colour values with red in the low byte. A border
// wider than the picture is clipped to it; nothing is written outside.
#include <QImage>
#include <cstdint>

namespace render {

using border_pattern = std::uint32_t[8][64];

// b: border width in pixels, 1..8 (outside that nothing is drawn); the
// picture is converted to Format_RGB888 first when it is not.
void tile_border(QImage& picture, const border_pattern& pattern, int b, int phase);

}  // namespace render
