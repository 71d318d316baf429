// The 16 x 16 tool button pictures, in tool order (line, rectangle, ellipse, rounded
// rectangle, rectangle selection, free form, then flood fill, colour picker, eraser, text).
// Drawn in code so no image files need shipping.
#pragma once

#include <QImage>
#include <vector>

namespace doodle {

constexpr int ToolPictureSize = 16;

std::vector<QImage> toolPictures();

}  // namespace doodle
