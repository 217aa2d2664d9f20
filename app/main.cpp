// The gizmol executable's entry point: makes the application object and runs the window toolkit.
#include <cstdlib>

#include <wx/app.h>

#include "app/GizmolApp.h"
#include "platform/LargePageHeap.h"

int main(int argc, char** argv) {
    // Loading a layout touches many small blocks: back the heap with large pages.
    sarnox::reserveLargePageHeap(sarnox::kStartupHeapReserveBytes);
    // Plug-in editors are X11 windows placed inside ours: GTK must draw on X11
    // (through XWayland on a Wayland desktop), whatever the desktop offers first.
    ::setenv("GDK_BACKEND", "x11", 1);
    wxApp::SetInstance(new sarnox::GizmolApp);
    return wxEntry(argc, argv);
}
