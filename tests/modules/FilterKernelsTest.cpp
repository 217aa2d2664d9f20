// Tests of the filter kernels: first-order types, biquad coefficients and loop, the ladder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

#include "modules/BiquadKernel.h"
#include "modules/DspConstants.h"
#include "modules/FirstOrderFilterKernel.h"
#include "modules/LadderFilterKernel.h"
#include "modules/TestSignals.h"
#include "support/LaneWidths.h"

namespace sarnox {
namespace {

using test::inf;
using test::nan;
using test::rate44k;
using Type = FirstOrderFilterKernel::Type;

// Runs one block through a fresh kernel with the same cutoff on every sample, so each call starts
// from rest and two runs with equal arguments can be compared exactly. The last argument is a
// quarter of the sample rate, which is 11025 at rate44k, the value the other tests pass by hand.
std::vector<float> runFirstOrder(Type type, const std::vector<float>& input, float cutoffHz,
                                 const DspConstants& constants = rate44k) {
    FirstOrderFilterKernel kernel;
    std::vector<float> cutoff(input.size(), cutoffHz), output(input.size());
    kernel.process(type, input.data(), cutoff.data(), output.data(), static_cast<int>(input.size()), constants,
                   constants.sampleRateF * 0.25f);
    return output;
}

// Checks length first so a short output fails once instead of reading past the end; each mismatch
// reports its sample index.
void expectSamples(const std::vector<float>& actual, const std::vector<double>& expected, double tolerance) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

// A short step-and-decay probe whose four outputs can be traced by hand against each type's
// difference equation.
const std::vector<float> probe = {1.0f, 0.5f, -0.25f, 0.0f};

// With one cutoff for the block the coefficients are computed once and the loop runs in float: the
// result stays within float rounding of the per-sample kernel, for every type and cutoffs across the
// range (0, below and above the one-zero limits, Nyquist, beyond it, NaN), with state carried over blocks.
TEST(FirstOrderFilterKernel, SteadyCutoffFollowsThePerSampleKernelWithinFloatRounding) {
    // Twenty blocks of 256 samples, so any error in the history handed from one block to the next
    // would show up in later blocks.
    constexpr int block = 256, blocks = 20;
    // 11025 is a quarter and 22050 half of 44100; 30000 lies beyond Nyquist and NaN tests the
    // cutoff guard.
    const float cutoffs[] = {0.0f, 20.0f, 1000.0f, 8000.0f, 11025.0f, 15000.0f, 22050.0f, 30000.0f, nan};
    for (int t = 0; t < FirstOrderFilterKernel::typeCount; ++t) {
        const Type type = FirstOrderFilterKernel::typeFromIndex(t);
        for (float cutoffHz : cutoffs) {
            FirstOrderFilterKernel reference, steady;
            std::vector<float> input(block), cutoff(block, cutoffHz), expected(block), actual(block);
            double worst = 0.0;
            for (int b = 0; b < blocks; ++b) {
                for (int i = 0; i < block; ++i) {
                    const int n = b * block + i;
                    // A slow and a fast sine mixed, indexed by the absolute sample n, so the
                    // signal runs on across block edges.
                    input[i] = static_cast<float>(0.7 * std::sin(0.05 * n) + 0.3 * std::sin(1.3 * n));
                }
                // The reference reads a cutoff array while the steady path takes one scalar; both
                // get the same input and quarter-rate argument.
                reference.process(type, input.data(), cutoff.data(), expected.data(), block, rate44k, 11025.0f);
                steady.processSteady(type, input.data(), cutoffHz, actual.data(), block, rate44k, 11025.0f);
                for (int i = 0; i < block; ++i)
                    worst = std::max(worst, std::fabs(static_cast<double>(actual[i]) - expected[i]));
            }
            // The worst absolute difference over all 5120 samples must stay below 2e-5.
            EXPECT_LT(worst, 2e-5) << "type " << t << " cutoff " << cutoffHz;
        }
    }
}

// One to eight one-pole filters interleaved give each one's own steady block bit for bit: outputs
// and history, over blocks of several lengths (below four, not a multiple of four), with denormal,
// infinite and NaN inputs on the way; in SSE2 registers, four at a time, and (where the processor
// has AVX2) two filters to a register, the odd one out alone.
TEST(FirstOrderFilterKernel, OnePolesSideBySideAreEachOneAloneExactly) {
    // The smallest positive denormal, fed in below to check that side-by-side runs flush the same
    // way as single runs.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const Type types[8] = {Type::onePoleLowPass, Type::onePoleHighPass, Type::onePoleLowPass, Type::onePoleLowPass,
                           Type::onePoleHighPass, Type::onePoleLowPass, Type::onePoleLowPass, Type::onePoleHighPass};
    // Covers 0 Hz, Nyquist (22050), and two close cutoffs (1000 and 1001) in neighbouring lanes,
    // so a lane that read its neighbour's coefficients would give different bits.
    const float cutoffs[8] = {1000.0f, 300.0f, 22050.0f, 0.0f, 15000.0f, 1001.0f, 5.0f, 22050.0f};
    float a = 0.0f, b = 0.0f;
    // steadyPole returns false for a one-zero low pass, so runPolesSideBySide below is only given
    // lanes that steadyPole accepted.
    EXPECT_FALSE(FirstOrderFilterKernel::steadyPole(Type::oneZeroLowPass, 1000.0f, rate44k, a, b));
    test::forEachLaneWidth([&](bool wide) {
        // forEachLaneWidth runs the body once for each lane width; the wide pass must report 8
        // lanes and the narrow pass 4.
        EXPECT_EQ(FirstOrderFilterKernel::sideBySideWidth(), wide ? 8 : 4);
        for (int count = 1; count <= 8; ++count) {
            // alone and together persist across the seven block lengths below, so each block
            // starts from the history the previous one left.
            FirstOrderFilterKernel alone[8], together[8];
            int phase = 0;
            // Lengths 3 and 1 are below four, and 13 and 100 are not multiples of it, so the
            // leftover samples after the four-wide steps are tested too.
            for (int n : {256, 3, 13, 64, 1, 100, 4}) {
                std::vector<float> input[8], expected[8], actual[8];
                FirstOrderFilterKernel::PoleLane lanes[8];
                for (int k = 0; k < count; ++k) {
                    input[k].resize(n);
                    // phase grows across lanes and blocks, and k + 1 sets each lane's frequency,
                    // so no two lanes or blocks share an input.
                    for (int i = 0; i < n; ++i) input[k][i] = std::sin(0.05f * (++phase) * (k + 1));
                    // In the 13-sample block, lanes 1 and 5 get +inf at sample 5 and the others a
                    // denormal; lane 6 also gets -inf at sample 9.
                    if (n == 13) input[k][5] = k % 4 == 1 ? inf : tiny;
                    if (n == 13 && k == 6) input[k][9] = -inf;
                    // In the 64-sample block, lanes 2 and 6 get a NaN at sample 7; in the
                    // 100-sample block, lane 5 gets a negative denormal at sample 50.
                    if (n == 64 && k % 4 == 2) input[k][7] = nan;
                    if (n == 100 && k == 5) input[k][50] = -tiny;
                    expected[k].assign(n, 0.0f);
                    actual[k].assign(n, 0.0f);
                    lanes[k].kernel = &together[k];
                    lanes[k].input = input[k].data();
                    lanes[k].output = actual[k].data();
                    // steadyPole fills the lane's a and b coefficients; the reference kernel gets
                    // the same type and cutoff through processSteady.
                    ASSERT_TRUE(
                        FirstOrderFilterKernel::steadyPole(types[k], cutoffs[k], rate44k, lanes[k].a, lanes[k].b));
                    alone[k].processSteady(types[k], input[k].data(), cutoffs[k], expected[k].data(), n, rate44k,
                                           11025.0f);
                }
                FirstOrderFilterKernel::runPolesSideBySide(lanes, count, n);
                for (int k = 0; k < count; ++k) {
                    // Equality is bit for bit, except that NaN never equals itself, so two NaNs
                    // count as a match.
                    for (int i = 0; i < n; ++i)
                        ASSERT_TRUE(actual[k][i] == expected[k][i] ||
                                    (std::isnan(actual[k][i]) && std::isnan(expected[k][i])))
                            << (wide ? "wide, " : "narrow, ") << count << " lanes, lane " << k << ", n " << n
                            << ", sample " << i;
                    // The history must match too, or the next block length would start from a
                    // different state.
                    ASSERT_EQ(together[k].y1, alone[k].y1) << count << " " << k << " " << n;
                    ASSERT_EQ(together[k].x1, alone[k].x1);
                }
            }
        }
    });
}

#if defined(__SSE2__)
// Where the filters flush through the processor's mode (the eight-lane form), denormal inputs still
// give zeros, alone and side by side, and the thread gets back the floating-point mode it had, whether
// it flushed already (the audio device's thread) or not, with the exception flags the filters raised.
TEST(FirstOrderFilterKernel, OnePolesHandTheThreadsFloatModeBack) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The thread's floating-point control and status word before the test changes it.
    const unsigned int plain = _mm_getcsr();
    // Puts the saved word back when the test exits, including when an ASSERT returns early, so
    // later tests in the thread do not inherit a changed mode.
    struct RestoreMode {
        unsigned int mode;
        ~RestoreMode() { _mm_setcsr(mode); }
    } restore{plain};
    test::forEachLaneWidth([&](bool wide) {
        // Masks off the low six exception-flag bits, so comparisons look only at the mode and
        // ignore flags raised by the arithmetic.
        const unsigned int control = ~0x3Fu;  // all but the exception flags
        // Two starting modes built from the saved word: one with the bits of 0x8040 cleared and
        // one with them set, both with the flags cleared.
        for (unsigned int mode : {plain & ~0x8040u & control, (plain | 0x8040u) & control}) {
            _mm_setcsr(mode);
            FirstOrderFilterKernel kernels[3];
            // Two steps of four and no sample after them: the flags come from the steps alone. The
            // smallest normal float gives denormal results (flushed: the underflow flag).
            const float smallest = std::numeric_limits<float>::min();
            // Eight samples are exactly two steps of four, with no single-sample tail.
            std::vector<float> input = {1e-40f, -1e-39f, tiny, -tiny, smallest, -1e-40f, 5e-39f, -tiny};
            std::vector<float> outputs[3];
            FirstOrderFilterKernel::PoleLane lanes[2];
            for (int k = 0; k < 2; ++k) {
                // Outputs start at 1.0, so a zero afterwards proves the kernel wrote it.
                outputs[k].assign(input.size(), 1.0f);
                lanes[k].kernel = &kernels[k];
                lanes[k].input = input.data();
                lanes[k].output = outputs[k].data();
                ASSERT_TRUE(FirstOrderFilterKernel::steadyPole(k ? Type::onePoleHighPass : Type::onePoleLowPass,
                                                               1000.0f, rate44k, lanes[k].a, lanes[k].b));
            }
            FirstOrderFilterKernel::runPolesSideBySide(lanes, 2, static_cast<int>(input.size()));
            // After the run, the mode bits must be exactly the ones set before it.
            EXPECT_EQ(_mm_getcsr() & control, mode) << (wide ? "wide" : "narrow");
            // The underflow flag raised inside the run must still be set afterwards, so the
            // filters pass their flags back instead of clearing them.
            EXPECT_NE(_mm_getcsr() & 0x10u, 0u) << (wide ? "wide" : "narrow") << ": the underflow flag";
            outputs[2].assign(input.size(), 1.0f);
            // The single-kernel steady path on the same input must also leave the mode as it found
            // it.
            kernels[2].processSteady(Type::onePoleLowPass, input.data(), 1000.0f, outputs[2].data(),
                                     static_cast<int>(input.size()), rate44k, 11025.0f);
            EXPECT_EQ(_mm_getcsr() & control, mode) << (wide ? "wide" : "narrow");
            // Every output from both lanes and from the single kernel must be exactly zero.
            for (const auto& output : outputs)
                for (float y : output) EXPECT_EQ(y, 0.0f) << (wide ? "wide" : "narrow") << " mode " << mode;
        }
    });
}
#endif

TEST(FirstOrderFilterKernel, SteadyCutoffKeepsTheFlushAndRecoveryRules) {
    for (int t = 0; t < FirstOrderFilterKernel::typeCount; ++t) {
        const Type type = FirstOrderFilterKernel::typeFromIndex(t);
        FirstOrderFilterKernel kernel;
        // Denormal inputs are flushed (a block of 6 runs four samples at a time and then two singly).
        std::vector<float> input = {1e-40f, -1e-39f, 1e-41f, -1e-40f, 1e-38f * 0.5f, -1e-39f, inf, nan}, output(8);
        // A length of 6 means one step of four followed by two single samples, so both code paths
        // must flush.
        kernel.processSteady(type, input.data(), 1000.0f, output.data(), 6, rate44k, 11025.0f);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(output[i], 0.0f) << t << " " << i;
        // A NaN or infinity reaches the output and not the next block.
        kernel.processSteady(type, input.data() + 4, 1000.0f, output.data(), 4, rate44k, 11025.0f);
        EXPECT_FALSE(std::isfinite(output[3])) << t;
        // The non-finite sample must not be kept as history: y1 and x1 stay finite for the next
        // block.
        EXPECT_TRUE(std::isfinite(kernel.y1) && std::isfinite(kernel.x1)) << t;
        std::vector<float> ones(4, 1.0f);
        // A block of ones after the bad block must give only finite outputs, confirming the
        // recovery.
        kernel.processSteady(type, ones.data(), 1000.0f, output.data(), 4, rate44k, 11025.0f);
        for (float y : output) EXPECT_TRUE(std::isfinite(y)) << t;
    }
}

TEST(FirstOrderFilterKernel, UnlinkedCutoffGivesTheDocumentedResponses) {
    // One-pole HP at f = 0: y = -x; one-pole LP: holds 0; pole-zero HP: y = x - x1 + y1 (= x from rest);
    // pole-zero LP: holds 0.
    expectSamples(runFirstOrder(Type::onePoleHighPass, probe, 0.0f), {-1.0, -0.5, 0.25, 0.0}, 0.0);
    // Because the low passes hold 0 at 0 Hz, a nonzero tolerance is not needed: all four results
    // are exact.
    expectSamples(runFirstOrder(Type::onePoleLowPass, probe, 0.0f), {0, 0, 0, 0}, 0.0);
    expectSamples(runFirstOrder(Type::poleZeroHighPass, probe, 0.0f), {1.0, 0.5, -0.25, 0.0}, 0.0);
    expectSamples(runFirstOrder(Type::poleZeroLowPass, probe, 0.0f), {0, 0, 0, 0}, 0.0);

    // One-zero HP at f = 0: a = 3 - sqrt(8), y = 0.8536 x - 0.1464 x1.
    const double a = 3.0 - std::sqrt(8.0), g = 1.0 / (1.0 + a);
    EXPECT_NEAR(g, 0.8536, 1e-4);
    expectSamples(runFirstOrder(Type::oneZeroHighPass, probe, 0.0f),
                  {g, 0.5 * g - a * g, -0.25 * g - 0.5 * a * g, 0.25 * a * g}, 1e-7);

    // One-zero LP at f = 0 works at w = π/2 + 0.001.
    const double w = static_cast<double>(rate44k.halfPi) + 0.001;
    // cos(π/2 + 0.001) ≈ −0.001, so b ≈ 1.002, sqrt(b² − 1) ≈ 0.0633, a3 ≈ 0.9387 and g3 ≈ 0.5158,
    // the first output.
    const double b = 1.0 - 2.0 * std::cos(w);
    const double a3 = b - std::sqrt(b * b - 1.0), g3 = 1.0 / (1.0 + a3);
    expectSamples(runFirstOrder(Type::oneZeroLowPass, probe, 0.0f),
                  {g3, g3 * (0.5 + a3), g3 * (-0.25 + 0.5 * a3), g3 * (-0.25 * a3)}, 1e-7);
}

TEST(FirstOrderFilterKernel, ImpulseResponsesAtAnEighthAndAQuarterOfTheRate) {
    // A unit impulse, so each output is the next term of the filter's impulse response.
    const std::vector<float> impulse = {1.0f, 0.0f, 0.0f, 0.0f};
    // At sr/4: k = (2f/sr)^2 = 1/4 (HP: y = -3/4 x - 1/4 y1), p = (1 - 2f/sr)^2 = 1/4 (LP: y = 3/4 x + 1/4 y1).
    expectSamples(runFirstOrder(Type::onePoleHighPass, impulse, 44100.0f / 4.0f),
                  {-0.75, 0.1875, -0.046875, 0.01171875}, 1e-7);
    expectSamples(runFirstOrder(Type::onePoleLowPass, impulse, 44100.0f / 4.0f),
                  {0.75, 0.1875, 0.046875, 0.01171875}, 1e-7);
    // At sr/8: k = 1/16, p = 9/16.
    expectSamples(runFirstOrder(Type::onePoleHighPass, impulse, 44100.0f / 8.0f),
                  {-0.9375, 0.05859375, -0.003662109375, 0.0002288818359375}, 1e-7);
    // At sr/8 the low pass gives 1 − 9/16 = 0.4375 first, then each term is 9/16 of the previous
    // one: 0.24609375, and so on.
    expectSamples(runFirstOrder(Type::onePoleLowPass, impulse, 44100.0f / 8.0f),
                  {0.4375, 0.24609375, 0.138427734375, 0.0778656005859375}, 1e-7);
    // At sr/4 the pole-zero coefficient c = (1 - tan(π/4)) / (1 + tan(π/4)) is 0.
    expectSamples(runFirstOrder(Type::poleZeroHighPass, impulse, 44100.0f / 4.0f), {0.5, -0.5, 0, 0}, 1e-7);
    // With c = 0 the pole-zero filters reduce to half sums or differences of x and x1, so the
    // impulse gives two nonzero samples and then zeros.
    expectSamples(runFirstOrder(Type::poleZeroLowPass, impulse, 44100.0f / 4.0f), {0.5, 0.5, 0, 0}, 1e-7);
}

TEST(FirstOrderFilterKernel, LowPassesPassDirectCurrent) {
    // 4096 samples of DC, long enough for a 1000 Hz filter to settle well within 1e-6.
    const std::vector<float> ones(4096, 1.0f);
    for (Type type : {Type::onePoleLowPass, Type::poleZeroLowPass}) {
        EXPECT_NEAR(runFirstOrder(type, ones, 1000.0f).back(), 1.0f, 1e-6);
    }
    // The pole-zero high pass blocks DC, so the same settled input must decay to 0.
    EXPECT_NEAR(runFirstOrder(Type::poleZeroHighPass, ones, 1000.0f).back(), 0.0f, 1e-6);
}

TEST(FirstOrderFilterKernel, CutoffIsHeldWithinZeroAndNyquist) {
    const std::vector<float> noise = {0.3f, -0.7f, 0.2f, 0.9f, -0.1f, 0.4f};
    for (int t = 0; t < FirstOrderFilterKernel::typeCount; ++t) {
        // Each run uses a fresh kernel, so exact vector equality shows that the out-of-range
        // cutoff was replaced by the in-range one.
        const Type type = static_cast<Type>(t);
        EXPECT_EQ(runFirstOrder(type, noise, -500.0f), runFirstOrder(type, noise, 0.0f)) << t;
        EXPECT_EQ(runFirstOrder(type, noise, nan), runFirstOrder(type, noise, 0.0f)) << t;
        EXPECT_EQ(runFirstOrder(type, noise, 1e9f), runFirstOrder(type, noise, 22050.0f)) << t;
        EXPECT_EQ(runFirstOrder(type, noise, inf), runFirstOrder(type, noise, 22050.0f)) << t;
    }
    // One-zero HP: at or above sr/4 it works at sr/4 - 0.001.
    EXPECT_EQ(runFirstOrder(Type::oneZeroHighPass, noise, 11025.0f),
              runFirstOrder(Type::oneZeroHighPass, noise, 20000.0f));
    // w = π/2 minus a hair, cos(w) ≈ 1.4e-7, b ≈ 1 + 2.8e-7 and a ≈ 0.99925, so the first output 1
    // / (1 + a) is about 0.5002.
    const double a = [] {
        const double b = 2.0 * std::cos((44100.0 / 4.0 - 0.001) * (static_cast<double>(rate44k.twoPi) *
                                                                   static_cast<double>(rate44k.inverseSampleRate))) + 1.0;
        return b - std::sqrt(b * b - 1.0);
    }();
    EXPECT_NEAR(runFirstOrder(Type::oneZeroHighPass, probe, 11025.0f)[0], 1.0 / (1.0 + a), 1e-7);
    // One-zero LP: at or above sr/2 it works at w = π - 0.001, at or below sr/4 at w = π/2 + 0.001.
    EXPECT_EQ(runFirstOrder(Type::oneZeroLowPass, noise, 11025.0f), runFirstOrder(Type::oneZeroLowPass, noise, 0.0f));
    EXPECT_EQ(runFirstOrder(Type::oneZeroLowPass, noise, 30000.0f),
              runFirstOrder(Type::oneZeroLowPass, noise, 22050.0f));
    // An index above the range gives poleZeroLowPass and a negative one gives onePoleHighPass.
    EXPECT_EQ(FirstOrderFilterKernel::typeFromIndex(9), Type::poleZeroLowPass);
    EXPECT_EQ(FirstOrderFilterKernel::typeFromIndex(-3), Type::onePoleHighPass);
}

TEST(FirstOrderFilterKernel, OneZeroHighPassJustBelowAQuarterOfTheRateStaysFinite) {
    // At 8000 Hz the float constants put w a hair above π/2 for the float just below 2000 Hz.
    const DspConstants rate8k = DspConstants::forSampleRate(8000);
    const auto out = runFirstOrder(Type::oneZeroHighPass, probe, std::nextafter(2000.0f, 0.0f), rate8k);
    for (float y : out) EXPECT_TRUE(std::isfinite(y));
}

TEST(FirstOrderFilterKernel, RecoversAfterAnInfiniteInput) {
    for (int t = 0; t < FirstOrderFilterKernel::typeCount; ++t) {
        // The kernel is reused across both calls, so the second block starts from whatever history
        // the infinity left.
        FirstOrderFilterKernel kernel;
        std::vector<float> cutoff(8, 1000.0f), out(8), in(8, 0.0f);
        in[3] = inf;
        kernel.process(static_cast<Type>(t), in.data(), cutoff.data(), out.data(), 8, rate44k, 11025.0f);
        // The second block has no non-finite input, so any non-finite output can only come from
        // carried history.
        in[3] = 0.5f;
        kernel.process(static_cast<Type>(t), in.data(), cutoff.data(), out.data(), 8, rate44k, 11025.0f);
        for (float y : out) EXPECT_TRUE(std::isfinite(y)) << "type " << t;
    }
}

// --- Biquad ---------------------------------------------------------------------------------------------------

using BiquadType = BiquadKernel::Type;

// Evaluates H(z) at z⁻¹ = e^(−jω): c0, c1, c2 form the numerator and c3, c4 the denominator, whose
// leading term is 1.
std::complex<double> response(const BiquadKernel::Coefficients& c, double frequencyHz, double sampleRate) {
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * frequencyHz / sampleRate);
    return (static_cast<double>(c.c0) + static_cast<double>(c.c1) * z1 + static_cast<double>(c.c2) * z1 * z1) /
           (1.0 + static_cast<double>(c.c3) * z1 + static_cast<double>(c.c4) * z1 * z1);
}

// Every biquad in these tests uses −12 dB gain at 44.1 kHz; only the gain-using types (peak and
// shelves) are affected by it.
BiquadKernel::Coefficients biquad(BiquadType type, double frequencyHz, double bandwidth) {
    return BiquadKernel::makeCoefficients(type, -12.0, frequencyHz, bandwidth, rate44k.twoPiDouble,
                                          rate44k.sampleRateF);
}

TEST(BiquadKernel, LowPassCoefficientsMatchTheCookbook) {
    const auto c = biquad(BiquadType::lowPass, 1000.0, 1.0);
    const double w0 = 2.0 * M_PI * 1000.0 / 44100.0;
    // The cookbook bandwidth form with one octave: w0 ≈ 0.1425 rad, and alpha comes from sin(w0)
    // times a sinh term.
    const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2.0 * w0 / std::sin(w0));
    const double a0 = 1.0 + alpha;
    // Each coefficient is divided by a0. The tolerances grow for c3 and c4, which are larger in
    // size.
    EXPECT_NEAR(c.c0, (1.0 - std::cos(w0)) / 2.0 / a0, 2e-8);
    EXPECT_NEAR(c.c1, (1.0 - std::cos(w0)) / a0, 4e-8);
    EXPECT_NEAR(c.c2, (1.0 - std::cos(w0)) / 2.0 / a0, 2e-8);
    EXPECT_NEAR(c.c3, -2.0 * std::cos(w0) / a0, 3e-7);
    EXPECT_NEAR(c.c4, (1.0 - alpha) / a0, 2e-7);
}

TEST(BiquadKernel, EachTypeHasItsGainAtTheTellingFrequencies) {
    const double sr = 44100.0, f = 2000.0;
    // About 0.2512, the amplitude the peak and the shelves should reach at the point where their
    // gain applies.
    const double cut = std::pow(10.0, -12.0 / 20.0);  // -12 dB as an amplitude
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::lowPass, f, 1), 0, sr)), 1.0, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::lowPass, f, 1), sr / 2, sr)), 0.0, 1e-6);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::highPass, f, 1), 0, sr)), 0.0, 1e-6);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::highPass, f, 1), sr / 2, sr)), 1.0, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::bandPass, f, 1), f, sr)), 1.0, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::notch, f, 1), f, sr)), 0.0, 1e-4);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::peakingBand, f, 1), f, sr)), cut, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::lowShelf, f, 1), 0, sr)), cut, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::lowShelf, f, 1), sr / 2, sr)), 1.0, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::highShelf, f, 1), sr / 2, sr)), cut, 1e-5);
    EXPECT_NEAR(std::abs(response(biquad(BiquadType::highShelf, f, 1), 0, sr)), 1.0, 1e-5);
    // Bandwidth widens the peak but leaves the shelves alone.
    EXPECT_GT(std::abs(response(biquad(BiquadType::peakingBand, f, 0.5), f * 1.5, sr)),
              std::abs(response(biquad(BiquadType::peakingBand, f, 2.0), f * 1.5, sr)));
    // Shelf coefficients must be bit-identical for bandwidths 0.5 and 3.0.
    const auto shelfNarrow = biquad(BiquadType::lowShelf, f, 0.5), shelfWide = biquad(BiquadType::lowShelf, f, 3.0);
    EXPECT_EQ(shelfNarrow.c0, shelfWide.c0);
    EXPECT_EQ(shelfNarrow.c4, shelfWide.c4);
}

TEST(BiquadKernel, ImpulseResponseFollowsTheDifferenceEquation) {
    BiquadKernel kernel;
    ASSERT_TRUE(kernel.computeCoefficients(BiquadType::lowPass, -12.0, 3000.0, 1.0, rate44k.twoPiDouble,
                                           rate44k.sampleRateF));
    // A reference to the kernel's own coefficients, so the expected values use the same float
    // values the kernel ran with.
    const auto& c = kernel.coefficients;
    const float impulse[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float out[4];
    kernel.process(impulse, out, 4);
    const double y0 = c.c0;
    // Each earlier output is cast to float in the same way as the float samples the kernel keeps,
    // so the reference differs from the kernel only by rounding.
    const double y1 = c.c1 - static_cast<double>(c.c3) * static_cast<float>(y0);
    const double y2 = c.c2 - static_cast<double>(c.c3) * static_cast<float>(y1) - static_cast<double>(c.c4) * static_cast<float>(y0);
    EXPECT_FLOAT_EQ(out[0], y0);
    EXPECT_FLOAT_EQ(out[1], y1);
    EXPECT_FLOAT_EQ(out[2], y2);
}

TEST(BiquadKernel, ControlInputsAreClamped) {
    // Zero, tiny and NaN frequencies all become 0.1 Hz; a negative frequency takes its magnitude
    // (−440 gives 440).
    EXPECT_EQ(BiquadKernel::clampFrequency(0.0f, 22050.0f), 0.1f);
    EXPECT_EQ(BiquadKernel::clampFrequency(0.000001f, 22050.0f), 0.1f);
    EXPECT_EQ(BiquadKernel::clampFrequency(nan, 22050.0f), 0.1f);
    EXPECT_EQ(BiquadKernel::clampFrequency(-440.0f, 22050.0f), 440.0f);
    // Nyquist and infinity are held strictly below Nyquist.
    EXPECT_LT(BiquadKernel::clampFrequency(22050.0f, 22050.0f), 22050.0f);
    EXPECT_LT(BiquadKernel::clampFrequency(inf, 22050.0f), 22050.0f);
    // Bandwidth has a floor of 0.001 and a ceiling of 10; a negative value takes its magnitude and
    // NaN falls back to 1.
    EXPECT_EQ(BiquadKernel::clampBandwidth(0.0f), 0.001f);
    EXPECT_EQ(BiquadKernel::clampBandwidth(-2.0f), 2.0f);
    EXPECT_EQ(BiquadKernel::clampBandwidth(20.0f), 10.0f);
    EXPECT_EQ(BiquadKernel::clampBandwidth(inf), 10.0f);
    EXPECT_EQ(BiquadKernel::clampBandwidth(nan), 1.0f);
}

TEST(BiquadKernel, NonFiniteCoefficientsKeepThePreviousOnes) {
    BiquadKernel kernel;
    ASSERT_TRUE(kernel.computeCoefficients(BiquadType::bandPass, -12.0, 1000.0, 1.0, rate44k.twoPiDouble,
                                           rate44k.sampleRateF));
    const auto before = kernel.coefficients;
    // At the Nyquist frequency itself sin(w0) is all but 0 and alpha overflows.
    EXPECT_FALSE(kernel.computeCoefficients(BiquadType::bandPass, -12.0, 22050.0, 1.0, rate44k.twoPiDouble,
                                            rate44k.sampleRateF));
    EXPECT_EQ(kernel.coefficients.c0, before.c0);
    EXPECT_EQ(kernel.coefficients.c3, before.c3);
    EXPECT_EQ(kernel.coefficients.c4, before.c4);
    // The clamped frequency just below gives finite coefficients or keeps the old ones: never NaN.
    kernel.computeCoefficients(BiquadType::bandPass, -12.0, BiquadKernel::clampFrequency(22050.0f, 22050.0f), 10.0,
                               rate44k.twoPiDouble, rate44k.sampleRateF);
    EXPECT_TRUE(kernel.coefficients.isFinite());
}

TEST(BiquadKernel, ChangingTheTypeClearsTheHistoryAndKeepingItDoesNot) {
    BiquadKernel kernel;
    kernel.computeCoefficients(BiquadType::lowPass, -12.0, 1000.0, 1.0, rate44k.twoPiDouble, rate44k.sampleRateF);
    const float in[2] = {1.0f, 0.5f};
    float out[2];
    kernel.process(in, out, 2);
    // Recomputing with the same type keeps the history: x1 still holds the last input, 0.5.
    kernel.computeCoefficients(BiquadType::lowPass, -12.0, 1000.0, 1.0, rate44k.twoPiDouble, rate44k.sampleRateF);
    EXPECT_EQ(kernel.x1, 0.5f);
    EXPECT_NE(kernel.y1, 0.0f);
    // Switching to another type zeroes all four history values.
    kernel.computeCoefficients(BiquadType::highPass, -12.0, 1000.0, 1.0, rate44k.twoPiDouble, rate44k.sampleRateF);
    EXPECT_EQ(kernel.x1, 0.0f);
    EXPECT_EQ(kernel.x2, 0.0f);
    EXPECT_EQ(kernel.y1, 0.0f);
    EXPECT_EQ(kernel.y2, 0.0f);
}

TEST(BiquadKernel, RecoversAfterAnInfiniteInput) {
    BiquadKernel kernel;
    kernel.computeCoefficients(BiquadType::peakingBand, -12.0, 1000.0, 1.0, rate44k.twoPiDouble, rate44k.sampleRateF);
    // The infinity at sample 2 passes through the peaking filter's history on its way out.
    float in[8] = {0, 0, inf, 0, 0, 0, 0, 0}, out[8];
    kernel.process(in, out, 8);
    in[2] = 0.25f;
    kernel.process(in, out, 8);
    for (float y : out) EXPECT_TRUE(std::isfinite(y));
}

// --- Ladder ---------------------------------------------------------------------------------------------------

TEST(LadderFilterKernel, WorkingValuesFollowCutoffAndResonance) {
    LadderFilterKernel kernel;
    // With cutoff 0.58, feedback = 2·(1 − 0.15·0.3364) ≈ 1.8991 and inputGain = 0.35013·0.58⁴ ≈
    // 0.03962.
    kernel.setParameters(0.58f, 2.0f, false);
    const double f = 0.58f;
    EXPECT_FLOAT_EQ(kernel.feedback, static_cast<float>(2.0 * (1.0 - 0.15 * f * f)));
    EXPECT_FLOAT_EQ(kernel.inputGain, static_cast<float>(0.35013 * f * f * f * f));
    // With the third argument false, a zero cutoff is raised to 0.05; with it true, cutoff and
    // input gain both stay 0.
    kernel.setParameters(0.0f, 2.0f, false);
    EXPECT_EQ(kernel.cutoff, 0.05f);
    kernel.setParameters(0.0f, 2.0f, true);
    EXPECT_EQ(kernel.cutoff, 0.0f);
    EXPECT_EQ(kernel.inputGain, 0.0f);
    // NaN gives a cutoff of 0 even when the third argument is false.
    kernel.setParameters(nan, 2.0f, false);
    EXPECT_EQ(kernel.cutoff, 0.0f);
}

TEST(LadderFilterKernel, FirstSamplesOfTheImpulseResponse) {
    LadderFilterKernel kernel;
    kernel.setParameters(0.58f, 2.0f, false);
    // q is computed from the float 0.58f, matching the value the kernel received.
    const double g = kernel.inputGain, fb = kernel.feedback, q = 1.0 - 0.58f;
    const float impulse[2] = {1.0f, 0.0f};
    float out[2];
    kernel.process(impulse, out, 2);
    // Sample 0: every stage passes u = g straight through.
    EXPECT_FLOAT_EQ(out[0], static_cast<float>(g));
    // Sample 1: u = -g·fb·g; each stage adds q·out + 0.3·in + the stage before.
    const double u = -static_cast<float>(g) * fb * g;
    // The four stages chain: each adds the same q·g + 0.3·g, using its own and its input's
    // previous values, which are all g, on top of the stage before.
    const double o1 = q * g + 0.3 * g + u;
    const double o2 = q * g + 0.3 * g + o1;
    const double o3 = q * g + 0.3 * g + o2;
    const double o4 = q * g + 0.3 * g + o3;
    EXPECT_NEAR(out[1], o4, 1e-7);
}

TEST(LadderFilterKernel, HiddenModeAtZeroCutoffIsSilentInsteadOfIntegratingWithoutBound) {
    LadderFilterKernel kernel;
    kernel.setParameters(0.5f, 0.0f, false);
    // Constant 0.8 for 256 samples; at cutoff 0.5 the output must be nonzero, so the silence
    // checked later is not trivial.
    std::vector<float> in(256, 0.8f), out(256);
    kernel.process(in.data(), out.data(), 256);
    ASSERT_NE(out.back(), 0.0f);
    // Cutoff 0 with the third argument true; the kernel keeps the state left by the first block.
    kernel.setParameters(0.0f, 0.0f, true);
    kernel.process(in.data(), out.data(), 256);
    for (float y : out) EXPECT_EQ(y, 0.0f);
}

TEST(LadderFilterKernel, CutoffIsHeldToItsRange) {
    LadderFilterKernel kernel;
    // With the third argument true, the cutoff is capped at 1.16 and floored at 0.
    kernel.setParameters(5.0f, 1.0f, true);
    EXPECT_EQ(kernel.cutoff, 1.16f);
    kernel.setParameters(-1.0f, 1.0f, true);
    EXPECT_EQ(kernel.cutoff, 0.0f);
}

TEST(LadderFilterKernel, RecoversAfterAnInfiniteInput) {
    LadderFilterKernel kernel;
    kernel.setParameters(0.58f, 2.0f, false);
    // The infinity arrives at sample 1, right after the kernel starts from rest.
    float in[8] = {0, inf, 0, 0, 0, 0, 0, 0}, out[8];
    kernel.process(in, out, 8);
    // The second block is all finite, so the outputs show whether the history recovered from the
    // infinity.
    in[1] = 0.5f;
    kernel.process(in, out, 8);
    for (float y : out) EXPECT_TRUE(std::isfinite(y));
}

}  // namespace
}  // namespace sarnox
