// The broadcaster that calls every NonGuiIdleListener from the main window's refresh timer.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/NonGuiIdleListener.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Calls every registered NonGuiIdleListener from the main window's refresh timer.
///
/// The broadcast walks the live list by position and reads its length again
/// after every call: a listener added during a broadcast is called in the same
/// round, and when a listener removes itself (or an earlier one) the entry that
/// moves into its place misses this round. The list is changed under the engine
/// lock; the broadcast runs on the GUI thread.
class NonGuiIdleGenerator : public Singleton<NonGuiIdleGenerator> {
public:
    /// Appends a listener; null is ignored, duplicates are kept (a listener
    /// added twice is called twice). GUI thread; takes the engine lock.
    void addListener(NonGuiIdleListener* listener);

    /// Removes the first entry equal to the listener; false for null or when
    /// it is not registered. GUI thread; takes the engine lock.
    bool removeListener(NonGuiIdleListener* listener);

    /// Calls NonGuiIdleListener::idle on every listener in list order. GUI thread; takes no lock.
    void idle();

    /// Number of entries. GUI thread; takes no lock.
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    friend class Singleton<NonGuiIdleGenerator>;
    NonGuiIdleGenerator() = default;

    std::vector<NonGuiIdleListener*> listeners_;
};

}  // namespace sarnox
