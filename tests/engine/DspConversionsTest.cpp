// Tests of the small DSP conversions: decibel text, MIDI values, cents, beats, rounding.
#include <cerrno>
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/DspConversions.h"
#include "engine/StaticDSP.h"

namespace sarnox {
namespace {

// Zero and negative gains both give the minus-infinity text; a gain of 2 gives 20 * log10(2) =
// 6.021 dB.
TEST(DspConversionsTest, GainText) {
    struct Case {
        float gain;
        const char* text;
    };
    const Case cases[] = {{0.0f, "-oo dB"},       {-1.0f, "-oo dB"},        {1.0f, "0.000 dB"},
                          {2.0f, "+6.021 dB"},    {0.5f, "-6.021 dB"},      {1.0001f, "0.001 dB"},
                          {1.001f, "+0.009 dB"},  {1000.0f, "+60.000 dB"},  {1e-6f, "-120.000 dB"}};
    for (const Case& c : cases) EXPECT_EQ(gainToText(c.gain), c.text) << c.gain;
    // A 5-byte buffer keeps four characters plus the terminator, so the full text "+6.021 dB" is
    // cut to "+6.0".
    char small[5];
    gainToText(2.0f, small, sizeof small);
    EXPECT_STREQ(small, "+6.0");
}

// Values split into two 7-bit bytes: 8192 = 64 * 128 gives low 0 and high 64, and packMidi14(1,
// 64) = 64 * 128 + 1 = 8193.
TEST(DspConversionsTest, Midi14BitValues) {
    std::uint8_t low = 0, high = 0;
    unpackMidi14(16383, low, high);
    EXPECT_EQ(low, 127);
    EXPECT_EQ(high, 127);
    EXPECT_EQ(packMidi14(127, 127), 16383);
    unpackMidi14(8192, low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 64);
    EXPECT_EQ(packMidi14(1, 64), 8193);
}

TEST(DspConversionsTest, CentsAndRatios) {
    // 1200 cents is one octave, so plus and minus 1200 give ratios 2 and 0.5.
    EXPECT_FLOAT_EQ(centsToRatio(1200.0f), 2.0f);
    EXPECT_FLOAT_EQ(centsToRatio(-1200.0f), 0.5f);
    EXPECT_FLOAT_EQ(centsToRatio(0.0f), 1.0f);
    EXPECT_NEAR(ratioToCents(2.0f), 1200.0f, 1e-3f);
    EXPECT_NEAR(ratioToCents(centsToRatio(100.0f)), 100.0f, 1e-3f);
}

TEST(DspConversionsTest, LogRatioReportsMathErrors) {
    EXPECT_DOUBLE_EQ(logRatio(8.0, 2.0), 3.0);
    // errno is cleared first so the checks see only what logRatio sets.
    errno = 0;
    EXPECT_EQ(logRatio(5.0, 1.0), 0.0);  // ln 1 = 0
    EXPECT_EQ(errno, EDOM);
    EXPECT_TRUE(std::isinf(logRatio(0.0, 2.0)));  // ln 0: the error value itself
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(std::isnan(logRatio(2.0, -1.0)));
    EXPECT_EQ(errno, EDOM);
}

// At 120 bpm and 44100 Hz a beat is 22050 samples; from beat 1 to beat 0 of a 4-beat cycle is 3
// beats, 66150.
TEST(DspConversionsTest, SamplesUntilBeat) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    EXPECT_EQ(samplesUntilBeat(120, 0, 0, 4), 0);
    EXPECT_EQ(samplesUntilBeat(120, 0, 1, 4), 22050);
    EXPECT_EQ(samplesUntilBeat(120, 1, 0, 4), 66150);
    EXPECT_EQ(samplesUntilBeat(120, 0, 4, 4), 88200);  // a whole cycle stays a whole cycle
    EXPECT_EQ(samplesUntilBeat(120, 0, 1, 0), 22050);  // cycle 0 counts as 4
    EXPECT_EQ(samplesUntilBeat(120, 1, 0, -2), 66150);
    EXPECT_EQ(samplesUntilBeat(120, 0, 9, 4), 22050);   // far ahead: into the next cycle
    EXPECT_EQ(samplesUntilBeat(120, 10, 1, 4), 66150);  // far behind
    EXPECT_EQ(samplesUntilBeat(120, 1e12, 0.5, 4), samplesUntilBeat(120, 0, 0.5, 4));
    // At 60 bpm a beat is 44100 samples, so a quarter beat from 0.25 to 0.5 is 11025.
    EXPECT_EQ(samplesUntilBeat(60, 0.25, 0.5, 1), 11025);
}

TEST(DspConversionsTest, SamplesUntilBeatIsZeroForNoTempoOrNonFiniteInput) {
    StaticDSP::reinitializeForTests(44100, 256, 512, 2);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(samplesUntilBeat(0, 0, 1, 4), 0);
    EXPECT_EQ(samplesUntilBeat(-120, 0, 1, 4), 0);
    EXPECT_EQ(samplesUntilBeat(nan, 0, 1, 4), 0);
    EXPECT_EQ(samplesUntilBeat(120, inf, 1, 4), 0);
    EXPECT_EQ(samplesUntilBeat(120, 0, nan, 4), 0);
    EXPECT_EQ(samplesUntilBeat(120, 0, 1, inf), 0);
    // A tempo this small makes the distance too large for an int, so the result saturates.
    EXPECT_EQ(samplesUntilBeat(1e-300, 0, 1, 4), INT_MAX);
}

TEST(DspConversionsTest, FastRoundingPassesTheSelfTest) {
    EXPECT_TRUE(mathSelfTest());
    EXPECT_EQ(fastFloor(2.0f), 2);
    EXPECT_EQ(fastFloor(-2.0f), -2);
    EXPECT_EQ(fastRound(2.5f), 3);
}

}  // namespace
}  // namespace sarnox
