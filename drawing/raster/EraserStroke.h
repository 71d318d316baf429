// The eraser's stroke: a square side x side, its top-left corner side / 2 up and left of the
// pointer, moved one pixel step at a time from one point to the next (both included), painted
// in one colour in copy mode. Each row of the stroke is one run, however long the step.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

namespace doodle {

// Only the rows [0, height) are looked at: a far-off pointer (the mouse is captured) costs no
// more than the picture's rows.
void eraseAlong(Canvas& canvas, Point from, Point to, int side, Colour colour, int height);

}  // namespace doodle
