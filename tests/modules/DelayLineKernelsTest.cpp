// Tests of the ring buffer, the delay line's interpolations and the block convolver.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modules/DelayLineKernel.h"
#include "modules/RingDelay.h"
#include "modules/TestSignals.h"
#include "modules/TimeDomainConvolverKernel.h"

namespace sarnox {
namespace {

using test::inf;
using test::nan;
using test::ramp;
using Kind = DelayLineKernel::Interpolation;

// Lists every interpolation kind, so the loops below run each test once per kind.
const Kind allKinds[] = {Kind::truncation, Kind::rounding, Kind::linear, Kind::spline4, Kind::hermite4, Kind::spline6};

TEST(RingDelay, SizesArePowersOfTwoAndBigRingsStay) {
    // Each pair is {requested entries, expected size}: a request rounds up to the next power of
    // two (44100 gives 65536, 65539 gives 131072) and 0 still gives one entry. The write position
    // starts at the last entry, size - 1.
    const int requests[][2] = {{0, 1}, {1, 1}, {3, 4}, {44100, 65536}, {65536, 65536}, {65539, 131072}};
    for (const auto& request : requests) {
        RingDelay ring;
        ring.setSize(request[0]);
        EXPECT_EQ(ring.size(), request[1]) << request[0];
        EXPECT_EQ(ring.mask(), request[1] - 1);
        EXPECT_EQ(ring.writePosition(), request[1] - 1);
    }
    RingDelay big;
    // 2^20 + 1 entries rounds up to 2^21.
    big.setSize((1 << 20) + 1);
    EXPECT_EQ(big.size(), 1 << 21);
    big.setSize(16);  // a ring above 2^20 entries keeps its size
    EXPECT_EQ(big.size(), 1 << 21);
    RingDelay huge;
    // The largest int is held to RingDelay::maxSize instead of being rounded up.
    huge.setSize(std::numeric_limits<int>::max());
    EXPECT_EQ(huge.size(), RingDelay::maxSize);
}

// Each test builds a fresh rig, so samples written by one kind or length never reach another
// test's reads.
struct RingDelayRig {
    RingDelay ring;
    RingDelayRig() { ring.setSize(DelayLineKernel::ringRequest); }
    /// Runs the input through in blocks of 64 with one length for every sample.
    std::vector<float> run(Kind kind, const std::vector<float>& input, float delaySamples) {
        // One length per sample, so the per-sample path of process is the one under test.
        std::vector<float> delays(input.size(), delaySamples), output(input.size());
        for (std::size_t at = 0; at < input.size(); at += 64) {
            // The last block may be short: for 100 input samples the blocks are 64 and 36.
            const int n = static_cast<int>(std::min<std::size_t>(64, input.size() - at));
            DelayLineKernel::process(ring, kind, input.data() + at, delays.data() + at, 0.0f, output.data() + at, n);
        }
        return output;
    }
};

TEST(DelayLineKernel, ZeroLengthPassesThroughOrDelaysByTheKindsMinimum) {
    const auto input = ramp(128);
    for (Kind kind : allKinds) {
        // The lowest delay each kind reaches for a zero length: 2 samples for spline6, 1 for
        // spline4 and hermite4, none for the others.
        const int minimum = kind == Kind::spline6 ? 2 : (kind == Kind::spline4 || kind == Kind::hermite4 ? 1 : 0);
        for (bool perSample : {true, false}) {
            RingDelayRig rig;
            std::vector<float> output(128);
            // Both paths are held to the same expectation: a vector of zero lengths, and a null
            // lengths pointer with 0.0f as the following argument.
            if (perSample) {
                output = rig.run(kind, input, 0.0f);
            } else {
                DelayLineKernel::process(rig.ring, kind, input.data(), nullptr, 0.0f, output.data(), 128);
            }
            // Checking from sample 8 keeps i - minimum in range and leaves out the first samples.
            for (int i = 8; i < 128; ++i) {
                ASSERT_FLOAT_EQ(output[i], input[i - minimum]) << static_cast<int>(kind) << " sample " << i;
            }
        }
    }
}

TEST(DelayLineKernel, FractionalLengthsReadBetweenEntries) {
    // Every interpolating kind reproduces a straight line exactly; the non-interpolating ones take the whole part.
    const auto input = ramp(256);
    for (Kind kind : allKinds) {
        for (float d : {2.25f, 2.75f, 3.5f, 17.125f}) {
            RingDelayRig rig;
            const auto output = rig.run(kind, input, d);
            const bool interpolates = kind != Kind::truncation && kind != Kind::rounding;
            // Starting at 64 keeps the longest length, 17.125 plus the interpolation taps, within
            // samples already written.
            for (int i = 64; i < 256; ++i) {
                // The expectation input[i] - d treats the ramp as rising by one per sample.
                // Rounding is held to the truncated index too, so 2.75 reads 2 back, as in the
                // split case below.
                const double expected = interpolates ? input[i] - d : input[i - static_cast<int>(d)];
                ASSERT_NEAR(output[i], expected, 1e-3) << static_cast<int>(kind) << " d " << d << " sample " << i;
            }
        }
    }
    // The documented case: 0.75 of the sample 2 back and 0.25 of the one 3 back.
    RingDelayRig rig;
    // The 4 is at index 9 and the 8 at index 10. At output 12 the reads are index 10 (two back)
    // and index 9 (three back), giving 0.75·8 + 0.25·4 = 7. At output 13 they are index 11 (zero)
    // and index 10, giving 0.25·8 = 2.
    const std::vector<float> pair = {0, 0, 0, 0, 0, 0, 0, 0, 0, 4.0f, 8.0f, 0, 0, 0, 0, 0};
    const auto output = rig.run(Kind::linear, pair, 2.25f);
    EXPECT_FLOAT_EQ(output[12], 0.75f * 8.0f + 0.25f * 4.0f);
    EXPECT_FLOAT_EQ(output[13], 0.25f * 8.0f);
}

TEST(DelayLineKernel, HigherOrderKindsFollowASineMoreClosely) {
    const double w = 0.2;
    std::vector<float> input(512);
    for (std::size_t i = 0; i < input.size(); ++i) input[i] = static_cast<float>(std::sin(w * i));
    const float d = 5.5f;
    auto worst = [&](Kind kind) {
        RingDelayRig rig;
        const auto output = rig.run(kind, input, d);
        double error = 0.0;
        // The reference is the exact sine at the fractional time i - d, evaluated in double.
        for (int i = 64; i < 512; ++i) error = std::max(error, std::fabs(output[i] - std::sin(w * (i - d))));
        return error;
    };
    const double linear = worst(Kind::linear), spline4 = worst(Kind::spline4), hermite = worst(Kind::hermite4),
                 spline6 = worst(Kind::spline6);
    // The bounds order the kinds: linear is the coarsest, spline4 and hermite4 are at least four
    // times closer, and spline6 is the closest.
    EXPECT_LT(linear, 6e-3);
    EXPECT_LT(spline4, linear / 4.0);
    EXPECT_LT(hermite, linear / 4.0);
    EXPECT_LT(spline6, spline4);
    EXPECT_LT(spline6, 1e-4);
}

TEST(DelayLineKernel, LengthsAreTakenIntoRangeBeforeTheSplit) {
    struct Case {
        float d;
        Kind kind;
        int whole;
        float fraction;
    };
    // Each row gives the whole and fractional parts expected from split. NaN and negative lengths
    // become 0, and anything at or above 65536, infinity included, becomes 65535. A length below a
    // kind's minimum becomes that minimum with no fraction: 0.5 under hermite4 gives 1, and 1.5 or
    // -inf under spline6 gives 2. Rounding keeps the fraction (2.75 gives 2 and 0.75), although
    // its output uses only the whole part.
    const Case cases[] = {
        {nan, Kind::truncation, 0, 0.0f},  {-5.0f, Kind::linear, 0, 0.0f},
        {-inf, Kind::spline6, 2, 0.0f},    {inf, Kind::truncation, 65535, 0.0f},
        {1e9f, Kind::linear, 65535, 0.0f}, {65536.0f, Kind::hermite4, 65535, 0.0f},
        {0.5f, Kind::hermite4, 1, 0.0f},   {1.5f, Kind::spline6, 2, 0.0f},
        {2.75f, Kind::rounding, 2, 0.75f},
    };
    for (const Case& c : cases) {
        const auto split = DelayLineKernel::split(c.d, c.kind);
        EXPECT_EQ(split.whole, c.whole) << c.d;
        EXPECT_FLOAT_EQ(split.fraction, c.fraction) << c.d;
    }
    // Rounded to the nearest 1/65536 first: just below a whole number reads as that number.
    const auto nearlyThree = DelayLineKernel::split(2.9999999f, Kind::linear);
    EXPECT_EQ(nearlyThree.whole, 3);
    EXPECT_NEAR(nearlyThree.fraction, 0.0f, 1e-6f);
}

TEST(DelayLineKernel, LongestLengthNeedsNoGrowth) {
    for (Kind kind : {Kind::hermite4, Kind::spline6}) {
        RingDelayRig rig;
        const int size = rig.ring.size();
        // A unit impulse at sample 0 read at the longest length must land exactly on output 65535,
        // with its neighbours at 0, while the ring keeps its size.
        std::vector<float> input(65536 + 64, 0.0f);
        input[0] = 1.0f;
        const auto output = rig.run(kind, input, 65535.0f);
        EXPECT_EQ(rig.ring.size(), size);
        EXPECT_FLOAT_EQ(output[65535], 1.0f) << static_cast<int>(kind);
        EXPECT_EQ(output[65534], 0.0f);
        EXPECT_EQ(output[65536], 0.0f);
    }
}

TEST(DelayLineKernel, NonFiniteInputEntersTheRingAsSilence) {
    RingDelayRig rig;
    std::vector<float> input(64, 1.0f);
    input[10] = nan;
    input[11] = inf;
    input[12] = -inf;
    const auto output = rig.run(Kind::spline6, input, 4.0f);
    for (float y : output) EXPECT_TRUE(std::isfinite(y));
    // Every ring entry is checked, not just the output, so no NaN or infinity is left stored for a
    // later read.
    for (int i = 0; i < rig.ring.size(); ++i) ASSERT_TRUE(std::isfinite(rig.ring.data()[i])) << i;
}

// --- Convolver -----------------------------------------------------------------------------------------------

std::vector<float> pseudoNoise(std::size_t length, unsigned seed) {
    std::vector<float> samples(length);
    for (float& s : samples) {
        // A linear congruential step, so a given seed always gives the same samples.
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits divided by 2^23 lie in [0, 2), so each sample lies in [-1, 1).
        s = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
    }
    return samples;
}

TEST(TimeDomainConvolverKernel, EachOutputIsTheDirectConvolutionOfItsHalves) {
    for (int n : {8, 64, 256}) {
        // Each output is the full linear convolution of one h-sample half of a with the same half
        // of b. That result has 2h - 1 = n - 1 terms, so out[n-1] must be 0; for n = 8 the terms
        // are out[0..6].
        const int h = n / 2;
        const auto a = pseudoNoise(n, 1u), b = pseudoNoise(n, 2u);
        std::vector<float> out0(n, 7.0f), out1(n, 7.0f);  // stale values must not survive
        TimeDomainConvolverKernel::process(a.data(), b.data(), out0.data(), out1.data(), n);
        for (int half = 0; half < 2; ++half) {
            const std::vector<float>& out = half == 0 ? out0 : out1;
            for (int k = 0; k < n; ++k) {
                double expected = 0.0;
                for (int i = 0; i < h; ++i) {
                    const int j = k - i;
                    // Only terms with j inside the half count, which gives the direct sum to
                    // compare against.
                    if (j >= 0 && j < h) expected += static_cast<double>(a[half * h + i]) * b[half * h + j];
                }
                ASSERT_NEAR(out[k], expected, 1e-4) << "n " << n << " half " << half << " sample " << k;
            }
            EXPECT_EQ(out[n - 1], 0.0f);
        }
    }
}

TEST(TimeDomainConvolverKernel, UnitImpulseCopiesTheFirstHalf) {
    const int n = 64;
    const auto a = pseudoNoise(n, 3u);
    std::vector<float> b(n, 0.0f), out0(n), out1(n);
    // The first half of b is a unit impulse and its second half is all zeros. So out0 copies the
    // first half of a and is followed by zeros, and out1 is zero throughout.
    b[0] = 1.0f;
    TimeDomainConvolverKernel::process(a.data(), b.data(), out0.data(), out1.data(), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(out0[i], i < n / 2 ? a[i] : 0.0f) << i;
        EXPECT_EQ(out1[i], 0.0f) << i;
    }
}

}  // namespace
}  // namespace sarnox
