// Pen styles, hatched brushes and raster modes of the canvas.
#include "canvas_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

#include <string>
#include <vector>

namespace doodle {
namespace {

using testing::brushColour;
using testing::noise;
using testing::penColour;

// The pen styles that have gaps. The tests below loop over these, so a new broken style belongs
// here too.
const PenStyle brokenStyles[] = {PenStyle::psDash, PenStyle::psDot, PenStyle::psDashDot, PenStyle::psDashDotDot};

TEST(CanvasPenStyle, SolidBrushFillsTheGapsOfBrokenLines) {
    for (PenStyle style : brokenStyles) {
        SCOPED_TRACE(int(style));
        // On noise a gap left unpainted keeps a background colour and is counted neither as pen
        // nor as brush.
        const Bitmap background = noise(80, 3, 7);
        Bitmap bitmap = background;
        Canvas canvas(bitmap);
        canvas.setPen({penColour, 1, style, PenMode::pmCopy});
        canvas.setBrush({brushColour, BrushStyle::bsSolid});
        canvas.moveTo(0, 1);
        canvas.lineTo(80, 1);
        int pen = 0, gap = 0;
        for (int x = 0; x < 80; ++x) {
            pen += bitmap.pixel(x, 1) == penColour;
            gap += bitmap.pixel(x, 1) == brushColour;
        }
        EXPECT_GT(pen, 0);
        EXPECT_GT(gap, 0);
        // Every pixel of the row must be one of the two colours. For psDash, with 18 drawn and 6
        // skipped, 80 pixels are three periods and 8 more: 62 of the pen and 18 of the brush.
        EXPECT_EQ(pen + gap, 80);
        // The rows above and below must keep their noise: filling the gaps must not widen the
        // line.
        for (int y : {0, 2})
            for (int x = 0; x < 80; ++x) EXPECT_EQ(bitmap.pixel(x, y), background.pixel(x, y));
    }
}

// The second canvas draws the same line with a solid brush and so marks which pixels belong to the
// pen; all others must keep the background. Hatched brushes count as well: with bsCross, column 4
// is a hatch line and also a gap of the dotted pen, and it must stay unpainted.
TEST(CanvasPenStyle, OtherBrushesLeaveTheGapsUntouched) {
    for (BrushStyle brush : {BrushStyle::bsClear, BrushStyle::bsCross, BrushStyle::bsHorizontal}) {
        for (PenStyle style : brokenStyles) {
            SCOPED_TRACE(::testing::Message() << "brush " << int(brush) << " pen " << int(style));
            const Bitmap background = noise(80, 3, 8);
            Bitmap withGaps = background, filledGaps = background;
            Canvas canvas(withGaps), reference(filledGaps);
            canvas.setPen({penColour, 1, style, PenMode::pmCopy});
            canvas.setBrush({brushColour, brush});
            reference.setPen(canvas.pen());
            reference.setBrush({brushColour, BrushStyle::bsSolid});
            for (Canvas* c : {&canvas, &reference}) {
                c->moveTo(0, 1);
                c->lineTo(80, 1);
            }
            for (int x = 0; x < 80; ++x) {
                // The solid-brush picture serves as a mask here. Its gap pixels hold brushColour
                // and are replaced by the background in what is expected.
                const Colour expected = filledGaps.pixel(x, 1) == penColour ? penColour : background.pixel(x, 1);
                EXPECT_EQ(withGaps.pixel(x, 1), expected) << x;
            }
        }
    }
}

// The lengths of the dashes, dots and gaps of each style, as the Windows canvas draws them.
TEST(CanvasPenStyle, StylesHaveTheirDashesAndDots) {
    struct StyleCase {
        PenStyle style;
        // One period, starting at the first pixel of the line. Its length is taken from the
        // string, so periods may differ in length.
        const char* period;  // '#' drawn, '.' a gap
    };
    const StyleCase cases[] = {
        {PenStyle::psDash, "##################......"},
        {PenStyle::psDot, "###..."},
        {PenStyle::psDashDot, "#########......###......"},
        {PenStyle::psDashDotDot, "#########...###...###..."},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.period);
        // 72 pixels hold three periods of 24 or twelve of 6, so each pattern is seen repeating and
        // ends on a whole period.
        Bitmap bitmap(72, 1);
        Canvas canvas(bitmap);
        canvas.setPen({penColour, 1, c.style, PenMode::pmCopy});
        // With a clear brush the gaps stay white. The loop below reads every pixel that is not the
        // pen's colour as a gap.
        canvas.brush().style = BrushStyle::bsClear;
        canvas.moveTo(0, 0);
        canvas.lineTo(72, 0);
        std::string drawn, expected;
        for (int x = 0; x < 72; ++x) {
            drawn += bitmap.pixel(x, 0) == penColour ? '#' : '.';
            // For psDot, pixel 7 maps to index 7 % 6 = 1, which is drawn.
            expected += c.period[x % std::strlen(c.period)];
        }
        EXPECT_EQ(drawn, expected);
    }
}

// Patterns apply to pens one pixel wide; from width 2 on, the style must make no difference. The
// same figures are drawn with a styled and a solid pen and the whole pictures compared.
TEST(CanvasPenStyle, WiderPensDrawSolid) {
    for (PenStyle style : brokenStyles) {
        for (int width : {2, 3, 12}) {
            SCOPED_TRACE(::testing::Message() << "style " << int(style) << " width " << width);
            Bitmap styled(60, 50), solid(60, 50);
            Canvas a(styled), b(solid);
            a.setPen({penColour, width, style, PenMode::pmCopy});
            b.setPen({penColour, width, PenStyle::psSolid, PenMode::pmCopy});
            for (Canvas* c : {&a, &b}) {
                // Without a fill, a gap in an outline would show as white and make the pictures
                // differ.
                c->brush().style = BrushStyle::bsClear;
                c->moveTo(3, 4);
                c->lineTo(55, 20);
                c->rectangle(8, 22, 50, 45);
                c->ellipse(20, 5, 58, 30);
                c->roundRect(2, 2, 30, 48, 12, 14);
            }
            EXPECT_EQ(styled, solid);
        }
    }
}

// A free-hand stroke is many short lines: each starts the pattern at its own first pixel.
TEST(CanvasPenStyle, EachLineStartsThePatternAfresh) {
    for (PenStyle style : brokenStyles) {
        SCOPED_TRACE(int(style));
        Bitmap joined(90, 4), separate(90, 4);
        Canvas a(joined), b(separate);
        for (Canvas* c : {&a, &b}) c->setPen({penColour, 1, style, PenMode::pmCopy});
        a.moveTo(0, 1);
        // One canvas chains twelve lines of 7 pixels through the current position, the other moves
        // to each start explicitly. Both must restart the pattern at every joint.
        for (int x = 7; x <= 84; x += 7) {
            a.lineTo(x, 1);
            b.moveTo(x - 7, 1);
            b.lineTo(x, 1);
        }
        EXPECT_EQ(joined, separate);
        // A line leaves out its end point, so pixels 7 and 14 are the first of the next line. A
        // pattern running on would put pixel 14 in a gap of psDashDot, which skips positions 9 to
        // 14; restarted, it is drawn.
        EXPECT_EQ(joined.pixel(7, 1), penColour);
        EXPECT_EQ(joined.pixel(14, 1), penColour);
    }
}

TEST(CanvasPenStyle, MoveToStartsThePatternAfresh) {
    Bitmap once(40, 3), twice(40, 3);
    Canvas a(once), b(twice);
    for (Canvas* c : {&a, &b}) c->setPen({penColour, 1, PenStyle::psDashDot, PenMode::pmCopy});
    b.moveTo(0, 0);
    b.lineTo(7, 0);  // leaves the pattern part-way through a dash
    // Wipes the short line, so that only a pattern position carried over could make the pictures
    // differ. This relies on the canvas's initial brush matching the colour of a new bitmap.
    // Carried over, the dash would continue at position 7 and the gap begin at pixel 2 instead of
    // 9.
    b.fillRect({0, 0, 40, 3});
    for (Canvas* c : {&a, &b}) {
        c->moveTo(0, 2);
        c->lineTo(40, 2);
    }
    EXPECT_EQ(once, twice);
}

// The selection outline is a dotted rectangle: every side shows dots and gaps.
TEST(CanvasPenStyle, DottedRectangleIsBrokenOnEverySide) {
    Bitmap bitmap(40, 30);
    Canvas canvas(bitmap);
    canvas.setPen({penColour, 1, PenStyle::psDot, PenMode::pmCopy});
    canvas.setBrush({brushColour, BrushStyle::bsSolid});
    // The right and bottom edges are exclusive, so the outline lies on columns 5 and 34 and rows 4
    // and 25.
    canvas.rectangle(5, 4, 35, 26);
    // Walks n pixels from (x0, y0) in steps of (dx, dy). The two counts must add up to n, so the
    // solid brush has filled the gaps of the outline too. Corners are counted in both sides that
    // meet there.
    const auto side = [&](int x0, int y0, int dx, int dy, int n) {
        int pen = 0, gap = 0;
        for (int i = 0; i < n; ++i) {
            const Colour c = bitmap.pixel(x0 + i * dx, y0 + i * dy);
            pen += c == penColour;
            gap += c == brushColour;
        }
        EXPECT_GT(pen, 0);
        EXPECT_GT(gap, 0);
        EXPECT_EQ(pen + gap, n);
    };
    side(5, 4, 1, 0, 30);
    side(5, 25, 1, 0, 30);
    side(5, 4, 0, 1, 22);
    side(34, 4, 0, 1, 22);
    // The interior inside the outline, columns 6 to 33 and rows 5 to 24, holds nothing but the
    // brush.
    for (int y = 5; y < 25; ++y)
        for (int x = 6; x < 34; ++x) EXPECT_EQ(bitmap.pixel(x, y), brushColour);
}

// Which pixels of the 8 x 8 cell at the picture's origin each hatch paints, from the
// style's description, on a fully hatched picture: horizontal lines on rows 3, vertical ones on
// columns 4 (mod 8), as the Windows canvas places them.
struct HatchCase {
    BrushStyle style;
    const char* name;
    // Takes picture coordinates, not ones relative to the figure, and expects them not to be
    // negative.
    bool (*paints)(int x, int y);
};

// The difference x - y may be negative, but comparing its remainder with 0 still works: (1, 9)
// gives -8 % 8 = 0. The rising diagonal uses the sum, which stays positive or zero, so it can be
// compared with 7.
const HatchCase hatchCases[] = {
    {BrushStyle::bsHorizontal, "horizontal", [](int, int y) { return y % 8 == 3; }},
    {BrushStyle::bsVertical, "vertical", [](int x, int) { return x % 8 == 4; }},
    {BrushStyle::bsCross, "cross", [](int x, int y) { return x % 8 == 4 || y % 8 == 3; }},
    {BrushStyle::bsFDiagonal, "falling diagonal", [](int x, int y) { return (x - y) % 8 == 0; }},
    {BrushStyle::bsBDiagonal, "rising diagonal", [](int x, int y) { return (x + y) % 8 == 7; }},
    {BrushStyle::bsDiagCross, "diagonal cross", [](int x, int y) { return (x - y) % 8 == 0 || (x + y) % 8 == 7; }},
};

TEST(CanvasHatch, PatternsAreEightByEightAlignedToTheOrigin) {
    for (const HatchCase& hatch : hatchCases) {
        SCOPED_TRACE(hatch.name);
        const Bitmap background = noise(43, 37, 3);
        Bitmap bitmap = background;
        Canvas canvas(bitmap);
        canvas.setBrush({brushColour, hatch.style});
        const Rect area{3, 5, 40, 33};  // starts off the pattern's grid on purpose
        // Horizontal lines must fall on picture rows 11, 19 and 27. A pattern starting at the
        // area's own top, row 5, would put the first on row 8 instead.
        canvas.fillRect(area);
        for (int y = 0; y < 37; ++y)
            for (int x = 0; x < 43; ++x) {
                const bool inArea = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                // Noise must survive between the hatch lines as well as outside the area, so a
                // hatch that painted its background would fail.
                const Colour expected = inArea && hatch.paints(x, y) ? brushColour : background.pixel(x, y);
                EXPECT_EQ(bitmap.pixel(x, y), expected) << x << ", " << y;
            }
    }
}

TEST(CanvasHatch, FigureInteriorUsesThePictureGridNotTheFigures) {
    for (const HatchCase& hatch : hatchCases) {
        SCOPED_TRACE(hatch.name);
        Bitmap bitmap(40, 40);
        Canvas canvas(bitmap);
        canvas.setPen({penColour, 3, PenStyle::psSolid, PenMode::pmCopy});
        canvas.setBrush({brushColour, hatch.style});
        canvas.rectangle(5, 3, 37, 34);
        // The loop keeps clear of the outline: a pen 3 wide covers columns 4 to 6 and 35 to 37,
        // and rows 2 to 4 and 32 to 34. Between the hatch lines the new bitmap's white shows.
        for (int y = 6; y < 32; ++y)
            for (int x = 8; x < 35; ++x)
                EXPECT_EQ(bitmap.pixel(x, y), hatch.paints(x, y) ? brushColour : colours::white) << x << ", " << y;
    }
}

TEST(CanvasMode, NotXorPaintsTheInverseOfOldXorColour) {
    const Bitmap background = noise(30, 20, 11);
    Bitmap bitmap = background;
    Canvas canvas(bitmap);
    // The three channels of each colour differ, so mixing up their order would give wrong results.
    const Colour pen = rgb(0x12, 0x80, 0xF0), brush = rgb(0xA5, 0x0F, 0x3C);
    canvas.setPen({pen, 1, PenStyle::psSolid, PenMode::pmNotXor});
    canvas.setBrush({brush, BrushStyle::bsSolid});
    canvas.rectangle(2, 2, 28, 18);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const Colour old = background.pixel(x, y);
            const bool inRect = x >= 2 && x < 28 && y >= 2 && y < 18;
            const bool border = inRect && (x == 2 || x == 27 || y == 2 || y == 17);
            const bool inside = x > 2 && x < 27 && y > 2 && y < 17;
            // Inverting also sets the bits above the 24 colour bits, hence the mask. On white,
            // 0xFFFFFF ^ 0x1280F0 is 0xED7F0F, whose inverse is 0x1280F0 again, so a pen shows its
            // own colour there. Applying the same step twice gives back old, so a border pixel
            // painted twice, at a corner for instance, would fail here.
            const Colour expected = border ? ~(old ^ pen) & 0xFFFFFF : inside ? ~(old ^ brush) & 0xFFFFFF : old;
            EXPECT_EQ(bitmap.pixel(x, y), expected) << x << ", " << y;
        }
}

// Filling an area always replaces it: a not-xor mode left on the pen by the last
// rubber band does not turn the fill into an inversion.
TEST(CanvasMode, FillRectAlwaysCopies) {
    for (PenMode mode : {PenMode::pmCopy, PenMode::pmNotXor}) {
        Bitmap bitmap = noise(20, 20, 5);
        Canvas canvas(bitmap);
        canvas.pen().mode = mode;
        canvas.setBrush({colours::white, BrushStyle::bsSolid});
        canvas.fillRect({4, 4, 16, 12});
        for (int y = 4; y < 12; ++y)
            for (int x = 4; x < 16; ++x) EXPECT_EQ(bitmap.pixel(x, y), colours::white);
        // These are the neighbours just left of the first filled pixel and just right of the last
        // one, (15, 11), since the right edge is exclusive.
        EXPECT_NE(bitmap.pixel(3, 4), colours::white);
        EXPECT_NE(bitmap.pixel(16, 11), colours::white);
    }
}

// Both the plain fill and the inside of a figure must leave the picture alone; just the outline of
// the ellipse may be painted.
TEST(CanvasMode, ClearBrushFillsNothing) {
    const Bitmap background = noise(20, 20, 6);
    Bitmap bitmap = background;
    Canvas canvas(bitmap);
    canvas.setBrush({brushColour, BrushStyle::bsClear});
    canvas.fillRect({0, 0, 20, 20});
    canvas.pen().width = 1;
    canvas.ellipse(2, 2, 18, 18);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_NE(bitmap.pixel(x, y), brushColour);
    // The loop above would miss an interior filled with some other colour, so the centre of the
    // ellipse is compared with the background too.
    EXPECT_EQ(bitmap.pixel(10, 10), background.pixel(10, 10));
}

}  // namespace
}  // namespace doodle
