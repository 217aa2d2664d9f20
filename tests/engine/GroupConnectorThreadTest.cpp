// Stress test: the rows a group's input connector hands out in place while their producers are rebuilt,
// replaced and relinked, and the group's mode changes, between blocks run on another thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/GizmolGroup.h"
#include "engine/GroupConnector.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"
#include "tests/engine/GroupTestFixtures.h"

namespace sarnox {
namespace {

using test::describe;
using test::place;
using test::ProbeGizmol;
using test::sampleCounts;
using test::TestGraph;

TEST(GroupConnectorThreadTest, RowsHandedOutInPlaceOutliveNoProducerWhileBlocksRun) {
    TestGraph graph(64);
    ProbeGizmol* source = &graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.5f);
    ProbeGizmol& second = graph.add<ProbeGizmol>(sampleCounts(0, 1), 0.25f);
    GizmolGroup& group = graph.add<GizmolGroup>();
    ASSERT_TRUE(group.setChannelCounts(sampleCounts(1, 1)));
    ProbeGizmol& inner = place<ProbeGizmol>(group, sampleCounts(1, 1), 1.0f);
    ASSERT_TRUE(group.addLink(describe(group, 0, inner, 0)));
    ASSERT_TRUE(group.addLink(describe(inner, 0, group, 0)));
    ProbeGizmol& consumer = graph.add<ProbeGizmol>(sampleCounts(1, 1));
    LinkDescription fromSource = graph.link(*source, 0, group, 0);
    graph.link(group, 0, consumer, 0);
    GroupConnector& input = *group.getInputConnector();

    // Each block: the consumer pulled, then the connector's row for the block read as a device reads
    // rows after a block (the sanitizers see any row read after it was freed).
    std::atomic<double> heard{0.0};
    std::vector<float*> frames(64, nullptr);
    test::BlockThread blocks(graph.blockSize(), [&](std::int64_t t) {
        float* samples = nullptr;
        if (consumer.getOutputBuffer(0, t, &samples, nullptr, frames.data(), frames.data()) > 0 && samples)
            heard.store(heard.load() + samples[0]);
        if (input.getLastTime() == t &&
            input.getOutputBuffer(0, t, &samples, nullptr, frames.data(), frames.data()) > 0 && samples)
            heard.store(heard.load() + samples[graph.blockSize() - 1]);
    });

    std::mt19937 random(20261215);
    bool secondLinked = false;
    LinkDescription fromSecond;
    for (int step = 0; step < 600; ++step) {
        switch (random() % 6) {
            case 0:  // the producer's rows freed and made again
                source->rebuildChannels(sampleCounts(0, 1 + random() % 2));
                break;
            case 1: {  // the producer replaced by a new one (its links go with it)
                graph.remove(*source).reset();
                source = &graph.add<ProbeGizmol>(sampleCounts(0, 1), static_cast<float>(step));
                fromSource = graph.link(*source, 0, group, 0);
                break;
            }
            case 2:  // the group's input summed, or single again
                if (secondLinked)
                    graph.unlink(fromSecond);
                else
                    fromSecond = graph.link(second, 0, group, 0);
                secondLinked = !secondLinked;
                break;
            case 3:
                group.setProcessingMode(random() % 3 == 0 ? ProcessingMode::Mute : ProcessingMode::Process);
                break;
            case 4:
                source->setActive(random() % 4 != 0);
                break;
            case 5:
                GroupConnector::setHandOutInPlace(random() % 4 != 0);
                break;
        }
        if (step % 5 == 0) blocks.waitForBlocks(1);
    }
    blocks.waitForBlocks(2);
    blocks.stop();
    GroupConnector::setHandOutInPlace(true);
    EXPECT_GT(blocks.blocks(), 0);
    EXPECT_GT(heard.load(), 0.0);
}

}  // namespace
}  // namespace sarnox
