// Smooth and nearest stretching: identity at 100 %, exact averages when halving, flat areas
// staying flat, and weights that never reach outside the source.
#include "Stretch.h"
#include "picture_pattern.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using doodle::Bitmap;
using doodle::StretchFilter;
using picturetest::pattern;

// Checks stretching against definitions worked out here: block averages in integers for halving,
// covered area in floating point for other shrinking, and the pixel under the centre for the
// nearest filter. Most tests stretch a pattern picture and compare it channel by channel through
// the channel helper. Below the pictures, the weight table of one axis is tested by itself, and
// the special halving routine has to match the general smooth one exactly.
struct Size {
    int width, height;
};

std::uint8_t channel(doodle::Colour c, int k) {
    return k == 0 ? doodle::redOf(c) : k == 1 ? doodle::greenOf(c) : doodle::blueOf(c);
}

TEST(Stretch, FullSizeIsTheSamePictureWithEitherFilter) {
    for (const Size s : {Size{1, 1}, Size{1, 9}, Size{9, 1}, Size{6, 4}, Size{7, 5}})
        for (StretchFilter filter : {StretchFilter::smooth, StretchFilter::nearest}) {
            const Bitmap before = pattern(s.width, s.height);
            EXPECT_EQ(doodle::stretched(before, s.width, s.height, filter), before) << picturetest::sizeName(before);
        }
}

TEST(Stretch, SmoothHalvingAveragesEachTwoByTwoBlockRoundingHalfUp) {
    for (const Size s : {Size{2, 2}, Size{8, 6}, Size{40, 2}, Size{2, 30}}) {
        const Bitmap before = pattern(s.width, s.height);
        const Bitmap half = doodle::stretched(before, s.width / 2, s.height / 2, StretchFilter::smooth);
        for (int y = 0; y < half.height(); ++y)
            for (int x = 0; x < half.width(); ++x)
                for (int k = 0; k < 3; ++k) {
                    // Starting at 2 makes the division by 4 round half up: values 0, 1, 0, 1 give
                    // 2 + 2 = 4 and so 1, where a plain sum would give 0.
                    int sum = 2;
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) sum += channel(before.pixel(2 * x + dx, 2 * y + dy), k);
                    ASSERT_EQ(channel(half.pixel(x, y), k), sum / 4)
                        << picturetest::sizeName(before) << " at " << x << "," << y;
                }
    }
}

// The smooth filter's definition in floating point: shrinking averages the covered area.
double areaAverage(const Bitmap& b, int outW, int outH, int x, int y, int k) {
    // How many source pixels one output pixel covers along each axis; 7 columns shrunk to 3 give
    // about 2.33.
    const double sx = double(b.width()) / outW, sy = double(b.height()) / outH;
    double sum = 0;
    for (int j = 0; j < b.height(); ++j)
        for (int i = 0; i < b.width(); ++i) {
            // Length of the overlap between source column i and the span of output column x, with
            // 0 when they do not touch. For 7 to 3, output 1 spans 2.33 to 4.67 and takes 0.67 of
            // column 2, all of column 3 and 0.67 of column 4.
            const double ox = std::max(0.0, std::min(i + 1.0, (x + 1) * sx) - std::max(double(i), x * sx));
            const double oy = std::max(0.0, std::min(j + 1.0, (y + 1) * sy) - std::max(double(j), y * sy));
            sum += ox * oy * channel(b.pixel(i, j), k);
        }
    // The overlaps add up to the covered area, so dividing by it turns the sum into an average.
    return sum / (sx * sy);
}

TEST(Stretch, SmoothShrinkingIsTheAreaAverageWithinOneLevel) {
    const Bitmap before = pattern(7, 5);
    // The tolerance of one level leaves room for integer rounding in the routine, which the
    // floating-point reference does not have.
    for (const Size out : {Size{3, 2}, Size{5, 4}, Size{1, 1}, Size{6, 1}, Size{1, 3}}) {
        const Bitmap small = doodle::stretched(before, out.width, out.height, StretchFilter::smooth);
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(channel(small.pixel(x, y), k), areaAverage(before, out.width, out.height, x, y, k), 1.0)
                        << out.width << "x" << out.height << " at " << x << "," << y;
    }
}

TEST(Stretch, AFlatPictureStaysFlatAtAnySize) {
    const Bitmap flat(9, 5, doodle::rgb(200, 13, 77));
    // The sizes mix directions: 2 x 5 shrinks only the width, 9 x 11 grows only the height.
    // Weights adding up to slightly less than one would show here as a darker colour.
    for (const Size out : {Size{4, 3}, Size{23, 17}, Size{1, 1}, Size{9, 11}, Size{2, 5}}) {
        EXPECT_EQ(doodle::stretched(flat, out.width, out.height, StretchFilter::smooth),
                  Bitmap(out.width, out.height, doodle::rgb(200, 13, 77)));
        EXPECT_EQ(doodle::stretched(flat, out.width, out.height, StretchFilter::nearest),
                  Bitmap(out.width, out.height, doodle::rgb(200, 13, 77)));
    }
}

TEST(Stretch, NearestTakesThePixelUnderEachCentre) {
    const Bitmap before = pattern(5, 3);
    for (const Size out : {Size{10, 6}, Size{2, 1}, Size{13, 4}, Size{1, 7}}) {
        const Bitmap result = doodle::stretched(before, out.width, out.height, StretchFilter::nearest);
        // The centre of output x lies at (x + 0.5) * 5 / width in the source; doubling both parts
        // keeps it in integers. For width 2 the columns taken are 5 / 4 = 1 and 15 / 4 = 3.
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                ASSERT_EQ(result.pixel(x, y),
                          before.pixel((2 * x + 1) * 5 / (2 * out.width), (2 * y + 1) * 3 / (2 * out.height)))
                    << out.width << "x" << out.height << " at " << x << "," << y;
    }
}

TEST(Stretch, SmoothGrowingLiesBetweenNeighbours) {
    const Bitmap before = pattern(1, 4);  // one column: red 0, green rising by one a row
    const Bitmap grown = doodle::stretched(before, 3, 8, StretchFilter::smooth);
    for (int y = 0; y < 8; ++y) {
        // With a single source column there is nothing to blend sideways, so the outer columns
        // must agree.
        EXPECT_EQ(grown.pixel(0, y), grown.pixel(2, y));
        // Green equals the source row, so the two nearest row numbers are also the bounds. Row 3
        // of 8 has its centre between source rows 1 and 2, giving 1 and 2; the clamps keep the
        // first and last rows at 0 and 3.
        const int lower = std::max(0, (y - 1) / 2), upper = std::min(3, (y + 1) / 2);
        EXPECT_GE(doodle::greenOf(grown.pixel(1, y)), lower) << y;
        EXPECT_LE(doodle::greenOf(grown.pixel(1, y)), upper) << y;
    }
    EXPECT_EQ(doodle::greenOf(grown.pixel(0, 0)), 0);
    EXPECT_EQ(doodle::greenOf(grown.pixel(0, 7)), 3);
}

TEST(Stretch, WeightsSumToOneAndStayInsideTheSource) {
    // Here a Size is not a picture: width is the source length and height the output length of one
    // axis.
    for (const Size axis : {Size{1, 1}, Size{1, 5}, Size{5, 1}, Size{2, 1}, Size{3, 2}, Size{7, 3}, Size{100, 3},
                            Size{8000, 4000}, Size{3, 7}, Size{2, 1000}}) {
        const doodle::AxisWeights w = doodle::smoothWeights(axis.width, axis.height);
        ASSERT_EQ(w.first.size(), std::size_t(axis.height));
        for (std::size_t i = 0; i < w.first.size(); ++i) {
            std::uint32_t sum = 0;
            // The weights lie in one flat array, perOutput of them for each output in turn.
            for (int k = 0; k < w.perOutput; ++k) sum += w.weights[i * std::size_t(w.perOutput) + std::size_t(k)];
            EXPECT_EQ(sum, doodle::WEIGHT_ONE) << axis.width << " to " << axis.height << " output " << i;
            EXPECT_GE(w.first[i], 0);
            // The whole run of perOutput entries must fit in the source, even where a weight is
            // zero. For a source of length 1 this leaves room for just one weight.
            EXPECT_LE(w.first[i] + w.perOutput, axis.width) << axis.width << " to " << axis.height << " output " << i;
        }
    }
}

}  // namespace

namespace {

TEST(Stretch, TheHalvingPathGivesTheGeneralRoutinesPixels) {
    for (const Size s : {Size{2, 2}, Size{8, 6}, Size{40, 2}, Size{2, 30}, Size{130, 66}, Size{300, 4}, Size{256, 2}}) {
        Bitmap noisy(s.width, s.height);
        // The seed comes from the size, so a failing picture is the same on each run. The unsigned
        // arithmetic wraps, and the top byte is used because the low bits of such a generator
        // repeat quickly.
        std::uint32_t state = 7u * std::uint32_t(s.width) + std::uint32_t(s.height);
        for (int y = 0; y < s.height; ++y)
            for (int i = 0; i < s.width * 3; ++i)
                noisy.row(y)[i] = std::uint8_t((state = state * 1664525u + 1013904223u) >> 24);
        // Equality is exact, with no tolerance: a picture must not change with the path chosen for
        // it. The sizes are even in both directions, so the halves are whole.
        EXPECT_EQ(doodle::halved(noisy), doodle::smoothStretch(noisy, s.width / 2, s.height / 2))
            << picturetest::sizeName(noisy);
    }
}

}  // namespace
