// The processing clock's listener list and its broadcasts.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/BroadcastList.h"
#include "engine/ClockListener.h"

namespace sarnox {

/// The list of clock listeners and the three broadcasts over it. The device
/// manager is the one clock of the program.
///
/// The list is changed and walked only under the engine lock: the processing
/// thread walks it inside its block (which holds the lock), every other thread
/// takes the lock to change it.
class Clock {
public:
    Clock() = default;
    virtual ~Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    /// Appends a listener; null is ignored, a listener added twice is called twice.
    /// GUI thread; takes the engine lock.
    void addListener(ClockListener* listener);

    /// addListener for a caller that holds the engine lock (a tick on the
    /// processing thread, or a GUI edit already under the lock).
    /// GUI thread; caller holds the engine lock.
    void addListenerLocked(ClockListener* listener);

    /// Removes the first entry equal to the listener; false for null or when none matches.
    /// GUI thread; takes the engine lock.
    bool removeListener(ClockListener* listener);

    /// removeListener for a caller that holds the engine lock; a listener may remove
    /// itself from inside its own tick this way.
    /// GUI thread; caller holds the engine lock.
    bool removeListenerLocked(ClockListener* listener);

    /// Calls ClockListener::tick on every listener in order, dropping empty entries.
    /// Processing thread only; does not allocate.
    void tick(std::int64_t timeSamples);

    /// Calls ClockListener::start on every listener. GUI thread; caller holds the engine lock.
    void start(std::int64_t timeSamples);

    /// Calls ClockListener::stop on every listener. GUI thread; caller holds the engine lock.
    void stop(std::int64_t timeSamples);

    /// Number of entries in the list (empty ones not yet dropped included).
    /// GUI thread; caller holds the engine lock.
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    BroadcastList<ClockListener> listeners_;
};

}  // namespace sarnox
