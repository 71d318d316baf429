// The module through the runtime: results against plain reference code, output classes and
// shapes, the documented edge cases, and running out of memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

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
    {17, 13, 3, 16, 4, 8},  {17, 13, 3, 256, 5, 8},  {9, 31, 1, 7, 3, 3},   {9, 31, 3, 40, 2, 4},
    {1, 40, 3, 12, 4, 8},   {40, 1, 3, 12, 4, 8},    {1, 1, 3, 5, 3, 6},    {23, 19, 3, 300, 4, 9},
    {12, 12, 3, 2, 1, 15},  {12, 12, 3, 64, 5, 3},   {12, 12, 1, 20, 6, 1}, {30, 20, 3, 257, 4, 4},
    {1, 25, 1, 9, 5, 2},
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
    for (int32_t ch = 0; ch < 3; ++ch) map.values[static_cast<size_t>(9 + ch * 12)] = map.values[static_cast<size_t>(4 + ch * 12)];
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

TEST(Errspread, RunningOutOfMemoryEndsTheCallCleanly) {
    const TestImage image = randomImage(9, 7, 3, 5);
    const ColorMap map = randomMap(20, 6);
    for (double qe : {8.0, 2.0}) {
        const int64_t blocks = ql::liveBlockCount();
        int moduleFailures = 0;
        bool done = false;
        pak::ArrayPtr x = arrayOf(image), m = arrayOf(map), a = pak::makeScalar(4), b = pak::makeScalar(qe);
        for (int64_t n = 0; n < 20 && !done; ++n) {
            ql::failAllocationsAfter(n);  // the inputs are made already: only the module's allocations count
            const pak::CallResult r = pak::call("errspread", {x.get(), m.get(), a.get(), b.get()});
            ql::failAllocationsAfter(-1);
            if (r.ok) {
                done = true;
                EXPECT_EQ(indicesOf(r.output(0)), referenceReduce(image, map, 4, static_cast<int32_t>(qe)));
            } else if (r.identifier == "Images:errspread:outOfMemory") {
                EXPECT_EQ(r.message, "Out of memory.");
                ++moduleFailures;
            } else {
                EXPECT_EQ(r.identifier.rfind("ql:array:", 0), 0u) << r;
            }
            EXPECT_EQ(ql::liveBlockCount(), blocks);
        }
        EXPECT_TRUE(done) << qe;
        // Index buffer, inverse map, scaled map, tables, line buffers and distances.
        EXPECT_GE(moduleFailures, 6) << qe;
    }
}

}  // namespace
