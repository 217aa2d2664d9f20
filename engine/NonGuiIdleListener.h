// The interface of everything called from the main window's refresh timer.
#pragma once

namespace sarnox {

/// Called at every refresh-timer broadcast (plug-in modules with an open editor).
class NonGuiIdleListener {
public:
    virtual ~NonGuiIdleListener() = default;

    /// One refresh-timer tick. GUI thread; takes no lock.
    virtual void idle() = 0;
};

}  // namespace sarnox
