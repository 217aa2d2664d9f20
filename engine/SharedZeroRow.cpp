// The shared read-only rows of zeros, one per length, kept while anyone holds them.
#include "engine/SharedZeroRow.h"

#include <sys/mman.h>
#include <unistd.h>

#include <map>
#include <mutex>

namespace sarnox {

namespace {

std::mutex& rowsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Rows by length; an entry whose row is gone is replaced by the next acquire.
std::map<std::size_t, std::weak_ptr<const SharedZeroRow>>& rowsByLength() {
    static std::map<std::size_t, std::weak_ptr<const SharedZeroRow>> rows;
    return rows;
}

}  // namespace

std::shared_ptr<const SharedZeroRow> SharedZeroRow::acquire(std::size_t floats) {
    if (floats == 0) floats = 1;
    std::lock_guard<std::mutex> guard(rowsMutex());
    std::weak_ptr<const SharedZeroRow>& entry = rowsByLength()[floats];
    if (std::shared_ptr<const SharedZeroRow> held = entry.lock()) return held;

    const long page = ::sysconf(_SC_PAGESIZE);
    const std::size_t pageBytes = page > 0 ? static_cast<std::size_t>(page) : 4096u;
    if (floats > (static_cast<std::size_t>(-1) - pageBytes) / sizeof(float)) return nullptr;
    const std::size_t bytes = (floats * sizeof(float) + pageBytes - 1) / pageBytes * pageBytes;
    // Anonymous pages come zeroed; read-only from the start.
    void* pages = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) return nullptr;
    std::shared_ptr<const SharedZeroRow> made(new SharedZeroRow(static_cast<float*>(pages), floats, bytes));
    entry = made;
    return made;
}

SharedZeroRow::~SharedZeroRow() { ::munmap(row_, bytes_); }

bool SharedZeroRow::isHeld(std::size_t floats) {
    std::lock_guard<std::mutex> guard(rowsMutex());
    auto found = rowsByLength().find(floats);
    return found != rowsByLength().end() && !found->second.expired();
}

}  // namespace sarnox
