// The one lock between the processing thread and every thread that edits what it walks.
#pragma once

#include <atomic>
#include <cassert>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sarnox {

/// The engine lock.
///
/// The clock master's block routine try-locks it once per block and skips the
/// block (silence out) when another thread holds it; it never waits. Every
/// change made on another thread to what the processing thread walks (modules,
/// links, channel counts, listener lists of the clock, tempo sources and FFT
/// hops, parameter links, voices, string values) holds it.
///
/// Lock order: the engine lock is taken before any other lock of the program
/// (the streamer's queue, a file's mutex, the media pool's); nothing that holds
/// one of those may take the engine lock.
///
/// The GUI side may nest (a locked edit calling another locked edit on the same
/// thread); the processing side never does.
class EngineLock {
public:
    /// The program's engine lock. Any thread; lock-free after the first call.
    static EngineLock& instance();

    /// Takes the lock, waiting for the current block to end.
    /// GUI thread; takes the engine lock.
    void lock();

    /// Releases one level of lock(). GUI thread; caller holds the engine lock.
    void unlock();

    /// Tries the lock for one block. False when another thread holds it; the
    /// caller then skips the block and calls countSkippedBlock().
    /// Processing thread only; does not allocate.
    bool tryLockForBlock();

    /// Releases the lock taken by tryLockForBlock(). Processing thread only; does not allocate.
    void unlockAfterBlock();

    /// True when the calling thread holds the lock. Any thread; lock-free.
    bool isHeldByCurrentThread() const;

    /// True while the calling thread runs a block under tryLockForBlock().
    /// Any thread; lock-free.
    static bool isProcessingBlock();

    /// Counts one block skipped because the lock was held. Processing thread only; does not allocate.
    void countSkippedBlock() { skippedBlocks_.fetch_add(1, std::memory_order_relaxed); }

    /// Blocks skipped so far (the status bar can show it). Any thread; lock-free.
    std::uint64_t skippedBlocks() const { return skippedBlocks_.load(std::memory_order_relaxed); }

    /// TEST ONLY: a function lock() calls when it is entered on a thread that
    /// is running a block (a locked GUI-side mutator reached from the
    /// processing path); null removes it. The real-time checks of the tests
    /// count these. Any thread; lock-free.
    static void setLockInBlockHookForTests(void (*hook)());

private:
    std::recursive_mutex mutex_;
    std::atomic<std::thread::id> owner_{};
    int depth_ = 0;  // only touched by the owner
    std::atomic<std::uint64_t> skippedBlocks_{0};
};

/// Holds the engine lock for a scope. GUI thread; takes the engine lock.
class EngineLockGuard {
public:
    EngineLockGuard() : lock_(EngineLock::instance()) { lock_.lock(); }
    ~EngineLockGuard() { lock_.unlock(); }
    EngineLockGuard(const EngineLockGuard&) = delete;
    EngineLockGuard& operator=(const EngineLockGuard&) = delete;

private:
    EngineLock& lock_;
};

/// Tries the engine lock for one block and releases it at scope end when taken.
/// Processing thread only; does not allocate.
class BlockLockGuard {
public:
    BlockLockGuard() : lock_(EngineLock::instance()), owns_(lock_.tryLockForBlock()) {}
    ~BlockLockGuard() {
        if (owns_) lock_.unlockAfterBlock();
    }
    BlockLockGuard(const BlockLockGuard&) = delete;
    BlockLockGuard& operator=(const BlockLockGuard&) = delete;

    /// True when the block may run. Processing thread only; does not allocate.
    bool ownsLock() const { return owns_; }

private:
    EngineLock& lock_;
    bool owns_;
};

}  // namespace sarnox

/// States that the caller must hold the engine lock (a twin that assumes it).
#define GIZMOL_ASSERT_ENGINE_LOCKED() \
    assert(::sarnox::EngineLock::instance().isHeldByCurrentThread() && "caller must hold the engine lock")
