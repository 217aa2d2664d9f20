// Tests of the gain, pan, cross-fader and mixer modules through a small graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/EngineLock.h"
#include "engine/Parameter.h"
#include "engine/StaticDSP.h"
#include "modules/CrossFader.h"
#include "modules/Gain.h"
#include "modules/Mixer.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/Pan.h"
#include "support/LaneWidths.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"

namespace sarnox {
namespace {

using test::block;
using test::ScriptedSource;
using test::TestGraph;

/// A module with its sample inputs fed by a scripted source, one output per input.
template <typename Module>
struct MixingRig {
    // The graph is declared first, so it is built before source and module are added to it in the
    // constructor.
    TestGraph graph{block};
    ScriptedSource& source;
    Module& module;

    explicit MixingRig(int inputs) : source(graph.add<ScriptedSource>(inputs)), module(graph.add<Module>()) {
        // Source output k feeds module input k.
        for (int k = 0; k < inputs; ++k) graph.link(source, static_cast<std::uint16_t>(k), module, static_cast<std::uint16_t>(k));
    }
    // The result has one row per module output, covering all the requested blocks end to end, as
    // the tests index it.
    std::vector<std::vector<float>> run(int blocks = 1) { return test::render(graph, module, blocks); }
};

TEST(Gain, IsNamedWithItsParameter) {
    TestGraph graph(block);
    Gain& gain = graph.add<Gain>();
    EXPECT_EQ(gain.getType(), "com.sarnox.Gain");
    EXPECT_EQ(gain.getNamePrefix(), "Gain");
    EXPECT_EQ(gain.getInputChannels().size(), 2u);
    EXPECT_EQ(gain.getOutputChannels().size(), 2u);
    Parameter* amplitude = gain.getParameter(Gain::AmplitudeParameter);
    EXPECT_EQ(amplitude->getName(), "Amplitude");
    EXPECT_EQ(amplitude->getUnit(), "dB");
    EXPECT_EQ(amplitude->getMax(), 3.1622777f);
    // The text shows the decibel value of the amplitude the new gain starts with.
    EXPECT_EQ(gain.getValueText(*amplitude), "-3.333 dB");
}

TEST(Gain, ANewGainFadesInOverItsFirstBlock) {
    MixingRig<Gain> rig(2);
    // A new gain ramps from 0 to its target of 1 over the first block. Sample i is therefore
    // i/block on the +1 input and its negative on the -1 input, and the second block holds the
    // target.
    test::setAndNotify(rig.module, Gain::AmplitudeParameter, 1.0f);
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, -1.0f);
    const auto out = rig.run(2);
    for (int i = 0; i < block; ++i) {
        EXPECT_EQ(out[0][i], static_cast<float>(i) / block) << i;
        EXPECT_EQ(out[1][i], -static_cast<float>(i) / block) << i;
    }
    for (int i = block; i < 2 * block; ++i) EXPECT_EQ(out[0][i], 1.0f) << i;
}

// A held gain is each input sample times the gain, in SSE2 registers and (where the processor has
// AVX2) in AVX2 registers alike, with denormal, infinite and NaN samples passing through the product.
TEST(Gain, AHeldGainScalesEverySampleAlikeInEitherRegisterWidth) {
    std::vector<float> left(3 * block), right(3 * block);
    for (int i = 0; i < 3 * block; ++i) {
        left[i] = std::sin(0.37f * i) * 1e3f;
        // Every seventh right sample is the smallest denormal, and the rest are a falling line;
        // sample 70 is then made infinite and left sample 100 NaN.
        right[i] = i % 7 == 0 ? std::numeric_limits<float>::denorm_min() : -0.25f * i;
    }
    right[70] = std::numeric_limits<float>::infinity();
    left[100] = std::numeric_limits<float>::quiet_NaN();
    // The body runs once per register width, with a fresh rig each time so no ramp state carries
    // across.
    test::forEachLaneWidth([&](bool wide) {
        MixingRig<Gain> rig(2);
        const float gain = 0.68129206f;
        test::setAndNotify(rig.module, Gain::AmplitudeParameter, gain);
        rig.source.play(0, left);
        rig.source.play(1, right);
        const auto out = rig.run(3);
        for (int i = block; i < 3 * block; ++i) {  // after the first block's fade-in
            const float l = left[i] * gain, r = right[i] * gain;
            // NaN never equals NaN, so that sample is matched by both being NaN.
            EXPECT_TRUE(out[0][i] == l || (std::isnan(l) && std::isnan(out[0][i]))) << wide << " " << i;
            EXPECT_EQ(out[1][i], r) << wide << " " << i;
        }
    });
}

// An amplitude of 0 reads as -oo dB, and 2 reads as 20·log10(2) ≈ +6.021 dB.
TEST(Gain, ValueTextIsTheDecibelTextOfTheTarget) {
    TestGraph graph(block);
    Gain& gain = graph.add<Gain>();
    Parameter& amplitude = *gain.getParameter(Gain::AmplitudeParameter);
    test::setAndNotify(gain, Gain::AmplitudeParameter, 0.0f);
    EXPECT_EQ(gain.getValueText(amplitude), "-oo dB");
    test::setAndNotify(gain, Gain::AmplitudeParameter, 2.0f);
    EXPECT_EQ(gain.getValueText(amplitude), "+6.021 dB");
}

TEST(Gain, NonFiniteAmplitudeIsSilenceAndTheGainRecovers) {
    MixingRig<Gain> rig(2);
    rig.source.hold(0, 1.0f);
    // After two blocks with a NaN amplitude, the current gain is 0. The later target of 0.5 then
    // ramps from 0 and holds in the second block, giving 0.5 on the held input of 1.
    test::setAndNotify(rig.module, Gain::AmplitudeParameter, NAN);
    rig.run(2);
    EXPECT_EQ(rig.module.getCurrentGain(), 0.0f);
    test::setAndNotify(rig.module, Gain::AmplitudeParameter, 0.5f);
    const auto out = rig.run(2);
    EXPECT_EQ(out[0].back(), 0.5f);
}

/// Gains on a two-channel source, each output into its own input of a sink: even ones read one row
/// into both channels (a mono voice), odd ones the two rows; one muted, one passed through, one
/// whose amplitude moves after block 2 (a ramp), one set to a gain that is not finite.
struct GainBank {
    /// A source the schedule may run anywhere before its listeners, as it runs the gains.
    struct Source : ScriptedSource {
        using ScriptedSource::ScriptedSource;
        // Returning true lets the compiled schedule place this source anywhere ahead of the gains
        // that read it.
        bool runsInAnyOrder() const override { return true; }
    };
    TestGraph graph{block};
    Source& source;
    std::vector<Gain*> gains;
    test::ProbeGizmol* sink = nullptr;

    GainBank() : source(graph.add<Source>(2)) {
        std::vector<float> left(block * 8), right(block * 8);
        for (std::size_t i = 0; i < left.size(); ++i) {
            left[i] = std::sin(0.05f * static_cast<float>(i));
            right[i] = 0.25f - 0.001f * static_cast<float>(i);
        }
        source.play(0, left, 0.5f);
        source.play(1, right, -0.5f);
        // There are eleven gains; index 8 gets NaN and index 10 gets zero.
        const float amplitudes[] = {0.5f, 1.0f, 0.01f, 2.0f, 0.3f, 0.7f, 1.5f, 0.125f, NAN, 0.9f, 0.0f};
        for (int i = 0; i < 11; ++i) {
            Gain& gain = graph.add<Gain>();
            test::setAndNotify(gain, Gain::AmplitudeParameter, amplitudes[i]);
            graph.link(source, 0, gain, 0);
            // Odd gains take source row 1 on their second input, and even gains take row 0 on both
            // inputs.
            graph.link(source, i % 2 ? 1 : 0, gain, 1);
            gains.push_back(&gain);
        }
        // Sink inputs 2i and 2i + 1 carry gain i's outputs, so the muted gain 3 appears on
        // channels 6 and 7 and the passed-through gain 6 on channels 12 and 13.
        gains[3]->setProcessingMode(ProcessingMode::Mute);
        gains[6]->setProcessingMode(ProcessingMode::Passthrough);
        sink = &graph.add<test::ProbeGizmol>(test::sampleCounts(static_cast<std::uint32_t>(2 * gains.size()), 0));
        for (std::size_t i = 0; i < gains.size(); ++i) {
            graph.link(*gains[i], 0, *sink, static_cast<std::uint16_t>(2 * i));
            graph.link(*gains[i], 1, *sink, static_cast<std::uint16_t>(2 * i + 1));
        }
    }

    std::vector<std::vector<float>> run(int blocks) {
        const std::size_t inputs = 2 * gains.size();
        std::vector<std::vector<float>> heard(inputs, std::vector<float>(static_cast<std::size_t>(block) * blocks));
        for (int b = 0; b < blocks; ++b) {
            // Gain 4's target changes just before block 3, so that block carries a ramp from 0.3
            // to 0.05.
            if (b == 3) test::setAndNotify(*gains[4], Gain::AmplitudeParameter, 0.05f);
            // Each block's pulls all run under one block lock, taken again for every block.
            BlockLockGuard guard;
            EXPECT_TRUE(guard.ownsLock());
            for (std::size_t i = 0; i < inputs; ++i)
                sink->pullInput(static_cast<std::uint16_t>(i), static_cast<std::int64_t>(b) * block,
                                heard[i].data() + static_cast<std::size_t>(b) * block);
        }
        return heard;
    }
};

// The compiled schedule runs the gains side by side: every channel is the one the recursive
// pull gives, sample for sample, in either register width; the muted and passed-through gains
// and the moving one included.
TEST(Gain, GainsSideBySideSoundAsEachAlone) {
    std::vector<std::vector<float>> recursive;
    {
        GainBank bank;
        // This bank never calls refreshBlockSchedules, so its output is the reference from the
        // recursive pull.
        recursive = bank.run(6);
    }
    test::forEachLaneWidth([&](bool wide) {
        GainBank bank;
        // The schedules are compiled after the bank is built, so the sink gets a schedule covering
        // all eleven gains.
        Gizmol::refreshBlockSchedules();
        ASSERT_TRUE(bank.sink->hasCurrentBlockSchedule());
        // At least 8 of the gains must run side by side in the compiled schedule.
        EXPECT_GE(test::widestSideBySide(*bank.sink), 8);
        test::RealtimeWatch watch;
        const std::vector<std::vector<float>> scheduled = bank.run(6);
        EXPECT_TRUE(watch.clean());
        for (std::size_t i = 0; i < scheduled.size(); ++i)
            EXPECT_EQ(scheduled[i], recursive[i]) << (wide ? "wide, " : "narrow, ") << "channel " << i;
        EXPECT_NE(scheduled[0][100], 0.0f);
        EXPECT_EQ(scheduled[6][100], 0.0f);  // muted
        // Channels 0 and 12 both carry source row 0: one through gain 0 at amplitude 0.5, the
        // other through the passed-through gain 6.
        EXPECT_EQ(scheduled[12][100], scheduled[0][100] / 0.5f);  // passed through
    });
}

TEST(Pan, SpreadsByTheConstantPowerLaw) {
    MixingRig<Pan> rig(1);
    EXPECT_EQ(rig.module.getType(), "com.sarnox.Pan");
    EXPECT_EQ(rig.module.getParameter(Pan::PanParameter)->getName(), "Pan");
    rig.source.hold(0, 2.0f);
    auto out = rig.run();
    // The default pan of π/4 gives both outputs 2·cos(π/4).
    EXPECT_FLOAT_EQ(out[0][0], 2.0f * 0.70710677f);  // default π/4: the centre
    EXPECT_FLOAT_EQ(out[1][0], 2.0f * 0.70710677f);
    test::setAndNotify(rig.module, Pan::PanParameter, StaticDSP::halfPiF);
    out = rig.run();
    // At π/2, the left output is only the float cosine residue and the right output carries the
    // full 2.
    EXPECT_NEAR(out[0][5], 0.0f, 2.0f * 5e-8f);  // the cosine of the float π/2
    EXPECT_EQ(out[1][5], 2.0f);
    test::setAndNotify(rig.module, Pan::PanParameter, 0.0f);
    out = rig.run();
    EXPECT_EQ(out[0][5], 2.0f);
    EXPECT_EQ(out[1][5], 0.0f);
}

TEST(CrossFader, FadesBetweenTheTwoPairs) {
    MixingRig<CrossFader> rig(4);
    EXPECT_EQ(rig.module.getType(), "com.sarnox.CrossFader");
    EXPECT_EQ(rig.module.getNamePrefix(), "CrossFader");
    rig.source.hold(0, 1.0f);
    rig.source.hold(1, 2.0f);
    rig.source.hold(2, 10.0f);
    rig.source.hold(3, 20.0f);
    // At a fader of 0 only the first pair (inputs 0 and 1) is heard. At π/4 each pair is weighted
    // 0.7071, giving (1 + 10) and (2 + 20) times that weight.
    test::setAndNotify(rig.module, CrossFader::FaderParameter, 0.0f);
    auto out = rig.run();
    EXPECT_EQ(out[0][0], 1.0f);
    EXPECT_EQ(out[1][0], 2.0f);
    test::setAndNotify(rig.module, CrossFader::FaderParameter, StaticDSP::quarterPiF);
    out = rig.run();
    EXPECT_FLOAT_EQ(out[0][0], 11.0f * 0.70710677f);
    EXPECT_FLOAT_EQ(out[1][0], 22.0f * 0.70710677f);
}

TEST(CrossFader, ValueTextsNameTheEndsAndTheMiddle) {
    TestGraph graph(block);
    CrossFader& fader = graph.add<CrossFader>();
    Parameter& parameter = *fader.getParameter(CrossFader::FaderParameter);
    // This is the text for the fader's starting value; 0 and π/2 name the two ends, and other
    // values are printed as plain numbers.
    EXPECT_EQ(fader.getValueText(parameter), "Both Signals");
    fader.setParameterFloat(CrossFader::FaderParameter, 0.0f);
    EXPECT_EQ(fader.getValueText(parameter), "Left Signal");
    fader.setParameterFloat(CrossFader::FaderParameter, StaticDSP::halfPiF);
    EXPECT_EQ(fader.getValueText(parameter), "Right Signal");
    fader.setParameterFloat(CrossFader::FaderParameter, 0.5f);
    EXPECT_EQ(fader.getValueText(parameter), "0.500000");
    EXPECT_EQ(fader.getValueText(*fader.getParameter(-2)), "");
}

// --- Mixer ----------------------------------------------------------------------------------------------------

/// A mixer whose channel n (0-based) reads the constant 2^n, all hard left, volumes and master at 1.
struct MixerRig : MixingRig<Mixer> {
    // Each channel reads 2^c; pan 0 sends it all left, and volume 1 with master 1 makes the
    // settled left output the plain sum of the channels heard.
    MixerRig() : MixingRig<Mixer>(Mixer::channelCount) {
        for (int c = 0; c < Mixer::channelCount; ++c) {
            source.hold(c, static_cast<float>(1 << c));
            test::setAndNotify(module, Mixer::parameterId(c, Mixer::PanOffset), 0.0f);
            test::setAndNotify(module, Mixer::parameterId(c, Mixer::VolumeOffset), 1.0f);
        }
        test::setAndNotify(module, Mixer::masterVolumeId, 1.0f);
    }
    void set(int channel, Mixer::ChannelParameter which, float value) {
        test::setAndNotify(module, Mixer::parameterId(channel, which), value);
    }
    // The run covers two blocks so every ramp has settled, and the last left sample is returned.
    float settledLeft() { return run(2)[0].back(); }
};

// There are four parameters per channel at id 4c + offset (pan, mute, solo, volume), then Master
// Volume at 32. Id 28 is channel 8's pan, which starts at π/4.
TEST(Mixer, HasItsChannelsAndThirtyThreeParameters) {
    TestGraph graph(block);
    Mixer& mixer = graph.add<Mixer>();
    EXPECT_EQ(mixer.getType(), "com.sarnox.Mixer");
    EXPECT_EQ(mixer.getNamePrefix(), "Mixer");
    EXPECT_EQ(mixer.getGuiKind(), GuiKind::Own);
    EXPECT_EQ(mixer.getInputChannels().size(), 8u);
    EXPECT_EQ(mixer.getOutputChannels().size(), 2u);
    EXPECT_EQ(mixer.getParameter(0)->getName(), "Pan Channel 1");
    EXPECT_EQ(mixer.getParameter(1)->getName(), "Mute Channel 1");
    EXPECT_EQ(mixer.getParameter(2)->getName(), "Solo Channel 1");
    EXPECT_EQ(mixer.getParameter(3)->getName(), "Volume Channel 1");
    EXPECT_EQ(mixer.getParameter(31)->getName(), "Volume Channel 8");
    EXPECT_EQ(mixer.getParameter(32)->getName(), "Master Volume");
    EXPECT_EQ(mixer.getParameter(33), nullptr);
    float pan = 0.0f;
    mixer.getParameter(28)->getFloat(pan);
    EXPECT_EQ(pan, StaticDSP::quarterPiF);
}

TEST(Mixer, ValueTexts) {
    TestGraph graph(block);
    Mixer& mixer = graph.add<Mixer>();
    // Id 4 is channel 2's pan. Ids 5 and 6, its mute and solo, have no value text, and id 7, its
    // volume, shows decibels.
    Parameter& pan = *mixer.getParameter(4);
    EXPECT_EQ(mixer.getValueText(pan), "Center");
    mixer.setParameterFloat(4, 0.0f);
    EXPECT_EQ(mixer.getValueText(pan), "Left");
    mixer.setParameterFloat(4, StaticDSP::halfPiF);
    EXPECT_EQ(mixer.getValueText(pan), "Right");
    mixer.setParameterFloat(4, 0.5f);
    EXPECT_EQ(mixer.getValueText(pan), "0.500000");
    mixer.setParameterFloat(7, 0.0f);
    EXPECT_EQ(mixer.getValueText(*mixer.getParameter(7)), "-oo dB");
    EXPECT_EQ(mixer.getValueText(*mixer.getParameter(32)), "-3.333 dB");
    EXPECT_EQ(mixer.getValueText(*mixer.getParameter(5)), "");
    EXPECT_EQ(mixer.getValueText(*mixer.getParameter(6)), "");
}

// This reads the stored solo flag of the given 0-based channel, which lets the tests see solos
// cleared by another solo.
bool soloOf(const Mixer& mixer, int channel) {
    bool on = false;
    mixer.getParameter(Mixer::parameterId(channel, Mixer::SoloOffset))->getBool(on);
    return on;
}

TEST(Mixer, TurningASoloOnTurnsTheOthersOffFromTheWindowAndFromALink) {
    MixerRig rig;
    rig.set(2, Mixer::SoloOffset, 1.0f);  // channel 3
    rig.set(4, Mixer::SoloOffset, 1.0f);  // channel 5
    // Turning index 4's solo on clears index 2's, so only 16 is heard.
    EXPECT_FALSE(soloOf(rig.module, 2));
    EXPECT_EQ(rig.settledLeft(), 16.0f);

    // A link from another mixer's solo, and on along the cleared solo's own link.
    Mixer& driver = rig.graph.add<Mixer>();
    Mixer& follower = rig.graph.add<Mixer>();
    const int driverSolo = Mixer::parameterId(0, Mixer::SoloOffset);
    // The driver's channel-1 solo is linked to the rig's index 6 solo, and the rig's index 4 solo
    // is linked to the follower's index 1 solo.
    driver.addLink(driverSolo, rig.module.getParameter(Mixer::parameterId(6, Mixer::SoloOffset)));
    rig.module.addLink(Mixer::parameterId(4, Mixer::SoloOffset),
                       follower.getParameter(Mixer::parameterId(1, Mixer::SoloOffset)));
    // The follower's solo is on first, so clearing the rig's index 4 solo has something to switch
    // off through the link.
    test::setAndNotify(follower, Mixer::parameterId(1, Mixer::SoloOffset), 1.0f);
    test::setAndNotify(driver, driverSolo, 1.0f);
    EXPECT_TRUE(soloOf(rig.module, 6));
    EXPECT_FALSE(soloOf(rig.module, 4));
    EXPECT_FALSE(soloOf(follower, 1)) << "the cleared solo is announced along its links";
    // Only index 6, which reads 64, is heard.
    EXPECT_EQ(rig.settledLeft(), 64.0f);

    // Turning a solo off touches no other; with none on every channel is heard.
    rig.set(6, Mixer::SoloOffset, 0.0f);
    // With no solo on, all eight channels sum to 255.
    EXPECT_EQ(rig.settledLeft(), 255.0f);
}

TEST(Mixer, OnlyTheLowestSoloedChannelIsHeardWhenSeveralAreOnAtOnce) {
    MixerRig rig;
    // The flags are written directly and then announced together with parameterChanged(-1), so the
    // rule that one solo clears the others is not applied and both solos stay on.
    rig.module.setParameterBool(Mixer::parameterId(2, Mixer::SoloOffset), true);  // as a layout holds them
    rig.module.setParameterBool(Mixer::parameterId(4, Mixer::SoloOffset), true);
    rig.module.parameterChanged(-1);
    EXPECT_TRUE(soloOf(rig.module, 2));
    EXPECT_TRUE(soloOf(rig.module, 4));
    // With both solos on, the lower index 2, which reads 4, is the only one heard.
    EXPECT_EQ(rig.settledLeft(), 4.0f);
}

TEST(Mixer, AMutedChannelIsHeardWhenItIsTheLowestSoloed) {
    MixerRig rig;
    rig.set(0, Mixer::MuteOffset, 1.0f);
    // Muting channel 0 removes its 1, leaving 254.
    EXPECT_EQ(rig.settledLeft(), 254.0f);
    rig.set(3, Mixer::MuteOffset, 1.0f);
    rig.set(3, Mixer::SoloOffset, 1.0f);
    // Index 3 is both muted and soloed; as the lowest solo it is heard alone, giving 8.
    EXPECT_EQ(rig.settledLeft(), 8.0f);
}

TEST(Mixer, AVolumeChangeIsALinearRampAcrossOneBlock) {
    MixerRig rig;
    for (int c = 0; c < Mixer::channelCount; ++c) rig.set(c, Mixer::VolumeOffset, 0.0f);
    // Two blocks at zero let every ramp, the master's included, settle before channel 0 is raised.
    rig.run(2);
    rig.set(0, Mixer::VolumeOffset, 1.0f);
    const auto out = rig.run(1);
    for (int i = 0; i < block; ++i) EXPECT_EQ(out[0][i], static_cast<float>(i) / block) << i;
}

TEST(Mixer, ANewMixerFadesInEvenWithConstantInputs) {
    MixerRig rig;
    const auto out = rig.run(2);
    // The channel and master ramps both start at 0, so the sum rises strictly from 0 across the
    // first block and holds at 255 from the second.
    EXPECT_EQ(out[0][0], 0.0f);
    for (int i = 1; i < block; ++i) EXPECT_LT(out[0][i - 1], out[0][i]) << i;
    EXPECT_EQ(out[0][block], 255.0f);
}

TEST(Mixer, PansSplitEachChannelByCosineAndSine) {
    MixerRig rig;
    for (int c = 1; c < Mixer::channelCount; ++c) rig.set(c, Mixer::VolumeOffset, 0.0f);
    // A pan of π/4 on channel 0 sends cos and sin of π/4 to left and right.
    rig.set(0, Mixer::PanOffset, StaticDSP::quarterPiF);
    const auto out = rig.run(2);
    EXPECT_FLOAT_EQ(out[0].back(), 0.70710677f);
    EXPECT_FLOAT_EQ(out[1].back(), 0.70710677f);
}

TEST(Mixer, NonFiniteVolumesCountAsSilence) {
    MixerRig rig;
    // An infinite volume silences index 7, leaving 255 - 128 = 127; restoring it brings back the
    // full 255.
    rig.set(7, Mixer::VolumeOffset, INFINITY);
    EXPECT_EQ(rig.settledLeft(), 127.0f);
    rig.set(7, Mixer::VolumeOffset, 1.0f);
    EXPECT_EQ(rig.settledLeft(), 255.0f);
}

}  // namespace
}  // namespace sarnox
