// Tests of the spectral freeze: gate and trigger rules, capture, hold, drop, the two switches and "Force Gate".
#include <gtest/gtest.h>

#include <vector>

#include "engine/Parameter.h"
#include "modules/fft/FftBinRig.h"
#include "modules/fft/FftFreeze.h"

namespace sarnox {
namespace {

using test::F;
using test::Frame;
using test::M;

/// A freeze fed with frames by source a; gate and trigger from a scripted source when linked.
struct FreezeRig : test::SpectralBinRig<SpectralFreeze> {
    test::ScriptedSource& controls;

    explicit FreezeRig(bool linkControls = true) : controls(spectral.graph.add<test::ScriptedSource>(2)) {
        if (!linkControls) return;
        spectral.graph.link(controls, 0, module, SpectralFreeze::GateInput);
        spectral.graph.link(controls, 1, module, SpectralFreeze::TriggerInput);
    }
    /// Both streams of every frame carry the value (magnitudes a thousandth of it).
    void play(float value) {
        test::fill(a, F, Frame(length(), value));
        test::fill(a, M, Frame(length(), value / 1000.0f));
    }
    /// The gate holds the value, the trigger 0 (a new script restarts both outputs).
    void gate(float value) {
        controls.hold(0, value);
        controls.hold(1, 0.0f);
    }
    /// One trigger sample of 1 at the offset in the next block, zeros elsewhere (the gate restarts too).
    void triggerAt(int offset) {
        std::vector<float> samples(static_cast<std::size_t>(spectral.graph.blockSize()), 0.0f);
        samples[static_cast<std::size_t>(offset)] = 1.0f;
        controls.play(1, samples, 0.0f);
    }
    /// Bin 3 of frame 0 of both outputs for one block: (frequency, magnitude * 1000).
    std::pair<float, float> block() {
        const float frequency = out(F).at(0)[3];
        const float magnitude = out(M).at(0)[3] * 1000.0f;
        spectral.endBlock();
        return {frequency, magnitude};
    }
    void setSwitch(int id, bool on) {
        module.setParameterBool(id, on);
        module.notifyParameterChanged(id);
    }
};

using Pair = std::pair<float, float>;

TEST(SpectralFreeze, IsNamedWithItsChannelsAndParameters) {
    FreezeRig rig;
    SpectralFreeze& m = rig.module;
    EXPECT_EQ(m.getType(), "com.sarnox.SpectralFreeze");
    EXPECT_EQ(m.getNamePrefix(), "Spectral Freeze");
    EXPECT_EQ(m.getGuiKind(), GuiKind::Generic);
    ASSERT_EQ(m.getInputChannels().size(), 4u);
    EXPECT_EQ(m.getInputChannels()[SpectralFreeze::GateInput].longName, "Gate Input");
    EXPECT_EQ(m.getInputChannels()[SpectralFreeze::TriggerInput].longName, "Trigger Input");
    EXPECT_EQ(m.getInputChannels()[SpectralFreeze::FrequencyInput].type, ChannelType::Frequencies);
    EXPECT_EQ(m.getInputChannels()[SpectralFreeze::MagnitudeInput].type, ChannelType::Magnitudes);
    EXPECT_EQ(m.getParameter(SpectralFreeze::FreezeFrequenciesParameter)->getName(), "Freeze Frequencies");
    EXPECT_EQ(m.getParameter(SpectralFreeze::FreezeMagnitudesParameter)->getName(), "Freeze Magnitudes");
    Parameter* force = m.getParameter(SpectralFreeze::ForceGateParameter);
    EXPECT_EQ(force->getName(), "Force Gate");
    EXPECT_FALSE(force->isSaveable());
    EXPECT_TRUE(m.getParameter(SpectralFreeze::FreezeMagnitudesParameter)->isSaveable());
}

TEST(SpectralFreeze, UnlinkedControlsLetTheSpectraPass) {
    FreezeRig rig(false);
    rig.play(100.0f);
    EXPECT_EQ(rig.block(), Pair(100.0f, 100.0f));
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    EXPECT_FALSE(rig.module.isGateOpen());
}

TEST(SpectralFreeze, ARisingGateCapturesAndAnOpenGateHolds) {
    FreezeRig rig;
    rig.play(100.0f);
    EXPECT_EQ(rig.block(), Pair(100.0f, 100.0f));
    rig.gate(1.0f);
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));  // the rising gate captures this block
    EXPECT_TRUE(rig.module.areFrequenciesFrozen());
    rig.play(300.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));

    // A trigger inside the open gate captures again.
    rig.play(400.0f);
    rig.triggerAt(17);
    EXPECT_EQ(rig.block(), Pair(400.0f, 400.0f));
    rig.play(500.0f);
    EXPECT_EQ(rig.block(), Pair(400.0f, 400.0f));

    // Closing drops the capture; opening again captures anew.
    rig.gate(0.0f);
    EXPECT_EQ(rig.block(), Pair(500.0f, 500.0f));
    EXPECT_FALSE(rig.module.areMagnitudesFrozen());
    rig.gate(1.0f);
    rig.play(600.0f);
    EXPECT_EQ(rig.block(), Pair(600.0f, 600.0f));
    rig.play(700.0f);
    EXPECT_EQ(rig.block(), Pair(600.0f, 600.0f));
}

TEST(SpectralFreeze, TheGateOpensOnlyWhenEverySampleIsExactlyOne) {
    FreezeRig rig;
    rig.gate(0.999f);
    rig.play(100.0f);
    rig.block();
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    EXPECT_FALSE(rig.module.isGateOpen());

    std::vector<float> almost(256, 1.0f);
    almost[100] = 0.0f;
    rig.controls.play(0, almost, 1.0f);  // one zero in this block, ones afterwards
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    EXPECT_FALSE(rig.module.isGateOpen());
    rig.play(300.0f);
    EXPECT_EQ(rig.block(), Pair(300.0f, 300.0f));  // opens now: captures
    rig.play(400.0f);
    EXPECT_EQ(rig.block(), Pair(300.0f, 300.0f));
}

TEST(SpectralFreeze, ATriggerWithAClosedGateCapturesForThatBlockOnly) {
    FreezeRig rig;
    rig.play(100.0f);
    rig.triggerAt(0);
    EXPECT_EQ(rig.block(), Pair(100.0f, 100.0f));
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
}

TEST(SpectralFreeze, ForceGateHoldsWithoutAGateInput) {
    FreezeRig rig(false);
    rig.play(100.0f);
    rig.block();
    rig.setSwitch(SpectralFreeze::ForceGateParameter, true);
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    rig.play(300.0f);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    rig.setSwitch(SpectralFreeze::ForceGateParameter, false);
    EXPECT_EQ(rig.block(), Pair(300.0f, 300.0f));
}

TEST(SpectralFreeze, EachSwitchFreezesItsOwnStream) {
    FreezeRig rig;
    rig.setSwitch(SpectralFreeze::FreezeMagnitudesParameter, false);
    rig.gate(1.0f);
    rig.play(100.0f);
    EXPECT_EQ(rig.block(), Pair(100.0f, 100.0f));
    rig.play(200.0f);
    EXPECT_EQ(rig.block(), Pair(100.0f, 200.0f));  // frequencies held, magnitudes pass

    // Switching frequencies off drops their capture; switching on again needs a new trigger.
    rig.setSwitch(SpectralFreeze::FreezeFrequenciesParameter, false);
    EXPECT_EQ(rig.block(), Pair(200.0f, 200.0f));
    rig.setSwitch(SpectralFreeze::FreezeFrequenciesParameter, true);
    rig.play(300.0f);
    EXPECT_EQ(rig.block(), Pair(300.0f, 300.0f));
    rig.triggerAt(5);
    EXPECT_EQ(rig.block(), Pair(300.0f, 300.0f));
    rig.play(400.0f);
    EXPECT_EQ(rig.block(), Pair(300.0f, 400.0f));
}

TEST(SpectralFreeze, EveryFrameOfABlockIsCaptured) {
    test::SpectralBinRig<SpectralFreeze> rig(256, 512, 8);  // four frames per block
    rig.module.setParameterBool(SpectralFreeze::ForceGateParameter, true);
    rig.module.notifyParameterChanged(SpectralFreeze::ForceGateParameter);
    for (int f = 0; f < 4; ++f) test::fillFrame(rig.a, F, f, Frame(rig.length(), 100.0f * (f + 1)));
    rig.spectral.endBlock();
    rig.out(F);  // captures
    rig.spectral.endBlock();
    test::fill(rig.a, F, Frame(rig.length(), 7.0f));
    const std::vector<Frame> held = rig.out(F);
    ASSERT_EQ(held.size(), 4u);
    for (int f = 0; f < 4; ++f) EXPECT_EQ(held[f][10], 100.0f * (f + 1));
}

}  // namespace
}  // namespace sarnox
