// Stress test: an input's second link (and the row its sum needs) comes and goes while blocks run.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"
#include "engine/Gizmol.h"
#include "support/ProbeGizmol.h"
#include "support/RealtimeCheck.h"
#include "support/TestGraph.h"

namespace sarnox {
namespace {

using test::ProbeGizmol;
using test::ReadingProbe;
using test::sampleCounts;
using test::TestGraph;

// A second thread runs 64-sample blocks while this thread links and unlinks b and c onto the
// listener. Each block must therefore see one whole link state and never a half-changed one.
TEST(GizmolInputRowsThreadTest, SummedRowsComeAndGoWhileBlocksRun) {
    TestGraph graph(64);
    ProbeGizmol& a = graph.add<ProbeGizmol>(sampleCounts(0, 1), 1.0f);
    ProbeGizmol& b = graph.add<ProbeGizmol>(sampleCounts(0, 1), 2.0f);
    ProbeGizmol& c = graph.add<ProbeGizmol>(sampleCounts(0, 1), 4.0f);
    ReadingProbe& listener = graph.add<ReadingProbe>(sampleCounts(2, 1));
    graph.link(a, 0, listener, 0);
    std::atomic<bool> done{false};
    std::atomic<long> blocksRun{0};
    std::atomic<long> wrong{0};
    test::RealtimeWatch watch;

    std::thread processing([&] {
        std::int64_t t = 0;
        float* samples = nullptr;
        while (!done.load()) {
            {
                // When the guard does not own the lock, the block is skipped: no check runs and t
                // is not advanced.
                BlockLockGuard block;
                if (block.ownsLock()) {
                    // Input 0: a alone, or a + b; input 1: nothing, b, or b + c.
                    if (listener.getOutputBuffer(0, t, &samples, nullptr, nullptr, nullptr) != 0 && samples) {
                        const float first = samples[0];
                        // Traced through the loop below. Linking second gives 3 + 0 = 3, other
                        // gives 3 + 2 = 5 and twice gives 3 + 6 = 9. Unlinking second then gives 1
                        // + 6 = 7, twice gives 1 + 2 = 3 and other leaves a's 1. A last sample
                        // that differs from the first means the sum changed within one block.
                        const bool known = first == 1.0f || first == 3.0f || first == 5.0f || first == 7.0f || first == 9.0f;
                        if (!known || samples[63] != first) wrong.fetch_add(1);
                    }
                    t += 64;
                    blocksRun.fetch_add(1);
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });

    for (int step = 0; step < 600; ++step) {
        LinkDescription second = graph.link(b, 0, listener, 0);
        LinkDescription other = graph.link(b, 0, listener, 1);
        LinkDescription twice = graph.link(c, 0, listener, 1);
        if (step % 50 == 0) ASSERT_TRUE(listener.rebuildChannels(sampleCounts(2, 1)));
        std::this_thread::sleep_for(std::chrono::microseconds(step % 3 == 0 ? 200 : 20));
        graph.unlink(second);
        graph.unlink(twice);
        graph.unlink(other);
    }
    // Waiting for 20 more blocks makes sure blocks also run, and are checked, after the last
    // unlink has left only a linked.
    const long target = blocksRun.load() + 20;
    while (blocksRun.load() < target) std::this_thread::yield();
    done.store(true);
    processing.join();
    EXPECT_GT(blocksRun.load(), 20);
    EXPECT_EQ(wrong.load(), 0);
    // The watch counts allocations and lock calls made inside blocks; both must stay zero through
    // every link change and channel rebuild.
    EXPECT_EQ(watch.allocations(), 0u);
    EXPECT_EQ(watch.lockCalls(), 0u);
}

}  // namespace
}  // namespace sarnox
