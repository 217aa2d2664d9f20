// The main window's tool commands: Preferences, the tool-window toggles, rescan, import, history reset, version check,
// about and help.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/accel.h>
#include <wx/cmdproc.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/notebook.h>
#include <wx/propgrid/propgrid.h>
#include <wx/toolbar.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/GizmolsTree.h"
#include "app/PreferencesDialog.h"
#include "app/VersionCheck.h"
#include "engine/GizmolGroup.h"
#include "factory/CatalogRecord.h"
#include "factory/GizmolFactory.h"
#include "factory/InstantiationException.h"
#include "factory/UsageHistory.h"
#include "patchbay/Patchbay.h"
#include "patchbay/Scene.h"
#include "support/FileBytes.h"
#include "support/HttpTestServer.h"
#include "RefusingFactory.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;

/// A box or dialog the code under test showed.
struct Shown {
    std::string title;
    // For the Preferences dialog this holds the sheet's window name; for other boxes, their
    // message text.
    std::string message;
    // Message-box style bits (icons and buttons); 0 for any other dialog.
    long style = 0;
};

/// Answers the Preferences dialog (after letting `edit` work on its grid)
/// and every message box, and records what came up.
class DialogAnswers : public wxModalDialogHook {
public:
    // While registered, the hook sees every modal dialog before it shows. Unregister in the
    // destructor ends that, so each test keeps its hook in a scope.
    DialogAnswers() { Register(); }
    ~DialogAnswers() override { Unregister(); }

    std::function<void(PreferencesDialog&)> edit;
    // Returned from ShowModal in place of a user's answer; wxID_CANCEL acts as a cancel.
    int preferencesAnswer = wxID_OK;
    std::vector<Shown> preferences;
    std::vector<Shown> boxes;

protected:
    // Returning anything but wxID_NONE keeps the dialog from showing and makes ShowModal return
    // that value. The code under test therefore runs on without a window appearing.
    int Enter(wxDialog* dialog) override {
        const std::string title = dialog->GetTitle().utf8_string();
        // Preferences is recognised by its dynamic type. edit runs on the live grid before the
        // answer is returned.
        if (auto* sheet = dynamic_cast<PreferencesDialog*>(dialog)) {
            preferences.push_back({title, sheet->GetName().utf8_string(), 0});
            if (edit) edit(*sheet);
            return preferencesAnswer;
        }
        // Message boxes record their message and style; any other dialog only its title. All of
        // them are answered with wxID_OK.
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            boxes.push_back({title, box->GetMessage().utf8_string(), box->GetMessageDialogStyle()});
        else
            boxes.push_back({title, std::string(), 0});
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

/// Changes an entry through the grid, as the user does (the change event follows).
void change(PreferencesDialog& dialog, std::size_t index, const wxVariant& value) {
    // ChangePropertyValue runs the value through validation and sends the change event, so the
    // dialog's handlers see it. An unknown index fails here.
    ASSERT_TRUE(dialog.getGrid()->ChangePropertyValue(dialog.propertyAt(index), value)) << index;
}

/// Chooses one of a choice entry's texts.
void choose(PreferencesDialog& dialog, std::size_t index, const std::string& text) {
    // Sends the text's position in the entry's choices as a long: the third text is sent as 2.
    // Text not in the list fails the assertion, which returns from this helper only.
    const std::vector<std::string>& choices = preferenceEntries()[index].choices;
    const auto found = std::find(choices.begin(), choices.end(), text);
    ASSERT_NE(found, choices.end()) << text;
    change(dialog, index, wxVariant(static_cast<long>(found - choices.begin())));
}

/// A factory that counts its rescans and catalog rebuilds; each one offers one more type.
class CountingFactory : public GizmolFactory {
public:
    std::vector<CatalogRecord> catalog() override {
        std::vector<CatalogRecord> records;
        // Offers 1 + rescans + rebuilds records named Counted0 upward. After two rescans and one
        // rebuild, Counted0 to Counted3 exist.
        for (int i = 0; i <= rescans + rebuilds; ++i)
            records.emplace_back("test.Counted" + std::to_string(i), "Counted " + std::to_string(i),
                                 "Test\tCounted " + std::to_string(i));
        return records;
    }
    // Creates nothing: these tests only need the catalog and the counts.
    std::unique_ptr<Gizmol> create(const std::string&) override { return nullptr; }
    void rescan() override { ++rescans; }
    void rebuildCatalog() override { ++rebuilds; }
    void release() override {}

    int rescans = 0;
    int rebuilds = 0;
};

class ToolCommandsTest : public ShellFixture {
protected:
    // Unlike the command-line tests, the window is shown and events are pumped, so its tool
    // windows and palette exist before the test looks for them.
    GizmolMainWindow& open() {
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        window_->initialize();
        window_->Show();
        pumpEvents();
        return *window_;
    }

    void TearDown() override {
        // closeMainWindow drops the layout's changes first, so closing asks no save question.
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        ShellFixture::TearDown();
    }

    // Calls the handler directly with a bare menu event, skipping the menu bar and the event
    // tables. The first test goes through the event tables instead.
    void command(void (GizmolMainWindow::*handler)(wxCommandEvent&)) {
        wxCommandEvent event(wxEVT_MENU);
        (window_->*handler)(event);
    }

    /// Opens Preferences, lets edit change the grid and closes with answer.
    void preferences(DialogAnswers& answers, std::function<void(PreferencesDialog&)> edit, int answer = wxID_OK) {
        // Stored on the hook, which must be alive when the handler shows the dialog.
        answers.edit = std::move(edit);
        answers.preferencesAnswer = answer;
        command(&GizmolMainWindow::onPreferences);
    }

    /// The configuration file's text (what was written).
    std::string configText() {
        // Flushed first so the file holds what is in memory.
        AppConfig::instance().flush();
        return readFile(AppConfig::instance().filePath());
    }

    Scene& scene() { return *dynamic_cast<Patchbay*>(window_->getPatchbay())->getScene(); }
    // Null once the palette is destroyed; the tool-window test relies on that.
    GizmolsTree* palette() { return dynamic_cast<GizmolsTree*>(wxWindow::FindWindowByName("Palette", window_)); }
    // The number of commands in the undo history.
    std::size_t undoCount() const { return window_->getCommandProcessor()->GetCommands().GetCount(); }

    GizmolMainWindow* window_ = nullptr;
};

// ---- The menu ----

TEST_F(ToolCommandsTest, TheMenuEntriesReachTheirCommands) {
    // Registered before open so its types reach the palette. A reference is kept for counting,
    // although the factory owns the object now.
    auto owned = std::make_unique<CountingFactory>();
    CountingFactory& counting = *owned;
    Factory::instance().registerFactory(std::move(owned));
    // One use recorded so that the history reset has something to clear.
    UsageHistory::countUse("com.sarnox.Constant");
    GizmolMainWindow& window = open();
    // Sends each id through the window's own event processing, so the bindings of the menu ids are
    // exercised.
    auto menu = [&window](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(&window);
        window.ProcessWindowEvent(event);
    };
    DialogAnswers answers;
    menu(wxID_PREFERENCES);
    EXPECT_EQ(answers.preferences.size(), 1u);
    menu(idScanPlugins);
    EXPECT_EQ(counting.rescans, 1);
    menu(idResetHistory);
    EXPECT_TRUE(UsageHistory::all().empty());
    menu(idImport);
    // The import asked for one file and offered one name.
    EXPECT_EQ(guiApp().offeredNames.size(), 1u);
    menu(wxID_ABOUT);
    menu(idVersionCheck);
    // Exactly two boxes: About, and the version check, which finds no server set in this fixture's
    // configuration.
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].title, "About");
    EXPECT_EQ(answers.boxes[1].message.rfind("No version check server is set\n", 0), 0u) << answers.boxes[1].message;
    AppConfig::instance().writeString("/help_file", file("no help here.hlp"));
    // The help file is missing. No modal box comes; the notifier receives a "Help" message naming
    // the path.
    menu(wxID_HELP_CONTENTS);
    EXPECT_EQ(answers.boxes.size(), 2u);
    ASSERT_FALSE(notifier().messages.empty()) << "no help opened: the box says so";
    EXPECT_EQ(notifier().messages.back().title, "Help");
    EXPECT_NE(notifier().messages.back().text.find(file("no help here.hlp") + ": not found\n"), std::string::npos);
}

// ---- Preferences ----

TEST_F(ToolCommandsTest, PreferencesShowsTheTwelveEntriesAndClosingUnchangedWritesNothing) {
    open();
    // Snapshot of the written configuration, compared after both dialogs.
    const std::string before = configText();
    DialogAnswers answers;
    std::vector<std::string> labels;
    std::string folderTitle;
    bool floating = true;
    // The lambda runs inside the hook's Enter, while the dialog is up but not shown.
    preferences(answers, [&](PreferencesDialog& dialog) {
        for (std::size_t i = 0; i < preferenceCount; ++i) labels.push_back(dialog.propertyAt(i)->GetLabel().utf8_string());
        folderTitle = dialog.propertyAt(prefPluginFolder)->GetAttribute(wxPG_DIALOG_TITLE).GetString().utf8_string();
        floating = dialog.propertyAt(prefFloatingFrames)->GetValue().GetBool();
        EXPECT_EQ(dialog.propertyAt(prefFftSize)->GetValueAsString(), "512");
        EXPECT_EQ(dialog.propertyAt(prefFftOverlap)->GetValueAsString(), "2");
        EXPECT_EQ(dialog.propertyAt(prefSampleRate)->GetValueAsString(), "44100 Hz");
        EXPECT_EQ(dialog.GetSize(), wxSize(400, 500));
    });
    ASSERT_EQ(answers.preferences.size(), 1u);
    EXPECT_EQ(answers.preferences[0].title, "Preferences");
    EXPECT_EQ(answers.preferences[0].message, "dialogBox");
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0], "Sample Rate");
    EXPECT_EQ(labels[4], "VST Plugins path");
    EXPECT_EQ(labels[11], "Floating frames");
    EXPECT_EQ(folderTitle, "Select your VST plugins directory");
    EXPECT_FALSE(floating) << "frames float only when the key is 1";
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(configText(), before);

    // Edited, then cancelled: nothing either.
    preferences(answers, [](PreferencesDialog& dialog) { choose(dialog, prefSampleRate, "48000 Hz"); }, wxID_CANCEL);
    EXPECT_TRUE(answers.boxes.empty());
    EXPECT_EQ(configText(), before);
}

TEST_F(ToolCommandsTest, DspChangesAreWrittenAndTheRestartNoticeComesOnce) {
    open();
    DialogAnswers answers;
    preferences(answers, [](PreferencesDialog& dialog) {
        choose(dialog, prefSampleRate, "48000 Hz");
        choose(dialog, prefBufferSize, "64");
        choose(dialog, prefFftSize, "512");
    });
    EXPECT_EQ(AppConfig::instance().readLong("/DSP/SampleRate", 0), 48000);
    EXPECT_EQ(AppConfig::instance().readLong("/DSP/BufferSize", 0), 64);
    EXPECT_EQ(AppConfig::instance().readLong("/DSP/FFTSize", 0), 512);
    // On disk at once: a crash or a kill before the end keeps them.
    const std::string onDisk = readFile(AppConfig::instance().filePath());
    EXPECT_NE(onDisk.find("SampleRate=48000"), std::string::npos) << onDisk;
    EXPECT_NE(onDisk.find("BufferSize=64"), std::string::npos) << onDisk;
    // Three changed entries still give only one restart notice, and it warns.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Preferences");
    EXPECT_EQ(answers.boxes[0].message, "You'll need to restart Gizmol for changes to take effect.");
    EXPECT_TRUE(answers.boxes[0].style & wxICON_WARNING);
}

TEST_F(ToolCommandsTest, AMissingPluginFolderIsRefusedAndTheOtherChangesApply) {
    open();
    const std::string folder = AppConfig::instance().readString("/VST/Path", "");
    DialogAnswers answers;
    // A missing plugin folder brings an error box and leaves the stored path alone. The tips
    // change in the same dialog is still written.
    preferences(answers, [this](PreferencesDialog& dialog) {
        change(dialog, prefPluginFolder, wxVariant(wxString::FromUTF8(file("no such folder").c_str())));
        change(dialog, prefShowTips, wxVariant(false));
    });
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "VST Plugins Path");
    EXPECT_EQ(answers.boxes[0].message, "The directory cannot be found");
    EXPECT_TRUE(answers.boxes[0].style & wxICON_ERROR);
    EXPECT_EQ(AppConfig::instance().readString("/VST/Path", ""), folder);
    EXPECT_EQ(AppConfig::instance().readLong("/show_tips", 1), 0);
}

TEST_F(ToolCommandsTest, FolderAndSortChangesRunOnlyTheRescanAndThePaletteIsBuiltOnce) {
    auto owned = std::make_unique<CountingFactory>();
    CountingFactory& counting = *owned;
    Factory::instance().registerFactory(std::move(owned));
    open();
    const std::string folder = AppConfig::instance().readString("/VST/Path", "");
    const std::string other = file("other plugins");
    fs::create_directories(other);
    pumpEvents();
    // Palette builds are counted from here, after the window's start-up builds have settled.
    const int builds = palette()->treeBuilds();
    DialogAnswers answers;

    // The folder already set, with nothing else: nothing is written, nothing rescanned.
    const std::string before = configText();
    // Setting the folder that is already stored changes nothing: the file text is identical and no
    // rescan runs.
    preferences(answers, [&](PreferencesDialog& dialog) {
        change(dialog, prefPluginFolder, wxVariant(wxString::FromUTF8(folder.c_str())));
    });
    EXPECT_EQ(configText(), before);
    EXPECT_EQ(counting.rescans, 0);

    // Folder and company sort changed together give one rescan and no catalog rebuild. The palette
    // is rebuilt once, after events are handled.
    preferences(answers, [&](PreferencesDialog& dialog) {
        change(dialog, prefPluginFolder, wxVariant(wxString::FromUTF8(other.c_str())));
        change(dialog, prefSortByCompany, wxVariant(false));
    });
    EXPECT_EQ(counting.rescans, 1);
    EXPECT_EQ(counting.rebuilds, 0);
    EXPECT_EQ(AppConfig::instance().readString("/VST/Path", ""), other);
    EXPECT_EQ(AppConfig::instance().readLong("/VST/Sort By Company Names", 1), 0);
    pumpEvents(100);
    EXPECT_EQ(palette()->treeBuilds(), builds + 1);

    // A sort change alone rebuilds the catalogs.
    preferences(answers, [&](PreferencesDialog& dialog) { change(dialog, prefSortByInternal, wxVariant(false)); });
    // A sort change on its own gives a rebuild and no rescan, and again one palette build.
    EXPECT_EQ(counting.rescans, 1);
    EXPECT_EQ(counting.rebuilds, 1);
    pumpEvents(100);
    EXPECT_EQ(palette()->treeBuilds(), builds + 2);
    EXPECT_TRUE(answers.boxes.empty());

    // The menu's rescan does the same as a changed folder.
    command(&GizmolMainWindow::onScanPlugins);
    // The menu's rescan raises the rescan count to 2 and builds the palette once more.
    EXPECT_EQ(counting.rescans, 2);
    pumpEvents(100);
    EXPECT_EQ(palette()->treeBuilds(), builds + 3);
    CatalogRecord record;
    // rescans 2 plus rebuilds 1 give four records, so "test.Counted3" is in the catalog.
    EXPECT_TRUE(Factory::instance().recordFor("test.Counted3", record));
}

TEST_F(ToolCommandsTest, TurningProcessingModesOffClearsOnlyItsBitAndThePatchbayRedraws) {
    open();
    // Three display bits set. Turning processing modes off leaves 3, so that entry clears 4. Sync
    // marks off with processing modes back on gives 5, so sync marks clear 2.
    scene().setDisplayFlags(7);
    int paints = 0;
    window_->getPatchbay();
    wxWindow* patchbay = wxWindow::FindWindowByName("Patchbay", window_);
    ASSERT_NE(patchbay, nullptr);
    // Counts paints of the patchbay. Skip lets the patchbay still draw itself.
    patchbay->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    pumpEvents(100);
    // Reset after the first paints, so only a repaint caused by the preference counts.
    paints = 0;
    DialogAnswers answers;
    preferences(answers, [](PreferencesDialog& dialog) { change(dialog, prefShowProcessingModes, wxVariant(false)); });
    EXPECT_EQ(scene().getDisplayFlags(), 3);
    EXPECT_EQ(AppConfig::instance().readLong("/show_processingmodes", 1), 0);
    // Waits up to 30 seconds, handling events, for at least one repaint.
    EXPECT_TRUE(waitWhileHandlingEvents([&] { return paints > 0; }));

    preferences(answers, [](PreferencesDialog& dialog) {
        change(dialog, prefShowSyncMarks, wxVariant(false));
        change(dialog, prefShowProcessingModes, wxVariant(true));
    });
    EXPECT_EQ(scene().getDisplayFlags(), 5);
    EXPECT_TRUE(answers.boxes.empty());
}

// ---- Tool windows ----

TEST_F(ToolCommandsTest, ToolWindowsToggleAndAMissingPaletteIsMadeAgain) {
    open();
    ASSERT_NE(palette(), nullptr);
    // Toggled relative to the current state, whatever the window's start-up left.
    const bool shown = palette()->IsShown();
    command(&GizmolMainWindow::onTogglePalette);
    EXPECT_NE(palette()->IsShown(), shown);
    command(&GizmolMainWindow::onTogglePalette);
    EXPECT_EQ(palette()->IsShown(), shown);

    // Once destroyed, the palette is no longer found. Its toggle then makes a new one and shows
    // it.
    palette()->Destroy();
    pumpEvents();
    ASSERT_EQ(palette(), nullptr);
    command(&GizmolMainWindow::onTogglePalette);
    ASSERT_NE(palette(), nullptr);
    EXPECT_TRUE(palette()->IsShown());

    wxWindow* groups = wxWindow::FindWindowByName("CatalogGUI", window_);
    ASSERT_NE(groups, nullptr);
    // Run twice: a true toggle would hide the window on one of the two calls.
    for (int i = 0; i < 2; ++i) {
        command(&GizmolMainWindow::onToggleGroupManager);
        EXPECT_TRUE(groups->IsShown()) << "the group manager is never hidden by its command";
        EXPECT_TRUE(palette()->IsShown()) << "nor is the palette";
    }

    wxWindow* parameters = wxWindow::FindWindowByName("ParameterPoolGUI", window_);
    ASSERT_NE(parameters, nullptr);
    auto* notebook = dynamic_cast<wxNotebook*>(wxWindow::FindWindowByName("ParameterNotebook", parameters));
    ASSERT_NE(notebook, nullptr);
    // The parameters window must have a page, so that the selection check below means something.
    ASSERT_GT(notebook->GetPageCount(), 0u);
    const bool parametersShown = parameters->IsShown();
    command(&GizmolMainWindow::onToggleParameters);
    EXPECT_NE(parameters->IsShown(), parametersShown);
    EXPECT_EQ(notebook->GetSelection(), 0);
    command(&GizmolMainWindow::onToggleParameters);
    EXPECT_EQ(parameters->IsShown(), parametersShown);
    EXPECT_EQ(notebook->GetSelection(), 0);

    // As with the palette, a destroyed parameters window is remade and shown by its toggle.
    parameters->Destroy();
    pumpEvents();
    command(&GizmolMainWindow::onToggleParameters);
    parameters = wxWindow::FindWindowByName("ParameterPoolGUI", window_);
    ASSERT_NE(parameters, nullptr) << "a destroyed window is made again";
    EXPECT_TRUE(parameters->IsShown());
}

TEST_F(ToolCommandsTest, ResetHistoryEmptiesTheListAndForgetsTheCounts) {
    // Two uses recorded before open, so the palette's history list starts with an entry and the
    // configuration holds its count.
    UsageHistory::countUse("com.sarnox.Constant");
    UsageHistory::countUse("com.sarnox.Constant");
    open();
    ASSERT_GT(palette()->getHistoryList()->GetItemCount(), 0);
    ASSERT_TRUE(AppConfig::instance().hasEntry(UsageHistory::key("com.sarnox.Constant")));
    command(&GizmolMainWindow::onResetHistory);
    EXPECT_EQ(palette()->getHistoryList()->GetItemCount(), 0);
    // The whole "History" group is gone from the configuration's top level, not only its entries.
    const std::vector<std::string> groups = AppConfig::instance().groupNames("/");
    EXPECT_EQ(std::find(groups.begin(), groups.end(), "History"), groups.end());
    EXPECT_TRUE(UsageHistory::all().empty());
}

// ---- Import ----

TEST_F(ToolCommandsTest, ImportIsOneInsertLayoutStepThatUndoes) {
    GizmolMainWindow& window = open();
    GizmolGroup* root = window.getDocument()->getRootGroup();
    const std::size_t before = root->getChildCount();
    // Queued for the test application's file selector. offeredNames records the name the shell
    // proposed, the unnamed document's "New Document".
    guiApp().fileAnswers.push_back(demo());
    command(&GizmolMainWindow::onImport);
    ASSERT_EQ(guiApp().offeredNames.size(), 1u);
    EXPECT_EQ(guiApp().offeredNames[0], "New Document");
    // The whole import is one undo step named "Insert Layout". It adds children to the existing
    // root group rather than replacing it.
    ASSERT_EQ(undoCount(), 1u);
    EXPECT_EQ(window.getCommandProcessor()->GetCurrentCommand()->GetName(), "Insert Layout");
    const std::size_t imported = root->getChildCount() - before;
    EXPECT_GT(imported, 0u);
    EXPECT_EQ(window.getDocument()->getRootGroup(), root);

    // Undo removes all the imported children and redo puts the same count back.
    window.getCommandProcessor()->Undo();
    EXPECT_EQ(root->getChildCount(), before);
    window.getCommandProcessor()->Redo();
    EXPECT_EQ(root->getChildCount(), before + imported);

    // A cancelled selector and a missing file change nothing.
    command(&GizmolMainWindow::onImport);
    DialogAnswers answers;
    // A direct import of a missing path answers false and shows one "File not found" box. The
    // import run just above, which the test expects to be cancelled, and this one leave the undo
    // count at 1.
    EXPECT_FALSE(window.importFile(file("missing.gizmol")));
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "File not found");
    EXPECT_EQ(answers.boxes[0].message, "The file specified cannot be found");
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(ToolCommandsTest, AFactoryRefusalDuringImportIsShownAndTheProgramRunsOn) {
    Factory::instance().registerFactory(std::make_unique<RefusingFactory>());
    // The demo layout with the first Constant module's type replaced by the type the refusing
    // factory always refuses.
    std::string text = readFile(demo());
    const std::string constant = "type=\"com.sarnox.Constant\"";
    text.replace(text.find(constant), constant.size(), "type=\"test.Refused\"");
    const std::string path = writeFile("refused.gizmol", text);
    GizmolMainWindow& window = open();
    // The refusal's message reaches the notifier as its text, and the window stays up.
    window.importFile(path);
    ASSERT_FALSE(notifier().messages.empty());
    EXPECT_EQ(notifier().messages[0].text, "Only one of these at the same time");
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(undoCount(), 1u) << "the rest of the layout is imported, the refused module kept in its place";
}

// ---- Version check ----

TEST_F(ToolCommandsTest, VersionCheckAnswersFromThePublishedText) {
    HttpTestServer server;
    // Skips, with the server's reason, when no local server could start.
    if (!server.running()) GTEST_SKIP() << server.error();
    struct Case {
        const char* text;
        const char* message;
        long icon;
    };
    // The same version gives the latest-version answer. "0.5702" and "-2.1" give new-version
    // answers. "0.17" and unreadable text give the unreleased warning.
    const Case cases[] = {
        {"0.5701", "This is the latest version", wxICON_INFORMATION},
        {"0.5702", "New version available", wxICON_INFORMATION},
        {"-2.1", "New version available", wxICON_INFORMATION},
        {"0.17", "This is an unreleased version!", wxICON_WARNING},
        {"garbage", "This is an unreleased version!", wxICON_WARNING},
    };
    open();
    int n = 0;
    for (const Case& c : cases) {
        // Each case is served under its own path, version0 upward.
        const std::string name = "version" + std::to_string(n++);
        server.addFile(name, c.text);
        AppConfig::instance().writeString(versionCheckAddressKey, server.url("/" + name));
        // A fresh hook per case, so boxes holds only this check's box.
        DialogAnswers answers;
        command(&GizmolMainWindow::onVersionCheck);
        ASSERT_EQ(answers.boxes.size(), 1u) << c.text;
        EXPECT_EQ(answers.boxes[0].title, "Version Check");
        EXPECT_EQ(answers.boxes[0].message, c.message) << c.text;
        EXPECT_TRUE(answers.boxes[0].style & c.icon) << c.text;
    }

    // A server that cannot be reached, and none set: the box then names the setting and the file it is kept in.
    const std::string configFile = file("config/SarnoxGizmol/SarnoxGizmol.conf");
    // The message for an empty address names the setting and the configuration file under the
    // test's own config folder.
    const std::string noServer = "No version check server is set\nEnter the address of the version text as the "
                                 "configuration key \"/version_check_url\" in the file " + configFile;
    // An address on a closed port must give the connect error. An empty address must give the
    // no-server message.
    for (const std::string& address : {HttpTestServer::closedPortUrl("/version"), std::string()}) {
        AppConfig::instance().writeString(versionCheckAddressKey, address);
        // Flushed so that the named file exists when the message names it.
        ASSERT_TRUE(AppConfig::instance().flush());
        EXPECT_TRUE(fs::exists(configFile));
        DialogAnswers answers;
        command(&GizmolMainWindow::onVersionCheck);
        ASSERT_EQ(answers.boxes.size(), 1u) << address;
        EXPECT_EQ(answers.boxes[0].message, address.empty() ? noServer : "Unable to connect to server");
        EXPECT_EQ(answers.boxes[0].title, "Version Check");
        EXPECT_TRUE(answers.boxes[0].style & wxICON_ERROR);
    }
}

// ---- About and help ----

TEST_F(ToolCommandsTest, AboutBoxesNameTheProgramAndTheSkin) {
    open();
    DialogAnswers answers;
    command(&GizmolMainWindow::onAbout);
    command(&GizmolMainWindow::onSkinAbout);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(answers.boxes[0].title, "About");
    EXPECT_EQ(answers.boxes[0].message.rfind("Sarnox Gizmol 0.5701\n\n", 0), 0u);
    EXPECT_NE(answers.boxes[0].message.find("Steinberg Soft- und Hardware GmbH\n\nuses ReWire"), std::string::npos);
    EXPECT_EQ(answers.boxes[1].title, "About Skin");
    EXPECT_NE(answers.boxes[1].message.find(" by "), std::string::npos);
}

/// A program the test's own XDG data folder registers as the desktop's default
/// handler of one file type; it writes the arguments it was started with, one a
/// line, into a file. The toolkit learns the types of extensions from the
/// system's MIME database only: known() says whether it knows the glob.
class HelpReader {
public:
    HelpReader(const fs::path& dataHome, const std::string& mimeType, const std::string& glob,
               const std::string& argumentsFile)
        : arguments_(argumentsFile) {
        // Looks for a "type:glob" line in the system's globs file; without it the tests using this
        // reader skip.
        known_ = readFile("/usr/share/mime/globs").find(mimeType + ":" + glob + "\n") != std::string::npos;
        // The toolkit reads the handler's command in lower case: the program
        // lives in a folder whose name has no capitals.
        programs_ = fs::temp_directory_path() / ("gizmol-help-reader-" + std::to_string(::getpid()));
        fs::create_directories(programs_);
        const std::string script = (programs_ / "reader.sh").string();
        // The script writes its arguments to a ".part" file and renames it, so the arguments file
        // only appears complete. nextArguments waits for that file.
        std::ofstream(script, std::ios::binary) << ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                                    arguments_ + ".part\"\nmv \"" + arguments_ + ".part\" \"" +
                                                    arguments_ + "\"\n");
        ::chmod(script.c_str(), 0755);
        // The default application of the type, over any handler the system has.
        fs::create_directories(dataHome / "applications");
        // The desktop entry for the script, declaring the one MIME type; %f passes the file.
        std::ofstream(dataHome / "applications" / "gizmol-test-help.desktop")
            << "[Desktop Entry]\nType=Application\nName=Help Reader\nExec=" << script << " %f\nMimeType=" << mimeType
            << ";\n";
        // Makes that entry the default for the type in the test's own data folder.
        std::ofstream(dataHome / "applications" / "defaults.list")
            << "[Default Applications]\n" << mimeType << "=gizmol-test-help.desktop\n";
        // Cleared and initialised again so the toolkit rereads the MIME data, including the
        // entries just written.
        wxTheMimeTypesManager->ClearData();
        wxTheMimeTypesManager->Initialize();
    }
    // Clears the toolkit's MIME data again and removes the script's folder.
    ~HelpReader() {
        wxTheMimeTypesManager->ClearData();
        fs::remove_all(programs_);
    }

    bool known() const { return known_; }

    /// The arguments of the reader's next start, once it wrote them (empty when it never ran).
    std::string nextArguments() {
        // The old file is removed first, so the wait sees only the next run's output. After the 30
        // second timeout the answer is empty.
        fs::remove(arguments_);
        if (!waitWhileHandlingEvents([this] { return fs::exists(arguments_); })) return std::string();
        return readFile(arguments_);
    }

private:
    std::string arguments_;
    fs::path programs_;
    bool known_ = false;
};

TEST_F(ToolCommandsTest, HelpOpensThroughTheDesktopsHandlerWithTheWholePathAsOneArgument) {
    // The fixture pointed XDG_DATA_HOME at this folder, so the handler registered there is found.
    HelpReader reader(dir_.path() / "XDG_DATA_HOME", "application/vnd.ms-htmlhelp", "*.chm", file("arguments.txt"));
    if (!reader.known()) GTEST_SKIP() << "the system's MIME database does not know *.chm";
    // A name with an apostrophe, quotes, a dollar sign, a semicolon and backquotes must reach the
    // handler as one argument, byte for byte.
    const std::string quoted = writeFile("Help's \"manual\" $HOME; `x`.chm", "help");
    // A relative name counts from the working folder and never reaches the
    // handler as an option.
    writeFile("--option=1 x.chm", "help");
    const fs::path workingFolder = fs::current_path();
    // Working folder moved into the test's folder, so the relative name below resolves there. It
    // is restored after the loop.
    fs::current_path(dir_.path());
    // An absolute configured path arrives unchanged. The relative name arrives as its full path
    // under the test's folder, so it cannot start with "--".
    const struct {
        std::string configured;
        std::string argument;
    } cases[] = {
        {quoted, quoted},
        {"--option=1 x.chm", file("--option=1 x.chm")},
    };
    open();
    for (const auto& c : cases) {
        AppConfig::instance().writeString("/help_file", c.configured);
        command(&GizmolMainWindow::onHelpContents);
        EXPECT_EQ(reader.nextArguments(), c.argument + "\n") << c.configured;
    }
    fs::current_path(workingFolder);
    // A successful help start sends nothing to the notifier.
    EXPECT_TRUE(notifier().messages.empty());
}

TEST_F(ToolCommandsTest, HelpOpensThePageShippedInTheBaseDirectory) {
    HelpReader reader(dir_.path() / "XDG_DATA_HOME", "text/html", "*.html", file("arguments.txt"));
    if (!reader.known()) GTEST_SKIP() << "the system's MIME database does not know *.html";
    open();
    command(&GizmolMainWindow::onHelpContents);
    // With no help file configured, the page shipped in the base directory is opened.
    EXPECT_EQ(reader.nextArguments(), base() + "/help/SarnoxGizmolHelp.html\n");
    EXPECT_TRUE(notifier().messages.empty());
}

TEST_F(ToolCommandsTest, TheHelpPagesShortcutsAreTheMainWindowsOwn) {
    // Read from the source tree's data, the same page the fixture copied into the base directory.
    const std::string page = readFile(std::string(GIZMOL_DATA_DIR) + "/help/SarnoxGizmolHelp.html");
    const std::size_t tableStart = page.find("<table id=\"main-keys\">");
    ASSERT_NE(tableStart, std::string::npos);
    // The table is cut from its opening tag to the first closing tag after it.
    const std::string table = page.substr(tableStart, page.find("</table>", tableStart) - tableStart);
    GizmolMainWindow& window = open();
    const wxAcceleratorTable& accelerators = *window.GetAcceleratorTable();

    // A synthetic key-down with only Ctrl or Alt, enough for the accelerator table's lookup.
    auto keyEvent = [](int modifiers, int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetControlDown(modifiers & wxMOD_CONTROL);
        event.SetAltDown(modifiers & wxMOD_ALT);
        return event;
    };
    // What the window calls the command: its menu path, else its tool's short help.
    auto commandName = [&window](int id) -> std::string {
        wxMenuBar* bar = window.GetMenuBar();
        for (std::size_t m = 0; m < bar->GetMenuCount(); ++m) {
            // The first menu holding the id wins, giving for example "File > Open". Label texts
            // come without mnemonics; trailing blanks are trimmed.
            if (wxMenuItem* item = bar->GetMenu(m)->FindItem(id)) {
                return (wxMenuItem::GetLabelText(bar->GetMenuLabel(m)) + " > " + item->GetItemLabelText())
                    .Trim()
                    .utf8_string();
            }
        }
        if (const wxToolBarToolBase* tool = window.GetToolBar()->FindById(id))
            return "Toolbar: " + tool->GetShortHelp().utf8_string();
        // An id with neither a menu item nor a tool is named by its number, so a mismatch shows
        // which id it was.
        return "command " + std::to_string(id);
    };
    // Spells a key the way the page does: Ctrl with 'S' gives "Ctrl+S", WXK_F1 + 4 gives "F5".
    // Ctrl wins if both bits are set.
    auto keyName = [](int modifiers, int code) {
        std::string name = modifiers & wxMOD_CONTROL ? "Ctrl+" : modifiers & wxMOD_ALT ? "Alt+" : "";
        if (code == WXK_SPACE) return name + "Space";
        if (code >= WXK_F1 && code <= WXK_F12) return name + "F" + std::to_string(code - WXK_F1 + 1);
        return name + static_cast<char>(code);
    };

    // Each row names keys the window has and the command they give.
    std::set<std::string> listed;
    // One table row: the keys, then the command's name. The page writes ">" as "&gt;", decoded
    // just below.
    const std::regex row("<tr><td><kbd>([^<]+)</kbd></td><td>([^<]+)</td></tr>");
    for (auto found = std::sregex_iterator(table.begin(), table.end(), row); found != std::sregex_iterator(); ++found) {
        const std::string keys = (*found)[1];
        std::string named = (*found)[2];
        named = std::regex_replace(named, std::regex("&gt;"), ">");
        listed.insert(keys);
        int modifiers = 0;
        std::string key = keys;
        // Strips the modifier prefix. The comma operator sets the modifier and erases in one
        // statement.
        if (key.rfind("Ctrl+", 0) == 0) modifiers = wxMOD_CONTROL, key.erase(0, 5);
        else if (key.rfind("Alt+", 0) == 0) modifiers = wxMOD_ALT, key.erase(0, 4);
        // "Space" becomes WXK_SPACE and "F5" becomes WXK_F1 + 4. A lone "F" has size 1, so it
        // stays the letter F; any other key is its first character.
        const int code = key == "Space" ? WXK_SPACE
                         : key[0] == 'F' && key.size() > 1 ? WXK_F1 + std::stoi(key.substr(1)) - 1
                                                            : key[0];
        // GetCommand answers -1 when no accelerator matches.
        const int id = accelerators.GetCommand(keyEvent(modifiers, code));
        EXPECT_NE(id, -1) << keys << " is no shortcut of the main window";
        EXPECT_EQ(commandName(id), named) << keys;
    }
    // Sixteen distinct key rows. A repeated row would not raise this count.
    EXPECT_EQ(listed.size(), 16u);

    // Every shortcut of the window is listed.
    std::vector<int> codes{WXK_SPACE};
    // Every plain, Ctrl and Alt combination of Space, A to Z and F1 to F12 is checked. Each one
    // the window binds must appear in the page, spelled as keyName spells it.
    for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    for (int f = WXK_F1; f <= WXK_F12; ++f) codes.push_back(f);
    for (int modifiers : {0, int(wxMOD_CONTROL), int(wxMOD_ALT)})
        for (int code : codes)
            if (accelerators.GetCommand(keyEvent(modifiers, code)) != -1)
                EXPECT_EQ(listed.count(keyName(modifiers, code)), 1u) << keyName(modifiers, code) << " is not in the page";
}

}  // namespace
}  // namespace sarnox::test
