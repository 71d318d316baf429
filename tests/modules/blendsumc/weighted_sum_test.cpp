// The vector routines of the weighted sum against the plain element-by-element routine, bit for
// bit, for every pair of input type and result class: random values with the awkward ones mixed
// in (NaN, infinities, signed zeros, halves, the ends of each range), one to eight images,
// lengths that leave a tail, with and without an offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <tuple>
#include <vector>

#include "cpu_dispatch.h"
#include "weighted_sum.h"
#include "weighted_sum_fixed.h"
#include "weighted_sum_vector.h"

namespace {

using namespace blendsumc;

using Types = std::tuple<uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>;

// Fills one image of the given length. About one element in five is taken from the list of special
// values and the rest are spread at random, so ordinary and awkward elements share the same vector
// register. The caller passes one generator through all its draws, so a seed fixes the whole data
// set.
template <typename T>
std::vector<T> sampleData(int32_t count, std::mt19937& random) {
    using limits = std::numeric_limits<T>;
    std::vector<T> specials{limits::lowest(), limits::max(), T(0), T(1)};
    if constexpr (std::is_floating_point_v<T>) {
        for (T v : {limits::quiet_NaN(), limits::infinity(), -limits::infinity(), T(-0.0), T(0.5), T(-2.5), T(1e30),
                    T(-3e-30)})
            specials.push_back(v);
    }
    std::vector<T> data(static_cast<size_t>(count));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (T& v : data) {
        if (random() % 5 == 0) {
            v = specials[random() % specials.size()];
        } else if constexpr (std::is_floating_point_v<T>) {
            // Floating elements lie between -300 and 300, wide enough to pass both ends of the
            // 8-bit classes yet small enough to leave fractions for the rounding to work on.
            v = static_cast<T>((unit(random) - 0.5) * 600.0);
        } else {
            // The width of the range is taken in double: for int32_t, max minus lowest is
            // 4294967295, which would overflow in the type itself.
            v = static_cast<T>(limits::lowest() +
                               unit(random) * (static_cast<double>(limits::max()) - limits::lowest()));
        }
    }
    return data;
}

// Weights that land sums on halves, past the ends of the ranges, and on signed zeros.
std::vector<double> sampleWeights(int32_t count, std::mt19937& random) {
    // 1e300 drives integer results to their limits and, times a large double, overflows to
    // infinity. A zero weight on an infinite element gives NaN, so the list also exercises sums
    // that stop being finite.
    const double choices[] = {0.5, -0.5, 0.25, 1.0, -1.0, 0.3, -0.7, 1e-3, 3.0, -0.0, 0.0, 1e300};
    std::vector<double> w(static_cast<size_t>(count));
    for (double& v : w) v = choices[random() % std::size(choices)];
    return w;
}

// Compares memory and not values: two NaNs of the same bits count as equal, which == would deny,
// and -0.0 differs from 0.0, which == would miss. The size test comes first so that memcmp stays
// inside both vectors.
template <typename Out>
bool sameBits(const std::vector<Out>& a, const std::vector<Out>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Out)) == 0;
}

// For one pair of classes, runs every combination of four image counts and four offsets through
// the plain routine and holds the SSE2 and AVX2 results to it. The plain result is the reference,
// so a mistake shared by all three would not show here.
template <typename In, typename Out>
void compareRoutines(uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t imageCount : {1, 2, 3, 8}) {
        for (double offset : {0.0, -0.0, 0.5, -127.25}) {
            // Lengths run from 37 to 44, eight consecutive values, so any remainder modulo 8 can
            // come up, zero included.
            const int32_t count = 37 + static_cast<int32_t>(random() % 8);
            std::vector<std::vector<In>> images;
            std::vector<const void*> blocks;
            for (int32_t j = 0; j < imageCount; ++j) images.push_back(sampleData<In>(count, random));
            // The terms carry bare pointers: images, blocks and weights must stay alive and
            // unresized until the last routine has run. That is why blocks is filled completely
            // before its data() is taken.
            for (const auto& image : images) blocks.push_back(image.data());
            const std::vector<double> weights = sampleWeights(imageCount, random);
            const SumTerms terms{weights.data(), offset, blocks.data(), imageCount, count};

            std::vector<Out> plain(static_cast<size_t>(count)), sse2(plain.size()), avx2(plain.size());
            sumPlain<In, Out>(terms, plain.data());
            sumSse2<In, Out>(terms, sse2.data());
            EXPECT_TRUE(sameBits(plain, sse2)) << imageCount << " images, offset " << offset;
            // Without AVX2 this half is left out while the SSE2 comparison still counts; calling
            // the routine on such a CPU would stop the program with an illegal instruction.
            if (cpuHasAvx2()) {
                sumAvx2<In, Out>(terms, avx2.data());
                EXPECT_TRUE(sameBits(plain, avx2)) << imageCount << " images, offset " << offset;
            }
        }
    }
}

// Fixes the input class and unfolds the output classes by their index in Types. The index is added
// to the seed, so each output class gets data of its own.
template <typename In, size_t... O>
void compareForEveryOutput(std::index_sequence<O...>, uint32_t seed) {
    (compareRoutines<In, std::tuple_element_t<O, Types>>(seed + static_cast<uint32_t>(O)), ...);
}

// Unfolds the input classes the same way, 100 seeds apart, so that no two pairs share a seed:
// int16_t (index 3) into float (index 6) runs with 306. The spacing holds while Types has at most
// 100 entries.
template <size_t... I>
void compareEveryPair(std::index_sequence<I...>) {
    constexpr auto outputs = std::make_index_sequence<std::tuple_size_v<Types>>();
    (compareForEveryOutput<std::tuple_element_t<I, Types>>(outputs, 100u * static_cast<uint32_t>(I)), ...);
}

TEST(BlendsumcVectorRoutines, GiveThePlainRoutinesBitsForEveryPairOfClasses) {
    compareEveryPair(std::make_index_sequence<std::tuple_size_v<Types>>());
}

// Weights and offsets on multiples of 2^-k, so the integer routine applies: its results against
// the plain routine's, for the inputs it serves and every result class.
template <typename In, typename Out>
void compareFixedPoint(uint32_t seed) {
    std::mt19937 random(seed);
    // Every weight is a multiple of 1/8 and every offset a multiple of 1/16, so four bits of
    // fraction are enough. The largest weighted sum at that scale is 8 images * 3.0 * 16 * 32768 =
    // 12582912, far inside 32 bits. A new choice has to keep both properties or the assertion
    // below fails.
    const double weightChoices[] = {0.5, -0.5, 0.25, 1.0, -1.0, 0.125, 3.0, -0.0, 2.75, -0.375};
    const double offsetChoices[] = {0.0, 0.5, -0.25, 100.0, -1000.5, 0.0625};
    for (int32_t imageCount : {1, 2, 3, 8}) {
        for (int round = 0; round < 4; ++round) {
            // 61 to 68 elements again cover every remainder modulo 8.
            const int32_t count = 61 + static_cast<int32_t>(random() % 8);
            std::vector<std::vector<In>> images;
            std::vector<const void*> blocks;
            for (int32_t j = 0; j < imageCount; ++j) images.push_back(sampleData<In>(count, random));
            for (const auto& image : images) blocks.push_back(image.data());
            std::vector<double> weights(static_cast<size_t>(imageCount));
            for (double& w : weights) w = weightChoices[random() % std::size(weightChoices)];
            const double offset = offsetChoices[random() % std::size(offsetChoices)];
            const SumTerms terms{weights.data(), offset, blocks.data(), imageCount, count};
            const std::optional<FixedPointTerms> fixedPoint = fixedPointTerms<In>(terms);
            // Must come before the dereference below. A failed ASSERT returns from this function,
            // which ends this pair of classes while the others still run.
            ASSERT_TRUE(fixedPoint.has_value()) << imageCount << " images";
            std::vector<Out> plain(static_cast<size_t>(count)), fixed(plain.size());
            sumPlain<In, Out>(terms, plain.data());
            sumFixedPointAvx2<In, Out>(terms, *fixedPoint, fixed.data());
            EXPECT_TRUE(sameBits(plain, fixed)) << imageCount << " images, offset " << offset;
        }
    }
}

template <typename In, size_t... O>
void compareFixedPointForEveryOutput(std::index_sequence<O...>) {
    (compareFixedPoint<In, std::tuple_element_t<O, Types>>(static_cast<uint32_t>(O)), ...);
}

TEST(BlendsumcVectorRoutines, TheIntegerRoutineGivesThePlainRoutinesBits) {
    // The comparison function calls the AVX2 routine without asking, so the question is settled
    // here for the whole test.
    if (!cpuHasAvx2()) GTEST_SKIP() << "the integer routine needs AVX2";
    constexpr auto outputs = std::make_index_sequence<std::tuple_size_v<Types>>();
    compareFixedPointForEveryOutput<uint8_t>(outputs);
    compareFixedPointForEveryOutput<int8_t>(outputs);
    compareFixedPointForEveryOutput<int16_t>(outputs);
}

TEST(BlendsumcVectorRoutines, TheIntegerRoutineTakesOnlySumsItComputesExactly) {
    const uint8_t bytes[4] = {};
    const void* blocks[17] = {};
    for (const void*& b : blocks) b = bytes;
    // Seventeen entries serve both the two-image calls, which read just the first two, and the
    // call that has too many images.
    const double halves[17] = {0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5};
    const double thirds[2] = {1.0 / 3, 0.5};
    // 24000 is the weight with one bit of fraction. 3 * 32768 * 24000 = 2359296000 is above
    // 2147483647, while the unscaled 3 * 32768 * 12000 = 1179648000 would still fit, so the bound
    // has to be taken on the scaled weights.
    const double large[3] = {12000, 12000, 12000};       // 3 * 32768 * 24000 leaves 32 bits, 3 * 255 * 24000 does not
    const double tiny[2] = {0.5, std::ldexp(1.0, -20)};  // needs more than 15 bits of fraction
    EXPECT_TRUE(fixedPointTerms<uint8_t>(SumTerms{halves, 0.25, blocks, 2, 4}).has_value());
    // The finest term decides the shift: 0.5 needs one bit and the offset 0.25 needs two, so at a
    // scale of 4 they become 2 and 1.
    EXPECT_EQ(fixedPointTerms<uint8_t>(SumTerms{halves, 0.25, blocks, 2, 4})->shift, 2);
    // The offset is tested like the weights: 0.1 has no short binary fraction, so it rules the sum
    // out although both weights are halves.
    EXPECT_FALSE(fixedPointTerms<uint8_t>(SumTerms{halves, 0.1, blocks, 2, 4}).has_value());
    EXPECT_FALSE(fixedPointTerms<uint8_t>(SumTerms{thirds, 0, blocks, 2, 4}).has_value());
    // The weights are as simple as before and their sum is small, so what is refused is the number
    // of images; eight are accepted in the comparison test above.
    EXPECT_FALSE(fixedPointTerms<uint8_t>(SumTerms{halves, 0, blocks, 17, 4}).has_value());
    EXPECT_FALSE(fixedPointTerms<int16_t>(SumTerms{large, 0, blocks, 3, 4}).has_value());
    EXPECT_TRUE(fixedPointTerms<uint8_t>(SumTerms{large, 0, blocks, 3, 4}).has_value());
    EXPECT_FALSE(fixedPointTerms<uint8_t>(SumTerms{tiny, 0, blocks, 2, 4}).has_value());
    // The weights pass for uint8_t, so this call and the next are refused for their input class
    // alone.
    EXPECT_FALSE(fixedPointTerms<uint16_t>(SumTerms{halves, 0, blocks, 2, 4}).has_value());
    EXPECT_FALSE(fixedPointTerms<double>(SumTerms{halves, 0, blocks, 2, 4}).has_value());
}

}  // namespace
