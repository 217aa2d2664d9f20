// MediaPoolGUI: the tool window listing the pooled audio files, with add, remove and the free memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include "io/mediapool/MediaPoolUser.h"

class wxButton;
class wxListCtrl;
class wxListEvent;

namespace sarnox {

/// The media pool window: one row per pooled file (path, format, frames,
/// sample rate, bit depth, channels, size on disk, memory held), files added
/// through the open-file dialog (FileDialogs) or dropped on the list, removed with the
/// button or the Delete key when no module uses them, and the free memory in
/// the status bar, refreshed every two seconds. Its rows follow the pool
/// only through the MediaPoolUser calls, whoever loads or unloads; the user's
/// own additions and removals are reported through setPoolEdited. Closing it
/// hides it. Failures are shown through the UserNotifier. GUI thread.
class MediaPoolGUI : public wxFrame, public MediaPoolUser {
public:
    /// Ids of the window's controls and commands.
    enum Id : int { idAdd = 1001, idRemove = 1002, idList = 1003, idRefreshTimer = 1004, idSelectAll = 1005 };
    /// The free-memory refresh period.
    static constexpr int refreshPeriodMs = 2000;
    /// The list's columns.
    enum Column : int { colFile, colType, colSamples, colSampleRate, colBitDepth, colChannels, colFileSize, colRamUsage };

    /// A frame with a one-field status bar, Ctrl+A for selecting every row,
    /// then createControls (which registers with the pool and lists its files).
    MediaPoolGUI(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size, long style,
                 const wxString& name);
    /// Saves the window's place, stops the timer, unregisters from the pool.
    ~MediaPoolGUI() override;

    /// "<n> bytes" below 1024, "<n / 1024> kilobytes" below 1048576, else
    /// "<n / 1048576> megabytes", whole numbers truncated.
    static std::string sizeText(std::uint64_t bytes);

    /// The text of the status bar: " Free memory : <megabytes> Megabytes".
    static std::string freeMemoryText(std::uint64_t availableBytes);

    /// Adds a row for the pooled file unless the window itself is unloading.
    void fileLoaded(const std::string& path, const std::string& shortName) override;
    /// Deletes the row of the path unless the window itself is unloading.
    void fileUnloaded(const std::string& path, const std::string& shortName) override;

    // Handlers of the window's controls (public so that tests drive them).

    /// Asks the installed FileDialogs for files (start folder "/audio_dir",
    /// which then becomes the chosen files' folder) and loads each into the
    /// pool in order; a missing file or one that is not audio shows an
    /// "Error" box with its path. Without dialogs nothing happens.
    virtual void addFiles(wxCommandEvent& event);
    /// Selects every row.
    virtual void selectAll(wxCommandEvent& event);
    /// The Delete key removes the selected rows; other keys do nothing.
    virtual void onListKeyDown(wxListEvent& event);
    /// A selected row enables the remove button.
    virtual void onItemSelected(wxListEvent& event);
    /// The remove button goes disabled when no row stays selected.
    virtual void onItemDeselected(wxListEvent& event);
    /// Unloads each selected file; a file a module uses stays, deselected,
    /// and shows a "Warning" box "<path> is used by a gizmol.".
    virtual void removeSelected(wxCommandEvent& event);
    /// Shows the free memory in the status bar.
    virtual void refreshFreeMemory(wxTimerEvent& event);

    /// Called once after the user added files to the pool (the dialog or a
    /// drop) or removed files from it, so that the layout, which saves the
    /// pool, counts as modified. Loads and unloads made elsewhere (a layout
    /// read, a module) do not call it. Empty: nothing is called.
    void setPoolEdited(std::function<void()> edited) { poolEdited_ = std::move(edited); }

    wxListCtrl* fileList() const { return list_; }
    wxButton* removeButton() const { return removeButton_; }
    const wxTimer& refreshTimer() const { return *timer_; }

protected:
    /// Lays out the list (with the drop target), a line and the two buttons,
    /// restores the saved place, registers with the pool, lists its files,
    /// starts the timer and shows the free memory.
    virtual void createControls();

private:
    long findRow(const std::string& path) const;
    void updateRemoveButton();

    wxListCtrl* list_ = nullptr;
    std::unique_ptr<wxTimer> timer_;
    bool busy_ = false;
    wxButton* removeButton_ = nullptr;
    bool registered_ = false;
    std::function<void()> poolEdited_;
};

}  // namespace sarnox
