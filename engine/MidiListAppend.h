// Appending MIDI events to a block's event list without allocating on the processing thread.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/EngineLock.h"
#include "engine/MidiEvent.h"

namespace sarnox {

namespace detail {
inline std::atomic<std::uint64_t> droppedMidiEventCount{0};
}

/// Appends the events of source to target. During a block the list keeps to
/// the capacity reserved for it (the module base reserves room for 512 events
/// per list): what does not fit is dropped and counted instead of growing the
/// list on the processing thread. Outside a block the list grows as needed.
/// Any thread; lock-free.
inline void appendMidiEvents(MidiEventList& target, const MidiEventList& source) {
    std::size_t count = source.size();
    if (EngineLock::isProcessingBlock()) {
        const std::size_t room = target.capacity() - target.size();
        if (count > room) {
            detail::droppedMidiEventCount.fetch_add(count - room, std::memory_order_relaxed);
            count = room;
        }
    }
    target.insert(target.end(), source.begin(), source.begin() + static_cast<std::ptrdiff_t>(count));
}

/// Appends one event, under the same rule as appendMidiEvents. Any thread; lock-free.
inline void pushMidiEvent(MidiEventList& target, const MidiEvent& event) {
    if (EngineLock::isProcessingBlock() && target.size() == target.capacity()) {
        detail::droppedMidiEventCount.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    target.push_back(event);
}

/// Events dropped so far because a list was full during a block (the status
/// bar or the log can show it). Any thread; lock-free.
inline std::uint64_t droppedMidiEvents() { return detail::droppedMidiEventCount.load(std::memory_order_relaxed); }

}  // namespace sarnox
