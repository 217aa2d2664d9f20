// Tests of the single-producer single-consumer ring.
#include <gtest/gtest.h>

#include "engine/SpscRing.h"

namespace sarnox {
namespace {

TEST(SpscRingTest, KeepsOrderAcrossWrapAround) {
    // Ten rounds of two pushes and two pops carry both ends far past capacity 4, so the indices
    // wrap several times while order stays first in, first out.
    SpscRing<int, 4> ring;
    int value = 0;
    for (int round = 0; round < 10; ++round) {
        EXPECT_TRUE(ring.push(round * 2));
        EXPECT_TRUE(ring.push(round * 2 + 1));
        EXPECT_EQ(ring.size(), 2u);
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, round * 2);
        ASSERT_TRUE(ring.pop(value));
        EXPECT_EQ(value, round * 2 + 1);
    }
    EXPECT_FALSE(ring.pop(value));
    EXPECT_TRUE(ring.empty());
}

TEST(SpscRingTest, FullRingDropsAndCounts) {
    SpscRing<int, 4> ring;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(ring.push(i));
    // A full ring refuses the push instead of overwriting, and each refusal adds one to
    // droppedCount, so two refusals give 2.
    EXPECT_FALSE(ring.push(99));
    EXPECT_FALSE(ring.push(100));
    EXPECT_EQ(ring.droppedCount(), 2u);
    EXPECT_FALSE(ring.takeResyncRequest());  // not asked for under drop-and-count
    std::vector<int> seen;
    // drain hands each stored element to the callback oldest first and returns how many it passed.
    EXPECT_EQ(ring.drain([&](int v) { seen.push_back(v); }), 4u);
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));
    // takeDroppedCount returns the count and zeroes it, as the next check shows.
    EXPECT_EQ(ring.takeDroppedCount(), 2u);
    EXPECT_EQ(ring.droppedCount(), 0u);
}

TEST(SpscRingTest, ResyncPolicyRaisesTheFlagOnceOnOverflow) {
    SpscRing<int, 2, RingOverflow::Resync> ring;
    EXPECT_TRUE(ring.push(1));
    EXPECT_TRUE(ring.push(2));
    EXPECT_FALSE(ring.takeResyncRequest());
    // With capacity 2, the third push fails, and under Resync that sets a flag that
    // takeResyncRequest reports once and then clears.
    EXPECT_FALSE(ring.push(3));
    EXPECT_TRUE(ring.takeResyncRequest());
    EXPECT_FALSE(ring.takeResyncRequest());
    // clear empties the ring, so a push succeeds again.
    ring.clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_TRUE(ring.push(4));
}

}  // namespace
}  // namespace sarnox
