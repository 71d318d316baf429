// The two rules for storing a computed double in a result class: halves away from zero with the
// half added in double precision, and limited first then floor(v + 0.5); NaN, the range ends
// and the floating classes alike for both.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "class_conversion.h"

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Inf = std::numeric_limits<double>::infinity();
// The largest double below one half. Adding 0.5 to it gives a tie that rounds to 1.0, so the first
// rule stores 1 where exact arithmetic would store 0.
const double belowHalf = std::nextafter(0.5, 0.0);

TEST(ClassConversion, HalvesGoAwayFromZeroWithTheHalfAddedInDoublePrecision) {
    // The half takes the sign of the value: -2.5 - 0.5 is -3, which the unsigned class then limits
    // to 0.
    const struct {
        double v;
        int expectedInt8;
        int expectedUint8;
    } cases[] = {
        {2.5, 3, 3},    {-2.5, -3, 0},   {-0.5, -1, 0},       {belowHalf, 1, 1}, {-belowHalf, -1, 0},
        {0.0, 0, 0},    {-0.0, 0, 0},    {127.5, 127, 128},   {-128.6, -128, 0}, {255.4, 127, 255},
        {NaN, 0, 0},    {Inf, 127, 255}, {-Inf, -128, 0},     {2.4999, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertTo<int8_t>(c.v), c.expectedInt8) << c.v;
        EXPECT_EQ(convertTo<uint8_t>(c.v), c.expectedUint8) << c.v;
    }
    // The sum with the half is exactly 4294967295, the top of the class, which a double holds
    // without rounding.
    EXPECT_EQ(convertTo<uint32_t>(4294967294.5), 4294967295u);
    EXPECT_EQ(convertTo<int32_t>(-2147483648.4), std::numeric_limits<int32_t>::min());
}

TEST(ClassConversion, LimitedFirstThenHalfUp) {
    // Here the half is added upwards for negative values too: floor(-2.5 + 0.5) is -2. For int8_t,
    // 127.5 is limited to 127 before the half is added.
    const struct {
        double v;
        int expectedInt8;
        int expectedUint8;
    } cases[] = {
        {2.5, 3, 3},     {-2.5, -2, 0},    {-0.5, 0, 0},   {-1.5, -1, 0},     {127.5, 127, 128},
        {300, 127, 255}, {-300, -128, 0},  {NaN, 0, 0},    {Inf, 127, 255},   {-Inf, -128, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(convertLimitedTo<int8_t>(c.v), c.expectedInt8) << c.v;
        EXPECT_EQ(convertLimitedTo<uint8_t>(c.v), c.expectedUint8) << c.v;
    }
}

TEST(ClassConversion, FloatingClassesKeepNaNAndOverflowToInfinity) {
    EXPECT_TRUE(std::isnan(convertTo<float>(NaN)));
    EXPECT_TRUE(std::isnan(convertLimitedTo<double>(NaN)));
    // 1e39 is beyond the largest float, about 3.4e38.
    EXPECT_EQ(convertTo<float>(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(convertLimitedTo<float>(-1e39), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(convertTo<double>(0.1), 0.1);
    EXPECT_EQ(convertTo<float>(0.1), 0.1f);
}

}  // namespace
