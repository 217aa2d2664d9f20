// GizmolApp: the application object; start-up and shut-down in their fixed order, and the services every window uses.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/app.h>
#include <wx/splash.h>
#include <wx/weakref.h>

#include "app/GroupConfigDialogAsker.h"
#include "app/PolyphonyConfigDialogAsker.h"
#include "app/LogFile.h"


namespace sarnox {

class GizmolMainWindow;
class WxFileDialogs;
class WxUserNotifier;

/// File kinds of GizmolApp::selectFile.
enum class FileKind { Layout = 0, Group = 2, Other = 1 };
/// Modes of GizmolApp::selectFile.
enum class FileMode { Open = 0, Save = 1 };

/// The window toolkit's application object. OnInit brings the program up in
/// its fixed order (configuration, file association, log, singletons, base
/// directory, splash, skin, DSP settings, devices, factory, main window,
/// command line, tip of the day); OnExit tears it down after the main window
/// closed. A failure while the engine comes up is logged and shown, the parts
/// already up are shut down and the program ends; a failure while the main
/// window is built is shown and the program runs with what was built.
/// GUI thread.
class GizmolApp : public wxApp {
public:
    /// The program version shown in titles and the log.
    static constexpr const char* versionText = "Sarnox Gizmol 0.5701";

    GizmolApp();
    ~GizmolApp() override;

    bool OnInit() override;
    int OnExit() override;

    /// The frame style of tool and editor frames: tool window without task-bar
    /// entry, floating over its parent exactly when "/float_on_parent" is 1.
    static long getFrameStyle();

    /// The main window's frame style.
    static long mainWindowStyle();

    /// Writes the first lines of an opened log: the version, a dashed line,
    /// and where the log is when it is not "gizmol.log" of the working folder.
    static void writeLogHeader(const LogFile& log);

    /// Switches processing on: resets the root group's state and starts the
    /// devices (the system timer when no device drives). False when nothing
    /// could drive the blocks. Does not touch the main window's switch.
    bool startProcessing();

    /// Switches processing off: stops the devices (returns when no block runs)
    /// and clears the outputs of the shown group.
    void stopProcessing();

    /// The modal file dialog for layouts and groups, asked through the
    /// installed FileDialogs: layouts start in "/gizmol_dir" (else the base
    /// directory's "layouts") and remember the chosen folder there, groups
    /// start in "groups"; defaultName is the file name offered, and when it
    /// holds a folder too ("/a/b/song.gizmol") the dialog starts in that
    /// folder. True with the chosen path when the user confirmed, else false
    /// and an empty path (also without dialogs).
    virtual bool selectFile(FileKind kind, FileMode mode, std::string& path, const std::string& defaultName);

    /// The main window (null before it is made and after it is gone).
    GizmolMainWindow* mainWindow() const { return mainWindow_; }
    /// Forgets the main window (its close sequence calls this).
    void mainWindowClosed() { mainWindow_ = nullptr; }
    /// Uses a main window made elsewhere (tests).
    void setMainWindow(GizmolMainWindow* window) { mainWindow_ = window; }

    /// Parses the process's command line (see the overload).
    void parseCommandLine();

    /// Parses arguments (without the program name): an optional layout to
    /// open, then "-s" / "--start" switches processing on when it is off (an
    /// automatic start is never switched off). The file opens first.
    void parseCommandLine(const std::vector<std::string>& arguments);

protected:
    /// Start-up up to the factory (steps that must all succeed). Throws on failure.
    void startEngine();
    /// The main window, the command line and the tip of the day. A failure is
    /// shown and leaves the part of the window that was built; false when no
    /// window could be made at all.
    bool openMainWindow();
    /// The shut-down of everything startEngine brought up.
    void shutDown();

private:
    void chooseBaseDirectory();
    void showSplash();
    void showTipOfTheDay();
    static void onTerminationSignal(int signalNumber);

    GizmolMainWindow* mainWindow_ = nullptr;
    /// Nulls itself when the splash goes (it can close itself on a click or key).
    wxWeakRef<wxSplashScreen> splash_;
    LogFile log_;
    std::unique_ptr<WxUserNotifier> notifier_;
    std::unique_ptr<WxFileDialogs> fileDialogs_;
    GroupConfigDialogAsker groupPropertiesAsker_;
    PolyphonyConfigDialogAsker polyphonyAsker_;
    bool engineUp_ = false;
    bool baseDirectoryIsFallback_ = false;
    bool shutDown_ = false;
};

/// The running application object (null when it is not a GizmolApp).
GizmolApp* gizmolApp();

}  // namespace sarnox
