// One repaint of a 1920 x 1080 view onto an 8000 x 6000 picture at several zoom levels: the
// visible part scaled (nearest neighbour) and drawn on a screen-like image. Aim: at most 16 ms
// (one frame) at every level. The peer is Qt's painter scaling the same visible part itself.
#include "Bitmap.h"
#include "ZoomedView.h"

#include "peer_ratio.h"

#include <benchmark/benchmark.h>

#include <QPainter>

#include <string>
#include <vector>

namespace doodle {
namespace {

constexpr int pictureWidth = 8000, pictureHeight = 6000;
const QSize viewSize(1920, 1080);

const Bitmap& bigPicture() {
    static const Bitmap picture = [] {
        Bitmap b(pictureWidth, pictureHeight);
        for (int y = 0; y < pictureHeight; y += 7)
            for (int x = y % 13; x < pictureWidth; x += 13) b.setPixel(x, y, rgb(uint8_t(x), uint8_t(y), 99));
        return b;
    }();
    return picture;
}

// The view looks at the middle of the picture (or all of it, where it is smaller than the view).
QRect visibleArea(Zoom z) {
    const QSize extent = z.toScreen(QSize(pictureWidth, pictureHeight));
    const QRect view(QPoint((extent.width() - viewSize.width()) / 2, (extent.height() - viewSize.height()) / 2),
                     viewSize);
    return view.intersected(QRect(QPoint(0, 0), extent));
}

void zoomedRepaint(benchmark::State& state, Zoom z, bool grid) {
    QImage screen(viewSize, QImage::Format_ARGB32_Premultiplied);
    const QRect area = visibleArea(z);
    for (auto _ : state) {
        QPainter painter(&screen);
        if (z.isActual() && !grid) {
            const Bitmap& p = bigPicture();
            const QImage view(p.row(0), p.width(), p.height(), p.width() * Bitmap::bytesPerPixel,
                              QImage::Format_RGB888);
            painter.drawImage(QPoint(0, 0), view, area);
        } else {
            painter.drawImage(QPoint(0, 0), zoomedPart(bigPicture(), area, z, grid));
        }
    }
}

// Qt's painter scaling the picture's visible part onto the view without smoothing.
void qtScaledRepaint(benchmark::State& state, Zoom z) {
    QImage screen(viewSize, QImage::Format_ARGB32_Premultiplied);
    const QRect area = visibleArea(z);
    const QRect source = z.toPicture(area);
    const Bitmap& p = bigPicture();
    const QImage view(p.row(0), p.width(), p.height(), p.width() * Bitmap::bytesPerPixel, QImage::Format_RGB888);
    for (auto _ : state) {
        QPainter painter(&screen);
        painter.drawImage(QRect(QPoint(0, 0), area.size()), view, source);
    }
}

}  // namespace
}  // namespace doodle

int main(int argc, char** argv) {
    using namespace doodle;
    std::vector<bench::Comparison> rows;
    for (const Zoom z : {Zoom{1, 8}, Zoom{1, 2}, Zoom{1, 1}, Zoom{3, 1}, Zoom{8, 1}, Zoom{32, 1}}) {
        const std::string level = std::to_string(z.num) + "/" + std::to_string(z.den);
        for (const int grid : {0, 1}) {
            if (grid && z.scale() < gridFrom.scale()) continue;
            const std::string ours = "repaint/" + level + (grid ? "/grid" : "");
            benchmark::RegisterBenchmark(ours.c_str(), zoomedRepaint, z, grid != 0)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            rows.push_back({"1920x1080 view of 8000x6000 at " + level + (grid ? " with grid" : "") + " (aim <= 16 ms)",
                            ours, "qt/" + level});
        }
        benchmark::RegisterBenchmark(("qt/" + level).c_str(), qtScaledRepaint, z)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return bench::runAndCompare(argc, argv, rows);
}
