// Tests of the per-block input facts (linked, constant for the block) and of the kernels that use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/ModuleTestHelpers.h"
#include "modules/ToneGenerator.h"

namespace sarnox {
namespace {

using test::addConstant;
using test::ScriptedSource;
using test::TestGraph;

/// Records, during its processing, what the base class says about its three sample inputs.
class InputFactsProbe : public Gizmol {
public:
    InputFactsProbe() {
        setType("test.InputFactsProbe");
        channelCounts_.sampleIn = 3;
        channelCounts_.sampleOut = 1;
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float**, float**, int) override {
        for (std::uint32_t i = 0; i < 3; ++i) {
            linked[i] = isSampleInputLinked(i);
            constant[i] = isSampleInputConstant(i);
        }
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}

    bool linked[3] = {};
    bool constant[3] = {};
};

TEST(SteadyInputs, UnlinkedAndConstantFedInputsHoldForTheBlockOthersDoNot) {
    TestGraph graph(64);
    InputFactsProbe& probe = graph.add<InputFactsProbe>();
    Constant& a = addConstant(graph, 2.0f);
    Constant& b = addConstant(graph, 3.0f);
    ScriptedSource& script = graph.add<ScriptedSource>(1);
    script.hold(0, 1.0f);
    // Input 0 from one constant, input 1 from two summed constants, input 2 unlinked.
    graph.link(a, 0, probe, 0);
    graph.link(a, 0, probe, 1);
    graph.link(b, 0, probe, 1);
    graph.runBlock(probe);
    EXPECT_TRUE(probe.linked[0] && probe.linked[1]);
    EXPECT_FALSE(probe.linked[2]);
    EXPECT_TRUE(probe.constant[0] && probe.constant[1] && probe.constant[2]);

    // A varying producer anywhere in a sum makes the input vary.
    const LinkDescription scripted = graph.link(script, 0, probe, 1);
    graph.link(script, 0, probe, 2);
    graph.setTime(graph.time() + 64);
    graph.runBlock(probe);
    EXPECT_TRUE(probe.constant[0]);
    EXPECT_FALSE(probe.constant[1]);
    EXPECT_FALSE(probe.constant[2]);

    // An inactive producer reads as silence: constant again. Unlinking restores the sum of constants.
    script.setActive(false);
    graph.setTime(graph.time() + 64);
    graph.runBlock(probe);
    EXPECT_TRUE(probe.constant[1] && probe.constant[2]);
    script.setActive(true);
    graph.unlink(scripted);
    graph.setTime(graph.time() + 64);
    graph.runBlock(probe);
    EXPECT_TRUE(probe.constant[1]);
    EXPECT_FALSE(probe.constant[2]);
}

/// One voice of the reference layout (oscillator into a one-pole low-pass), its controls fed either by
/// Constant modules (the steady kernels run) or by a scripted source holding the same values (the
/// per-sample kernels run).
struct VoiceRig {
    TestGraph graph{256};
    ToneGenerator& oscillator = graph.add<ToneGenerator>();
    BasicFilter& filter = graph.add<BasicFilter>();

    VoiceRig(bool fromConstants, int waveType, float frequencyHz, float amplitude, float offsetCycles,
             float cutoffHz, int filterType) {
        test::setAndNotify(oscillator, ToneGenerator::WaveTypeParameter, static_cast<float>(waveType));
        test::setAndNotify(filter, BasicFilter::TypeParameter, static_cast<float>(filterType));
        const float values[] = {frequencyHz, amplitude, offsetCycles, cutoffHz};
        if (fromConstants) {
            graph.link(addConstant(graph, values[0]), 0, oscillator, 0);
            graph.link(addConstant(graph, values[1]), 0, oscillator, 1);
            graph.link(addConstant(graph, values[2]), 0, oscillator, 3);
            graph.link(addConstant(graph, values[3]), 0, filter, 1);
        } else {
            ScriptedSource& source = graph.add<ScriptedSource>(4);
            for (int k = 0; k < 4; ++k) source.hold(k, values[k]);
            graph.link(source, 0, oscillator, 0);
            graph.link(source, 1, oscillator, 1);
            graph.link(source, 2, oscillator, 3);
            graph.link(source, 3, filter, 1);
        }
        graph.link(oscillator, 0, filter, 0);
    }
    std::vector<float> run(int blocks) { return test::render(graph, filter, blocks)[0]; }
};

TEST(SteadyInputs, ConstantFedVoiceMatchesTheSameVoiceFedPerSample) {
    struct Case {
        int waveType;
        float frequencyHz, amplitude, offsetCycles, cutoffHz;
        int filterType;
    };
    const Case cases[] = {{ToneGenerator::Sine, 220.0f, 1.0f, 0.0f, 1000.0f, 1},
                          {ToneGenerator::Sine, 3520.5f, 0.5f, 0.3f, 12000.0f, 0},
                          {ToneGenerator::Sine, -440.0f, 1.0f, 0.9f, 500.0f, 5},
                          {ToneGenerator::Sine, 100.0f, 0.0f, 0.0f, 2000.0f, 4},
                          {ToneGenerator::Sine, 1e9f, 1.0f, 0.0f, 1000.0f, 3},  // too fast: the per-sample path
                          {ToneGenerator::Sine, 660.0f, 1.0f, 0.0f, 6000.0f, 2}};
    for (const Case& c : cases) {
        VoiceRig steady(true, c.waveType, c.frequencyHz, c.amplitude, c.offsetCycles, c.cutoffHz, c.filterType);
        VoiceRig perSample(false, c.waveType, c.frequencyHz, c.amplitude, c.offsetCycles, c.cutoffHz, c.filterType);
        const std::vector<float> a = steady.run(40), b = perSample.run(40);
        ASSERT_EQ(a.size(), b.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < a.size(); ++i) {
            ASSERT_TRUE(std::isfinite(a[i]));
            worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
        }
        EXPECT_LT(worst, 2e-4) << c.frequencyHz << " Hz, filter " << c.filterType;
    }
}

}  // namespace
}  // namespace sarnox
