// Binary dilation and erosion of logical images against the brute-force reference.
#include <gtest/gtest.h>

#include "dilerode_call.h"
#include "reference.h"

namespace {

using dilerode_test::run;

// Runs dilate_binary and erode_binary on logical images and compares the pixels with hand-worked
// values or with ref::binary, which gets the same bits and the mask as a list of elements. A test
// that expects a result checks success first, because logicals reads output 0. Pixels are listed
// down the columns, so element r + c * rows is row r, column c. Generated cases draw from one
// generator per test, so adding or moving a draw changes the cases after it.
std::vector<uint8_t> logicals(const pak::CallResult& r) { return pak::values<uint8_t>(r.output(0)); }

TEST(DilerodeBinary, MaskWithoutItsCentreMovesAPixelAside) {
    pak::ArrayPtr image = pak::makeLogical({1, 5}, {0, 0, 1, 0, 0});
    pak::ArrayPtr mask = pak::makeArray<double>({1, 3}, {1, 0, 1});
    pak::CallResult r = run("dilate_binary", image.get(), mask.get());
    ASSERT_TRUE(succeeded(r));
    // The mask's centre is 0, so the true pixel at column 2 does not mark itself, only columns 1
    // and 3.
    EXPECT_EQ(logicals(r), (std::vector<uint8_t>{0, 1, 0, 1, 0}));
    EXPECT_TRUE(qlIsLogical(r.output(0)));
}

TEST(DilerodeBinary, EmptyMaskAndUnitMask) {
    pak::ArrayPtr image = pak::makeLogical({2, 3}, {1, 0, 0, 1, 1, 0});
    struct {
        // A mask without ones, scalar or 2x2, leaves each window empty: no pixel can make dilation
        // true and none can make erosion false. The scalar 1 is a one-element mask that returns
        // the image as it was.
        pak::ArrayPtr mask;
        std::vector<uint8_t> dilated, eroded;
    } cases[] = {
        {pak::makeScalar(0), {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
        {pak::makeArray<double>({2, 2}), {0, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 1}},
        {pak::makeScalar(1), {1, 0, 0, 1, 1, 0}, {1, 0, 0, 1, 1, 0}},
    };
    for (const auto& c : cases) {
        pak::CallResult d = run("dilate_binary", image.get(), c.mask.get());
        pak::CallResult e = run("erode_binary", image.get(), c.mask.get());
        ASSERT_TRUE(succeeded(d));
        ASSERT_TRUE(succeeded(e));
        EXPECT_EQ(logicals(d), c.dilated);
        EXPECT_EQ(logicals(e), c.eroded);
    }
}

TEST(DilerodeBinary, OutsideCountsTrueForErosionAndFalseForDilation) {
    // 3x3 image: the left column true. Erosion by 3x3 ones keeps nothing (the middle column
    // is false), but with the top two rows only it keeps the corner whose in-image
    // neighbours are all true.
    pak::ArrayPtr image = pak::makeLogical({3, 3}, {1, 1, 1, 1, 1, 1, 0, 0, 0});
    pak::ArrayPtr ones = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::CallResult e = run("erode_binary", image.get(), ones.get());
    ASSERT_TRUE(succeeded(e));
    // Columns 0 and 1 are true. Windows centred in column 0 reach columns 0 and 1 plus positions
    // outside, which do not count against erosion, so column 0 survives. Windows centred in column
    // 1 reach the false column 2.
    EXPECT_EQ(logicals(e), (std::vector<uint8_t>{1, 1, 1, 0, 0, 0, 0, 0, 0}));

    pak::ArrayPtr corner = pak::makeLogical({3, 3}, {1, 0, 0, 0, 0, 0, 0, 0, 0});
    pak::CallResult d = run("dilate_binary", corner.get(), ones.get());
    ASSERT_TRUE(succeeded(d));
    // The corner spreads to rows 0 and 1 of columns 0 and 1, elements 0, 1, 3 and 4. Nothing wraps
    // into row 2 or column 2.
    EXPECT_EQ(logicals(d), (std::vector<uint8_t>{1, 1, 0, 1, 1, 0, 0, 0, 0}));
}

TEST(DilerodeBinary, PlanesAndConnectivitySix) {
    // One true pixel in the middle plane of a 3x3x3 image.
    std::vector<uint8_t> bits(27, 0);
    // Element 13 is 1 + 1 * 3 + 1 * 9, the centre of the cube.
    bits[13] = 1;
    pak::ArrayPtr image = pak::makeLogical({3, 3, 3}, bits);
    pak::ArrayPtr plane = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::ArrayPtr six = pak::makeScalar(6);
    pak::CallResult flat = run("dilate_binary", image.get(), plane.get());
    pak::CallResult space = run("dilate_binary", image.get(), six.get());
    ASSERT_TRUE(succeeded(flat));
    ASSERT_TRUE(succeeded(space));
    std::vector<uint8_t> inPlane(27, 0), sixNeighbours(27, 0);
    for (int i = 9; i < 18; ++i) inPlane[i] = 1;
    // The centre and its neighbours one step away along each dimension: 13 ± 1, 13 ± 3 and 13 ± 9.
    // The flat mask instead fills the middle plane, elements 9 to 17, and leaves the other planes
    // false.
    for (int i : {4, 10, 12, 13, 14, 16, 22}) sixNeighbours[i] = 1;
    EXPECT_EQ(logicals(flat), inPlane);
    EXPECT_EQ(logicals(space), sixNeighbours);
}

TEST(DilerodeBinary, NonLogicalImagesAreRefused) {
    // The values are only 0 and 1, so it is the class that gets the image refused, with a separate
    // identifier for each direction.
    pak::ArrayPtr image = pak::makeArray<uint8_t>({2, 2}, {0, 1, 1, 0});
    pak::ArrayPtr mask = pak::makeScalar(1);
    EXPECT_TRUE(failedWith(run("dilate_binary", image.get(), mask.get()),
                           "Images:dilerode:inputImageMustBeLogicalForDilateMethod",
                           "Input image must be logical for dilate_binary method."));
    EXPECT_TRUE(failedWith(run("erode_binary", image.get(), mask.get()),
                           "Images:dilerode:inputImageMustBeLogicalForErodeMethod",
                           "Input image must be logical for erode_binary method."));
}

TEST(DilerodeBinary, MatchesReferenceOnRandomImagesAndMasks) {
    std::mt19937 rng(1234);
    dilerode_test::forEachRandomCase(rng, [&](const dilerode_test::RandomCase& c) {
        pak::ArrayPtr mask = pak::makeArray<double>(c.maskSize, c.mask);
        const auto se = ref::maskElements(c.maskSize, c.mask);
        // Sparse and dense images keep both outcomes in play. With five mask elements inside the
        // image, a dilated pixel stays false with chance 0.7^5, about 0.17, at density 0.3, and an
        // eroded one stays true with chance 0.85^5, about 0.44, at 0.85.
        for (double density : {0.3, 0.85}) {
            const auto bits = dilerode_test::randomBits(rng, dilerode_test::countOf(c.size), density);
            pak::ArrayPtr image = pak::makeLogical(c.size, bits);
            pak::CallResult r = run(c.dilate ? "dilate_binary" : "erode_binary", image.get(), mask.get());
            // A failed ASSERT returns from this lambda only, so the remaining random cases still
            // run.
            ASSERT_TRUE(succeeded(r));
            // The pixel comparison sees a flat list, so a transposed shape, or a wrong shape for
            // an empty image, would show only here.
            EXPECT_EQ(pak::dimsOf(r.output(0)), pak::dimsOf(image.get()));
            EXPECT_EQ(logicals(r), ref::binary(c.size, bits, se, c.dilate));
        }
    });
}

TEST(DilerodeBinary, BoxesMatchReference) {
    std::mt19937 rng(31);
    dilerode_test::forEachBoxCase(
        [&](const pak::Dims& size, const pak::Dims& box, const std::vector<double>& ones, bool dilate) {
            pak::ArrayPtr mask = pak::makeArray<double>(box, ones);
            // For a full 3x3 window, 0.9^9 is about 0.39: that share of pixels stays false after
            // dilation at 0.1 and true after erosion at 0.9.
            for (double density : {0.1, 0.9}) {
                const auto bits = dilerode_test::randomBits(rng, dilerode_test::countOf(size), density);
                pak::ArrayPtr image = pak::makeLogical(size, bits);
                pak::CallResult r = run(dilate ? "dilate_binary" : "erode_binary", image.get(), mask.get());
                ASSERT_TRUE(succeeded(r));
                EXPECT_EQ(logicals(r), ref::binary(size, bits, ref::maskElements(box, ones), dilate));
            }
        });
}

// Logical elements other than 0 and 1 count as true, and the results are 0 and 1.
TEST(DilerodeBinary, AnyNonzeroByteIsTrue) {
    std::vector<uint8_t> bytes(70 * 3);
    // Zeros fall exactly on the multiples of 7, since 37 is odd and i stays below 256, so i * 37
    // is no multiple of 256 for other i. Neighbouring bytes can share no bits: elements 1 and 2
    // hold 37 and 74, whose bitwise AND is 0 although both are true.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i % 7 == 0 ? 0 : (i * 37) % 256);
    std::vector<uint8_t> bits(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) bits[i] = bytes[i] != 0;
    pak::ArrayPtr image = pak::makeLogical({70, 3}, bytes);
    // The 1x1 mask tests the conversion alone: element 1 holds 37 and must come out as 1.
    dilerode_test::forEachMaskOfOnes(
        {{3, 3}, {2, 1}, {1, 1}}, [&](const pak::Dims& maskSize, const std::vector<double>& ones, bool dilate) {
            pak::ArrayPtr mask = pak::makeArray<double>(maskSize, ones);
            pak::CallResult r = run(dilate ? "dilate_binary" : "erode_binary", image.get(), mask.get());
            ASSERT_TRUE(succeeded(r));
            EXPECT_EQ(logicals(r), ref::binary({70, 3}, bits, ref::maskElements(maskSize, ones), dilate));
        });
}

TEST(DilerodeBinary, MatchesReferenceForConnectivities) {
    std::mt19937 rng(99);
    for (int conn : {4, 8, 6, 18, 26}) {
        // The connectivity goes in as a bare scalar, while the reference expands the same number
        // into its own element list. On the 5x6 image, neighbours in other planes fall outside and
        // must not affect the result.
        pak::ArrayPtr domain = pak::makeScalar(conn);
        for (const pak::Dims& size : {pak::Dims{5, 6}, pak::Dims{4, 3, 3}}) {
            const auto bits = dilerode_test::randomBits(rng, dilerode_test::countOf(size), 0.7);
            pak::ArrayPtr image = pak::makeLogical(size, bits);
            for (bool dilate : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "conn " << conn << " dilate " << dilate);
                pak::CallResult r = run(dilate ? "dilate_binary" : "erode_binary", image.get(), domain.get());
                ASSERT_TRUE(succeeded(r));
                EXPECT_EQ(logicals(r), ref::binary(size, bits, ref::connectivityElements(conn), dilate));
            }
        }
    }
}

}  // namespace
