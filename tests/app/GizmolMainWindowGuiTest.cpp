// The main window: frame, title, menus, toolbar, status fields, processing switch, stop requests, save and close.
#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include <wx/cmdproc.h>
#include <wx/filehistory.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "patchbay/PatchbayView.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "engine/GuiIdleGenerator.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/PatchbayShell.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

class GizmolMainWindowTest : public ShellFixture {
protected:
    GizmolMainWindow& open() {
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        window_->initialize();
        window_->updateTitle();
        window_->Show();
        pumpEvents();
        return *window_;
    }

    void TearDown() override {
        closeMainWindow(window_);
        ShellFixture::TearDown();
    }

    std::string status(int field) const { return window_->GetStatusBar()->GetStatusText(field).utf8_string(); }
    std::string title() const { return window_->GetTitle().utf8_string(); }

    GizmolMainWindow* window_ = nullptr;
};

// Checks the frame's fixed layout: title with and without the modified asterisk, four menus with
// every command id present, three status fields, toolbar state, the four named child windows and
// the default refresh period.
TEST_F(GizmolMainWindowTest, FrameHasItsNameTitleMenusStatusFieldsAndTools) {
    GizmolMainWindow& window = open();
    EXPECT_EQ(window.GetName(), "TopFrame");
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]");
    window.getDocument()->getRootGroup()->setModified(true);
    // The asterisk appears only after updateTitle is called again, so setting the root group's
    // modified flag alone does not retitle the frame.
    window.updateTitle();
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");

    wxMenuBar* bar = window.GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    EXPECT_EQ(bar->GetMenuLabel(0), "&File");
    EXPECT_EQ(bar->GetMenuLabel(3), "&Help");
    for (int id : {int(wxID_NEW), int(wxID_OPEN), int(wxID_SAVE), int(wxID_SAVEAS), int(wxID_EXIT), int(wxID_UNDO),
                   int(wxID_REDO), int(wxID_CUT), int(wxID_COPY), int(wxID_PASTE), int(idSetDefault),
                   int(idPalette), int(idGroupManager), int(wxID_ABOUT)})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(bar->FindItem(wxID_EXIT)->GetItemLabel(), "&Quit");
    EXPECT_EQ(bar->FindItem(wxID_EXIT)->GetHelp(), "Quit Gizmol.");

    EXPECT_EQ(window.GetStatusBar()->GetFieldsCount(), 3);
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");

    wxToolBar* tools = window.GetToolBar();
    ASSERT_NE(tools, nullptr);
    EXPECT_NE(tools->FindById(idToggleProcessing), nullptr);
    EXPECT_EQ(tools->GetToolShortHelp(idParentGroup), "Parent group");
    EXPECT_FALSE(tools->GetToolEnabled(idParentGroup)) << "disabled while the root group is shown";

    EXPECT_NE(wxWindow::FindWindowByName("Patchbay", &window), nullptr);
    EXPECT_NE(wxWindow::FindWindowByName("Palette", &window), nullptr);
    EXPECT_NE(wxWindow::FindWindowByName("CatalogGUI", &window), nullptr);
    EXPECT_NE(wxWindow::FindWindowByName("ParameterPoolGUI", &window), nullptr);
    EXPECT_EQ(window.refreshPeriodMs(), 100);
}

// Each configured rate maps to a period of 1000 divided by the rate after bounding it to five to
// thirty, in whole milliseconds: 100 is bounded to 30 and gives 33, 0 is raised to 5 and gives
// 200, and 20 stays and gives 50.
TEST_F(GizmolMainWindowTest, RefreshRateIsBoundedFiveToThirty) {
    for (auto [rate, periodMs] : {std::pair<long, int>{100, 33}, {0, 200}, {20, 50}}) {
        AppConfig::instance().writeLong("/VST/Refresh", rate);
        GizmolMainWindow& window = open();
        EXPECT_EQ(window.refreshPeriodMs(), periodMs) << rate;
        // The window is closed and window_ cleared in each round so the next open() starts a fresh
        // window and TearDown does not close it a second time.
        window_->Close(true);
        pumpEvents();
        window_ = nullptr;
    }
}

// One toggle starts the device manager and its system timer and shows "Playing"; a second toggle
// stops them, shows "Stopped" and empties the cpu field.
TEST_F(GizmolMainWindowTest, ProcessingSwitchRunsOnTheSystemTimerAndStopsClean) {
    GizmolMainWindow& window = open();
    wxCommandEvent none;
    window.onToggleProcessing(none);
    EXPECT_TRUE(window.isProcessing());
    EXPECT_TRUE(DeviceManager::instance().running());
    EXPECT_TRUE(DeviceManager::instance().sysTimerRunning());
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Playing");
    // Pumping events for 700 milliseconds gives the running timer time to write the cpu field at
    // least once.
    pumpEvents(700);
    // "cpu: %5.2f %%" of the load in percent (a light layout stays below 100 %).
    EXPECT_TRUE(std::regex_match(status(GizmolMainWindow::cpuField), std::regex("cpu: [ 0-9]{2}\\.[0-9]{2} %")))
        << status(GizmolMainWindow::cpuField);

    window.onToggleProcessing(none);
    EXPECT_FALSE(window.isProcessing());
    EXPECT_FALSE(DeviceManager::instance().running());
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");
    EXPECT_EQ(status(GizmolMainWindow::cpuField), "");
}

// A stop request raised from the processing side only latches its first reason; the stop itself
// and the single notification happen when the GUI idle handler runs.
TEST_F(GizmolMainWindowTest, StopRequestFromTheProcessingSideStopsOnTheGuiThreadAndShowsWhy) {
    GizmolMainWindow& window = open();
    wxCommandEvent none;
    window.onToggleProcessing(none);
    ASSERT_TRUE(window.isProcessing());

    ProcessingStopRequest::raise("The audio device stopped delivering blocks.");
    // The second raise while a reason is already latched is ignored, which is why exactly one
    // message is expected below.
    ProcessingStopRequest::raise("A second reason is dropped.");
    EXPECT_TRUE(DeviceManager::instance().running()) << "only latched until the GUI takes it";
    window.onGuiIdle();
    EXPECT_FALSE(window.isProcessing());
    EXPECT_FALSE(DeviceManager::instance().running());
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].text, "The audio device stopped delivering blocks.");
}

// Status text set through setStatusMessage is held back until the next onGuiIdle call, so the
// state field still reads "Stopped" in between.
TEST_F(GizmolMainWindowTest, StatusTextFromAnyThreadShowsOnTheNextIdleTick) {
    GizmolMainWindow& window = open();
    window.setStatusMessage("Plug-in says hello");
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");
    window.onGuiIdle();
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Plug-in says hello");
}

// Opening a layout names the title after its path, shows the root group with the demo's six
// children and adds one recent-file entry.
TEST_F(GizmolMainWindowTest, OpenShowsTheLayoutNamesTheTitleAndEntersTheRecentFiles) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    EXPECT_EQ(title(), "Sarnox Gizmol [ " + demo() + " ]");
    EXPECT_EQ(window.getPatchbay()->shownGroup(), window.getDocument()->getRootGroup());
    EXPECT_EQ(window.getPatchbay()->shownGroup()->getChildCount(), 6u);
    EXPECT_EQ(window.getFileHistory()->GetCount(), 1u);
}

// The screenshot is read at two top corners for the skin background and in a strip from 30 to 5
// pixels above the bottom edge for near-white pixels; more than 20 of them counts as the path text
// having been drawn.
TEST_F(GizmolMainWindowTest, PatchbayDrawsTheShownGroupInTheSkinsColoursWithItsPath) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    window.Move(900, 400);  // away from the other GUI tests' windows
    auto* patchbay = wxWindow::FindWindowByName("Patchbay", &window);
    ASSERT_NE(patchbay, nullptr);
    wxImage shot = screenshot(*patchbay);
    const wxColour background(40, 40, 48);  // the default skin's
    EXPECT_TRUE(pixelIs(shot, 3, 3, background));
    EXPECT_TRUE(pixelIs(shot, shot.GetWidth() - 4, 3, background));
    // The group's path is written in white near the lower-left corner.
    int light = 0;
    for (int y = shot.GetHeight() - 30; y < shot.GetHeight() - 5; ++y)
        for (int x = 5; x < std::min(300, shot.GetWidth()); ++x)
            if (shot.GetRed(x, y) > 200 && shot.GetGreen(x, y) > 200 && shot.GetBlue(x, y) > 200) ++light;
    EXPECT_GT(light, 20);
}

// A group file passed to openFile is rejected: the title, recent files, empty root group and shown
// group all stay as before, and an error notification is raised.
TEST_F(GizmolMainWindowTest, GroupFileThroughOpenIsRefusedAndStaysOutOfRecentFiles) {
    GizmolMainWindow& window = open();
    window.openFile(writeFile("group.gizmol", groupFileText()));
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]");
    EXPECT_EQ(window.getFileHistory()->GetCount(), 0u);
    EXPECT_EQ(window.getDocument()->getRootGroup()->getChildCount(), 0u);
    EXPECT_EQ(window.getPatchbay()->shownGroup(), window.getDocument()->getRootGroup());
    ASSERT_FALSE(notifier().messages.empty());
    EXPECT_EQ(notifier().messages.back().title, "Error");
}

// The queued file answer stands in for the save dialog; the bare name "first" is saved as
// "first.gizmol", and the dialog was offered "Unnamed.gizmol" as the default name.
TEST_F(GizmolMainWindowTest, SaveOfAnUnnamedLayoutAsksForANameAndAddsTheExtension) {
    GizmolMainWindow& window = open();
    window.getDocument()->getRootGroup()->setModified(true);
    guiApp().fileAnswers.push_back(file("first"));
    EXPECT_TRUE(window.save());
    EXPECT_TRUE(std::filesystem::exists(file("first.gizmol")));
    EXPECT_EQ(title(), "Sarnox Gizmol [ " + file("first.gizmol") + " ]");
    ASSERT_EQ(guiApp().offeredNames.size(), 1u);
    EXPECT_EQ(guiApp().offeredNames[0], "Unnamed.gizmol");
}

TEST_F(GizmolMainWindowTest, SaveIntoAFolderThatCannotBeWrittenKeepsTheAsteriskAndReportsNotSaved) {
    GizmolMainWindow& window = open();
    window.getDocument()->getRootGroup()->setModified(true);
    writeFile("plain-file", "x");
    // The target lies under a regular file, so no folder can be created there and the write fails.
    guiApp().fileAnswers.push_back(file("plain-file") + "/layout.gizmol");
    // A failed save returns false, leaves the modified asterisk in the title and adds nothing to
    // the recent files.
    EXPECT_FALSE(window.saveAs()) << "reported as not saved";
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
    EXPECT_EQ(window.getFileHistory()->GetCount(), 0u);
}

// The queued wxID_CANCEL answers the save-changes question, which vetoes Close(false), so it
// returns false and the window stays shown.
TEST_F(GizmolMainWindowTest, CancelInTheSaveQuestionKeepsTheWindowOpen) {
    GizmolMainWindow& window = open();
    window.getDocument()->getRootGroup()->setModified(true);
    ModalAnswers answers;
    answers.answers.push_back(wxID_CANCEL);
    EXPECT_FALSE(window.Close(false));
    pumpEvents();
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Sarnox Gizmol");
    EXPECT_EQ(answers.messages[0], "Save changes to <Unnamed>");
    EXPECT_TRUE(window.IsShown());
}

// Closing records the frame geometry and maximized state in the configuration and removes four
// idle listeners; the loop pumps events up to 100 times because the tool frames are destroyed only
// on a later idle pass.
TEST_F(GizmolMainWindowTest, CloseStoresGeometryAndLeavesTheIdleBroadcast) {
    GizmolMainWindow& window = open();
    std::size_t listeners = GuiIdleGenerator::instance().listenerCount();
    window.SetSize(40, 30, 700, 520);
    pumpEvents();
    EXPECT_TRUE(window.Close(false));
    pumpEvents();
    window_ = nullptr;
    // The main window, its patchbay, the palette and the group manager all
    // leave (the tool windows, frames of their own, go at the idle after their parent).
    for (int i = 0; i < 100 && GuiIdleGenerator::instance().listenerCount() != listeners - 4; ++i) pumpEvents(20);
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), listeners - 4);
    AppConfig& config = AppConfig::instance();
    EXPECT_EQ(config.readLong("/TopFrame/w", -1), 700);
    EXPECT_FALSE(config.readBool("/MainWindow/Maximized", true));
    EXPECT_EQ(config.readLong("/DSP/WhatIsIt", 0), 1);
}

// A sub-group added under the root and shown in the patchbay enables the parent-group tool once
// updateParentGroupTool runs; stepping up returns to the root and disables the tool again.
TEST_F(GizmolMainWindowTest, ParentGroupToolIsEnabledInsideASubGroupAndGoesUpOneLevel) {
    GizmolMainWindow& window = open();
    GizmolGroup* root = window.getDocument()->getRootGroup();
    auto* inner = static_cast<GizmolGroup*>(root->addChild(std::make_unique<GizmolGroup>(root)));
    window.getPatchbay()->setGroup(inner);
    window.updateParentGroupTool();
    EXPECT_TRUE(window.GetToolBar()->GetToolEnabled(idParentGroup));

    wxCommandEvent up(wxEVT_MENU, idParentGroup);
    window.onParentGroup(up);
    EXPECT_EQ(window.getPatchbay()->shownGroup(), root);
    EXPECT_FALSE(window.GetToolBar()->GetToolEnabled(idParentGroup));
    // A second step up at the root leaves the shown group unchanged rather than moving past it.
    window.onParentGroup(up);  // at the root: nothing happens
    EXPECT_EQ(window.getPatchbay()->shownGroup(), root);
}

// A layouts/default.gizmol file under the base folder makes New load its content, here the demo's
// six children, while the document stays unnamed and unmodified.
TEST_F(GizmolMainWindowTest, NewWithADefaultLayoutGivesItsContentUnnamedAndUnmodified) {
    std::filesystem::copy_file(demo(), base() + "/layouts/default.gizmol");
    GizmolMainWindow& window = open();
    window.openFile(demo());
    // The modified flag is cleared first so New is not held up by a save question about the opened
    // demo.
    window.getDocument()->getRootGroup()->setModified(false);
    wxCommandEvent none;
    window.onNew(none);
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]");
    EXPECT_EQ(window.getDocument()->getRootGroup()->getChildCount(), 6u);
    EXPECT_FALSE(window.getDocument()->isModified());
    EXPECT_EQ(window.getPatchbay()->shownGroup(), window.getDocument()->getRootGroup());
}

// The inner block opens a file and closes the window, so the reopened window can only know the
// entry from stored history.
TEST_F(GizmolMainWindowTest, RecentFilesSurviveTheWindow) {
    {
        GizmolMainWindow& window = open();
        window.openFile(demo());
        window_->Close(true);
        pumpEvents();
        window_ = nullptr;
    }
    GizmolMainWindow& again = open();
    ASSERT_EQ(again.getFileHistory()->GetCount(), 1u);
    EXPECT_EQ(again.getFileHistory()->GetHistoryFile(0).utf8_string(), demo());
    // A recent entry whose file has gone is reported and stays in the list.
    std::filesystem::remove(demo());
    ModalAnswers answers;
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
    // wxID_FILE1 selects the first history entry; its file was removed, so a "File not found" box
    // is shown and the entry is kept rather than dropped.
    again.onRecentFile(recent);
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "File not found");
    EXPECT_EQ(answers.messages[0], "The file specified cannot be found");
    EXPECT_EQ(again.getFileHistory()->GetCount(), 1u);
}

// From initialize until the window is closed it is installed as both patchbay shell and editor
// shell; editors get it as parent and the tool frame style, which floats on the parent because the
// setting was 1.
TEST_F(GizmolMainWindowTest, TheWindowIsTheShellOfThePatchbayAndTheEditorsFromInitializeUntilItGoes) {
    AppConfig::instance().writeLong("/float_on_parent", 1);
    GizmolMainWindow& window = open();
    ASSERT_EQ(PatchbayShell::installed(), &window);
    ASSERT_EQ(EditorShell::installed(), &window);
    EXPECT_EQ(EditorShell::current().editorParent(), &window);
    EXPECT_EQ(EditorShell::current().editorFrameStyle(), GizmolApp::getFrameStyle());
    EXPECT_NE(EditorShell::current().editorFrameStyle() & wxFRAME_FLOAT_ON_PARENT, 0);
    EXPECT_TRUE(PatchbayShell::current().isDrawingEnabled()) << "the document holds a layout";

    // Hover text goes to the help field, and an empty text clears it.
    showHoverText("Osc");
    EXPECT_EQ(status(GizmolMainWindow::helpField), "Osc");
    showHoverText("");
    EXPECT_EQ(status(GizmolMainWindow::helpField), "");

    window.Close(true);
    pumpEvents();
    window_ = nullptr;
    EXPECT_EQ(PatchbayShell::installed(), nullptr);
    EXPECT_EQ(EditorShell::installed(), nullptr);
}

// Only the value 1 adds float-on-parent; the values 0, 1 and 2 all keep the tool-window and
// no-taskbar bits.
TEST_F(GizmolMainWindowTest, ToolFrameStyleFloatsOnItsParentOnlyForOne) {
    for (auto [value, floats] : {std::pair<long, bool>{0, false}, {1, true}, {2, false}}) {
        AppConfig::instance().writeLong("/float_on_parent", value);
        long style = GizmolApp::getFrameStyle();
        EXPECT_EQ((style & wxFRAME_FLOAT_ON_PARENT) != 0, floats) << value;
        EXPECT_NE(style & wxFRAME_TOOL_WINDOW, 0);
        EXPECT_NE(style & wxFRAME_NO_TASKBAR, 0);
    }
}

}  // namespace
}  // namespace sarnox::test
