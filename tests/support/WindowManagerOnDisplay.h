// A window manager (jwm) started on the display a GUI test program runs on.
#pragma once

#include <sys/types.h>

#include <string>

#include "support/TempDir.h"

namespace sarnox::test {

/// Runs jwm on the program's own display (DISPLAY), so that its windows are
/// managed as on a desktop: focus moves between frames and dialogs (it
/// follows the mouse, as in jwm's usual set-up), frames are activated,
/// maximised and placed by the manager. Meant for suites that own their
/// display (each runs through own-display.sh); the manager ends with this
/// object and leaves the windows where they are.
class WindowManagerOnDisplay {
public:
    WindowManagerOnDisplay() = default;
    WindowManagerOnDisplay(const WindowManagerOnDisplay&) = delete;
    WindowManagerOnDisplay& operator=(const WindowManagerOnDisplay&) = delete;
    ~WindowManagerOnDisplay();

    /// Starts jwm with a configuration of its own (no panel, no programs of
    /// its own) and waits (generously) until it has taken the display. False,
    /// with the reason in `why`, when jwm is not installed, another manager
    /// runs there or it did not come up. The toolkit remembers the borders a
    /// manager told it of for the rest of the program, per kind of frame: a
    /// test that needs a manager shows under it only frames of kinds that no
    /// test without one measures.
    bool start(std::string& why);

private:
    TempDir dir_;
    pid_t manager_ = 0;
};

}  // namespace sarnox::test
