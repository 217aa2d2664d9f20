// Free memory as the kernel estimates it.
#include "platform/AvailableMemory.h"

#include <unistd.h>

#include <fstream>
#include <limits>
#include <sstream>

namespace sarnox {

// Scans line by line for the first line that starts exactly with the label. That line alone
// decides the result, well-formed or not, and later lines are never read.
std::optional<std::uint64_t> parseMemAvailable(const std::string& meminfo) {
    static const std::string label = "MemAvailable:";
    std::size_t start = 0;
    while (start < meminfo.size()) {
        std::size_t end = meminfo.find('\n', start);
        if (end == std::string::npos) end = meminfo.size();
        if (meminfo.compare(start, label.size(), label) == 0) {
            std::size_t at = start + label.size();
            while (at < end && (meminfo[at] == ' ' || meminfo[at] == '\t')) ++at;
            std::uint64_t kilobytes = 0;
            std::size_t digits = 0;
            for (; at < end && meminfo[at] >= '0' && meminfo[at] <= '9'; ++at, ++digits) {
                const std::uint64_t digit = static_cast<std::uint64_t>(meminfo[at] - '0');
                // Rejects the digit when kilobytes*10+digit would exceed max/1024. This keeps the
                // final multiply by 1024 from wrapping.
                if (kilobytes > (std::numeric_limits<std::uint64_t>::max() / 1024 - digit) / 10) return std::nullopt;
                kilobytes = kilobytes * 10 + digit;
            }
            if (digits == 0) return std::nullopt;
            std::string unit = meminfo.substr(at, end - at);
            while (!unit.empty() && (unit.front() == ' ' || unit.front() == '\t')) unit.erase(0, 1);
            while (!unit.empty() && (unit.back() == ' ' || unit.back() == '\t' || unit.back() == '\r')) unit.pop_back();
            // Only the kilobyte unit is accepted, after trimming blanks and a trailing carriage
            // return. For example, "MemAvailable:   8000 kB" gives 8000*1024 = 8192000 bytes.
            if (unit != "kB") return std::nullopt;
            return kilobytes * 1024;
        }
        // When the last line has no newline, end equals the size and start steps past it, ending
        // the loop.
        start = end + 1;
    }
    return std::nullopt;
}

std::uint64_t availableMemoryBytes() {
    std::ifstream file("/proc/meminfo");
    if (file) {
        std::ostringstream text;
        text << file.rdbuf();
        if (auto bytes = parseMemAvailable(text.str())) return *bytes;
    }
    // Used when the file cannot be read or holds no usable MemAvailable line. It counts free
    // physical pages only, without reclaimable caches, and gives 0 when sysconf has no answer.
    const long pages = ::sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
}

}  // namespace sarnox
