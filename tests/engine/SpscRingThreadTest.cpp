// Tests of the single-producer single-consumer ring between two threads.
#include <cstdint>
#include <thread>

#include <gtest/gtest.h>

#include "engine/SpscRing.h"

namespace sarnox {
namespace {

// Several words per element, so a torn copy between the threads would show as a payload that does
// not match its sequence number.
struct Sample {
    std::uint64_t sequence;
    double payload[3];
};

TEST(SpscRingThreadTest, ConsumerSeesEveryValueCompleteAndInOrder) {
    SpscRing<Sample, 64> ring;
    // Far more items than the 64 slots, so the ring fills and empties many times during the run.
    const std::uint64_t count = 200000;
    std::thread producer([&] {
        for (std::uint64_t i = 0; i < count;) {
            Sample sample{i, {double(i), double(i) * 2, double(i) * 3}};
            if (ring.push(sample)) {
                ++i;
            } else {
                // Ring full: i is not advanced, so the same sample is retried and none is skipped.
                std::this_thread::yield();
            }
        }
    });
    std::uint64_t expected = 0;
    bool intact = true;
    while (expected < count) {
        Sample sample;
        if (!ring.pop(sample)) {
            std::this_thread::yield();
            continue;
        }
        // intact keeps any earlier failure rather than asserting per element, and payload[2], the
        // last field written, is checked against the sequence.
        intact = intact && sample.sequence == expected && sample.payload[2] == double(expected) * 3;
        ++expected;
    }
    producer.join();
    EXPECT_TRUE(intact);
    EXPECT_TRUE(ring.empty());
}

}  // namespace
}  // namespace sarnox
