// Skewing: rows or columns shifted by the angle's tangent, the uncovered corners white.
#include "Skew.h"
#include "picture_pattern.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using doodle::Bitmap;
using doodle::SkewAngles;
using picturetest::pattern;

constexpr doodle::Colour white = doodle::colours::white;

TEST(Skew, NoAngleIsTheSamePicture) {
    for (const Bitmap& b : {pattern(1, 1), pattern(1, 6), pattern(6, 1), pattern(5, 4)})
        EXPECT_EQ(doodle::skewed(b, {0, 0}), b);
}

// Where pixel (x, y) of the source goes, for 45 degrees (one pixel a line).
struct Case {
    SkewAngles angles;
    int width, height;  // of the result, for a 3 x 2 source
    int (*toX)(int x, int y);
    int (*toY)(int x, int y);
};

const Case cases[] = {
    {{45, 0}, 4, 2, [](int x, int y) { return x + 1 - y; }, [](int, int y) { return y; }},  // top to the right
    {{-45, 0}, 4, 2, [](int x, int y) { return x + y; }, [](int, int y) { return y; }},
    {{0, 45}, 3, 4, [](int x, int) { return x; }, [](int x, int y) { return y + 2 - x; }},  // right side up
    {{0, -45}, 3, 4, [](int x, int) { return x; }, [](int x, int y) { return y + x; }},
    {{45, 45}, 4, 5, [](int x, int y) { return x + 1 - y; }, [](int x, int y) { return y + 3 - (x + 1 - y); }},
};

TEST(Skew, FortyFiveDegreesShiftsOnePixelALine) {
    const Bitmap source = pattern(3, 2);
    for (const Case& c : cases) {
        const Bitmap result = doodle::skewed(source, c.angles);
        ASSERT_EQ(result.width(), c.width) << c.angles.horizontal << "," << c.angles.vertical;
        ASSERT_EQ(result.height(), c.height);
        Bitmap expected(c.width, c.height, white);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) expected.setPixel(c.toX(x, y), c.toY(x, y), source.pixel(x, y));
        EXPECT_EQ(result, expected) << c.angles.horizontal << "," << c.angles.vertical;
    }
}

TEST(Skew, TheSizeIsKnownBeforehandAlsoForSteepAngles) {
    for (const SkewAngles a :
         {SkewAngles{30, 0}, SkewAngles{0, -60}, SkewAngles{10, 20}, SkewAngles{-89, 0}, SkewAngles{89, 89}}) {
        const Bitmap b = pattern(17, 9);
        const doodle::SkewedSize size = doodle::skewedSize(b.width(), b.height(), a);
        if (size.width * size.height > 1000000) continue;
        const Bitmap result = doodle::skewed(b, a);
        EXPECT_EQ(result.width(), size.width) << a.horizontal << "," << a.vertical;
        EXPECT_EQ(result.height(), size.height) << a.horizontal << "," << a.vertical;
    }
    // 89 degrees on a large picture: far beyond any picture, told without making it.
    const doodle::SkewedSize huge = doodle::skewedSize(30000, 30000, {89, 89});
    EXPECT_GT(huge.width, 1000000);
    EXPECT_GT(huge.height, 1000000);
    EXPECT_THROW(doodle::checkedPictureSize(huge.width, huge.height), std::invalid_argument);
}

}  // namespace
