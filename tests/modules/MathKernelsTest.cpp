// Tables of every row of the operator, function, logic, change and unit-conversion kernels, NaN and flushing included.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/DspTables.h"
#include "engine/StaticDSP.h"
#include "modules/BinaryOperatorKernel.h"
#include "modules/ChangeKernel.h"
#include "modules/LogicOperatorKernel.h"
#include "modules/TestSignals.h"
#include "modules/UnaryOperatorKernel.h"
#include "modules/UnitConverterKernel.h"

namespace sarnox {
namespace {

using test::inf;
using test::nan;

/// Exact comparison that tells +0 from -0 and takes NaN as equal to NaN; with a
/// tolerance, a relative one for the finite results of library functions.
void expectValue(float actual, float expected, float relativeTolerance, const std::string& where) {
    // A NaN expectation accepts any NaN, whatever its sign or payload, so rows can state NaN
    // results without fixing how they arise.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << where << " gave " << actual;
    } else if (relativeTolerance > 0.0f && std::isfinite(expected)) {
        // The allowed error is the tolerance times the larger of 1 and |expected|, so it is
        // absolute below 1 and relative above: the reciprocal row expecting 1e9 with 1e-6 may be
        // off by 1000, while an expected 0.1 may be off by only 1e-6.
        EXPECT_NEAR(actual, expected, relativeTolerance * std::max(1.0f, std::fabs(expected))) << where;
    } else {
        // Infinities and every zero-tolerance row land here, so an expected inf must come out as
        // exactly that infinity.
        EXPECT_EQ(actual, expected) << where;
        // EXPECT_EQ alone would pass -0 against +0 because they compare equal. This check makes
        // flushing rows such as -1e-30 * 1e-30 give +0, and makes Ceil(-0.5) give +0 rather than
        // the -0 that std::ceil returns.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << where << " (sign of zero)";
    }
}

// --- Binary operators -------------------------------------------------------------------------------------------

TEST(BinaryOperatorKernel, EveryOperatorGivesItsResult) {
    using K = BinaryOperatorKernel;
    // One row holds the operator index, both operands and the result, all compared exactly by the
    // loop below.
    struct Case {
        int op;
        float a, b, expected;
    };
    // Rows pin the edge rules. Every division by a zero of either sign gives 1, even 0/0, while a
    // denormal divisor such as 1e-40 counts as non-zero. Results below the normal range (1e-20 *
    // 1e-19 = 1e-39, under FLT_MIN) become +0. An unordered Min or Max returns B, so the NaN comes
    // through only when it is B. For equal magnitudes Loudest takes B and Quietest takes A.
    const Case cases[] = {
        {K::Add, 0.8f, 0.7f, 1.5f},
        {K::Add, inf, -inf, nan},
        {K::Subtract, 1.0f, 3.0f, -2.0f},
        {K::Multiply, 2.0f, -3.0f, -6.0f},
        {K::Multiply, 1e-30f, 1e-30f, 0.0f},    // below the normal range: flushed
        {K::Multiply, -1e-30f, 1e-30f, 0.0f},   // flushed to +0, not -0
        {K::Multiply, 1e-20f, 1e-19f, 0.0f},    // a denormal product is flushed too
        {K::Divide, 3.0f, 2.0f, 1.5f},
        {K::Divide, 5.0f, 0.0f, 1.0f},
        {K::Divide, 5.0f, -0.0f, 1.0f},
        {K::Divide, 0.0f, 0.0f, 1.0f},
        {K::Divide, 1e-30f, 1e30f, 0.0f},
        {K::Divide, 1.0f, 1e-40f, inf},         // a denormal divisor is not zero
        {K::Modulo, 5.5f, 2.0f, 1.5f},
        {K::Modulo, -5.5f, 2.0f, -1.5f},        // the sign of A
        {K::Modulo, 1.0f, 0.0f, nan},
        {K::Power, 2.0f, 10.0f, 1024.0f},
        {K::Power, -8.0f, 0.5f, nan},
        {K::Power, 10.0f, 100.0f, inf},
        {K::Power, 1e-20f, 3.0f, 0.0f},
        {K::Min, 1.0f, 2.0f, 1.0f},
        {K::Min, 3.0f, nan, nan},               // unordered: B
        {K::Min, nan, 3.0f, 3.0f},
        {K::Max, 1.0f, 2.0f, 2.0f},
        {K::Max, nan, 3.0f, 3.0f},
        {K::Max, 3.0f, nan, nan},
        {K::Loudest, -0.5f, 0.5f, 0.5f},        // equal magnitudes: B
        {K::Loudest, -2.0f, 1.0f, -2.0f},
        {K::Loudest, 1.0f, -2.0f, -2.0f},
        {K::Quietest, -0.5f, 0.5f, -0.5f},      // equal magnitudes: A
        {K::Quietest, -2.0f, 1.0f, 1.0f},
        {K::Quietest, 1.0f, -2.0f, 1.0f},
    };
    for (const Case& c : cases) {
        // Preset to -99, so a kernel that leaves the output untouched shows up as a wrong value
        // instead of passing on leftover memory.
        float out = -99.0f;
        // Each row runs as a block of one sample; whether samples stay independent of each other
        // is checked in the next test.
        K::process(c.op, &c.a, &c.b, &out, 1);
        // Tolerance 0 sends every row through the exact path of expectValue, sign-of-zero check
        // included; the message names the operator by its label and both operands.
        expectValue(out, c.expected, 0.0f,
                    std::string(K::label(c.op)) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
    }
}

TEST(BinaryOperatorKernel, ADivisionByZeroAffectsOnlyItsOwnSample) {
    // Samples 1 and 3 divide by zero and give 1, while 2/2 and 8/4 beside them keep their ordinary
    // quotients 1 and 2, so the zero rule acts per sample and does not spread through the block.
    const std::vector<float> a = {2.0f, 5.0f, 8.0f, 0.0f}, b = {2.0f, 0.0f, 4.0f, 0.0f};
    std::vector<float> out(4);
    BinaryOperatorKernel::process(BinaryOperatorKernel::Divide, a.data(), b.data(), out.data(), 4);
    EXPECT_EQ(out, (std::vector<float>{1.0f, 1.0f, 2.0f, 1.0f}));
}

TEST(BinaryOperatorKernel, ClippingHoldsToPlusMinusOneAndKeepsNaN) {
    std::vector<float> out = {1.5f, -3.0f, 0.5f, 1.0f, -inf};
    out.push_back(nan);
    // clip works in place on a buffer and a count. Values beyond ±1, -inf included, are held to
    // the bound; 0.5 and exactly 1 pass unchanged; NaN is left as NaN rather than clamped.
    BinaryOperatorKernel::clip(out.data(), static_cast<int>(out.size()));
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], -1.0f);
    EXPECT_EQ(out[2], 0.5f);
    EXPECT_EQ(out[3], 1.0f);
    EXPECT_EQ(out[4], -1.0f);
    EXPECT_TRUE(std::isnan(out[5]));
}

TEST(BinaryOperatorKernel, OperatorsOutsideTheTableAreHeldToIt) {
    const float a = 2.0f, b = 3.0f;
    float out = 0.0f;
    // process clamps the operator index: 42 acts as the last row, Quietest, which picks 2 from 2
    // and 3, and -7 acts as row 0, Add, giving 5.
    BinaryOperatorKernel::process(42, &a, &b, &out, 1);
    EXPECT_EQ(out, 2.0f);  // QUIETEST
    BinaryOperatorKernel::process(-7, &a, &b, &out, 1);
    EXPECT_EQ(out, 5.0f);  // +
    // label and renameText are not clamped: an index past either end gives nullptr instead of a
    // neighbouring row's text.
    EXPECT_EQ(BinaryOperatorKernel::label(10), nullptr);
    EXPECT_EQ(BinaryOperatorKernel::renameText(-1), nullptr);
}

// --- Unary functions --------------------------------------------------------------------------------------------

TEST(UnaryOperatorKernel, EveryFunctionGivesItsResult) {
    using K = UnaryOperatorKernel;
    struct Case {
        int op;
        // Unlike the binary table, each row carries its own tolerance: 0 for exact, sign-checked
        // results and 1e-6 relative for finite values from library functions.
        float x, expected, tolerance;
    };
    // This is the largest float below 3, showing that Floor never lifts a value to the whole
    // number it lies closest to.
    const float belowThree = std::nextafter(3.0f, 0.0f);
    // Rows pin the edge rules. Reciprocal gives 0 for |x| up to and including 5e-10, and for
    // results too small to be normal (1/3e38 is about 3.3e-39). Sqrt of a negative gives 0, while
    // Sqrt of NaN stays NaN. Exp(-90), near 8e-40, is flushed to 0. LogicalNot rounds to nearest
    // with ties to even and gives 1 only for 0, so -1.5, rounding to -2, gives 0. Round sends
    // halves toward +inf.
    const Case cases[] = {
        {K::Inversion, 2.0f, -2.0f, 0},
        {K::Inversion, nan, nan, 0},
        {K::Reciprocal, 4.0f, 0.25f, 0},
        {K::Reciprocal, 5e-10f, 0.0f, 0},       // the dead zone includes its bounds
        {K::Reciprocal, -5e-10f, 0.0f, 0},
        {K::Reciprocal, 0.0f, 0.0f, 0},
        {K::Reciprocal, 1e-9f, 1e9f, 1e-6f},
        {K::Reciprocal, 3e38f, 0.0f, 0},        // a denormal reciprocal is flushed
        {K::Abs, -3.0f, 3.0f, 0},
        {K::Floor, 3.0f, 3.0f, 0},
        {K::Floor, 2.9999f, 2.0f, 0},
        {K::Floor, belowThree, 2.0f, 0},        // just below a whole number: the number below
        {K::Floor, -0.5f, -1.0f, 0},
        {K::Floor, 0.3f, 0.0f, 0},
        {K::Ceil, 2.0f, 2.0f, 0},               // a whole number is its own ceiling
        {K::Ceil, 2.3f, 3.0f, 0},
        {K::Ceil, -0.5f, 0.0f, 0},              // +0, not -0
        {K::Square, 3.0f, 9.0f, 0},
        {K::Square, 1e-30f, 0.0f, 0},
        {K::Cube, -2.0f, -8.0f, 0},
        {K::Cube, 1e-20f, 0.0f, 0},
        {K::Sqrt, 4.0f, 2.0f, 0},
        {K::Sqrt, -1.0f, 0.0f, 0},
        {K::Sqrt, nan, nan, 0},
        {K::Exp, 0.0f, 1.0f, 0},
        {K::Exp, 100.0f, inf, 0},
        {K::Exp, -90.0f, 0.0f, 0},              // a denormal result is flushed
        {K::Log, 0.0f, -inf, 0},
        {K::Log, -1.0f, nan, 0},
        {K::Log, 2.7182817f, 1.0f, 1e-6f},
        {K::Log10, 100.0f, 2.0f, 1e-6f},
        {K::Log10, 0.0f, -inf, 0},
        {K::Sin, 1.5707964f, 1.0f, 1e-6f},
        {K::Sin, 1e-40f, 0.0f, 0},
        {K::Cos, 0.0f, 1.0f, 0},
        {K::Tan, 0.7853982f, 1.0f, 1e-6f},
        {K::Asin, 1.0f, 1.5707964f, 1e-6f},
        {K::Asin, 2.0f, nan, 0},
        {K::Acos, 1.0f, 0.0f, 0},
        {K::Acos, -2.0f, nan, 0},
        {K::Atan, 1.0f, 0.7853982f, 1e-6f},
        {K::Sinh, 1.0f, 1.1752012f, 1e-6f},
        {K::Sinh, 100.0f, inf, 0},
        {K::Cosh, 0.0f, 1.0f, 0},
        {K::Cosh, -100.0f, inf, 0},
        {K::Tanh, 100.0f, 1.0f, 0},
        {K::LogicalNot, 0.5f, 1.0f, 0},         // 0.5 rounds (ties to even) to 0
        {K::LogicalNot, 0.51f, 0.0f, 0},
        {K::LogicalNot, -0.2f, 1.0f, 0},
        {K::LogicalNot, -1.5f, 0.0f, 0},
        {K::LogicalNot, nan, 0.0f, 0},
        {K::Round, 2.5f, 3.0f, 0},
        {K::Round, -2.5f, -2.0f, 0},            // halves round up
        {K::Round, 0.4f, 0.0f, 0},
        {K::Round, 0.49999997f, 0.0f, 0},      // x + 0.5 in single precision would give 1
        {K::Round, -0.4f, 0.0f, 0},
        {K::Round, 1e20f, 1e20f, 0},
    };
    for (const Case& c : cases) {
        float out = -99.0f;
        K::process(c.op, &c.x, &out, 1);
        expectValue(out, c.expected, c.tolerance, std::string(K::label(c.op)) + "(" + std::to_string(c.x) + ")");
    }
}

TEST(UnaryOperatorKernel, EveryRowHasALabelAndAName) {
    // Every index from 0 to operatorCount - 1 needs both a label and rename text, so a row added
    // to the table without its strings fails here.
    for (int op = 0; op < UnaryOperatorKernel::operatorCount; ++op) {
        EXPECT_NE(UnaryOperatorKernel::label(op), nullptr) << op;
        EXPECT_NE(UnaryOperatorKernel::renameText(op), nullptr) << op;
    }
    EXPECT_STREQ(UnaryOperatorKernel::label(20), "LOGICAL NOT");
    EXPECT_STREQ(UnaryOperatorKernel::renameText(10), "Log 10");
    // An index past the table gives nullptr, because labels are not held to the table the way
    // process holds operators.
    EXPECT_EQ(UnaryOperatorKernel::label(22), nullptr);
}

// --- Comparisons and logic --------------------------------------------------------------------------------------

TEST(LogicOperatorKernel, EveryOperatorOnOrdinaryZeroAndNaNPairs) {
    using K = LogicOperatorKernel;
    // Pairs: (1,2) (2,1) (2,2) (0,0) (0,3) (0.001,-5) (NaN,NaN) (NaN,0)
    const float pairs[][2] = {{1, 2}, {2, 1}, {2, 2}, {0, 0}, {0, 3}, {0.001f, -5}, {nan, nan}, {nan, 0}};
    // There is one string per operator in table order and one character per pair in the order of
    // pairs, where '1' means true. Column 6 (0.001, -5) shows any non-zero value is truthy for And
    // and Nand. Column 7 (NaN, NaN) is Different but not Equal. Columns 7 and 8 are false for
    // every ordering comparison.
    const char* expected[K::operatorCount] = {
        "10001000",  // Less than
        "10111000",  // Less than or equal
        "01000100",  // Greater than
        "01110100",  // Greater than or equal
        "00110000",  // Equal
        "11001111",  // Different
        "11100110",  // And: NaN is non-zero
        "11101111",  // Or
        "11001111",  // XOR: the values differ
        "00011001",  // NAND
        "00010000",  // NOR
        "00110000",  // XNOR: the values are equal
    };
    for (int op = 0; op < K::operatorCount; ++op) {
        for (int p = 0; p < 8; ++p) {
            const bool want = expected[op][p] == '1';
            // Each case is checked twice: through the scalar evaluate, and through the block
            // compare, which must write exactly 1.0 or 0.0 for the same truth value.
            EXPECT_EQ(K::evaluate(op, pairs[p][0], pairs[p][1]), want)
                << K::label(op) << " (" << pairs[p][0] << ", " << pairs[p][1] << ")";
            float out = -1.0f;
            K::compare(op, &pairs[p][0], &pairs[p][1], &out, 1);
            EXPECT_EQ(out, want ? 1.0f : 0.0f) << K::label(op);
        }
    }
}

TEST(LogicOperatorKernel, XorAndXnorCompareValuesNotTruth) {
    using K = LogicOperatorKernel;
    // Xor is true when the values differ, not when exactly one is truthy: 1 and 1 give false even
    // though both are non-zero, and 1 and 2 give true; And on 1 and 2 stays true.
    EXPECT_FALSE(K::evaluate(K::Xor, 1.0f, 1.0f));
    EXPECT_TRUE(K::evaluate(K::Xor, 1.0f, 2.0f));
    EXPECT_FALSE(K::evaluate(K::Xor, 0.0f, 0.0f));
    EXPECT_TRUE(K::evaluate(K::Xor, 0.0f, 3.0f));
    EXPECT_FALSE(K::evaluate(K::Xnor, 1.0f, 2.0f));
    EXPECT_TRUE(K::evaluate(K::And, 1.0f, 2.0f));
}

TEST(LogicOperatorKernel, SelectionTakesTheSameSampleOfTheChosenSide) {
    const std::vector<float> a = {0.5f, 1.0f, 0.0f}, b = {0.5f, 2.0f, -1.0f};
    const std::vector<float> yes = {7.0f, 8.0f, 9.0f}, no = {-7.0f, -8.0f, -9.0f};
    std::vector<float> out(3);
    // GreaterOrEqual decides per sample: 0.5 >= 0.5 takes yes[0] = 7, 1 >= 2 fails and takes no[1]
    // = -8, and 0 >= -1 takes yes[2] = 9. The chosen side always gives the sample at the same
    // index.
    LogicOperatorKernel::select(LogicOperatorKernel::GreaterOrEqual, a.data(), b.data(), yes.data(), no.data(),
                                out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{7.0f, -8.0f, 9.0f}));
}

TEST(LogicOperatorKernel, PairSelectionKeepsEachBinsFrequencyAndMagnitudeTogether) {
    const std::vector<float> a = {100.0f, 300.0f}, b = {200.0f, 200.0f};
    const std::vector<float> trueF = {1.0f, 2.0f}, falseF = {3.0f, 4.0f}, trueM = {0.1f, 0.2f}, falseM = {0.3f, 0.4f};
    std::vector<float> outF(2), outM(2);
    // selectPairs decides once per bin from a and b, then takes frequency and magnitude from the
    // same side. Bin 0 (100 < 200) takes the true pair (1, 0.1); bin 1 (300 < 200 fails) takes the
    // false pair (4, 0.4), never a mix.
    LogicOperatorKernel::selectPairs(LogicOperatorKernel::Less, a.data(), b.data(), trueF.data(), falseF.data(),
                                     trueM.data(), falseM.data(), outF.data(), outM.data(), 2);
    EXPECT_EQ(outF, (std::vector<float>{1.0f, 4.0f}));
    EXPECT_EQ(outM, (std::vector<float>{0.1f, 0.4f}));
}

// --- Change -----------------------------------------------------------------------------------------------------

TEST(ChangeKernel, SignOfTheChangeCarriedOverBlocks) {
    // The kernel keeps the last input across process calls and starts from 0, so the first sample
    // is compared with 0.
    ChangeKernel kernel;
    const std::vector<float> first = {0.0f, 0.0f, 1.0f}, second = {1.0f, 0.5f};
    std::vector<float> out(3);
    kernel.process(first.data(), out.data(), 3);
    // Each output is the sign of a step: 0 after the starting 0 gives 0, 0 to 0 gives 0, and 0 to
    // 1 gives 1.
    EXPECT_EQ(out, (std::vector<float>{0.0f, 0.0f, 1.0f}));
    // The second block starts from the 1 left by the first: 1 to 1 gives 0, then 1 to 0.5 gives
    // -1.
    kernel.process(second.data(), out.data(), 2);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], -1.0f);
}

TEST(ChangeKernel, NaNOnEitherSideIsAFall) {
    ChangeKernel kernel;
    const std::vector<float> in = {nan, 2.0f, 2.0f};
    std::vector<float> out(3);
    kernel.process(in.data(), out.data(), 3);
    // Any step involving NaN counts as a fall: NaN after the starting 0 gives -1, and 2 after NaN
    // also gives -1; only 2 after 2 gives 0.
    EXPECT_EQ(out, (std::vector<float>{-1.0f, -1.0f, 0.0f}));
}

// --- Unit conversions -------------------------------------------------------------------------------------------

class UnitConverterKernelTest : public ::testing::Test {
protected:
    // Resets the engine's static DSP state before each test of this fixture, so no test depends on
    // settings another left behind.
    void SetUp() override { StaticDSP::reinitializeForTests(44100, 64, 512, 2); }
    static float convert(int conversion, float x) {
        float out = -99.0f;
        // The factors are passed in explicitly rather than read from the engine: 44.1 samples per
        // millisecond and 1000/44100 milliseconds per sample, computed in double before narrowing
        // to float.
        UnitConverterKernel::process(conversion, &x, &out, 1, 44.1f, static_cast<float>(1000.0 / 44100.0));
        return out;
    }
};

TEST_F(UnitConverterKernelTest, EveryConversionGivesItsResult) {
    using K = UnitConverterKernel;
    struct Case {
        int conversion;
        float x, expected, tolerance;
    };
    // Rows pin the edge rules. PeriodToMs and MsToPeriod give FLT_MAX for a zero of either sign
    // and otherwise drop the sign (1000 / 440 = 2.2727). LinearToDb gives -FLT_MAX for 0,
    // negatives and NaN. MidiNoteToFrequency rounds ties to even and gives 0 outside 0 to 127 and
    // for NaN. FrequencyToMidiNote gives 0 for non-positive input, NaN and 1 Hz, and holds 20000
    // Hz and infinity at 127.
    const Case cases[] = {
        {K::MsToSamples, 1.0f, 44.1f, 1e-6f},
        {K::SamplesToMs, 44.1f, 1.0f, 1e-6f},
        {K::PeriodToMs, 0.0f, FLT_MAX, 0},
        {K::PeriodToMs, -440.0f, 2.2727273f, 1e-6f},   // the sign is dropped
        {K::MsToPeriod, 2.0f, 500.0f, 0},
        {K::MsToPeriod, -0.0f, FLT_MAX, 0},
        {K::DbToLinear, 0.0f, 1.0f, 0},
        {K::DbToLinear, -20.0f, 0.1f, 1e-6f},
        {K::DbToLinear, 6.0206f, 2.0f, 1e-5f},
        {K::LinearToDb, 1.0f, 0.0f, 0},
        {K::LinearToDb, 0.1f, -20.0f, 1e-6f},
        {K::LinearToDb, 0.0f, -FLT_MAX, 0},
        {K::LinearToDb, -1.0f, -FLT_MAX, 0},
        {K::LinearToDb, nan, -FLT_MAX, 0},
        {K::MidiNoteToFrequency, 69.0f, 440.0f, 1e-6f},
        {K::MidiNoteToFrequency, 69.5f, midiNoteFrequencies[70], 0},   // ties to even
        {K::MidiNoteToFrequency, 68.5f, midiNoteFrequencies[68], 0},
        {K::MidiNoteToFrequency, 0.0f, midiNoteFrequencies[0], 0},
        {K::MidiNoteToFrequency, 127.4f, midiNoteFrequencies[127], 0},
        {K::MidiNoteToFrequency, -1.0f, 0.0f, 0},
        {K::MidiNoteToFrequency, 128.0f, 0.0f, 0},
        {K::MidiNoteToFrequency, nan, 0.0f, 0},
        {K::MidiNoteToFrequency, 3e9f, 0.0f, 0},
        {K::FrequencyToMidiNote, 440.0f, 69.0f, 0},
        {K::FrequencyToMidiNote, 450.0f, 69.0f, 0},
        {K::FrequencyToMidiNote, 460.0f, 70.0f, 0},
        {K::FrequencyToMidiNote, 20000.0f, 127.0f, 0},
        {K::FrequencyToMidiNote, 0.0f, 0.0f, 0},
        {K::FrequencyToMidiNote, -440.0f, 0.0f, 0},
        {K::FrequencyToMidiNote, 1.0f, 0.0f, 0},
        {K::FrequencyToMidiNote, nan, 0.0f, 0},
        {K::FrequencyToMidiNote, inf, 127.0f, 0},
        {K::CentsToRatio, 1200.0f, 2.0f, 1e-6f},
        {K::CentsToRatio, -1200.0f, 0.5f, 1e-6f},
        {K::RatioToCents, 2.0f, 1200.0f, 1e-6f},
        {K::RatioToCents, 1.0f, 0.0f, 0},
        {K::RatioToCents, 0.0f, -inf, 0},
        {K::RatioToCents, -1.0f, nan, 0},
    };
    for (const Case& c : cases) {
        // Conversions share the exact path of expectValue, so zero-tolerance rows are also checked
        // for the sign of zero.
        expectValue(convert(c.conversion, c.x), c.expected, c.tolerance,
                    std::string(K::label(c.conversion)) + "(" + std::to_string(c.x) + ")");
    }
}

TEST_F(UnitConverterKernelTest, HalfwayFrequenciesRoundUpToTheNextNote) {
    // The frequency halfway (in pitch) between notes 69 and 70, and just below it.
    const double halfway = 440.0 * std::pow(2.0, 0.5 / 12.0);
    // halfway is about 452.89 Hz. 0.01% above it must give note 70 and 0.01% below it note 69, in
    // line with 450 Hz giving 69 and 460 Hz giving 70 in the table.
    EXPECT_EQ(convert(UnitConverterKernel::FrequencyToMidiNote, static_cast<float>(halfway * 1.0001)), 70.0f);
    EXPECT_EQ(convert(UnitConverterKernel::FrequencyToMidiNote, static_cast<float>(halfway * 0.9999)), 69.0f);
}

TEST_F(UnitConverterKernelTest, CentsAgreeWithTheEngineConversions) {
    for (float cents : {-2400.0f, -100.0f, 0.0f, 7.0f, 1900.0f}) {
        const float ratio = centsToRatio(cents);
        // CentsToRatio must match the engine's centsToRatio to a relative 1e-6 across several
        // octaves in both directions, 0 cents included.
        EXPECT_NEAR(convert(UnitConverterKernel::CentsToRatio, cents), ratio, 1e-6f * ratio);
    }
    for (float ratio : {0.25f, 1.5f, 3.0f}) {
        // RatioToCents is compared with the engine's ratioToCents to an absolute 1e-3 cent.
        EXPECT_NEAR(convert(UnitConverterKernel::RatioToCents, ratio), ratioToCents(ratio), 1e-3f);
    }
}

}  // namespace
}  // namespace sarnox
