// The drawing tools and the figure each draws between two picture points with a canvas's pen
// and brush: the one place that says which canvas call a tool makes.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

#include <cstdint>

enum class TPadTool : std::uint8_t { ptLine, ptRectangle, ptEllipse, ptRoundRect, ptRectSelect, ptFreeForm };

namespace doodle {

// The selection tool draws its outline as a rectangle; the free-form tool draws nothing here
// (its stroke is one line segment per mouse move).
void drawToolShape(Canvas& canvas, TPadTool tool, Point a, Point b);

}  // namespace doodle
