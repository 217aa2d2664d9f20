// Tests of the ADSR, exponential and follower envelopes through a small graph, timed to the sample.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "modules/ADSREnvelope.h"
#include "modules/BasicADSREnvelope.h"
#include "modules/BasicExpEnvelope.h"
#include "modules/EnvelopeFollower.h"
#include "modules/ExpEnvelope.h"
#include "modules/ModuleTestHelpers.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

/// A gate on for the first `onSamples` samples of a script of `length` samples.
std::vector<float> gate(int onSamples, int length, float on = 1.0f) {
    // Samples past onSamples stay 0. If onSamples exceeds length, the whole script is on.
    std::vector<float> samples(length, 0.0f);
    for (int i = 0; i < onSamples && i < length; ++i) samples[i] = on;
    return samples;
}

/// A module with its sample inputs fed by one scripted source, input k from output k.
template <typename Module>
struct EnvelopeRig {
    TestGraph graph;
    // References into objects that graph creates, so they stay valid only while the rig lives.
    Module& module;
    ScriptedSource& source;

    // The source gets one output per module input, and output k is linked to input k. Tests
    // therefore address module inputs by the source channel number.
    explicit EnvelopeRig(int sampleRate = 44100)
        : graph(block, 512, 2, sampleRate),
          module(graph.add<Module>()),
          source(graph.add<ScriptedSource>(static_cast<int>(module.getInputChannels().size()))) {
        for (std::size_t k = 0; k < module.getInputChannels().size(); ++k)
            graph.link(source, static_cast<std::uint16_t>(k), module, static_cast<std::uint16_t>(k));
    }
    // The integer division renders only whole blocks, so a remainder below one block is dropped.
    std::vector<std::vector<float>> run(int samples) { return test::render(graph, module, samples / block); }
};

/// Sets the four ADSR parameters as an editor does.
void setAdsr(ADSREnvelope& adsr, float attackMs, float decayMs, float sustainPercent, float releaseMs) {
    test::setAndNotify(adsr, ADSREnvelope::AttackParameter, attackMs);
    test::setAndNotify(adsr, ADSREnvelope::DecayParameter, decayMs);
    test::setAndNotify(adsr, ADSREnvelope::SustainParameter, sustainPercent);
    test::setAndNotify(adsr, ADSREnvelope::ReleaseParameter, releaseMs);
}

/// The index of the first sample at which the activity gate is 0, or -1.
int firstInactive(const std::vector<float>& activity, int from = 0) {
    // Activity outputs 0.0 or 1.0, so an exact comparison with 0 finds where the envelope
    // finished.
    for (int i = from; i < static_cast<int>(activity.size()); ++i)
        if (activity[i] == 0.0f) return i;
    return -1;
}

TEST(ADSREnvelope, IsNamedWithItsParameters) {
    TestGraph graph(block);
    ADSREnvelope& adsr = graph.add<ADSREnvelope>();
    EXPECT_EQ(adsr.getType(), "com.sarnox.ADSREnvelope");
    EXPECT_EQ(adsr.getNamePrefix(), "ADSR Envelope");
    EXPECT_EQ(adsr.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(adsr.getInputChannels().size(), 2u);
    ASSERT_EQ(adsr.getOutputChannels().size(), 2u);
    EXPECT_EQ(adsr.getInputChannels()[0].longName, "Gate Input");
    EXPECT_EQ(adsr.getInputChannels()[1].longName, "Retrigger Input");
    EXPECT_EQ(adsr.getOutputChannels()[0].longName, "Envelope Output");
    EXPECT_EQ(adsr.getOutputChannels()[1].longName, "Activity gate");
    struct Row {
        int id;
        const char* name;
        const char* unit;
        float value, min, max;
    };
    // Each row gives the parameter id, name, unit, default, minimum and maximum.
    const Row rows[] = {{0, "Attack", "ms", 5, 0.2f, 1000}, {1, "Decay", "ms", 5, 1, 1000},
                        {2, "Sustain", "%", 75, 0, 100},     {3, "Release", "ms", 5, 10, 1000}};
    for (const Row& row : rows) {
        Parameter* parameter = adsr.getParameter(row.id);
        ASSERT_NE(parameter, nullptr) << row.name;
        float value = 0.0f;
        parameter->getFloat(value);
        EXPECT_EQ(parameter->getName(), row.name);
        EXPECT_EQ(parameter->getUnit(), row.unit);
        EXPECT_EQ(value, row.value) << row.name;
        EXPECT_EQ(parameter->getMin(), row.min) << row.name;
        EXPECT_EQ(parameter->getMax(), row.max) << row.name;
        EXPECT_EQ(parameter->getWidget(), ParameterWidget::Slider);
        EXPECT_EQ(parameter->getPrecision(), 3);
        EXPECT_TRUE(parameter->isLinkable());
    }
    // 5 ms at 44100 Hz is 220.5 samples, rounded to even.
    EXPECT_EQ(adsr.getAttackSamples(), 220);
    EXPECT_EQ(adsr.getDecaySamples(), 220);
    EXPECT_EQ(adsr.getReleaseSamples(), 220);
}

TEST(ADSREnvelope, TimesBecomeWholeSamplesWithinBounds) {
    struct Case {
        double ms;
        int samples;
    };
    // At 44100 Hz: 7 ms is 308.7 samples and gives 309, and 0.2 ms is 8.82 and gives 9. Zero,
    // negative and NaN times give 0. A huge or infinite time stops at maxLengthSamples.
    const Case cases[] = {{5.0, 220},  {7.0, 309}, {0.2, 9}, {0.0, 0}, {-5.0, 0},
                          {static_cast<double>(NAN), 0}, {1e30, AdsrKernel::maxLengthSamples},
                          {static_cast<double>(INFINITY), AdsrKernel::maxLengthSamples}};
    for (const Case& c : cases) EXPECT_EQ(AdsrKernel::lengthSamples(c.ms, 44100.0), c.samples) << c.ms;
    // sustainLevel turns a percent into a fraction, and turns negative or NaN input into 0.
    EXPECT_EQ(AdsrKernel::sustainLevel(75.0), 0.75);
    EXPECT_EQ(AdsrKernel::sustainLevel(-10.0), 0.0);
    EXPECT_EQ(AdsrKernel::sustainLevel(static_cast<double>(NAN)), 0.0);
    // A parameter out of its range (as a layout may hold) still gives a one-sample segment.
    EnvelopeRig<ADSREnvelope> rig;
    // -3 ms is below the parameter's 0.2 minimum but is stored as given, and it yields a
    // zero-sample attack.
    test::setAndNotify(rig.module, ADSREnvelope::AttackParameter, -3.0f);
    EXPECT_EQ(rig.module.getAttackSamples(), 0);
    rig.source.hold(0, 1.0f);
    EXPECT_EQ(rig.run(block)[0][0], 1.0f);
}

TEST(ADSREnvelope, RunsEachStageForItsLengthToTheSample) {
    // At 32000 Hz: attack 64, decay 128, release 256 samples, sustain 0.5; every step is exact in float.
    EnvelopeRig<ADSREnvelope> rig(32000);
    // At 32000 Hz, 2, 4 and 8 ms are 64, 128 and 256 samples.
    setAdsr(rig.module, 2.0f, 4.0f, 50.0f, 8.0f);
    rig.source.play(0, gate(500, 1024));
    const auto out = rig.run(1024);
    for (int i = 0; i < 1024; ++i) {
        float expected = 0.0f;
        // The attack steps by 1/64 and reaches 1 at sample 63. The decay falls by (1 - 0.5)/128 =
        // 1/256 and reaches 0.5 at sample 191. The release from 0.5 falls by 0.5/256 = 1/512 per
        // sample; its 256th step reaches 0 at sample 755, where activity also drops.
        if (i < 64) expected = (i + 1) / 64.0f;
        else if (i < 192) expected = 1.0f - (i - 63) / 256.0f;
        else if (i < 500) expected = 0.5f;
        else if (i < 755) expected = 0.5f - (i - 499) / 512.0f;
        ASSERT_EQ(out[0][i], expected) << "sample " << i;
        ASSERT_EQ(out[1][i], i < 755 ? 1.0f : 0.0f) << "sample " << i;
    }
}

TEST(ADSREnvelope, OnlyAGateOfExactlyOneIsOn) {
    // Levels above, below and just under 1 all leave both outputs at 0.
    for (float level : {0.5f, 2.0f, 0.999f}) {
        EnvelopeRig<ADSREnvelope> rig;
        rig.source.hold(0, level);
        const auto out = rig.run(256);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(out[0][i], 0.0f) << level;
            ASSERT_EQ(out[1][i], 0.0f) << level;
        }
    }
}

TEST(ADSREnvelope, RetriggerRestartsTheAttackFromTheCurrentLevel) {
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 50.0f, 8.0f);
    rig.source.play(0, gate(1024, 1024));
    std::vector<float> retrigger(1024, 0.0f);
    retrigger[300] = 0.999f;  // not a retrigger
    retrigger[400] = 1.0f;
    rig.source.play(1, retrigger);
    const auto out = rig.run(1024);
    EXPECT_EQ(out[0][300], 0.5f);
    EXPECT_EQ(out[0][399], 0.5f);
    // The retrigger leaves the level at 0.5 and resumes the attack's 1/64 step from there.
    EXPECT_EQ(out[0][400], 0.5f + 1.0f / 64.0f);
    // From 0.5 the attack needs 32 samples to reach 1, then the decay runs again.
    EXPECT_EQ(out[0][430], 1.0f - 1.0f / 64.0f);
    EXPECT_EQ(out[0][431], 1.0f);
    EXPECT_EQ(out[0][432], 1.0f - 1.0f / 256.0f);
    EXPECT_EQ(out[0][559], 0.5f);
}

TEST(ADSREnvelope, ReleaseSlopeDependsOnTheSustainNotOnTheStartingLevel) {
    // Released at the top of the attack (level 1) with sustain 0.5: the slope -1/512 takes 512 samples.
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 50.0f, 8.0f);
    rig.source.play(0, gate(64, 1024));
    const auto out = rig.run(1024);
    EXPECT_EQ(out[0][63], 1.0f);
    EXPECT_EQ(out[0][64], 1.0f - 1.0f / 512.0f);
    // With sustain 0.5 the release slope is 0.5/256 = 1/512, even when starting from 1. So sample
    // 64 + 510 is still at 1/512, and the next sample reaches 0 and ends the activity.
    EXPECT_EQ(firstInactive(out[1]), 64 + 511);
    EXPECT_EQ(out[0][64 + 510], 1.0f / 512.0f);
}

TEST(ADSREnvelope, ReleaseWithZeroSustainFallsOverTheReleaseTime) {
    // Released halfway up the attack with sustain 0: from 0.5 to 0 in the 256 samples of the release.
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 0.0f, 8.0f);
    rig.source.play(0, gate(32, 1024));
    const auto out = rig.run(1024);
    EXPECT_EQ(out[0][31], 0.5f);
    EXPECT_EQ(out[0][32], 0.5f - 1.0f / 512.0f);
    EXPECT_EQ(firstInactive(out[1]), 32 + 255);
    EXPECT_EQ(out[0][32 + 255], 0.0f);
}

TEST(ADSREnvelope, ZeroSustainKeepsTheGateActiveUntilTheRelease) {
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 0.0f, 8.0f);
    rig.source.play(0, gate(512, 1024));
    const auto out = rig.run(1024);
    EXPECT_EQ(out[0][191], 0.0f);  // the decay ends at 0
    // The decay has already reached 0, yet the envelope stays active through the zero-level
    // sustain while the gate is on.
    for (int i = 191; i < 512; ++i) ASSERT_EQ(out[1][i], 1.0f) << i;
    EXPECT_EQ(out[0][512], 0.0f);
    EXPECT_EQ(firstInactive(out[1]), 512);  // a release from 0 ends on its first sample
}

TEST(ADSREnvelope, FullSustainEndsTheDecayOnItsFirstSample) {
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 100.0f, 8.0f);
    rig.source.play(0, gate(512, 512));
    const auto out = rig.run(512);
    // With sustain at 1 the decay has nothing to fall, so the level stays at 1 from the end of the
    // attack.
    for (int i = 63; i < 512; ++i) ASSERT_EQ(out[0][i], 1.0f) << i;
}

TEST(ADSREnvelope, StageAndLevelSurviveStoppingAndStartingTheEngine) {
    EnvelopeRig<ADSREnvelope> rig(32000);
    setAdsr(rig.module, 2.0f, 4.0f, 50.0f, 8.0f);
    rig.source.hold(0, 1.0f);
    rig.run(block);  // attack at 1 - ... : level 1 after 64 samples
    {
        EngineLockGuard lock;
        rig.module.clearOutputs();
        rig.module.resetState();
    }
    const auto out = rig.run(block);
    // After clearOutputs and resetState, the next sample is the decay's first step, 1 - 1/256, not
    // a new attack from 0.
    EXPECT_EQ(out[0][0], 1.0f - 1.0f / 256.0f);  // the decay goes on
}

TEST(BasicADSREnvelope, ReadsWholeTimesFromItsInputsOncePerBlock) {
    EnvelopeRig<BasicADSREnvelope> rig(32000);
    EXPECT_EQ(rig.module.getType(), "com.sarnox.BasicADSREnvelope");
    EXPECT_EQ(rig.module.getNamePrefix(), "Basic ADSR Envelope");
    EXPECT_EQ(rig.module.getGuiKind(), GuiKind::None);
    EXPECT_EQ(rig.module.getInputChannels()[2].longName, "Sustain (%) [0,...]");
    EXPECT_EQ(rig.module.getInputChannels()[4].longName, "Gate Input");
    EXPECT_EQ(rig.module.getOutputChannels()[1].longName, "Activity gate");
    // Attack 2.7 ms reads as 2 ms (64 samples), decay -4 as 4 ms, sustain 50.9 as 50 %.
    rig.source.hold(0, 2.7f);
    rig.source.hold(1, -4.0f);
    rig.source.hold(2, 50.9f);
    rig.source.hold(3, 8.0f);
    rig.source.play(4, gate(500, 1024));
    const auto out = rig.run(1024);
    EXPECT_EQ(out[0][0], 1.0f / 64.0f);
    EXPECT_EQ(out[0][63], 1.0f);
    EXPECT_EQ(out[0][191], 0.5f);
    EXPECT_EQ(out[0][500], 0.5f - 1.0f / 512.0f);
    EXPECT_EQ(firstInactive(out[1]), 755);
}

TEST(BasicADSREnvelope, ZeroTimesTakeOneSampleEach) {
    EnvelopeRig<BasicADSREnvelope> rig;
    // Only sustain is held, at 25 %. The three time inputs stay at 0, so each stage lasts one
    // sample.
    rig.source.hold(2, 25.0f);
    rig.source.play(4, gate(3, 256));
    const auto out = rig.run(256);
    EXPECT_EQ(out[0][0], 1.0f);    // attack in one sample
    EXPECT_EQ(out[0][1], 0.25f);   // decay in one
    EXPECT_EQ(out[0][2], 0.25f);   // sustain
    EXPECT_EQ(out[0][3], 0.0f);    // release in one
    EXPECT_EQ(out[1][3], 0.0f);
}

TEST(BasicADSREnvelope, NonFiniteTimesReadAsZeroOrTheLongestTime) {
    EnvelopeRig<BasicADSREnvelope> rig;
    // A NaN attack reads as 0 and an infinite decay as the longest time. The NaN sustain and the
    // -inf release must still give finite output.
    rig.source.hold(0, NAN);
    rig.source.hold(1, INFINITY);
    rig.source.hold(2, NAN);
    rig.source.hold(3, -INFINITY);
    rig.source.play(4, gate(3, 256));
    const auto out = rig.run(256);
    EXPECT_EQ(out[0][0], 1.0f);  // NaN attack: one sample
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(std::isfinite(out[0][i])) << i;
    EXPECT_EQ(BasicADSREnvelope::wholeValue(INFINITY), BasicADSREnvelope::maxInputValue);
    // wholeValue takes the magnitude and drops the fraction, so -3.9 gives 3.
    EXPECT_EQ(BasicADSREnvelope::wholeValue(-3.9f), 3.0);
}

/// The index of the first sample below the level, or -1.
int firstBelow(const std::vector<float>& samples, float level) {
    for (int i = 0; i < static_cast<int>(samples.size()); ++i)
        if (samples[i] < level) return i;
    return -1;
}

TEST(ExpEnvelope, FallsToOnePercentWithinTheDecayTimePlusOneMillisecond) {
    struct Case {
        float decayMs;
        // For 0 ms this is 1 × 44.1 = 44.1, giving 45. For 100 ms it is 101 × 44.1 = 4454.1,
        // giving 4455.
        int firstBelowOnePercent;  // ceil((T + 1) * 44.1)
    };
    for (const Case& c : {Case{0.0f, 45}, Case{100.0f, 4455}}) {
        EnvelopeRig<ExpEnvelope> rig;
        test::setAndNotify(rig.module, ExpEnvelope::DecayParameter, c.decayMs);
        std::vector<float> trigger(block, 0.0f);
        trigger[0] = 1.0f;
        rig.source.play(0, trigger);
        // 4608 samples is long enough to reach sample 4455.
        const auto out = rig.run(4608);
        EXPECT_EQ(out[0][0], 1.0f);
        EXPECT_EQ(firstBelow(out[0], 0.01f), c.firstBelowOnePercent) << c.decayMs;
    }
}

TEST(ExpEnvelope, AnyNonZeroTriggerStartsItAndAHeldOneKeepsItAtOne) {
    // A negative trigger starts the envelope as well: the level goes to 1 on the trigger's sample
    // and activity goes on.
    for (float trigger : {0.5f, -1.0f}) {
        EnvelopeRig<ExpEnvelope> rig;
        rig.source.play(0, {0.0f, trigger});
        const auto out = rig.run(block);
        EXPECT_EQ(out[0][0], 0.0f);
        EXPECT_EQ(out[0][1], 1.0f) << trigger;
        EXPECT_EQ(out[1][1], 1.0f);
    }
    EnvelopeRig<ExpEnvelope> held;
    // A trigger held on every sample restarts the envelope each time, so the level never leaves 1.
    held.source.hold(0, 1.0f);
    const auto out = held.run(256);
    for (float y : out[0]) ASSERT_EQ(y, 1.0f);
}

TEST(ExpEnvelope, ActivityEndsWhenTheLevelDropsToOneTenThousandth) {
    EnvelopeRig<ExpEnvelope> rig;
    test::setAndNotify(rig.module, ExpEnvelope::DecayParameter, 0.0f);
    rig.source.play(0, {1.0f});
    const auto out = rig.run(256);
    // The gate looks at the level after this sample's decay step.
    const int inactive = firstInactive(out[1]);
    ASSERT_GT(inactive, 0);
    EXPECT_GT(out[0][inactive], 0.0001f);
    // On the first inactive sample the output is still above 1e-4, but one more decay step would
    // put it at or below 1e-4.
    EXPECT_LE(out[0][inactive] * rig.module.getFactor(), 0.0001f);
    EXPECT_EQ(rig.module.getType(), "com.sarnox.ExpEnvelope");
    EXPECT_EQ(rig.module.getOutputChannels()[1].longName, "Activity Gate");
}

TEST(ExpEnvelope, StartingTheEngineSilencesIt) {
    EnvelopeRig<ExpEnvelope> rig;
    rig.source.play(0, {1.0f});
    rig.run(block);
    {
        EngineLockGuard lock;
        rig.module.resetState();
    }
    // Unlike the ADSR, resetState drops the level, so the next block starts at 0.
    EXPECT_EQ(rig.run(block)[0][0], 0.0f);
}

TEST(ExpEnvelope, FactorsNeverExceedOne) {
    // Negative, zero, huge, NaN and infinite times must all give a factor in [0, 1].
    for (double ms : {-5.0, -1.0, -0.5, 0.0, 1e30, static_cast<double>(NAN), static_cast<double>(INFINITY)}) {
        const float k = ExpEnvelopeKernel::decayFactor(ms, 44100.0);
        EXPECT_TRUE(k >= 0.0f && k <= 1.0f) << ms;
    }
    for (double ms : {-5.0, 0.0, 1e30, static_cast<double>(NAN)}) {
        const float f = EnvelopeFollowerKernel::factor(ms, 44100.0);
        EXPECT_TRUE(f >= 0.0f && f <= 1.0f) << ms;
    }
}

TEST(BasicExpEnvelope, TakesItsDecayTimeFromAnInputOncePerBlock) {
    EnvelopeRig<BasicExpEnvelope> rig;
    EXPECT_EQ(rig.module.getGuiKind(), GuiKind::None);
    EXPECT_EQ(rig.module.getInputChannels()[1].longName, "Decay Time (ms) [0,...]");
    // The decay input's magnitude is used, and only the first sample of each block is read.
    std::vector<float> decay(2 * block, -100.0f);  // |-100| = 100 ms
    decay[1] = 0.0f;                               // not read: only the first sample of a block counts
    rig.source.play(0, {1.0f});
    // After the script the input is NaN. The second run's blocks read NaN, and the decay time and
    // factor stay those of 100 ms.
    rig.source.play(1, decay, NAN);  // then NaN: ignored
    rig.run(block);
    EXPECT_EQ(rig.module.getDecayTime(), 100.0f);
    EXPECT_EQ(rig.module.getFactor(), ExpEnvelopeKernel::decayFactor(100.0, 44100.0));
    rig.run(2 * block);
    EXPECT_EQ(rig.module.getDecayTime(), 100.0f);
    EXPECT_EQ(rig.module.getFactor(), ExpEnvelopeKernel::decayFactor(100.0, 44100.0));
}

TEST(EnvelopeFollower, ReachesNinetyNinePercentOfAStepInTheAttackAndReleaseTimes) {
    EnvelopeRig<EnvelopeFollower> rig;
    EXPECT_EQ(rig.module.getType(), "com.sarnox.EnvelopeFollower");
    Parameter* attack = rig.module.getParameter(EnvelopeFollower::AttackParameter);
    EXPECT_EQ(attack->getName(), "Attack");
    EXPECT_EQ(attack->getMin(), 1.0f);
    // 1 ms = 44.1 samples up, 2 ms = 88.2 samples down.
    test::setAndNotify(rig.module, EnvelopeFollower::AttackParameter, 1.0f);
    test::setAndNotify(rig.module, EnvelopeFollower::ReleaseParameter, 2.0f);
    std::vector<float> step(512, 0.0f);
    for (int i = 0; i < 256; ++i) step[i] = (i % 2) ? -1.0f : 1.0f;  // |x| = 1
    rig.source.play(0, step);
    const auto out = rig.run(512);
    // 44.1 samples means the 44th sample (index 43) is still below 99 % and index 44 is the first
    // at or above it.
    EXPECT_LT(out[0][43], 0.99f);
    EXPECT_GE(out[0][44], 0.99f);
    // From (nearly) 1 down to 1 % of it in 88.2 samples.
    const float top = out[0][255];
    // The release of 88.2 samples puts the 1 % crossing between 88 and 89 samples after the last
    // loud sample.
    EXPECT_GT(out[0][255 + 88], 0.01f * top);
    EXPECT_LE(out[0][255 + 89], 0.01f * top);
}

TEST(EnvelopeFollower, ConvergesToAConstantLevelAndSkipsNonFiniteSamples) {
    EnvelopeRig<EnvelopeFollower> rig;
    test::setAndNotify(rig.module, EnvelopeFollower::AttackParameter, 1.0f);
    std::vector<float> level(1024, 0.25f);
    level[600] = NAN;
    level[601] = INFINITY;
    rig.source.play(0, level, 0.0f);
    const auto out = rig.run(1024);
    EXPECT_NEAR(out[0][599], 0.25f, 1e-6f);
    // NaN and infinite samples leave the envelope where it was instead of entering it.
    EXPECT_EQ(out[0][600], out[0][599]);
    EXPECT_EQ(out[0][601], out[0][599]);
    // Activity is 1 exactly when the envelope is above 1e-4.
    for (int i = 0; i < 1024; ++i) ASSERT_EQ(out[1][i], out[0][i] > 0.0001f ? 1.0f : 0.0f) << i;
}

TEST(EnvelopeFollower, StoppingTheEngineAndTinyLevelsZeroTheEnvelope) {
    EnvelopeRig<EnvelopeFollower> rig;
    rig.source.hold(0, 0.5f);
    rig.run(block);
    EXPECT_GT(rig.module.getEnvelope(), 0.0f);
    {
        EngineLockGuard lock;
        // clearOutputs alone sets the envelope back to 0.
        rig.module.clearOutputs();
    }
    EXPECT_EQ(rig.module.getEnvelope(), 0.0f);
    // The envelope rises toward 1e-11, but any level below 1e-10 is set to 0 at the end of the
    // block, so it reads 0.
    rig.source.hold(0, 1e-11f);
    test::setAndNotify(rig.module, EnvelopeFollower::AttackParameter, 1.0f);
    rig.run(4 * block);
    EXPECT_EQ(rig.module.getEnvelope(), 0.0f);  // below 1e-10 after the block
}

}  // namespace
}  // namespace sarnox
