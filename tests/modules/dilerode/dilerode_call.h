// Calling dilerode from the tests, and the random images and masks they compare on.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "module_test.h"
#include "pak.h"

namespace dilerode_test {

// The method on image and mask, with a zero height of the mask's size unless one is given.
inline pak::CallResult run(const std::string& method, const qlArray* image, const qlArray* nhood,
                           const qlArray* height = nullptr) {
    pak::ArrayPtr name = pak::makeString(method);
    pak::ArrayPtr zeros;
    if (height == nullptr) {
        zeros = pak::makeArray<double>(pak::dimsOf(nhood));
        height = zeros.get();
    }
    return pak::call("dilerode", {name.get(), image, nhood, height});
}

inline pak::CallResult runWithM(const std::string& method, const qlArray* image, const qlArray* nhood, double m) {
    pak::ArrayPtr name = pak::makeString(method);
    pak::ArrayPtr height = pak::makeArray<double>(pak::dimsOf(nhood));
    pak::ArrayPtr mArray = pak::makeScalar(m);
    return pak::call("dilerode", {name.get(), image, nhood, height.get(), mArray.get()});
}

inline int64_t countOf(const pak::Dims& dims) {
    int64_t n = 1;
    for (int32_t s : dims) n *= s;
    return n;
}

// Calls fn.template operator()<T>() for each class the walker path takes.
template <typename Fn>
void forEachWalkerType(Fn fn) {
    fn.template operator()<double>();
    fn.template operator()<float>();
    fn.template operator()<int8_t>();
    fn.template operator()<uint8_t>();
    fn.template operator()<int16_t>();
    fn.template operator()<uint16_t>();
    fn.template operator()<int32_t>();
    fn.template operator()<uint32_t>();
}

// Values with many ties and the class's extremes, so windows meet equal and edge values.
template <typename T>
std::vector<T> randomValues(std::mt19937& rng, int64_t count) {
    std::vector<T> v(static_cast<size_t>(count));
    std::uniform_int_distribution<int> pick(0, 19);
    std::uniform_int_distribution<int> small(-20, 20);
    for (T& x : v) {
        const int r = pick(rng);
        if (r == 0) x = std::numeric_limits<T>::lowest();
        else if (r == 1) x = std::numeric_limits<T>::max();
        else if (std::is_unsigned_v<T>) x = static_cast<T>(small(rng) + 20);
        else x = static_cast<T>(small(rng));
    }
    return v;
}

inline std::vector<uint8_t> randomBits(std::mt19937& rng, int64_t count, double density) {
    std::bernoulli_distribution bit(density);
    std::vector<uint8_t> v(static_cast<size_t>(count));
    for (uint8_t& b : v) b = bit(rng);
    return v;
}

inline std::vector<double> randomMask(std::mt19937& rng, int64_t count) {
    std::vector<double> v;
    for (uint8_t b : randomBits(rng, count, 0.6)) v.push_back(b);
    return v;
}

// Image sizes the comparisons run on: single pixel, empty, rows, columns, 2-D, 3-D and 4-D,
// and columns long enough for the vector loops of the interior (and their leftover pixels).
inline std::vector<pak::Dims> imageSizes() {
    return {{1, 1},    {0, 3},    {4, 0},       {1, 9},  {9, 1},     {6, 7},
            {4, 3, 2}, {3, 5, 4}, {3, 2, 2, 3}, {77, 4}, {45, 3, 2}, {37, 1, 2, 2}};
}

// Mask sizes: odd and even (asymmetric centres), 1-D runs, and 3-D.
inline std::vector<pak::Dims> maskSizes() {
    return {{1, 1}, {3, 3}, {2, 2}, {1, 4}, {3, 1}, {2, 3}, {4, 4}, {2, 2, 2}, {3, 1, 3}, {5, 1, 1, 2}};
}

// Masks of ones that go one side at a time: odd and even sides, long sides (block scans for
// integers), 3-D and 4-D, sides along dimensions the image does not have, and a 3 x 3 with a
// further side of 1 (one pass, though not split into sides).
inline std::vector<pak::Dims> boxSizes() {
    return {{3, 3}, {3, 3, 1}, {2, 5}, {5, 5}, {4, 1, 3}, {1, 5, 5}, {3, 3, 3}, {9, 9}, {3, 1, 1, 3}, {1, 1, 3, 3}};
}

// Each mask size as a mask of ones, both directions: check(size, ones, dilate).
template <typename Check>
void forEachMaskOfOnes(const std::vector<pak::Dims>& sizes, Check check) {
    for (const pak::Dims& size : sizes) {
        const std::vector<double> ones(static_cast<size_t>(countOf(size)), 1.0);
        for (bool dilate : {true, false}) {
            SCOPED_TRACE(::testing::Message()
                         << "mask of ones " << ::testing::PrintToString(size) << (dilate ? " dilate" : " erode"));
            check(size, ones, dilate);
        }
    }
}

// Every image size with every box of ones, both directions: check(size, box, ones, dilate).
template <typename Check>
void forEachBoxCase(Check check) {
    for (const pak::Dims& size : imageSizes()) {
        SCOPED_TRACE(::testing::Message() << "image " << ::testing::PrintToString(size));
        forEachMaskOfOnes(boxSizes(), [&](const pak::Dims& box, const std::vector<double>& ones, bool dilate) {
            check(size, box, ones, dilate);
        });
    }
}

// One random case: an image size, a mask of random 0s and 1s on a mask size, and the method's
// direction.
struct RandomCase {
    pak::Dims size;
    pak::Dims maskSize;
    std::vector<double> mask;
    bool dilate;
};

// The one nest of the random comparisons: every image size with every mask size, a fresh
// random mask each, both directions; check(c) calls the method and compares it with its
// reference.
template <typename Check>
void forEachRandomCase(std::mt19937& rng, Check check) {
    for (const pak::Dims& size : imageSizes()) {
        for (const pak::Dims& maskSize : maskSizes()) {
            const std::vector<double> mask = randomMask(rng, countOf(maskSize));
            for (bool dilate : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "image " << ::testing::PrintToString(size) << " mask "
                                                  << ::testing::PrintToString(maskSize) << " "
                                                  << ::testing::PrintToString(mask) << (dilate ? " dilate" : " erode"));
                check(RandomCase{size, maskSize, mask, dilate});
            }
        }
    }
}

}  // namespace dilerode_test
