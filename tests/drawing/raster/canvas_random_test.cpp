// Random figures with random pens and brushes, at coordinates anywhere in the int range: each
// drawn twice in not-xor mode leaves the picture exactly as it was, and nothing is written
// outside the bitmap (the sanitizer build runs this too).
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "Bitmap.h"
#include "Canvas.h"

namespace {

using namespace doodle;

class RandomFigures {
public:
    explicit RandomFigures(uint32_t seed) : rng_(seed) {}

    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    // Mostly near the bitmap, sometimes anywhere an int reaches.
    int coordinate(int size) {
        switch (below(6)) {
            case 0: return std::uniform_int_distribution<int>(INT_MIN, INT_MAX)(rng_);
            case 1: return std::uniform_int_distribution<int>(-100000, 100000)(rng_);
            default: return below(size + 40) - 20;
        }
    }

    Pen pen() {
        static const int widths[] = {0, 1, 1, 2, 3, 7, 40, 2000};
        return {Colour(below(1 << 24)), widths[below(8)], PenStyle(below(5)), PenMode::pmNotXor};
    }

    Brush brush() { return {Colour(below(1 << 24)), BrushStyle(below(8))}; }

    void draw(Canvas& c, int figure, const int (&p)[6]) {
        switch (figure) {
            case 0:
                c.moveTo(p[0], p[1]);
                c.lineTo(p[2], p[3]);
                c.lineTo(p[4], p[5]);
                break;
            case 1: c.rectangle(p[0], p[1], p[2], p[3]); break;
            case 2: c.ellipse(p[0], p[1], p[2], p[3]); break;
            default: c.roundRect(p[0], p[1], p[2], p[3], p[4] % 64, p[5] % 64); break;
        }
    }

private:
    std::mt19937 rng_;
};

TEST(CanvasRandom, EveryFigureDrawnTwiceInNotXorRestoresThePicture) {
    RandomFigures g(1222);
    Bitmap picture(61, 43);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, Colour(g.below(1 << 24)));
    const Bitmap before = picture;
    Canvas canvas(picture);
    int changedSomething = 0;
    for (int round = 0; round < 3000; ++round) {
        canvas.pen() = g.pen();
        canvas.brush() = g.brush();
        const int figure = g.below(4);
        int p[6];
        for (int k = 0; k < 6; ++k) p[k] = g.coordinate(k % 2 ? picture.height() : picture.width());
        // Large wide figures cost time, not coverage: keep the far ones thin.
        if (canvas.pen().width > 40 && (std::abs(p[0]) > 5000 || std::abs(p[2]) > 5000)) canvas.pen().width = 3;
        g.draw(canvas, figure, p);
        changedSomething += picture == before ? 0 : 1;
        g.draw(canvas, figure, p);
        ASSERT_EQ(picture, before) << "figure " << figure << " round " << round << " at " << p[0] << "," << p[1] << " "
                                   << p[2] << "," << p[3] << " width " << canvas.pen().width;
    }
    EXPECT_GT(changedSomething, 300);
}

}  // namespace
