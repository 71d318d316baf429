// The two rules for storing a computed double in a result class: halves away from zero with the
// half added in double precision, and limited first then floor(v + 0.5); NaN, the range ends
// and the floating classes alike for both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <limits>
#include <vector>

#include "class_conversion.h"
#include "class_conversion_lanes.h"
#include "cpu_dispatch.h"

namespace {

// This and the next two constants have to stand above LANE_VALUES, which uses NaN and Inf; objects
// in one source file are initialised from top to bottom.
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// Equals 0.5 - 2^-54. Adding 0.5 gives 1 - 2^-54, halfway between two doubles, and the tie goes to
// 1.0, so the conversion yields 1 where exact arithmetic would yield 0.
const double belowHalf = std::nextafter(0.5, 0.0);

// The half is added with the sign of the value, the fraction is cut off and the result limited:
// -2.5 becomes -3.0 and then -3, or 0 for uint8_t, and -128.6 becomes -129.1 and ends at -128.
TEST(ClassConversion, HalvesGoAwayFromZeroWithTheHalfAddedInDoublePrecision) {
    const struct {
        double v;
        int expectedInt8;
        int expectedUint8;
    } cases[] = {
        {2.5, 3, 3}, {-2.5, -3, 0},   {-0.5, -1, 0},     {belowHalf, 1, 1}, {-belowHalf, -1, 0},
        {0.0, 0, 0}, {-0.0, 0, 0},    {127.5, 127, 128}, {-128.6, -128, 0}, {255.4, 127, 255},
        {NaN, 0, 0}, {Inf, 127, 255}, {-Inf, -128, 0},   {2.4999, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertTo<int8_t>(c.v), c.expectedInt8) << c.v;
        EXPECT_EQ(convertTo<uint8_t>(c.v), c.expectedUint8) << c.v;
    }
    // The sum 4294967295.0 is exactly the largest uint32_t, so the value must come through without
    // being wrapped.
    EXPECT_EQ(convertTo<uint32_t>(4294967294.5), 4294967295u);
    // -2147483648.4 - 0.5 is -2147483648.9, below the range before its fraction is cut off; the
    // expected result is the lowest int32_t.
    EXPECT_EQ(convertTo<int32_t>(-2147483648.4), std::numeric_limits<int32_t>::min());
}

TEST(ClassConversion, LimitedFirstThenHalfUp) {
    const struct {
        double v;
        int expectedInt8;
        int expectedUint8;
    } cases[] = {
        {2.5, 3, 3},     {-2.5, -2, 0},   {-0.5, 0, 0}, {-1.5, -1, 0},   {127.5, 127, 128},
        {300, 127, 255}, {-300, -128, 0}, {NaN, 0, 0},  {Inf, 127, 255}, {-Inf, -128, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertLimitedTo<int8_t>(c.v), c.expectedInt8) << c.v;
        EXPECT_EQ(convertLimitedTo<uint8_t>(c.v), c.expectedUint8) << c.v;
    }
}

// 1e39 is above the largest float, about 3.4e38. Floating classes are neither limited nor rounded
// to whole numbers, so it turns into infinity, where an integer class would stop at its end.
TEST(ClassConversion, FloatingClassesKeepNaNAndOverflowToInfinity) {
    EXPECT_TRUE(std::isnan(convertTo<float>(NaN)));
    EXPECT_TRUE(std::isnan(convertLimitedTo<double>(NaN)));
    EXPECT_EQ(convertTo<float>(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(convertLimitedTo<float>(-1e39), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(convertTo<double>(0.1), 0.1);
    EXPECT_EQ(convertTo<float>(0.1), 0.1f);
}

// The vector forms against convertTo, value by value: halves, the double just below a half
// (whose half-added sum rounds up), every class's limits and the halves around them, NaN,
// infinities and the single range's end.
const std::vector<double> LANE_VALUES = {0.49999999999999994,
                                         0.5,
                                         1.5,
                                         2.5,
                                         -0.5,
                                         -1.5,
                                         -0.49999999999999994,
                                         -0.0,
                                         0.0,
                                         254.5,
                                         255.49999999999997,
                                         255.5,
                                         256,
                                         -127.5,
                                         -128.5,
                                         -129,
                                         32766.5,
                                         32767.5,
                                         -32768.5,
                                         65534.5,
                                         65535.5,
                                         2147483646.5,
                                         2147483647.5,
                                         -2147483648.5,
                                         -2147483649,
                                         4294967294.5,
                                         4294967295.5,
                                         1e300,
                                         -1e300,
                                         NaN,
                                         Inf,
                                         -Inf,
                                         7.25,
                                         -7.75,
                                         3.4028235e38,
                                         3.40282357e38,
                                         -3.4028236e38,
                                         1e-320,
                                         0.1,
                                         -65536.5};

// Any NaN matches any other, because the payload may differ between the scalar and the vector
// path. Other floating values are compared by their bits, which tells -0.0 from 0.0.
template <typename T>
bool sameValue(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
        return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
    return a == b;
}

// The attribute lets this one function use AVX2 instructions without building the whole file for
// them. It also means that a caller has to make sure the CPU has AVX2 before entering, even for
// the two-lane form.
template <typename T>
[[gnu::target("avx2")]] void expectLanesAsConvertTo() {
    // Slides a window of eight values along the list in steps of two, so a value meets the wider
    // forms in different lanes. The condition keeps the loads inside the list; with an odd number
    // of values the last one would never be reached.
    for (size_t k = 0; k + 8 <= LANE_VALUES.size(); k += 2) {
        const double* v = LANE_VALUES.data() + k;
        T two[2], four[4], eight[8];
        storeConverted2(two, _mm_loadu_pd(v));
        storeConverted4(four, _mm256_loadu_pd(v));
        // The first register supplies results 0 to 3 and the second 4 to 7, so swapped halves
        // would show up as wrong values.
        storeConverted8(eight, _mm256_loadu_pd(v), _mm256_loadu_pd(v + 4));
        for (size_t i = 0; i < 8; ++i) {
            // convertTo is the reference for all three widths. The narrower forms started from the
            // same address, so their lane i holds the same value v[i].
            const T expected = convertTo<T>(v[i]);
            EXPECT_TRUE(sameValue(eight[i], expected)) << "eight lanes, value " << v[i];
            if (i < 4) {
                EXPECT_TRUE(sameValue(four[i], expected)) << "four lanes, value " << v[i];
            }
            if (i < 2) {
                EXPECT_TRUE(sameValue(two[i], expected)) << "two lanes, value " << v[i];
            }
        }
    }
}

TEST(ClassConversion, TheVectorFormsGiveConvertTosValues) {
    // Skips the two-lane comparison as well, since it sits in the same AVX2 function.
    if (!cpuHasAvx2()) GTEST_SKIP() << "the four- and eight-lane forms need AVX2";
    expectLanesAsConvertTo<uint8_t>();
    expectLanesAsConvertTo<int8_t>();
    expectLanesAsConvertTo<uint16_t>();
    expectLanesAsConvertTo<int16_t>();
    expectLanesAsConvertTo<uint32_t>();
    expectLanesAsConvertTo<int32_t>();
    expectLanesAsConvertTo<float>();
    expectLanesAsConvertTo<double>();
}

}  // namespace
