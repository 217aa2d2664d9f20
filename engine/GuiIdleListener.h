// The interface of everything called when the GUI thread's event loop goes idle.
#pragma once

namespace sarnox {

/// Called at every GUI idle broadcast; throttles itself.
class GuiIdleListener {
public:
    virtual ~GuiIdleListener() = default;

    /// The event loop is idle. GUI thread; takes no lock.
    virtual void onGuiIdle() = 0;
};

}  // namespace sarnox
