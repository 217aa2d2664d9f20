// The gizmol executable's entry point: makes the application object and runs the window toolkit.
#include <wx/app.h>

#include "app/GizmolApp.h"

int main(int argc, char** argv) {
    wxApp::SetInstance(new sarnox::GizmolApp);
    return wxEntry(argc, argv);
}
