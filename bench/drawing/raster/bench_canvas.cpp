// One mouse move of a drag on the 1024 x 768 picture: erase the old rubber band (not-xor),
// draw the new one (not-xor) and take the region the window must repaint. Aim: well under
// 1 ms per move at pen width 1 and under 16 ms (one frame) at width 2000. Widths 8 and 20
// show the cost of stroking ellipses and rounded rectangles round their outline.
// Also a free-hand stroke of 1000 segments, and Qt's own painter doing the same rubber band
// with its not-xor raster operation as a reference for the rectangle and the ellipse.
#include "Canvas.h"
#include "PadTools.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <vector>

namespace doodle {
namespace {

const char* const toolNames[] = {"line", "rectangle", "ellipse", "roundRect"};

constexpr int pictureWidth = 1024, pictureHeight = 768;
constexpr Point dragStart{120, 90};

// The pointer wanders over most of the picture so figures of many sizes are timed.
Point pointerAt(long step) { return {200 + int(step * 7 % 760), 150 + int(step * 5 % 560)}; }

void rubberBandStep(benchmark::State& state) {
    const auto tool = static_cast<TPadTool>(state.range(0));
    const int width = int(state.range(1));
    const bool hatched = state.range(2) != 0;
    Bitmap picture(pictureWidth, pictureHeight);
    Canvas canvas(picture);
    canvas.setPen({colours::blue, width, PenStyle::psSolid, PenMode::pmNotXor});
    canvas.setBrush({colours::red, hatched ? BrushStyle::bsDiagCross : BrushStyle::bsSolid});
    long step = 0;
    Point last = pointerAt(step);
    drawToolShape(canvas, tool, dragStart, last);
    long repaintedPixels = 0;
    for (auto _ : state) {
        const Point next = pointerAt(++step);
        drawToolShape(canvas, tool, dragStart, last);
        drawToolShape(canvas, tool, dragStart, next);
        const Rect repaint = canvas.takeChangedRect();
        repaintedPixels += long(repaint.width()) * repaint.height();
        benchmark::DoNotOptimize(repaint);
        last = next;
    }
    state.SetLabel(std::string(toolNames[int(tool)]) + (hatched ? " hatched" : " solid"));
    state.counters["repaintPixels"] = benchmark::Counter(double(repaintedPixels), benchmark::Counter::kAvgIterations);
}

void freeHandStroke(benchmark::State& state) {
    const int width = int(state.range(0));
    Bitmap picture(pictureWidth, pictureHeight);
    Canvas canvas(picture);
    canvas.setPen({colours::blue, width, PenStyle::psSolid, PenMode::pmCopy});
    std::vector<Point> points;
    for (int i = 0; i <= 1000; ++i) points.push_back({100 + i * 4 % 800, 100 + (i * i) % 500});
    for (auto _ : state) {
        canvas.moveTo(points[0].x, points[0].y);
        for (std::size_t i = 1; i < points.size(); ++i) canvas.lineTo(points[i].x, points[i].y);
        benchmark::DoNotOptimize(canvas.takeChangedRect());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
    state.SetLabel("1000 segments per iteration");
}

// Qt's painter, aliased, with its not-xor raster operation on a 32-bit image.
void qtPainterRubberBandStep(benchmark::State& state) {
    const auto tool = static_cast<TPadTool>(state.range(0));
    const int width = int(state.range(1));
    QImage image(pictureWidth, pictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(QColor(0, 0, 255), width));
    painter.setBrush(QColor(255, 0, 0));
    const auto draw = [&](Point b) {
        const QRect r = QRect(QPoint(dragStart.x, dragStart.y), QPoint(b.x - 1, b.y - 1)).normalized();
        if (tool == TPadTool::ptEllipse) painter.drawEllipse(r);
        else painter.drawRect(r);
    };
    long step = 0;
    Point last = pointerAt(step);
    draw(last);
    for (auto _ : state) {
        const Point next = pointerAt(++step);
        draw(last);
        draw(next);
        last = next;
    }
    state.SetLabel(std::string("Qt painter ") + toolNames[int(tool)]);
}

void rubberBandArguments(benchmark::internal::Benchmark* b) {
    for (int tool = 0; tool < 4; ++tool)
        for (int width : {1, 8, 20, 2000})
            for (int hatched : {0, 1}) b->Args({tool, width, hatched});
}

BENCHMARK(rubberBandStep)
    ->Apply(rubberBandArguments)
    ->ArgNames({"tool", "width", "hatched"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(freeHandStroke)->Arg(1)->Arg(20)->Arg(2000)->ArgName("width")->Unit(benchmark::kMicrosecond);
BENCHMARK(qtPainterRubberBandStep)
    ->Args({int(TPadTool::ptRectangle), 1})
    ->Args({int(TPadTool::ptRectangle), 20})
    ->Args({int(TPadTool::ptRectangle), 2000})
    ->Args({int(TPadTool::ptEllipse), 1})
    ->Args({int(TPadTool::ptEllipse), 20})
    ->Args({int(TPadTool::ptEllipse), 2000})
    ->ArgNames({"tool", "width"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace doodle

BENCHMARK_MAIN();
