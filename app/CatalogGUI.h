// The group manager window: the local groups library beside the remote catalog, with download, upgrade and removal.
#pragma once

#include <string>
#include <vector>

#include <wx/frame.h>

#include "engine/GuiIdleListener.h"
#include "factory/CatalogEntry.h"
#include "factory/FactoryListener.h"

class wxButton;
class wxCloseEvent;
class wxCommandEvent;
class wxListCtrl;
class wxListEvent;
class wxStaticText;

namespace sarnox {

/// The tool frame named "CatalogGUI" (title "Group Manager"). Its local list
/// shows the groups library (GroupFactory::catalogEntries: name, version
/// "major.minor", author); its remote list shows, once "Get remote catalog"
/// fetched the server's catalog, the entries that upgrade a local group of
/// the same type (above) and those of types that are not local (below), with
/// name and version. Selecting a remote row shows its entry in the
/// description and enables Upgrade or Download; selecting a local row
/// enables Remove, which deletes the group file after a question captioned
/// "Confirm".
///
/// The catalog lies on the server named by the setting serverKey (empty by
/// default: nothing can be fetched, and the box says where to set one) under
/// "catalog/0.5701/catalog.xml"; an entry's relative address is taken from
/// that folder, an http or https address as it stands, any other address is
/// refused. A download goes into the library's "groups" folder only when the
/// library takes the group (downloadIntoLibrary); a failed or cancelled one
/// leaves the folder as it was. Transfers run behind a TransferProgress
/// dialog whose Cancel ends them, within the time-outs of FetchOptions.
///
/// The remote list shows at most maxShownRemoteEntries rows, upgrades first;
/// the catalog reader has cut the texts they show (CatalogSource::Remote).
///
/// Every row carries where its entry is: which list and the entry's type id
/// (remote rows) or group file (local rows). The lists are refilled after a
/// fetch, a download, an upgrade and a removal, and once at the next GUI idle
/// after a burst of catalog changes that concern groups.
///
/// It uses the shell's frame style, keeps its place under the geometry keys
/// of its name and hides when closed (HideOnClose). GUI thread only.
class CatalogGUI : public wxFrame, public FactoryListener, public GuiIdleListener {
public:
    enum : int {
        idLocalList = 1002,
        idRemoteList = 1003,
        idClose = 1004,
        idDownload = 1005,
        idRemove = 1006,
        idUpgrade = 1007,
        idGetRemoteCatalog = 1008,
    };

    /// The setting naming the catalog server, as "http://host/folder/".
    static constexpr const char* serverKey = "/catalog_server";
    /// The program version whose catalog folder is fetched.
    static constexpr unsigned catalogVersionMajor = 0;
    static constexpr unsigned catalogVersionMinor = 5701;
    /// The most remote rows shown; the status bar tells when a catalog has more.
    static constexpr long maxShownRemoteEntries = 1000;

    /// The frame's style is GizmolApp::getFrameStyle; style is not used.
    CatalogGUI(wxWindow* parent, const std::string& title, const wxPoint& position, const wxSize& size, long style,
               const std::string& name);
    ~CatalogGUI() override;

    // ---------------------------------------------------------------------
    // Lists and transfers

    /// Compares the last fetched catalog with the library again and refills both lists.
    void refreshLists();

    /// Reads the server setting, fetches the remote catalog (loadCatalog
    /// reports a failure) and compares it with the library. When the fetch
    /// succeeded and nothing is new or newer, says "Everything is up to date".
    /// A fetch the user cancelled says so in the status bar only.
    void fetchRemoteCatalog();

    /// Downloads the group of the entry into the library. False, after the
    /// box "Unable to download group", when the address is refused, the
    /// transfer fails or the library does not take the group; false with
    /// "Download cancelled" in the status bar when the user cancelled.
    bool downloadGroup(const CatalogEntry& entry);

    const std::string& catalogFolderUrl() const { return catalogFolderUrl_; }
    const std::string& catalogUrl() const { return catalogUrl_; }
    const std::vector<CatalogEntry>& remoteEntries() const { return remoteEntries_; }
    const std::vector<CatalogEntry>& upgradableEntries() const { return upgradableEntries_; }
    const std::vector<CatalogEntry>& newEntries() const { return newEntries_; }

    /// The text the description shows for an entry.
    static std::string describeEntry(const CatalogEntry& entry);

    // ---------------------------------------------------------------------
    // Catalog changes

    void entriesAdded(const std::vector<CatalogRecord>& records) override;
    void entriesRemoved(const std::vector<CatalogRecord>& records) override;
    /// Refills the lists when group records changed since the last fill.
    void onGuiIdle() override;
    /// Whether the lists wait for the next idle to be refilled.
    bool areListsStale() const { return listsStale_; }
    /// How often the lists were filled (tests count bursts with it).
    int listFills() const { return listFills_; }

    wxListCtrl* localList() const { return local_; }
    wxListCtrl* remoteList() const { return remote_; }
    wxStaticText* descriptionText() const { return description_; }
    wxButton* downloadButton() const { return download_; }
    wxButton* upgradeButton() const { return upgrade_; }
    wxButton* removeButton() const { return remove_; }

    // Event handlers (public so that tests can drive them with made events).
    void onDownload(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onGetRemoteCatalog(wxCommandEvent& event);
    void onItemSelected(wxListEvent& event);
    void onItemDeselected(wxListEvent& event);

private:
    /// Which remote list a row's entry lies in.
    enum class RemoteKind { Upgrade, New };
    struct RemoteRow {
        RemoteKind kind;
        std::string typeId;
    };

    void buildUi();
    void onCloseButton(wxCommandEvent& event);
    void updateUrls();
    void compareWithLibrary();
    void showLists();
    void showDownloadFailure(const std::string& url, const std::string& reason);
    /// What the catalog's box says when no server is set: the setting and its file.
    static std::string noServerMessage();
    /// The entry of a remote row; null when the row or its entry is gone.
    const CatalogEntry* remoteEntryOfRow(long row, RemoteKind* kind) const;
    std::vector<CatalogEntry>& remoteListOf(RemoteKind kind);
    const std::vector<CatalogEntry>& remoteListOf(RemoteKind kind) const;

    std::string catalogFolderUrl_;
    std::string catalogUrl_;
    std::vector<CatalogEntry> remoteEntries_;
    std::vector<CatalogEntry> upgradableEntries_;
    std::vector<CatalogEntry> newEntries_;
    std::vector<RemoteRow> remoteRows_;   // by a remote row's item data
    std::vector<std::string> localRows_;  // the group file of a local row, by its item data

    wxListCtrl* local_ = nullptr;
    wxListCtrl* remote_ = nullptr;
    wxStaticText* description_ = nullptr;
    wxButton* download_ = nullptr;
    wxButton* upgrade_ = nullptr;
    wxButton* remove_ = nullptr;
    bool listsStale_ = false;
    int listFills_ = 0;
};

}  // namespace sarnox
