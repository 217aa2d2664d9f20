// The broadcaster that calls every GuiIdleListener every time the GUI thread's event loop goes idle.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/GuiIdleListener.h"
#include "engine/Singleton.h"

namespace sarnox {

/// Calls every registered GuiIdleListener every time the GUI thread's event loop goes idle.
///
/// The broadcast walks the live list by position and reads its length again
/// after every call: a listener added during a broadcast is called in the same
/// round, and when a listener removes itself (or an earlier one) the entry that
/// moves into its place misses this round. The list is changed under the engine
/// lock; the broadcast runs on the GUI thread.
class GuiIdleGenerator : public Singleton<GuiIdleGenerator> {
public:
    /// Appends a listener; null is ignored, duplicates are kept (a listener
    /// added twice is called twice). GUI thread; takes the engine lock.
    void addListener(GuiIdleListener* listener);

    /// Removes the first entry equal to the listener; false for null or when
    /// it is not registered. GUI thread; takes the engine lock.
    bool removeListener(GuiIdleListener* listener);

    /// Calls GuiIdleListener::onGuiIdle on every listener in list order. GUI thread; takes no lock.
    void idle();

    /// Number of entries. GUI thread; takes no lock.
    std::size_t listenerCount() const { return listeners_.size(); }

private:
    friend class Singleton<GuiIdleGenerator>;
    GuiIdleGenerator() = default;

    std::vector<GuiIdleListener*> listeners_;
};

}  // namespace sarnox
