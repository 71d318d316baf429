// Clipping of every figure to the picture, for coordinates near it and far outside it,
// the changed rectangle the window repaints, and copying rectangles between bitmaps.
#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <vector>

namespace doodle {
namespace {

using testing::brushColour;
using testing::differenceBounds;
using testing::noise;
using testing::penColour;
using testing::picture;

using Figure = std::function<void(Canvas&, int offset)>;

// Figures reaching past every edge of a 24 x 20 picture.
const std::vector<Figure> overhangingFigures = {
    [](Canvas& c, int o) {
        // The offset is added to both coordinates, so it moves a figure without changing its size
        // or shape. Corner sizes, as in the rounded rectangle, are not moved.
        c.moveTo(-30 + o, -7 + o);
        c.lineTo(41 + o, 29 + o);
    },
    [](Canvas& c, int o) {
        c.moveTo(12 + o, -25 + o);
        c.lineTo(5 + o, 44 + o);
    },
    [](Canvas& c, int o) { c.rectangle(-6 + o, 3 + o, 30 + o, 26 + o); },
    [](Canvas& c, int o) { c.ellipse(-20 + o, -15 + o, 35 + o, 30 + o); },
    [](Canvas& c, int o) { c.roundRect(40 + o, -9 + o, 3 + o, 17 + o, 22, 14); },
};

// A figure cut by the picture's edges paints exactly the part of it that a larger picture
// shows there: the shift is a multiple of 8 so the hatch lines fall on the same pixels.
TEST(CanvasClipping, ClippedFigureIsTheVisiblePartOfTheWholeFigure) {
    // A margin of 64 on each side holds every figure whole: the leftmost point, -30, lands at 34,
    // and half of the widest pen, 20, still leaves 14 pixels.
    constexpr int shift = 64, w = 24, h = 20;
    for (int width : {1, 3, 40}) {
        for (BrushStyle brush : {BrushStyle::bsSolid, BrushStyle::bsBDiagonal}) {
            for (std::size_t f = 0; f < overhangingFigures.size(); ++f) {
                SCOPED_TRACE(::testing::Message() << "figure " << f << " width " << width << " brush " << int(brush));
                Bitmap small(w, h), large(w + 2 * shift, h + 2 * shift);
                Canvas a(small), b(large);
                for (Canvas* c : {&a, &b}) {
                    // A dashed pen shows whether the pattern is counted from the figure's real
                    // start; counting from the picture's edge would give different dashes in the
                    // small picture.
                    c->setPen({penColour, width, PenStyle::psDashDot, PenMode::pmCopy});
                    c->setBrush({brushColour, brush});
                }
                overhangingFigures[f](a, 0);
                overhangingFigures[f](b, shift);
                Bitmap window(w, h);
                // Cuts out of the large picture the area that corresponds to the small one, so the
                // two can be compared at equal coordinates.
                Canvas(window).copyRect({0, 0, w, h}, large, {shift, shift, shift + w, shift + h});
                EXPECT_EQ(picture(small), picture(window));
            }
        }
    }
}

struct FarCase {
    const char* name;
    // Runs with a solid pen of width 1 and a solid brush already set; a case changes only what it
    // needs.
    std::function<void(Canvas&)> draw;
    // Gives the colour wanted at one pixel directly from its coordinates, without drawing code,
    // for a picture that starts white.
    std::function<Colour(int x, int y)> expected;
};

// Far outside the 16 x 12 test picture, yet small enough that doubling it still fits an int.
constexpr int big = 100000;

const std::vector<FarCase> farCases = {
    {"line along a row across the whole int range",
     [](Canvas& c) {
         // The distance between these ends is larger than an int can hold, and stepping along the
         // line pixel by pixel would take over four thousand million steps.
         c.moveTo(INT_MIN, 3);
         c.lineTo(INT_MAX, 3);
     },
     [](int, int y) { return y == 3 ? penColour : colours::white; }},
    {"diagonal line from far outside to far outside",
     [](Canvas& c) {
         c.moveTo(-big, -big);
         c.lineTo(big, big);
     },
     [](int x, int y) { return x == y ? penColour : colours::white; }},
    {"line along a row drawn from the far right to the far left",
     [](Canvas& c) {
         c.moveTo(INT_MAX, 5);
         c.lineTo(INT_MIN, 5);
     },
     [](int, int y) { return y == 5 ? penColour : colours::white; }},
    {"steep line drawn upwards from far below to far above",
     [](Canvas& c) {
         c.moveTo(7, INT_MAX);
         c.lineTo(7, INT_MIN);
     },
     [](int x, int) { return x == 7 ? penColour : colours::white; }},
    {"line starting far away and ending inside stops before its end",
     [](Canvas& c) {
         // The end point is not painted, so (5, 7) is the last pixel and (5, 8) stays white, even
         // though the line is cut at the top.
         c.moveTo(5, -1000000000);
         c.lineTo(5, 8);
     },
     [](int x, int y) { return x == 5 && y < 8 ? penColour : colours::white; }},
    {"line wholly outside paints nothing",
     [](Canvas& c) {
         // The line passes the picture's columns, but its rows run from 20 to 25 and the last row
         // is 11.
         c.moveTo(-big, 20);
         c.lineTo(big, 25);
     },
     [](int, int) { return colours::white; }},
    {"wide line from far outside",
     [](Canvas& c) {
         // A width of 5 is centred on row 8 and reaches two rows to each side, 6 to 10.
         c.pen().width = 5;
         c.moveTo(-big, 8);
         c.lineTo(big, 8);
     },
     [](int, int y) { return y >= 6 && y <= 10 ? penColour : colours::white; }},
    {"pen of the largest width covers the picture",
     [](Canvas& c) {
         c.pen().width = 2000;
         c.moveTo(-big, 9);
         c.lineTo(INT_MAX, 9);
     },
     [](int, int) { return penColour; }},
    {"typed pen width far beyond the up-down's range",
     [](Canvas& c) {
         // Adding this width to any positive coordinate overflows an int. The clear brush ensures
         // that the colour found everywhere can only come from the outline.
         c.pen().width = INT_MAX;
         c.brush().style = BrushStyle::bsClear;
         c.ellipse(-big, 3, big, 4);
     },
     [](int, int) { return penColour; }},
    {"rectangle around the picture shows only its inside", [](Canvas& c) { c.rectangle(INT_MIN, -big, INT_MAX, big); },
     [](int, int) { return brushColour; }},
    {"rectangle whose left side crosses the picture", [](Canvas& c) { c.rectangle(4, -big, big, big); },
     [](int x, int) { return x == 4  ? penColour
                             : x > 4 ? brushColour
                                     : colours::white; }},
    {"ellipse around the picture shows only its inside",
     [](Canvas& c) { c.ellipse(INT_MIN, INT_MIN, INT_MAX, INT_MAX); }, [](int, int) { return brushColour; }},
    {"wide outline of a far rectangle",
     [](Canvas& c) {
         // The right side is exclusive, so the outline is centred on column 11, not 12, and a
         // width of 7 covers columns 8 to 14.
         c.pen().width = 7;
         c.brush().style = BrushStyle::bsClear;
         c.rectangle(-big, -big, 12, big);
     },
     [](int x, int) { return x >= 8 && x <= 14 ? penColour : colours::white; }},
    {"rounded rectangle with far corners and huge corner size",
     [](Canvas& c) { c.roundRect(-big, -big, big, big, INT_MIN, INT_MAX); }, [](int, int) { return brushColour; }},
    {"figure far away paints nothing",
     [](Canvas& c) {
         // The wide outline reaches only 20 pixels beyond the figure, nowhere near the picture.
         c.pen().width = 40;
         c.ellipse(big, big, 2 * big, 2 * big);
     },
     [](int, int) { return colours::white; }},
};

TEST(CanvasClipping, FiguresFarOutsideThePicture) {
    for (const FarCase& far : farCases) {
        SCOPED_TRACE(far.name);
        Bitmap bitmap(16, 12);
        Canvas canvas(bitmap);
        canvas.setPen({penColour, 1, PenStyle::psSolid, PenMode::pmCopy});
        canvas.setBrush({brushColour, BrushStyle::bsSolid});
        far.draw(canvas);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) EXPECT_EQ(bitmap.pixel(x, y), far.expected(x, y)) << x << ", " << y;
    }
}

// The rectangle must be tight: neither larger than the painted area nor missing a pixel of it,
// also when a figure is cut by the picture's edge.
TEST(CanvasChangedRect, IsTheBoundsOfThePaintedPixels) {
    const std::vector<std::function<void(Canvas&)>> figures = {
        [](Canvas& c) {
            c.moveTo(3, 30);
            c.lineTo(40, 4);
        },
        [](Canvas& c) {
            c.pen().width = 9;
            c.moveTo(10, 10);
            c.lineTo(30, 12);
        },
        [](Canvas& c) { c.rectangle(-5, 8, 20, 50); },
        [](Canvas& c) {
            c.pen().width = 4;
            c.ellipse(12, 6, 45, 30);
        },
        [](Canvas& c) { c.roundRect(2, 3, 30, 25, 10, 8); },
        [](Canvas& c) {
            // Runs to row 60 in a picture 36 rows high, so the reported rectangle has to end at
            // the picture's edge.
            c.fillRect({5, 5, 9, 60});
        },
    };
    for (std::size_t f = 0; f < figures.size(); ++f) {
        SCOPED_TRACE(f);
        Bitmap bitmap(48, 36);
        const Bitmap before = bitmap;
        Canvas canvas(bitmap);
        canvas.setPen({penColour, 1, PenStyle::psSolid, PenMode::pmCopy});
        canvas.setBrush({brushColour, BrushStyle::bsSolid});
        figures[f](canvas);
        EXPECT_EQ(canvas.changedRect(), differenceBounds(before, bitmap));
    }
}

TEST(CanvasChangedRect, CollectsOperationsUntilTaken) {
    Bitmap bitmap = noise(60, 40, 9);
    const Bitmap before = bitmap;
    Canvas canvas(bitmap);
    canvas.pen().mode = PenMode::pmNotXor;
    canvas.setBrush({brushColour, BrushStyle::bsCross});
    EXPECT_TRUE(canvas.changedRect().isEmpty());
    canvas.rectangle(2, 3, 12, 9);
    canvas.moveTo(30, 30);
    canvas.lineTo(50, 35);
    const Rect changed = canvas.takeChangedRect();
    // Left and top come from the rectangle, right and bottom from the line. The line leaves out
    // its end at x = 50, so its last pixel is (49, 35); with exclusive edges that gives 50 and 36.
    EXPECT_EQ(changed, (Rect{2, 3, 50, 36}));
    // Uniting with the real differences changes nothing, which means that they all lie inside the
    // reported rectangle.
    EXPECT_EQ(changed.united(differenceBounds(before, bitmap)), changed);
    EXPECT_TRUE(canvas.changedRect().isEmpty());
    // This line stays above and left of the picture, so after the take there is again nothing to
    // repaint.
    canvas.moveTo(-10, -10);
    canvas.lineTo(-2, -30);
    EXPECT_TRUE(canvas.changedRect().isEmpty());
}

// Plain reference: each destination pixel inside the picture whose source pixel lies in the
// source rectangle and the source bitmap takes that pixel; all others keep theirs.
Bitmap copiedByHand(const Bitmap& target, const Rect& dest, const Bitmap& source, const Rect& from) {
    Bitmap result = target;
    for (int y = 0; y < target.height(); ++y)
        for (int x = 0; x < target.width(); ++x) {
            // Widened before subtracting, so rectangles near the limits of int cannot overflow.
            // Right and bottom edges are exclusive throughout.
            const long long sx = (long long)x - dest.left + from.left, sy = (long long)y - dest.top + from.top;
            const bool inDest = x >= dest.left && x < dest.right && y >= dest.top && y < dest.bottom;
            const bool inSource = sx >= from.left && sx < from.right && sy >= from.top && sy < from.bottom && sx >= 0 &&
                                  sy >= 0 && sx < source.width() && sy < source.height();
            // Narrowing back to int loses nothing here, because the test above has already limited
            // both values to the source's size.
            if (inDest && inSource) result.setPixel(x, y, source.pixel(int(sx), int(sy)));
        }
    return result;
}

TEST(CanvasCopyRect, CopiesPixelForPixelClippedOnBothSides) {
    struct CopyCase {
        Rect dest, from;
    };
    // The source is 20 x 18 and the target 30 x 20. In the fourth case the source column is x - 8
    // and the source row y + 12, so only columns 8 to 13 and rows 2 to 5 are written; the rest of
    // the destination keeps its pixels.
    const CopyCase cases[] = {
        {{3, 4, 13, 10}, {5, 6, 15, 12}},              // wholly inside both
        {{-4, -3, 8, 6}, {0, 0, 12, 9}},               // beyond the target's top-left
        {{25, 15, 45, 30}, {2, 2, 22, 17}},            // beyond the target's bottom-right
        {{2, 2, 14, 12}, {-6, 14, 6, 24}},             // beyond the source's edges
        {{INT_MAX - 5, 0, INT_MAX, 5}, {0, 0, 5, 5}},  // far outside
        {{0, 0, 0, 0}, {3, 3, 3, 3}},                  // empty
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.dest.left << "," << c.dest.top << " from " << c.from.left << "," << c.from.top);
        const Bitmap source = noise(20, 18, 1);
        Bitmap target = noise(30, 20, 2);
        const Bitmap expected = copiedByHand(target, c.dest, source, c.from);
        const Bitmap before = target;
        Canvas canvas(target);
        canvas.copyRect(c.dest, source, c.from);
        EXPECT_EQ(target, expected);
        EXPECT_EQ(canvas.changedRect(), differenceBounds(before, target));
    }
}

TEST(CanvasCopyRect, OverlappingCopyWithinOneBitmapReadsTheOriginal) {
    Bitmap bitmap = noise(20, 16, 4);
    const Bitmap original = bitmap;
    Canvas canvas(bitmap);
    // Pixel (5, 3) takes its value from (3, 2), which is itself the first pixel written; a plain
    // forward copy would read it after it had changed.
    canvas.copyRect({3, 2, 15, 12}, bitmap, {1, 1, 13, 11});
    EXPECT_EQ(bitmap, copiedByHand(original, {3, 2, 15, 12}, original, {1, 1, 13, 11}));
}

TEST(CanvasCopyRect, RefusesToStretch) {
    Bitmap bitmap(10, 10), source(10, 10);
    Canvas canvas(bitmap);
    // The first call differs only in width and the second only in height, so each side has to be
    // checked.
    EXPECT_THROW(canvas.copyRect({0, 0, 5, 5}, source, {0, 0, 6, 5}), std::invalid_argument);
    EXPECT_THROW(canvas.copyRect({0, 0, 5, 5}, source, {0, 0, 5, 4}), std::invalid_argument);
}

TEST(CanvasCopyRect, DrawPlacesAWholeBitmap) {
    const Bitmap source = noise(7, 5, 3);
    Bitmap target(12, 8);
    Canvas canvas(target);
    canvas.draw(8, -2, source);
    // The 7 x 5 bitmap placed at (8, -2) covers the rectangle up to (15, 3). Only columns 8 to 11
    // and rows 0 to 2 are inside the target, taken from source rows 2 to 4.
    EXPECT_EQ(target, copiedByHand(Bitmap(12, 8), {8, -2, 15, 3}, source, {0, 0, 7, 5}));
}

}  // namespace
}  // namespace doodle
