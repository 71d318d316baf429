// The module through the runtime: results against plain reference code, output classes and
// shapes, the documented edge cases, and running out of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "allocation_failures.h"
#include "call_scope.h"
#include "module_test.h"
#include "pak.h"
#include "reference.h"

namespace {

TestImage randomImage(int32_t rows, int32_t cols, int32_t planes, uint32_t seed) {
    std::mt19937 random(seed);
    TestImage image{rows, cols, {}};
    for (int32_t p = 0; p < planes; ++p) {
        std::vector<uint8_t> plane(static_cast<size_t>(rows) * static_cast<size_t>(cols));
        for (uint8_t& v : plane) v = static_cast<uint8_t>(random() % 256);
        image.planes.push_back(plane);
    }
    return image;
}

TestImage uniformImage(int32_t rows, int32_t cols, uint8_t value) {
    return {rows, cols, {std::vector<uint8_t>(static_cast<size_t>(rows) * static_cast<size_t>(cols), value)}};
}

// Random colours, with black, white and mid-gray among them so exact values occur too.
ColorMap randomMap(int32_t rows, uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> any(0.0, 1.0);
    ColorMap map{rows, std::vector<double>(static_cast<size_t>(rows) * 3)};
    for (double& v : map.values) v = any(random);
    const double fixed[3] = {0.0, 1.0, 0.5};
    for (int32_t c = 0; c < std::min(rows, 3); ++c)
        for (int32_t ch = 0; ch < 3; ++ch) map.values[static_cast<size_t>(c + ch * rows)] = fixed[c];
    return map;
}

pak::ArrayPtr arrayOf(const TestImage& image) {
    pak::Dims dims{image.rows, image.cols};
    if (image.planes.size() == 3) dims.push_back(3);
    return pak::makeArray<uint8_t>(dims, image.storage());
}

pak::ArrayPtr arrayOf(const ColorMap& map) { return pak::makeArray<double>({map.rows, 3}, map.values); }

pak::CallResult reduce(const TestImage& image, const ColorMap& map, double qm, double qe) {
    pak::ArrayPtr x = arrayOf(image), m = arrayOf(map), a = pak::makeScalar(qm), b = pak::makeScalar(qe);
    return pak::call("errspread", {x.get(), m.get(), a.get(), b.get()});
}

// The result's indices, whichever of the two classes it has.
std::vector<uint16_t> indicesOf(const qlArray* out) {
    if (qlIsUint8(out)) {
        const std::vector<uint8_t> v = pak::values<uint8_t>(out);
        return {v.begin(), v.end()};
    }
    return pak::values<uint16_t>(out);
}

struct ReduceCase {
    int32_t rows, cols, planes;
    int32_t colors;
    int32_t qm, qe;
};

// Diffusion (Qe >= Qm) with and without the d/32 rounding bias (Qe < 5), and the plain lookup
// (Qe < Qm); single rows, single columns and single pixels; gray and RGB; both output classes.
const ReduceCase reduceCases[] = {
    {17, 13, 3, 16, 4, 8},
    {17, 13, 3, 256, 5, 8},
    {9, 31, 1, 7, 3, 3},
    {9, 31, 3, 40, 2, 4},
    {1, 40, 3, 12, 4, 8},
    {40, 1, 3, 12, 4, 8},
    {1, 1, 3, 5, 3, 6},
    {23, 19, 3, 300, 4, 9},
    {12, 12, 3, 2, 1, 15},
    {12, 12, 3, 64, 5, 3},
    {12, 12, 1, 20, 6, 1},
    {30, 20, 3, 257, 4, 4},
    {1, 25, 1, 9, 5, 2},
    // Maps finer than those built whole: their entries are found for the cells the image reaches.
    {31, 23, 3, 20, 7, 9},
    {16, 16, 3, 12, 7, 5},
    {1, 9, 1, 6, 7, 7},
};

TEST(Errspread, EqualsPlainFloydSteinbergAndPlainLookup) {
    uint32_t seed = 7;
    for (const ReduceCase& c : reduceCases) {
        const TestImage image = randomImage(c.rows, c.cols, c.planes, seed++);
        const ColorMap map = randomMap(c.colors, seed++);
        const pak::CallResult r = reduce(image, map, c.qm, c.qe);
        ASSERT_TRUE(succeeded(r));
        const qlArray* out = r.output(0);
        EXPECT_EQ(pak::dimsOf(out), (pak::Dims{c.rows, c.cols}));
        EXPECT_EQ(qlGetClassID(out), c.colors <= 256 ? qlUINT8_CLASS : qlUINT16_CLASS);
        EXPECT_EQ(indicesOf(out), referenceReduce(image, map, c.qm, c.qe))
            << c.rows << "x" << c.cols << "x" << c.planes << ", " << c.colors << " colours, Qm " << c.qm << ", Qe "
            << c.qe;
    }
}

// The finest map has 2^30 cells; a small image asks for a few of them, and only those cost.
TEST(Errspread, TheFinestMapOnASmallImageTakesTheNearestColourOfEachCell) {
    const ColorMap map = randomMap(50, 3);
    const std::vector<int32_t> mapInt = mapInUnits(map, 10);
    for (const TestImage& image : {randomImage(1, 1, 3, 4), randomImage(3, 2, 3, 5), uniformImage(2, 2, 77)}) {
        const pak::CallResult r = reduce(image, map, 10, 4);  // Qe < Qm: each pixel's own cell
        ASSERT_TRUE(succeeded(r));
        const std::vector<uint16_t> found = indicesOf(r.output(0));
        for (int32_t j = 0; j < image.cols; ++j)
            for (int32_t i = 0; i < image.rows; ++i) {
                int64_t best = INT64_MAX;
                uint16_t nearest = 0;
                for (int32_t c = 0; c < map.rows; ++c) {
                    int64_t dist = 0;
                    for (int32_t ch = 0; ch < 3; ++ch) {
                        const int64_t cell = static_cast<int64_t>(image.channel(ch, i, j) * 1023.0 / 255.0 + 0.5);
                        const int64_t diff =
                            2 * int64_t{mapInt[static_cast<size_t>(c + ch * map.rows)]} - (2 * cell + 1);
                        dist += diff * diff;
                    }
                    if (dist < best) best = dist, nearest = static_cast<uint16_t>(c);
                }
                EXPECT_EQ(found[static_cast<size_t>(i + j * image.rows)], nearest) << "pixel " << i << ", " << j;
            }
        EXPECT_TRUE(succeeded(reduce(image, map, 10, 10)));
    }
}

TEST(Errspread, GrayImageIsTheSameAsThreeEqualPlanes) {
    const TestImage gray = randomImage(21, 14, 1, 3);
    const TestImage rgb{21, 14, {gray.planes[0], gray.planes[0], gray.planes[0]}};
    const ColorMap map = randomMap(50, 4);
    for (double qe : {8.0, 2.0}) {
        const pak::CallResult a = reduce(gray, map, 4, qe);
        const pak::CallResult b = reduce(rgb, map, 4, qe);
        ASSERT_TRUE(succeeded(a));
        ASSERT_TRUE(succeeded(b));
        EXPECT_EQ(indicesOf(a.output(0)), indicesOf(b.output(0))) << "Qe " << qe;
    }
}

TEST(Errspread, MapRowCountChoosesTheOutputClass) {
    // Every pixel white; white is the last map row, so the index needs all bits of the class.
    for (int32_t rows : {255, 256, 257, 1000}) {
        ColorMap map{rows, std::vector<double>(static_cast<size_t>(rows) * 3, 0.1)};
        for (int32_t ch = 0; ch < 3; ++ch) map.values[static_cast<size_t>(rows - 1 + ch * rows)] = 1.0;
        const pak::CallResult r = reduce(uniformImage(3, 2, 255), map, 5, 8);
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(qlGetClassID(r.output(0)), rows <= 256 ? qlUINT8_CLASS : qlUINT16_CLASS) << rows;
        EXPECT_EQ(indicesOf(r.output(0)), std::vector<uint16_t>(6, static_cast<uint16_t>(rows - 1))) << rows;
    }
}

TEST(Errspread, EmptyImagesGiveEmptyResultsWithoutWorkMemory) {
    const pak::Dims shapes[] = {{0, 5}, {5, 0}, {0, 0}, {0, 4, 3}};
    for (const pak::Dims& dims : shapes)
        for (int32_t rows : {2, 300}) {
            pak::ArrayPtr x = pak::makeArray<uint8_t>(dims);
            pak::ArrayPtr map = arrayOf(randomMap(rows, 1));
            pak::ArrayPtr qm = pak::makeScalar(6), qe = pak::makeScalar(8);
            ql::failAllocationsAfter(1);  // room for the result only
            const pak::CallResult r = pak::call("errspread", {x.get(), map.get(), qm.get(), qe.get()});
            ql::failAllocationsAfter(-1);
            ASSERT_TRUE(succeeded(r));
            EXPECT_EQ(pak::dimsOf(r.output(0)), (pak::Dims{dims[0], dims[1]}));
            EXPECT_EQ(qlGetClassID(r.output(0)), rows <= 256 ? qlUINT8_CLASS : qlUINT16_CLASS);
        }
}

TEST(Errspread, BitCountsAreTruncated) {
    const TestImage image = randomImage(15, 11, 3, 9);
    const ColorMap map = randomMap(30, 10);
    for (double qe : {8.0, 3.0}) {
        const pak::CallResult truncated = reduce(image, map, 5.9, qe + 0.99);
        ASSERT_TRUE(succeeded(truncated));
        EXPECT_EQ(indicesOf(truncated.output(0)), referenceReduce(image, map, 5, static_cast<int32_t>(qe))) << qe;
    }
}

TEST(Errspread, IdenticalRowsLeaveTheHigherOneUnused) {
    ColorMap map = randomMap(12, 11);
    for (int32_t ch = 0; ch < 3; ++ch)
        map.values[static_cast<size_t>(9 + ch * 12)] = map.values[static_cast<size_t>(4 + ch * 12)];
    // An image holding every colour of the map exactly, and noise around them.
    TestImage image = randomImage(24, 20, 3, 12);
    for (int32_t c = 0; c < 12; ++c)
        for (int32_t ch = 0; ch < 3; ++ch)
            image.planes[static_cast<size_t>(ch)][static_cast<size_t>(c)] =
                static_cast<uint8_t>(255.0 * map.values[static_cast<size_t>(c + ch * 12)] + 0.5);
    for (double qe : {8.0, 4.0}) {
        const pak::CallResult r = reduce(image, map, 5, qe);
        ASSERT_TRUE(succeeded(r));
        const std::vector<uint16_t> indices = indicesOf(r.output(0));
        EXPECT_EQ(std::count(indices.begin(), indices.end(), 9), 0) << qe;
        EXPECT_GT(std::count(indices.begin(), indices.end(), 4), 0) << qe;
    }
}

const ColorMap BLACK_WHITE{2, {0, 1, 0, 1, 0, 1}};

TEST(Errspread, MidGrayDiffusesIntoAnEvenMixture) {
    const pak::CallResult r = reduce(uniformImage(32, 32, 128), BLACK_WHITE, 5, 8);
    ASSERT_TRUE(succeeded(r));
    const std::vector<uint16_t> indices = indicesOf(r.output(0));
    const auto whites = std::count(indices.begin(), indices.end(), 1);
    EXPECT_NEAR(static_cast<double>(whites) / 1024.0, 0.5, 0.03);
    EXPECT_EQ(std::count(indices.begin(), indices.end(), 0), 1024 - whites);
}

TEST(Errspread, MidGrayWithoutDiffusionTakesItsCellsColour) {
    // Gray 128 in 5 bits is 128*31/255 + 0.5 -> 16; cell 16 centres at 16.5 of 0 ... 31,
    // nearer white (31) than black (0).
    const pak::CallResult r = reduce(uniformImage(16, 16, 128), BLACK_WHITE, 5, 4);
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(indicesOf(r.output(0)), std::vector<uint16_t>(256, 1));
    // 127 scales to 15, centre 15.5: black.
    const pak::CallResult dark = reduce(uniformImage(16, 16, 127), BLACK_WHITE, 5, 4);
    ASSERT_TRUE(succeeded(dark));
    EXPECT_EQ(indicesOf(dark.output(0)), std::vector<uint16_t>(256, 0));
}

TEST(Errspread, SingleRowPassesFiveSixteenthsToTheNextColumnOnly) {
    // Qm 1, Qe 8: values stay as they are, cells split at 128, e0 = 8.
    // Column 0: 100 -> black, error 100, (8 + 5*100)/16 = 31 goes on: 120 + 31 = 151 -> white,
    // error -104, -(8 + 5*104)/16 = -33: 161 - 33 = 128 -> white.
    // Passing 7/16 instead would end in black, passing nothing in [0 0 1].
    const TestImage row{1, 3, {{100, 120, 161}}};
    const pak::CallResult r = reduce(row, BLACK_WHITE, 1, 8);
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(indicesOf(r.output(0)), (std::vector<uint16_t>{0, 1, 1}));
    // The same pixels down one column: 7/16 goes on, (8 + 700)/16 = 44: 164 -> white, error -91,
    // -(8 + 637)/16 = -40: 121 -> black.
    const TestImage column{3, 1, {{100, 120, 161}}};
    const pak::CallResult c = reduce(column, BLACK_WHITE, 1, 8);
    ASSERT_TRUE(succeeded(c));
    EXPECT_EQ(indicesOf(c.output(0)), (std::vector<uint16_t>{0, 1, 0}));
}

// Black and white, Qm 1, a 3 x 2 gray picture: every rule of the scaling, the shares and the
// clamp decides some pixel, and the picture's top, bottom and right edges drop shares. Worked by
// hand (value -> clamped -> colour, error; shares 7/16, 5/16, 3/16, 1/16):
//   Qe 4: d = 16, e0 = 0. Scaled 208 196 161 | 158 254 153 -> 12 12 9 | 9 15 9 (v * 15/255 + 0.5).
//     (0,0) 12 -> white 15, err -3: -1 0 0 0         (1,0) 12 - 1 = 11 -> white, err -4: -1 -1 0 0
//     (2,0) 9 - 1 = 8 -> white, err -7: 7/16 and 1/16 leave the picture, 5/16 -2, 3/16 -1
//     (0,1) 9 + 0 + 0 = 9 -> white, err -6: -2 (3/16 of (0,0) went above the picture)
//     (1,1) 15 + 0 - 1 - 1 - 2 = 11 -> white, err -4: -1    (2,1) 9 + 0 - 2 - 1 = 6 -> black.
//   Qe 12: d = 4096, e0 = 128: a share is (128 + k|err|)/16 with the sign of err, so even an
//     error of 0 passes 8. Scaled 3340 3148 2585 | 2537 4079 2457.
//     (0,0) white, err -755: -338 -243 -149 -55     (1,0) 2810 white, err -1285: -570 -409 -248 -88
//     (2,0) 2015 black, err 2015: 889 637 385 133   (0,1) 2537 - 243 - 248 = 2046 black, err 2046: 903
//     (1,1) 4079 - 55 - 409 + 385 + 903 = 4903, clamped to 4095: white, err 0: 8
//     (2,1) 2457 - 88 + 637 + 8 = 3014 -> white.
// Without the bias, with shares rounded toward minus infinity, with the scaling truncated, or
// with the 7/16 and 5/16 or the 3/16 and 1/16 shares swapped, some pixel comes out otherwise.
TEST(Errspread, ScalingSharesAndBiasMatchHandWorkedValues) {
    const TestImage picture{3, 2, {{208, 196, 161, 158, 254, 153}}};
    const struct {
        double qe;
        std::vector<uint16_t> expected;
    } cases[] = {
        {4, {1, 1, 1, 1, 1, 0}},
        {12, {1, 1, 0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        const pak::CallResult r = reduce(picture, BLACK_WHITE, 1, c.qe);
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(indicesOf(r.output(0)), c.expected) << "Qe " << c.qe;
    }
}

// Each allocation failing in turn ends the call with an out-of-memory error (the runtime
// reclaims what the call held). The call that gets every allocation runs in strict mode, so a
// work buffer the module forgets to free fails it, and its result is checked.
TEST(Errspread, EachFailedAllocationEndsTheCallAndTheFullCallFreesItsWork) {
    ASSERT_TRUE(pak::strictMode());
    const TestImage image = randomImage(9, 7, 3, 5);
    const ColorMap map = randomMap(20, 6);
    for (double qe : {8.0, 2.0}) {
        SCOPED_TRACE(qe);
        pak::ArrayPtr x = arrayOf(image), m = arrayOf(map), a = pak::makeScalar(4), b = pak::makeScalar(qe);
        const AllocationFailureRun run = failEachAllocationInTurn([&] {
            return pak::call("errspread", {x.get(), m.get(), a.get(), b.get()});
        });
        int moduleFailures = 0;
        for (const pak::CallResult& r : run.failures) {
            if (r.identifier == "Images:errspread:outOfMemory") {
                EXPECT_EQ(r.message, "Out of memory.");
                ++moduleFailures;
            } else {
                EXPECT_EQ(r.identifier, "ql:array:outOfMemory") << r;
            }
        }
        // Inverse map, scaled map, tables, line buffers, distances, narrow map and colours.
        EXPECT_GE(moduleFailures, 7);
        ASSERT_TRUE(run.succeeded);
        EXPECT_EQ(indicesOf(run.success.output(0)), referenceReduce(image, map, 4, static_cast<int32_t>(qe)));
    }
}

}  // namespace
