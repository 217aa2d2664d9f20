// Downloads of the group manager and the version check against slow servers: the main window keeps handling its
// timer while a trickling server is read, Cancel in the progress dialog ends the transfer at once and stores
// nothing, and a transfer that receives nothing for the stall limit fails with the usual box.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "app/CatalogGUI.h"
#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/ProgressListenerDialog.h"
#include "app/VersionCheck.h"
#include "app/WxUserNotifier.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "factory/Catalog.h"
#include "factory/GroupFactory.h"
#include "factory/GroupLibraryFixture.h"
#include "support/HttpTestServer.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

/// What the user waits at most between Cancel and the end of the transfer, in milliseconds.
constexpr long cancelBoundMs = 1000;

// duration_cast truncates toward zero, so 999.9 ms counts as 999 and still passes the strict check
// against cancelBoundMs.
long millisecondsBetween(Clock::time_point from, Clock::time_point to) {
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count());
}
/// Main-window timer ticks handled while the dialog is up before the test presses Cancel.
constexpr int ticksBeforeCancel = 10;

/// Records like its base and gives the program the GUI's real progress dialog.
class RealProgressNotifier : public RecordingNotifier {
public:
    // The base call records the title in progressTitles. The returned reporter comes from
    // WxUserNotifier, so the real dialog appears and shownProgressDialog can find it.
    std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text, int maximum,
                                                    bool canCancel) override {
        RecordingNotifier::beginProgress(title, text, maximum, canCancel);
        return WxUserNotifier().beginProgress(title, text, maximum, canCancel);
    }
};

/// The progress dialog on the screen, if any.
ProgressListenerDialog* shownProgressDialog() {
    // Hidden dialogs are skipped, so a dialog that is only hidden is never found and never
    // clicked.
    for (wxWindow* window : wxTopLevelWindows) {
        auto* dialog = dynamic_cast<ProgressListenerDialog*>(window);
        if (dialog && dialog->IsShown()) return dialog;
    }
    return nullptr;
}

// Unlike shownProgressDialog, this also counts hidden dialogs, so a dialog that is hidden but
// still alive after the transfer fails the check.
bool anyProgressDialogLeft() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<ProgressListenerDialog*>(window)) return true;
    return false;
}

/// How the user stops a transfer.
enum class Gesture { PressCancel, CloseDialog };

/// Counts the idle broadcasts of the main window's timer that come while a
/// progress dialog is up, and stops the transfer at the tenth.
class StopAfterTicks : public GuiIdleListener {
public:
    // The listener is registered for exactly the object's lifetime, so each loop case gets a fresh
    // counter that stops hearing ticks at the end of its iteration.
    explicit StopAfterTicks(Gesture gesture) : gesture_(gesture) { GuiIdleGenerator::instance().addListener(this); }
    ~StopAfterTicks() override { GuiIdleGenerator::instance().removeListener(this); }

    // Ticks count only while a dialog is shown, and counting stops once stopped is set. With
    // ticksBeforeCancel at 10, the tenth tick raises ticks to 10, passes the check and stops the
    // transfer, and ticks stays at 10 afterwards.
    void onGuiIdle() override {
        ProgressListenerDialog* dialog = shownProgressDialog();
        if (!dialog || stopped) return;
        if (++ticks < ticksBeforeCancel) return;
        wxWindow* button = dialog->FindWindow(wxID_CANCEL);
        // A failed ASSERT here returns only from onGuiIdle, not from the test, so the test body
        // then also fails on user.stopped.
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->IsEnabled()) << "the dialog takes input while the other windows do not";
        stopped = true;
        // The time is taken before the gesture, so the measured delay includes handling the Cancel
        // or close event itself.
        stoppedAt = Clock::now();
        if (gesture_ == Gesture::CloseDialog) {
            dialog->Close();
            return;
        }
        // The click is built and processed synchronously by the button's own handler, as a real
        // press would be.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // These fields are public so the test body can read the count, the flag and the time after the
    // transfer returns.
    int ticks = 0;
    bool stopped = false;
    Clock::time_point stoppedAt;

private:
    Gesture gesture_;
};

class TransferProgressTest : public ShellFixture {
protected:
    // A server that did not start skips the test instead of failing it. The window is registered
    // with the app and initialized before it is shown, and the manager is looked up by name among
    // its children.
    void SetUp() override {
        ShellFixture::SetUp();
        server_ = std::make_unique<HttpTestServer>();
        if (!server_->running()) GTEST_SKIP() << server_->error();
        progress_ = std::make_unique<RealProgressNotifier>();
        main_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                     GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(main_);
        main_->initialize();
        main_->Show();
        manager_ = dynamic_cast<CatalogGUI*>(wxWindow::FindWindowByName("CatalogGUI", main_));
        ASSERT_NE(manager_, nullptr);
        manager_->Show();
        pumpEvents();
    }

    // The window is closed and unregistered before the notifier and server it used are released.
    void TearDown() override {
        closeMainWindow(main_);
        guiApp().setMainWindow(nullptr);
        progress_.reset();
        server_.reset();
        ShellFixture::TearDown();
    }

    // The event names the manager as its source and is handled synchronously, so a pressed command
    // has fully run when press returns.
    void press(int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(manager_);
        manager_->ProcessWindowEvent(event);
    }

    // The item is selected and the selection event is also sent by hand, so the manager's handler
    // runs here instead of depending on the control to emit it.
    void selectRemoteRow(long row) {
        wxListCtrl& list = *manager_->remoteList();
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        wxListEvent event(wxEVT_LIST_ITEM_SELECTED, list.GetId());
        event.SetEventObject(&list);
        event.m_itemIndex = row;
        list.GetEventHandler()->ProcessEvent(event);
    }

    /// Publishes a catalog of one group to download from the address, and fetches it.
    void offerGroup(const std::string& url) {
        // The catalog is fetched from catalog/0.5701/catalog.xml below the configured server
        // address; the stall test's expected message shows the same path.
        server_->addFile("catalog/0.5701/catalog.xml",
                         catalogText({CatalogEntry("Drums", "com.example.drums", "Beats", "d@example.org", "Dee", url,
                                                   "", 1, 0, 0, 5701)}));
        AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/"));
        press(CatalogGUI::idGetRemoteCatalog);
        // Row 0 is the only entry, and selecting it is what enables Download.
        ASSERT_EQ(manager_->remoteList()->GetItemCount(), 1);
        selectRemoteRow(0);
        ASSERT_TRUE(manager_->downloadButton()->IsEnabled());
    }

    std::vector<std::string> groupFiles() const {
        std::vector<std::string> names;
        for (const auto& item : fs::directory_iterator(base() + "/groups")) names.push_back(item.path().filename());
        return names;
    }

    // Reads field 0 of the manager's status bar as UTF-8, for comparing with plain strings.
    std::string status() const { return manager_->GetStatusBar()->GetStatusText(0).utf8_string(); }

    std::unique_ptr<HttpTestServer> server_;
    std::unique_ptr<RealProgressNotifier> progress_;
    // Not deleted here; TearDown hands it to closeMainWindow.
    GizmolMainWindow* main_ = nullptr;
    CatalogGUI* manager_ = nullptr;
};

TEST_F(TransferProgressTest, WhileATrickleIsReadTheMainWindowTicksAndCancelEndsTheTransferStoringNothing) {
    // Each server trickles a byte every fifth of a second for half a minute.
    const std::vector<std::string> groupsBefore = groupFiles();
    // Shared by the first and fourth cases, which both cancel a catalog fetch.
    const auto catalogCancelled = [&] {
        EXPECT_TRUE(manager_->remoteEntries().empty());
        EXPECT_EQ(manager_->remoteList()->GetItemCount(), 0);
        EXPECT_EQ(status(), "Fetching remote catalog cancelled");
    };
    struct Case {
        const char* what;
        Gesture gesture;
        std::function<void()> prepare;
        std::function<void()> start;
        std::function<void()> checkNothingStored;
    };
    // The group case's prepare calls offerGroup, which fetches the catalog quickly from the server
    // root. That records an extra "Fetching remote catalog" title, which is why the final list
    // shows two in a row.
    const std::vector<Case> cases = {
        {"the catalog", Gesture::PressCancel,
         [&] { AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/trickle/150/")); },
         [&] { press(CatalogGUI::idGetRemoteCatalog); }, catalogCancelled},
        {"a group", Gesture::PressCancel, [&] { offerGroup(server_->url("/trickle/150/Drums.ggrp")); },
         [&] { press(CatalogGUI::idDownload); },
         [&] {
             EXPECT_EQ(groupFiles(), groupsBefore);
             EXPECT_TRUE(GroupFactory::existingInstance()->catalogEntries().empty());
             EXPECT_EQ(manager_->remoteList()->GetItemCount(), 1) << "the group stays on offer";
             EXPECT_EQ(status(), "Download cancelled");
         }},
        {"the version text", Gesture::PressCancel,
         [&] { AppConfig::instance().writeString(versionCheckAddressKey, server_->url("/trickle/150/version")); },
         [&] {
             wxCommandEvent command(wxEVT_MENU, idVersionCheck);
             main_->onVersionCheck(command);
         },
         [] {}},
        {"the catalog, its dialog closed", Gesture::CloseDialog,
         [&] { AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/trickle/150/")); },
         [&] { press(CatalogGUI::idGetRemoteCatalog); }, catalogCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        // Collects the titles and messages of boxes shown during this case only.
        ModalAnswers boxes;
        // It is created after prepare, so the dialog of offerGroup's quick fetch is never counted
        // or cancelled.
        StopAfterTicks user(c.gesture);
        // The snapshot is taken after prepare, so the dialogs + 1 check counts only the dialog
        // opened by start.
        const size_t dialogs = progress_->progressTitles.size();
        c.start();
        // start returns only when the transfer has ended. ended minus stoppedAt is therefore how
        // long the cancel took to finish it.
        const Clock::time_point ended = Clock::now();

        ASSERT_TRUE(user.stopped) << "the main window's timer ran while the server was read";
        // Exactly ten, because onGuiIdle stops counting once stopped is set.
        EXPECT_EQ(user.ticks, ticksBeforeCancel);
        EXPECT_LT(millisecondsBetween(user.stoppedAt, ended), cancelBoundMs);
        EXPECT_EQ(progress_->progressTitles.size(), dialogs + 1);
        EXPECT_FALSE(anyProgressDialogLeft()) << "the dialog went with the transfer";
        // gtest evaluates the streamed text only on failure, so front() is only reached when the
        // vector is non-empty.
        EXPECT_TRUE(boxes.titles.empty()) << "a cancelled transfer shows no box: " << boxes.messages.front();
        EXPECT_TRUE(progress_->messages.empty()) << progress_->messages.front().text;
        EXPECT_TRUE(main_->IsEnabled()) << "the windows take input again";
        EXPECT_TRUE(manager_->IsEnabled());
        c.checkNothingStored();
    }
    // The five titles cover four cases plus the catalog fetch made by the group case's prepare.
    EXPECT_EQ(progress_->progressTitles,
              (std::vector<std::string>{"Fetching remote catalog", "Fetching remote catalog", "Downloading group",
                                        "Version Check", "Fetching remote catalog"}));
}

// Setting the limit to one second keeps each stalled transfer short.
TEST_F(TransferProgressTest, ATransferThatReceivesNothingForTheStallLimitFailsWithTheUsualBox) {
    // The user's limit is 15 s; the test's is one.
    AppConfig::instance().writeString("/transfer_stall_seconds", "1");
    const std::vector<std::string> groupsBefore = groupFiles();

    AppConfig::instance().writeString(CatalogGUI::serverKey, server_->url("/stall/"));
    press(CatalogGUI::idGetRemoteCatalog);
    // A failed catalog fetch is reported through the notifier's message record, whereas a failed
    // group download shows a modal box.
    ASSERT_EQ(progress_->messages.size(), 1u);
    EXPECT_EQ(progress_->messages[0].title, "Unable to load catalog file");
    EXPECT_EQ(progress_->messages[0].text,
              "Unable to load " + server_->url("/stall/catalog/0.5701/catalog.xml") + "\nNothing arrived for 1 seconds");
    EXPECT_EQ(status(), "Unable to fetch remote catalog");

    // The box collector is created here, so only the download's box is caught. offerGroup fetches
    // from the server root, which does not stall.
    ModalAnswers boxes;
    offerGroup(server_->url("/stall/Drums.ggrp"));
    press(CatalogGUI::idDownload);
    ASSERT_EQ(boxes.titles.size(), 1u);
    EXPECT_EQ(boxes.titles[0], "Unable to download group");
    EXPECT_EQ(boxes.messages[0],
              "Unable to download " + server_->url("/stall/Drums.ggrp") + "\nNothing arrived for 1 seconds");
    EXPECT_EQ(groupFiles(), groupsBefore);
    // The failed download leaves the group on offer, as a cancelled one does.
    EXPECT_EQ(manager_->remoteList()->GetItemCount(), 1);
}

}  // namespace
}  // namespace sarnox::test
