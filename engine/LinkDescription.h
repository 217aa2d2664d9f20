// One link between two module channels, as a group records it.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace sarnox {

/// A link from a producer's output channel to a listener's input channel,
/// named by the modules' unique ids and the channel ids on each side.
struct LinkDescription {
    std::string producerId;
    std::uint16_t producerChannel = 0;
    std::string listenerId;
    std::uint16_t listenerChannel = 0;

    LinkDescription() = default;
    LinkDescription(std::string producer, std::uint16_t producerChannelId, std::string listener,
                    std::uint16_t listenerChannelId)
        : producerId(std::move(producer)),
          producerChannel(producerChannelId),
          listenerId(std::move(listener)),
          listenerChannel(listenerChannelId) {}

    /// True when all four fields are equal. Any thread; lock-free.
    bool equals(const LinkDescription& other) const {
        return producerChannel == other.producerChannel && listenerChannel == other.listenerChannel &&
               producerId == other.producerId && listenerId == other.listenerId;
    }
    bool operator==(const LinkDescription& other) const { return equals(other); }
    bool operator!=(const LinkDescription& other) const { return !equals(other); }

    /// Member-wise copy of another record.
    void copy(const LinkDescription& other) { *this = other; }
};

}  // namespace sarnox
