// Tests of the per-sample helpers: flushing, the fixed-point integer part and the fast floor.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "modules/SampleMath.h"

namespace sarnox {
namespace {

// Copies the float's bytes into an integer so a test can tell +0.0f from -0.0f, which compare
// equal as floats.
std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(SampleMath, FlushTurnsZeroAndDenormalsIntoPositiveZeroAndPassesTheRest) {
    // Bits are compared, not values: -0.0f must come out as all-zero bits, i.e. positive zero.
    EXPECT_EQ(bitsOf(SampleMath::flush(-0.0f)), 0u);
    EXPECT_EQ(bitsOf(SampleMath::flush(1e-40f)), 0u);
    EXPECT_EQ(bitsOf(SampleMath::flush(-1e-40f)), 0u);
    // FLT_MIN is the smallest normal float, so it marks the edge: it passes unchanged while the
    // 1e-40 denormals above are flushed.
    EXPECT_EQ(SampleMath::flush(FLT_MIN), FLT_MIN);
    EXPECT_EQ(SampleMath::flush(-0.25f), -0.25f);
    EXPECT_EQ(SampleMath::flush(std::numeric_limits<float>::infinity()), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(SampleMath::flush(std::numeric_limits<float>::quiet_NaN())));
}

TEST(SampleMath, FixedPointIntegerPartRoundsToSixteenFractionBitsFirst) {
    struct Case {
        double value;
        int expected;
    };
    // Values are scaled by 65536 and rounded before the floor: 511.999999 rounds up to 512,
    // -0.000001 (about -0.07 units) rounds to 0, and -0.00001 (about -0.66) rounds to -1. 40000
    // wraps into 16 bits as 40000 - 65536 = -25536.
    const Case cases[] = {
        {0.0, 0},       {3.7, 3},           {-3.2, -4},  {511.99, 511}, {511.999999, 512},
        {-0.000001, 0}, {-0.00001, -1},     {32767.5, 32767}, {40000.0, 40000 - 65536},
    };
    for (const Case& c : cases) EXPECT_EQ(SampleMath::fixedPointIntegerPart(c.value), c.expected) << c.value;
    // For NaN, the only check is that the result lies in the signed 16-bit range.
    const int ofNaN = SampleMath::fixedPointIntegerPart(std::numeric_limits<double>::quiet_NaN());
    EXPECT_GE(ofNaN, -32768);
    EXPECT_LE(ofNaN, 32767);
}

TEST(SampleMath, FastConversionsPassTheRoundingSelfTest) {
    // floor(x) = fast floor, ceil(x) = floor + 1, round(x) = floor(x + 0.5).
    struct Case {
        float value;
        int floor, ceil, round;
    };
    const Case cases[] = {
        {3.14159f, 3, 4, 3},          {4.5623f, 4, 5, 5},          {-3.14159f, -4, -3, -3},
        {-4.5623f, -5, -4, -5},       {65536.5f, 65536, 65537, 65537}, {-65536.5f, -65537, -65536, -65536},
        {-0.4f, -1, 0, 0},            {-0.5f, -1, 0, 0},           {-0.6f, -1, 0, -1},
    };
    for (const Case& c : cases) {
        const int floorValue = SampleMath::fastFloor(c.value);
        EXPECT_EQ(floorValue, c.floor) << c.value;
        EXPECT_EQ(floorValue + 1, c.ceil) << c.value;
        // Rounds by adding 0.5 and flooring, so ties go up: -0.5 becomes 0 and -0.6 becomes -0.1,
        // whose floor is -1.
        EXPECT_EQ(SampleMath::fastFloor(static_cast<float>(c.value + 0.5f)), c.round) << c.value;
    }
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    EXPECT_EQ(SampleMath::roundToEven(2.5), 2);
    EXPECT_EQ(SampleMath::roundToEven(3.5), 4);
    // NaN and the out-of-range 1e30 both give INT32_MIN.
    EXPECT_EQ(SampleMath::roundToEven(std::numeric_limits<double>::quiet_NaN()), INT32_MIN);
    EXPECT_EQ(SampleMath::roundToEven(1e30), INT32_MIN);
}

}  // namespace
}  // namespace sarnox
