// IdleBroadcaster, the listener list and broadcast shared by the GUI idle and the refresh-timer generators.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/EngineLock.h"

namespace sarnox {

/// Calls `(listener->*Call)()` on every registered listener at each broadcast.
///
/// The broadcast walks the live list by position and reads its length again
/// after every call: a listener added during a broadcast is called in the same
/// round, and when a listener removes itself (or an earlier one) the entry that
/// moves into its place misses this round. The list is changed under the engine
/// lock; the broadcast runs on the GUI thread.
template <typename Listener, void (Listener::*Call)()>
class IdleBroadcaster {
public:
    /// Appends a listener; null is ignored, duplicates are kept (a listener
    /// added twice is called twice). GUI thread; takes the engine lock.
    void addListener(Listener* listener) {
        if (!listener) return;
        EngineLockGuard guard;
        listeners_.push_back(listener);
    }

    /// Removes the first entry equal to the listener; false for null or when
    /// it is not registered. GUI thread; takes the engine lock.
    bool removeListener(Listener* listener) {
        if (!listener) return false;
        EngineLockGuard guard;
        auto found = std::find(listeners_.begin(), listeners_.end(), listener);
        if (found == listeners_.end()) return false;
        listeners_.erase(found);
        return true;
    }

    /// Calls every listener in list order. GUI thread; takes no lock.
    void idle() {
        // The length is read again after every call: listeners may add or remove
        // entries from inside their own call.
        for (std::size_t i = 0; i < listeners_.size(); ++i) (listeners_[i]->*Call)();
    }

    /// Number of entries. GUI thread; takes no lock.
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<Listener*> listeners_;
};

}  // namespace sarnox
