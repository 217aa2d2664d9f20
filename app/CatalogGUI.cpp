// The group manager window.
#include "app/CatalogGUI.h"

#include "platform/WxText.h"

#include <algorithm>

#include <unistd.h>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "app/GizmolApp.h"
#include "app/HideOnClose.h"
#include "app/TransferProgress.h"
#include "app/WindowGeometry.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Catalog.h"
#include "factory/Factory.h"
#include "factory/GroupDownload.h"
#include "factory/GroupFactory.h"
#include "platform/AppConfig.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

namespace {

// The version comes back through out-parameters, and minor is not zero-padded: major 1 and minor
// 12 give "1.12", and minor 5701 gives "0.5701".
std::string versionText(const CatalogEntry& entry) {
    unsigned major = 0;
    unsigned minor = 0;
    entry.version(major, minor);
    return std::to_string(major) + "." + std::to_string(minor);
}

// With no GroupFactory, this returns a static empty vector, so callers can iterate and search
// without a null check.
const std::vector<CatalogEntry>& libraryEntries() {
    static const std::vector<CatalogEntry> none;
    GroupFactory* library = GroupFactory::existingInstance();
    return library ? library->catalogEntries() : none;
}

/// The first selected row of the list, or -1.
long selectedRow(const wxListCtrl& list) { return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); }

}  // namespace

// buildUi must run first, because the geometry restore and refreshLists use the controls it
// creates. The listeners are registered only after the first fill. The style argument is ignored
// in favour of the shell's frame style.
CatalogGUI::CatalogGUI(wxWindow* parent, const std::string& title, const wxPoint& position, const wxSize& size,
                       long /*style*/, const std::string& name)
    : wxFrame(parent, wxID_ANY, wx(tr(title)), position, size, GizmolApp::getFrameStyle(), wx(name)) {
    buildUi();
    WindowGeometry::restore(*this);
    updateUrls();
    refreshLists();
    Factory::instance().addListener(this);
    GuiIdleGenerator::instance().addListener(this);
    closeByHiding(*this);
    CentreOnParent(wxBOTH);
}

// Both listener registrations are dropped before the frame goes away. Factory is looked up with
// existingInstance, so a factory that is already gone is skipped.
CatalogGUI::~CatalogGUI() {
    GuiIdleGenerator::instance().removeListener(this);
    if (Factory* factory = Factory::existingInstance()) factory->removeListener(this);
    WindowGeometry::save(*this);
}

void CatalogGUI::buildUi() {
    // Field 0 carries fetch and download status, and field 1 carries the notice that the remote
    // list was cut short.
    CreateStatusBar(2, wxSTB_DEFAULT_STYLE | wxSTB_SIZEGRIP);

    auto* close = new wxButton(this, idClose, T("&Close"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    SetBackgroundColour(close->GetBackgroundColour());

    // A single-column grid whose first row and column grow, so extra height goes to the remote and
    // description row.
    auto* outer = new wxFlexGridSizer(1, 0, 0);
    outer->AddGrowableRow(0);
    outer->AddGrowableCol(0);

    // Remote catalog and description
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* remoteBox = new wxStaticBoxSizer(wxVERTICAL, this, T("Remote"));
    remote_ = new wxListCtrl(remoteBox->GetStaticBox(), idRemoteList, wxDefaultPosition, wxSize(205, 120),
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxSUNKEN_BORDER);
    remote_->InsertColumn(0, T("Name"), wxLIST_FORMAT_LEFT, 125);
    remote_->InsertColumn(1, T("Version"), wxLIST_FORMAT_LEFT, 75);
    remoteBox->Add(remote_, 1, wxGROW | wxALL, 5);
    top->Add(remoteBox, 0, wxGROW, 0);
    top->AddSpacer(10);
    auto* descriptionBox = new wxStaticBoxSizer(wxVERTICAL, this, T("Description"));
    description_ = new wxStaticText(descriptionBox->GetStaticBox(), wxID_ANY, wxEmptyString, wxDefaultPosition,
                                    wxSize(180, 160));
    wxFont small = description_->GetFont();
    small.SetPointSize(8);
    description_->SetFont(small);
    descriptionBox->Add(description_, 1, wxGROW | wxALL, 5);
    top->Add(descriptionBox, 1, wxGROW, 0);
    outer->Add(top, 0, wxGROW | wxALIGN_CENTER_VERTICAL | wxALL, 5);

    // Local library
    auto* localBox = new wxStaticBoxSizer(wxVERTICAL, this, T("Local"));
    local_ = new wxListCtrl(localBox->GetStaticBox(), idLocalList, wxDefaultPosition, wxSize(550, 120),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxSUNKEN_BORDER);
    local_->InsertColumn(0, T("Name"), wxLIST_FORMAT_LEFT, 200);
    local_->InsertColumn(1, T("Version"), wxLIST_FORMAT_LEFT, 50);
    local_->InsertColumn(2, T("Author"), wxLIST_FORMAT_LEFT, 200);
    localBox->Add(local_, 1, wxGROW | wxALL, 5);
    outer->Add(localBox, 0, wxGROW | wxALL, 5);

    auto* line = new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL);
    outer->Add(line, 0, wxGROW | wxALL, 5);

    // Buttons
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* fetch = new wxButton(this, idGetRemoteCatalog, T("&Get remote catalog"), wxDefaultPosition,
                               wxDefaultSize, wxBORDER_NONE);
    upgrade_ = new wxButton(this, idUpgrade, T("&Upgrade"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    download_ = new wxButton(this, idDownload, T("&Download"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    remove_ = new wxButton(this, idRemove, T("&Remove"), wxDefaultPosition, wxDefaultSize, wxBORDER_NONE);
    for (wxButton* button : {fetch, upgrade_, download_, remove_, close})
        buttons->Add(button, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    outer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 5);

    download_->Disable();
    upgrade_->Disable();
    remove_->Disable();
    close->SetDefault();

    SetSizer(outer);
    SetAutoLayout(true);
    outer->Fit(this);
    outer->SetSizeHints(this);
    // The background is set again after layout, this time from the separator line instead of the
    // close button.
    SetBackgroundColour(line->GetBackgroundColour());

    Bind(wxEVT_BUTTON, &CatalogGUI::onCloseButton, this, idClose);
    Bind(wxEVT_BUTTON, &CatalogGUI::onDownload, this, idDownload);
    // Upgrade and Download share one handler, which uses the selected row's kind to decide which
    // remote list loses the entry.
    Bind(wxEVT_BUTTON, &CatalogGUI::onDownload, this, idUpgrade);
    Bind(wxEVT_BUTTON, &CatalogGUI::onRemove, this, idRemove);
    Bind(wxEVT_BUTTON, &CatalogGUI::onGetRemoteCatalog, this, idGetRemoteCatalog);
    for (int id : {idLocalList, idRemoteList}) {
        Bind(wxEVT_LIST_ITEM_SELECTED, &CatalogGUI::onItemSelected, this, id);
        Bind(wxEVT_LIST_ITEM_DESELECTED, &CatalogGUI::onItemDeselected, this, id);
    }
}

void CatalogGUI::onCloseButton(wxCommandEvent&) { Hide(); }

// ---- Lists ----

void CatalogGUI::updateUrls() {
    // An empty server setting still produces URLs; fetchRemoteCatalog checks the setting itself
    // before fetching.
    const std::string server = AppConfig::instance().readString(serverKey, "");
    catalogFolderUrl_ = sarnox::catalogFolderUrl(server, catalogVersionMajor, catalogVersionMinor);
    catalogUrl_ = catalogFolderUrl_ + "catalog.xml";
}

// Both derived lists are emptied before compareCatalogs splits remoteEntries_ against the library
// into upgrades and entries of types not held locally.
void CatalogGUI::compareWithLibrary() {
    upgradableEntries_.clear();
    newEntries_.clear();
    compareCatalogs(libraryEntries(), remoteEntries_, upgradableEntries_, newEntries_);
}

void CatalogGUI::refreshLists() {
    compareWithLibrary();
    showLists();
}

void CatalogGUI::showLists() {
    // The stale flag is cleared before filling, so one idle pass refills only once. listFills_
    // counts every fill, including those made without a fresh comparison.
    listsStale_ = false;
    ++listFills_;
    remote_->Freeze();
    local_->Freeze();
    remote_->DeleteAllItems();
    local_->DeleteAllItems();
    remoteRows_.clear();
    localRows_.clear();

    // The row counter runs on across both kinds, so the cap covers the total with upgrades first.
    // For example, 900 upgrades and 300 new entries show all 900 upgrades and the first 100 new
    // ones.
    long row = 0;
    for (RemoteKind kind : {RemoteKind::Upgrade, RemoteKind::New}) {
        for (const CatalogEntry& entry : remoteListOf(kind)) {
            if (row == maxShownRemoteEntries) break;
            const long item = remote_->InsertItem(row++, wx(entry.name()));
            remote_->SetItem(item, 1, wx(versionText(entry)));
            // The item data indexes remoteRows_, which records the list and type id rather than a
            // position. A row therefore still finds its entry after the vectors have been edited,
            // or finds nothing.
            remote_->SetItemData(item, static_cast<long>(remoteRows_.size()));
            remoteRows_.push_back({kind, entry.typeId()});
        }
    }
    row = 0;
    for (const CatalogEntry& entry : libraryEntries()) {
        const long item = local_->InsertItem(row++, wx(entry.name()));
        local_->SetItem(item, 1, wx(versionText(entry)));
        local_->SetItem(item, 2, wx(entry.author()));
        local_->SetItemData(item, static_cast<long>(localRows_.size()));
        // A local row remembers its entry's url, which onRemove treats as the group file path.
        localRows_.push_back(entry.url());
    }
    remote_->Thaw();
    local_->Thaw();
    // With 1200 offered entries and 1000 shown, field 1 reads "Only the first 1000 of 1200 catalog
    // entries are shown". Otherwise the field is cleared.
    const size_t offered = upgradableEntries_.size() + newEntries_.size();
    const auto shown = static_cast<size_t>(remote_->GetItemCount());
    SetStatusText(offered > shown
                      ? wx(tr("Only the first") + " " + std::to_string(shown) + " " + tr("of") + " " +
                           std::to_string(offered) + " " + tr("catalog entries are shown"))
                      : wxString(),
                  1);

    // No row is selected any more.
    download_->Disable();
    // Refilling drops every selection, so the buttons and description go back to their unselected
    // state.
    upgrade_->Disable();
    remove_->Disable();
    description_->SetLabel(wxEmptyString);
    Refresh();
}

std::vector<CatalogEntry>& CatalogGUI::remoteListOf(RemoteKind kind) {
    return kind == RemoteKind::Upgrade ? upgradableEntries_ : newEntries_;
}

const std::vector<CatalogEntry>& CatalogGUI::remoteListOf(RemoteKind kind) const {
    return kind == RemoteKind::Upgrade ? upgradableEntries_ : newEntries_;
}

// The row and its item data are both range-checked, and then the entry is looked up by type id in
// the list its kind names. The result is null when the entry has left that list since the fill.
// kind is written only on success.
const CatalogEntry* CatalogGUI::remoteEntryOfRow(long row, RemoteKind* kind) const {
    if (row < 0 || row >= remote_->GetItemCount()) return nullptr;
    const auto index = static_cast<std::size_t>(remote_->GetItemData(row));
    if (index >= remoteRows_.size()) return nullptr;
    const RemoteRow& place = remoteRows_[index];
    const std::vector<CatalogEntry>& entries = remoteListOf(place.kind);
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const CatalogEntry& entry) { return entry.typeId() == place.typeId; });
    if (found == entries.end()) return nullptr;
    if (kind) *kind = place.kind;
    return &*found;
}

std::string CatalogGUI::describeEntry(const CatalogEntry& entry) {
    // For example: "Name\nBy Author <mail>\n\ndescription text", with the prefix "By " translated.
    return entry.name() + "\n" + tr("By ") + entry.author() + " <" + entry.email() + ">\n\n" + entry.description();
}

// ---- Catalog changes ----

void CatalogGUI::entriesAdded(const std::vector<CatalogRecord>& records) {
    // Any group record among the changes marks the lists stale. The refill itself waits for
    // onGuiIdle, so a burst of changes costs one refill.
    for (const CatalogRecord& record : records)
        if (record.isGroup) listsStale_ = true;
}

// Removals are handled exactly like additions: any group record marks the lists for a refill.
void CatalogGUI::entriesRemoved(const std::vector<CatalogRecord>& records) { entriesAdded(records); }

void CatalogGUI::onGuiIdle() {
    if (listsStale_) refreshLists();
}

// ---- Selection ----

void CatalogGUI::onItemSelected(wxListEvent& event) {
    // A remote row enables exactly one of Download (new types) or Upgrade (local types) and
    // disables Remove. A local row enables Remove.
    if (event.GetId() == idRemoteList) {
        RemoteKind kind = RemoteKind::New;
        const CatalogEntry* entry = remoteEntryOfRow(event.GetIndex(), &kind);
        download_->Enable(entry && kind == RemoteKind::New);
        upgrade_->Enable(entry && kind == RemoteKind::Upgrade);
        // As written: an "&" of the catalog is no mnemonic marker
        description_->SetLabelText(entry ? wx(describeEntry(*entry)) : wxString());
        remove_->Disable();
    } else if (event.GetId() == idLocalList) {
        remove_->Enable();
    }
}

void CatalogGUI::onItemDeselected(wxListEvent& event) {
    if (event.GetId() == idRemoteList) {
        // Deselection fires for each row, so the buttons are disabled only once no row in that
        // list is still selected.
        if (remote_->GetSelectedItemCount() == 0) {
            download_->Disable();
            upgrade_->Disable();
            description_->SetLabel(wxEmptyString);
        }
    } else if (event.GetId() == idLocalList) {
        if (local_->GetSelectedItemCount() == 0) remove_->Disable();
    }
}

// ---- Fetching the catalog ----

void CatalogGUI::onGetRemoteCatalog(wxCommandEvent&) {
    // The lists are refilled whatever the outcome, so after a failed fetch the remote list is
    // shown empty.
    fetchRemoteCatalog();
    showLists();
}

void CatalogGUI::fetchRemoteCatalog() {
    SetStatusText(T("Fetching remote catalog"), 0);
    // All three remote lists are emptied up front, so a failed or cancelled fetch cannot leave the
    // previous catalog on display.
    remoteEntries_.clear();
    upgradableEntries_.clear();
    newEntries_.clear();
    updateUrls();

    bool fetched = false;
    bool cancelled = false;
    // The setting is read again here, because catalogUrl_ is built even when no server is set.
    if (AppConfig::instance().readString(serverKey, "").empty()) {
        // No server is set: say so, and where to set one.
        UserNotifier::error(tr("Unable to load catalog file"), noServerMessage());
    } else {
        // The progress dialog lives only for the transfer; its cancelled state is read before it
        // is destroyed.
        TransferProgress transfer(tr("Fetching remote catalog"), catalogUrl_);
        fetched = loadCatalog(catalogUrl_, remoteEntries_, std::string(), CatalogSource::Remote,
                              transfer.withProgress(FetchOptions()));
        cancelled = transfer.cancelled();
    }
    compareWithLibrary();
    if (!fetched) {
        // A catalog that could not be had is not a library that is up to date.
        SetStatusText(cancelled ? T("Fetching remote catalog cancelled") : T("Unable to fetch remote catalog"), 0);
        return;
    }
    SetStatusText(T("Remote catalog fetched"), 0);
    // This message is reached only after a successful fetch, so an empty comparison means the
    // library really matches the catalog.
    if (upgradableEntries_.empty() && newEntries_.empty()) {
        wxMessageBox(T("Everything is up to date"), wxMessageBoxCaptionStr, wxOK | wxICON_INFORMATION, this);
    }
}

// ---- Download and upgrade ----

void CatalogGUI::onDownload(wxCommandEvent&) {
    RemoteKind kind = RemoteKind::New;
    // With no selection, selectedRow gives -1 and remoteEntryOfRow returns null, so nothing
    // happens apart from clearing the description.
    const CatalogEntry* selected = remoteEntryOfRow(selectedRow(*remote_), &kind);
    if (selected) {
        // A copy is taken because downloadGroup calls refreshLists, which clears and refills the
        // vectors that selected points into.
        const CatalogEntry entry = *selected;
        if (downloadGroup(entry)) {
            // Whatever version the file carried, its catalog entry is done with.
            std::vector<CatalogEntry>& from = remoteListOf(kind);
            from.erase(std::remove_if(from.begin(), from.end(),
                                      [&](const CatalogEntry& each) { return each.typeId() == entry.typeId(); }),
                       from.end());
            showLists();
        }
    }
    // The description is cleared whether the download succeeded, failed or never started.
    description_->SetLabel(wxEmptyString);
}

bool CatalogGUI::downloadGroup(const CatalogEntry& entry) {
    std::string url;
    try {
        // A refused address throws before any transfer starts. Because no resolved address exists
        // at that point, the box shows the catalog's raw url.
        url = resolveGroupUrl(entry.url(), catalogFolderUrl_);
    } catch (const GroupDownloadError& error) {
        showDownloadFailure(entry.url(), error.what());
        return false;
    }
    GroupFactory* library = GroupFactory::existingInstance();
    if (!library) {
        showDownloadFailure(url, tr("There is no groups library"));
        return false;
    }
    std::string failure;
    bool cancelled = false;
    {
        TransferProgress transfer(tr("Downloading group"), url);
        try {
            CatalogEntry added;
            downloadIntoLibrary(*library, url, added, transfer.withProgress(FetchOptions()), entry.typeId());
        } catch (const FetchError& error) {
            // A cancelled FetchError is kept apart from other fetch failures, so it reaches only
            // the status bar and never the error box.
            if (error.failure() == FetchFailure::Cancelled) cancelled = true;
            else failure = error.what();
        } catch (const std::exception& error) {
            // Other exceptions, for example from the library declining the group, become the
            // failure text shown in the box.
            failure = error.what();
        }
    }
    if (cancelled) {
        // Nothing was stored; the user knows why.
        SetStatusText(T("Download cancelled"), 0);
        return false;
    }
    if (!failure.empty()) {
        showDownloadFailure(url, failure);
        return false;
    }
    SetStatusText(T("Group downloaded"), 0);
    // Comparing again with the updated library moves an upgraded or newly downloaded type out of
    // the offered lists.
    refreshLists();
    return true;
}

std::string CatalogGUI::noServerMessage() {
    // Names the setting key and the configuration file's path, so the user knows exactly where to
    // enter a server.
    return tr("No group catalog server is set") + "\n" + tr("Enter the server's address as the configuration key") +
           " \"" + serverKey + "\" " + tr("in the file") + " " + AppConfig::instance().filePath();
}

void CatalogGUI::showDownloadFailure(const std::string& url, const std::string& reason) {
    // The box has no parent window, so it is not tied to this frame.
    wxMessageBox(wx("Unable to download " + url + "\n" + reason), "Unable to download group", wxOK | wxICON_ERROR,
                 nullptr);
}

// ---- Removal ----

void CatalogGUI::onRemove(wxCommandEvent&) {
    // The row's item data leads to the stored path; a missing selection or an out-of-range index
    // does nothing.
    const long row = selectedRow(*local_);
    if (row < 0) return;
    const auto index = static_cast<std::size_t>(local_->GetItemData(row));
    if (index >= localRows_.size()) return;
    const std::string path = localRows_[index];
    const auto& entries = libraryEntries();
    // When the library no longer lists this file, the only action is a refill; no question is
    // asked and nothing is deleted.
    if (std::none_of(entries.begin(), entries.end(), [&](const CatalogEntry& entry) { return entry.url() == path; })) {
        refreshLists();  // the row outlived its entry
        return;
    }
    // Any answer other than OK, including closing the box, leaves the file in place.
    if (wxMessageBox(wx(tr("Delete this file? : ") + path), T("Confirm"), wxOK | wxCANCEL, this) != wxOK) return;
    // If unlink fails, the lists and the library are left untouched and only a box is shown.
    if (::unlink(path.c_str()) != 0) {
        wxMessageBox(T("Unable to delete file"), wxMessageBoxCaptionStr, wxOK | wxCENTRE, this);
        return;
    }
    // The file is gone at this point. The row is dropped and the library is told before
    // refreshLists rebuilds both lists from it.
    local_->DeleteItem(row);
    if (GroupFactory* library = GroupFactory::existingInstance()) library->removeGroupFile(path);
    refreshLists();
}

}  // namespace sarnox
