// The vector routines of the weighted sum against the plain element-by-element routine, bit for
// bit, for every pair of input type and result class: random values with the awkward ones mixed
// in (NaN, infinities, signed zeros, halves, the ends of each range), one to eight images,
// lengths that leave a tail, with and without an offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "weighted_sum.h"
#include "weighted_sum_vector.h"

namespace {

using namespace blendsumc;

using Types = std::tuple<uint8_t, int8_t, uint16_t, int16_t, uint32_t, int32_t, float, double>;

template <typename T>
std::vector<T> sampleData(int32_t count, std::mt19937& random) {
    using limits = std::numeric_limits<T>;
    std::vector<T> specials{limits::lowest(), limits::max(), T(0), T(1)};
    if constexpr (std::is_floating_point_v<T>) {
        for (T v : {limits::quiet_NaN(), limits::infinity(), -limits::infinity(), T(-0.0), T(0.5), T(-2.5),
                    T(1e30), T(-3e-30)})
            specials.push_back(v);
    }
    std::vector<T> data(static_cast<size_t>(count));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (T& v : data) {
        if (random() % 5 == 0) {
            v = specials[random() % specials.size()];
        } else if constexpr (std::is_floating_point_v<T>) {
            v = static_cast<T>((unit(random) - 0.5) * 600.0);
        } else {
            v = static_cast<T>(limits::lowest() + unit(random) * (static_cast<double>(limits::max()) - limits::lowest()));
        }
    }
    return data;
}

// Weights that land sums on halves, past the ends of the ranges, and on signed zeros.
std::vector<double> sampleWeights(int32_t count, std::mt19937& random) {
    const double choices[] = {0.5, -0.5, 0.25, 1.0, -1.0, 0.3, -0.7, 1e-3, 3.0, -0.0, 0.0, 1e300};
    std::vector<double> w(static_cast<size_t>(count));
    for (double& v : w) v = choices[random() % std::size(choices)];
    return w;
}

template <typename Out>
bool sameBits(const std::vector<Out>& a, const std::vector<Out>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(Out)) == 0;
}

template <typename In, typename Out>
void compareRoutines(uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t imageCount : {1, 2, 3, 8}) {
        for (double offset : {0.0, -0.0, 0.5, -127.25}) {
            const int32_t count = 37 + static_cast<int32_t>(random() % 8);
            std::vector<std::vector<In>> images;
            std::vector<const void*> blocks;
            for (int32_t j = 0; j < imageCount; ++j) images.push_back(sampleData<In>(count, random));
            for (const auto& image : images) blocks.push_back(image.data());
            const std::vector<double> weights = sampleWeights(imageCount, random);
            const SumTerms terms{weights.data(), offset, blocks.data(), imageCount, count};

            std::vector<Out> plain(static_cast<size_t>(count)), sse2(plain.size()), avx2(plain.size());
            sumPlain<In, Out>(terms, plain.data());
            sumSse2<In, Out>(terms, sse2.data());
            EXPECT_TRUE(sameBits(plain, sse2)) << imageCount << " images, offset " << offset;
            if (__builtin_cpu_supports("avx2")) {
                sumAvx2<In, Out>(terms, avx2.data());
                EXPECT_TRUE(sameBits(plain, avx2)) << imageCount << " images, offset " << offset;
            }
        }
    }
}

template <typename In, size_t... O>
void compareForEveryOutput(std::index_sequence<O...>, uint32_t seed) {
    (compareRoutines<In, std::tuple_element_t<O, Types>>(seed + static_cast<uint32_t>(O)), ...);
}

template <size_t... I>
void compareEveryPair(std::index_sequence<I...>) {
    constexpr auto outputs = std::make_index_sequence<std::tuple_size_v<Types>>();
    (compareForEveryOutput<std::tuple_element_t<I, Types>>(outputs, 100u * static_cast<uint32_t>(I)), ...);
}

TEST(BlendsumcVectorRoutines, GiveThePlainRoutinesBitsForEveryPairOfClasses) {
    compareEveryPair(std::make_index_sequence<std::tuple_size_v<Types>>());
}

TEST(BlendsumcVectorRoutines, TheWidestRoutineIsTheOneThisProcessorRuns) {
    EXPECT_EQ(widestVectorWidth(), __builtin_cpu_supports("avx2") ? VectorWidth::AVX2 : VectorWidth::SSE2);
}

}  // namespace
