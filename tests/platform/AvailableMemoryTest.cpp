// The available-memory figure: the MemAvailable line of the kernel's memory report, not its free pages.
#include "platform/AvailableMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace sarnox {
namespace {

// The result is the MemAvailable figure in kB times 1024, e.g. 9120012 kB gives 9338892288 bytes;
// tabs and CR LF are accepted, while a missing number, another unit or none, a minus sign, a
// prefixed key or a value too large for 64 bits give nullopt.
TEST(AvailableMemoryTest, ReadsMemAvailableInBytesAndRefusesMalformedLines) {
    const std::string report =
        "MemTotal:       16314496 kB\n"
        "MemFree:          412340 kB\n"
        "MemAvailable:    9120012 kB\n"
        "Buffers:          301244 kB\n";
    EXPECT_EQ(parseMemAvailable(report), std::optional<std::uint64_t>(9120012ull * 1024));

    const std::vector<std::pair<std::string, std::optional<std::uint64_t>>> cases = {
        {"MemAvailable: 1 kB", 1024},
        {"MemAvailable:\t\t7 kB\r\n", 7 * 1024},
        {"MemFree: 5 kB\n", std::nullopt},
        {"", std::nullopt},
        {"MemAvailable: kB\n", std::nullopt},
        {"MemAvailable: 12 MB\n", std::nullopt},
        {"MemAvailable: 12\n", std::nullopt},
        {"MemAvailable: -3 kB\n", std::nullopt},
        {"XMemAvailable: 3 kB\n", std::nullopt},
        {"MemAvailable: 99999999999999999999 kB\n", std::nullopt},  // more than 64 bits of bytes
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseMemAvailable(text), expected) << text;
}

// On the running system the figure is positive and a whole number of kilobytes, since it is a kB
// count times 1024.
TEST(AvailableMemoryTest, TheSystemFigureIsTheKernelsEstimate) {
    const std::uint64_t bytes = availableMemoryBytes();
    EXPECT_GT(bytes, 0u);
    EXPECT_EQ(bytes % 1024, 0u) << "the kernel counts in kilobytes";
}

}  // namespace
}  // namespace sarnox
