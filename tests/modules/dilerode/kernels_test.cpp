// The interior kernels in both their builds, the baseline (SSE2) one and the AVX2 one where the
// processor has it, against plain loops over the same data: runs of every length around the
// vector widths, so the vector parts and the leftovers are both reached.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "cpu_dispatch.h"
#include "dilate_erode_gray_flat.h"
#include "dilate_erode_gray_nonflat.h"
#include "gray_flat_box3.h"
#include "gray_flat_line_strips.h"
#include "morphology_kernels.h"
#include "neighbor_owners.h"
#include "packed_kernels.h"
#include "packed_moves.h"
#include "run_kernels.h"

namespace {

// The kernel table of each build.
template <typename T>
const MorphologyKernelTable<T>& baselineKernels() {
    return MorphologyKernels<InstructionSet::BASELINE, T>::table;
}
template <typename T>
const MorphologyKernelTable<T>& avx2Kernels() {
    // The entries of this table may be called only after cpuHasAvx2() has returned true; elsewhere
    // their instructions would stop the program.
    return MorphologyKernels<InstructionSet::AVX2, T>::table;
}

// Offsets into a block of 200 + the run: any count, and the three and nine that have loops of
// their own.
const std::vector<std::vector<int32_t>> OFFSET_LISTS = {
    {0, 1, 2, 37, 70, 71, 140, 3}, {2, 1, 0}, {0, 1, 2, 70, 71, 72, 140, 141, 142}, {5}};
// The eight offsets of the first list; the nonflat test pairs them with eight heights, so both
// must keep the same length. It has to be defined after OFFSET_LISTS, since the two are
// initialized in order of definition.
const std::vector<int32_t> OFFSETS = OFFSET_LISTS[0];
// Zero, one, and the lengths just below, at and above 16, 32, 64 and 128. The 200 is a longer run
// that is no multiple of 16.
const std::vector<int32_t> LENGTHS = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 200};

template <typename T>
std::vector<T> randomData(std::mt19937& rng, size_t n) {
    // Values lie from 0 to 6, so they fit unsigned types too. A first draw of -3 gives 0 outright
    // and otherwise a second draw decides, which makes zeros about 13 in 49 instead of 1 in 7.
    // Binary runs need both zeros and nonzeros.
    std::uniform_int_distribution<int> v(-3, 3);
    std::vector<T> data(n);
    for (T& x : data) x = static_cast<T>(v(rng) < -2 ? 0 : v(rng) + 3);
    return data;
}

// The expected result of a flat run: for each position, the extreme over all offsets, starting
// from the identity. With Binary the extreme is turned into 0 or 1. The input must reach n plus
// the largest offset.
template <typename T, bool Dilate, bool Binary>
std::vector<T> plainFlat(const std::vector<T>& in, int32_t n, T identity, const std::vector<int32_t>& offsets) {
    std::vector<T> out(static_cast<size_t>(n));
    for (int32_t l = 0; l < n; ++l) {
        T value = identity;
        for (int32_t o : offsets) value = pickValue<Dilate>(in[l + o], value);
        out[l] = Binary ? value != 0 : value;
    }
    return out;
}

template <typename T, bool Dilate, bool Binary>
void checkFlat(std::mt19937& rng) {
    // The start value loses against each element, or equals it: the lowest value for a maximum,
    // the highest for a minimum.
    const T identity = Dilate ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
    for (const std::vector<int32_t>& offsets : OFFSET_LISTS) {
        const auto count = int32_t(offsets.size());
        for (int32_t n : LENGTHS) {
            // The 200 extra elements cover the largest offset, 142, so in[l + o] stays inside the
            // data for each l below n.
            const auto in = randomData<T>(rng, static_cast<size_t>(n) + 200);
            const auto expected = plainFlat<T, Dilate, Binary>(in, n, identity, offsets);
            // One element more than the run gives real storage even for length 0. The resize after
            // each call drops it again, so that the sizes agree in the comparison.
            std::vector<T> baseline(n + 1), avx2(n + 1);
            // The table is indexed by operation first and binary output second, the same order as
            // the template parameters.
            baselineKernels<T>().flatRun[Dilate][Binary](in.data(), baseline.data(), n, offsets.data(), count,
                                                         identity);
            baseline.resize(n);
            EXPECT_EQ(baseline, expected) << "baseline, length " << n << ", " << count << " offsets";
            // The baseline has been checked by now; without AVX2 the test goes on to the next
            // length.
            if (!cpuHasAvx2()) continue;
            avx2Kernels<T>().flatRun[Dilate][Binary](in.data(), avx2.data(), n, offsets.data(), count, identity);
            avx2.resize(n);
            EXPECT_EQ(avx2, expected) << "AVX2, length " << n << ", " << count << " offsets";
        }
    }
}

TEST(DilerodeKernels, FlatRunsInBothBuilds) {
    std::mt19937 rng(1);
    checkFlat<uint8_t, true, false>(rng);
    // The one binary case here: a position gives 1 only if no element under the offsets is 0,
    // because the minimum is then nonzero.
    checkFlat<uint8_t, false, true>(rng);
    checkFlat<int8_t, true, false>(rng);
    checkFlat<int16_t, false, false>(rng);
    checkFlat<uint32_t, true, false>(rng);
    checkFlat<double, true, false>(rng);
    checkFlat<float, false, false>(rng);
}

TEST(DilerodeKernels, NonflatRunsInBothBuilds) {
    std::mt19937 rng(2);
    // One height for each entry of OFFSETS, with fractions and negative values, so the sums cannot
    // be formed in uint8.
    const std::vector<double> heights = {0.5, -1.25, 2, 0, 3.5, -0.5, 1, 7};
    for (int32_t n : LENGTHS) {
        const auto in = randomData<uint8_t>(rng, static_cast<size_t>(n) + 200);
        std::vector<uint8_t> expected(n), baseline(n + 1), avx2(n + 1);
        for (int32_t l = 0; l < n; ++l) {
            // The start value 0 is the lowest uint8 value, and the kernels get the same 0 as their
            // last argument.
            double value = 0;
            for (size_t k = 0; k < OFFSETS.size(); ++k)
                value = pickValue<true>(static_cast<double>(in[l + OFFSETS[k]]) + heights[k], value);
            // Conversion happens once, on the final maximum. Converting each sum first would
            // compare rounded values and not the sums themselves.
            expected[l] = store_nonflat<uint8_t>(value);
        }
        const auto count = int32_t(OFFSETS.size());
        baselineKernels<uint8_t>().nonflatRun[true](in.data(), baseline.data(), n, OFFSETS.data(), heights.data(),
                                                    count, 0);
        baseline.resize(n);
        EXPECT_EQ(baseline, expected) << "baseline, length " << n;
        if (!cpuHasAvx2()) continue;
        avx2Kernels<uint8_t>().nonflatRun[true](in.data(), avx2.data(), n, OFFSETS.data(), heights.data(), count, 0);
        avx2.resize(n);
        EXPECT_EQ(avx2, expected) << "AVX2, length " << n;
    }
}

// Windowed maxima of lines side by side, against the window taken element by element.
TEST(DilerodeKernels, StripFiltersInBothBuilds) {
    std::mt19937 rng(3);
    for (int32_t width : {1, 7, 32, 33, 70}) {
        for (int32_t L : {4, 5, 9}) {
            const int32_t n = 23;
            // n rounded up to a multiple of L. For n = 23 this gives 24, 25 and 27 for L = 4, 5
            // and 9, so there is an incomplete last block in each case.
            const int32_t P = (n + L - 1) / L * L;
            // The window of line k runs from k + shift to k + shift + L - 1, which is always k +
            // 2. For L = 5 the shift is -2 and the window is centered; for L = 9 it is -6,
            // reaching far more to one side.
            const int64_t shift = 2 - L + 1;  // e = 2
            const auto in = randomData<uint8_t>(rng, static_cast<size_t>(n) * width);
            // pad is one line of zeros, the value that never wins a maximum of bytes. The two work
            // buffers hold 2 * L lines each.
            std::vector<uint8_t> expected(in.size()), pad(width, 0), forward(2 * L * width), backward(2 * L * width);
            for (int32_t k = 0; k < n; ++k)
                for (int32_t c = 0; c < width; ++c) {
                    uint8_t value = 0;
                    // The window is cut off at both ends of the data, so outside lines have no
                    // effect. The index is signed because it starts below zero for the first
                    // lines.
                    for (int64_t i = k + shift; i < k + shift + L; ++i)
                        if (i >= 0 && i < n) value = std::max(value, in[i * width + c]);
                    expected[k * width + c] = value;
                }
            const StripGeometry g{width, n, P, L, shift};
            std::vector<uint8_t> got(in.size());
            // Input and output both have lines of width bytes without gaps, hence the same stride
            // twice.
            baselineKernels<uint8_t>().lineFilter[true](in.data(), width, got.data(), width, g, pad.data(),
                                                        forward.data(), backward.data());
            EXPECT_EQ(got, expected) << "baseline, width " << width << " L " << L;
            if (!cpuHasAvx2()) continue;
            // Clears the baseline's result, so an AVX2 kernel that wrote too little cannot pass
            // with the old values.
            std::fill(got.begin(), got.end(), 0);
            avx2Kernels<uint8_t>().lineFilter[true](in.data(), width, got.data(), width, g, pad.data(), forward.data(),
                                                    backward.data());
            EXPECT_EQ(got, expected) << "AVX2, width " << width << " L " << L;
        }
    }
}

TEST(DilerodeKernels, TransposesOfEveryShape) {
    std::mt19937 rng(4);
    // Sizes below, at and above 16 in both directions, so full blocks and leftover rows and
    // columns occur together.
    for (int32_t height : {1, 15, 16, 17, 40}) {
        for (int32_t width : {1, 16, 33}) {
            const auto from = randomData<uint8_t>(rng, static_cast<size_t>(height) * width);
            std::vector<uint8_t> to(static_cast<size_t>(height) * width);
            // The strides swap roles: rows of width elements become rows of height elements. With
            // height 15 and width 16, the element at row 1, column 2 moves from index 18 to index
            // 2 * 15 + 1 = 31.
            gray_flat_line_strips::strided_copy(from.data(), width, to.data(), height, height, width);
            for (int32_t r = 0; r < height; ++r)
                for (int32_t c = 0; c < width; ++c) ASSERT_EQ(to[c * height + r], from[r * width + c]);
        }
    }
}

// Packing reads any nonzero byte as 1; unpacking gives the rows back, in both builds.
TEST(DilerodeKernels, PackingRoundTripsInBothBuilds) {
    std::mt19937 rng(5);
    const bool avx2 = cpuHasAvx2();
    // Build 0 is the baseline and build 1 AVX2; without the processor support the loop ends after
    // the first.
    for (int build = 0; build < (avx2 ? 2 : 1); ++build) {
        const PackColumn pack = build == 0 ? PackedKernels<InstructionSet::BASELINE>::packColumn
                                           : PackedKernels<InstructionSet::AVX2>::packColumn;
        const UnpackColumn unpack = build == 0 ? PackedKernels<InstructionSet::BASELINE>::unpackColumn
                                               : PackedKernels<InstructionSet::AVX2>::unpackColumn;
        for (int32_t rows : {0, 1, 31, 32, 33, 64, 100}) {
            SCOPED_TRACE(::testing::Message() << "build " << build << " rows " << rows);
            std::vector<qlLogical> column(rows);
            // About a third are zero and the rest lie between 1 and 200, so a kernel that looked
            // only at the lowest bit of a byte would be caught.
            for (auto& b : column) b = static_cast<qlLogical>(rng() % 3 == 0 ? 0 : 1 + rng() % 200);
            // Rounded up to whole words: 33 rows need 2 words and 0 rows none.
            const size_t W = (rows + 31) / 32;
            // The words start out nonzero so that bits the kernel fails to write show up. The
            // spare word gives the buffer storage for 0 rows.
            std::vector<uint32_t> words(W + 1, 0xDEADBEEFu);
            pack(column.data(), rows, words.data());
            // Row r is bit r % 32 of word r / 32, lowest bit first: row 33 is bit 1 of word 1.
            for (int32_t r = 0; r < rows; ++r) ASSERT_EQ((words[r / 32] >> (r % 32)) & 1, column[r] != 0u) << r;
            // The bits above the last row must be zero. With a full last word there are none, and
            // a shift by 0 would wrongly test the rows themselves; the condition also keeps W - 1
            // from being used when W is 0.
            if (rows % 32 != 0) {
                EXPECT_EQ(words[W - 1] >> (rows % 32), 0u);
            }
            // The extra byte 7 behind the column is a guard: it must still be 7 afterwards, which
            // shows that unpacking wrote nothing directly past the last row.
            std::vector<qlLogical> back(rows + 1, 7);
            unpack(words.data(), rows, back.data());
            for (int32_t r = 0; r < rows; ++r) ASSERT_EQ(back[r], column[r] != 0) << r;
            EXPECT_EQ(back[rows], 7);
        }
    }
}

// Each target word ORs its moves: whole words and bits carried over from the word below.
TEST(DilerodeKernels, GatherColumnsInBothBuilds) {
    std::mt19937 rng(6);
    const bool avx2 = cpuHasAvx2();
    // Lengths below, at and just past 4 and 8 words, and longer ones, again to reach whole vectors
    // and leftovers.
    for (int32_t W : {1, 3, 4, 8, 9, 17, 40}) {
        // Two words more than the target, because the sources start at index 1 or 2 and word w - 1
        // is read as well. For w = 0 that is the word before the source, and a.data() + 2 reaches
        // index W + 1, the last one.
        std::vector<uint32_t> a(W + 2), b(W + 2);
        for (auto& x : a) x = static_cast<uint32_t>(rng());
        for (auto& x : b) x = static_cast<uint32_t>(rng());
        const uint32_t* sources[] = {a.data() + 1, b.data() + 1, a.data() + 2};
        // No shift, a small one and the largest possible within a word. The shift of 0 must take
        // nothing from the word below.
        const int32_t shifts[] = {0, 5, 31};
        std::vector<uint32_t> expected(W);
        for (int32_t w = 0; w < W; ++w)
            for (int k = 0; k < 3; ++k) {
                // The word and the one below it form a 64-bit pair; after the shift its upper half
                // is the result. With a shift of 5, the five highest bits of the lower word become
                // the five lowest of the target. In 64 bits a shift of 0 needs no special case,
                // whereas 32 - 0 would be an undefined shift of a 32-bit word.
                const uint64_t pair = uint64_t{sources[k][w]} << 32 | sources[k][w - 1];
                expected[w] |= static_cast<uint32_t>(pair << shifts[k] >> 32);
            }
        for (int build = 0; build < (avx2 ? 2 : 1); ++build) {
            std::vector<uint32_t> got(W);
            (build == 0 ? PackedKernels<InstructionSet::BASELINE>::gatherColumn
                        : PackedKernels<InstructionSet::AVX2>::gatherColumn)(sources, shifts, 3, got.data(), W);
            EXPECT_EQ(got, expected) << "build " << build << " W " << W;
        }
    }
}

// The one-pass 3 x 3 box in both builds against the walker's routine over the same image:
// columns of every length around both vector widths (and shorter than one vector), two and
// three columns (every column a border one), planes after the first, and logical bytes
// other than 0 and 1.
template <typename T, bool Dilate, bool Binary>
void checkBox3(std::mt19937& rng, const std::vector<int32_t>& dims) {
    const auto numDims = static_cast<int32_t>(dims.size());
    std::vector<int32_t> offsets;  // 3 x 3 over the first two dimensions, column-major order
    for (int32_t dc = -1; dc <= 1; ++dc)
        for (int32_t dr = -1; dr <= 1; ++dr) {
            // Offsets in the third and later dimensions stay 0, so the box never reaches into
            // another plane.
            std::vector<int32_t> o(numDims, 0);
            o[0] = dr;
            o[1] = dc;
            offsets.insert(offsets.end(), o.begin(), o.end());
        }
    // The neighborhood points into the offsets vector, which therefore has to outlive it and must
    // not grow from here on.
    const Neighborhood box{offsets.data(), 9, numDims};
    const WalkerPtr walker(createWalker(&box, dims.data(), numDims, 0));
    int64_t count = 1;
    for (int32_t d : dims) count *= d;
    auto in = randomData<T>(rng, static_cast<size_t>(count));
    if constexpr (Binary)
        for (T& x : in) x = static_cast<T>(x % 3);  // 0, 1 and 2
    std::vector<T> expected(count);
    // The reference result comes from the general routine that follows the walker, not from a
    // plain loop as in the tests above.
    flatByLines<T, Dilate, Binary>(in.data(), expected.data(), walker.get());
    // Dimensions after the second are folded into one number of planes: 17 x 3 x 2 x 2 gives 204 /
    // 51 = 4.
    const int64_t planes = count / (int64_t{dims[0]} * dims[1]);
    std::vector<T> got(count);
    // The last two arguments give the column range, here from 0 to the number of columns in all
    // planes: 12 for 33 x 4 x 3. Columns next to a plane's border must not use those of the next
    // plane.
    baselineKernels<T>().box3[Dilate][Binary](in.data(), got.data(), dims[0], dims[1], 0, planes * dims[1]);
    EXPECT_EQ(got, expected) << "baseline, " << ::testing::PrintToString(dims);
    if (!cpuHasAvx2()) return;
    // Clears the baseline's output for the same reason as in the strip test.
    std::fill(got.begin(), got.end(), T{});
    avx2Kernels<T>().box3[Dilate][Binary](in.data(), got.data(), dims[0], dims[1], 0, planes * dims[1]);
    EXPECT_EQ(got, expected) << "AVX2, " << ::testing::PrintToString(dims);
}

template <typename T, bool Dilate, bool Binary = false>
void checkBox3Sizes(std::mt19937& rng) {
    SCOPED_TRACE(::testing::Message() << ::testing::internal::GetTypeName<T>() << (Dilate ? " dilate" : " erode"));
    // Column lengths lie around 16, 32 and 64, down to a single row, where both vertical neighbors
    // are outside the image.
    for (int32_t n0 : {1, 2, 3, 7, 15, 16, 17, 31, 32, 33, 47, 64, 65, 100})
        for (int32_t n1 : {2, 3, 6}) checkBox3<T, Dilate, Binary>(rng, {n0, n1});
    // Several planes with a column length just past 32, and below a fourth dimension with one just
    // past 16.
    checkBox3<T, Dilate, Binary>(rng, {33, 4, 3});
    checkBox3<T, Dilate, Binary>(rng, {17, 3, 2, 2});
}

TEST(DilerodeKernels, Box3InBothBuildsEqualsTheWalker) {
    std::mt19937 rng(7);
    // Bytes run both operations, signed and unsigned; the wider types take one operation each, so
    // signed and unsigned comparisons occur at each width.
    checkBox3Sizes<uint8_t, true>(rng);
    checkBox3Sizes<uint8_t, false>(rng);
    checkBox3Sizes<int8_t, true>(rng);
    checkBox3Sizes<int8_t, false>(rng);
    checkBox3Sizes<uint16_t, true>(rng);
    checkBox3Sizes<int16_t, false>(rng);
    checkBox3Sizes<int32_t, true>(rng);
    checkBox3Sizes<uint32_t, false>(rng);
    // Logical images use the binary variant, where the data is reduced to 0, 1 and 2.
    checkBox3Sizes<qlLogical, true, true>(rng);
    checkBox3Sizes<qlLogical, false, true>(rng);
}

}  // namespace
