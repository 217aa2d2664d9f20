// BlockThread, a processing thread for stress tests: runs blocks under the engine lock until stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace sarnox::test {

/// Runs blocks on its own thread until stopped, as a device callback would:
/// each round tries the engine lock (BlockLockGuard); holding it, it calls
/// block(timeSamples) and advances the time by the block size, else it counts
/// a skipped block. A short gap between rounds, as between audio callbacks,
/// lets the editing thread in.
class BlockThread {
public:
    /// Starts the thread; block is called on it for every block that runs.
    BlockThread(int blockSize, std::function<void(std::int64_t timeSamples)> block);
    /// Stops the thread.
    ~BlockThread();
    BlockThread(const BlockThread&) = delete;
    BlockThread& operator=(const BlockThread&) = delete;

    /// Ends the thread after the round under way. Safe to call twice.
    void stop();

    /// Blocks run so far.
    long blocks() const { return blocks_.load(); }

    /// Spins (yielding) until the thread has run n more blocks.
    void waitForBlocks(long n) const;

private:
    void run();

    const int blockSize_;
    const std::function<void(std::int64_t)> block_;
    std::atomic<bool> done_{false};
    std::atomic<long> blocks_{0};
    std::thread thread_;
};

}  // namespace sarnox::test
