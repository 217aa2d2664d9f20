// A window manager (jwm) on the GUI test program's own display, for as long as a test needs one.
#include "support/TestWindowManager.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "support/ChildProcess.h"

extern char** environ;

namespace sarnox::test {

namespace {

/// True when a window manager has named itself on the root window.
bool managerAnnounced(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

TestWindowManager::TestWindowManager() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    // A manager that ran before leaves its name behind
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(display, False);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "jwm";
    char* argv[] = {program, nullptr};
    if (posix_spawnp(&pid_, program, &actions, nullptr, argv, environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pid_ > 0 && !running_ && std::chrono::steady_clock::now() < deadline) {
        running_ = managerAnnounced(display);
        if (running_) break;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) pid_ = 0;  // it gave up (another manager runs)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    XCloseDisplay(display);
}

TestWindowManager::~TestWindowManager() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitForChild(pid_, 30);
}

}  // namespace sarnox::test
