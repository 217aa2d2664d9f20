// The memory the system can still give to programs, for the media pool's free-memory line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sarnox {

/// Bytes the system can hand out without swapping: the kernel's MemAvailable
/// estimate (free pages plus reclaimable caches) from /proc/meminfo; when the
/// kernel gives none, the free physical pages times the page size. Any thread.
std::uint64_t availableMemoryBytes();

/// The MemAvailable figure of a /proc/meminfo text in bytes (the kernel
/// writes kilobytes); empty when no well-formed such line is present. Any thread.
std::optional<std::uint64_t> parseMemAvailable(const std::string& meminfo);

}  // namespace sarnox
