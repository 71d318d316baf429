// The drawing tools and the figure each draws between two picture points with a canvas's pen
// and brush: the one place that says which canvas call a tool makes.
#pragma once

#include "Canvas.h"
#include "Geometry.h"

#include <cstdint>

// The six drawing tools, then the painting tools that work by clicks and strokes of their own
// (MainFrmPaintTools.cpp): flood fill, colour picker, eraser and text.
enum class TPadTool : std::uint8_t {
    ptLine,
    ptRectangle,
    ptEllipse,
    ptRoundRect,
    ptRectSelect,
    ptFreeForm,
    ptFloodFill,
    ptColorPicker,
    ptEraser,
    ptText,
};

// The tools that drag a rubber band and draw a figure at the release.
constexpr bool isShapeTool(TPadTool tool) { return tool <= TPadTool::ptRoundRect; }
constexpr bool isPaintTool(TPadTool tool) { return tool >= TPadTool::ptFloodFill; }

namespace doodle {

// The selection tool draws its outline as a rectangle; the free-form tool draws nothing here
// (its stroke is one line segment per mouse move), nor do the painting tools.
void drawToolShape(Canvas& canvas, TPadTool tool, Point a, Point b);

}  // namespace doodle
