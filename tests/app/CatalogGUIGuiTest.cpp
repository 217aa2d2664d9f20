// The group manager window against a local HTTP server: the catalog, the row order, downloads, upgrades, failures
// that store nothing, removal, the selection's buttons and the refresh after catalog changes.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/cmdproc.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include "app/CatalogGUI.h"
#include "app/GizmolMainWindow.h"
#include "app/GizmolsTree.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Catalog.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "patchbay/Patchbay.h"
#include "support/HttpTestServer.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// A remote catalog entry of a group; url relative to the catalog folder unless absolute.
CatalogEntry remote(const std::string& name, const std::string& type, unsigned major, unsigned minor,
                    const std::string& url) {
    // The argument order is name, type, description, email, author, url, then the version. The
    // author and description are built to match groupText, so local and remote rows agree.
    // Versions show as major.minor: major 1 with minor 10 reads "1.10" and is newer than 1.2.
    return CatalogEntry(name, type, "About " + name, name + "@example.org", "Author of " + name, url, "", major, minor,
                        0, 5701);
}

// The author "Author of <name>" is what the local list's third column shows, as in "Pad|1.2|Author
// of Pad".
std::string groupText(const std::string& name, const std::string& type, const std::string& version) {
    return groupFileText(GroupAttributes{name, type, "Author of " + name, version, ""});
}

/// The rows of a list as "column0|column1|...".
std::vector<std::string> rowsOf(wxListCtrl& list) {
    // The local list has three columns (name, version, author) and the remote list two (name,
    // version). So a local row reads "Pad|1.2|Author of Pad" and a remote row "Pad|1.10".
    std::vector<std::string> rows;
    for (long row = 0; row < list.GetItemCount(); ++row) {
        std::string text;
        for (int column = 0; column < list.GetColumnCount(); ++column)
            text += (column ? "|" : "") + list.GetItemText(row, column).utf8_string();
        rows.push_back(text);
    }
    return rows;
}

/// Whether some item of the tree shows the text.
bool treeShows(wxTreeCtrl& tree, const wxTreeItemId& item, const std::string& text) {
    // Checks the item itself first, root included, then searches its children depth first,
    // stopping at the first match.
    if (tree.GetItemText(item).utf8_string() == text) return true;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId c = tree.GetFirstChild(item, cookie); c.IsOk(); c = tree.GetNextChild(item, cookie))
        if (treeShows(tree, c, text)) return true;
    return false;
}

/// Whether some entry of the menu or its submenus reads the label.
bool menuShows(const wxMenu& menu, const std::string& label) {
    // GetItemLabelText compares labels without mnemonic markers. Submenus are searched
    // recursively, so an entry nested in a category still counts.
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetItemLabelText().utf8_string() == label) return true;
        if (item->GetSubMenu() && menuShows(*item->GetSubMenu(), label)) return true;
    }
    return false;
}

// The same server setup as the bounds tests, plus an optional palette window for the tests that
// check the palette follows the library.
class CatalogGUITest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        server_ = std::make_unique<HttpTestServer>();
        if (!server_->running()) GTEST_SKIP() << server_->error();
        AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/"));
    }

    void TearDown() override {
        // Either frame may never have been opened; a null one is skipped. Pumping events lets the
        // deferred deletions finish before the server goes away.
        for (wxFrame* frame : {static_cast<wxFrame*>(window_), static_cast<wxFrame*>(palette_)})
            if (frame) frame->Destroy();
        window_ = nullptr;
        palette_ = nullptr;
        pumpEvents(20);
        server_.reset();
        ShellFixture::TearDown();
    }

    GroupFactory& library() { return *GroupFactory::existingInstance(); }
    std::string groupPath(const std::string& name) const { return base() + "/groups/" + name; }

    /// Installs a group file into the library as a saved group would be.
    std::string install(const std::string& file, const std::string& name, const std::string& type,
                        const std::string& version) {
        // Writes the file into the library folder, then registers it. EXPECT rather than ASSERT
        // lets the calling test go on and report its own checks. The path is returned for later
        // byte comparisons.
        const std::string path = groupPath(file);
        writeWholeFile(path, groupText(name, type, version));
        CatalogEntry entry;
        EXPECT_TRUE(library().addGroupFile(path, entry)) << path;
        return path;
    }

    /// Publishes the catalog on the server.
    void publish(const std::vector<CatalogEntry>& entries) {
        // Replaces the served catalog.xml, so the next fetch sees only these entries. The
        // failure-case loop relies on this to swap the catalog between fetches.
        server_->addFile("catalog/0.5701/catalog.xml", catalogText(entries));
    }

    CatalogGUI& open() {
        window_ = new CatalogGUI(nullptr, "Group Manager", wxDefaultPosition, wxSize(700, 600), 0, "CatalogGUI");
        window_->Show();
        return *window_;
    }

    GizmolsTree& openPalette() {
        // Created but not shown; the tests read its tree after GuiIdleGenerator idles, which is
        // when library changes reach it.
        palette_ = new GizmolsTree(nullptr, "Palette", wxPoint(0, 70), wxSize(250, 425), 0, "Palette");
        return *palette_;
    }

    void press(int id) {
        // Delivers the button event straight to the window. Handlers that open modal boxes meet
        // ModalAnswers instead of a real dialog.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(window_);
        window_->ProcessWindowEvent(event);
    }

    /// Selects or deselects a row as the user's click does: the row's state, then the list's event.
    void pick(wxListCtrl& list, long row, bool select = true) {
        // The row's state is set before the event, because the window's handlers read the row from
        // m_itemIndex and the list state together.
        list.SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        wxListEvent event(select ? wxEVT_LIST_ITEM_SELECTED : wxEVT_LIST_ITEM_DESELECTED, list.GetId());
        event.SetEventObject(&list);
        event.m_itemIndex = row;
        list.GetEventHandler()->ProcessEvent(event);
    }

    /// The remote row showing the name, or -1.
    long remoteRow(const std::string& name) const {
        // An exact label search from the first row. It returns -1 when no row shows the name.
        return window_->remoteList()->FindItem(-1, wxString::FromUTF8(name.c_str()));
    }

    void fetch() {
        // The tests below read the lists and the status bar right after this call, with no waiting
        // loop.
        press(CatalogGUI::idGetRemoteCatalog);
    }

    std::unique_ptr<HttpTestServer> server_;
    CatalogGUI* window_ = nullptr;
    GizmolsTree* palette_ = nullptr;
};

TEST_F(CatalogGUITest, TheWindowShowsTheLibraryAndNamesTheCatalogOfThisVersion) {
    install("Pad.ggrp", "Pad", "com.example.pad", "1.2");
    CatalogGUI& window = open();
    EXPECT_EQ(window.GetName(), "CatalogGUI");
    EXPECT_EQ(window.GetTitle(), "Group Manager");
    EXPECT_TRUE(window.GetWindowStyleFlag() & wxFRAME_TOOL_WINDOW) << "the shell's frame style";
    // The catalog address is the configured server address followed by catalog/0.5701/catalog.xml.
    EXPECT_EQ(window.catalogUrl(), server_->url("/catalog/0.5701/catalog.xml"));
    EXPECT_EQ(window.localList()->GetId(), CatalogGUI::idLocalList);
    EXPECT_EQ(window.remoteList()->GetId(), CatalogGUI::idRemoteList);
    EXPECT_EQ(rowsOf(*window.localList()), std::vector<std::string>{"Pad|1.2|Author of Pad"});
    EXPECT_EQ(window.remoteList()->GetItemCount(), 0);
    for (wxButton* button : {window.downloadButton(), window.upgradeButton(), window.removeButton()})
        EXPECT_FALSE(button->IsEnabled()) << button->GetLabel();

    // Closing only hides the window, so the same object can be fetched with again below.
    window.Close();
    EXPECT_FALSE(window.IsShown());
    EXPECT_FALSE(window.IsBeingDeleted()) << "closing hides";

    // Without a server nothing is fetched, nothing claims to be up to date, and the box says where to set one:
    // the setting and the file it is kept in.
    AppConfig::instance().writeString(CatalogGUI::serverKey, "");
    // Flushing writes the configuration file, whose path the error text must name and which must
    // exist on disk.
    ASSERT_TRUE(AppConfig::instance().flush());
    ModalAnswers boxes;
    fetch();
    // With an empty server setting, only the relative catalog path remains.
    EXPECT_EQ(window.catalogUrl(), "catalog/0.5701/catalog.xml");
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Unable to load catalog file");
    const std::string configFile = file("config/SarnoxGizmol/SarnoxGizmol.conf");
    EXPECT_TRUE(std::filesystem::exists(configFile));
    EXPECT_EQ(notifier().messages[0].text, "No group catalog server is set\nEnter the server's address as the "
                                           "configuration key \"/catalog_server\" in the file " + configFile);
    EXPECT_TRUE(boxes.titles.empty());
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(0), "Unable to fetch remote catalog");
}

// Installed Pad 1.2, Bass 2.0 and Lead 3.1 meet the remote Pad 1.10, Bass 2.0 and Lead 3.0, plus
// the new Drums and Keys.
TEST_F(CatalogGUITest, UpgradesStandAboveNewGroupsAndTheSelectionDrivesTheButtons) {
    install("Pad.ggrp", "Pad", "com.example.pad", "1.2");
    install("Bass.ggrp", "Bass", "com.example.bass", "2.0");
    install("Lead.ggrp", "Lead", "com.example.lead", "3.1");
    publish({remote("Drums", "com.example.drums", 1, 0, "Drums.ggrp"),
             remote("Pad", "com.example.pad", 1, 10, "Pad.ggrp"),
             remote("Bass", "com.example.bass", 2, 0, "Bass.ggrp"),
             remote("Lead", "com.example.lead", 3, 0, "Lead.ggrp"),
             remote("Keys", "com.example.keys", 0, 5, "Keys.ggrp")});
    CatalogGUI& window = open();
    ModalAnswers boxes;
    fetch();
    EXPECT_TRUE(boxes.titles.empty());
    EXPECT_TRUE(notifier().messages.empty());
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(0), "Remote catalog fetched");
    // Only Pad is newer than its installed version, since 10 > 2 in the minor number, so it leads.
    // The new Drums and Keys follow in catalog order. Bass (equal) and Lead (older) are not
    // offered.
    EXPECT_EQ(rowsOf(*window.remoteList()), (std::vector<std::string>{"Pad|1.10", "Drums|1.0", "Keys|0.5"}));

    wxListCtrl& list = *window.remoteList();
    // An upgradable row enables Upgrade but not Download; a new row does the reverse.
    pick(list, 0);
    EXPECT_TRUE(window.upgradeButton()->IsEnabled());
    EXPECT_FALSE(window.downloadButton()->IsEnabled());
    EXPECT_EQ(window.descriptionText()->GetLabel().utf8_string(),
              "Pad\nBy Author of Pad <Pad@example.org>\n\nAbout Pad");
    // Deselecting clears the buttons and the description, which the final checks of this block
    // confirm.
    pick(list, 0, false);
    pick(list, 2);
    EXPECT_FALSE(window.upgradeButton()->IsEnabled());
    EXPECT_TRUE(window.downloadButton()->IsEnabled());
    EXPECT_EQ(window.descriptionText()->GetLabel().utf8_string(),
              "Keys\nBy Author of Keys <Keys@example.org>\n\nAbout Keys");
    pick(list, 2, false);
    EXPECT_FALSE(window.upgradeButton()->IsEnabled());
    EXPECT_FALSE(window.downloadButton()->IsEnabled());
    EXPECT_TRUE(window.descriptionText()->GetLabel().empty());

    // Remove depends only on the local list's selection.
    pick(*window.localList(), 1);
    EXPECT_TRUE(window.removeButton()->IsEnabled());
    pick(*window.localList(), 1, false);
    EXPECT_FALSE(window.removeButton()->IsEnabled());

    // Everything installed in the same or a newer version.
    publish({remote("Bass", "com.example.bass", 2, 0, "Bass.ggrp"), remote("Lead", "com.example.lead", 3, 0, "x")});
    // Nothing is newer or new, so both lists are empty and a box with the default caption reports
    // it.
    fetch();
    EXPECT_TRUE(window.upgradableEntries().empty());
    EXPECT_TRUE(window.newEntries().empty());
    EXPECT_EQ(window.remoteList()->GetItemCount(), 0);
    ASSERT_EQ(boxes.messages.size(), 1u);
    EXPECT_EQ(boxes.messages[0], "Everything is up to date");
    EXPECT_EQ(boxes.titles[0], wxString(wxMessageBoxCaptionStr).utf8_string());
}

TEST_F(CatalogGUITest, TheDescriptionShowsAmpersandsAsTheCatalogWritesThem) {
    // The label must not read "&" as a mnemonic marker and drop it.
    publish({CatalogEntry("Drums & bass", "com.example.db", "Kick & snare && more", "db@example.org", "Tom & Jerry",
                          "DB.ggrp", "", 1, 0, 0, 5701)});
    CatalogGUI& window = open();
    ModalAnswers boxes;
    fetch();
    ASSERT_EQ(window.remoteList()->GetItemCount(), 1);
    pick(*window.remoteList(), 0);
    // GetLabelText drops mnemonic markers. Getting the catalog text back exactly, including "&&",
    // shows the window escaped every ampersand when it set the label.
    EXPECT_EQ(window.descriptionText()->GetLabelText().utf8_string(),
              "Drums & bass\nBy Tom & Jerry <db@example.org>\n\nKick & snare && more");
}

// Drums is fetched relative to the catalog folder and Pad from an absolute URL elsewhere on the
// server, so both URL forms get exercised.
TEST_F(CatalogGUITest, ADownloadAndAnUpgradeEnterTheLibraryAndThePalette) {
    install("Pad.ggrp", "Pad", "com.example.pad", "1.2");
    const std::string drums = groupText("Drums", "com.example.drums", "1.0");
    const std::string pad = groupText("Pad", "com.example.pad", "1.10");
    server_->addFile("catalog/0.5701/Drums.ggrp", drums);
    server_->addFile("mirror/Pad.ggrp", pad);
    publish({remote("Drums", "com.example.drums", 1, 0, "Drums.ggrp"),
             remote("Pad", "com.example.pad", 1, 10, server_->url("/mirror/Pad.ggrp")),
             remote("Keys", "com.example.keys", 0, 5, "Keys.ggrp")});
    GizmolsTree& palette = openPalette();
    CatalogGUI& window = open();
    ModalAnswers boxes;
    fetch();
    ASSERT_EQ(rowsOf(*window.remoteList()), (std::vector<std::string>{"Pad|1.10", "Drums|1.0", "Keys|0.5"}));

    pick(*window.remoteList(), remoteRow("Drums"));
    press(CatalogGUI::idDownload);
    EXPECT_TRUE(boxes.titles.empty());
    // The downloaded file is stored byte for byte under the library folder.
    EXPECT_EQ(readWholeFile(groupPath("Drums.ggrp")), drums);
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(0), "Group downloaded");
    // A downloaded entry leaves the remote list, and its group is appended to the local list.
    EXPECT_EQ(rowsOf(*window.remoteList()), (std::vector<std::string>{"Pad|1.10", "Keys|0.5"}));
    EXPECT_EQ(rowsOf(*window.localList()),
              (std::vector<std::string>{"Pad|1.2|Author of Pad", "Drums|1.0|Author of Drums"}));
    EXPECT_FALSE(window.downloadButton()->IsEnabled());
    EXPECT_TRUE(window.descriptionText()->GetLabel().empty());
    CatalogRecord record;
    ASSERT_TRUE(Factory::instance().recordFor("com.example.drums", record));
    EXPECT_TRUE(record.isGroup);
    // The palette picks up library changes only when the idle generator runs.
    GuiIdleGenerator::instance().idle();
    EXPECT_TRUE(treeShows(*palette.getTree(), palette.getTree()->GetRootItem(), "Drums"));

    pick(*window.remoteList(), remoteRow("Pad"));
    ASSERT_TRUE(window.upgradeButton()->IsEnabled());
    press(CatalogGUI::idUpgrade);
    EXPECT_TRUE(boxes.titles.empty());
    EXPECT_EQ(readWholeFile(groupPath("Pad.ggrp")), pad);
    EXPECT_EQ(rowsOf(*window.remoteList()), std::vector<std::string>{"Keys|0.5"});
    // The upgraded Pad now comes after Drums in the local list.
    EXPECT_EQ(rowsOf(*window.localList()),
              (std::vector<std::string>{"Drums|1.0|Author of Drums", "Pad|1.10|Author of Pad"}));
    // The download refilled both lists itself, so the next idle finds nothing stale and listFills
    // stays the same.
    const int fills = window.listFills();
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(window.listFills(), fills) << "the download filled the lists already";
}

// The patchbay's background menu must offer a downloaded group without restarting anything.
TEST_F(CatalogGUITest, ADownloadedGroupIsOfferedAtOnceByThePatchbaysBackgroundMenu) {
    server_->addFile("catalog/0.5701/Drums.ggrp", groupText("Drums", "com.example.drums", "1.0"));
    publish({remote("Drums", "com.example.drums", 1, 0, "Drums.ggrp")});
    GizmolGroup root;
    root.setName("main");
    wxCommandProcessor commands;
    // A parentless frame owned by the toolkit. It is destroyed at the end, and events are pumped
    // so it is gone before teardown.
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "patchbay", wxPoint(300, 40), wxSize(600, 500));
    Patchbay* patchbay = new Patchbay(frame, &commands, wxDefaultPosition, wxSize(600, 500));
    patchbay->setGroup(&root);
    // prepareContextMenu rebuilds the menu; getBackgroundMenu is read only after that.
    ASSERT_NE(patchbay->prepareContextMenu(wxPoint(300, 250)), nullptr);
    EXPECT_FALSE(menuShows(*patchbay->getBackgroundMenu(), "Drums"));

    CatalogGUI& window = open();
    ModalAnswers boxes;
    fetch();
    pick(*window.remoteList(), remoteRow("Drums"));
    press(CatalogGUI::idDownload);
    EXPECT_TRUE(boxes.titles.empty());
    // The new group reaches the menu after one idle pass.
    GuiIdleGenerator::instance().idle();
    ASSERT_NE(patchbay->prepareContextMenu(wxPoint(300, 250)), nullptr);
    EXPECT_TRUE(menuShows(*patchbay->getBackgroundMenu(), "Drums"));
    frame->Destroy();
    pumpEvents(20);
}

// Each case must leave exactly the installed Pad.ggrp in the folder, and its bytes unchanged.
TEST_F(CatalogGUITest, AFailedDownloadOrUpgradeStoresNothingAndKeepsTheInstalledGroup) {
    const std::string padPath = install("Pad.ggrp", "Pad", "com.example.pad", "1.2");
    const std::string installed = readWholeFile(padPath);
    server_->addFile("catalog/0.5701/Html.ggrp", "<html><body>Not found</body></html>");
    struct Case {
        CatalogEntry entry;
        std::string url;     // as the box names it
        std::string reason;  // the box's second line, or a part of it
    };
    // A URL on a port where nothing listens, so the connection itself fails.
    const std::string closed = HttpTestServer::closedPortUrl("/Cello.ggrp");
    const std::string folder = server_->url("/catalog/0.5701/");
    const std::vector<Case> cases = {
        {remote("Cello", "com.example.cello", 1, 0, closed), closed, "Could not connect to host"},
        {remote("Gone", "com.example.gone", 1, 0, "Gone.ggrp"), folder + "Gone.ggrp", "404"},
        {remote("Error", "com.example.error", 1, 0, server_->url("/error-page/Error.ggrp")),
         server_->url("/error-page/Error.ggrp"), "500"},
        {remote("Html", "com.example.html", 1, 0, "Html.ggrp"), folder + "Html.ggrp", "not a group file"},
        {remote("Pad", "com.example.pad", 2, 0, "Pad.ggrp"), folder + "Pad.ggrp", "404"},
        {remote("Pad", "com.example.pad", 2, 0, "Html.ggrp"), folder + "Html.ggrp", "not a group file"},
        {remote("Ftp", "com.example.ftp", 1, 0, "ftp://127.0.0.1/Ftp.ggrp"), "ftp://127.0.0.1/Ftp.ggrp", "http"},
        {remote("File", "com.example.file", 1, 0, "file://" + padPath), "file://" + padPath, "http"},
    };
    for (const Case& c : cases) {
        publish({c.entry});
        // The window is opened for the first case and reused by the rest.
        CatalogGUI& window = window_ ? *window_ : open();
        // A fresh recorder for each case, so every case must open exactly one box.
        ModalAnswers boxes;
        fetch();
        ASSERT_EQ(window.remoteList()->GetItemCount(), 1) << c.url;
        pick(*window.remoteList(), 0);
        // The Pad entries at 2.0 are newer than the installed 1.2, so they are offered as
        // upgrades; every other entry is a download.
        press(c.entry.name() == "Pad" ? CatalogGUI::idUpgrade : CatalogGUI::idDownload);
        ASSERT_EQ(boxes.titles.size(), 1u) << c.url;
        EXPECT_EQ(boxes.titles[0], "Unable to download group");
        const std::string head = "Unable to download " + c.url + "\n";
        EXPECT_EQ(boxes.messages[0].substr(0, head.size()), head);
        EXPECT_NE(boxes.messages[0].find(c.reason, head.size()), std::string::npos) << boxes.messages[0];
        // A failed connection gives exactly two lines, the URL line and the reason, with nothing
        // appended.
        if (c.reason == "Could not connect to host") EXPECT_EQ(boxes.messages[0], head + c.reason);

        // The folder listing catches leftover partial or temporary files that the failed transfer
        // might have created.
        std::vector<std::string> files;
        for (const auto& item : std::filesystem::directory_iterator(base() + "/groups"))
            files.push_back(item.path().filename());
        EXPECT_EQ(files, std::vector<std::string>{"Pad.ggrp"}) << c.url;
        EXPECT_EQ(readWholeFile(padPath), installed) << c.url;
        ASSERT_EQ(library().catalogEntries().size(), 1u);
        EXPECT_EQ(rowsOf(*window.localList()), std::vector<std::string>{"Pad|1.2|Author of Pad"});
        EXPECT_EQ(window.remoteList()->GetItemCount(), 1) << "the entry stays on offer";
    }
}

TEST_F(CatalogGUITest, RemoveAsksThenDeletesTheFileAndItsPaletteEntry) {
    const std::string pad = install("Pad.ggrp", "Pad", "com.example.pad", "1.2");
    const std::string bass = install("Bass.ggrp", "Bass", "com.example.bass", "1.0");
    GizmolsTree& palette = openPalette();
    CatalogGUI& window = open();
    ModalAnswers boxes;

    pick(*window.localList(), 0);
    // The first confirmation gets Cancel, so nothing may be deleted.
    boxes.answers = {wxID_CANCEL};
    press(CatalogGUI::idRemove);
    ASSERT_EQ(boxes.titles.size(), 1u);
    EXPECT_EQ(boxes.titles[0], "Confirm");
    EXPECT_EQ(boxes.messages[0], "Delete this file? : " + pad);
    EXPECT_TRUE(std::filesystem::exists(pad));
    EXPECT_EQ(window.localList()->GetItemCount(), 2);

    // The queued Cancel is used up, so this confirmation is answered OK.
    press(CatalogGUI::idRemove);  // answered OK
    ASSERT_EQ(boxes.titles.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(pad));
    EXPECT_EQ(rowsOf(*window.localList()), std::vector<std::string>{"Bass|1.0|Author of Bass"});
    EXPECT_FALSE(window.removeButton()->IsEnabled());
    CatalogRecord record;
    EXPECT_FALSE(Factory::instance().recordFor("com.example.pad", record));
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(treeShows(*palette.getTree(), palette.getTree()->GetRootItem(), "Pad"));
    EXPECT_TRUE(treeShows(*palette.getTree(), palette.getTree()->GetRootItem(), "Bass"));

    // A file that cannot be deleted keeps its row.
    std::filesystem::remove(bass);
    // A non-empty folder now has the file's name, so deleting it fails.
    std::filesystem::create_directories(bass + "/inside");
    pick(*window.localList(), 0);
    press(CatalogGUI::idRemove);
    // Two boxes per attempt: the confirmation, then the failure notice with the default caption.
    ASSERT_EQ(boxes.titles.size(), 4u);
    EXPECT_EQ(boxes.messages[2], "Delete this file? : " + bass);
    EXPECT_EQ(boxes.messages[3], "Unable to delete file");
    EXPECT_EQ(boxes.titles[3], wxString(wxMessageBoxCaptionStr).utf8_string());
    EXPECT_EQ(rowsOf(*window.localList()), std::vector<std::string>{"Bass|1.0|Author of Bass"});
    // A failed delete keeps the factory record as well as the row.
    EXPECT_TRUE(Factory::instance().recordFor("com.example.bass", record));
}

TEST_F(CatalogGUITest, ABurstOfGroupChangesRefillsTheListsOnceAtTheNextIdle) {
    CatalogGUI& window = open();
    const int fills = window.listFills();
    install("A.ggrp", "A", "com.example.a", "1.0");
    install("B.ggrp", "B", "com.example.b", "1.0");
    // Three library changes in a row: two additions and a removal.
    library().removeGroupFile(groupPath("A.ggrp"));
    // Each change only marks the lists stale; none refills them on the spot.
    EXPECT_TRUE(window.areListsStale());
    EXPECT_EQ(window.listFills(), fills) << "nothing is filled in the middle of the burst";
    // Two idle passes but one refill: the first clears the stale mark, so the second does nothing.
    GuiIdleGenerator::instance().idle();
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(window.listFills(), fills + 1);
    EXPECT_EQ(rowsOf(*window.localList()), std::vector<std::string>{"B|1.0|Author of B"});

    // Records that are not groups leave the lists alone.
    window.entriesAdded({CatalogRecord("test.Module", "Module", "Test\tModule")});
    // The record is not a group, so the lists are not marked stale.
    EXPECT_FALSE(window.areListsStale());
}

TEST_F(CatalogGUITest, TheMainWindowMakesTheGroupManagerHidden) {
    auto* main = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                      GizmolApp::mainWindowStyle());
    main->initialize();
    // The group manager is found by its window name under the main window, which created it
    // without showing it.
    auto* window = dynamic_cast<CatalogGUI*>(wxWindow::FindWindowByName("CatalogGUI", main));
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "Group Manager");
    // Close(true) forces the close, and pumping events lets the deferred destruction complete
    // inside the test.
    main->Close(true);
    pumpEvents(50);
}

}  // namespace
}  // namespace sarnox::test
