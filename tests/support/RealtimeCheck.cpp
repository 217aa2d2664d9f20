// The allocation and lock hooks behind RealtimeWatch.
//
// Implementation notes. The counting hook runs inside the allocator, on any
// thread: it must not allocate, lock or call into gtest. It reads two
// thread-locals (the engine lock's "in block" flag and this file's allowance
// depth) and bumps atomics. In sanitizer builds the sanitizer runtime calls it
// from its malloc; otherwise the replaced operator new calls it and forwards
// to malloc (operator delete to free), so allocator pairs stay consistent.
#include "support/RealtimeCheck.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

#include "engine/EngineLock.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Set only when the compiler reports an address or thread sanitizer build. Such builds take the
// sanitizer hook path instead of replacing operator new.
#define GIZMOL_SANITIZER_HOOKS 1
#else
#define GIZMOL_SANITIZER_HOOKS 0
#endif

namespace sarnox::test {

namespace {

// Nothing is counted unless a RealtimeWatch has switched this on.
std::atomic<bool> watching{false};
std::atomic<std::size_t> allocationCount{0};
// Size of the first counted allocation, kept for the destructor's failure message.
std::atomic<std::size_t> firstBytes{0};
std::atomic<std::size_t> lockCount{0};
// Per thread, so an AllowRealtimeViolations scope on one thread never excuses another. Being a
// depth, it lets nested scopes stack.
thread_local int allowanceDepth = 0;

// A violation needs all three at once: a live watch, no open allowance on this thread, and this
// thread inside a block.
bool violating() {
    return watching.load(std::memory_order_relaxed) && allowanceDepth == 0 && EngineLock::isProcessingBlock();
}

void noteAllocation(std::size_t bytes) {
    if (!violating()) return;
    // fetch_add answers the count before the increment, so only the call that moves it from 0 to 1
    // stores its size.
    if (allocationCount.fetch_add(1, std::memory_order_relaxed) == 0) firstBytes.store(bytes, std::memory_order_relaxed);
}

void noteLockInBlock() {
    if (!violating()) return;
    lockCount.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

}  // namespace sarnox::test

#if GIZMOL_SANITIZER_HOOKS

// Declared by hand and resolved from the sanitizer runtime, which then calls the hooks from its
// own malloc and free.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {
void sanitizerMallocHook(const volatile void*, std::size_t bytes) { sarnox::test::noteAllocation(bytes); }
// Frees are not counted, so this hook does nothing.
void sanitizerFreeHook(const volatile void*) {}

struct HookInstaller {
    HookInstaller() { __sanitizer_install_malloc_and_free_hooks(sanitizerMallocHook, sanitizerFreeHook); }
};
// A namespace-scope object, so the hooks are installed during static initialization, before any
// test runs.
const HookInstaller installer;
}  // namespace

#else

// Replacements of the global allocation functions: count, then forward to malloc.
namespace {
// The allocation is counted before malloc, so it counts even when malloc then fails. A size of 0
// becomes 1 so that a null from malloc(0) is not taken for failure and thrown as bad_alloc.
void* allocateOrThrow(std::size_t bytes) {
    sarnox::test::noteAllocation(bytes);
    if (bytes == 0) bytes = 1;
    if (void* block = std::malloc(bytes)) return block;
    throw std::bad_alloc();
}
void* allocateAlignedOrThrow(std::size_t bytes, std::align_val_t alignment) {
    sarnox::test::noteAllocation(bytes);
    std::size_t align = static_cast<std::size_t>(alignment);
    // posix_memalign rejects alignments below sizeof(void*), so smaller requests are raised to it.
    if (align < sizeof(void*)) align = sizeof(void*);
    void* block = nullptr;
    if (posix_memalign(&block, align, bytes == 0 ? 1 : bytes) != 0) throw std::bad_alloc();
    return block;
}
}  // namespace

void* operator new(std::size_t bytes) { return allocateOrThrow(bytes); }
void* operator new[](std::size_t bytes) { return allocateOrThrow(bytes); }
// The nothrow forms count the same way but answer null on failure instead of throwing.
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    sarnox::test::noteAllocation(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept {
    sarnox::test::noteAllocation(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new(std::size_t bytes, std::align_val_t alignment) { return allocateAlignedOrThrow(bytes, alignment); }
void* operator new[](std::size_t bytes, std::align_val_t alignment) { return allocateAlignedOrThrow(bytes, alignment); }
// Every operator new here gets its memory from malloc or posix_memalign, and both are released
// with free, whatever size or alignment is passed.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::align_val_t) noexcept { std::free(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { std::free(block); }

#endif

namespace sarnox::test {

// The counts are reset and the lock hook installed before watching is switched on, so counting
// starts from zero.
RealtimeWatch::RealtimeWatch() {
    reset();
    EngineLock::setLockInBlockHookForTests(noteLockInBlock);
    watching.store(true, std::memory_order_relaxed);
}

// Watching is switched off first, so nothing done while the failures are reported is counted.
RealtimeWatch::~RealtimeWatch() {
    watching.store(false, std::memory_order_relaxed);
    EngineLock::setLockInBlockHookForTests(nullptr);
    EXPECT_EQ(allocations(), 0u) << "the processing thread allocated during a block (first: "
                                 << firstAllocationBytes() << " bytes)";
    EXPECT_EQ(lockCalls(), 0u) << "the processing thread took the engine lock during a block";
}

std::size_t RealtimeWatch::allocations() const { return allocationCount.load(std::memory_order_relaxed); }
std::size_t RealtimeWatch::firstAllocationBytes() const { return firstBytes.load(std::memory_order_relaxed); }
std::size_t RealtimeWatch::lockCalls() const { return lockCount.load(std::memory_order_relaxed); }

void RealtimeWatch::reset() {
    allocationCount.store(0, std::memory_order_relaxed);
    firstBytes.store(0, std::memory_order_relaxed);
    lockCount.store(0, std::memory_order_relaxed);
}

// Both build paths install an allocation counter, so this is always true.
bool RealtimeWatch::seesAllocations() { return true; }

AllowRealtimeViolations::AllowRealtimeViolations() { ++allowanceDepth; }
AllowRealtimeViolations::~AllowRealtimeViolations() { --allowanceDepth; }

}  // namespace sarnox::test
