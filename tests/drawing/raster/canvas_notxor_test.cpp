// Lines and wide outlines paint each pixel at most once: drawn in not-xor mode on white they
// look exactly as drawn in copy mode (a pixel painted twice would be white again). One-pixel
// outlines of closed figures may paint pixels twice, as the Windows canvas does: an ellipse's
// outline over its fill, a rectangle one pixel wide along both its sides. Every figure drawn
// twice in not-xor mode restores any picture bit for bit. Checked for every tool, pen style,
// brush style and a range of widths, inside the picture and across its edges.
#include "canvas_test_support.h"

#include "PadTools.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace doodle {
namespace {

struct Drag {
    int x1, y1, x2, y2;
};

// Inside the picture, across its left and bottom edges, and a thin sliver.
const Drag drags[] = {{6, 5, 41, 33}, {-13, 22, 30, 55}, {44, 2, 40, 37}, {20, 30, 21, 10}};

// A free-hand stroke: each segment is one figure of its own.
const std::vector<Point> stroke = {{3, 4}, {9, 6}, {15, 14}, {15, 20}, {8, 30}, {30, 33}, {46, 10}, {52, 12}};

using Combination = std::tuple<TPadTool, PenStyle, BrushStyle, int>;

class CanvasNotXor : public ::testing::TestWithParam<Combination> {
protected:
    static constexpr int width = 48, height = 40;

    void setUpCanvas(Canvas& canvas, PenMode mode) const {
        const auto [tool, penStyle, brushStyle, penWidth] = GetParam();
        canvas.setPen({rgb(0x20, 0x60, 0xC0), penWidth, penStyle, mode});
        canvas.setBrush({rgb(0xE0, 0x30, 0x50), brushStyle});
    }

    // Runs each figure of the combination on its own, with fn getting a fresh picture each time.
    void forEachFigure(const std::function<void(const std::function<void(Canvas&)>&)>& fn) const {
        const TPadTool tool = std::get<0>(GetParam());
        if (tool == TPadTool::ptFreeForm) {
            for (std::size_t i = 1; i < stroke.size(); ++i)
                fn([i](Canvas& c) {
                    c.moveTo(stroke[i - 1].x, stroke[i - 1].y);
                    c.lineTo(stroke[i].x, stroke[i].y);
                });
        } else {
            for (Drag d : drags) fn([tool, d](Canvas& c) { drawToolShape(c, tool, {d.x1, d.y1}, {d.x2, d.y2}); });
        }
    }
};

TEST_P(CanvasNotXor, PaintsEachPixelAtMostOnce) {
    const auto [tool, penStyle, brushStyle, penWidth] = GetParam();
    if (penWidth <= 1 && tool != TPadTool::ptLine && tool != TPadTool::ptFreeForm) return;
    int figure = 0;
    forEachFigure([&](const std::function<void(Canvas&)>& draw) {
        SCOPED_TRACE(figure++);
        Bitmap copied(width, height), inverted(width, height);
        Canvas copy(copied), notXor(inverted);
        setUpCanvas(copy, PenMode::pmCopy);
        setUpCanvas(notXor, PenMode::pmNotXor);
        draw(copy);
        draw(notXor);
        EXPECT_EQ(copied, inverted);
    });
}

TEST_P(CanvasNotXor, DrawnTwiceRestoresThePicture) {
    int figure = 0;
    forEachFigure([&](const std::function<void(Canvas&)>& draw) {
        SCOPED_TRACE(figure++);
        const Bitmap original = testing::noise(width, height, 42);
        Bitmap bitmap = original;
        Canvas canvas(bitmap);
        setUpCanvas(canvas, PenMode::pmNotXor);
        draw(canvas);
        draw(canvas);
        EXPECT_EQ(bitmap, original);
    });
}

// A drag: each mouse move erases the last rubber band and draws the next; the changed
// rectangle of the step covers every pixel that differs from the picture before it, and
// erasing the last band leaves the picture as it was before the drag.
TEST(CanvasRubberBand, DragLeavesNoTraceAndReportsEveryChange) {
    for (TPadTool tool : {TPadTool::ptLine, TPadTool::ptRectangle, TPadTool::ptEllipse, TPadTool::ptRoundRect}) {
        for (int penWidth : {1, 7}) {
            SCOPED_TRACE(::testing::Message() << "tool " << int(tool) << " width " << penWidth);
            const Bitmap original = testing::noise(64, 48, 17);
            Bitmap bitmap = original;
            Canvas canvas(bitmap);
            canvas.setPen({colours::blue, penWidth, PenStyle::psDot, PenMode::pmNotXor});
            canvas.setBrush({colours::yellow, BrushStyle::bsSolid});
            const Point start{30, 20};
            Point last = start;
            for (Point next :
                 {Point{31, 22}, Point{45, 30}, Point{70, 50}, Point{-5, 40}, Point{10, -9}, Point{33, 21}}) {
                const Bitmap before = bitmap;
                drawToolShape(canvas, tool, start, last);
                drawToolShape(canvas, tool, start, next);
                const Rect repaint = canvas.takeChangedRect();
                EXPECT_EQ(repaint.united(testing::differenceBounds(before, bitmap)), repaint);
                last = next;
            }
            drawToolShape(canvas, tool, start, last);
            EXPECT_EQ(bitmap, original);
        }
    }
}

std::string combinationName(const ::testing::TestParamInfo<Combination>& info) {
    static const char* tools[] = {"Line", "Rectangle", "Ellipse", "RoundRect", "RectSelect", "FreeHand"};
    static const char* pens[] = {"Solid", "Dash", "Dot", "DashDot", "DashDotDot"};
    static const char* brushes[] = {"Solid", "Clear",     "BDiagonal", "FDiagonal",
                                    "Cross", "DiagCross", "Vertical",  "Horizontal"};
    const auto [tool, pen, brush, w] = info.param;
    return std::string(tools[int(tool)]) + "_Pen" + pens[int(pen)] + "_Brush" + brushes[int(brush)] + "_Width" +
           std::to_string(w);
}

INSTANTIATE_TEST_SUITE_P(
    EveryToolPenBrushAndWidth, CanvasNotXor,
    ::testing::Combine(::testing::Values(TPadTool::ptLine, TPadTool::ptRectangle, TPadTool::ptEllipse,
                                         TPadTool::ptRoundRect, TPadTool::ptFreeForm),
                       ::testing::Values(PenStyle::psSolid, PenStyle::psDash, PenStyle::psDot, PenStyle::psDashDot,
                                         PenStyle::psDashDotDot),
                       ::testing::Values(BrushStyle::bsSolid, BrushStyle::bsClear, BrushStyle::bsBDiagonal,
                                         BrushStyle::bsFDiagonal, BrushStyle::bsCross, BrushStyle::bsDiagCross,
                                         BrushStyle::bsVertical, BrushStyle::bsHorizontal),
                       ::testing::Values(0, 1, 3, 40)),
    combinationName);

}  // namespace
}  // namespace doodle
