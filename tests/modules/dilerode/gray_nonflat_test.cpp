// Nonflat grayscale methods: heights paired with offsets, limiting and rounding, NaN and
// infinite heights, refused classes and connectivities, and the reference on random data.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dilerode_call.h"
#include "reference.h"

namespace {

using dilerode_test::run;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

// Reads the first output as a vector of T. The output is touched here, so callers first make sure
// the call succeeded.
template <typename T>
std::vector<T> result(const pak::CallResult& r) {
    return pak::values<T>(r.output(0));
}

// Runs one method on an image, a mask and heights of the mask's size, and returns the output
// values. A failed call gives a nonfatal failure and an empty vector, so the caller's comparison
// with nonempty expected values fails as well instead of reading an output that is not there.
template <typename T>
std::vector<T> nonflat(const char* method, const std::vector<T>& image, const pak::Dims& size,
                       const std::vector<double>& mask, const std::vector<double>& heights, const pak::Dims& maskSize) {
    pak::ArrayPtr in = pak::makeArray<T>(size, image);
    pak::ArrayPtr nh = pak::makeArray<double>(maskSize, mask);
    pak::ArrayPtr h = pak::makeArray<double>(maskSize, heights);
    pak::CallResult r = run(method, in.get(), nh.get(), h.get());
    EXPECT_TRUE(succeeded(r));
    return r.ok ? result<T>(r) : std::vector<T>{};
}

// The middle height 7 belongs to a zero mask element. If it were used, the last dilated pixel
// would be 30 + 7 = 37 instead of 29, and the first eroded one 10 - 7 = 3 instead of 11.
TEST(DilerodeGrayNonflat, HeightsAtZeroMaskElementsAreNeverUsed) {
    const std::vector<double> mask{1, 0, 1}, heights{5, 7, 9};
    // Dilation pairs the first height with the right neighbor and the last with the left one: 20 +
    // 5 = 25, max(30 + 5, 10 + 9) = 35, 20 + 9 = 29. Neighbors outside the image add nothing.
    EXPECT_EQ(nonflat<double>("dilate_gray_nonflat", {10, 20, 30}, {1, 3}, mask, heights, {1, 3}),
              (std::vector<double>{25, 35, 29}));
    // Erosion pairs them the other way round, the first height with the left neighbor: 20 - 9 =
    // 11, min(10 - 5, 30 - 9) = 5, 20 - 5 = 15.
    EXPECT_EQ(nonflat<double>("erode_gray_nonflat", {10, 20, 30}, {1, 3}, mask, heights, {1, 3}),
              (std::vector<double>{11, 5, 15}));
}

TEST(DilerodeGrayNonflat, IntegerResultsAreLimitedAndRoundedHalfUp) {
    const std::vector<double> one{1};
    EXPECT_EQ(nonflat<uint8_t>("dilate_gray_nonflat", {250}, {1, 1}, one, {10}, {1, 1}), std::vector<uint8_t>{255});
    EXPECT_EQ(nonflat<uint8_t>("erode_gray_nonflat", {5}, {1, 1}, one, {10}, {1, 1}), std::vector<uint8_t>{0});
    // Half up means toward plus infinity, also below zero: 0 - 2.5 = -2.5 gives -2, while 5 - 2.5
    // = 2.5 gives 3.
    EXPECT_EQ(nonflat<int16_t>("erode_gray_nonflat", {0, 5}, {1, 2}, one, {2.5}, {1, 1}),
              (std::vector<int16_t>{-2, 3}));
    // -128.5 is below the range and ends at -128, 126.5 rounds up to 127, and -0.5 rounds up to 0.
    EXPECT_EQ(nonflat<int8_t>("dilate_gray_nonflat", {-128, 127, 0}, {1, 3}, one, {-0.5}, {1, 1}),
              (std::vector<int8_t>{-128, 127, 0}));
    // 4294967300.25 is limited to the largest uint32 value, and 17.25 rounds down to 17.
    EXPECT_EQ(nonflat<uint32_t>("dilate_gray_nonflat", {4294967290u, 7}, {1, 2}, one, {10.25}, {1, 1}),
              (std::vector<uint32_t>{4294967295u, 17}));
    // -2147483648.5 is limited to the smallest int32 value, and -1.5 rounds up to -1.
    EXPECT_EQ(nonflat<int32_t>("erode_gray_nonflat", {-2147483647, 0}, {1, 2}, one, {1.5}, {1, 1}),
              (std::vector<int32_t>{-2147483648, -1}));
}

TEST(DilerodeGrayNonflat, SingleSumsBeyondItsRangeBecomeInfinite) {
    // 3e38 + 1e38 = 4e38 is more than the largest finite float, about 3.4e38, but an ordinary
    // number in double.
    const auto got = nonflat<float>("dilate_gray_nonflat", {3e38f, 1}, {1, 2}, {1}, {1e38}, {1, 1});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::numeric_limits<float>::infinity());
    EXPECT_EQ(got[1], static_cast<float>(1 + 1e38));
}

TEST(DilerodeGrayNonflat, NaNHeightsContributeNothingAndInfiniteOnesDominate) {
    // The infinite height sits last, so it meets the left neighbor in a dilation and the right one
    // in an erosion. The one pixel without that neighbor keeps its own value, through the middle
    // height 0.
    const std::vector<double> mask{1, 1, 1}, heights{NaN, 0, Inf};
    EXPECT_EQ(nonflat<double>("dilate_gray_nonflat", {1, 2, 3, 4}, {1, 4}, mask, heights, {1, 3}),
              (std::vector<double>{1, Inf, Inf, Inf}));
    EXPECT_EQ(nonflat<uint8_t>("dilate_gray_nonflat", {1, 2, 3, 4}, {1, 4}, mask, heights, {1, 3}),
              (std::vector<uint8_t>{1, 255, 255, 255}));
    // Subtracting the infinite height gives minus infinity, which int16 limits to -32768. The last
    // pixel has no right neighbor and stays 4 - 0 = 4.
    EXPECT_EQ(nonflat<int16_t>("erode_gray_nonflat", {1, 2, 3, 4}, {1, 4}, mask, heights, {1, 3}),
              (std::vector<int16_t>{-32768, -32768, -32768, 4}));
}

TEST(DilerodeGrayNonflat, EmptyMaskGivesTheClassExtremes) {
    dilerode_test::forEachWalkerType([&]<typename T>() {
        SCOPED_TRACE(::testing::internal::GetTypeName<T>());
        // The heights are nonzero although no mask element is set, so a method that read them
        // would move the result away from the extreme. With no candidates, a maximum stays at its
        // lowest value and a minimum at its highest.
        const std::vector<double> none(4, 0.0), heights{1, 2, 3, 4};
        EXPECT_EQ(nonflat<T>("dilate_gray_nonflat", {1, 2, 3}, {3, 1}, none, heights, {2, 2}),
                  std::vector<T>(3, ref::lowestOf<T>()));
        EXPECT_EQ(nonflat<T>("erode_gray_nonflat", {1, 2, 3}, {3, 1}, none, heights, {2, 2}),
                  std::vector<T>(3, ref::highestOf<T>()));
    });
}

TEST(DilerodeGrayNonflat, ZeroHeightsGiveTheFlatResults) {
    std::mt19937 rng(4);
    dilerode_test::forEachWalkerType([&]<typename T>() {
        for (const pak::Dims& maskSize : dilerode_test::maskSizes()) {
            // 6 x 5 x 2 gives the 60 values drawn below. The third dimension lets masks act across
            // planes as well.
            const pak::Dims size{6, 5, 2};
            pak::ArrayPtr image = pak::makeArray<T>(size, dilerode_test::randomValues<T>(rng, 60));
            pak::ArrayPtr mask =
                pak::makeArray<double>(maskSize, dilerode_test::randomMask(rng, dilerode_test::countOf(maskSize)));
            for (const char* kind : {"dilate", "erode"}) {
                SCOPED_TRACE(::testing::Message() << ::testing::internal::GetTypeName<T>() << " " << kind);
                pak::CallResult flat = run(std::string(kind) + "_gray_flat", image.get(), mask.get());
                // No height array is handed to run here, unlike in the other tests. The same image
                // and mask go to both methods, so a difference can come only from the method.
                pak::CallResult zero = run(std::string(kind) + "_gray_nonflat", image.get(), mask.get());
                ASSERT_TRUE(succeeded(flat));
                ASSERT_TRUE(succeeded(zero));
                EXPECT_EQ(result<T>(zero), result<T>(flat));
            }
        }
    });
}

TEST(DilerodeGrayNonflat, RefusedClassesAndConnectivities) {
    pak::ArrayPtr square = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::ArrayPtr wide = pak::makeArray<int64_t>({2, 2});
    pak::ArrayPtr logical = pak::makeLogical({2, 2});
    // Double is an accepted class, so the refusals in the connectivity loop come from the domain
    // and not from the image.
    pak::ArrayPtr doubles = pak::makeArray<double>({4, 4});
    for (const char* method : {"dilate_gray_nonflat", "erode_gray_nonflat"}) {
        SCOPED_TRACE(method);
        for (const qlArray* image : {wide.get(), logical.get()})
            EXPECT_TRUE(failedWith(run(method, image, square.get()), "Images:dilerode:internalInvalidClass",
                                   "Internal problem: invalid input image class."));
        // These scalars pass the common input checks as connectivities; it is the nonflat methods
        // themselves that turn them down.
        for (double conn : {4, 6, 8, 18, 26}) {
            pak::ArrayPtr domain = pak::makeScalar(conn);
            EXPECT_TRUE(failedWith(run(method, doubles.get(), domain.get()), "Images:dilerode:nonflatNeedsMask",
                                   "Nonflat methods need a neighborhood mask, not a connectivity."));
        }
    }
    // The scalars 0 and 1 are masks: one height for at most one offset.
    pak::ArrayPtr unit = pak::makeScalar(1);
    // The single height 3 is added to each pixel at offset zero: 1 + 3 = 4 and 2 + 3 = 5.
    pak::ArrayPtr three = pak::makeScalar(3);
    pak::ArrayPtr image = pak::makeArray<double>({1, 2}, {1, 2});
    pak::CallResult r = run("dilate_gray_nonflat", image.get(), unit.get(), three.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(result<double>(r), (std::vector<double>{4, 5}));
}

// Heights on a quarter grid reach exact halves; a few are NaN or infinite.
std::vector<double> randomHeights(std::mt19937& rng, int64_t count) {
    // Divided by 4 this spans -300 to 300 in steps of 0.25, wide enough to push 8-bit results past
    // both ends of their range. Quarters are exact in binary, so a half such as 2 / 4 = 0.5 is a
    // true tie for the rounding.
    std::uniform_int_distribution<int> quarter(-1200, 1200);
    // Of 25 equally likely values, 0, 1 and 2 select a special height, so about one height in
    // eight is NaN or infinite.
    std::uniform_int_distribution<int> rare(0, 24);
    std::vector<double> h(static_cast<size_t>(count));
    for (double& x : h) {
        const int r = rare(rng);
        x = r == 0 ? NaN : r == 1 ? Inf : r == 2 ? -Inf : quarter(rng) / 4.0;
    }
    return h;
}

TEST(DilerodeGrayNonflat, MatchesReferenceOnRandomImagesMasksAndHeights) {
    std::mt19937 rng(606);
    dilerode_test::forEachWalkerType([&]<typename T>() {
        SCOPED_TRACE(::testing::internal::GetTypeName<T>());
        dilerode_test::forEachRandomCase(rng, [&](const dilerode_test::RandomCase& c) {
            // Image values and heights come from the generator that also drives the cases, so
            // adding or reordering a draw changes all later cases.
            const auto values = dilerode_test::randomValues<T>(rng, dilerode_test::countOf(c.size));
            const auto heights = randomHeights(rng, dilerode_test::countOf(c.maskSize));
            // The heights are added to the trace because a failure cannot be reproduced by hand
            // without them.
            SCOPED_TRACE(::testing::Message() << "heights " << ::testing::PrintToString(heights));
            pak::ArrayPtr image = pak::makeArray<T>(c.size, values);
            pak::ArrayPtr mask = pak::makeArray<double>(c.maskSize, c.mask);
            pak::ArrayPtr height = pak::makeArray<double>(c.maskSize, heights);
            pak::CallResult r =
                run(c.dilate ? "dilate_gray_nonflat" : "erode_gray_nonflat", image.get(), mask.get(), height.get());
            // A fatal failure leaves only the innermost lambda, so it ends this case and not the
            // whole loop.
            ASSERT_TRUE(succeeded(r));
            EXPECT_EQ(result<T>(r),
                      ref::nonflat(c.size, values, ref::maskElements(c.maskSize, c.mask), heights, c.dilate));
        });
    });
}

}  // namespace
