// axiswarp on small cases whose results are worked out by hand: taps and weights, the bounds
// of each pad method, NaN coordinates, fill values, conversion to the integer classes, empty
// results, kernel descriptions that fall back to nearest neighbour, and the units themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kernel.h"
#include "module_test.h"
#include "stencil.h"
#include "unit_error.h"
#include "warp_call.h"

namespace {

using namespace warptest;
using pak::ArrayPtr;

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();

ArrayPtr ramp(int32_t n) {
    std::vector<double> v;
    for (int32_t i = 0; i < n; ++i) v.push_back(10 * (i + 1));  // 10, 20, ...
    return pak::makeArray<double>({1, n}, v);
}

// A 1-D warp of 10, 20, ... at the given 0-based coordinates.
std::vector<double> warpRamp(int32_t n, const std::vector<double>& x, ArrayPtr K, const std::string& pad,
                             double fill = -1) {
    std::vector<double> coords;
    for (double c : x) coords.push_back(c + 1);
    const pak::CallResult r = rowWarp(ramp(n), coords, std::move(K), pad, pak::makeScalar(fill)).call();
    EXPECT_TRUE(succeeded(r));
    return r.ok ? pak::values<double>(r.output()) : std::vector<double>{};
}

TEST(AxiswarpCases, TriangleKernelTapsAndWeights) {
    // x = 3.0: taps 2 and 3 at distances 1 and 0, so exactly element 3; x = 2.25: 0.75 and 0.25.
    EXPECT_EQ(warpRamp(5, {3.0, 2.25}, kernel(1, {1, 0}), "fill"), (std::vector<double>{40, 0.75 * 30 + 0.25 * 40}));
}

TEST(AxiswarpCases, NearestNeighbourAtHalvesUnderEachPadMethod) {
    struct Case {
        const char* pad;
        std::vector<double> expected;  // at x = 2.5 and x = -0.5, n = 4
    } cases[] = {
        {"fill", {40, -1}},     {"replicate", {40, 10}}, {"bound", {40, 10}},
        {"circular", {40, 40}}, {"symmetric", {40, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pad);
        EXPECT_EQ(warpRamp(4, {2.5, -0.5}, emptyDouble(), c.pad), c.expected);
    }
}

TEST(AxiswarpCases, InRangeBands) {
    // "bound", nearest, n = 5: inside from -0.5 up to (not including) 4.5.
    EXPECT_EQ(warpRamp(5, {-0.5, 4.49, 4.5, -0.51}, emptyDouble(), "bound"), (std::vector<double>{10, 50, -1, -1}));
    // "fill" with half-width 2, n = 5: -2 is inside (its taps -4 to -1 all give the fill value,
    // weights 0, 0.5, 1, 0.5), -1.5 takes sample 0 with weight 0.25, and 6 is outside.
    EXPECT_EQ(warpRamp(5, {-2, -1.5, 6}, kernel(2, {1, 0.5, 0}), "fill"), (std::vector<double>{-2, 0.75, -1}));
}

TEST(AxiswarpCases, NaNCoordinates) {
    // A 2-D warp of a 2 x 2 image: the first coordinate NaN gives the fill value under every
    // method; a later one NaN likewise (never an integer conversion of NaN).
    const char* pads[] = {"fill", "bound", "replicate", "circular", "symmetric"};
    for (const char* pad : pads) {
        SCOPED_TRACE(pad);
        WarpArgs w{pak::makeArray<double>({2, 2}, {1, 2, 3, 4}),
                   pak::makeArray<double>({3, 2}, {NaN, 1, 2, 1, NaN, 2}),
                   row({1, 2}),
                   row({1}),
                   row({2, 2}),
                   row({3}),
                   pak::makeScalar(-7),
                   resampler(kernel(1, {1, 0}), pad)};
        const pak::CallResult r = w.call();
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{-7, -7, 4}));
    }
}

TEST(AxiswarpCases, UnplaceableCoordinatesTakeTheFillValue) {
    for (const char* pad : {"replicate", "circular", "symmetric"}) {
        SCOPED_TRACE(pad);
        EXPECT_EQ(warpRamp(4, {Inf, -Inf, 1e300, 1.0}, kernel(1, {1, 0}), pad), (std::vector<double>{-1, -1, -1, 20}));
        EXPECT_EQ(warpRamp(4, {-Inf, 1e300}, emptyDouble(), pad), (std::vector<double>{-1, -1}));
    }
    // Far but placeable: replicate gives the edge sample.
    EXPECT_EQ(warpRamp(4, {3e9 + 0.25}, kernel(1, {1, 0}), "replicate"), (std::vector<double>{40}));
    EXPECT_EQ(warpRamp(4, {-3e9}, emptyDouble(), "circular"), (std::vector<double>{10}));
}

TEST(AxiswarpCases, KernelDescriptionsThatFallBackToNearestNeighbour) {
    std::vector<ArrayPtr> nonDouble;
    nonDouble.push_back(pak::makeScalar(1));
    nonDouble.push_back(pak::makeArray<float>({1, 2}, {1, 0}));
    std::vector<ArrayPtr> sparse;
    sparse.push_back(pak::makeScalar(1));
    sparse.push_back(pak::makeSparse(1, 2));
    std::vector<ArrayPtr> missing(2);
    missing[1] = row({1, 0});
    ArrayPtr cases[] = {kernel(0, {1, 0}),         kernel(-1, {1, 0}),        kernel(1, {1}),
                        kernel(NaN, {1, 0}),       kernel(Inf, {1, 0}),       cellOf(std::move(nonDouble)),
                        cellOf(std::move(sparse)), cellOf(std::move(missing))};
    for (ArrayPtr& K : cases)
        EXPECT_EQ(warpRamp(4, {1.25, 1.5}, std::move(K), "replicate"), (std::vector<double>{20, 30}));
}

TEST(AxiswarpCases, PerDimensionKernels) {
    // A 2 x 2 image, first dimension bilinear, second nearest: at (0.5, 0.6) rows 0 and 1 of column 1.
    std::vector<ArrayPtr> perDim;
    perDim.push_back(kernel(1, {1, 0}));
    perDim.push_back(emptyDouble());
    WarpArgs w{pak::makeArray<double>({2, 2}, {1, 2, 3, 4}),
               pak::makeArray<double>({1, 2}, {1.5, 1.6}),
               row({1, 2}),
               row({1}),
               row({2, 2}),
               row({1}),
               emptyDouble(),
               resampler(cellOf(std::move(perDim)), "fill")};
    const pak::CallResult r = w.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{3.5}));
}

TEST(AxiswarpCases, IntegerConversion) {
    // Every location lies outside A, so B holds the fill value converted to A's class.
    struct Case {
        qlClassID classId;
        double fill;
        double expected;
    } cases[] = {
        {qlUINT8_CLASS, 255.6, 255},
        {qlUINT8_CLASS, -0.4, 0},
        {qlUINT8_CLASS, 2.5, 3},
        {qlUINT8_CLASS, NaN, 0},
        {qlUINT8_CLASS, 300, 255},
        {qlINT8_CLASS, -2.5, -3},
        {qlINT8_CLASS, -0.4, 0},
        {qlINT8_CLASS, 127.7, 127},
        {qlINT8_CLASS, -128.2, -128},
        {qlUINT32_CLASS, 4294967294.5, 4294967295.0},
        {qlINT32_CLASS, -2147483648.6, -2147483648.0},
        {qlLOGICAL_CLASS, 200.5, 201},
        {qlINT16_CLASS, -3.5, -4},
        {qlUINT16_CLASS, 65535.5, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << " " << c.fill);
        const pak::CallResult r =
            rowWarp(pak::makeNumeric(c.classId, {1, 2}), {9}, emptyDouble(), "fill", pak::makeScalar(c.fill)).call();
        ASSERT_TRUE(succeeded(r));
        ASSERT_EQ(qlGetClassID(r.output()), c.classId);
        const qlArray* B = r.output();
        EXPECT_EQ(pak::valuesAsDouble(B)[0], c.expected);
    }
}

TEST(AxiswarpCases, FillValuesComplexAndPerSlice) {
    // A real 1 x 2 x 2 source (transform dimension 2), every location outside: B real, F's
    // imaginary part unread; then a complex source with a real F: imaginary fill 0.
    WarpArgs w{pak::makeArray<double>({1, 2, 2}),
               pak::makeArray<double>({2, 1}, {9, 1}),
               row({2}),
               row({2}),
               row({1, 2, 2}),
               row({1, 2, 2}),
               pak::makeComplex<double>({1, 2}, {5, 6}, {7, 8}),
               resampler(emptyDouble(), "fill")};
    pak::CallResult r = w.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_FALSE(qlIsComplex(r.output()));
    // F is 1 x 2 along B's other dimensions (1, 2): slice k takes F(k).
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{5, 0, 6, 0}));

    w.A = pak::makeComplex<double>({1, 2, 2}, {1, 2, 3, 4}, {-1, -2, -3, -4});
    w.F = pak::makeArray<double>({1, 2}, {5, 6});
    r = w.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{5, 1, 6, 3}));
    EXPECT_EQ(pak::imagValues<double>(r.output()), (std::vector<double>{0, -1, 0, -3}));
}

TEST(AxiswarpCases, EmptyResultsAndMoreOtherDimensionsInB) {
    // A 0 in SIZE_B's transform dimension: an empty B, M empty too.
    WarpArgs empty{ramp(3),       pak::makeArray<double>({0, 1}),  row({2}), row({2}), row({1, 3}), row({1, 0}),
                   emptyDouble(), resampler(emptyDouble(), "fill")};
    pak::CallResult r = empty.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::dimsOf(r.output()), (pak::Dims{1, 0}));
    // B has a third dimension A lacks: A repeats along it.
    WarpArgs repeat{
        ramp(3),       pak::makeArray<double>({2, 1}, {3, 1}), row({2}), row({2}), row({1, 3}), row({1, 2, 2}),
        emptyDouble(), resampler(emptyDouble(), "fill")};
    r = repeat.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{30, 10, 30, 10}));
    // SIZE_A with trailing 1s for a 1 x 3 A: other dimensions of size 1; those B lacks are
    // taken at index 0, one B has of another size is refused.
    repeat.sizeA = row({1, 3, 1, 1});
    EXPECT_TRUE(failedWithId(repeat.call(), "Images:axiswarp:otherSizeMismatch"));
    repeat.sizeB = row({1, 2});
    r = repeat.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{30, 10}));
}

TEST(AxiswarpCases, ATransformDimensionOfSizeZero) {
    // SIZE_A [0 3] with AXES_A [1]: no source point is in range, so every location takes its fill.
    for (const char* pad : {"fill", "bound", "replicate", "symmetric"}) {
        SCOPED_TRACE(pad);
        WarpArgs w{pak::makeArray<double>({0, 3}),
                   pak::makeArray<double>({2, 1}, {1, 1}),
                   row({1}),
                   row({1}),
                   row({0, 3}),
                   row({2, 3}),
                   pak::makeScalar(4),
                   resampler(kernel(1, {1, 0}), pad)};
        const pak::CallResult r = w.call();
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(pak::values<double>(r.output()), std::vector<double>(6, 4));
    }
}

TEST(AxiswarpCases, NoTransformDimensionInA) {
    // AXES_A empty: every location of B takes A's element of its slice, M holds no coordinate.
    WarpArgs w{pak::makeArray<double>({3, 1}, {1, 2, 3}),
               pak::makeArray<double>({2, 0}),
               row({}),
               row({1}),
               row({3}),
               row({2, 3}),
               emptyDouble(),
               resampler(emptyDouble(), "fill")};
    const pak::CallResult r = w.call();
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(pak::values<double>(r.output()), (std::vector<double>{1, 1, 2, 2, 3, 3}));
}

TEST(AxiswarpUnits, PadIndexTable) {
    const int64_t js[] = {-1, -2, 4, 5, 8};
    const struct {
        axiswarp::PadMethod method;
        int32_t expected[5];
    } cases[] = {
        {axiswarp::PAD_CIRCULAR, {3, 2, 0, 1, 0}},  {axiswarp::PAD_SYMMETRIC, {0, 1, 3, 2, 0}},
        {axiswarp::PAD_REPLICATE, {0, 0, 3, 3, 3}}, {axiswarp::PAD_BOUND, {0, 0, 3, 3, 3}},
        {axiswarp::PAD_FILL, {-1, -1, -1, -1, -1}},
    };
    for (const auto& c : cases)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(axiswarp::padIndex(js[i], 4, c.method), c.expected[i]) << c.method << " " << js[i];
    EXPECT_EQ(axiswarp::padIndex(0, 0, axiswarp::PAD_REPLICATE), -1);
}

TEST(AxiswarpUnits, KernelTapCounts) {
    const struct {
        double halfWidth;
        int32_t taps;
    } cases[] = {{1, 2}, {2, 4}, {1.2, 3}, {0.4, 1}};
    for (const auto& c : cases) {
        ArrayPtr k = kernel(c.halfWidth, {1, 0.5, 0});
        const std::optional<axiswarp::Kernel> made = axiswarp::makeKernel(k.get());
        ASSERT_TRUE(made.has_value());
        EXPECT_EQ(made->numTaps, c.taps);
        EXPECT_EQ(made->numSamples, 3);
        EXPECT_EQ(made->scale, 2 / c.halfWidth);
    }
    ArrayPtr infinite = kernel(Inf, {1, 0});
    EXPECT_TRUE(axiswarp::isKernelSpec(infinite.get()));
    EXPECT_FALSE(axiswarp::makeKernel(infinite.get()).has_value());
    EXPECT_FALSE(axiswarp::makeKernel(nullptr).has_value());
}

}  // namespace
