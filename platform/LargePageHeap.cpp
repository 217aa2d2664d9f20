// LargePageHeap: grows the heap once at start-up and marks that range for large pages.
//
// Implementation notes: glibc's allocator grows its main heap with sbrk. With
// a top pad of reserveBytes the first growth after this call takes the whole
// reservation; a block just larger than the free top forces that growth now,
// and freeing it leaves one free top chunk spanning the new range, which the
// raised trim threshold keeps mapped. madvise(MADV_HUGEPAGE) then marks the
// 2 MiB-aligned part of that range. Where the kernel's transparent large pages
// are off the call fails and the heap simply stays in small pages.
#include "platform/LargePageHeap.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace sarnox {
namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool underSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool underSanitizer = true;
#else
constexpr bool underSanitizer = false;
#endif
#else
constexpr bool underSanitizer = false;
#endif

constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;

}  // namespace

LargePageHeapReport reserveLargePageHeap(std::size_t reserveBytes) {
    LargePageHeapReport report;
    if (underSanitizer || reserveBytes == 0) return report;
    // Grow in one step and keep what was grown.
    if (mallopt(M_TOP_PAD, static_cast<int>(reserveBytes)) == 0) return report;
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * reserveBytes));

    // A block just larger than the free top (and below the size that gets a
    // mapping of its own) makes the heap grow now.
    const std::size_t freeTop = mallinfo2().keepcost;
    const char* before = static_cast<const char*>(sbrk(0));
    void* grow = std::malloc(freeTop + 64);
    const char* after = static_cast<const char*>(sbrk(0));
    if (!grow) return report;
    const auto start = reinterpret_cast<std::uintptr_t>(grow);
    std::free(grow);
    if (after <= before || start >= reinterpret_cast<std::uintptr_t>(after)) return report;
    report.reservedBytes = static_cast<std::size_t>(after - before);

    const std::uintptr_t first = (start + kLargePage - 1) / kLargePage * kLargePage;
    const std::uintptr_t last = reinterpret_cast<std::uintptr_t>(after) / kLargePage * kLargePage;
    if (last > first &&
        madvise(reinterpret_cast<void*>(first), static_cast<std::size_t>(last - first), MADV_HUGEPAGE) == 0)
        report.largePageBytes = static_cast<std::size_t>(last - first);
    return report;
}

}  // namespace sarnox
