// Starting and stopping jwm on the GUI test program's display.
#include "support/WindowManagerOnDisplay.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

extern char** environ;

namespace sarnox::test {

namespace {

/// A program on the PATH, or an empty text.
std::string onPath(const std::string& name) {
    // When PATH is unset the stream is empty, the loop never runs and the answer is an empty
    // string; empty entries between colons are skipped rather than read as the current folder.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        // Only the first folder holding an entry the process may execute wins, so PATH order
        // decides which jwm is used.
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

/// Whether a window manager names itself on the root window.
bool managerRuns(Display* display) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // Asks for at most one item of type WINDOW from the root window; the answer counts only when
    // the property exists with exactly one item, and the buffer Xlib returned is freed either way.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &count, &after, &data) == Success &&
                       data && count == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace

// The steps run in order: find jwm, open the display, clear the stale check property, write the
// configuration, spawn jwm, then poll until it announces itself, exits or the deadline passes.
bool WindowManagerOnDisplay::start(std::string& why) {
    const std::string jwm = onPath("jwm");
    if (jwm.empty()) {
        why = "needs jwm (scripts/packages.sh installs it)";
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        why = "no X display";
        return false;
    }
    // A manager that ran here before leaves its name behind: the new one names itself anew, and ends at once
    // when another one still runs.
    XDeleteProperty(display, DefaultRootWindow(display), XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False));
    XSync(display, False);
    // The configuration file lives in dir_, so it stays as long as this object; its only setting
    // is sloppy focus.
    const std::string configuration = dir_.file("jwmrc");
    std::ofstream(configuration) << "<?xml version=\"1.0\"?>\n<JWM>\n<FocusModel>sloppy</FocusModel>\n</JWM>\n";
    // The display is passed by name, so jwm manages the same display this connection opened even
    // if DISPLAY changes.
    std::vector<std::string> words{jwm, "-display", DisplayString(display), "-f", configuration};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    if (posix_spawn(&manager_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        manager_ = 0;
        XCloseDisplay(display);
        why = "jwm could not be started";
        return false;
    }
    // Polls every 50 ms for up to 60 s; a jwm that exits is reaped here and manager_ goes back to
    // 0, so the destructor neither signals nor waits on it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    bool up = false;
    while (!(up = managerRuns(display)) && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(manager_, nullptr, WNOHANG) == manager_) {
            manager_ = 0;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(display);
    // A nonzero manager_ here means jwm still runs without having announced itself; it is left
    // running and the destructor stops it.
    if (!up) why = manager_ ? "jwm did not take the display" : "jwm ended at once (another manager runs here?)";
    return up;
}

WindowManagerOnDisplay::~WindowManagerOnDisplay() {
    // manager_ is 0 when start never spawned jwm or the polling loop already reaped it; otherwise
    // the blocking waitpid reaps the terminated child.
    if (manager_ <= 0) return;
    kill(manager_, SIGTERM);
    waitpid(manager_, nullptr, 0);
}

}  // namespace sarnox::test
