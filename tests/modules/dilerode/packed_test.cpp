// Packed binary methods: word-level edge cases, M handling, and agreement with the binary
// methods on random images through packing and unpacking here in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "dilerode_call.h"

namespace {

using dilerode_test::run;
using dilerode_test::runWithM;

const double Inf = std::numeric_limits<double>::infinity();

// Rounds up to whole words: 0 rows need 0 words, 32 need 1 and 33 need 2. Expects rows not to be
// negative.
int32_t wordsFor(int32_t rows) { return (rows + 31) / 32; }

// Row r of column c goes to bit r % 32 of word r / 32 of that column.
std::vector<uint32_t> pack(const std::vector<uint8_t>& bits, int32_t rows, int32_t columns) {
    // With 40 rows W is 2, so row 35 of column 1 lands in word 1 * 2 + 35 / 32 = 3, at bit 35 % 32
    // = 3.
    const int32_t W = wordsFor(rows);
    // Starting from zero keeps the bits past the last row clear; the erosion check in the random
    // test relies on that. The cast widens the product before it is multiplied.
    std::vector<uint32_t> words(static_cast<size_t>(W) * columns, 0);
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r)
            if (bits[c * rows + r]) words[c * W + r / 32] |= uint32_t{1} << (r % 32);
    return words;
}

// Inverse of pack for the given rows. Bits past the last row are not read, so pack(unpack(w))
// returns w with those spare bits cleared.
std::vector<uint8_t> unpack(const std::vector<uint32_t>& words, int32_t rows, int32_t columns) {
    const int32_t W = wordsFor(rows);
    std::vector<uint8_t> bits(static_cast<size_t>(rows) * columns);
    for (int32_t c = 0; c < columns; ++c)
        for (int32_t r = 0; r < rows; ++r) bits[c * rows + r] = (words[c * W + r / 32] >> (r % 32)) & 1;
    return bits;
}

std::vector<uint32_t> words(const pak::CallResult& r) { return pak::values<uint32_t>(r.output(0)); }

// A column mask of `size` rows whose only 1 is at `index`: the row offset index - (size-1)/2.
pak::ArrayPtr rowShift(int32_t size, int32_t index) {
    // The index must lie in 0..size-1. With size 65 the centre is 32, so index 64 gives offset 32
    // and index 0 gives -32; with size 3, indices 0 and 2 give -1 and 1.
    std::vector<double> v(static_cast<size_t>(size), 0.0);
    v[static_cast<size_t>(index)] = 1;
    return pak::makeArray<double>({size, 1}, v);
}

// An offset of 32 rows is exactly one word, so bits keep their position inside the word. The
// vacated word becomes 0 and the word pushed past the end of the column is lost.
TEST(DilerodePacked, RowOffsetsThatAreMultiplesOf32MoveWholeWords) {
    // The first word has both end bits set, so a stray shift by one bit either way would change
    // the result visibly.
    pak::ArrayPtr image = pak::makeArray<uint32_t>({3, 1}, {0x80000001u, 0x12345678u, 0xF0F0F0F0u});
    const struct {
        int32_t index;  // in a 65-row mask, centre 32
        std::vector<uint32_t> expected;
    } cases[] = {
        {64, {0, 0x80000001u, 0x12345678u}},  // r = 32
        {0, {0x12345678u, 0xF0F0F0F0u, 0}},   // r = -32
        {32, {0x80000001u, 0x12345678u, 0xF0F0F0F0u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        pak::ArrayPtr mask = rowShift(65, c.index);
        pak::CallResult r = run("dilate_binary_packed", image.get(), mask.get());
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(words(r), c.expected);
    }
}

// The image has rows 0 and 32 on. Offset -1 sends row 32 to row 31, which is bit 31 of word 0
// (0x80000000), while row 0 would go to row -1 and disappears. Word 1 ends up empty.
TEST(DilerodePacked, RowOffsetMinusOneCrossesIntoThePreviousWordAndLeavesTheTop) {
    pak::ArrayPtr image = pak::makeArray<uint32_t>({2, 1}, {1, 1});
    pak::ArrayPtr mask = rowShift(3, 0);
    pak::CallResult r = run("dilate_binary_packed", image.get(), mask.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(words(r), (std::vector<uint32_t>{0x80000000u, 0}));
}

// The one set pixel is row 31 of the middle column. The 3x3 square spreads it to rows 30 to 32 in
// all three columns: rows 30 and 31 are the top two bits of the first word (0xC0000000), row 32 is
// bit 0 of the second.
TEST(DilerodePacked, SquareAroundRow31ReachesTheNextWordAndTheSideColumns) {
    pak::ArrayPtr image = pak::makeArray<uint32_t>({2, 3}, {0, 0, 0x80000000u, 0, 0, 0});
    pak::ArrayPtr ones = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::CallResult r = run("dilate_binary_packed", image.get(), ones.get());
    ASSERT_TRUE(succeeded(r));
    EXPECT_EQ(words(r), (std::vector<uint32_t>{0xC0000000u, 1, 0xC0000000u, 1, 0xC0000000u, 1}));
}

// The expected last word depends on M mod 32: 40 keeps 8 low bits (0xFF), 33 keeps 1, and a
// remainder of 0 keeps the whole word, which covers 64, 2^40 and also 0. The other words are not
// clipped, whatever M is.
TEST(DilerodePacked, ErosionKeepsOnlyTheValidRowsOfTheLastWord) {
    pak::ArrayPtr ones = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    pak::ArrayPtr none = pak::makeArray<double>({3, 3});
    // Rows 0 to 39 are on and row 40 is a clear bit right after them. With M 40 row 39 must still
    // survive the 3x3 erosion, because rows from M on lie outside the image and do not count as
    // neighbours.
    pak::ArrayPtr fortyRows = pak::makeArray<uint32_t>({2, 2}, {0xFFFFFFFFu, 0xFFu, 0xFFFFFFFFu, 0xFFu});
    pak::ArrayPtr full = pak::makeArray<uint32_t>({2, 2}, std::vector<uint32_t>(4, 0xFFFFFFFFu));
    // The single offset is +1, so the erosion reads, for each row, the row below it.
    pak::ArrayPtr down = rowShift(3, 2);
    const struct {
        const char* what;
        const qlArray* image;
        const qlArray* mask;
        // A double, because 2^40 and 2^53 + 8 do not fit in int32_t. At 2^53 doubles are 2 apart,
        // so 2^53 + 8 is exact, and its remainder by 32 is 8, hence 0xFF.
        double M;
        std::vector<uint32_t> expected;
    } cases[] = {
        {"M 40", fortyRows.get(), ones.get(), 40, {0xFFFFFFFFu, 0xFFu, 0xFFFFFFFFu, 0xFFu}},
        {"M 40, empty mask", fortyRows.get(), none.get(), 40, {0xFFFFFFFFu, 0xFFu, 0xFFFFFFFFu, 0xFFu}},
        {"M 64", full.get(), ones.get(), 64, std::vector<uint32_t>(4, 0xFFFFFFFFu)},
        {"M 0", full.get(), ones.get(), 0, std::vector<uint32_t>(4, 0xFFFFFFFFu)},
        {"M 2^40", full.get(), ones.get(), std::ldexp(1.0, 40), std::vector<uint32_t>(4, 0xFFFFFFFFu)},
        {"M 2^53 + 8", full.get(), ones.get(), std::ldexp(1.0, 53) + 8, {0xFFFFFFFFu, 0xFFu, 0xFFFFFFFFu, 0xFFu}},
        {"M 33, pixel off in row 32", fortyRows.get(), down.get(), 33, {0xFFFFFFFFu, 1, 0xFFFFFFFFu, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pak::CallResult r = runWithM("erode_binary_packed", c.image, c.mask, c.M);
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(words(r), c.expected);
    }
}

// Without any offset a dilation has nothing to take a maximum over and gives zeros. The scalar 8
// counts here as a 1x1 mask with one nonzero element, not as 8-connectivity: the dilation must
// return the image unchanged instead of growing it.
TEST(DilerodePacked, EmptyMaskAndConnectivityScalar) {
    pak::ArrayPtr image = pak::makeArray<uint32_t>({2, 2}, {0x0F0F0F0Fu, 0x3u, 0x1u, 0x0u});
    pak::ArrayPtr none = pak::makeArray<double>({2, 3});
    pak::ArrayPtr eight = pak::makeScalar(8);
    pak::CallResult empty = run("dilate_binary_packed", image.get(), none.get());
    pak::CallResult same = run("dilate_binary_packed", image.get(), eight.get());
    // M 34 leaves 34 - 32 = 2 valid rows in the second word, just enough for the 0x3 there, so
    // clipping removes nothing.
    pak::CallResult eroded = runWithM("erode_binary_packed", image.get(), eight.get(), 34);
    ASSERT_TRUE(succeeded(empty));
    ASSERT_TRUE(succeeded(same));
    ASSERT_TRUE(succeeded(eroded));
    EXPECT_EQ(words(empty), std::vector<uint32_t>(4, 0));
    EXPECT_EQ(words(same), pak::values<uint32_t>(image.get()));
    EXPECT_EQ(words(eroded), (std::vector<uint32_t>{0x0F0F0F0Fu, 0x3u, 0x1u, 0x0u}));
}

// Most calls carry a second fault that would be reported later, which pins the order: image class,
// image dimensions, presence of M, its sign, its wholeness, and last the mask's dimensions.
TEST(DilerodePacked, ErrorsInTheirOrder) {
    pak::ArrayPtr packed = pak::makeArray<uint32_t>({2, 2});
    pak::ArrayPtr bytes = pak::makeArray<uint8_t>({2, 2});
    pak::ArrayPtr cube = pak::makeArray<uint32_t>({2, 2, 2});
    pak::ArrayPtr mask3d = pak::makeArray<double>({2, 2, 2}, std::vector<double>(8, 1.0));
    pak::ArrayPtr square = pak::makeArray<double>({3, 3}, std::vector<double>(9, 1.0));
    const char* const uint32Error = "Images:dilerode:inputImageMustBeUint32ForPackedMethods";
    const char* const twoDError = "Images:dilerode:inputImageMustBe2DForPackedMethods";
    const char* const missing = "Images:dilerode:missingMForPackedErosion";
    const char* const negative = "Images:dilerode:inputMMustBeNonnegative";
    const char* const integer = "Images:dilerode:inputMMustBeInteger";
    const char* const nhood2D = "Images:dilerode:nhoodMustBe2DForPackedMethods";

    EXPECT_TRUE(failedWith(run("dilate_binary_packed", bytes.get(), mask3d.get()), uint32Error,
                           "Input image must be uint32 for packed methods."));
    // Three faults at once: a 3-D image, a 3-D mask and a negative M. The image's dimensions must
    // be the one reported.
    EXPECT_TRUE(failedWith(runWithM("erode_binary_packed", cube.get(), mask3d.get(), -1), twoDError,
                           "Input image must be 2-D for packed methods."));
    EXPECT_TRUE(failedWith(run("erode_binary_packed", packed.get(), mask3d.get()), missing,
                           "M must be provided for packed erosion."));
    EXPECT_TRUE(failedWith(runWithM("erode_binary_packed", packed.get(), mask3d.get(), -1), negative,
                           "M must be nonnegative."));
    // Minus infinity is refused for its sign, before the integer check sees it; plus infinity
    // below passes the sign check and fails as a non-integer.
    EXPECT_TRUE(failedWith(runWithM("erode_binary_packed", packed.get(), square.get(), -Inf), negative,
                           "M must be nonnegative."));
    EXPECT_TRUE(
        failedWith(runWithM("erode_binary_packed", packed.get(), mask3d.get(), Inf), integer, "M must be an integer."));
    EXPECT_TRUE(failedWith(runWithM("erode_binary_packed", packed.get(), mask3d.get(), 40), nhood2D,
                           "Neighborhood must be 2-D for packed methods."));
    EXPECT_TRUE(failedWith(run("dilate_binary_packed", packed.get(), mask3d.get()), nhood2D,
                           "Neighborhood must be 2-D for packed methods."));
    // The dilation takes no M, so +Inf passes for it.
    EXPECT_TRUE(succeeded(runWithM("dilate_binary_packed", packed.get(), square.get(), Inf)));
}

// With six inputs the common checks leave M alone: any M whose value can be read gives the
// valid rows by its whole part; only one without a readable value is refused.
TEST(DilerodePacked, ErosionReadsAnyReadableMWhenSixInputsCome) {
    pak::ArrayPtr name = pak::makeString("erode_binary_packed");
    pak::ArrayPtr image = pak::makeArray<uint32_t>({2, 1}, {0xFFFFFFFFu, 0xFFFFFFFFu});
    // A 1x1 nonzero mask has just the centre offset, so erosion alone would return the image.
    // Whatever is missing from the last word is therefore due to M.
    pak::ArrayPtr mask = pak::makeScalar(1);
    pak::ArrayPtr height = pak::makeScalar(0);
    // Present to bring the count to six inputs.
    pak::ArrayPtr extra = pak::makeScalar(0);
    auto erode = [&](const qlArray* m) {
        return pak::call("dilerode", {name.get(), image.get(), mask.get(), height.get(), m, extra.get()});
    };
    // Each expected word is the low (whole part of M) mod 32 bits: 34.9 becomes 34 and keeps 2
    // bits (0x3), 37 keeps 5 (0x1F), 64 has remainder 0 and keeps all 32. Even with M 2 the first
    // word stays full.
    const struct {
        const char* what;
        pak::ArrayPtr m;
        uint32_t lastWord;
    } readable[] = {
        {"2.5 acts as 2", pak::makeScalar(2.5), 0x3u},
        {"34.9 acts as 34", pak::makeScalar(34.9), 0x3u},
        {"int32 40", pak::makeArray<int32_t>({1, 1}, {40}), 0xFFu},
        {"1x2 by its first element", pak::makeArray<double>({1, 2}, {37, 1}), 0x1Fu},
        {"uint8 64", pak::makeArray<uint8_t>({1, 1}, {64}), 0xFFFFFFFFu},
        {"complex by its real part", pak::makeComplex<double>({1, 1}, {5}, {9}), 0x1Fu},
    };
    for (const auto& c : readable) {
        SCOPED_TRACE(c.what);
        pak::CallResult r = erode(c.m.get());
        ASSERT_TRUE(succeeded(r));
        EXPECT_EQ(words(r), (std::vector<uint32_t>{0xFFFFFFFFu, c.lastWord}));
    }
    // A null identifier marks a value that must be accepted. -0.5 is one: its whole part is 0, so
    // it is not refused as negative, whereas -1 is.
    const struct {
        const char* what;
        pak::ArrayPtr m;
        const char* identifier;
    } others[] = {
        {"empty", pak::makeArray<double>({1, 0}), "Images:dilerode:inputMMustBeDoubleScalar"},
        {"text", pak::makeString("x"), "Images:dilerode:inputMMustBeDoubleScalar"},
        {"logical", pak::makeLogical({1, 1}, {1}), "Images:dilerode:inputMMustBeDoubleScalar"},
        {"sparse", pak::makeSparse(1, 1), "Images:dilerode:inputMMustBeDoubleScalar"},
        {"NaN", pak::makeScalar(std::nan("")), "Images:dilerode:inputMMustBeInteger"},
        {"-0.5 acts as 0", pak::makeScalar(-0.5), nullptr},
        {"-1", pak::makeScalar(-1), "Images:dilerode:inputMMustBeNonnegative"},
    };
    for (const auto& c : others) {
        SCOPED_TRACE(c.what);
        if (c.identifier == nullptr) EXPECT_TRUE(succeeded(erode(c.m.get())));
        else EXPECT_TRUE(failedWithId(erode(c.m.get()), c.identifier));
    }
}

// Packing, the packed method, and unpacking give the binary method's result on the image's
// rows; the erosion also leaves the rows beyond M clear.
TEST(DilerodePacked, AgreesWithTheBinaryMethods) {
    // The fixed seed and the single generator make the data depend on the loop order; adding a
    // size or reordering the loops changes all the cases after it.
    std::mt19937 rng(77);
    // Even sizes have an off-centre middle, 70x1 reaches from -34 to 35 and so across more than
    // one word, and 0x0 has no elements.
    const pak::Dims maskSizes[] = {{3, 3}, {2, 2}, {1, 5}, {9, 1}, {70, 1}, {4, 3}, {0, 0}};
    // The row counts surround the word boundary (31, 32, 33) and include images with no words at
    // all. 300 rows take 10 words, with 300 - 288 = 12 rows in the last.
    for (int32_t rows : {0, 1, 5, 31, 32, 33, 40, 64, 70, 100, 300}) {
        for (int32_t columns : {1, 4, 7}) {
            for (const pak::Dims& maskSize : maskSizes) {
                auto maskValues = dilerode_test::randomMask(rng, dilerode_test::countOf(maskSize));
                pak::ArrayPtr mask = pak::makeArray<double>(maskSize, maskValues);
                for (bool dilate : {true, false}) {
                    SCOPED_TRACE(::testing::Message() << rows << "x" << columns << " mask "
                                                      << ::testing::PrintToString(maskSize) << " dilate " << dilate);
                    // Both images below come from these same bits, one byte per pixel and one bit
                    // per pixel, so any difference in the results comes from the methods.
                    const auto bits = dilerode_test::randomBits(rng, int64_t{rows} * columns, dilate ? 0.1 : 0.9);
                    pak::ArrayPtr logical = pak::makeLogical({rows, columns}, bits);
                    pak::ArrayPtr packed =
                        pak::makeArray<uint32_t>({wordsFor(rows), columns}, pack(bits, rows, columns));
                    pak::CallResult expected =
                        run(dilate ? "dilate_binary" : "erode_binary", logical.get(), mask.get());
                    // The erosion needs rows as M to tell image rows from spare bits; the dilation
                    // has no such input.
                    pak::CallResult got = dilate ? run("dilate_binary_packed", packed.get(), mask.get())
                                                 : runWithM("erode_binary_packed", packed.get(), mask.get(), rows);
                    ASSERT_TRUE(succeeded(expected));
                    ASSERT_TRUE(succeeded(got));
                    // The comparison covers the image's rows alone. A packed dilation may set
                    // spare bits: with 40 rows, an offset of +1 moves row 39 to bit 8 of the
                    // second word.
                    EXPECT_EQ(unpack(words(got), rows, columns), pak::values<uint8_t>(expected.output(0)));
                    // Repacking clears the bits past the last row, so equality holds only if the
                    // erosion had already left them clear.
                    if (!dilate) {
                        EXPECT_EQ(words(got), pack(unpack(words(got), rows, columns), rows, columns));
                    }
                }
            }
        }
    }
}

}  // namespace
