// Tests of the input connector handing out fed rows in place: which inputs it hands out so, and every
// layout heard bit for bit as with copies (modes switched between blocks, summed and unlinked inputs,
// inactive producers, a group pulled from inside, feedback through a group, ten-deep nesting, schedules).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::nestGroupsWithProbes;
using test::place;
using test::ProbeGizmol;
using test::RealtimeWatch;
using test::sampleCounts;
using test::TestGraph;

/// Turns handing out in place on or off for a scope, and back on after it.
class InPlaceScope {
public:
    explicit InPlaceScope(bool allowed) { GroupConnector::setHandOutInPlace(allowed); }
    ~InPlaceScope() { GroupConnector::setHandOutInPlace(true); }
};

/// The row a module hands out for a sample output at a time it has already processed.
float* handedOut(TestGraph& graph, Gizmol& module, std::uint16_t channel, std::int64_t timeSamples) {
    float* row = nullptr;
    EXPECT_EQ(graph.pull(module, channel, timeSamples, &row), graph.blockSize());
    return row;
}

/// Every input of the sink, each pulled into a zeroed row as in a clock tick, one after the other.
std::vector<float> hear(Gizmol& sink, std::int64_t timeSamples, int blockSize) {
    const std::size_t n = static_cast<std::size_t>(blockSize);
    std::vector<float> heard(sink.getInputChannels().size() * n, 0.0f);
    BlockLockGuard block;
    EXPECT_TRUE(block.ownsLock());
    for (std::uint16_t c = 0; c < sink.getInputChannels().size(); ++c) sink.pullInput(c, timeSamples, &heard[c * n]);
    return heard;
}

// ---------------------------------------------------------------------------
// Which rows are handed out in place

TEST(GroupConnectorTest, OnlyASingleLinkFromAProducerDoneWithTheBlockIsHandedOutInPlace) {
    TestGraph graph;
    ProbeGizmol& single = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& summedA = graph.add<ProbeGizmol>(sampleCounts(0, 1), 10.0f);
    ProbeGizmol& summedB = graph.add<ProbeGizmol>(sampleCounts(0, 1), 20.0f);
    single.setRamp(1.0f);
    summedA.setRamp(2.0f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(3, 3)));
    ProbeGizmol* inner[3];
    for (std::uint16_t c = 0; c < 3; ++c) {
        inner[c] = &place<ProbeGizmol>(group, sampleCounts(1, 1), 100.0f * static_cast<float>(c + 1));
        ASSERT_TRUE(group.addLink(describe(group, c, *inner[c], 0)));
        ASSERT_TRUE(group.addLink(describe(*inner[c], 0, group, c)));
    }
    graph.link(single, 0, group, 0);   // one link: in place
    graph.link(summedA, 0, group, 1);  // two links: the group's own row, copied
    graph.link(summedB, 0, group, 1);
    // input 2 unlinked: copied
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(3, 0));
    for (std::uint16_t c = 0; c < 3; ++c) graph.link(group, c, sink, c);
    GroupConnector& input = *group.getInputConnector();

    RealtimeWatch watch;
    for (int block = 0; block < 3; ++block) {
        const std::int64_t t = static_cast<std::int64_t>(block) * graph.blockSize();
        const std::vector<float> heard = hear(sink, t, graph.blockSize());
        const float b = static_cast<float>(block);
        const std::size_t n = static_cast<std::size_t>(graph.blockSize());
        EXPECT_EQ(heard[0], 100.0f + 1.0f + b);
        EXPECT_EQ(heard[n - 1], 100.0f + 1.0f + b);
        EXPECT_EQ(heard[n], 200.0f + 30.0f + 2.0f * b);
        EXPECT_EQ(heard[2 * n], 300.0f);
        EXPECT_EQ(handedOut(graph, input, 0, t), single.getSampleOutputs()[0]) << "block " << block;
        EXPECT_EQ(handedOut(graph, input, 1, t), input.getSampleOutputs()[1]);
        EXPECT_EQ(handedOut(graph, input, 2, t), input.getSampleOutputs()[2]);
        // The inside reads the producer's row itself.
        EXPECT_EQ(inner[0]->getSampleInputs()[0], single.getSampleOutputs()[0]);
    }
    EXPECT_TRUE(watch.clean());

    // Off, every row is copied; on again, the next block hands out in place again.
    {
        InPlaceScope copying(false);
        const std::int64_t t = 3 * graph.blockSize();
        EXPECT_EQ(hear(sink, t, graph.blockSize())[0], 104.0f);
        EXPECT_EQ(handedOut(graph, input, 0, t), input.getSampleOutputs()[0]);
    }
    const std::int64_t t = 4 * graph.blockSize();
    EXPECT_EQ(hear(sink, t, graph.blockSize())[0], 105.0f);
    EXPECT_EQ(handedOut(graph, input, 0, t), single.getSampleOutputs()[0]);

    // After an edit, a row handed out before is no longer handed out, even at the same time.
    graph.unlink(graph.links().front());
    EXPECT_EQ(handedOut(graph, input, 0, t), input.getSampleOutputs()[0]);
}

TEST(GroupConnectorTest, ClearedOutputsAreTheConnectorsOwnRowsAgain) {
    TestGraph graph;
    ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 3.0f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ASSERT_TRUE(group.addLink(describe(group, 0, group, 0)));
    graph.link(source, 0, group, 0);
    ASSERT_EQ(graph.runBlock(group)[0], 3.0f);
    GroupConnector& input = *group.getInputConnector();
    ASSERT_EQ(handedOut(graph, input, 0, 0), source.getSampleOutputs()[0]);
    {
        EngineLockGuard guard;
        input.clearOutputs();
    }
    float* row = handedOut(graph, input, 0, 0);
    EXPECT_EQ(row, input.getSampleOutputs()[0]);
    EXPECT_EQ(row[0], 0.0f);
    EXPECT_EQ(source.getSampleOutputs()[0][0], 3.0f);  // the producer's row is left alone
}

// ---------------------------------------------------------------------------
// Heard as with copies, bit for bit

/// A layout played for some blocks: what its sink heard, block after block.
using Play = std::function<std::vector<float>(bool scheduled)>;

struct Layout {
    std::string name;
    Play play;
};

/// Plays blocks 0 to count - 1 of a built layout through its sink, calling between(k) before block k
/// and making the schedules again first when asked to. After each block, the rows the groups' input
/// connectors hand out for that block are read as well, as a device or test reads rows after a block.
std::vector<float> playBlocks(TestGraph& graph, Gizmol& sink, int count, bool scheduled,
                              const std::function<void(int)>& between, const std::vector<GizmolGroup*>& groups) {
    std::vector<float> heard;
    RealtimeWatch watch;
    for (int k = 0; k < count; ++k) {
        between(k);
        if (scheduled) {
            Gizmol::refreshBlockSchedules();
            EXPECT_TRUE(sink.hasCurrentBlockSchedule());
        }
        const std::int64_t t = static_cast<std::int64_t>(k) * graph.blockSize();
        const std::vector<float> block = hear(sink, t, graph.blockSize());
        heard.insert(heard.end(), block.begin(), block.end());
        for (GizmolGroup* group : groups) {
            GroupConnector& input = *group->getInputConnector();
            if (input.getLastTime() != t) continue;  // not run in this block: reading it would run it
            for (std::uint16_t c = 0; c < input.getOutputChannels().size(); ++c) {
                float* row = handedOut(graph, input, c, t);
                if (row) heard.insert(heard.end(), row, row + graph.blockSize());
            }
        }
    }
    EXPECT_TRUE(watch.clean());
    return heard;
}

std::vector<Layout> layouts() {
    std::vector<Layout> all;

    // One group, two inputs (one single, one summed), its mode switched between blocks and its
    // single input's producer made inactive, then active again.
    all.push_back({"modes and activity", [](bool scheduled) {
        TestGraph graph;
        ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
        ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
        a.setRamp(1.0f);
        b.setRamp(0.125f);
        GizmolGroup& group = graph.add<GizmolGroup>();
        EXPECT_TRUE(group.setChannelCounts(sampleCounts(2, 2)));
        ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(2, 2), 7.0f);
        for (std::uint16_t c = 0; c < 2; ++c) {
            EXPECT_TRUE(group.addLink(describe(group, c, inner, c)));
            EXPECT_TRUE(group.addLink(describe(inner, c, group, c)));
        }
        graph.link(a, 0, group, 0);
        graph.link(a, 0, group, 1);
        graph.link(b, 0, group, 1);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(2, 0));
        graph.link(group, 0, sink, 0);
        graph.link(group, 1, sink, 1);
        return playBlocks(graph, sink, 9, scheduled, [&](int k) {
            if (k == 2) group.setProcessingMode(ProcessingMode::Mute);
            if (k == 3) group.setProcessingMode(ProcessingMode::Passthrough);
            if (k == 4) group.setProcessingMode(ProcessingMode::Process);
            if (k == 5) a.setActive(false);
            if (k == 6) inner.setActive(false);
            if (k == 7) a.setActive(true);
            if (k == 8) inner.setActive(true);
        }, {&group});
    }});

    // A sink inside the group hears the group's single input straight from the input connector,
    // before the group's own listener does (the group pulled from inside: copied) or after it (the
    // inside sink then reads what the connector handed out in the group's own pull).
    for (bool insideFirst : {true, false}) {
        all.push_back({insideFirst ? "pulled from inside" : "inside sink after the group", [insideFirst](bool scheduled) {
            TestGraph graph;
            ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
            a.setRamp(1.0f);
            GizmolGroup& group = graph.add<GizmolGroup>();
            EXPECT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
            ProbeGizmol& insideSink = place<ProbeGizmol>(group, sampleCounts(1, 0));
            ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1), 2.0f);
            EXPECT_TRUE(group.addLink(describe(group, 0, insideSink, 0)));
            EXPECT_TRUE(group.addLink(describe(group, 0, inner, 0)));
            EXPECT_TRUE(group.addLink(describe(inner, 0, group, 0)));
            graph.link(a, 0, group, 0);
            ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
            graph.link(group, 0, sink, 0);
            std::vector<float> heard;
            RealtimeWatch watch;
            for (int k = 0; k < 5; ++k) {
                if (scheduled) Gizmol::refreshBlockSchedules();
                if (k == 3) group.setProcessingMode(ProcessingMode::Mute);
                const std::int64_t t = static_cast<std::int64_t>(k) * graph.blockSize();
                Gizmol& first = insideFirst ? static_cast<Gizmol&>(insideSink) : sink;
                Gizmol& second = insideFirst ? static_cast<Gizmol&>(sink) : insideSink;
                const std::vector<float> one = hear(first, t, graph.blockSize());
                const std::vector<float> two = hear(second, t, graph.blockSize());
                heard.insert(heard.end(), one.begin(), one.end());
                heard.insert(heard.end(), two.begin(), two.end());
                // Read again after the block, the connector's row still holds this block.
                float* row = handedOut(graph, *group.getInputConnector(), 0, t);
                if (row) heard.insert(heard.end(), row, row + graph.blockSize());
            }
            EXPECT_TRUE(watch.clean());
            return heard;
        }});
    }

    // Feedback through a group: the group's input comes from a module that listens to the group.
    // The sink asks the group first (the mixer reads the group while the group pulls) or the mixer
    // first (the group reads the mixer while the mixer pulls: its previous block, copied).
    for (bool groupFirst : {true, false}) {
        all.push_back({groupFirst ? "feedback, group first" : "feedback, mixer first", [groupFirst](bool scheduled) {
            TestGraph graph;
            ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
            source.setRamp(0.25f);
            ProbeGizmol& mixer = graph.add<ProbeGizmol>(sampleCounts(2, 1), 1.0f);
            GizmolGroup& group = graph.add<GizmolGroup>();
            EXPECT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
            ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1), 0.0625f);
            EXPECT_TRUE(group.addLink(describe(group, 0, inner, 0)));
            EXPECT_TRUE(group.addLink(describe(inner, 0, group, 0)));
            graph.link(source, 0, mixer, 0);
            graph.link(group, 0, mixer, 1);
            graph.link(mixer, 0, group, 0);
            ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(2, 0));
            graph.link(groupFirst ? static_cast<Gizmol&>(group) : mixer, 0, sink, 0);
            graph.link(groupFirst ? static_cast<Gizmol&>(mixer) : group, 0, sink, 1);
            return playBlocks(graph, sink, 6, scheduled, [](int) {}, {&group});
        }});
    }

    // Ten groups nested, each passing its input through a probe inside, and a second, summed
    // path at the top.
    all.push_back({"ten deep", [](bool scheduled) {
        TestGraph graph;
        ProbeGizmol& source = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
        ProbeGizmol& other = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.75f);
        source.setRamp(1.0f);
        other.setRamp(0.5f);
        GizmolGroup& top = graph.add<GizmolGroup>();
        const std::vector<GizmolGroup*> groups =
            nestGroupsWithProbes(top, 10, [](int level) { return 1.0f / static_cast<float>(level + 3); });
        graph.link(source, 0, top, 0);
        ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
        graph.link(top, 0, sink, 0);
        return playBlocks(graph, sink, 6, scheduled, [&](int k) {
            if (k == 2) groups[4]->setProcessingMode(ProcessingMode::Passthrough);
            if (k == 3) groups[4]->setProcessingMode(ProcessingMode::Process);
            if (k == 4) graph.link(other, 0, top, 0);  // the top input now sums
        }, groups);
    }});
    return all;
}

TEST(GroupConnectorTest, EveryLayoutSoundsBitForBitAsWithCopies) {
    for (const Layout& layout : layouts()) {
        for (bool scheduled : {false, true}) {
            std::vector<float> copied;
            {
                InPlaceScope copying(false);
                copied = layout.play(scheduled);
            }
            const std::vector<float> inPlace = layout.play(scheduled);
            ASSERT_EQ(inPlace.size(), copied.size()) << layout.name;
            ASSERT_FALSE(copied.empty());
            for (std::size_t i = 0; i < copied.size(); ++i)
                ASSERT_EQ(inPlace[i], copied[i]) << layout.name << (scheduled ? ", scheduled" : ", pulled")
                                                  << ", sample " << i;
        }
    }
}

}  // namespace
}  // namespace sarnox
