// A window manager (jwm) on the GUI test program's own display, for as long as a test needs one.
#pragma once

#include <sys/types.h>

namespace sarnox::test {

/// Starts jwm on the display the program runs on (DISPLAY) and waits until
/// it manages windows; stops it when destroyed. Windows it managed go back to
/// the bare display. The toolkit remembers the borders it was told of for the
/// rest of the program, per kind of frame: a test that needs a manager shows
/// under it only frames of kinds no test without one measures.
class TestWindowManager {
public:
    TestWindowManager();
    ~TestWindowManager();
    TestWindowManager(const TestWindowManager&) = delete;
    TestWindowManager& operator=(const TestWindowManager&) = delete;

    /// True once the manager has named itself on the display.
    bool running() const { return running_; }

private:
    pid_t pid_ = 0;
    bool running_ = false;
};

}  // namespace sarnox::test
