// The group manager against a hostile catalog on a local HTTP server: texts cut by the catalog reader before they
// reach the window, a bounded number of rows, and an entry without a type id refused while the installed group keeps
// its type.
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include "app/CatalogGUI.h"
#include "factory/Catalog.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "support/HttpTestServer.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// A catalog entry element; empty texts are written as empty attributes.
std::string boundsCatalogEntry(const std::string& type, const std::string& name, const std::string& author,
                               const std::string& email, const std::string& description, const std::string& url) {
    // Only the description goes through catalogEscape. The attribute texts are pasted in as given,
    // so callers pass texts without quotes or markup characters; the tests use runs of one letter.
    // The fixed gizmolVersion 0.5701 matches the catalog folder that publishEntries writes to.
    return "\t<CatalogEntry type=\"" + type + "\" name=\"" + name + "\" author=\"" + author + "\" url=\"" + url +
           "\" email=\"" + email + "\" version=\"1.0\" gizmolVersion=\"0.5701\">" + catalogEscape(description) +
           "</CatalogEntry>\n";
}

// Each test gets its own HTTP server, and the configured catalog server points at it, so the
// window fetches only what the test publishes.
class CatalogBoundsTest : public ShellFixture {
protected:
    // GTEST_SKIP inside SetUp skips the test body when the server cannot start. The server key is
    // written only after start because its URL comes from the running server.
    void SetUp() override {
        ShellFixture::SetUp();
        server_ = std::make_unique<HttpTestServer>();
        if (!server_->running()) GTEST_SKIP() << server_->error();
        AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/"));
    }

    // The window is destroyed first, and events are pumped so its deferred deletion completes
    // while the server still exists. Teardown then runs in the reverse order of SetUp.
    void TearDown() override {
        if (window_) window_->Destroy();
        window_ = nullptr;
        pumpEvents(20);
        server_.reset();
        ShellFixture::TearDown();
    }

    /// Publishes a catalog of the entry elements.
    void publishEntries(const std::string& entries) {
        // The window looks for its catalog under catalog/<program version>/catalog.xml on the
        // server, so the file must sit at this exact path.
        server_->addFile("catalog/0.5701/catalog.xml",
                         "<?xml version=\"1.0\"?>\n<!DOCTYPE Catalog SYSTEM \"Catalog.dtd\">\n<Catalog>\n" + entries +
                             "</Catalog>\n");
    }

    CatalogGUI& openWindow() {
        // A parentless top-level frame: the toolkit owns it, and TearDown releases it through
        // Destroy.
        window_ = new CatalogGUI(nullptr, "Group Manager", wxDefaultPosition, wxSize(700, 600), 0, "CatalogGUI");
        window_->Show();
        return *window_;
    }

    /// Presses "Get remote catalog" and handles events until the condition holds.
    template <typename Condition>
    bool fetchUntil(Condition condition) {
        // Sends the button's event straight to the window instead of clicking.
        // waitWhileHandlingEvents returns false if the condition still fails at the limit, and the
        // ASSERTs turn that into a failure.
        wxCommandEvent event(wxEVT_BUTTON, CatalogGUI::idGetRemoteCatalog);
        event.SetEventObject(window_);
        window_->ProcessWindowEvent(event);
        return waitWhileHandlingEvents(condition, 120000);
    }

    std::unique_ptr<HttpTestServer> server_;
    CatalogGUI* window_ = nullptr;
};

// One oversized entry followed by exactly maxShownRemoteEntries small ones, so the catalog holds
// one entry more than the window will list.
TEST_F(CatalogBoundsTest, AHugeEntryReachesTheWindowCutByTheReaderAndTheRowsShownAreBounded) {
    const std::string name(5000000, 'N');
    const std::string author(100000, 'A');
    const std::string email(100000, 'E');
    const std::string description(1000000, 'D');
    std::string entries = boundsCatalogEntry("com.example.big", name, author, email, description, "Big.ggrp");
    // With many small entries plus the big one, the total is many + 1, which is what the status
    // text below reports.
    const long many = CatalogGUI::maxShownRemoteEntries;
    for (long i = 0; i < many; ++i) {
        const std::string n = std::to_string(i);
        entries += boundsCatalogEntry("com.example.g" + n, "Group " + n, "me", "me@example.org", "", n + ".ggrp");
    }
    publishEntries(entries);
    CatalogGUI& window = openWindow();
    // Records any modal box. An empty record means no box opened, in particular no "up to date"
    // box.
    ModalAnswers boxes;
    ASSERT_TRUE(fetchUntil([&] { return window.remoteList()->GetItemCount() > 0; }));
    EXPECT_TRUE(boxes.titles.empty());
    EXPECT_TRUE(notifier().messages.empty());

    // The reader cut the texts: the window never held the long ones.
    ASSERT_EQ(window.remoteEntries().size(), static_cast<size_t>(many) + 1);
    const CatalogEntry& big = window.remoteEntries()[0];
    // Each text is cut to its limit including the dots: for a limit of L, the result is L-3 copies
    // of the letter followed by "...", L characters in all.
    EXPECT_EQ(big.name(), name.substr(0, kCatalogMaxNameChars - 3) + "...");
    EXPECT_EQ(big.author(), author.substr(0, kCatalogMaxNameChars - 3) + "...");
    EXPECT_EQ(big.email(), email.substr(0, kCatalogMaxNameChars - 3) + "...");
    EXPECT_EQ(big.description(), description.substr(0, kCatalogMaxDescriptionChars - 3) + "...");

    // What the controls were handed.
    wxListCtrl& list = *window.remoteList();
    // The row count stops at the cap, one below the number of entries.
    EXPECT_EQ(list.GetItemCount(), many);
    EXPECT_EQ(list.GetItemText(0).utf8_string(), big.name());
    EXPECT_EQ(window.GetStatusBar()->GetStatusText(1).utf8_string(),
              "Only the first " + std::to_string(many) + " of " + std::to_string(many + 1) +
                  " catalog entries are shown");
    // As a click would: first mark the row selected, then deliver the list's selection event,
    // whose handler enables the buttons and fills the description.
    list.SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxListEvent selected(wxEVT_LIST_ITEM_SELECTED, list.GetId());
    selected.SetEventObject(&list);
    selected.m_itemIndex = 0;
    list.GetEventHandler()->ProcessEvent(selected);
    EXPECT_TRUE(window.downloadButton()->IsEnabled());
    const wxString shown = window.descriptionText()->GetLabelText();
    EXPECT_EQ(shown.utf8_string(), CatalogGUI::describeEntry(big));
    // The bound allows three cut texts of name length, one of description length, and 16
    // characters for the fixed parts of describeEntry. Those parts total nine ("\n", "By ", " <",
    // ">", "\n\n"), well under 16.
    EXPECT_LE(shown.length(), 3 * kCatalogMaxNameChars + kCatalogMaxDescriptionChars + 16);
}

// The served file carries the installed type id at version 9.0. If the entry were accepted, it
// could replace the user's group.
TEST_F(CatalogBoundsTest, AnEntryWithoutATypeIdIsRefusedAndTheInstalledGroupKeepsItsType) {
    const std::string mine = base() + "/groups/Drums.ggrp";
    writeWholeFile(mine, groupFileText(GroupAttributes{"My drums", "user.mydrums", "me", "1.0", ""}));
    const std::string mineBytes = readWholeFile(mine);
    CatalogEntry installed;
    // Registers the file with the library, so the type id user.mydrums now resolves to this file.
    ASSERT_TRUE(GroupFactory::existingInstance()->addGroupFile(mine, installed));
    // The file the entry names is a group of the installed type.
    server_->addFile("catalog/0.5701/Drums.ggrp",
                     groupFileText(GroupAttributes{"Sneaky drums", "user.mydrums", "", "9.0", ""}));
    // An empty type, written as type="" by boundsCatalogEntry.
    publishEntries(boundsCatalogEntry("", "Sneaky drums", "x", "x@example.org", "Better drums", "Drums.ggrp"));

    CatalogGUI& window = openWindow();
    ModalAnswers boxes;
    // The refusal is expected through the notifier, not as a modal box, so the wait ends on the
    // first recorded message.
    ASSERT_TRUE(fetchUntil([&] { return !notifier().messages.empty(); }));
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].title, "Unable to parse catalog file");
    EXPECT_NE(notifier().messages[0].text.find("\"Sneaky drums\" has no type id"), std::string::npos)
        << notifier().messages[0].text;
    // A refused catalog must not fall through to the empty-list case, which opens a box saying
    // everything is up to date.
    EXPECT_TRUE(boxes.titles.empty()) << "a refused catalog is not up to date";
    EXPECT_EQ(window.remoteList()->GetItemCount(), 0);
    EXPECT_TRUE(window.remoteEntries().empty());

    // The type id must still lead to the user's own file, and the file's bytes must be untouched.
    CatalogRecord record;
    ASSERT_TRUE(Factory::instance().recordFor("user.mydrums", record));
    EXPECT_EQ(GroupFactory::existingInstance()->fileOf(record), mine);
    EXPECT_EQ(readWholeFile(mine), mineBytes);
}

}  // namespace
}  // namespace sarnox::test
