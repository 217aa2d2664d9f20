// MediaPoolGUI: the rows of the pooled files, adding, removing, and the free-memory line.
#include "app/MediaPoolGUI.h"

#include "platform/WxText.h"

#include <sys/stat.h>

#include <vector>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>

#include "app/HideOnClose.h"
#include "app/MediaPoolDropTarget.h"
#include "app/WindowGeometry.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AppConfig.h"
#include "platform/AvailableMemory.h"
#include "platform/FileDialogs.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// The key code that onListKeyDown treats as Delete.
constexpr int deleteKeyCode = 127;

// The size comes from stat. A path stat cannot read, or a negative size, gives 0.
std::uint64_t fileSizeOnDisk(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || status.st_size < 0) return 0;
    return static_cast<std::uint64_t>(status.st_size);
}

// Only 1 and 2 have names. Any other count, including 0, reads as multichannel.
std::string channelsText(int channels) {
    if (channels == 1) return tr("mono");
    if (channels == 2) return tr("stereo");
    return tr("multichannel");
}

}  // namespace

// The timer exists before createControls runs, because that method starts it. Its events carry
// idRefreshTimer.
MediaPoolGUI::MediaPoolGUI(wxWindow* parent, const wxString& title, const wxPoint& position, const wxSize& size,
                           long style, const wxString& name)
    : wxFrame(parent, wxID_ANY, title, position, size, style, name),
      timer_(std::make_unique<wxTimer>(this, idRefreshTimer)) {
    CreateStatusBar(1, wxSTB_SIZEGRIP);
    // One accelerator turns Ctrl+A into an idSelectAll menu event, which selectAll handles.
    wxAcceleratorEntry selectAllKey(wxACCEL_CTRL, 'A', idSelectAll);
    SetAcceleratorTable(wxAcceleratorTable(1, &selectAllKey));

    Bind(wxEVT_BUTTON, &MediaPoolGUI::addFiles, this, idAdd);
    Bind(wxEVT_BUTTON, &MediaPoolGUI::removeSelected, this, idRemove);
    Bind(wxEVT_LIST_KEY_DOWN, &MediaPoolGUI::onListKeyDown, this, idList);
    Bind(wxEVT_LIST_ITEM_SELECTED, &MediaPoolGUI::onItemSelected, this, idList);
    Bind(wxEVT_LIST_ITEM_DESELECTED, &MediaPoolGUI::onItemDeselected, this, idList);
    Bind(wxEVT_TIMER, &MediaPoolGUI::refreshFreeMemory, this, idRefreshTimer);
    Bind(wxEVT_MENU, &MediaPoolGUI::selectAll, this, idSelectAll);
    // Closing only hides the frame, so it stays registered with the pool while hidden.
    closeByHiding(*this);

    createControls();
}

MediaPoolGUI::~MediaPoolGUI() {
    // A maximized or minimized frame is not saved, so the last normal geometry is kept.
    if (!IsMaximized() && !IsIconized()) WindowGeometry::save(*this);
    // The timer stops before it is freed, so no refresh reaches a frame being destroyed.
    timer_->Stop();
    timer_.reset();
    // removeSelf runs only when an existing pool is found and createControls registered this
    // window.
    if (MediaPool* pool = MediaPool::existingInstance(); pool && registered_) pool->removeUser(this);
}

void MediaPoolGUI::createControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    // The file list, taking the extra space; files may be dropped on it
    list_ = new wxListCtrl(this, idList, wxDefaultPosition, wxSize(650, 250), wxLC_REPORT, wxDefaultValidator,
                           "wxListCtrl");
    // Only the File column gets a fixed width of 120. The others take the default.
    list_->InsertColumn(colFile, T("File"), wxLIST_FORMAT_LEFT, 120);
    for (const char* heading :
         {"Type", "Samples", "Sample Rate", "Bit Depth", "Channels", "FileSize", "RAM Usage"})
        list_->InsertColumn(list_->GetColumnCount(), T(heading));
    // The lambda reads poolEdited_ when a drop happens, so a setPoolEdited made after construction
    // still applies.
    list_->SetDropTarget(new MediaPoolDropTarget([this] {
        if (poolEdited_) poolEdited_();
    }));
    sizer->Add(list_, 1, wxEXPAND | wxALL, 5);

    // A line, then the two buttons centred
    sizer->Add(new wxStaticLine(this, wxID_ANY), 0, wxEXPAND | wxLEFT | wxRIGHT, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* addButton = new wxButton(this, idAdd, T("&Add file(s)"));
    removeButton_ = new wxButton(this, idRemove, T("&Remove files"));
    removeButton_->Disable();
    buttons->Add(addButton, 0, wxALL, 5);
    buttons->Add(removeButton_, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL);
    SetBackgroundColour(addButton->GetBackgroundColour());
    SetSizerAndFit(sizer);

    WindowGeometry::restore(*this);

    // The rows follow the pool from here on
    MediaPool& pool = MediaPool::instance();
    // From here the pool's fileLoaded and fileUnloaded calls drive the rows. registered_ tells the
    // destructor to unregister.
    pool.addUser(this);
    registered_ = true;
    // busy_ must be false here, or the loop below would add no rows.
    busy_ = false;
    // Files pooled before the window existed get rows now, with an empty short name.
    for (const std::string& path : pool.loadedPaths()) fileLoaded(path, std::string());

    timer_->Start(refreshPeriodMs);
    // A timer event built here fills the status bar at once, instead of after the first two-second
    // tick.
    wxTimerEvent now(*timer_);
    refreshFreeMemory(now);
}

// Division truncates: 1536 bytes gives "1 kilobytes", and 1048575 gives "1023 kilobytes".
std::string MediaPoolGUI::sizeText(std::uint64_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + tr(" bytes");
    if (bytes < 1048576) return std::to_string(bytes / 1024) + tr(" kilobytes");
    return std::to_string(bytes / 1048576) + tr(" megabytes");
}

// Whole megabytes, truncated: 3,000,000 bytes reads as 2.
std::string MediaPoolGUI::freeMemoryText(std::uint64_t availableBytes) {
    return tr(" Free memory : ") + std::to_string(availableBytes / 1048576) + tr(" Megabytes");
}

// busy_ is true only while removeSelected calls unload, and removeSelected handles the rows
// itself.
void MediaPoolGUI::fileLoaded(const std::string& path, const std::string&) {
    if (busy_) return;
    // The row's text is the path, and findRow matches it later.
    const long row = list_->InsertItem(list_->GetItemCount(), wx(path));
    MediaPool& pool = MediaPool::instance();
    const QvAudioFile* file = pool.audioFile(path);
    if (!file) return;
    // Negative counts become 0, so the unsigned product below cannot come from a negative value.
    const std::uint64_t frames = file->frameCount() > 0 ? static_cast<std::uint64_t>(file->frameCount()) : 0;
    const std::uint64_t channels = file->channelCount() > 0 ? static_cast<std::uint64_t>(file->channelCount()) : 0;
    list_->SetItem(row, colType, wx(pool.formatName(file->fileInfo())));
    list_->SetItem(row, colSamples, wx(std::to_string(frames)));
    list_->SetItem(row, colSampleRate, wx(std::to_string(file->sampleRate())));
    list_->SetItem(row, colBitDepth, wx(std::to_string(file->bitWidth())));
    list_->SetItem(row, colChannels, wx(channelsText(file->channelCount())));
    list_->SetItem(row, colFileSize, wx(sizeText(fileSizeOnDisk(path))));
    // Memory held is channels times frames times sizeof(float). A stereo file of 48,000 frames
    // with 4-byte floats gives 384,000 bytes, shown as "375 kilobytes".
    list_->SetItem(row, colRamUsage, wx(sizeText(channels * frames * sizeof(float))));
}

void MediaPoolGUI::fileUnloaded(const std::string& path, const std::string&) {
    if (busy_) return;
    // A path without a row is ignored. The button is rechecked because a selected row may have
    // gone.
    const long row = findRow(path);
    if (row >= 0) list_->DeleteItem(row);
    updateRemoveButton();
}

// A linear search of the File column by exact text, giving -1 when nothing matches.
long MediaPoolGUI::findRow(const std::string& path) const {
    const wxString text = wx(path);
    for (long row = 0; row < list_->GetItemCount(); ++row)
        if (list_->GetItemText(row) == text) return row;
    return -1;
}

void MediaPoolGUI::updateRemoveButton() {
    // The list's own selected count goes stale once rows are deleted: look at the rows.
    removeButton_->Enable(list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED) >= 0);
}

void MediaPoolGUI::addFiles(wxCommandEvent&) {
    AppConfig& config = AppConfig::instance();
    MediaPool& pool = MediaPool::instance();
    FileDialogs* dialogs = FileDialogs::installed();
    std::vector<std::string> paths;
    // A missing dialog service, a false return from chooseFiles, or an empty list returns before
    // the configuration changes.
    if (!dialogs || !dialogs->chooseFiles(FileDialogKind::OpenSeveral, tr("Open an audio file"),
                                          config.readString("/audio_dir", ""), pool.getFileDialogWildcard(), paths) ||
        paths.empty())
        return;
    config.writeString("/audio_dir", FileDialogs::folderOf(paths.front()));
    bool pooled = false;
    // Every file is tried even after a failure. Each failure gets its own box naming the path.
    for (const std::string& path : paths) {
        const MediaLoadResult result = pool.load(path);
        if (result == MediaLoadResult::Loaded) pooled = true;
        if (result == MediaLoadResult::NotFound)
            UserNotifier::error(tr("Error"), tr("File not found") + " : " + path);
        else if (result == MediaLoadResult::NotAudio)
            UserNotifier::error(tr("Error"), tr("This is not an audio file") + " : " + path);
        else if (result == MediaLoadResult::Failed)
            UserNotifier::error(tr("Error"), tr("Load failed") + " : " + path);
    }
    if (pooled && poolEdited_) poolEdited_();
}

// Only the selected bit is set, and the other state bits of each row stay as they were.
void MediaPoolGUI::selectAll(wxCommandEvent&) {
    for (long row = 0; row < list_->GetItemCount(); ++row)
        list_->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    updateRemoveButton();
}

void MediaPoolGUI::onListKeyDown(wxListEvent& event) {
    if (event.GetKeyCode() != deleteKeyCode) return;
    wxCommandEvent remove(wxEVT_BUTTON, idRemove);
    // A button event built here reuses removeSelected, so the key and the button behave alike.
    removeSelected(remove);
}

// A selection event means at least one row is selected, so enabling needs no check.
void MediaPoolGUI::onItemSelected(wxListEvent&) { removeButton_->Enable(); }

void MediaPoolGUI::onItemDeselected(wxListEvent&) { updateRemoveButton(); }

void MediaPoolGUI::removeSelected(wxCommandEvent&) {
    MediaPool& pool = MediaPool::instance();
    bool removed = false;
    // Each pass searches again from the top for the first selected row. Every row found is either
    // deleted or deselected, so the loop ends when no row stays selected.
    for (long row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
         row = list_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) {
        const std::string path = list_->GetItemText(row).utf8_string();
        // busy_ brackets unload, so the pool's fileUnloaded call back into this window is ignored
        // and the row is deleted here instead.
        busy_ = true;
        const bool unloaded = pool.unload(path);
        busy_ = false;
        if (unloaded) {
            list_->DeleteItem(row);
            removed = true;
        } else {
            // Deselecting the kept row stops the loop from finding it again.
            list_->SetItemState(row, 0, wxLIST_STATE_SELECTED);
            UserNotifier::warning(tr("Warning"), path + tr(" is used by a gizmol."));
        }
    }
    updateRemoveButton();
    // Runs once per call, and only when at least one file left the pool.
    if (removed && poolEdited_) poolEdited_();
}

// Runs every refreshPeriodMs through the timer, and once directly from createControls.
void MediaPoolGUI::refreshFreeMemory(wxTimerEvent&) {
    SetStatusText(wx(freeMemoryText(availableMemoryBytes())), 0);
}

}  // namespace sarnox
