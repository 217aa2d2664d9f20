// The gizmol executable's entry point: makes the application object and runs the window toolkit.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/app.h>

#include "app/GizmolApp.h"
#include "app/LogFile.h"
#include "platform/LargePageHeap.h"
#include "platform/Log.h"

// Xlib last: its macros (None, Status, ...) would clash with the headers above.
#include <X11/Xlib.h>

namespace {

/// True when the X display GTK is about to use answers.
bool displayAnswers() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

/// Without a display the toolkit fails inside its own start with nothing but
/// assertions: say which display could not be opened, on standard error and in
/// the log, and end.
int reportNoDisplay() {
    const char* name = std::getenv("DISPLAY");
    const std::string text = name && *name ? std::string("cannot open display ") + name
                                           : std::string("cannot open display: DISPLAY is not set");
    std::fprintf(stderr, "gizmol: %s\n", text.c_str());
    std::fflush(stderr);
    sarnox::LogFile log;
    if (log.open(".")) {
        sarnox::GizmolApp::writeLogHeader(log);
        sarnox::logLine(text);
    }
    return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
    // Loading a layout touches many small blocks: back the heap with large pages.
    sarnox::reserveLargePageHeap(sarnox::kStartupHeapReserveBytes);
    // Plug-in editors are X11 windows placed inside ours: GTK must draw on X11
    // (through XWayland on a Wayland desktop), whatever the desktop offers first.
    ::setenv("GDK_BACKEND", "x11", 1);
    if (!displayAnswers()) return reportNoDisplay();
    wxApp::SetInstance(new sarnox::GizmolApp);
    return wxEntry(argc, argv);
}
