// Turning a picture by quarter turns into a new bitmap.
#pragma once

#include "Bitmap.h"

namespace doodle {

// Clockwise turns; 90 and 270 swap width and height.
enum class Rotation { by90, by180, by270 };

Bitmap rotated(const Bitmap& picture, Rotation rotation);

}  // namespace doodle
