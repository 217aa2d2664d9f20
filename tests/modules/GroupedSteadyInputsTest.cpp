// Tests of steady inputs reaching the inside of groups: a group's input that holds one value this block
// holds it for the modules inside, however deep, on every path the inside is run by; kernels inside then
// sound as their per-sample paths within a stated tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/BlockSchedule.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "modules/BasicFilter.h"
#include "modules/Constant.h"
#include "modules/ModuleTestHelpers.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::addConstant;
using test::describe;
using test::place;
using test::placeGroup;
using test::ScriptedSource;
using test::TestGraph;

/// Records, during its processing, what the base class says about its three sample inputs.
class SteadinessProbe : public Gizmol {
public:
    SteadinessProbe() {
        setType("test.SteadinessProbe");
        channelCounts_.sampleIn = 3;
        channelCounts_.sampleOut = 1;
    }
    bool init() override { return allocateChannels(); }
    void processSamples(float**, float** outputs, int frames) override {
        for (std::uint32_t i = 0; i < 3; ++i) constant[i] = isSampleInputConstant(i);
        std::fill(outputs[0], outputs[0] + frames, 0.0f);
        ++blocks;
    }
    void processMagnitudes(float***, float***, int) override {}
    void processFrequencies(float***, float***, int) override {}
    void processMidi(std::vector<MidiEventList>&, std::vector<MidiEventList>&) override {}
    bool runsInAnyOrder() const override { return true; }

    bool constant[3] = {};
    int blocks = 0;
};

/// A source whose output says, block by block as the test sets it, that it holds one value.
class TogglingSource : public ScriptedSource {
public:
    TogglingSource() : ScriptedSource(1) {}
    bool isSampleOutputConstant(std::uint16_t) const override { return steady; }
    bool steadinessVaries() const override { return true; }
    bool runsInAnyOrder() const override { return true; }
    bool steady = false;
};

/// Groups nested depth deep under an outer group in the graph, each with `inputs` sample inputs and one
/// sample output, every input passed on to the same input of the next group down.
struct NestedGroups {
    std::vector<GizmolGroup*> groups;

    NestedGroups(TestGraph& graph, int depth, std::uint32_t inputs) {
        ChannelCounts counts;
        counts.sampleIn = inputs;
        counts.sampleOut = 1;
        groups.push_back(&graph.add<GizmolGroup>());
        EXPECT_TRUE(groups[0]->setChannelCounts(counts));
        for (int d = 1; d < depth; ++d) {
            GizmolGroup& outer = *groups.back();
            GizmolGroup& inner = placeGroup(outer);
            EXPECT_TRUE(inner.setChannelCounts(counts));
            for (std::uint16_t c = 0; c < inputs; ++c) EXPECT_TRUE(outer.addLink(describe(outer, c, inner, c)));
            EXPECT_TRUE(outer.addLink(describe(inner, 0, outer, 0)));
            groups.push_back(&inner);
        }
    }
    GizmolGroup& top() const { return *groups.front(); }
    GizmolGroup& innermost() const { return *groups.back(); }

    /// Places a module in the innermost group, its inputs from the group's, its output 0 to the
    /// group's output when toOutput.
    template <typename Module>
    Module& placeInside(std::uint16_t inputs, bool toOutput) {
        GizmolGroup& group = innermost();
        Module& module = place<Module>(group);
        for (std::uint16_t c = 0; c < inputs; ++c) EXPECT_TRUE(group.addLink(describe(group, c, module, c)));
        if (toOutput) EXPECT_TRUE(group.addLink(describe(module, 0, group, 0)));
        return module;
    }
};

// ---------------------------------------------------------------------------
// What the modules inside are told

TEST(GroupedSteadyInputs, TheGroupsInputsHoldInsideAsOutsideOnEveryPathAndDepth) {
    struct Case {
        const char* name;
        int depth;
        bool fromInside;       // the probe pulled itself (a sink inside), not through the group's output
        ProcessingMode topMode;  // the outer group's mode (the inside runs from inside when not Process)
        bool scheduled;
    };
    const Case cases[] = {
        {"own pull", 1, false, ProcessingMode::Process, false},
        {"own pull, three deep", 3, false, ProcessingMode::Process, false},
        {"own pull, three deep, scheduled", 3, false, ProcessingMode::Process, true},
        {"from inside", 1, true, ProcessingMode::Process, false},
        {"from inside, three deep", 3, true, ProcessingMode::Process, false},
        {"from inside, three deep, scheduled", 3, true, ProcessingMode::Process, true},
        {"muted, from inside", 3, true, ProcessingMode::Mute, false},
        {"passed through, from inside", 3, true, ProcessingMode::Passthrough, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestGraph graph;
        NestedGroups nest(graph, c.depth, 3);
        SteadinessProbe& probe = nest.placeInside<SteadinessProbe>(3, !c.fromInside);
        Constant& a = addConstant(graph, 2.0f);
        Constant& b = addConstant(graph, 3.0f);
        ScriptedSource& script = graph.add<ScriptedSource>(1);
        script.play(0, {0.0f, 1.0f, 2.0f});
        // Group input 0 from one constant, input 1 from two summed constants, input 2 unlinked.
        graph.link(a, 0, nest.top(), 0);
        graph.link(a, 0, nest.top(), 1);
        graph.link(b, 0, nest.top(), 1);
        nest.top().setProcessingMode(c.topMode);
        Gizmol& pulled = c.fromInside ? static_cast<Gizmol&>(probe) : nest.top();
        auto block = [&] {
            if (c.scheduled) Gizmol::refreshBlockSchedules();
            const int before = probe.blocks;
            graph.runBlock(pulled);
            EXPECT_EQ(probe.blocks, before + 1);
        };
        block();
        EXPECT_TRUE(probe.constant[0] && probe.constant[1] && probe.constant[2]);

        // A varying producer anywhere in a sum makes the input vary inside; the others stay steady.
        const LinkDescription scripted = graph.link(script, 0, nest.top(), 1);
        block();
        EXPECT_TRUE(probe.constant[0]);
        EXPECT_FALSE(probe.constant[1]);
        EXPECT_TRUE(probe.constant[2]);

        // A varying single producer too; unlinking it makes the sum steady again, the next block.
        graph.link(script, 0, nest.top(), 2);
        block();
        EXPECT_FALSE(probe.constant[1] || probe.constant[2]);
        graph.unlink(scripted);
        block();
        EXPECT_TRUE(probe.constant[0] && probe.constant[1]);
        EXPECT_FALSE(probe.constant[2]);
    }
}

TEST(GroupedSteadyInputs, ARowThatIsNotTheGroupsInputThisBlockIsNotTakenForSteady) {
    // Feedback: the group's input comes from a module that listens to the group's output. Whether the
    // group or the mixer is asked first, the inside never hears the scripted sum as steady.
    for (bool groupFirst : {true, false}) {
        SCOPED_TRACE(groupFirst ? "group first" : "mixer first");
        TestGraph graph;
        NestedGroups nest(graph, 2, 3);
        SteadinessProbe& probe = nest.placeInside<SteadinessProbe>(3, true);
        ScriptedSource& script = graph.add<ScriptedSource>(1);
        script.play(0, {0.0f, 1.0f, 2.0f});
        Constant& a = addConstant(graph, 2.0f);
        SteadinessProbe& mixer = graph.add<SteadinessProbe>();
        graph.link(nest.top(), 0, mixer, 0);
        graph.link(script, 0, nest.top(), 0);
        graph.link(mixer, 0, nest.top(), 1);  // the mixer's output is zeros, but not said to be steady
        graph.link(a, 0, nest.top(), 2);
        for (int k = 0; k < 3; ++k) {
            if (groupFirst) {
                graph.runBlock(nest.top());
            } else {
                graph.runBlock(mixer);
            }
            EXPECT_FALSE(probe.constant[0]);
            EXPECT_FALSE(probe.constant[1]);
            EXPECT_TRUE(probe.constant[2]);
        }
    }
}

TEST(GroupedSteadyInputs, AConnectorSaysNothingForABlockItDidNotDeliver) {
    TestGraph graph;
    NestedGroups nest(graph, 1, 1);
    place<SteadinessProbe>(nest.top());
    Constant& a = addConstant(graph, 2.0f);
    graph.link(a, 0, nest.top(), 0);
    GroupConnector& input = *nest.top().getInputConnector();
    EXPECT_FALSE(input.isSampleOutputConstant(0));  // never delivered
    graph.runBlock(nest.top());
    EXPECT_TRUE(input.steadinessVaries());
    EXPECT_FALSE(nest.top().getOutputConnector()->isSampleOutputConstant(0));
    EXPECT_FALSE(input.isSampleOutputConstant(7));  // no such channel
}

TEST(GroupedSteadyInputs, AGroupsOutputHoldsOutsideWhenWhatItCollectedDid) {
    // Group output 0 from a Constant inside, output 1 from a varying source inside; a probe outside
    // listens to both (and its own third input stays unlinked). Muted or passed through, the group
    // says nothing is steady; schedules ask it each block.
    for (bool scheduled : {false, true}) {
        SCOPED_TRACE(scheduled ? "scheduled" : "recursive");
        TestGraph graph;
        GizmolGroup& group = graph.add<GizmolGroup>();
        ChannelCounts counts;
        counts.sampleIn = 1;
        counts.sampleOut = 2;
        ASSERT_TRUE(group.setChannelCounts(counts));
        Constant& inside = place<Constant>(group);
        ScriptedSource& varying = place<ScriptedSource>(group, 1);
        varying.play(0, {0.0f, 1.0f});
        EXPECT_TRUE(group.addLink(describe(inside, 0, group, 0)));
        EXPECT_TRUE(group.addLink(describe(varying, 0, group, 1)));
        SteadinessProbe& probe = graph.add<SteadinessProbe>();
        graph.link(group, 0, probe, 0);
        graph.link(group, 1, probe, 1);
        SteadinessProbe& sink = graph.add<SteadinessProbe>();
        graph.link(probe, 0, sink, 0);
        const ProcessingMode modes[] = {ProcessingMode::Process, ProcessingMode::Mute, ProcessingMode::Passthrough,
                                        ProcessingMode::Process};
        for (ProcessingMode mode : modes) {
            group.setProcessingMode(mode);
            if (scheduled) Gizmol::refreshBlockSchedules();
            graph.runBlock(sink);
            EXPECT_EQ(probe.constant[0], mode == ProcessingMode::Process) << static_cast<int>(mode);
            EXPECT_FALSE(probe.constant[1]);
            EXPECT_TRUE(probe.constant[2]);
        }
    }
}

TEST(GroupedSteadyInputs, ASchedulesResolvedInputAsksAProducerWhoseAnswerVariesEachBlock) {
    TestGraph graph;
    TogglingSource& source = graph.add<TogglingSource>();
    Constant& fixed = addConstant(graph, 1.0f);
    SteadinessProbe& probe = graph.add<SteadinessProbe>();
    SteadinessProbe& sink = graph.add<SteadinessProbe>();
    graph.link(source, 0, probe, 0);
    graph.link(fixed, 0, probe, 1);
    graph.link(probe, 0, sink, 0);
    Gizmol::refreshBlockSchedules();
    ASSERT_NE(sink.getBlockSchedule(), nullptr);
    bool resolved = false;
    for (const BlockSchedule::Step& step : sink.getBlockSchedule()->walk())
        resolved = resolved || (step.module == &probe && step.resolved);
    ASSERT_TRUE(resolved);  // the probe takes its rows from the schedule, not by pulling
    for (bool steady : {false, true, true, false, true}) {
        source.steady = steady;
        graph.runBlock(sink);
        EXPECT_EQ(probe.constant[0], steady);
        EXPECT_TRUE(probe.constant[1]);
    }
}

// ---------------------------------------------------------------------------
// How a filter inside sounds

/// A one-pole filter of a played signal whose cutoff comes from a Constant or, sample by sample, from a
/// scripted source holding the same values; flat in the graph or depth groups deep.
struct FilterRig {
    TestGraph graph{256};
    ScriptedSource& signal = graph.add<ScriptedSource>(1);
    Constant* cutoffConstant = nullptr;
    ScriptedSource* cutoffScript = nullptr;
    Gizmol* heard = nullptr;
    SteadinessProbe* probe = nullptr;

    FilterRig(int depth, bool fromConstant, int filterType, float cutoffHz) {
        std::vector<float> played(256 * 8);
        for (std::size_t i = 0; i < played.size(); ++i)
            played[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)) +
                                           0.5 * std::sin(0.9 * static_cast<double>(i)));
        signal.play(0, played);
        Gizmol* cutoff = nullptr;
        if (fromConstant) {
            cutoffConstant = &addConstant(graph, cutoffHz);
            cutoff = cutoffConstant;
        } else {
            cutoffScript = &graph.add<ScriptedSource>(1);
            cutoffScript->hold(0, cutoffHz);
            cutoff = cutoffScript;
        }
        BasicFilter* filter = nullptr;
        if (depth == 0) {
            filter = &graph.add<BasicFilter>();
            graph.link(signal, 0, *filter, 0);
            graph.link(*cutoff, 0, *filter, 1);
            heard = filter;
        } else {
            NestedGroups nest(graph, depth, 2);
            filter = &nest.placeInside<BasicFilter>(2, true);
            probe = &nest.placeInside<SteadinessProbe>(2, false);
            graph.link(signal, 0, nest.top(), 0);
            graph.link(*cutoff, 0, nest.top(), 1);
            heard = &nest.top();
        }
        test::setAndNotify(*filter, BasicFilter::TypeParameter, static_cast<float>(filterType));
    }
    void setCutoff(float hz) {
        if (cutoffConstant) test::setAndNotify(*cutoffConstant, Constant::ValueParameter, hz);
        if (cutoffScript) cutoffScript->hold(0, hz);
    }
};

/// The largest difference between two renderings, relative to the larger peak of the two.
double relativeDifference(const std::vector<float>& a, const std::vector<float>& b) {
    EXPECT_EQ(a.size(), b.size());
    double peak = 0.0, worst = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        EXPECT_TRUE(std::isfinite(a[i]));
        peak = std::max({peak, std::fabs(static_cast<double>(a[i])), std::fabs(static_cast<double>(b[i]))});
        worst = std::max(worst, std::fabs(static_cast<double>(a[i]) - b[i]));
    }
    return peak > 0.0 ? worst / peak : worst;
}

TEST(GroupedSteadyInputs, AFilterInsideNestedGroupsSoundsAsFlatAndAsItsPerSamplePath) {
    // Tolerances: the steady path computes the coefficient once per block from the same value the
    // per-sample path reads on every sample, so both agree within float rounding; the grouped steady
    // filter takes the same path as the flat one.
    const double againstPerSample = 1e-5;
    const double againstFlat = 1e-6;
    const float cutoffs[] = {1000.0f, 1000.0f, 250.0f, 8000.0f, 8000.0f, 30.0f};  // changed between blocks
    for (int filterType : {0, 1, 5}) {
        for (int depth : {1, 3}) {
            SCOPED_TRACE("filter type " + std::to_string(filterType) + ", depth " + std::to_string(depth));
            FilterRig flat(0, true, filterType, cutoffs[0]);
            FilterRig grouped(depth, true, filterType, cutoffs[0]);
            FilterRig perSample(depth, false, filterType, cutoffs[0]);
            std::vector<float> a, b, c;
            for (float hz : cutoffs) {
                for (FilterRig* rig : {&flat, &grouped, &perSample}) rig->setCutoff(hz);
                const std::int64_t t = grouped.graph.time();
                const std::vector<float> one = test::render(flat.graph, *flat.heard, 1)[0];
                const std::vector<float> two = test::render(grouped.graph, *grouped.heard, 1)[0];
                const std::vector<float> three = test::render(perSample.graph, *perSample.heard, 1)[0];
                a.insert(a.end(), one.begin(), one.end());
                b.insert(b.end(), two.begin(), two.end());
                c.insert(c.end(), three.begin(), three.end());
                // A probe beside the filter, pulled after it in the same block, is told what the filter was.
                float* row = nullptr;
                grouped.graph.pull(*grouped.probe, 0, t, &row);
                EXPECT_TRUE(grouped.probe->constant[1]) << hz << " Hz";
                perSample.graph.pull(*perSample.probe, 0, t, &row);
                EXPECT_FALSE(perSample.probe->constant[1]) << hz << " Hz";
            }
            EXPECT_LE(relativeDifference(b, a), againstFlat);
            EXPECT_LE(relativeDifference(b, c), againstPerSample);
        }
    }
}

}  // namespace
}  // namespace sarnox
