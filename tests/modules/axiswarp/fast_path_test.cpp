// The fast route for two transform dimensions gives the general routine's results bit for bit:
// every class, nearest neighbour, two and four taps, each pad method, several slices with their
// own fill values, points inside, at the edges, outside, beyond one reflection and NaN.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "axis_warp.h"
#include "class_conversion.h"
#include "cpu_dispatch.h"
#include "lanes.h"
#include "warp_call.h"

namespace {

using namespace warptest;
using pak::ArrayPtr;

// One combination of kernel and pad method; kernelArray turns the kernel name into the K argument,
// while the pad string reaches the module unchanged.
struct Setting {
    const char* kernel;  // "nearest", "triangle", "cubic" (1001 samples), "coarse" (4 samples)
    const char* pad;
};

// Builds K for a setting. "nearest" is the empty array, "triangle" has half width 1, and the other
// names get samples of a cubic with half width 2, hence four taps. A name that is not "cubic"
// falls through to 4 samples, so a misspelt one does not fail here.
ArrayPtr kernelArray(const std::string& name) {
    if (name == "nearest") return emptyDouble();
    if (name == "triangle") return kernel(1, {1, 0});
    std::vector<double> samples;
    const int count = name == "cubic" ? 1001 : 4;
    for (int k = 0; k < count; ++k) {
        // Samples run evenly from x = 0 to x = 2, both ends included. With 4 samples x is 0, 2/3,
        // 4/3 and 2, which gives about 1, 0.333, -0.074 and 0, so the table is far too coarse to
        // hide a difference in how the two routes interpolate it.
        const double x = 2.0 * k / (count - 1), a = -0.5;
        samples.push_back(x <= 1 ? (a + 2) * x * x * x - (a + 3) * x * x + 1
                                 : a * x * x * x - 5 * a * x * x + 8 * a * x - 4 * a);
    }
    return kernel(2, samples);
}

// Fills by storage type, not by class: a logical array goes through the one-byte branch and so
// holds values from 0 to 255, not just 0 and 1.
template <typename T>
void fillRandom(qlArray* a, std::mt19937& rng) {
    auto* p = static_cast<T*>(qlGetData(a));
    std::uniform_int_distribution<int> byte(0, 255);
    for (int32_t i = 0; i < qlGetNumberOfElements(a); ++i) {
        if constexpr (std::is_floating_point_v<T>)
            p[i] = static_cast<T>(std::uniform_real_distribution<double>(-50, 50)(rng));
        else if constexpr (sizeof(T) == 1) p[i] = static_cast<T>(byte(rng));
        else
            p[i] = static_cast<T>(std::uniform_int_distribution<int64_t>(std::numeric_limits<T>::min(),
                                                                         std::numeric_limits<T>::max())(rng));
    }
}

// Coordinates (1-based) of all kinds: inside, at halves, near and beyond the edges, far, NaN.
// With `inside`, only points whose taps all lie in A, so that whole blocks take the interior sums.
double coordinate(std::mt19937& rng, int32_t n, bool inside = false) {
    // For n = 9 this gives 3 up to 7. For n = 4 the factor is -1, so values run from 3 down
    // towards 2, and between those two the four taps are exactly 1 to 4.
    if (inside) return 3 + (n - 5) * std::uniform_real_distribution<double>(0, 1)(rng);
    // Kinds 4 to 9 share the default branch, so about six points in ten lie between -1 and n + 1,
    // in A or just past its edges.
    const int kind = std::uniform_int_distribution<int>(0, 9)(rng);
    std::uniform_real_distribution<double> u(0, 1);
    switch (kind) {
        case 0: return std::nan("");
        // For n = 4 this yields -1.5, -0.5 and so on up to 5.5: ties for nearest neighbour, on
        // both sides of A as well as in it.
        case 1: return std::floor(u(rng) * (n + 4)) - 1.5;  // halves
        case 2: return -3 * n * u(rng);                     // beyond one reflection
        case 3: return (n + 1) + 2 * n * u(rng);            // beyond the far edge
        default: return -1 + (n + 2) * u(rng);
    }
}

// Runs one random problem through both routines of the same AxisWarp object and compares the raw
// output. T must be the storage type of classId, because the data is filled and read through T
// pointers.
template <typename T>
void expectSameAsGeneral(qlClassID classId, const Setting& setting, std::mt19937& rng, bool inside = false) {
    // Sizes start at 4 so that four taps can fit along either dimension, which the inside points
    // rely on.
    const int32_t rows = std::uniform_int_distribution<int>(4, 9)(rng),
                  cols = std::uniform_int_distribution<int>(4, 9)(rng);
    const int32_t planes = std::uniform_int_distribution<int>(1, 3)(rng);
    // Neither 13 rows nor the 39 points in all divide by 2, so a loop that takes points in blocks
    // of a power of two is left with a remainder to handle.
    const int32_t outRows = 13, outCols = 3;
    ArrayPtr A = pak::makeNumeric(classId, {rows, cols, planes});
    fillRandom<T>(A.get(), rng);
    std::vector<double> m;
    // M is column-major with the transform dimension last: all 39 row coordinates come first, then
    // all 39 column coordinates. Each half is drawn for the size of its own dimension.
    for (int32_t q = 0; q < outRows * outCols; ++q) m.push_back(coordinate(rng, rows, inside));
    for (int32_t q = 0; q < outRows * outCols; ++q) m.push_back(coordinate(rng, cols, inside));
    ArrayPtr M = pak::makeArray<double>({outRows, outCols, 2}, m);
    std::vector<double> fill;
    for (int32_t k = 0; k < planes; ++k)
        fill.push_back(std::floor(std::uniform_real_distribution<double>(-20, 300)(rng)) + 0.5 * k);
    ArrayPtr F = pak::makeArray<double>({planes, 1}, fill);
    ArrayPtr axes = row({1, 2});
    ArrayPtr sizeA = row({double(rows), double(cols), double(planes)});
    ArrayPtr sizeB = row({double(outRows), double(outCols), double(planes)});
    ArrayPtr K = kernelArray(setting.kernel);
    ArrayPtr pad = pak::makeString(setting.pad);
    // The same axes serve A and B, so dimensions 1 and 2 are the transform dimensions of both. The
    // arrays are declared before warp and therefore outlive it.
    axiswarp::AxisWarp warp(
        {A.get(), M.get(), axes.get(), axes.get(), sizeA.get(), sizeB.get(), F.get(), pad.get(), K.get()});

    const int32_t count = outRows * outCols * planes;
    std::vector<T> general(static_cast<size_t>(count)), fast(static_cast<size_t>(count));
    warp.resampleGeneral(general.data(), static_cast<T*>(nullptr));
    // If the fast route declines, the comparison means nothing, so the helper stops here. ASSERT
    // leaves only this helper, and the test carries on with the next class.
    ASSERT_TRUE(warp.resampleFast(fast.data(), static_cast<T*>(nullptr))) << "the fast route declined";
    for (int32_t e = 0; e < count; ++e)
        ASSERT_EQ(std::memcmp(&general[e], &fast[e], sizeof(T)), 0)
            << "element " << e << ": general " << +general[e] << ", fast " << +fast[e];
}

TEST(AxiswarpFastPath, BitForBitTheGeneralRoutine) {
    const Setting settings[] = {
        {"nearest", "fill"},      {"nearest", "bound"},      {"nearest", "replicate"}, {"nearest", "circular"},
        {"nearest", "symmetric"}, {"triangle", "fill"},      {"triangle", "bound"},    {"triangle", "replicate"},
        {"triangle", "circular"}, {"triangle", "symmetric"}, {"cubic", "fill"},        {"cubic", "symmetric"},
        {"cubic", "circular"},    {"coarse", "replicate"},   {"coarse", "fill"},
    };
    // One generator with a fixed seed runs through all 1080 problems (15 settings, 6 rounds, 12
    // calls), so adding or reordering calls changes the data of those that follow.
    std::mt19937 rng(11);
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << s.kernel << " " << s.pad);
        for (int round = 0; round < 6; ++round) {
            expectSameAsGeneral<double>(qlDOUBLE_CLASS, s, rng);
            expectSameAsGeneral<float>(qlSINGLE_CLASS, s, rng);
            expectSameAsGeneral<uint8_t>(qlUINT8_CLASS, s, rng);
            expectSameAsGeneral<uint8_t>(qlLOGICAL_CLASS, s, rng);
            expectSameAsGeneral<int8_t>(qlINT8_CLASS, s, rng);
            expectSameAsGeneral<int16_t>(qlINT16_CLASS, s, rng);
            expectSameAsGeneral<uint16_t>(qlUINT16_CLASS, s, rng);
            expectSameAsGeneral<int32_t>(qlINT32_CLASS, s, rng);
            expectSameAsGeneral<uint32_t>(qlUINT32_CLASS, s, rng);
            // The last three calls use inside points only, for one floating type, one unsigned and
            // one signed integer type.
            expectSameAsGeneral<double>(qlDOUBLE_CLASS, s, rng, true);
            expectSameAsGeneral<uint8_t>(qlUINT8_CLASS, s, rng, true);
            expectSameAsGeneral<int16_t>(qlINT16_CLASS, s, rng, true);
        }
    }
}

TEST(AxiswarpFastPath, DeclinesWhatItDoesNotCover) {
    // Three transform dimensions, or B's transform dimensions not leading: the general routine.
    ArrayPtr A = pak::makeArray<double>({4, 4, 4});
    ArrayPtr M3 = pak::makeArray<double>({2, 3}, {1, 1, 1, 1, 1, 1});
    ArrayPtr axes3 = row({1, 2, 3});
    ArrayPtr size = row({4, 4, 4});
    ArrayPtr sizeB3 = row({2});
    ArrayPtr axesB1 = row({1});
    ArrayPtr F = emptyDouble();
    ArrayPtr K = kernel(1, {1, 0});
    ArrayPtr pad = pak::makeString("fill");
    // Two points with three coordinates each, and B has a single dimension of size 2, hence two
    // output elements.
    axiswarp::AxisWarp three(
        {A.get(), M3.get(), axes3.get(), axesB1.get(), size.get(), sizeB3.get(), F.get(), pad.get(), K.get()});
    std::vector<double> out(2);
    EXPECT_FALSE(three.resampleFast(out.data(), static_cast<double*>(nullptr)));

    ArrayPtr M2 = pak::makeArray<double>({2, 2}, {1, 1, 1, 1});
    ArrayPtr axes2 = row({1, 2});
    ArrayPtr sizeB = row({4, 2});
    ArrayPtr axesB2 = row({2});
    // B is 4 x 2: its dimension 1 matches the untransformed dimension 3 of A, and the two points
    // run along dimension 2. Only the refusal is checked, not the contents of the output.
    axiswarp::AxisWarp trailing(
        {A.get(), M2.get(), axes2.get(), axesB2.get(), size.get(), sizeB.get(), F.get(), pad.get(), K.get()});
    std::vector<double> out8(8);
    EXPECT_FALSE(trailing.resampleFast(out8.data(), static_cast<double*>(nullptr)));
}

}  // namespace
