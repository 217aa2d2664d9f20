// Tests of the engine lock between a processing thread and an editing thread.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"

namespace sarnox {
namespace {

TEST(EngineLockThreadTest, BlockIsSkippedWhileAnotherThreadEdits) {
    EngineLock& lock = EngineLock::instance();
    std::uint64_t skippedBefore = lock.skippedBlocks();
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    std::thread editor([&] {
        EngineLockGuard guard;
        held = true;
        while (!release) std::this_thread::yield();
    });
    while (!held) std::this_thread::yield();
    {
        BlockLockGuard block;
        // A block guard does not wait for a lock held by another thread and comes back without it;
        // the skip is counted only by this explicit call, which is why the count below rises by
        // exactly one.
        EXPECT_FALSE(block.ownsLock());
        if (!block.ownsLock()) lock.countSkippedBlock();
    }
    release = true;
    editor.join();
    BlockLockGuard block;
    EXPECT_TRUE(block.ownsLock());
    EXPECT_TRUE(EngineLock::isProcessingBlock());
    EXPECT_EQ(lock.skippedBlocks(), skippedBefore + 1);
}

TEST(EngineLockThreadTest, EditsNestOnTheGuiSide) {
    EngineLockGuard outer;
    {
        // Taking the engine lock again on the thread that already holds it nests instead of
        // blocking, and ending the inner guard leaves the outer one still holding the lock.
        EngineLockGuard inner;
        EXPECT_TRUE(EngineLock::instance().isHeldByCurrentThread());
    }
    EXPECT_TRUE(EngineLock::instance().isHeldByCurrentThread());
}

}  // namespace
}  // namespace sarnox
