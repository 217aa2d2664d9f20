// Which sample inputs of a module have links, kept by the module's link hooks for its block to read.
#pragma once

#include <atomic>
#include <cstdint>

namespace sarnox {

/// One bit per sample input (channel ids 0 to 31), set by the first link into
/// the input and cleared by the last unlink. A block skips reading an input
/// whose bit is clear: an unlinked input holds zeros.
class LinkedInputs {
public:
    /// The first link into the channel. GUI thread; caller holds the engine lock.
    void linked(std::uint16_t channelId) {
        if (channelId < 32) bits_.fetch_or(1u << channelId, std::memory_order_relaxed);
    }
    /// The last link out of the channel went away. GUI thread; caller holds the engine lock.
    void unlinked(std::uint16_t channelId) {
        if (channelId < 32) bits_.fetch_and(~(1u << channelId), std::memory_order_relaxed);
    }
    /// Whether the channel has a link. Any thread; lock-free.
    bool has(std::uint16_t channelId) const {
        return channelId < 32 && (bits_.load(std::memory_order_relaxed) & (1u << channelId)) != 0;
    }

private:
    std::atomic<std::uint32_t> bits_{0};
};

}  // namespace sarnox
