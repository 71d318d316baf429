// The 16 x 16 tool button pictures, in tool order: the six drawing tools (line, rectangle,
// ellipse, rounded rectangle, rectangle selection, free form), and the painting tools (flood
// fill, colour picker, eraser, text). Drawn in code so no image files need shipping.
#pragma once

#include <QImage>

#include <initializer_list>
#include <vector>

namespace doodle {

constexpr int ToolPictureSize = 16;

std::vector<QImage> toolPictures();
std::vector<QImage> paintToolPictures();

}  // namespace doodle
