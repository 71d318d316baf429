/*
 * Maps a tool and two picture points to canvas calls, passing the points on unsorted, so b may lie
 * left of or above a.
 */
#include "PadTools.h"

namespace doodle {

void drawToolShape(Canvas& canvas, TPadTool tool, Point a, Point b) {
    switch (tool) {
        case TPadTool::ptLine:
            canvas.moveTo(a.x, a.y);
            canvas.lineTo(b.x, b.y);
            break;
        case TPadTool::ptRectangle:
        case TPadTool::ptRectSelect: canvas.rectangle(a.x, a.y, b.x, b.y); break;
        case TPadTool::ptEllipse: canvas.ellipse(a.x, a.y, b.x, b.y); break;
        // The last two arguments are half the signed differences, truncated towards zero: from
        // (10, 10) to (50, 31) they are -20 and -10.
        case TPadTool::ptRoundRect: canvas.roundRect(a.x, a.y, b.x, b.y, (a.x - b.x) / 2, (a.y - b.y) / 2); break;
        case TPadTool::ptFreeForm:
        case TPadTool::ptFloodFill:
        case TPadTool::ptColorPicker:
        case TPadTool::ptEraser:
        case TPadTool::ptText: break;
    }
}

}  // namespace doodle
