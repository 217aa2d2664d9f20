// BlockThread, a processing thread for stress tests: runs blocks under the engine lock until stopped.
#include "support/BlockThread.h"

#include <chrono>
#include <utility>

#include "engine/EngineLock.h"

namespace sarnox::test {

BlockThread::BlockThread(int blockSize, std::function<void(std::int64_t)> block)
    : blockSize_(blockSize), block_(std::move(block)) {
    // The thread starts in the constructor body, after all members are initialised, so run() never
    // sees an unset block_ or flag.
    thread_ = std::thread([this] { run(); });
}

BlockThread::~BlockThread() { stop(); }

void BlockThread::stop() {
    done_.store(true);
    // The joinable check turns a second stop, such as the destructor after an explicit stop, into
    // a no-op.
    if (thread_.joinable()) thread_.join();
}

void BlockThread::waitForBlocks(long n) const {
    // The target is counted from the current total: with 10 blocks done, n = 3 waits for 13.
    const long target = blocks() + n;
    while (blocks() < target) std::this_thread::yield();
}

void BlockThread::run() {
    std::int64_t timeSamples = 0;
    while (!done_.load()) {
        {
            BlockLockGuard lock;
            // A round that fails to get the lock skips the block without advancing the time, so
            // timeSamples grows only for blocks that ran.
            if (lock.ownsLock()) {
                block_(timeSamples);
                timeSamples += blockSize_;
                blocks_.fetch_add(1);
            } else {
                EngineLock::instance().countSkippedBlock();
            }
        }
        // The sleep runs after the guard's scope ends, so the lock is free during the gap.
        std::this_thread::sleep_for(std::chrono::microseconds(20));
    }
}

}  // namespace sarnox::test
