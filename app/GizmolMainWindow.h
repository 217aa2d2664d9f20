// GizmolMainWindow: the program's top frame with menus, toolbar, status bar, document and idle pumps.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include "app/GizmolsTree.h"
#include "app/Preferences.h"
#include "editors/EditorShell.h"
#include "engine/GuiIdleListener.h"
#include "engine/StatusTextSlot.h"
#include "engine/TimerRectifier.h"
#include "patchbay/PatchbayShell.h"

class wxCommand;
class wxCommandProcessor;
class wxFileHistory;
class wxToolBar;

namespace sarnox {

class ClipboardCommandMaker;
class GizmolDocument;
class PatchbayView;

/// Command ids of the main window. Standard commands use the toolkit's own ids
/// (wxID_NEW, wxID_OPEN, wxID_SAVE, wxID_SAVEAS, wxID_EXIT, wxID_UNDO, wxID_REDO,
/// wxID_CUT, wxID_COPY, wxID_PASTE, wxID_PREFERENCES, wxID_HELP_CONTENTS,
/// wxID_ABOUT, and wxID_FILE1 to wxID_FILE9 for the recent files).
enum MainWindowId : int {
    idSetDefault = 1006,
    idRecentFiles = 1007,
    idToggleProcessing = 1008,
    idMediaPool = 1009,
    idParameters = 1010,
    idPalette = 1011,
    idScanPlugins = 1016,
    idVersionCheck = 1018,
    idResetHistory = 1019,
    idImport = 1020,
    idParentGroup = 1021,
    idGroupManager = 1022,
    idSkinAbout = 1014,
    idRefreshTimer = 1023,
    idIdleTimer = 1024
};

/// The top-level frame, window name "TopFrame". Owns the command processor
/// (undo history), the document and the file history; holds the patchbay and
/// the tool frames as child windows. A 60 Hz timer drives the GUI idle
/// broadcast (so an idle program does not keep a core busy) and the refresh
/// timer, 5 to 30 Hz after "/VST/Refresh", drives the non-GUI idle broadcast.
///
/// It is the shell the patchbay and the editors ask for what they need of the
/// window above them: initialize installs it as the PatchbayShell and the
/// EditorShell, the destructor removes it. It enables Cut, Copy and Paste
/// from the patchbay's answers, and has the patchbay look at the clipboard
/// again when one of its menus opens or it becomes active.
/// GUI thread, except setStatusMessage.
class GizmolMainWindow : public wxFrame, public GuiIdleListener, public PatchbayShell, public EditorShell {
public:
    /// Field 0 of the status bar: hover and help texts.
    static constexpr int helpField = 0;
    /// Field 1: the CPU meter.
    static constexpr int cpuField = 1;
    /// Field 2: "Playing", "Stopped" or a status text.
    static constexpr int stateField = 2;

    GizmolMainWindow(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style);
    ~GizmolMainWindow() override;

    /// Builds menus, status bar, document, patchbay, tool frames, toolbar,
    /// accelerators, idle registration, auto-start and timers, and installs
    /// the window as the patchbay's and the editors' shell. Once, right after
    /// construction.
    void initialize();

    GizmolDocument* getDocument() const { return document_.get(); }
    PatchbayView* getPatchbay() const { return patchbay_; }
    wxCommandProcessor* getCommandProcessor() const { return commands_.get(); }
    wxFileHistory* getFileHistory() const { return fileHistory_.get(); }

    /// "Sarnox Gizmol [ <file name or unnamed> ]", with "*" when modified.
    void updateTitle() override;

    /// Shows the text in field 2 on the next idle tick, for at least 10 s.
    /// Any thread; lock-free (a text posted while another is being stored is dropped).
    void setStatusMessage(const std::string& text);

    /// Marks the group shown in the patchbay modified and refreshes the title:
    /// for the user's edits that leave the modified flag alone (parameter
    /// values set in editors, processing modes, tempo sync, renames, exported
    /// parameters), so that closing asks before they are lost. Data a module
    /// writes for itself does not come here.
    void markShownGroupModified();

    /// Where Cut, Copy and Paste get their commands (not owned; null: the
    /// commands only keep the paste count).
    void setClipboardCommands(ClipboardCommandMaker* maker) { clipboard_ = maker; }
    /// The installed maker of clipboard commands, or null.
    ClipboardCommandMaker* getClipboardCommands() const { return clipboard_; }

    /// Enables the parent-group tool exactly when the shown group has a parent.
    void updateParentGroupTool();

    // What the patchbay asks of the shell (PatchbayShell).

    /// markShownGroupModified (also what the editors ask, EditorShell).
    void markShownLayoutModified() override { markShownGroupModified(); }
    /// The parent-group tool and the title follow the group shown.
    void shownGroupChanged() override;
    /// Enables Cut and Copy when the patchbay has a selection and Paste when
    /// the clipboard had text when the patchbay last looked.
    void editStateChanged() override;
    ClipboardCommandMaker* clipboardCommandMaker() override { return clipboard_; }
    /// Whether the document holds a layout the patchbay may draw.
    bool isDrawingEnabled() const override;
    /// Sets the process-wide drawing flag.
    void setDrawingEnabled(bool enabled) override;
    /// Shows the text in field 0 of the status bar.
    void showHoverText(const std::string& text) override;
    /// The palette shows the type's new use count.
    void gizmolTypePlaced(const std::string& typeId) override;

    // What the editors ask of the shell (EditorShell).

    /// GizmolApp::getFrameStyle.
    long editorFrameStyle() const override;
    /// This window.
    wxWindow* editorParent() const override { return const_cast<GizmolMainWindow*>(this); }

    /// True while processing runs (set and cleared by the processing switch and
    /// the commands that stop processing).
    bool isProcessing() const { return processing_; }

    /// Opens a layout file as the document's layout (stops processing first).
    /// A file that cannot be read is reported and the layout that was open
    /// stays as it was; true when the file's layout took its place.
    bool openFile(const std::string& path);

    /// Asks whether to save a modified layout; false when the user cancelled
    /// or chose to save and nothing was saved.
    bool querySaveChanges();

    /// Save: writes the layout to its file, asking for a name first when it
    /// has none. True when the layout was written; false after a cancel or a
    /// reported failure.
    bool save();

    /// Save As: asks for a name (starting in the document's folder with its
    /// file name), then writes. True when the layout was written.
    bool saveAs();

    /// The processing switch: on when off, off when on.
    void onToggleProcessing(wxCommandEvent& event);

    /// Stops processing and shows the switch off, when it is on.
    void stopProcessingFromWindow();

    /// The GUI idle broadcast's call: CPU meter, status texts, stop requests,
    /// and the keys back to the patchbay (returnKeysToPatchbay).
    void onGuiIdle() override;

    /// Gives the patchbay the keyboard focus when this window is active and
    /// enabled but no window holds the focus, as a dialog or a progress dialog
    /// of the patchbay's commands can leave it; the main window's keys
    /// (Ctrl+Z, Ctrl+Y, ...) work again without a click.
    void returnKeysToPatchbay();

    /// Writes the CPU load into field 1.
    void updateCpuMeter();

    /// Shows a pending status text, or every 10 s the processing state.
    void updateStatus();

    /// Writes "/MainWindow/Maximized", the geometry and "/DSP/WhatIsIt".
    void saveSettings();

    /// The refresh timer's period in milliseconds.
    int refreshPeriodMs() const { return refreshPeriodMs_; }

    // Command handlers (public so tests and the command line can call them).
    void onNew(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onRecentFile(wxCommandEvent& event);
    /// Runs save(); the command counts as handled whatever came of it.
    void onSave(wxCommandEvent& event);
    /// Runs saveAs(); the command counts as handled whatever came of it.
    void onSaveAs(wxCommandEvent& event);
    void onSetDefault(wxCommandEvent& event);
    void onQuit(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onUndo(wxCommandEvent& event);
    void onRedo(wxCommandEvent& event);
    void onCut(wxCommandEvent& event);
    void onCopy(wxCommandEvent& event);
    void onPaste(wxCommandEvent& event);
    void onParentGroup(wxCommandEvent& event);
    /// Creates and shows the media pool window (name "MediaPool") the first
    /// time; later hides it when shown, else shows and raises it.
    void onToggleMediaPool(wxCommandEvent& event);
    /// Hides the parameter-link window when shown, else shows and raises it
    /// (made again when it was destroyed); its notebook then shows its first page.
    void onToggleParameters(wxCommandEvent& event);
    /// Hides the palette when shown, else shows and raises it; a palette
    /// that was destroyed is made again at (0, 0), 250 x 500.
    void onTogglePalette(wxCommandEvent& event);
    /// Shows and raises the group manager; never hides it.
    void onToggleGroupManager(wxCommandEvent& event);

    /// Preferences: shows the dialog, then applies what the user changed (applyPreferences).
    void onPreferences(wxCommandEvent& event);
    /// Applies the entries changed in the Preferences dialog: writes them,
    /// refuses a missing plug-in folder with its box, shows the restart notice
    /// once for DSP changes, rescans or rebuilds the catalog, and has the
    /// patchbay show or hide processing modes and sync marks at once.
    void applyPreferences(const PreferenceValues& old, const PreferenceChanges& changed);

    /// The about box (title "About").
    void onAbout(wxCommandEvent& event);
    /// The skin's about box (title "About Skin").
    void onSkinAbout(wxCommandEvent& event);
    /// Opens the help file (openHelpFile).
    void onHelpContents(wxCommandEvent& event);
    /// Rescans plug-ins and groups; the palette follows the catalog.
    void onScanPlugins(wxCommandEvent& event);
    /// Asks for a layout file and merges its content into the group shown as
    /// one undoable "Insert Layout" step.
    void onImport(wxCommandEvent& event);
    /// Merges the layout file into the group shown ("Insert Layout"); false
    /// when the file is missing (reported) or gives no layout.
    bool importFile(const std::string& path);
    /// Forgets every use count ("/History") and empties the palette's history.
    void onResetHistory(wxCommandEvent& event);
    /// Fetches the published version text from the address in
    /// "/version_check_url" and tells how the running version compares.
    void onVersionCheck(wxCommandEvent& event);

private:
    void createMenus();
    void createToolBar();
    void setupAccelerators();
    void closeToolWindows();
    /// The top-level windows that belong to the layout open now (editors),
    /// not the tool windows the program keeps.
    std::vector<wxWeakRef<wxWindow>> framesOfTheLayout();
    void closeFrames(const std::vector<wxWeakRef<wxWindow>>& frames);
    void showProcessingState(bool on);
    wxBitmap loadToolBitmap(const std::string& fileName) const;
    void onIdleTimer(wxTimerEvent& event);
    void onMenuOpen(wxMenuEvent& event);
    void onActivate(wxActivateEvent& event);
    void onRefreshTimer(wxTimerEvent& event);
    void saveFileHistory();
    void loadFileHistory();
    void stopTimers();
    bool saveTo(const std::string& path);
    bool confirmOverwrite(const std::string& path);
    void submitClipboardCommand(wxCommand* command);
    /// Rescans every factory (or, rebuild only, rebuilds the catalogs after
    /// the sort options changed); the palette rebuilds its tree once.
    void refreshCatalog(bool rescan);

    std::unique_ptr<wxCommandProcessor> commands_;
    std::unique_ptr<wxFileHistory> fileHistory_;
    std::unique_ptr<GizmolDocument> document_;
    PatchbayView* patchbay_ = nullptr;
    ClipboardCommandMaker* clipboard_ = nullptr;
    std::unique_ptr<ClipboardCommandMaker> patchbayClipboard_;
    wxWindow* patchbayWindow_ = nullptr;
    wxWeakRef<GizmolsTree> palette_;  // a child window; gone with this one
    wxToolBar* toolBar_ = nullptr;
    wxBitmap switchOff_;
    wxBitmap switchOn_;
    bool processing_ = false;
    bool listening_ = false;
    bool initialized_ = false;
    std::unique_ptr<TimerRectifier> cpuLimiter_;
    std::unique_ptr<TimerRectifier> statusLimiter_;
    StatusTextSlot statusSlot_;
    wxTimer idleTimer_;
    wxTimer refreshTimer_;
    int refreshPeriodMs_ = 100;
};

}  // namespace sarnox
