// The one lock between the processing thread and every thread that edits what it walks.
#include "engine/EngineLock.h"

namespace sarnox {

namespace {
// Set only on the thread that runs a block, between tryLockForBlock and unlockAfterBlock, so
// lock() on any other thread never sees it.
thread_local bool processingBlock = false;
std::atomic<void (*)()> lockInBlockHook{nullptr};
}

EngineLock& EngineLock::instance() {
    static EngineLock lock;
    return lock;
}

void EngineLock::lock() {
    if (processingBlock) {
        // Runs the test hook before taking the mutex. The mutex is recursive, so the processing
        // thread that already holds it still gets through.
        if (void (*hook)() = lockInBlockHook.load(std::memory_order_relaxed)) hook();
    }
    mutex_.lock();
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // depth_ counts the nesting, so only the outermost unlock clears owner_.
    ++depth_;
}

void EngineLock::unlock() {
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
}

bool EngineLock::tryLockForBlock() {
    if (!mutex_.try_lock()) return false;
    owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++depth_;
    processingBlock = true;
    return true;
}

void EngineLock::unlockAfterBlock() {
    processingBlock = false;
    if (--depth_ == 0) owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
}

bool EngineLock::isHeldByCurrentThread() const {
    return owner_.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

bool EngineLock::isProcessingBlock() { return processingBlock; }

void EngineLock::setLockInBlockHookForTests(void (*hook)()) { lockInBlockHook.store(hook, std::memory_order_relaxed); }

}  // namespace sarnox
