// Flip, rotate and invert against the plain pixel-by-pixel definitions, on odd and even sizes,
// single rows and columns, and rectangles reaching the picture's edges.
#include "Flip.h"
#include "Invert.h"
#include "Rotate.h"
#include "picture_pattern.h"

#include <gtest/gtest.h>

namespace {

using doodle::Bitmap;
using doodle::Rect;
using doodle::Rotation;
using picturetest::pattern;

// Checks the in-place flips and inversion, and the rotation that returns a new picture, against
// slow reference versions that set one pixel at a time. The flip and invert tests pass a copy of a
// pattern picture through apply and compare it with what expected builds for the same operation
// number, first over whole pictures, then over rectangles. The rotation tests use turnedOnce as
// their one reference and repeat it for the larger angles. Undoing an operation is checked against
// the untouched picture.
struct Size {
    int width, height;
};
const Size sizes[] = {{1, 1}, {1, 7}, {7, 1}, {2, 2}, {4, 6}, {5, 3}, {33, 65}, {70, 40}, {64, 64}};

// Rectangles within a 9 x 7 picture: all of it, inside, at each edge, and reaching past them.
const Rect rects[] = {{0, 0, 9, 7}, {2, 1, 6, 5},   {0, 0, 3, 7},   {6, 0, 9, 7}, {0, 5, 9, 7},
                      {3, 3, 4, 4}, {-4, -2, 5, 3}, {5, 4, 20, 20}, {0, 0, 0, 0}};

bool inside(const Rect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// What each operation makes of pixel (x, y) inside the clipped rectangle r.
Bitmap expected(const Bitmap& before, Rect r, int kind) {
    // Clipping comes first because the mirror line is that of the clipped rectangle. {-4, -2, 5,
    // 3} on the 9 x 7 picture becomes {0, 0, 5, 3}, so column 0 trades places with column 4.
    r = {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, before.width()),
         std::min(r.bottom, before.height())};
    // Reads go to before and writes to after; otherwise the second half of a mirrored row would
    // read pixels already replaced.
    Bitmap after = before;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            if (!inside(r, x, y)) continue;
            // The right edge is exclusive, hence the - 1: with left 2 and right 6, column 2 takes
            // column 5 and column 3 takes column 4.
            if (kind == 0) after.setPixel(x, y, before.pixel(r.left + r.right - 1 - x, y));
            if (kind == 1) after.setPixel(x, y, before.pixel(x, r.top + r.bottom - 1 - y));
            if (kind == 2) after.setPixel(x, y, before.pixel(x, y) ^ 0xFFFFFFu);
        }
    return after;
}

// The numbers must mean the same here as in expected, since the tests hand one kind to both.
void apply(Bitmap& picture, const Rect& r, int kind) {
    if (kind == 0) doodle::flipHorizontal(picture, r);
    if (kind == 1) doodle::flipVertical(picture, r);
    if (kind == 2) doodle::invertColours(picture, r);
}

TEST(FlipInvert, WholePicturesOfEverySizeAndTwiceIsIdentity) {
    for (int kind = 0; kind < 3; ++kind)
        for (const Size s : sizes) {
            const Bitmap before = pattern(s.width, s.height);
            Bitmap picture = before;
            const Rect all{0, 0, s.width, s.height};
            apply(picture, all, kind);
            EXPECT_EQ(picture, expected(before, all, kind))
                << "operation " << kind << " on " << s.width << "x" << s.height;
            // Runs on the changed picture: a mirror, or an XOR with a fixed mask, undoes itself
            // when repeated.
            apply(picture, all, kind);
            EXPECT_EQ(picture, before) << "operation " << kind << " twice on " << s.width << "x" << s.height;
        }
}

TEST(FlipInvert, OnlyTheRectangleChangesAlsoAtAndBeyondTheEdges) {
    const Bitmap before = pattern(9, 7);
    for (int kind = 0; kind < 3; ++kind)
        for (const Rect& r : rects) {
            Bitmap picture = before;
            apply(picture, r, kind);
            EXPECT_EQ(picture, expected(before, r, kind))
                << "operation " << kind << " on " << r.left << "," << r.top << "-" << r.right << "," << r.bottom;
        }
}

// Clockwise: the source's bottom-left pixel becomes the top-left one.
Bitmap turnedOnce(const Bitmap& b) {
    Bitmap turned(b.height(), b.width());
    // In a 5 x 3 source, pixel (0, 2) lands at (3 - 1 - 2, 0), the top-left corner, and (4, 0)
    // lands at (2, 4), the bottom-right one.
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) turned.setPixel(b.height() - 1 - y, x, b.pixel(x, y));
    return turned;
}

TEST(Rotate, QuarterTurnsAgreeWithThePixelDefinitionAndFourAreIdentity) {
    for (const Size s : sizes) {
        const Bitmap before = pattern(s.width, s.height);
        const Bitmap once = turnedOnce(before), twice = turnedOnce(once), thrice = turnedOnce(twice);
        const std::string name = picturetest::sizeName(before);
        EXPECT_EQ(doodle::rotated(before, Rotation::by90), once) << name;
        EXPECT_EQ(doodle::rotated(before, Rotation::by180), twice) << name;
        EXPECT_EQ(doodle::rotated(before, Rotation::by270), thrice) << name;
        Bitmap turned = before;
        // The sides swap at each turn: 5 x 3 goes to 3 x 5, 5 x 3, 3 x 5 and back to 5 x 3.
        for (int i = 0; i < 4; ++i) turned = doodle::rotated(turned, Rotation::by90);
        EXPECT_EQ(turned, before) << name;
        EXPECT_EQ(doodle::rotated(doodle::rotated(before, Rotation::by270), Rotation::by90), before) << name;
    }
}

TEST(Rotate, AQuarterTurnSwapsTheSides) {
    const Bitmap turned = doodle::rotated(pattern(5, 3), Rotation::by90);
    EXPECT_EQ(turned.width(), 3);
    EXPECT_EQ(turned.height(), 5);
    EXPECT_EQ(turned.pixel(0, 0), pattern(5, 3).pixel(0, 2));  // bottom-left to top-left
    EXPECT_EQ(turned.pixel(2, 0), pattern(5, 3).pixel(0, 0));  // top-left to top-right
}

}  // namespace
