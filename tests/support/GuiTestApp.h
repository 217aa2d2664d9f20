// The GUI test programs' application object and harness: the shell's GizmolApp without its start-up, under Xvfb.
#pragma once

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include <deque>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/stopwatch.h>
#include <wx/utils.h>

#include "app/GizmolApp.h"
#include "patchbay/ClipboardData.h"
#include "support/GlibMessageCheck.h"
#include "support/ScreenGrab.h"
#include "support/ToolkitDataFolder.h"

namespace sarnox::test {

/// GizmolApp with the program's start-up left out: each test builds what it
/// needs (configuration, engine singletons, main window). File dialogs are
/// answered from a queue of scripted answers.
class GuiTestApp : public GizmolApp {
public:
    bool OnInit() override {
        wxInitAllImageHandlers();
        return true;
    }
    int OnExit() override {
        releaseClipboardData();
        return 0;
    }

    /// Scripted file-dialog answers: a path confirms, an empty text cancels.
    std::deque<std::string> fileAnswers;
    /// The default names the program offered, in order.
    std::deque<std::string> offeredNames;

    bool selectFile(FileKind, FileMode, std::string& path, const std::string& defaultName) override {
        offeredNames.push_back(defaultName);
        path.clear();
        if (fileAnswers.empty()) return false;
        path = fileAnswers.front();
        fileAnswers.pop_front();
        return !path.empty();
    }
};

inline GuiTestApp& guiApp() { return *static_cast<GuiTestApp*>(wxApp::GetInstance()); }

/// Answers every modal dialog the code under test opens (message boxes,
/// questions) with the next scripted return code (wxID_OK when none is
/// left), and records the dialogs' titles and messages.
class ModalAnswers : public wxModalDialogHook {
public:
    ModalAnswers() { Register(); }
    ~ModalAnswers() override { Unregister(); }

    std::deque<int> answers;
    std::vector<std::string> titles;
    std::vector<std::string> messages;
    /// Called with each dialog before it is answered (a test fills in a
    /// text entry or picks a choice here).
    std::function<void(wxDialog&)> onEnter;

protected:
    int Enter(wxDialog* dialog) override {
        titles.push_back(dialog->GetTitle().utf8_string());
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog)) messages.push_back(box->GetMessage().utf8_string());
        else messages.emplace_back();
        if (onEnter) onEnter(*dialog);
        if (answers.empty()) return wxID_OK;
        int answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Exit(wxDialog*) override {}
};

/// Lets the toolkit handle pending events (paints, timers, deferred deletes)
/// for about `milliseconds`.
inline void pumpEvents(int milliseconds = 50) {
    wxStopWatch watch;
    do {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    } while (watch.Time() < milliseconds);
    wxTheApp->ProcessIdle();
}

/// The window's client area as it stands on the screen (read back from the
/// display, so it shows what was really drawn).
inline wxImage screenshot(wxWindow& window) {
    if (wxWindow* top = wxGetTopLevelParent(&window)) top->Raise();
    window.Refresh();
    window.Update();
    pumpEvents(100);
    const wxSize size = window.GetClientSize();
    const wxPoint origin = window.ClientToScreen(wxPoint(0, 0));
    std::vector<unsigned char> rgb;
    wxImage image(size.x > 0 ? size.x : 1, size.y > 0 ? size.y : 1);
    if (grabScreen(origin.x, origin.y, size.x, size.y, rgb))
        std::copy(rgb.begin(), rgb.end(), image.GetData());
    return image;
}

/// True when the pixel at (x, y) is within `tolerance` of the colour in each channel.
inline bool pixelIs(const wxImage& image, int x, int y, const wxColour& colour, int tolerance = 8) {
    if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return false;
    return std::abs(image.GetRed(x, y) - colour.Red()) <= tolerance &&
           std::abs(image.GetGreen(x, y) - colour.Green()) <= tolerance &&
           std::abs(image.GetBlue(x, y) - colour.Blue()) <= tolerance;
}

/// Starts the toolkit on the display, runs every test, ends the toolkit.
inline int runGuiTests(int argc, char** argv) {
    // Listing the tests (CTest's discovery) needs no display.
#ifdef GTEST_FLAG_GET
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
#else
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
#endif
    // As the program does: GTK on X11, where plug-in editors live.
    ::setenv("GDK_BACKEND", "x11", 1);
    // A GLib warning or critical (GTK's, GDK's, GObject's, from any thread)
    // fails the test that raised it, as a toolkit assertion does (below); one
    // while no test runs fails the program.
    failTestsOnGlibWarnings();
    // GTK's list of recently used files goes to a folder of the run's own.
    ToolkitDataFolder toolkitData;
    wxApp::SetInstance(new GuiTestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "The GUI toolkit could not start (is DISPLAY set to a running X server?)\n");
        return 1;
    }
    // No toolkit assertion may reach a user: one fails the test that ran into it
    // (instead of a box with Stop and Continue that nobody answers).
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        const std::string where = file.utf8_string();
        ADD_FAILURE_AT(where.c_str(), line) << "toolkit assertion in " << function.utf8_string() << ": \""
                                            << condition.utf8_string() << "\" " << message.utf8_string();
    });
    wxTheApp->CallOnInit();
    int result = RUN_ALL_TESTS();
    wxTheApp->OnExit();
    wxEntryCleanup();
    if (const int outside = glibWarningsOutsideTests()) {
        std::fprintf(stderr, "%d GLib warning(s) or critical(s) while no test ran (written above)\n", outside);
        if (result == 0) result = 1;
    }
    return result;
}

}  // namespace sarnox::test
