// The part of a picture a zoomed view shows: each screen pixel of the area takes the picture
// pixel it falls on (nearest neighbour), so only the visible part is ever scaled. From
// gridFrom on, the first screen row and column of each picture pixel show the grid instead.
#pragma once

#include "Bitmap.h"
#include "Zoom.h"

#include <QImage>
#include <QRect>

namespace doodle {

inline constexpr Colour gridColour = rgb(160, 160, 160);

// screenArea must lie within the picture's screen extent (z.toScreen of its size).
QImage zoomedPart(const Bitmap& picture, const QRect& screenArea, Zoom z, bool grid);

}  // namespace doodle
