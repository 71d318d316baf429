// Mirroring a rectangle of the picture in place, a row at a time.
#pragma once

#include "Bitmap.h"
#include "Geometry.h"

namespace doodle {

// Left and right change places inside rect (clipped to the picture).
void flipHorizontal(Bitmap& picture, const Rect& rect);
// Top and bottom change places inside rect (clipped to the picture).
void flipVertical(Bitmap& picture, const Rect& rect);

// The pixels of from in reverse order into to (count pixels each; the two must not overlap).
void copyReversed(std::uint8_t* to, const std::uint8_t* from, int count);

}  // namespace doodle
