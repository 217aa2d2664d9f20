// Test-only checks that the processing thread neither allocates nor takes a lock during a block.
#pragma once

#include <cstddef>

namespace sarnox::test {

/// Watches every thread that runs a block (EngineLock::isProcessingBlock())
/// while it lives: each heap allocation made there, and each EngineLock::lock()
/// entered there, counts as a violation unless an AllowRealtimeViolations
/// scope is open on that thread. The destructor fails the test when any
/// violation was counted.
///
/// Allocations are seen through the sanitizers' allocation hook in sanitizer
/// builds (so their own new/delete checks stay on) and through a replacement
/// of the global operator new otherwise; both forward to the real allocator.
/// One watch at a time.
class RealtimeWatch {
public:
    RealtimeWatch();
    ~RealtimeWatch();
    RealtimeWatch(const RealtimeWatch&) = delete;
    RealtimeWatch& operator=(const RealtimeWatch&) = delete;

    /// Allocations made inside blocks so far.
    std::size_t allocations() const;
    /// Size in bytes of the first allocation counted (0 when none).
    std::size_t firstAllocationBytes() const;
    /// EngineLock::lock() calls made inside blocks so far.
    std::size_t lockCalls() const;
    /// Forgets what was counted so far (after a deliberate violation).
    void reset();
    /// True when nothing was counted.
    bool clean() const { return allocations() == 0 && lockCalls() == 0; }
    /// Whether allocations can be seen in this build at all.
    static bool seesAllocations();
};

/// Documented set-up that may allocate or lock inside a block (growing a MIDI
/// list the first time, for example): open for a scope on the current thread.
class AllowRealtimeViolations {
public:
    AllowRealtimeViolations();
    ~AllowRealtimeViolations();
    AllowRealtimeViolations(const AllowRealtimeViolations&) = delete;
    AllowRealtimeViolations& operator=(const AllowRealtimeViolations&) = delete;
};

}  // namespace sarnox::test
