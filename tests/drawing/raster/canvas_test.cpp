// Figures of the raster canvas, pixel for pixel, and the conventions they keep.
#include "canvas_test_support.h"

#include "Canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace doodle {
namespace {

using testing::brushColour;
using testing::penColour;
using testing::picture;
using testing::rows;

// One figure and the picture it must give. The size has to agree with the expected text, height
// rows of width characters, because the whole picture is compared as one string. The name only
// labels a failure.
struct FigureCase {
    const char* name;
    int width, height;
    std::function<void(Canvas&)> draw;
    // In these pictures '.' is a white pixel, '#' the pen's colour and 'r' the brush's.
    std::string expected;
};

// Changes the style alone. With a clear brush the inside of a figure stays '.', where the solid
// brush set by the test would leave 'r'.
void clearBrush(Canvas& c) { c.brush().style = BrushStyle::bsClear; }

// Boxes are half-open here: a figure given (l, t, r, b) covers columns l to r - 1 and rows t to b
// - 1. A case sets only what differs from the solid one-pixel pen and solid brush it is handed,
// and cannot affect the next case, which gets a canvas of its own.
std::vector<FigureCase> figureCases() {
    return {
        {"horizontal line stops before its end point", 8, 3,
         [](Canvas& c) {
             c.moveTo(1, 1);
             c.lineTo(5, 1);
         },
         rows("........", ".####...", "........")},
        {"line drawn right to left stops before its end point", 8, 3,
         [](Canvas& c) {
             // Direction matters: going from 5 to 1 paints columns 5, 4, 3 and 2, while going from
             // 1 to 5 paints 1 to 4. A segment and its reverse therefore differ at both ends.
             c.moveTo(5, 1);
             c.lineTo(1, 1);
         },
         rows("........", "..####..", "........")},
        {"vertical line", 4, 6,
         [](Canvas& c) {
             c.moveTo(2, 0);
             c.lineTo(2, 4);
         },
         rows("..#.", "..#.", "..#.", "..#.", "....", "....")},
        {"diagonal line", 6, 6,
         [](Canvas& c) {
             c.moveTo(0, 0);
             c.lineTo(4, 4);
         },
         rows("#.....", ".#....", "..#...", "...#..", "......", "......")},
        {"shallow line steps to the nearest row", 8, 4,
         [](Canvas& c) {
             // The line falls a third of a row per column, so columns 0 to 5 have heights 0, 0.33,
             // 0.67, 1, 1.33 and 1.67. Rounded, these are rows 0, 0, 1, 1, 1 and 2; column 6 is
             // the end point and stays white.
             c.moveTo(0, 0);
             c.lineTo(6, 2);
         },
         rows("##......", "..###...", ".....#..", "........")},
        {"steep line steps to the nearest column", 5, 6,
         [](Canvas& c) {
             // Here the row advances by one and the column by 0.4: 1, 1.4, 1.8, 2.2 and 2.6 round
             // to columns 1, 1, 2, 2 and 3.
             c.moveTo(1, 0);
             c.lineTo(3, 5);
         },
         rows(".#...", ".#...", "..#..", "..#..", "...#.", ".....")},
        {"line of no length paints nothing", 5, 5,
         [](Canvas& c) {
             // The start is also the end point, and an end point is left out.
             c.moveTo(2, 2);
             c.lineTo(2, 2);
         },
         rows(".....", ".....", ".....", ".....", ".....")},
        {"rectangle excludes its right and bottom edges", 8, 6,
         [](Canvas& c) {
             clearBrush(c);
             c.rectangle(2, 1, 6, 4);
         },
         rows("........", "..####..", "..#..#..", "..####..", "........", "........")},
        {"solid brush fills inside the outline", 8, 6, [](Canvas& c) { c.rectangle(1, 1, 7, 5); },
         rows("........", ".######.", ".#rrrr#.", ".#rrrr#.", ".######.", "........")},
        {"rectangle one pixel high is one row of outline", 8, 4, [](Canvas& c) { c.rectangle(1, 2, 6, 3); },
         rows("........", "........", ".#####..", "........")},
        {"rectangle of no width paints nothing", 6, 6,
         [](Canvas& c) {
             // With a pen this wide, any stroke along the empty box would be plainly visible, so
             // the case shows that the box alone decides whether something is painted.
             c.pen().width = 5;
             c.rectangle(3, 1, 3, 5);
         },
         rows("......", "......", "......", "......", "......", "......")},
        {"rectangle two by two is all outline", 4, 4, [](Canvas& c) { c.rectangle(1, 1, 3, 3); },
         rows("....", ".##.", ".##.", "....")},
        {"wide outline is centred on the edge pixels, its corners the pen's own shape", 10, 9,
         [](Canvas& c) {
             // The edge pixels are columns 2 and 7 and rows 2 and 6. One more pixel on either side
             // gives columns 1 to 8 and rows 1 to 7, and leaves only columns 4 and 5 of row 4 to
             // the brush. Pixels such as (1, 1) stay white because a pen three wide has no corners
             // of its own.
             c.pen().width = 3;
             c.rectangle(2, 2, 8, 7);
         },
         rows("..........", "..######..", ".########.", ".########.", ".###rr###.", ".########.", ".########.",
              "..######..", "..........")},
        {"circle five across", 7, 7,
         [](Canvas& c) {
             clearBrush(c);
             c.ellipse(1, 1, 6, 6);
         },
         rows(".......", "..###..", ".#...#.", ".#...#.", ".#...#.", "..###..", ".......")},
        {"filled circle five across", 7, 7, [](Canvas& c) { c.ellipse(1, 1, 6, 6); },
         rows(".......", "..###..", ".#rrr#.", ".#rrr#.", ".#rrr#.", "..###..", ".......")},
        {"ellipse in a one pixel box paints nothing", 3, 3, [](Canvas& c) { c.ellipse(1, 1, 2, 2); },
         rows("...", "...", "...")},
        {"rectangle in a one pixel box paints nothing", 3, 3, [](Canvas& c) { c.rectangle(1, 1, 2, 2); },
         rows("...", "...", "...")},
        {"ellipse two wide is all outline", 4, 6, [](Canvas& c) { c.ellipse(1, 1, 3, 6); },
         rows("....", ".##.", ".##.", ".##.", ".##.", ".##.")},
        {"ellipse three wide stops short of its tips", 5, 10,
         [](Canvas& c) {
             // The box holds rows 1 to 8, yet the outline covers only rows 2 to 7: the first and
             // last rows of so narrow a box stay empty.
             c.brush().style = BrushStyle::bsClear;
             c.ellipse(1, 1, 4, 9);
         },
         rows(".....", ".....", "..#..", ".#.#.", ".#.#.", ".#.#.", ".#.#.", "..#..", ".....", ".....")},
        {"rounded rectangle cuts its corner pixels", 8, 6,
         [](Canvas& c) {
             clearBrush(c);
             c.roundRect(0, 0, 8, 6, 4, 4);
         },
         rows(".######.", "#......#", "#......#", "#......#", "#......#", ".######.")},
        {"rounded rectangle with no corner is a rectangle", 6, 4,
         [](Canvas& c) {
             // One corner size of zero is enough to make the corners square; the height of 3 then
             // has no effect.
             clearBrush(c);
             c.roundRect(0, 0, 6, 4, 0, 3);
         },
         rows("######", "#....#", "#....#", "######")},
        {"hatched brush paints only its lines", 10, 10,
         [](Canvas& c) {
             // Only the style changes, so the hatch keeps the brush colour. Of the inside rows 1
             // to 8 just row 3 carries a hatch line, and the pixels between lines keep what was
             // there before.
             c.brush().style = BrushStyle::bsHorizontal;
             c.rectangle(0, 0, 10, 10);
         },
         rows("##########", "#........#", "#........#", "#rrrrrrrr#", "#........#", "#........#", "#........#",
              "#........#", "#........#", "##########")},
    };
}

TEST(CanvasFigures, PaintExactlyTheirPixels) {
    for (const FigureCase& figure : figureCases()) {
        SCOPED_TRACE(figure.name);
        Bitmap bitmap(figure.width, figure.height);
        Canvas canvas(bitmap);
        // Set before the case draws, since a case may override the width or a style and relies on
        // the rest.
        canvas.setPen({penColour, 1, PenStyle::psSolid, PenMode::pmCopy});
        canvas.setBrush({brushColour, BrushStyle::bsSolid});
        figure.draw(canvas);
        EXPECT_EQ(picture(bitmap), figure.expected);
    }
}

TEST(CanvasLine, MovesTheCurrentPositionToItsEnd) {
    Bitmap bitmap(10, 10);
    Canvas canvas(bitmap);
    // The position may lie outside the bitmap and is kept as given, not clipped. The points
    // compared below stand in parentheses because the macro would otherwise split its arguments at
    // the comma inside the braces.
    canvas.moveTo(-3, 4);
    EXPECT_EQ(canvas.penPos(), (Point{-3, 4}));
    canvas.lineTo(7, 2);
    EXPECT_EQ(canvas.penPos(), (Point{7, 2}));
    // A line of no length leaves the position where it is.
    canvas.lineTo(7, 2);
    EXPECT_EQ(canvas.penPos(), (Point{7, 2}));
}

// Each vertex belongs only to the segment leaving it, so a closed polyline in not-xor mode
// leaves no hole at its corners.
TEST(CanvasLine, PolylinePaintsEachVertexOnce) {
    Bitmap bitmap(10, 10);
    Canvas canvas(bitmap);
    // Not-xor on white gives the pen's own colour, and a second pass gives white again, so a
    // vertex painted by two segments would show as '.' in the picture. The top side paints columns
    // 1 to 7 and the right side starts with (8, 1); the last segment stops at (1, 2), just short
    // of the first vertex.
    canvas.pen().mode = PenMode::pmNotXor;
    canvas.moveTo(1, 1);
    for (Point p : {Point{8, 1}, Point{8, 8}, Point{1, 8}, Point{1, 1}}) canvas.lineTo(p.x, p.y);
    EXPECT_EQ(picture(bitmap), rows("..........", ".########.", ".#......#.", ".#......#.", ".#......#.", ".#......#.",
                                    ".#......#.", ".#......#.", ".########.", ".........."));
}

TEST(CanvasLine, WidthZeroDrawsLikeWidthOne) {
    const std::vector<std::function<void(Canvas&)>> figures = {
        [](Canvas& c) {
            c.moveTo(2, 3);
            c.lineTo(27, 17);
        },
        [](Canvas& c) { c.rectangle(3, 2, 25, 18); },
        [](Canvas& c) { c.ellipse(1, 1, 29, 19); },
        [](Canvas& c) { c.roundRect(2, 2, 28, 18, 9, 7); },
    };
    // The dotted style is included because the dash pattern, too, must be the same at widths 0 and
    // 1.
    for (PenStyle style : {PenStyle::psSolid, PenStyle::psDot}) {
        for (std::size_t i = 0; i < figures.size(); ++i) {
            SCOPED_TRACE(i);
            Bitmap one(30, 20), zero(30, 20);
            Canvas a(one), b(zero);
            a.setPen({penColour, 1, style, PenMode::pmCopy});
            b.setPen({penColour, 0, style, PenMode::pmCopy});
            figures[i](a);
            figures[i](b);
            EXPECT_EQ(picture(one), picture(zero));
        }
    }
}

// A wide line covers the pixels whose centres lie within half the width of the segment,
// with round ends.
TEST(CanvasLine, WideLineHasRoundEnds) {
    Bitmap bitmap(40, 20);
    Canvas canvas(bitmap);
    // The style is dashed, but the check below expects a band without gaps: at this width the
    // dashes do not show.
    canvas.pen() = {penColour, 5, PenStyle::psDash, PenMode::pmCopy};
    canvas.moveTo(10, 10);
    canvas.lineTo(30, 10);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x) {
            // The nearest point of the segment to this pixel. Past the right end it stays at 30,
            // which makes the end round: (32, 11) is 2.24 away and painted, (32, 12) is 2.83 away
            // and not.
            const double along = std::clamp(double(x), 10.0, 30.0);
            const bool inside = std::hypot(x - along, y - 10.0) <= 2.5;
            EXPECT_EQ(bitmap.pixel(x, y) == penColour, inside) << x << ", " << y;
        }
}

TEST(CanvasLine, EvenWidthIsThatManyPixelsAcross) {
    for (int width : {2, 4, 10}) {
        SCOPED_TRACE(width);
        Bitmap bitmap(60, 60);
        Canvas canvas(bitmap);
        // The colour is left at the canvas's default, which must equal penColour for the counts
        // below to find the line.
        canvas.pen().width = width;
        canvas.moveTo(10, 30);
        canvas.lineTo(50, 30);
        canvas.moveTo(30, 5);
        canvas.lineTo(30, 20);
        int across = 0, wide = 0;
        // Column 40 and row 12 each cross one line only, away from its round ends. At width 10 the
        // vertical line keeps to about 5 pixels either side of column 30, well clear of column 40.
        for (int y = 0; y < 60; ++y) across += bitmap.pixel(40, y) == penColour;
        for (int x = 0; x < 60; ++x) wide += bitmap.pixel(x, 12) == penColour;
        EXPECT_EQ(across, width);
        EXPECT_EQ(wide, width);
    }
}

// Usually two opposite corners of a box, in any order where a test says so. The rounded rectangle
// test also uses it for a corner size, with x1 and y1 zero and the size in x2 and y2.
struct Corners {
    int x1, y1, x2, y2;
};

TEST(CanvasClosedFigures, TakeTheirCornersInEitherOrder) {
    // The corner sizes of the rounded rectangle change sign with the order of the points: 24 or
    // -24 across, and 7 or -7 down, as 15 / 2 is cut towards zero either way. Only their magnitude
    // may count.
    const std::vector<std::function<void(Canvas&, Corners)>> figures = {
        [](Canvas& c, Corners k) { c.rectangle(k.x1, k.y1, k.x2, k.y2); },
        [](Canvas& c, Corners k) { c.ellipse(k.x1, k.y1, k.x2, k.y2); },
        [](Canvas& c, Corners k) { c.roundRect(k.x1, k.y1, k.x2, k.y2, k.x1 - k.x2, (k.y1 - k.y2) / 2); },
    };
    // The same box four times, named from each of its corners.
    const Corners orders[] = {{3, 4, 27, 19}, {27, 19, 3, 4}, {27, 4, 3, 19}, {3, 19, 27, 4}};
    for (int width : {1, 4}) {
        for (std::size_t f = 0; f < figures.size(); ++f) {
            SCOPED_TRACE(::testing::Message() << "figure " << f << " width " << width);
            std::set<std::string> pictures;
            for (Corners k : orders) {
                Bitmap bitmap(32, 24);
                Canvas canvas(bitmap);
                // A dash-dot pen and a hatched brush make the test stricter than solid ones would:
                // at width 1 the place where the dashes start must not depend on the order either.
                canvas.setPen({penColour, width, PenStyle::psDashDot, PenMode::pmCopy});
                canvas.setBrush({brushColour, BrushStyle::bsDiagCross});
                figures[f](canvas, k);
                pictures.insert(picture(bitmap));
            }
            // Equal pictures fall together in the set, so one entry means that all four orders
            // agree. This says nothing about whether that picture is right.
            EXPECT_EQ(pictures.size(), 1u);
        }
    }
}

// The brush fills each row between the outline's pixels, and the outline is closed: each of
// its pixels has another in one of the eight neighbouring places, on both sides.
TEST(CanvasEllipse, BrushFillsBetweenAClosedOutline) {
    // Odd and even sizes, flat and tall. The box at (0, 0) touches the bitmap's edge, which is why
    // the neighbour count below tests its bounds before it reads a pixel.
    const Corners boxes[] = {{2, 3, 9, 8}, {1, 1, 10, 10}, {4, 2, 16, 10}, {0, 0, 20, 14}, {3, 1, 10, 22}};
    for (Corners box : boxes) {
        SCOPED_TRACE(::testing::Message() << box.x1 << "," << box.y1 << "-" << box.x2 << "," << box.y2);
        Bitmap bitmap(24, 24);
        Canvas canvas(bitmap);
        canvas.setBrush({brushColour, BrushStyle::bsSolid});
        canvas.ellipse(box.x1, box.y1, box.x2, box.y2);
        for (int y = 0; y < 24; ++y) {
            // In a row without outline these starting values stay, every x is then less than
            // first, and the whole row has to be white.
            int first = 24, last = -1;
            for (int x = 0; x < 24; ++x)
                if (bitmap.pixel(x, y) == penColour) first = std::min(first, x), last = std::max(last, x);
            for (int x = 0; x < 24; ++x) {
                const Colour c = bitmap.pixel(x, y);
                if (x < first || x > last) EXPECT_EQ(c, colours::white) << x << ", " << y;
                else EXPECT_NE(c, colours::white) << x << ", " << y;
                if (c != penColour) continue;
                int neighbours = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        neighbours += (dx || dy) && x + dx >= 0 && y + dy >= 0 && x + dx < 24 && y + dy < 24 &&
                                      bitmap.pixel(x + dx, y + dy) == penColour;
                // A loose end of the outline would have just one neighbour. More than two is fine,
                // as where the outline turns.
                EXPECT_GE(neighbours, 2) << x << ", " << y;
            }
        }
    }
}

TEST(CanvasEllipse, TouchesAllFourSidesOfItsBox) {
    // The box from column 1 to 46, drawn with the pen 3 wide, reaches columns 0 and 47 and so just
    // fits the bitmap. A larger one would be clipped and the extents below would no longer hold.
    const Corners boxes[] = {{2, 10, 42, 12}, {10, 2, 12, 42}, {1, 20, 47, 23}, {5, 5, 40, 40}, {3, 7, 38, 30}};
    for (int width : {1, 3}) {
        for (Corners box : boxes) {
            // A wide pen round an ellipse 2 wide follows the integer ellipse of its outer edge,
            // which stops short of the tips of so narrow a box.
            if (width > 1 && box.x2 - box.x1 < 3) continue;
            SCOPED_TRACE(::testing::Message() << box.x1 << "," << box.y1 << " width " << width);
            Bitmap bitmap(48, 48);
            Canvas canvas(bitmap);
            canvas.pen().width = width;
            canvas.ellipse(box.x1, box.y1, box.x2, box.y2);
            // How far the pen reaches beyond the edge pixels: 0 for width 1, 1 for width 3. An
            // even width has no middle pixel, so this would not hold on both sides.
            const int grow = width / 2;
            int left = 48, right = -1, top = 48, bottom = -1;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    if (bitmap.pixel(x, y) != penColour) continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    // A wide pen's strokes round their sides towards the right, so only the
                    // one-pixel outline is its own mirror image.
                    if (width > 1) continue;
                    // The mirror image within the box, where the last column is x2 - 1: for a box
                    // from 3 to 38, column 3 pairs with 37.
                    const int mx = box.x1 + box.x2 - 1 - x, my = box.y1 + box.y2 - 1 - y;
                    EXPECT_EQ(bitmap.pixel(mx, y), penColour) << x << ", " << y;
                    EXPECT_EQ(bitmap.pixel(x, my), penColour) << x << ", " << y;
                }
            EXPECT_EQ(left, box.x1 - grow);
            // The right side is excluded from the box, hence the - 1: a box from 5 to 40 with the
            // pen 3 wide spans columns 4 to 40.
            EXPECT_EQ(right, box.x2 - 1 + grow);
            EXPECT_EQ(top, box.y1 - grow);
            EXPECT_EQ(bottom, box.y2 - 1 + grow);
        }
    }
}

TEST(CanvasEllipse, WideOutlineIsCentredOnTheEdge) {
    Bitmap bitmap(60, 60);
    Canvas canvas(bitmap);
    canvas.pen().width = 5;
    canvas.setBrush({brushColour, BrushStyle::bsSolid});
    canvas.ellipse(10, 12, 41, 49);  // 31 x 37: middle column 25, middle row 30
    std::string middleRow, middleColumn;
    for (int x = 0; x < 60; ++x)
        middleRow += bitmap.pixel(x, 30) == penColour ? '#' : bitmap.pixel(x, 30) == brushColour ? 'r' : '.';
    for (int y = 0; y < 60; ++y)
        middleColumn += bitmap.pixel(25, y) == penColour ? '#' : bitmap.pixel(25, y) == brushColour ? 'r' : '.';
    // Edges at 10 and 40 across, 12 and 48 down; each band reaches 2 pixels either side.
    EXPECT_EQ(middleRow, std::string(8, '.') + "#####" + std::string(25, 'r') + "#####" + std::string(17, '.'));
    // Down the column: white to row 9, pen on rows 10 to 14, brush on 15 to 45, pen on 46 to 50
    // and white to 59, 60 pixels in all. Through the middle the band is crossed at a right angle,
    // so it measures exactly the pen's width.
    EXPECT_EQ(middleColumn, std::string(10, '.') + "#####" + std::string(31, 'r') + "#####" + std::string(9, '.'));
}

// A pen far wider than the picture covers all of it round a line, an ellipse or a rounded
// rectangle, without the pen's shape being kept row by row (which would take gigabytes).
TEST(CanvasFigures, PenWiderThanAnyPictureCoversIt) {
    const std::vector<std::function<void(Canvas&)>> figures = {
        [](Canvas& c) { c.moveTo(5, 5), c.lineTo(30, 20); },
        [](Canvas& c) { c.ellipse(5, 5, 30, 25); },
        [](Canvas& c) { c.roundRect(-100, -100, 200, 200, 60, 60); },
    };
    // INT_MAX is the hardest value: even one more than the width no longer fits in an int.
    for (const int width : {1 << 20, 1 << 30, INT_MAX})
        for (const auto& figure : figures) {
            Bitmap bitmap(40, 30);
            Canvas canvas(bitmap);
            canvas.pen().width = width;
            // The brush differs from the pen, so any pixel the outline fails to cover shows up,
            // even inside the figure.
            canvas.setBrush({brushColour, BrushStyle::bsSolid});
            figure(canvas);
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(bitmap.pixel(x, y), penColour) << x << "," << y << " width " << width;
        }
}

// The corners are the four quarters of the ellipse as wide and high as the corner size; the
// sides between them are straight. Negative corner sizes count by their magnitude.
TEST(CanvasRoundRect, CornersAreQuartersOfTheCornerEllipse) {
    for (int sign : {1, -1}) {
        // The first size is even and the second odd, because an odd corner ellipse has a middle
        // row and column that belong to both of its halves.
        for (Corners corner : {Corners{0, 0, 50, 30}, Corners{0, 0, 21, 13}}) {
            SCOPED_TRACE(::testing::Message() << corner.x2 << " x " << corner.y2 << " sign " << sign);
            const int cw = corner.x2, ch = corner.y2;
            Bitmap rounded(100, 60), ellipse(100, 60);
            Canvas a(rounded), b(ellipse);
            for (Canvas* c : {&a, &b}) c->setBrush({brushColour, BrushStyle::bsSolid});
            a.roundRect(0, 0, 100, 60, cw * sign, ch * sign);
            b.ellipse(0, 0, cw, ch);
            for (int y = 0; y < 60; ++y)
                for (int x = 0; x < 100; ++x) {
                    // The corner quarter holding (x, y), if any, and where that is on the ellipse.
                    const int ex = x < (cw + 1) / 2 ? x : x >= 100 - (cw + 1) / 2 ? x - (100 - cw) : -1;
                    // For a corner 13 high, rows 0 to 6 map to themselves and rows 53 to 59 to 6
                    // to 12, so the middle row 6 serves both ends. For one 30 high, rows 45 to 59
                    // map to 15 to 29. -1 marks the straight part between.
                    const int ey = y < (ch + 1) / 2 ? y : y >= 60 - (ch + 1) / 2 ? y - (60 - ch) : -1;
                    Colour expected = brushColour;
                    // The corner has to be tested before the sides: (0, 0) lies on the outer edge
                    // but is cut off by the rounding, so its colour comes from the ellipse.
                    if (ex >= 0 && ey >= 0) expected = ellipse.pixel(ex, ey);
                    else if (x == 0 || x == 99 || y == 0 || y == 59) expected = penColour;
                    EXPECT_EQ(rounded.pixel(x, y), expected) << x << ", " << y;
                }
        }
    }
}

TEST(CanvasRoundRect, CornerLargerThanTheBoxGivesTheEllipse) {
    Bitmap a(30, 20), b(30, 20);
    Canvas ca(a), cb(b);
    // The box is 25 x 15, so a corner of 400 x 300 is cut down to the box itself and the four
    // quarters meet without straight sides.
    ca.roundRect(2, 3, 27, 18, 400, 300);
    cb.ellipse(2, 3, 27, 18);
    EXPECT_EQ(picture(a), picture(b));
}

}  // namespace
}  // namespace doodle
