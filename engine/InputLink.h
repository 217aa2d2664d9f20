// A listener's record of one link into it.
#pragma once

#include <cstdint>

#include "engine/LinkDescription.h"

namespace sarnox {

class Gizmol;

/// One incoming link as the listening module keeps it: the producer, a copy of
/// the link's description, and the channel ids at both ends.
///
/// The record holds channel ids, not pointers into either module's channel
/// list, so rebuilding a module's channels (a group changing its channel
/// counts) leaves no dangling pointer behind: the pull looks the channels up
/// by id (a position in the list) and passes over an id the module no longer
/// has.
struct InputLink {
    /// The module that produces the data (not owned).
    Gizmol* producer = nullptr;
    LinkDescription description;
    /// The listener's input channel id (the description's listener channel).
    std::uint16_t listenerChannelId = 0;
    /// The producer's output channel id (the description's producer channel).
    std::uint16_t producerChannelId = 0;

    InputLink() = default;
    InputLink(Gizmol* producerModule, const LinkDescription& link)
        : producer(producerModule),
          description(link),
          listenerChannelId(link.listenerChannel),
          producerChannelId(link.producerChannel) {}
};

}  // namespace sarnox
