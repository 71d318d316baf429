// Inverting the colours of a rectangle of the picture in place: every channel c becomes 255 - c.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

namespace doodle {

void invertColours(Bitmap& picture, const Rect& rect);

}  // namespace doodle
