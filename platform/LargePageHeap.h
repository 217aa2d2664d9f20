// Start-up reservation of the heap in large pages, so that loading a layout takes few page faults.
#pragma once

#include <cstddef>

namespace sarnox {

/// What reserveLargePageHeap did.
struct LargePageHeapReport {
    std::size_t reservedBytes = 0;  ///< bytes the heap grew by in one step (0 when it did not)
    std::size_t largePageBytes = 0; ///< bytes of that marked for large pages (0 when the kernel refused)
};

/// Grows the heap in one step by about reserveBytes and asks the kernel to
/// back it with large (2 MiB) pages where it may, and keeps the heap from
/// handing its free top back to the system below twice that size. Loading a
/// layout makes many thousands of small blocks (modules, channel rows, MIDI
/// lists, parsed XML); in 4 KiB pages each first touch of a page is a fault of
/// its own, in large pages one fault maps 512 of them. The memory is only
/// address space until it is touched. Does nothing under a sanitizer (it keeps
/// a heap of its own) or when reserveBytes is 0. Call once, first thing in
/// main, before other threads start. Main thread only; takes no lock.
LargePageHeapReport reserveLargePageHeap(std::size_t reserveBytes);

/// The reservation the program's entry points ask for (32 MiB).
constexpr std::size_t kStartupHeapReserveBytes = std::size_t{32} << 20;

}  // namespace sarnox
