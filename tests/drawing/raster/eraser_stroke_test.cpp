// The eraser's stroke, painted a run per row, covers exactly the squares of its steps painted
// one by one; rows beyond the picture are not looked at.
#include "EraserStroke.h"

#include <gtest/gtest.h>

#include <random>

namespace doodle {
namespace {

TEST(EraserStroke, RowRunsAreTheUnionOfTheStepsSquares) {
    std::mt19937 random(4);
    for (int round = 0; round < 200; ++round) {
        const Point from{int(random() % 90) - 10, int(random() % 70) - 10};
        const Point to{int(random() % 90) - 10, int(random() % 70) - 10};
        const int side = 1 + int(random() % 12);
        Bitmap ours(80, 60), squares(80, 60);
        Canvas canvas(ours);
        eraseAlong(canvas, from, to, side, colours::red, ours.height());
        // Each step's square alone: the same steps, each a stroke of no length.
        Canvas one(squares);
        const int n = std::max(std::abs(to.x - from.x), std::abs(to.y - from.y));
        for (int i = 0; i <= n; ++i) {
            const auto along = [&](int a, int b) {
                if (n == 0) return a;
                const long d = b - a, scaled = 2 * d * i + (d >= 0 ? n : -n);
                return int(a + scaled / (2 * n));
            };
            const Point p{along(from.x, to.x), along(from.y, to.y)};
            one.setBrush({colours::red, BrushStyle::bsSolid});
            one.fillRect({p.x - side / 2, p.y - side / 2, p.x - side / 2 + side, p.y - side / 2 + side});
        }
        ASSERT_EQ(ours, squares) << "round " << round << " side " << side;
    }
}

TEST(EraserStroke, KeepsTheBrushAndTakesNoRowsBeyondThePicture) {
    Bitmap b(20, 20);
    Canvas canvas(b);
    canvas.setBrush({colours::blue, BrushStyle::bsCross});
    eraseAlong(canvas, {5, -100000}, {5, 100000}, 6, colours::red, b.height());
    EXPECT_EQ(canvas.brush(), (Brush{colours::blue, BrushStyle::bsCross}));
    for (int y = 0; y < 20; ++y) {
        EXPECT_EQ(b.pixel(2, y), colours::red);
        EXPECT_EQ(b.pixel(7, y), colours::red);
        EXPECT_EQ(b.pixel(8, y), colours::white);
    }
}

}  // namespace
}  // namespace doodle
