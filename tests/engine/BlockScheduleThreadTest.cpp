// Stress test: links come and go and the block schedules are rebuilt while another thread runs blocks.
#include <atomic>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "support/BlockThread.h"
#include "support/ProbeGizmol.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::sampleCounts;
using test::TestGraph;

TEST(BlockScheduleThreadTest, RebuildingWhileBlocksRunNeverMisleadsAPull) {
    TestGraph graph;
    ProbeGizmol& one = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& two = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ProbeGizmol& middle = graph.add<ProbeGizmol>(sampleCounts(1, 1), 0.0f);
    ProbeGizmol& sink = graph.add<ProbeGizmol>(sampleCounts(1, 0));
    graph.link(one, 0, middle, 0);
    graph.link(middle, 0, sink, 0);
    Gizmol::refreshBlockSchedules();

    std::vector<float> heard(static_cast<std::size_t>(graph.blockSize()));
    std::atomic<int> wrong{0};
    std::atomic<long> scheduledBlocks{0};
    {
        test::BlockThread blocks(graph.blockSize(), [&](std::int64_t t) {
            std::fill(heard.begin(), heard.end(), 0.0f);
            sink.pullInput(0, t, heard.data());
            // With or without the second source, and the same on every sample.
            if ((heard[0] != 1.0f && heard[0] != 3.0f) || heard.back() != heard[0]) wrong.fetch_add(1);
        });
        for (int round = 0; round < 200; ++round) {
            const LinkDescription extra = graph.link(two, 0, middle, 0);
            if (round % 2 == 0) Gizmol::refreshBlockSchedules();
            blocks.waitForBlocks(1);
            graph.unlink(extra);
            if (round % 3 == 0) {
                // An inactive module hands out nothing: the off-and-on pair is one edit, so no
                // block may fall between the two.
                EngineLockGuard guard;
                middle.setActive(false);
                middle.setActive(true);
            }
            Gizmol::refreshBlockSchedules();
            if (sink.hasCurrentBlockSchedule()) scheduledBlocks.fetch_add(1);
            blocks.waitForBlocks(1);
        }
        blocks.stop();
    }
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GT(scheduledBlocks.load(), 0);
}

}  // namespace
}  // namespace sarnox
