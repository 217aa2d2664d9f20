// Tests of the comb, allpass, crossover and FIR kernels: impulse responses, band sums, control ranges, recovery.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "modules/AllpassFilterKernel.h"
#include "modules/CombFilterKernel.h"
#include "modules/DelayTimeLength.h"
#include "modules/FifthOrderCrossoverKernel.h"
#include "modules/FirstOrderCrossoverKernel.h"
#include "modules/HilbertFirKernel.h"
#include "modules/TestSignals.h"

namespace sarnox {
namespace {

using test::impulse;
using test::inf;
using test::nan;

// --- Delay length --------------------------------------------------------------------------------------------

TEST(DelayTimeLength, TimesBecomeLoopLengthsWithinTheRing) {
    using Rounding = DelayTimeLength::Rounding;
    // 44.1 samples per millisecond at 44.1 kHz, with a ring of 44100 entries.
    const double perMs = 44100 * 0.001;
    const int ring = 44100;
    struct Case {
        float timeMs;
        Rounding rounding;
        int expected;
    };
    // Zero, negative, NaN and −∞ times all give the shortest loop of 2. Infinite times, 1000 ms
    // (44100 samples) and 1e30 are held to ring − 1 = 44099. 999 ms is 44055.9 samples, truncated
    // to 44055, and 10 ms is exactly 441 under either rounding.
    const Case cases[] = {
        {0.0f, Rounding::towardZero, 2},
        {-3.0f, Rounding::nearestEven, 2},
        {nan, Rounding::towardZero, 2},
        {-inf, Rounding::nearestEven, 2},
        {inf, Rounding::towardZero, ring - 1},
        {1000.0f, Rounding::towardZero, ring - 1},
        {1e30f, Rounding::nearestEven, ring - 1},
        {999.0f, Rounding::towardZero, 44055},
        {10.0f, Rounding::towardZero, 441},
        {10.0f, Rounding::nearestEven, 441},
        // 0.9 samples' worth: truncated to 0 (shortest loop) or rounded to 1
        {0.9f / 44.1f, Rounding::towardZero, 2},
        {0.9f / 44.1f, Rounding::nearestEven, 1},
    };
    // The time is streamed into each failure so the failing case can be identified.
    for (const Case& c : cases) {
        EXPECT_EQ(DelayTimeLength::lengthFor(c.timeMs, perMs, ring, c.rounding), c.expected) << c.timeMs;
    }
    // Ties round to even: 2.5 samples give 2, 3.5 give 4.
    EXPECT_EQ(DelayTimeLength::lengthFor(2.5f, 1.0, ring, Rounding::nearestEven), 2);
    EXPECT_EQ(DelayTimeLength::lengthFor(3.5f, 1.0, ring, Rounding::nearestEven), 4);
}

// The length still follows the clamping rules (NaN gives 2; ∞ gives 44099 with a ring of 44100),
// but lastTimeMs stays at −1 after either call.
TEST(DelayTimeLength, NonFiniteTimesAreNotKept) {
    DelayTimeLength length;
    length.update(nan, 44.1f, 44100, DelayTimeLength::Rounding::towardZero);
    EXPECT_EQ(length.lengthSamples, 2);
    EXPECT_EQ(length.lastTimeMs, -1.0f);
    length.update(inf, 44.1f, 44100, DelayTimeLength::Rounding::towardZero);
    EXPECT_EQ(length.lengthSamples, 44099);
    EXPECT_EQ(length.lastTimeMs, -1.0f);
}

// --- Comb ----------------------------------------------------------------------------------------------------

struct CombRig {
    // Wraps one comb kernel prepared for the given sample rate, 44100 unless one is passed.
    CombFilterKernel kernel;
    explicit CombRig(int sampleRate = 44100) { kernel.prepare(sampleRate); }
    // The delay time is held constant for the whole input, and the input is processed in one call.
    std::vector<float> run(const std::vector<float>& input, float delayMs, float feedback, float damp) {
        std::vector<float> delay(input.size(), delayMs), output(input.size());
        kernel.process(input.data(), delay.data(), output.data(), static_cast<int>(input.size()), feedback, damp);
        return output;
    }
};

// 1 ms is 44.1 samples, truncated to a loop of 44. The output holds only the looped signal, so
// sample 0 is 0, and the echoes at 44, 88 and 132 are 1, 0.5 and 0.25.
TEST(CombFilterKernel, UndampedImpulseResponseRepeatsEveryLoopScaledByTheFeedback) {
    CombRig rig;
    const int loop = 44;  // 1 ms at 44.1 kHz, truncated
    const auto out = rig.run(impulse(5 * loop + 8), 1.0f, 0.5f, 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool echo = i > 0 && i % loop == 0;
        const double expected = echo ? std::pow(0.5, static_cast<double>(i / loop) - 1.0) : 0.0;
        EXPECT_FLOAT_EQ(out[i], static_cast<float>(expected)) << "sample " << i;
    }
}

TEST(CombFilterKernel, DampingLowPassesTheLoop) {
    CombRig rig;
    const int loop = 44;
    const float feedback = 0.5f, damp = 0.25f;
    const auto out = rig.run(impulse(3 * loop + 1), 1.0f, feedback, damp);
    // The first echo is the impulse; the store then holds (1 - damp) and decays by damp per sample,
    // and each of its samples goes back into the ring scaled by the feedback: the second echo is
    // a damped tail feedback × (1 - damp) × damp^j.
    EXPECT_EQ(out[loop], 1.0f);
    // The first echo is a single sample: the damping store is not added to it.
    EXPECT_EQ(out[loop + 1], 0.0f);
    for (int j = 0; j < 4; ++j) {
        // With feedback 0.5 and damp 0.25, j = 0 … 3 gives 0.375, 0.09375, 0.0234375 and
        // 0.005859375.
        EXPECT_FLOAT_EQ(out[2 * loop + j], static_cast<float>(feedback * (1.0 - damp) * std::pow(damp, j))) << j;
    }
    // The third echo is still positive but smaller than the second echo's first sample.
    EXPECT_GT(out[3 * loop], 0.0f);
    EXPECT_LT(out[3 * loop], out[2 * loop]);
}

// Changes to the delay time at samples 3 to 7 are ignored, so the loop stays at 44. Setting sample
// 8, the first of the second group, moves the loop to 5 ms × 44.1 = 220.5, truncated to 220.
TEST(CombFilterKernel, DelayTimeIsReadAtTheFirstSampleOfEachGroupOfEight) {
    CombRig rig;
    std::vector<float> input(16, 0.0f), delay(16, 1.0f), output(16);
    for (int i = 3; i < 8; ++i) delay[i] = 5.0f;  // changes inside the first group
    rig.kernel.process(input.data(), delay.data(), output.data(), 8, 0.5f, 0.5f);
    EXPECT_EQ(rig.kernel.delay.lengthSamples, 44);
    delay[8] = 5.0f;
    rig.kernel.process(input.data() + 8, delay.data() + 8, output.data() + 8, 8, 0.5f, 0.5f);
    EXPECT_EQ(rig.kernel.delay.lengthSamples, 220);  // 5 ms truncated (220.5)
}

TEST(CombFilterKernel, NonFiniteInputNeverReachesTheLoop) {
    for (float bad : {inf, -inf, nan, 3e38f}) {
        CombRig rig;
        rig.run(std::vector<float>(64, bad), 0.2f, 1.0f, 0.0f);
        const auto after = rig.run(std::vector<float>(512, 0.0f), 0.2f, 1.0f, 0.0f);
        for (float y : after) ASSERT_TRUE(std::isfinite(y)) << bad;
        for (float entry : rig.kernel.ring) ASSERT_TRUE(std::isfinite(entry)) << bad;
        EXPECT_TRUE(std::isfinite(rig.kernel.store)) << bad;
    }
}

// --- Allpass -------------------------------------------------------------------------------------------------

TEST(AllpassFilterKernel, ImpulseResponseIsTheInvertedImpulseAndAGeometricEchoTrain) {
    // Sample 0 is the input inverted (−1), and echoes at multiples of the 44-sample loop are
    // coefficient^(k − 1): 1, 0.5, 0.25, 0.125. Every other sample is 0.
    AllpassFilterKernel kernel;
    kernel.prepare(44100);
    const int loop = 44;  // 1 ms at 44.1 kHz, rounded
    const float coefficient = 0.5f;
    std::vector<float> input = impulse(4 * loop + 8), delay(input.size(), 1.0f), out(input.size());
    kernel.process(input.data(), delay.data(), out.data(), static_cast<int>(input.size()), coefficient);
    for (std::size_t i = 0; i < out.size(); ++i) {
        double expected = 0.0;
        if (i == 0)
            expected = -1.0;
        else if (i % loop == 0)
            expected = std::pow(coefficient, static_cast<double>(i / loop) - 1.0);
        EXPECT_FLOAT_EQ(out[i], static_cast<float>(expected)) << "sample " << i;
    }
}

TEST(AllpassFilterKernel, ShortestLoopsFollowTheRoundedLength) {
    AllpassFilterKernel kernel;
    kernel.prepare(44100);
    // 0.9 samples rounds to a loop of 1 here, where the comb's truncation would give 2. With a
    // loop of 1, each sample after the −1 halves the one before.
    std::vector<float> input = impulse(8), delay(8, 0.9f / 44.1f), out(8);  // rounds to a loop of 1
    kernel.process(input.data(), delay.data(), out.data(), 8, 0.5f);
    EXPECT_EQ(kernel.delay.lengthSamples, 1);
    const std::vector<float> expected = {-1.0f, 1.0f, 0.5f, 0.25f, 0.125f, 0.0625f, 0.03125f, 0.015625f};
    EXPECT_EQ(out, expected);
}

TEST(AllpassFilterKernel, NonFiniteInputNeverReachesTheLoop) {
    for (float bad : {inf, nan}) {
        AllpassFilterKernel kernel;
        kernel.prepare(44100);
        // Both the audio and the delay time are non-finite, with a coefficient of 1. Only the ring
        // is checked.
        std::vector<float> input(64, bad), delay(64, nan), out(64);
        kernel.process(input.data(), delay.data(), out.data(), 64, 1.0f);
        for (float entry : kernel.ring) ASSERT_TRUE(std::isfinite(entry)) << bad;
    }
}

// --- Crossovers ----------------------------------------------------------------------------------------------

std::vector<float> noise(std::size_t length) {
    // A linear congruential generator with a fixed seed of 12345 gives the same noise on every
    // call. state >> 8 keeps 24 bits (0 to 16777215), and dividing by 8388608 then subtracting 1
    // maps them into [−1, 1).
    std::vector<float> samples(length);
    unsigned state = 12345u;
    for (float& s : samples) {
        state = state * 1664525u + 1013904223u;
        s = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
    return samples;
}

TEST(FirstOrderCrossoverKernel, BandsAddUpToTheInputAtAnyFrequency) {
    const auto input = noise(256);
    // The frequencies include negative, zero, quarter-rate, Nyquist, above-Nyquist, NaN and
    // infinite values. At every one, the low and high outputs must sum to the input within 2e-7 on
    // every sample.
    for (float hz : {-100.0f, 0.0f, 50.0f, 1000.0f, 11025.0f, 22050.0f, 40000.0f, nan, inf}) {
        FirstOrderCrossoverKernel kernel;
        kernel.start(1.0f / 44100.0f);
        std::vector<float> frequency(input.size(), hz), low(input.size()), high(input.size());
        kernel.process(input.data(), frequency.data(), low.data(), high.data(), 256, 1.0f / 44100.0f);
        for (std::size_t i = 0; i < input.size(); ++i) {
            ASSERT_NEAR(low[i] + high[i], input[i], 2e-7f) << hz << " sample " << i;
        }
    }
}

TEST(FirstOrderCrossoverKernel, FrequencyIsTakenIntoZeroToNyquist) {
    const float inverseRate = 1.0f / 44100.0f;
    // The two ends of the polynomial, at 0.5 and −0.5, are the values coefficientFor is held to.
    const float top = FirstOrderCrossoverKernel::polynomial(0.5f);
    const float bottom = FirstOrderCrossoverKernel::polynomial(-0.5f);
    EXPECT_FLOAT_EQ(top, 0.9867355f);  // the series' value of tan(π/4), a stable allpass
    // At or above 22050 Hz, including ∞, the coefficient is the top end. At or below 0, including
    // NaN, it is the bottom end. A quarter of the rate (11025 Hz) gives exactly 0.
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(22050.0f, inverseRate), top);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(30000.0f, inverseRate), top);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(inf, inverseRate), top);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(0.0f, inverseRate), bottom);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(-5.0f, inverseRate), bottom);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(nan, inverseRate), bottom);
    EXPECT_EQ(FirstOrderCrossoverKernel::coefficientFor(11025.0f, inverseRate), 0.0f);
}

// A constant 1 at a 1000 Hz crossover settles after 4096 samples to 1 in the low band and 0 in the
// high band, within 1e-5.
TEST(FirstOrderCrossoverKernel, LowBandPassesDirectCurrentAndHighBandBlocksIt) {
    FirstOrderCrossoverKernel kernel;
    kernel.start(1.0f / 44100.0f);
    std::vector<float> input(4096, 1.0f), frequency(4096, 1000.0f), low(4096), high(4096);
    kernel.process(input.data(), frequency.data(), low.data(), high.data(), 4096, 1.0f / 44100.0f);
    EXPECT_NEAR(low.back(), 1.0f, 1e-5f);
    EXPECT_NEAR(high.back(), 0.0f, 1e-5f);
}

// A NaN input leaves both filter histories (x1 and y1) at exactly 0, so the next finite block
// gives finite output.
TEST(FirstOrderCrossoverKernel, RecoversAfterANonFiniteInput) {
    FirstOrderCrossoverKernel kernel;
    kernel.start(1.0f / 44100.0f);
    std::vector<float> input(64, nan), frequency(64, 1000.0f), low(64), high(64);
    kernel.process(input.data(), frequency.data(), low.data(), high.data(), 64, 1.0f / 44100.0f);
    EXPECT_EQ(kernel.x1, 0.0f);
    EXPECT_EQ(kernel.y1, 0.0f);
    std::fill(input.begin(), input.end(), 0.25f);
    kernel.process(input.data(), frequency.data(), low.data(), high.data(), 64, 1.0f / 44100.0f);
    for (float y : low) ASSERT_TRUE(std::isfinite(y));
}

struct FifthOrderResponse {
    // Summed over the impulse response: the squared sum of the two bands, and the sum of their
    // separate squares.
    double sumEnergy = 0.0;   ///< energy of low + high (an allpass: 1)
    double bandEnergy = 0.0;  ///< energy of low plus energy of high (power complementary: 1)
    // The last samples of the step response in each band.
    float lowAtDc = 0.0f, highAtDc = 0.0f;
};

// Runs a 131072-sample impulse through the kernel in 256-sample calls and accumulates both
// energies. It then restarts the kernel and feeds a constant 1 to read where each band settles.
FifthOrderResponse fifthOrderResponse(float hz, float sampleRate) {
    const int length = 1 << 17;
    FifthOrderResponse response;
    FifthOrderCrossoverKernel kernel;
    kernel.start(sampleRate);
    std::vector<float> input = impulse(length), low(length), high(length);
    for (int at = 0; at < length; at += 256)
        kernel.process(input.data() + at, hz, low.data() + at, high.data() + at, 256, sampleRate);
    for (int i = 0; i < length; ++i) {
        const double l = low[i], h = high[i];
        response.sumEnergy += (l + h) * (l + h);
        response.bandEnergy += l * l + h * h;
    }
    // Restarting clears the impulse's history so it cannot leak into the step response.
    kernel.start(sampleRate);
    std::fill(input.begin(), input.end(), 1.0f);
    for (int at = 0; at < length; at += 256)
        kernel.process(input.data() + at, hz, low.data() + at, high.data() + at, 256, sampleRate);
    response.lowAtDc = low.back();
    response.highAtDc = high.back();
    return response;
}

TEST(FifthOrderCrossoverKernel, BandsAreAnAllpassPairAcrossTheRangeAndTheRates) {
    struct Case {
        float hz, sampleRate;
    };
    // 50 Hz at 96 and 192 kHz and a few hertz below the Nyquist frequency are where single-precision
    // histories would leave the unit circle.
    const Case cases[] = {{50.0f, 44100.0f}, {1000.0f, 44100.0f}, {20000.0f, 44100.0f}, {22049.0f, 44100.0f},
                          {50.0f, 96000.0f}, {50.0f, 192000.0f},  {95990.0f, 192000.0f}};
    // Each case must keep both energies within 1e-3 of 1, so the two bands together pass all of
    // the input's energy.
    for (const Case& c : cases) {
        const FifthOrderResponse r = fifthOrderResponse(c.hz, c.sampleRate);
        EXPECT_NEAR(r.sumEnergy, 1.0, 1e-3) << c.hz << " Hz at " << c.sampleRate;
        EXPECT_NEAR(r.bandEnergy, 1.0, 1e-3) << c.hz << " Hz at " << c.sampleRate;
        // The DC check applies only to crossovers below 10 kHz.
        if (c.hz < 10000.0f) {
            EXPECT_NEAR(r.lowAtDc, 1.0f, 1e-4f) << c.hz << " Hz at " << c.sampleRate;
            EXPECT_NEAR(r.highAtDc, 0.0f, 1e-4f) << c.hz << " Hz at " << c.sampleRate;
        }
    }
}

// After start, the coefficients equal those computed for 50 Hz at 44.1 kHz. clampFrequency raises
// 0, 20, −1 and NaN to 50 Hz, brings ∞ down to 44100 × 0.4999 = 22045.59, and leaves 1000 Hz as it
// is.
TEST(FifthOrderCrossoverKernel, StartsWithTheCoefficientsOfItsLowestFrequency) {
    FifthOrderCrossoverKernel kernel;
    kernel.start(44100.0f);
    const auto expected = FifthOrderCrossoverKernel::coefficientsFor(50.0f, 44100.0f);
    EXPECT_EQ(kernel.c.c1, expected.c1);
    EXPECT_EQ(kernel.c.c5, expected.c5);
    EXPECT_NE(kernel.c.c1, 0.0);
    for (float hz : {0.0f, 20.0f, -1.0f, nan})
        EXPECT_EQ(FifthOrderCrossoverKernel::clampFrequency(hz, 44100.0f), 50.0f);
    EXPECT_EQ(FifthOrderCrossoverKernel::clampFrequency(inf, 44100.0f), static_cast<float>(44100.0 * 0.4999));
    EXPECT_EQ(FifthOrderCrossoverKernel::clampFrequency(1000.0f, 44100.0f), 1000.0f);
}

// An infinite input leaves both histories at 0. A following block of 3e38, finite but near the
// float limit, must give finite output in both bands.
TEST(FifthOrderCrossoverKernel, RecoversAfterANonFiniteInput) {
    FifthOrderCrossoverKernel kernel;
    kernel.start(44100.0f);
    std::vector<float> input(64, inf), low(64), high(64);
    kernel.process(input.data(), 1000.0f, low.data(), high.data(), 64, 44100.0f);
    EXPECT_EQ(kernel.y1, 0.0);
    EXPECT_EQ(kernel.x1, 0.0);
    std::fill(input.begin(), input.end(), 3e38f);
    kernel.process(input.data(), 1000.0f, low.data(), high.data(), 64, 44100.0f);
    for (std::size_t i = 0; i < low.size(); ++i) ASSERT_TRUE(std::isfinite(low[i]) && std::isfinite(high[i])) << i;
}

// --- Hilbert FIR ---------------------------------------------------------------------------------------------

TEST(HilbertFirKernel, ImpulseResponseIsTheScaledReversedKernel) {
    // The impulse is fed in 8-sample calls. Output m is inputScale × tap(32 − m) for m up to 32
    // and 0 after. Since tap(17) = −1, out[15] shows inputScale = 0.63277674, and out[31] =
    // inputScale × tap(1).
    HilbertFirKernel kernel;
    kernel.reset();
    std::vector<float> input = impulse(48), out(48);
    for (int at = 0; at < 48; at += 8) kernel.process(input.data() + at, out.data() + at, 8);
    for (int m = 0; m < 48; ++m) {
        const float expected = m <= 32 ? HilbertFirKernel::inputScale * HilbertFirKernel::tap(32 - m) : 0.0f;
        EXPECT_FLOAT_EQ(out[m], expected) << "sample " << m;
    }
    EXPECT_FLOAT_EQ(out[15], -0.63277674f);
    EXPECT_FLOAT_EQ(out[17], 0.63277674f);
    EXPECT_EQ(out[2], 0.0f);
    EXPECT_FLOAT_EQ(out[31], 0.63277674f * 0.0059754001f);
}

TEST(HilbertFirKernel, KernelIsAntisymmetricWithZeroEvenTaps) {
    // Each tap is the negative of its mirror about tap 16, which is therefore 0. Every even tap is
    // 0, and tap 15 is the peak at 1.
    for (int k = 0; k < HilbertFirKernel::taps; ++k) {
        EXPECT_EQ(HilbertFirKernel::tap(k), -HilbertFirKernel::tap(32 - k)) << k;
        if (k % 2 == 0) EXPECT_EQ(HilbertFirKernel::tap(k), 0.0f) << k;
    }
    EXPECT_EQ(HilbertFirKernel::tap(1), 0.0059754001f);
    EXPECT_EQ(HilbertFirKernel::tap(15), 1.0f);
    EXPECT_EQ(HilbertFirKernel::tap(31), -0.0059754001f);
}

// w is an eighth of a turn per sample, so one cycle is 8 samples.
TEST(HilbertFirKernel, ShiftsASineByAQuarterTurn) {
    // A Hilbert transformer delayed by 16 samples: sin becomes -cos (a 90-degree lag), 16 samples late.
    const double w = 2.0 * M_PI * 0.125;
    HilbertFirKernel kernel;
    kernel.reset();
    std::vector<float> input(256), out(256);
    for (int i = 0; i < 256; ++i) input[i] = static_cast<float>(std::sin(w * i));
    kernel.process(input.data(), out.data(), 256);
    double gain = 0.0;
    // The first 64 samples are skipped so the 33-tap history is full. The gain is the largest
    // output magnitude after that point.
    for (int i = 64; i < 256; ++i) gain = std::max(gain, std::fabs(static_cast<double>(out[i])));
    for (int i = 64; i < 256; ++i) {
        EXPECT_NEAR(out[i], -gain * std::cos(w * (i - 16)), 1e-3) << i;
    }
}

// Eight NaNs are followed by 40 zeros. Outputs 33 to 39 of the second call must be exactly 0, and
// every history entry must be finite.
TEST(HilbertFirKernel, NonFiniteInputLeavesTheHistoryAfterThirtyThreeSamples) {
    HilbertFirKernel kernel;
    kernel.reset();
    std::vector<float> input(8, nan), out(40);
    kernel.process(input.data(), out.data(), 8);
    std::vector<float> zeros(40, 0.0f);
    kernel.process(zeros.data(), out.data(), 40);
    for (int i = 33; i < 40; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    for (float entry : kernel.history) EXPECT_TRUE(std::isfinite(entry));
}

}  // namespace
}  // namespace sarnox
