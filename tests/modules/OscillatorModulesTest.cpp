// Tests of the oscillator and random generator modules through a small graph.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "modules/GizmolRandom.h"
#include "modules/ToneGenerator.h"
#include "modules/ModuleTestHelpers.h"
#include "engine/DspTables.h"
#include "platform/Random.h"

namespace sarnox {
namespace {

using test::ScriptedSource;
using test::TestGraph;

/// An oscillator with its four inputs fed by a scripted source.
struct OscillatorRig {
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(4);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();

    OscillatorRig(int waveType, bool bandLimited, float frequencyHz, float amplitude = 1.0f) {
        for (std::uint16_t input = 0; input < 4; ++input) graph.link(source, input, oscillator, input);
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(waveType));
        oscillator.setParameterBool(ToneGenerator::BandLimitedParameter, bandLimited);
        oscillator.notifyParameterChanged(ToneGenerator::BandLimitedParameter);
        source.hold(0, frequencyHz);
        source.hold(1, amplitude);
    }
    std::vector<float> run(int blocks = 1) { return test::render(graph, oscillator, blocks)[0]; }
};

TEST(ToneGenerator, IsNamedAndNamesItsChannels) {
    TestGraph graph(64);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    EXPECT_EQ(oscillator.getType(), "com.sarnox.Oscillator");
    EXPECT_EQ(oscillator.getNamePrefix(), "Oscillator");
    EXPECT_EQ(oscillator.getName(), "Oscillator");
    EXPECT_EQ(oscillator.getGuiKind(), GuiKind::Generic);
    const auto& inputs = oscillator.getInputChannels();
    ASSERT_EQ(inputs.size(), 4u);
    EXPECT_EQ(inputs[0].longName, "Frequency Input (Hz) [0, 22050]");
    EXPECT_EQ(inputs[1].longName, "Amplitude Input [0, 1]");
    EXPECT_EQ(inputs[2].longName, "Phase Reset");
    EXPECT_EQ(inputs[3].longName, "Phase Offset [0, 1[");
    ASSERT_EQ(oscillator.getOutputChannels().size(), 1u);
    Parameter* waveType = oscillator.getParameter(ToneGenerator::WaveTypeParameter);
    ASSERT_NE(waveType, nullptr);
    EXPECT_EQ(waveType->getName(), "Wave Type");
    EXPECT_EQ(waveType->getChoices(),
              (std::vector<std::string>{"Sine", "Triangular", "Saw", "Square", "Noise", "Ramp"}));
    EXPECT_TRUE(waveType->isLinkable());
    Parameter* bandLimited = oscillator.getParameter(ToneGenerator::BandLimitedParameter);
    ASSERT_NE(bandLimited, nullptr);
    EXPECT_EQ(bandLimited->getName(), "Band Limited");
    bool on = false;
    bandLimited->getBool(on);
    EXPECT_TRUE(on);
}

TEST(ToneGenerator, BandLimitedIsOfferedOnlyForTriangleSawAndSquare) {
    TestGraph graph(64);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    const bool expected[6] = {false, true, true, true, false, false};
    for (int type = 0; type < 6; ++type) {
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(type));
        EXPECT_EQ(oscillator.getParameter(ToneGenerator::BandLimitedParameter)->isEnabled(), expected[type]) << type;
    }
}

TEST(ToneGenerator, WaveTypeFromOutsideItsRangeIsClamped) {
    TestGraph graph(64);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, 9.0f);
    EXPECT_EQ(oscillator.getWaveType(), ToneGenerator::Ramp);
    test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, -4.0f);
    EXPECT_EQ(oscillator.getWaveType(), ToneGenerator::Sine);
    test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, NAN);
    EXPECT_EQ(oscillator.getWaveType(), ToneGenerator::Sine);
}

TEST(ToneGenerator, FirstSamplesOfEachTableWave) {
    // One table entry per sample: sample i reads entry i + 1 of the 512-entry table.
    struct Case {
        int waveType;
        double (*shape)(int);
    };
    const Case cases[] = {
        {ToneGenerator::Sine, [](int k) { return std::sin(k * 2.0 * M_PI / 512.0); }},
        {ToneGenerator::Triangular, [](int k) { return k / 128.0; }},
        {ToneGenerator::Saw, [](int k) { return 1.0 - k / 256.0; }},
        {ToneGenerator::Square, [](int k) { return k < 256 ? 1.0 : -1.0; }},
        {ToneGenerator::Ramp, [](int k) { return k / 512.0; }},
    };
    for (const Case& c : cases) {
        OscillatorRig rig(c.waveType, false, 44100.0f / 512.0f, 0.5f);
        const auto out = rig.run();
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], 0.5 * c.shape(i + 1), 1e-7) << c.waveType << " sample " << i;
    }
}

TEST(ToneGenerator, SineAndRampIgnoreBandLimited) {
    for (int type : {ToneGenerator::Sine, ToneGenerator::Ramp}) {
        OscillatorRig limited(type, true, 440.0f), plain(type, false, 440.0f);
        EXPECT_EQ(limited.run(2), plain.run(2)) << type;
    }
}

TEST(ToneGenerator, FirstSamplesOfEachBandLimitedWave) {
    // At sr/4 the reader crossfades onto table 1: harmonics 1 and 2 of each recipe.
    struct Case {
        int waveType;
        double expected[4];
    };
    const Case cases[] = {
        {ToneGenerator::Saw, {0.0, 0.5, 0.0, -0.5}},        // sin x / 2 + sin 2x / 4
        {ToneGenerator::Square, {0.0, 1.0, 0.0, -1.0}},     // sin x (no even harmonic)
        {ToneGenerator::Triangular, {1.0, 0.0, -1.0, 0.0}}, // cos x
    };
    for (const Case& c : cases) {
        OscillatorRig rig(c.waveType, true, 44100.0f / 4.0f);
        const auto out = rig.run();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6) << c.waveType << " sample " << i;
    }
}

TEST(ToneGenerator, NoiseDrawsScaledValuesFromTheSharedGenerator) {
    OscillatorRig rig(ToneGenerator::Noise, true, 440.0f, 0.5f);
    Random::seed(42);
    std::vector<float> expected;
    for (int i = 0; i < 64; ++i) expected.push_back(static_cast<float>((Random::next() * static_cast<double>(noiseScale) - 1.0) * 0.5));
    Random::seed(42);
    EXPECT_EQ(rig.run(), expected);
}

TEST(ToneGenerator, WithoutAmplitudeEveryWaveIsSilent) {
    for (int type = 0; type < ToneGenerator::waveTypeCount; ++type) {
        TestGraph graph(64);
        ScriptedSource& source = graph.add<ScriptedSource>(1);
        ToneGenerator& oscillator = graph.add<ToneGenerator>();
        graph.link(source, 0, oscillator, 0);
        source.hold(0, 440.0f);
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(type));
        const auto out = test::render(graph, oscillator, 2)[0];
        for (float y : out) EXPECT_EQ(y, 0.0f) << type;
    }
}

TEST(ToneGenerator, PhaseResetRestartsTheCycleOnlyOnExactlyOne) {
    OscillatorRig rig(ToneGenerator::Ramp, false, 44100.0f / 512.0f);
    std::vector<float> reset(64, 0.0f);
    reset[10] = 1.0f;
    reset[20] = 0.99f;
    rig.source.play(2, reset);
    const auto out = rig.run();
    EXPECT_NEAR(out[9], 10.0 / 512.0, 1e-7);
    EXPECT_NEAR(out[10], 1.0 / 512.0, 1e-7);
    EXPECT_NEAR(out[21], 12.0 / 512.0, 1e-7);
}

TEST(ToneGenerator, PhaseOffsetShiftsAndWraps) {
    for (float offset : {0.25f, 1.25f, -0.75f}) {
        OscillatorRig rig(ToneGenerator::Ramp, false, 44100.0f / 512.0f);
        rig.source.hold(3, offset);
        EXPECT_NEAR(rig.run()[0], 129.0 / 512.0, 1e-6) << offset;
    }
}

TEST(ToneGenerator, ZeroFrequencyHoldsTheTableValueAtPhaseAndOffset) {
    OscillatorRig rig(ToneGenerator::Ramp, false, 0.0f, 0.5f);
    rig.source.hold(3, 0.5f);
    for (float y : rig.run(2)) EXPECT_NEAR(y, 0.25, 1e-7);
    OscillatorRig limited(ToneGenerator::Saw, true, 0.0f);
    for (float y : limited.run()) EXPECT_EQ(y, 0.0f);
    OscillatorRig tooHigh(ToneGenerator::Saw, true, 30000.0f);
    for (float y : tooHigh.run()) EXPECT_EQ(y, 0.0f);
}

TEST(ToneGenerator, ClearingOutputsRestartsEveryPhase) {
    OscillatorRig rig(ToneGenerator::Ramp, false, 44100.0f / 512.0f);
    rig.run();
    EXPECT_NE(rig.oscillator.getTablePhase(), 0.0f);
    {
        EngineLockGuard guard;
        rig.oscillator.clearOutputs();
    }
    EXPECT_EQ(rig.oscillator.getTablePhase(), 0.0f);
    EXPECT_NEAR(rig.run()[0], 1.0 / 512.0, 1e-7);
}

TEST(ToneGenerator, NonFiniteInputsNeverLeaveTheOscillatorBroken) {
    for (int type : {ToneGenerator::Sine, ToneGenerator::Saw}) {
        for (bool bandLimited : {false, true}) {
            OscillatorRig rig(type, bandLimited, NAN);
            rig.source.hold(3, INFINITY);
            rig.run();
            rig.source.hold(0, 440.0f);
            rig.source.hold(3, 0.0f);
            for (float y : rig.run()) EXPECT_TRUE(std::isfinite(y)) << type << bandLimited;
        }
    }
}

// --- Random ---------------------------------------------------------------------------------------------------

struct RandomRig {
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    GizmolRandom& random = graph.add<GizmolRandom>();

    explicit RandomRig(bool interpolate) {
        graph.link(source, 1, random, 1);
        source.hold(1, 1.0f);
        random.setParameterBool(GizmolRandom::InterpolateParameter, interpolate);
        random.notifyParameterChanged(GizmolRandom::InterpolateParameter);
    }
    void linkFrequency(float hz) {
        graph.link(source, 0, random, 0);
        source.hold(0, hz);
        source.hold(1, 1.0f);
    }
    std::vector<float> run(int blocks) { return test::render(graph, random, blocks)[0]; }
};

std::vector<float> drawValues(std::uint32_t seed, int count) {
    Random::seed(seed);
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(static_cast<float>(Random::next() * static_cast<double>(noiseScale) - 1.0));
    Random::seed(seed);
    return values;
}

TEST(GizmolRandom, IsNamedAndNamesItsChannels) {
    TestGraph graph(64);
    GizmolRandom& random = graph.add<GizmolRandom>();
    EXPECT_EQ(random.getType(), "com.sarnox.Random");
    EXPECT_EQ(random.getNamePrefix(), "Random");
    ASSERT_EQ(random.getInputChannels().size(), 2u);
    EXPECT_EQ(random.getInputChannels()[0].longName, "Frequency Input (Hz) [0, 44100]");
    EXPECT_EQ(random.getInputChannels()[1].longName, "Amplitude Input [0, 1]");
    EXPECT_EQ(random.getParameter(GizmolRandom::InterpolateParameter)->getName(), "Interpolate between values");
    EXPECT_FALSE(random.isInterpolating());
}

TEST(GizmolRandom, UnlinkedFrequencyIsWhiteNoise) {
    RandomRig rig(false);
    const auto expected = drawValues(3, 128);
    EXPECT_EQ(rig.run(2), expected);
}

TEST(GizmolRandom, AtOrAboveTheSampleRateIsWhiteNoise) {
    RandomRig rig(false);
    rig.linkFrequency(44100.0f);
    const auto expected = drawValues(9, 64);
    EXPECT_EQ(rig.run(1), expected);
}

TEST(GizmolRandom, HoldsANewValueEveryPeriod) {
    RandomRig rig(false);
    rig.linkFrequency(441.0f);
    const auto values = drawValues(17, 3);
    const auto out = rig.run(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    for (int i = 100; i < 200; ++i) EXPECT_EQ(out[i], values[0]) << i;
    for (int i = 200; i < 300; ++i) EXPECT_EQ(out[i], values[1]) << i;
}

TEST(GizmolRandom, InterpolatingModeRampsBetweenValues) {
    RandomRig rig(true);
    rig.linkFrequency(441.0f);
    const auto values = drawValues(23, 2);
    const auto out = rig.run(4);
    const double slope = static_cast<float>(values[0] / 101.0);
    EXPECT_FLOAT_EQ(out[100], static_cast<float>(slope));
    EXPECT_FLOAT_EQ(out[150], static_cast<float>(51 * slope));
    EXPECT_FLOAT_EQ(out[199], static_cast<float>(100 * slope));
}

TEST(GizmolRandom, ClearingOutputsRestartsTheSegments) {
    RandomRig rig(false);
    rig.linkFrequency(441.0f);
    rig.run(2);  // 128 samples: one value drawn at sample 100
    {
        EngineLockGuard guard;
        rig.random.clearOutputs();
    }
    const auto values = drawValues(31, 1);
    const auto out = rig.run(2);
    EXPECT_EQ(out[99], 0.0f);
    EXPECT_EQ(out[100], values[0]);
}

}  // namespace
}  // namespace sarnox
