// Tests of the oscillator and random generator modules through a small graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "modules/Constant.h"
#include "modules/GizmolRandom.h"
#include "modules/ToneGenerator.h"
#include "modules/ModuleTestHelpers.h"
#include "engine/DspTables.h"
#include "platform/Random.h"
#include "support/LaneWidths.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::ScriptedSource;
using test::TestGraph;

/// Blocks as a sink pulls them, each of its first `inputs` inputs in turn: what each input heard.
std::vector<std::vector<float>> pullEveryInput(TestGraph& graph, test::ProbeGizmol& sink, std::size_t inputs,
                                               int blocks) {
    // heard holds, for each input, all blocks back to back.
    const std::size_t block = static_cast<std::size_t>(graph.blockSize());
    std::vector<std::vector<float>> heard(inputs, std::vector<float>(block * blocks, 0.0f));
    for (int b = 0; b < blocks; ++b) {
        // Each block is pulled under the block lock, as the audio thread would pull it. The guard
        // must actually hold the lock.
        BlockLockGuard guard;
        EXPECT_TRUE(guard.ownsLock());
        // Inputs are pulled one after another within each block, so shared state such as noise
        // draws happens in a fixed order.
        for (std::size_t i = 0; i < inputs; ++i)
            sink.pullInput(static_cast<std::uint16_t>(i), static_cast<std::int64_t>(b) * graph.blockSize(),
                           heard[i].data() + b * block);
    }
    return heard;
}

/// An oscillator with its four inputs fed by a scripted source.
struct OscillatorRig {
    // 64-sample blocks. Members are initialised in declaration order, so the graph exists before
    // the source and oscillator are added to it.
    TestGraph graph{64};
    ScriptedSource& source = graph.add<ScriptedSource>(4);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();

    OscillatorRig(int waveType, bool bandLimited, float frequencyHz, float amplitude = 1.0f) {
        // Source output i feeds oscillator input i: frequency, amplitude, reset, offset.
        for (std::uint16_t input = 0; input < 4; ++input) graph.link(source, input, oscillator, input);
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(waveType));
        // The band-limited flag is set and then notified, so the oscillator picks up the change.
        oscillator.setParameterBool(ToneGenerator::BandLimitedParameter, bandLimited);
        oscillator.notifyParameterChanged(ToneGenerator::BandLimitedParameter);
        // Only frequency and amplitude are held. Reset and offset keep the source's defaults
        // unless a test sets them.
        source.hold(0, frequencyHz);
        source.hold(1, amplitude);
    }
    // render returns one vector per output; the oscillator has only the one.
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
    // getBool writes through its argument. The default shown here is on.
    bool on = false;
    bandLimited->getBool(on);
    EXPECT_TRUE(on);
}

TEST(ToneGenerator, BandLimitedIsOfferedOnlyForTriangleSawAndSquare) {
    TestGraph graph(64);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    // Wave types 1 to 3 (triangle, saw, square) get the band-limited option; the others do not.
    const bool expected[6] = {false, true, true, true, false, false};
    for (int type = 0; type < 6; ++type) {
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(type));
        EXPECT_EQ(oscillator.getParameter(ToneGenerator::BandLimitedParameter)->isEnabled(), expected[type]) << type;
    }
}

TEST(ToneGenerator, WaveTypeFromOutsideItsRangeIsClamped) {
    TestGraph graph(64);
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    // Out-of-range values clamp to the last type (Ramp) or the first type (Sine), and NaN falls
    // back to Sine.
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
    // The expected table contents. Only entries 1 to 8 are read, so each shape needs to be correct
    // only near the start.
    const Case cases[] = {
        {ToneGenerator::Sine, [](int k) { return std::sin(k * 2.0 * M_PI / 512.0); }},
        {ToneGenerator::Triangular, [](int k) { return k / 128.0; }},
        {ToneGenerator::Saw, [](int k) { return 1.0 - k / 256.0; }},
        {ToneGenerator::Square, [](int k) { return k < 256 ? 1.0 : -1.0; }},
        {ToneGenerator::Ramp, [](int k) { return k / 512.0; }},
    };
    for (const Case& c : cases) {
        // One entry per sample at amplitude 0.5, so sample i is half of entry i + 1.
        OscillatorRig rig(c.waveType, false, 44100.0f / 512.0f, 0.5f);
        const auto out = rig.run();
        for (int i = 0; i < 8; ++i) EXPECT_NEAR(out[i], 0.5 * c.shape(i + 1), 1e-7) << c.waveType << " sample " << i;
    }
}

TEST(ToneGenerator, SineAndRampIgnoreBandLimited) {
    for (int type : {ToneGenerator::Sine, ToneGenerator::Ramp}) {
        OscillatorRig limited(type, true, 440.0f), plain(type, false, 440.0f);
        // Vector equality: with Sine or Ramp the flag makes no difference to any sample.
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
        // With amplitude 1, the quarter-rate step reads phases 0, 1/4, 1/2 and 3/4.
        OscillatorRig rig(c.waveType, true, 44100.0f / 4.0f);
        const auto out = rig.run();
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-6) << c.waveType << " sample " << i;
    }
}

TEST(ToneGenerator, BandLimitedWaveThroughALinkInABlockPlaysAsOneSetOutside) {
    // The band-limited sets are built only once something may play them: a
    // band-limited type set outside a block, or a link that can set one in a block.
    freeBandLimitedTables();
    OscillatorRig rig(ToneGenerator::Sine, true, 1000.0f);
    // A Sine marked band-limited does not cause the sets to be built.
    EXPECT_EQ(bandLimitedTableSet(2), nullptr);
    ToneGenerator& driver = rig.graph.add<ToneGenerator>();
    // A link that could set a band-limited type from inside a block builds the sets ahead of time.
    driver.addLink(ToneGenerator::WaveTypeParameter, rig.oscillator.getParameter(ToneGenerator::WaveTypeParameter));
    EXPECT_NE(bandLimitedTableSet(2), nullptr);
    {
        test::RealtimeWatch watch;
        BlockLockGuard block;
        ASSERT_TRUE(block.ownsLock());
        driver.setParameterInt(ToneGenerator::WaveTypeParameter, ToneGenerator::Saw);
        driver.notifyParameterChanged(ToneGenerator::WaveTypeParameter);
        // The type change made through the link under the block lock must keep the realtime watch
        // clean, since the sets already exist.
        EXPECT_TRUE(watch.clean());
    }
    EXPECT_EQ(rig.oscillator.getWaveType(), ToneGenerator::Saw);
    OscillatorRig direct(ToneGenerator::Saw, true, 1000.0f);
    // Once switched through the link, the oscillator sounds the same as one set to band-limited
    // Saw directly.
    EXPECT_EQ(rig.run(3), direct.run(3));
}

TEST(ToneGenerator, NoiseDrawsScaledValuesFromTheSharedGenerator) {
    OscillatorRig rig(ToneGenerator::Noise, true, 440.0f, 0.5f);
    Random::seed(42);
    std::vector<float> expected;
    // Each sample is a draw mapped with noiseScale and shifted by -1, then multiplied by the
    // amplitude of 0.5.
    for (int i = 0; i < 64; ++i) expected.push_back(static_cast<float>((Random::next() * static_cast<double>(noiseScale) - 1.0) * 0.5));
    // Reseeding before the render makes the oscillator draw the same values.
    Random::seed(42);
    EXPECT_EQ(rig.run(), expected);
}

TEST(ToneGenerator, WithoutAmplitudeEveryWaveIsSilent) {
    for (int type = 0; type < ToneGenerator::waveTypeCount; ++type) {
        TestGraph graph(64);
        ScriptedSource& source = graph.add<ScriptedSource>(1);
        ToneGenerator& oscillator = graph.add<ToneGenerator>();
        // Only the frequency is linked. With amplitude unlinked, every wave type gives exact
        // zeros.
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
    // Only exactly 1 restarts the cycle. The 0.99 at sample 20 is ignored.
    reset[10] = 1.0f;
    reset[20] = 0.99f;
    rig.source.play(2, reset);
    const auto out = rig.run();
    EXPECT_NEAR(out[9], 10.0 / 512.0, 1e-7);
    EXPECT_NEAR(out[10], 1.0 / 512.0, 1e-7);
    // Sample 10 restarts and reads entry 1, so sample 21 reads entry 12.
    EXPECT_NEAR(out[21], 12.0 / 512.0, 1e-7);
}

TEST(ToneGenerator, PhaseOffsetShiftsAndWraps) {
    for (float offset : {0.25f, 1.25f, -0.75f}) {
        OscillatorRig rig(ToneGenerator::Ramp, false, 44100.0f / 512.0f);
        rig.source.hold(3, offset);
        // Every offset wraps to 128 entries, and the first step adds 1.
        EXPECT_NEAR(rig.run()[0], 129.0 / 512.0, 1e-6) << offset;
    }
}

TEST(ToneGenerator, ZeroFrequencyHoldsTheTableValueAtPhaseAndOffset) {
    OscillatorRig rig(ToneGenerator::Ramp, false, 0.0f, 0.5f);
    // Offset 0.5 cycles is 256 entries: the ramp gives 0.5, times amplitude 0.5, which is 0.25 on
    // every sample of both blocks.
    rig.source.hold(3, 0.5f);
    for (float y : rig.run(2)) EXPECT_NEAR(y, 0.25, 1e-7);
    OscillatorRig limited(ToneGenerator::Saw, true, 0.0f);
    // Band-limited waves are silent at zero frequency, unlike the table waves held above.
    for (float y : limited.run()) EXPECT_EQ(y, 0.0f);
    OscillatorRig tooHigh(ToneGenerator::Saw, true, 30000.0f);
    // 30000 Hz is above half the rate, so the band-limited saw is silent.
    for (float y : tooHigh.run()) EXPECT_EQ(y, 0.0f);
}

TEST(ToneGenerator, ClearingOutputsRestartsEveryPhase) {
    OscillatorRig rig(ToneGenerator::Ramp, false, 44100.0f / 512.0f);
    rig.run();
    EXPECT_NE(rig.oscillator.getTablePhase(), 0.0f);
    {
        EngineLockGuard guard;
        // clearOutputs is called under the engine lock and resets the stored phase.
        rig.oscillator.clearOutputs();
    }
    EXPECT_EQ(rig.oscillator.getTablePhase(), 0.0f);
    // After the reset, the first sample steps from 0 to entry 1 again.
    EXPECT_NEAR(rig.run()[0], 1.0 / 512.0, 1e-7);
}

TEST(ToneGenerator, NonFiniteInputsNeverLeaveTheOscillatorBroken) {
    for (int type : {ToneGenerator::Sine, ToneGenerator::Saw}) {
        for (bool bandLimited : {false, true}) {
            OscillatorRig rig(type, bandLimited, NAN);
            // NaN frequency and infinite offset for a whole block. The next block, with normal
            // inputs, must give finite samples.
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
    // Two source outputs: frequency on 0 and amplitude on 1.
    ScriptedSource& source = graph.add<ScriptedSource>(2);
    GizmolRandom& random = graph.add<GizmolRandom>();

    explicit RandomRig(bool interpolate) {
        // Only amplitude is linked at first. The frequency input stays unlinked until
        // linkFrequency.
        graph.link(source, 1, random, 1);
        source.hold(1, 1.0f);
        random.setParameterBool(GizmolRandom::InterpolateParameter, interpolate);
        random.notifyParameterChanged(GizmolRandom::InterpolateParameter);
    }
    void linkFrequency(float hz) {
        graph.link(source, 0, random, 0);
        source.hold(0, hz);
        // The amplitude is held again after the new link, so it stays at 1.
        source.hold(1, 1.0f);
    }
    std::vector<float> run(int blocks) { return test::render(graph, random, blocks)[0]; }
};

std::vector<float> drawValuesAndReseed(std::uint32_t seed, int count) {
    Random::seed(seed);
    std::vector<float> values;
    for (int i = 0; i < count; ++i) values.push_back(static_cast<float>(Random::next() * static_cast<double>(noiseScale) - 1.0));
    // Reseeds after drawing, so the module replays the same draws.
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
    const auto expected = drawValuesAndReseed(3, 128);
    // Two blocks of 64: 128 white-noise samples, one draw each.
    EXPECT_EQ(rig.run(2), expected);
}

TEST(GizmolRandom, AtOrAboveTheSampleRateIsWhiteNoise) {
    RandomRig rig(false);
    rig.linkFrequency(44100.0f);
    const auto expected = drawValuesAndReseed(9, 64);
    EXPECT_EQ(rig.run(1), expected);
}

TEST(GizmolRandom, HoldsANewValueEveryPeriod) {
    RandomRig rig(false);
    rig.linkFrequency(441.0f);
    const auto values = drawValuesAndReseed(17, 3);
    // Five blocks are 320 samples, enough for three periods of 100 at 441 Hz.
    const auto out = rig.run(5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(out[i], 0.0f) << i;
    for (int i = 100; i < 200; ++i) EXPECT_EQ(out[i], values[0]) << i;
    for (int i = 200; i < 300; ++i) EXPECT_EQ(out[i], values[1]) << i;
}

TEST(GizmolRandom, InterpolatingModeRampsBetweenValues) {
    RandomRig rig(true);
    rig.linkFrequency(441.0f);
    const auto values = drawValuesAndReseed(23, 2);
    const auto out = rig.run(4);
    // Same ramp as the kernel test: sample 100 + k is (k + 1) slopes, so sample 150 is 51 slopes
    // and sample 199 is 100.
    const double slope = static_cast<float>(values[0] / 101.0);
    EXPECT_FLOAT_EQ(out[100], static_cast<float>(slope));
    EXPECT_FLOAT_EQ(out[150], static_cast<float>(51 * slope));
    EXPECT_FLOAT_EQ(out[199], static_cast<float>(100 * slope));
}

TEST(GizmolRandom, ClearingOutputsRestartsTheSegments) {
    RandomRig rig(false);
    rig.linkFrequency(441.0f);
    // After 128 samples the counter is partway into the second period.
    rig.run(2);  // 128 samples: one value drawn at sample 100
    {
        EngineLockGuard guard;
        rig.random.clearOutputs();
    }
    // Reseeding gives the value the module draws first after the clear.
    const auto values = drawValuesAndReseed(31, 1);
    const auto out = rig.run(2);
    // After the clear, the first period is silent again and the first new value appears at sample
    // 100.
    EXPECT_EQ(out[99], 0.0f);
    EXPECT_EQ(out[100], values[0]);
}

/// Oscillators of every kind, each into its own input of a sink: sine, ramp and saw tables with
/// steady inputs (side by side), a noise, a band-limited saw, one with a moving amplitude and one
/// modulated by another, a reset held at 1 and a step too large for the steady path.
struct OscillatorBank {
    // One output per oscillator feeds its own sink input, in the order of oscillators.
    TestGraph graph{64};
    std::vector<ToneGenerator*> oscillators;
    test::ProbeGizmol* sink = nullptr;

    Constant& constant(float value) {
        Constant& made = graph.add<Constant>();
        test::setAndNotify(made, Constant::ValueParameter, value);
        return made;
    }
    // Frequency comes from a Constant on input 0. An offset Constant is linked to input 3 only
    // when it is non-zero.
    ToneGenerator& oscillator(int type, bool bandLimited, float hz, float offsetCycles = 0.0f) {
        ToneGenerator& made = graph.add<ToneGenerator>();
        test::setAndNotify(made, ToneGenerator::WaveTypeParameter, static_cast<float>(type));
        made.setParameterBool(ToneGenerator::BandLimitedParameter, bandLimited);
        made.notifyParameterChanged(ToneGenerator::BandLimitedParameter);
        graph.link(constant(hz), 0, made, 0);
        if (offsetCycles != 0.0f) graph.link(constant(offsetCycles), 0, made, 3);
        oscillators.push_back(&made);
        return made;
    }

    OscillatorBank() {
        Constant& one = constant(1.0f);
        // Alternating Sine and Ramp, with steps both ways, zero, and close to the full rate. Index
        // 3 also gets a 0.3-cycle offset.
        const float steadyHz[] = {220.0f, 221.5f, -317.0f, 1000.0f, 0.0f, 7000.25f, 44000.0f};
        for (int i = 0; i < 7; ++i) {
            const int type = i % 2 ? ToneGenerator::Ramp : ToneGenerator::Sine;
            graph.link(one, 0, oscillator(type, false, steadyHz[i], i == 3 ? 0.3f : 0.0f), 1);
        }
        graph.link(one, 0, oscillator(ToneGenerator::Saw, false, 330.0f), 1);
        graph.link(one, 0, oscillator(ToneGenerator::Noise, false, 0.0f), 1);
        graph.link(one, 0, oscillator(ToneGenerator::Saw, true, 440.0f), 1);
        ToneGenerator& slow = oscillator(ToneGenerator::Sine, false, 3.0f);
        graph.link(one, 0, slow, 1);
        // The slow 3 Hz sine drives this one's amplitude, so its amplitude changes within each
        // block.
        graph.link(slow, 0, oscillator(ToneGenerator::Sine, false, 550.0f), 1);  // a moving amplitude
        ToneGenerator& modulated = oscillator(ToneGenerator::Sine, false, 0.0f);
        graph.link(one, 0, modulated, 1);
        graph.link(*oscillators[0], 0, modulated, 3);  // a moving offset
        ToneGenerator& reset = oscillator(ToneGenerator::Sine, false, 100.0f);
        graph.link(one, 0, reset, 1);
        graph.link(one, 0, reset, 2);  // a reset on every sample
        // 1e9 Hz is beyond what the steady path accepts, so this one goes through the per-sample
        // kernel.
        graph.link(one, 0, oscillator(ToneGenerator::Sine, false, 1e9f), 1);
        // The sink gets one input per oscillator.
        sink = &graph.add<test::ProbeGizmol>(test::sampleCounts(static_cast<std::uint32_t>(oscillators.size()), 0));
        for (std::size_t i = 0; i < oscillators.size(); ++i)
            graph.link(*oscillators[i], 0, *sink, static_cast<std::uint16_t>(i));
    }

    /// Blocks as a sink pulls them, every input of it in turn.
    std::vector<std::vector<float>> run(int blocks) {
        // A fixed seed makes the noise oscillator draw the same values in every bank and run.
        Random::seed(1234);
        return pullEveryInput(graph, *sink, oscillators.size(), blocks);
    }
};

// The compiled schedule runs the steady oscillators side by side: every output is the one the
// recursive pull gives, sample for sample (the noise included: the draws keep their order), four
// at a time in SSE2 registers and (where the processor has AVX2) eight at a time in AVX2 registers.
TEST(ToneGenerator, OscillatorsSideBySideSoundAsEachAlone) {
    std::vector<std::vector<float>> recursive;
    {
        OscillatorBank bank;
        // The first bank has no block schedule, so it gives the recursive-pull reference.
        recursive = bank.run(12);
    }
    test::forEachLaneWidth([&](bool wide) {
        // forEachLaneWidth runs the body once with four lanes and, where possible, once with
        // eight.
        EXPECT_EQ(TableOscillatorKernel::sideBySideWidth(), wide ? 8 : 4);
        OscillatorBank bank;
        // Builds the compiled schedule for the new bank before it is run.
        Gizmol::refreshBlockSchedules();
        ASSERT_TRUE(bank.sink->hasCurrentBlockSchedule());
        // At least eight oscillators must be grouped side by side in the schedule.
        EXPECT_GE(test::widestSideBySide(*bank.sink), 8);
        test::RealtimeWatch watch;
        const std::vector<std::vector<float>> scheduled = bank.run(12);
        EXPECT_TRUE(watch.clean());
        ASSERT_EQ(scheduled.size(), recursive.size());
        for (std::size_t i = 0; i < scheduled.size(); ++i)
            EXPECT_EQ(scheduled[i], recursive[i]) << (wide ? "wide, " : "narrow, ") << "oscillator " << i;
        // Guards against a trivial match where both runs are silent.
        EXPECT_GT(std::fabs(scheduled[0][100]), 0.0f);
    });
}

// Groups that do not fill the lanes (two to seven left after the full passes) run with copies of
// their last oscillator in the empty lanes: every oscillator still sounds as it does alone, and its
// phase goes on as alone from block to block.
TEST(ToneGenerator, ShortGroupsSideBySideSoundAsEachAlone) {
    struct SteadyBank {
        TestGraph graph{64};
        std::vector<ToneGenerator*> oscillators;
        test::ProbeGizmol* sink = nullptr;
        explicit SteadyBank(int count) {
            Constant& one = graph.add<Constant>();
            test::setAndNotify(one, Constant::ValueParameter, 1.0f);
            for (int i = 0; i < count; ++i) {
                Constant& hz = graph.add<Constant>();
                // Each oscillator gets its own frequency, 37.5 Hz apart, so no two lanes are in
                // step.
                test::setAndNotify(hz, Constant::ValueParameter, 110.0f + 37.5f * static_cast<float>(i));
                ToneGenerator& made = graph.add<ToneGenerator>();
                test::setAndNotify(made, ToneGenerator::WaveTypeParameter,
                                   static_cast<float>(i % 3 ? ToneGenerator::Sine : ToneGenerator::Ramp));
                graph.link(hz, 0, made, 0);
                graph.link(one, 0, made, 1);
                oscillators.push_back(&made);
            }
            sink = &graph.add<test::ProbeGizmol>(test::sampleCounts(static_cast<std::uint32_t>(count), 0));
            for (std::size_t i = 0; i < oscillators.size(); ++i)
                graph.link(*oscillators[i], 0, *sink, static_cast<std::uint16_t>(i));
        }
        std::vector<std::vector<float>> run(int blocks) { return pullEveryInput(graph, *sink, oscillators.size(), blocks); }
    };
    // Counts that leave two to seven oscillators after the full groups of four or eight.
    for (const int count : {2, 3, 5, 6, 7, 10, 11, 13}) {
        std::vector<std::vector<float>> recursive;
        {
            SteadyBank bank(count);
            // The reference comes from a bank with no compiled schedule.
            recursive = bank.run(6);
        }
        test::forEachLaneWidth([&](bool wide) {
            SteadyBank bank(count);
            Gizmol::refreshBlockSchedules();
            ASSERT_TRUE(bank.sink->hasCurrentBlockSchedule());
            test::RealtimeWatch watch;
            const std::vector<std::vector<float>> scheduled = bank.run(6);
            EXPECT_TRUE(watch.clean());
            for (std::size_t i = 0; i < scheduled.size(); ++i)
                EXPECT_EQ(scheduled[i], recursive[i]) << (wide ? "wide, " : "narrow, ") << count << " oscillators, "
                                                      << "oscillator " << i;
        });
    }
}

}  // namespace
}  // namespace sarnox
