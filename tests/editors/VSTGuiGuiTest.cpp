// The plug-in editor window under X: the editor test plug-in's X11 window in the panel, sizes, close, keys, programs, banks.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/panel.h>

#include "app/WxFileDialogs.h"
#include "editors/EditorFactory.h"
#include "editors/VSTGui.h"
#include "editors/VstNativeParent.h"
#include "engine/GizmolEditorFactory.h"
#include "support/GuiTestApp.h"
#include "support/TempDir.h"
#include "vst/VstEditorTestSupport.h"
#include "vst/VstTestSupport.h"

// Last: the X11 headers' macros clash with names above.
#include <X11/Xlib.h>
#undef None

namespace sarnox::test {
namespace {

// True when part occurs anywhere in text; an empty part matches any text, since find then returns
// 0.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

/// The parent and the number of children of an X window (parent 0: unknown window).
struct XTreeNode {
    // Stays 0 when the display cannot be opened or the tree query fails, so the tests read a 0
    // parent as a window X no longer knows.
    unsigned long parent = 0;
    unsigned int children = 0;
};
// Opens its own display connection for each query and closes it before returning, so it shares no
// state with the toolkit's connection.
XTreeNode xTreeNode(unsigned long window) {
    XTreeNode node;
    // A null name makes Xlib use the DISPLAY environment variable; with no server the node comes
    // back with both fields 0.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return node;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // Parent and count are copied only on a nonzero return; on failure the node keeps its zeros.
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        node.parent = parent;
        node.children = count;
    }
    // Xlib allocates the child list and it has to be freed with XFree; the pointer can stay null,
    // hence the check.
    if (children) XFree(children);
    XCloseDisplay(display);
    return node;
}

/// Keeps every GL driver the process has loaded mapped until it ends. The GL
/// library unloads its driver at exit, before the leak check runs; blocks the
/// driver's own data still pointed at would then count as leaked.
void keepGlDriversLoaded() {
    // Names are collected during the walk and reopened only after it ends, so the loader's list is
    // not changed while it is being walked.
    std::vector<std::string> drivers;
    // The callback runs once per loaded object; returning 0 keeps the walk going to the last
    // object.
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* found) {
            // dlpi_name can be null, and is empty for the main program, so a null becomes an empty
            // string before the search.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // Any loaded path containing "_dri.so" counts as a GL driver.
            if (name.find("_dri.so") != std::string::npos)
                static_cast<std::vector<std::string>*>(found)->push_back(name);
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD only takes a reference to an object that is already mapped and never loads a new
    // one; RTLD_NODELETE keeps it mapped even after its last dlclose.
    for (const std::string& driver : drivers) dlopen(driver.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

/// The GUI's editor factory, installed while it lives.
class InstalledEditorFactory {
public:
    // As a fixture member, the factory is installed before the test body runs and removed only
    // after TearDown, when the fixture is destroyed.
    InstalledEditorFactory() { GizmolEditorFactory::install(&EditorFactory::instance()); }
    ~InstalledEditorFactory() { GizmolEditorFactory::install(nullptr); }
};

class VSTGuiTest : public VstHostTest {
protected:
    // Handles the window events the test left queued before the base fixture tears down the host.
    void TearDown() override {
        pumpEvents(20);
        VstHostTest::TearDown();
    }

    // Init and showGui run with stdout captured into log, which tests later search for host
    // messages; the 50-event pump lets the frame and the plug-in's child window appear.
    std::unique_ptr<GizmolVST> openEditor(TestPluginControl& plugin, const std::vector<std::string>& programs = {}) {
        plugin.setPrograms(programs, 0, 0);
        auto module = makeModule("editor", "Editor");
        // EXPECT rather than ASSERT inside the capture means a failing init cannot return early
        // and leave stdout captured.
        testing::internal::CaptureStdout();
        EXPECT_TRUE(module->init());
        module->setName("Editor_1");
        module->showGui(true);
        log = testing::internal::GetCapturedStdout();
        pumpEvents(50);
        return module;
    }
    // Null when the module has no editor window or it is not a VSTGui; callers ASSERT_NE before
    // using it.
    static VSTGui* windowOf(GizmolVST& module) { return dynamic_cast<VSTGui*>(module.getEditorWindow()); }
    // The module is destroyed with its output captured and thrown away; the pump lets the frame's
    // deferred teardown finish before the test queries X.
    void close(std::unique_ptr<GizmolVST>& module) {
        testing::internal::CaptureStdout();
        module.reset();
        testing::internal::GetCapturedStdout();
        pumpEvents(20);
    }
    // Sends the event straight to the editor panel's handler; true means the handler consumed it,
    // i.e. did not leave it skipped.
    static bool sendKey(VSTGui& window, wxEventType type, int code, bool shift = false) {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.m_shiftDown = shift;
        event.SetEventObject(window.editorPanel());
        window.editorPanel()->GetEventHandler()->ProcessEvent(event);
        return !event.GetSkipped();
    }
    // Simulates a click without a real pointer: a command event carrying the control's id, with
    // the selection passed through SetInt for choice events.
    static void click(wxWindow& control, wxEventType type, int selection = 0) {
        wxCommandEvent event(type, control.GetId());
        event.SetEventObject(&control);
        event.SetInt(selection);
        control.GetEventHandler()->ProcessEvent(event);
    }

    InstalledEditorFactory factory;
    // With no queued answer a dialog is treated as cancelled; every request is recorded in asked.
    ScriptedFileDialogs dialogs;
    // Holds the stdout captured while the last editor was opened.
    std::string log;
};

TEST_F(VSTGuiTest, TheEditorOpensItsX11WindowInsideThePanel) {
    TestPluginControl plugin("editor");
    // Both rectangles are equal, so the editor is not resized after opening.
    plugin.setEditorRects(0, 0, 300, 200, 0, 0, 300, 200);
    auto module = openEditor(plugin, {"Warm", "Cold"});
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown());
    EXPECT_EQ(window->GetTitle(), "Editor_1");
    EXPECT_EQ(window->GetName(), "frame");
    const int strip = window->toolStripHeight();
    // Frame = editor size plus strip plus frame extras; for 300x200 that is 300 + kFrameExtraWidth
    // wide and strip + 200 + kFrameExtraHeight tall.
    EXPECT_EQ(window->GetSize(), wxSize(300 + VSTGui::kFrameExtraWidth, strip + 200 + VSTGui::kFrameExtraHeight));
    EXPECT_EQ(window->editorPanel()->GetPosition(), wxPoint(0, strip));
    // The choice at the strip's left, the buttons 20 pixels on, side by side.
    EXPECT_EQ(window->programChoice()->GetId(), 9999);
    EXPECT_EQ(window->programChoice()->GetPosition().x, 0);
    EXPECT_EQ(window->loadButton()->GetId(), 10000);
    // GetRight is x + width - 1, so +1 is the first pixel past the choice and +20 the gap; a
    // choice 100 wide at 0 puts the button at 120.
    EXPECT_EQ(window->loadButton()->GetPosition().x, window->programChoice()->GetRect().GetRight() + 1 + 20);
    EXPECT_EQ(window->saveButton()->GetId(), 10001);
    EXPECT_EQ(window->saveButton()->GetPosition().x, window->loadButton()->GetRect().GetRight() + 1);
    EXPECT_EQ(window->programChoice()->GetCount(), 2u);
    EXPECT_EQ(window->programChoice()->GetSelection(), 0);

    unsigned long parent = 0;
    unsigned long child = 0;
    // Starts at -1 so the check below shows the plug-in really reported a value.
    int parentValid = -1;
    plugin.editorWindows(parent, child, parentValid);
    EXPECT_EQ(parentValid, 1);
    // The plug-in was given the panel's native X window as its parent.
    EXPECT_EQ(parent, vstNativeParentOf(*window->editorPanel()));
    ASSERT_NE(child, 0u);
    // The plug-in's own window really sits in that parent in the X tree.
    EXPECT_EQ(xTreeNode(child).parent, parent);

    close(module);
    EXPECT_TRUE(contains(plugin.calls(), "editClose;")) << plugin.calls();
    // A parent of 0 for the panel's former window means X no longer knows it.
    EXPECT_EQ(xTreeNode(parent).parent, 0u);  // the panel's window went with the frame
}

TEST_F(VSTGuiTest, TheStripShowsItsControlsWholeAndThePanelAtThePluginsSizeRightBelowIt) {
    TestPluginControl plugin("editor");
    plugin.setEditorRects(0, 0, 300, 200, 0, 0, 300, 200);
    auto module = openEditor(plugin, {"Warm", "Cold"});
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    const int strip = window->toolStripHeight();
    auto expectStripWhole = [&] {
        wxWindow* const controls[] = {window->programChoice(), window->loadButton(), window->saveButton()};
        // The strip runs the full client width from the top edge, strip pixels tall.
        const wxRect stripArea(0, 0, window->GetClientSize().x, strip);
        for (wxWindow* control : controls) {
            SCOPED_TRACE(control->GetLabel().utf8_string());
            const wxSize best = control->GetBestSize();
            EXPECT_GE(control->GetSize().x, best.x);
            EXPECT_GE(control->GetSize().y, best.y);
            EXPECT_TRUE(stripArea.Contains(control->GetRect()))
                << control->GetRect().x << "," << control->GetRect().y << " " << control->GetRect().width << "x"
                << control->GetRect().height << " in a strip of " << stripArea.width << "x" << stripArea.height;
        }
        // Strict comparisons between one right edge and the next left edge mean neighbouring
        // controls share no pixel.
        EXPECT_LT(controls[0]->GetRect().GetRight(), controls[1]->GetRect().GetLeft());
        EXPECT_LT(controls[1]->GetRect().GetRight(), controls[2]->GetRect().GetLeft());
    };
    {
        SCOPED_TRACE("as opened");
        expectStripWhole();
    }
    // The panel has exactly the plug-in's 300x200 size and starts right under the strip.
    EXPECT_EQ(window->editorPanel()->GetRect(), wxRect(0, strip, 300, 200));
    EXPECT_TRUE(wxRect(window->GetClientSize()).Contains(window->editorPanel()->GetRect()));

    // A longer program name widens the choice; the buttons move on.
    window->clearPrograms();
    // Refilled with one longer name; the pump lets the strip lay itself out again before the
    // checks repeat.
    window->appendProgram("Slow warm pad");
    pumpEvents(20);
    {
        SCOPED_TRACE("with a longer program name");
        expectStripWhole();
    }
    EXPECT_EQ(window->editorPanel()->GetPosition(), wxPoint(0, strip));
    close(module);
}

TEST_F(VSTGuiTest, SizeRequestsAndALaterRectangleSizeFrameAndPanel) {
    TestPluginControl plugin("editor");
    // The second rectangle is what the plug-in reports after opening: 410-10 = 400 wide, 270-20 =
    // 250 tall.
    plugin.setEditorRects(0, 0, 300, 200, 10, 20, 410, 270);
    auto module = openEditor(plugin);
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(contains(log, "mysteriously resized from(l:0 r:300 t:0 b:200) to (l:10 r:410 t:20 b:270)")) << log;
    const int strip = window->toolStripHeight();
    // The frame follows the later 400x250 rectangle, not the 300x200 first one.
    EXPECT_EQ(window->GetSize(), wxSize(400 + VSTGui::kFrameExtraWidth, strip + 250 + VSTGui::kFrameExtraHeight));
    EXPECT_EQ(window->editorPanel()->GetSize(), wxSize(400, 250));

    // A plug-in size request answered with 1 is accepted; the client area becomes 320 wide by
    // strip + 240 tall.
    EXPECT_EQ(plugin.askHost(audioMasterSizeWindow, 320, 240), 1);
    pumpEvents(20);
    EXPECT_EQ(window->GetClientSize(), wxSize(320, strip + 240));
    // The panel takes the requested width but keeps the 250 height from the rectangle.
    EXPECT_EQ(window->editorPanel()->GetClientSize(), wxSize(320, 250));
    close(module);
}

TEST_F(VSTGuiTest, TheCloseBoxHidesAndOpeningAgainReusesTheWindow) {
    TestPluginControl plugin("editor");
    auto module = openEditor(plugin);
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    unsigned long parent = 0;
    unsigned long child = 0;
    int parentValid = -1;
    plugin.editorWindows(parent, child, parentValid);

    // Closing only hides the frame: the module keeps the same window object.
    window->Close();
    pumpEvents(20);
    EXPECT_FALSE(window->IsShown());
    EXPECT_FALSE(window->isShown());
    EXPECT_EQ(module->getEditorWindow(), window);

    // Clears the calls recorded so far, so the check below sees only what reopening does.
    plugin.reset();
    module->showGui(true);
    pumpEvents(20);
    EXPECT_EQ(module->getEditorWindow(), window);
    EXPECT_TRUE(window->IsShown());
    // Reopening shows the existing frame without asking the plug-in to open its editor again, and
    // its child window stays under the same parent.
    EXPECT_FALSE(contains(plugin.calls(), "editOpen")) << plugin.calls();
    unsigned long sameChild = 0;
    plugin.editorWindows(parent, sameChild, parentValid);
    EXPECT_EQ(sameChild, child);
    EXPECT_EQ(xTreeNode(child).parent, parent);
    close(module);
}

TEST_F(VSTGuiTest, KeysWithoutModifiersReachTheEditor) {
    TestPluginControl plugin("editor");
    auto module = openEditor(plugin);
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    plugin.reset();

    // The plug-in reports every key it receives as taken.
    plugin.setKeyAnswer(1);
    EXPECT_TRUE(sendKey(*window, wxEVT_KEY_DOWN, 'A'));
    EXPECT_TRUE(sendKey(*window, wxEVT_KEY_UP, WXK_F1));
    // With shift held the key is not passed on and does not appear in the calls below.
    EXPECT_FALSE(sendKey(*window, wxEVT_KEY_DOWN, 'A', true));
    wxKeyEvent character(wxEVT_CHAR);
    character.m_keyCode = 'a';
    // Character events are not forwarded to the plug-in.
    EXPECT_FALSE(window->handleKey(character));
    // A letter goes as its lower-case character code ('A', 65, becomes 97) with no virtual code;
    // F1 goes as character 0 with a virtual code.
    EXPECT_EQ(plugin.calls(), "keyDown 97 0 0;keyUp 0 40 0;");

    // A key the editor does not take goes on to the toolkit.
    plugin.setKeyAnswer(0);
    // When the plug-in declines, the event is left skipped, so the toolkit still gets the key.
    EXPECT_FALSE(sendKey(*window, wxEVT_KEY_DOWN, WXK_SPACE));
    EXPECT_TRUE(contains(plugin.calls(), "keyDown 32 7 0;")) << plugin.calls();
    close(module);
}

TEST_F(VSTGuiTest, ChoosingAProgramSetsItAndIdlesTheEditor) {
    TestPluginControl plugin("editor");
    auto module = openEditor(plugin, {"A", "B", "C"});
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    plugin.reset();
    const int idles = plugin.editIdleCount();
    // SetSelection alone raises no event, so the click below delivers the choice event itself.
    window->programChoice()->SetSelection(2);
    click(*window->programChoice(), wxEVT_CHOICE, 2);
    EXPECT_EQ(plugin.calls(), "setProgram 2;");
    EXPECT_EQ(plugin.currentProgram(), 2);
    // Choosing a program also idles the editor at least once so it can redraw.
    EXPECT_GE(plugin.editIdleCount(), idles + 1);
    close(module);
}

TEST_F(VSTGuiTest, BankButtonsSaveAndLoadTheChosenFileAndRememberItsFolder) {
    TestPluginControl plugin("editor");
    auto module = openEditor(plugin, {"Warm", "Cold", "Dry"});
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr);
    TempDir folder;
    const std::string bank = folder.file("warm.fxb");

    // Cancelled: nothing changes.
    click(*window->saveButton(), wxEVT_BUTTON);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, FileDialogKind::Save);
    EXPECT_EQ(dialogs.asked[0].message, "Select a file");
    EXPECT_EQ(dialogs.asked[0].wildcard, "fxb files (*.fxb)|*.fxb");
    EXPECT_EQ(dialogs.asked[0].startFolder, "");
    EXPECT_EQ(AppConfig::instance().readString("/vstbanks_dir", "unset"), "unset");
    EXPECT_FALSE(std::filesystem::exists(bank));

    // Saved, then loaded back: the program choice is filled again.
    dialogs.answers.push_back({bank});
    // The queued answer is used by this dialog; saving writes the bank and stores its folder under
    // /vstbanks_dir.
    click(*window->saveButton(), wxEVT_BUTTON);
    EXPECT_TRUE(std::filesystem::exists(bank));
    EXPECT_EQ(AppConfig::instance().readString("/vstbanks_dir", ""), folder.path().string());
    plugin.reset();
    dialogs.answers.push_back({bank});
    click(*window->loadButton(), wxEVT_BUTTON);
    // Index 2 because the cancelled save was request 0 and the save request 1; the load dialog
    // starts in the stored folder.
    ASSERT_EQ(dialogs.asked.size(), 3u);
    EXPECT_EQ(dialogs.asked[2].kind, FileDialogKind::Open);
    EXPECT_EQ(dialogs.asked[2].startFolder, folder.path().string());
    const std::string calls = plugin.calls();
    // Loading sets the program names from the file and rereads the plug-in's programs to fill the
    // choice.
    EXPECT_TRUE(contains(calls, "setProgramName Warm;")) << calls;
    EXPECT_TRUE(contains(calls, "categories;")) << calls;  // the choice filled again
    EXPECT_EQ(window->programChoice()->GetCount(), 3u);

    // A name typed without an extension is saved as a bank, under the
    // extension the dialog offers; another extension is left as typed.
    dialogs.answers.push_back({folder.file("cold")});
    click(*window->saveButton(), wxEVT_BUTTON);
    EXPECT_TRUE(std::filesystem::exists(folder.file("cold.fxb")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("cold")));
    dialogs.answers.push_back({folder.file("cold.txt")});
    click(*window->saveButton(), wxEVT_BUTTON);
    EXPECT_FALSE(std::filesystem::exists(folder.file("cold.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("cold.txt.fxb")));
    // None of these saves or loads raised a message for the user.
    EXPECT_TRUE(notifier.messages.empty());
    close(module);
}

TEST_F(VSTGuiTest, ToolkitDialogsAnswerACancel) {
    ModalAnswers answers;
    // The toolkit's two modal dialogs are each scripted to return cancel.
    answers.answers = {wxID_CANCEL, wxID_CANCEL};
    WxFileDialogs toolkit;
    std::vector<std::string> paths;
    EXPECT_FALSE(toolkit.chooseFiles(FileDialogKind::OpenSeveral, "Pick", "/tmp", "Wave (*.wav)|*.wav", paths));
    EXPECT_TRUE(paths.empty());
    std::string folder;
    EXPECT_FALSE(toolkit.chooseFolder("Folder", "", folder));
    // One title is recorded for each dialog shown, so both really ran.
    EXPECT_EQ(answers.titles.size(), 2u);
}

TEST_F(VSTGuiTest, DragonflyEditorAttachesAndDetaches) {
    const std::string path = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
    struct stat info;
    // The test needs an installed reverb plug-in and is skipped, not failed, without it.
    if (::stat(path.c_str(), &info) != 0) GTEST_SKIP() << "dragonfly-reverb-vst is not installed";
    auto module = std::make_unique<GizmolVST>("Drgn", "Dragonfly", "", path);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(module->init());
    // The plug-in must draw its own editor for the window checks below to apply.
    ASSERT_EQ(module->getGuiKind(), GuiKind::Own);
    module->setName("Dragonfly_1");
    module->showGui(true);
    const std::string opened = testing::internal::GetCapturedStdout();
    // Run after showGui, once the editor has opened GL and its driver is loaded.
    keepGlDriversLoaded();  // the reverb's editor draws with OpenGL
    pumpEvents(300);
    VSTGui* window = windowOf(*module);
    ASSERT_NE(window, nullptr) << opened;
    EXPECT_TRUE(window->IsShown());
    EXPECT_FALSE(contains(opened, "crashed")) << opened;
    const unsigned long panel = vstNativeParentOf(*window->editorPanel());
    // At least one child under the panel's X window is the reverb's own editor window.
    EXPECT_GE(xTreeNode(panel).children, 1u);  // the reverb's editor window
    EXPECT_GT(window->GetSize().x, 10);
    // The frame is taller than strip and frame extras alone, so the editor added its own height.
    EXPECT_GT(window->GetSize().y, window->toolStripHeight() + VSTGui::kFrameExtraHeight);

    // Idles and event pumps are interleaved twenty times so the editor draws while still attached.
    for (int i = 0; i < 20; ++i) {
        module->idle();
        pumpEvents(10);
    }
    // Hiding and showing again before destroying checks the editor survives a detach and reattach.
    module->showGui(false);
    pumpEvents(20);
    module->showGui(true);
    pumpEvents(20);
    testing::internal::CaptureStdout();
    module.reset();
    const std::string closed = testing::internal::GetCapturedStdout();
    pumpEvents(50);
    // The host's output while the module is destroyed must not mention a crash.
    EXPECT_FALSE(contains(closed, "crashed")) << closed;
    EXPECT_TRUE(notifier.messages.empty());
}

}  // namespace
}  // namespace sarnox::test
