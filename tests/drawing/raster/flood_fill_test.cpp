// The flood fill's surface search: against a plain breadth-first search on random pictures, and
// on a long serpentine corridor that per-pixel recursion could not survive.
#include "Canvas.h"
#include "FloodFill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace doodle {
namespace {

// Every pixel of the surface, marked one byte each, by the plain search.
std::vector<char> plainSurface(const Bitmap& bitmap, int x, int y) {
    const int w = bitmap.width(), h = bitmap.height();
    std::vector<char> in(std::size_t(w) * h, 0);
    const Colour colour = bitmap.pixel(x, y);
    std::deque<Point> queue{{x, y}};
    in[std::size_t(y) * w + x] = 1;
    while (!queue.empty()) {
        const Point p = queue.front();
        queue.pop_front();
        for (const Point d : {Point{1, 0}, Point{-1, 0}, Point{0, 1}, Point{0, -1}}) {
            const int nx = p.x + d.x, ny = p.y + d.y;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            char& mark = in[std::size_t(ny) * w + nx];
            if (mark || bitmap.pixel(nx, ny) != colour) continue;
            mark = 1;
            queue.push_back({nx, ny});
        }
    }
    return in;
}

std::vector<char> marked(const Surface& surface, int width) {
    std::vector<char> in(surface.rows.size() * std::size_t(width), 0);
    for (std::size_t y = 0; y < surface.rows.size(); ++y) {
        for (std::size_t i = 0; i < surface.rows[y].size(); ++i) {
            const RowRun run = surface.rows[y][i];
            EXPECT_LT(run.begin, run.end);
            if (i > 0) {
                EXPECT_LT(surface.rows[y][i - 1].end, run.begin) << "runs sorted and apart";
            }
            for (int x = run.begin; x < run.end; ++x) in[y * width + x] = 1;
        }
    }
    return in;
}

TEST(FloodFill, SurfaceMatchesPlainSearchOnRandomPictures) {
    std::mt19937 random(26);
    for (int round = 0; round < 60; ++round) {
        // Sizes around the sixteen-pixel blocks, few colours so that surfaces wind about.
        const int w = 1 + int(random() % 70), h = 1 + int(random() % 40);
        Bitmap bitmap(w, h);
        const int colours = 2 + round % 3;
        const int density = 1 + int(random() % 6);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (int(random() % 8) < density) bitmap.setPixel(x, y, gridColours[random() % colours]);
        const int x = int(random() % w), y = int(random() % h);
        SCOPED_TRACE(::testing::Message() << "round " << round << " " << w << "x" << h << " at " << x << "," << y);
        EXPECT_EQ(marked(surfaceAround(bitmap, x, y), w), plainSurface(bitmap, x, y));
    }
}

TEST(FloodFill, OutsideThePictureThereIsNoSurface) {
    const Bitmap bitmap(10, 10);
    for (const Point p : {Point{-1, 0}, Point{0, -1}, Point{10, 0}, Point{0, 10}})
        EXPECT_TRUE(surfaceAround(bitmap, p.x, p.y).rows.empty());
}

// A one-pixel corridor folded into columns (or rows) joined at alternate ends, over 16384 long.
struct Serpentine {
    Bitmap bitmap;
    int length = 0;
};

Serpentine serpentine(int folds, int foldLength, bool columns) {
    const int across = folds * 2 - 1;
    Serpentine s{columns ? Bitmap(across, foldLength, colours::black) : Bitmap(foldLength, across, colours::black)};
    auto open = [&](int along, int fold) {
        columns ? s.bitmap.setPixel(fold, along, colours::white) : s.bitmap.setPixel(along, fold, colours::white);
        ++s.length;
    };
    for (int f = 0; f < folds; ++f) {
        for (int a = 0; a < foldLength; ++a) open(a, 2 * f);
        if (f + 1 < folds) open(f % 2 ? 0 : foldLength - 1, 2 * f + 1);
    }
    return s;
}

TEST(FloodFill, LongSerpentineCorridorIsFilledWithFewRunsWaiting) {
    for (const bool columns : {true, false}) {
        SCOPED_TRACE(columns ? "columns" : "rows");
        Serpentine s = serpentine(129, 128, columns);
        ASSERT_GE(s.length, 16384);
        Canvas canvas(s.bitmap);
        canvas.setBrush({colours::red, BrushStyle::bsSolid});
        EXPECT_LE(surfaceAround(s.bitmap, 0, 0).peakPending, 4u);
        canvas.floodFill(0, 0);
        int red = 0, white = 0;
        for (int y = 0; y < s.bitmap.height(); ++y)
            for (int x = 0; x < s.bitmap.width(); ++x) {
                red += s.bitmap.pixel(x, y) == colours::red;
                white += s.bitmap.pixel(x, y) == colours::white;
            }
        EXPECT_EQ(red, s.length);
        EXPECT_EQ(white, 0);
    }
}

// A hatched fill leaves its gaps in the surface's colour; the surface is found first, so the
// gaps do not make the fill spread or stop.
TEST(FloodFill, FillChangesOnlyTheSurfaceAndReportsItsRectangle) {
    Bitmap bitmap(40, 30);
    Canvas canvas(bitmap);
    canvas.setBrush({colours::black, BrushStyle::bsClear});
    canvas.rectangle(5, 6, 25, 20);
    canvas.resetChangedRect();
    canvas.setBrush({colours::blue, BrushStyle::bsCross});
    const Bitmap before = bitmap;
    canvas.floodFill(10, 10);
    EXPECT_EQ(canvas.changedRect(), (Rect{6, 7, 24, 19}));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 6 || x >= 24 || y < 7 || y >= 19) {
                EXPECT_EQ(bitmap.pixel(x, y), before.pixel(x, y));
            }
}

}  // namespace
}  // namespace doodle
