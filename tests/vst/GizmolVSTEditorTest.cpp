// The module's side of a plug-in's own editor, without a display: opening, programs, idle rate, keys, size and file requests.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/GuiIdleGenerator.h"
#include "engine/NonGuiIdleGenerator.h"
#include "vst/VstEditorTestSupport.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

/// A plain editor for modules without an editor of their own.
class PlainEditor : public GizmolGUI {
public:
    // Every size and position is zero; only show() does anything, recording the flag later checked
    // with isShown().
    int getWidth() override { return 0; }
    int getHeight() override { return 0; }
    int getX() override { return 0; }
    int getY() override { return 0; }
    void show(bool show) override { shown_ = show; }
};

// Fixture for the editor tests: the manual clock drives the idle timing, and the scripted editor
// factory and file dialogs stand in for real windows; each helper captures stdout around calls
// that log.
class GizmolVSTEditorTest : public VstHostTest {
protected:
    /// Loads the editor plug-in with the given programs.
    std::unique_ptr<GizmolVST> loadEditor(TestPluginControl& plugin, const std::vector<std::string>& programs = {},
                                          int categories = 0, int current = 0) {
        // Programs are scripted before init(), so the module sees them from its first query.
        plugin.setPrograms(programs, categories, current);
        auto module = makeModule("editor", "Editor");
        testing::internal::CaptureStdout();
        const bool loaded = module->init();
        // A failed load is reported through EXPECT_TRUE but the module is still returned, so the
        // caller's later checks run too.
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded);
        return module;
    }
    /// Opens the editor and answers the captured log lines.
    std::string open(GizmolVST& module) {
        testing::internal::CaptureStdout();
        module.showGui(true);
        return testing::internal::GetCapturedStdout();
    }
    ScriptedEditorWindow* window(GizmolVST& module) {
        // Null when the module has no editor window or the window is of another kind.
        return dynamic_cast<ScriptedEditorWindow*>(module.getEditorWindow());
    }
    /// Closes the module with its log captured.
    void close(std::unique_ptr<GizmolVST>& module) {
        testing::internal::CaptureStdout();
        module.reset();
        testing::internal::GetCapturedStdout();
    }

    ManualClock clock;
    ScriptedEditorFactory editors;
    ScriptedFileDialogs dialogs;
};

// ---------------------------------------------------------------------------
// Opening, hiding, closing

TEST_F(GizmolVSTEditorTest, OpeningAttachesTheEditorToAWindowOfItsSizeAndShowsIt) {
    TestPluginControl plugin("editor");
    plugin.setEditorRects(0, 0, 300, 200, 0, 0, 300, 200);
    auto module = loadEditor(plugin);
    // Counted after loading and before opening, so opening should add exactly one listener to each
    // generator.
    const std::size_t guiListeners = GuiIdleGenerator::instance().listenerCount();
    const std::size_t timerListeners = NonGuiIdleGenerator::instance().listenerCount();
    // Clears the call log, so the calls checked below are only those made while opening.
    plugin.reset();

    const std::string log = open(*module);
    ScriptedEditorWindow* editor = window(*module);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(module->getGuiWindow(), editor);
    // The outer size: the editor under the window's strip, with room for the frame.
    EXPECT_EQ(editor->getWidth(), 300 + VstEditorWindow::kFrameExtraWidth);
    EXPECT_EQ(editor->getHeight(), ScriptedEditorWindow::kStripHeight + 200 + VstEditorWindow::kFrameExtraHeight);
    EXPECT_TRUE(editor->isShown());
    const std::string calls = plugin.calls();
    // The rectangle is read and categories queried before the editor is opened on its parent, and
    // read again after editTop.
    EXPECT_TRUE(contains(calls, "editGetRect;categories;editOpen parentValid=")) << calls;
    EXPECT_TRUE(contains(calls, ";editTop;editGetRect;")) << calls;
    EXPECT_FALSE(contains(log, "mysteriously")) << log;
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), guiListeners + 1);
    EXPECT_EQ(NonGuiIdleGenerator::instance().listenerCount(), timerListeners + 1);
    close(module);
    // guiListeners was counted after loading, so one fewer than that means closing removed the
    // editor's listener and also one registered at load.
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), guiListeners - 1);  // the module's reports went too
}

TEST_F(GizmolVSTEditorTest, ARectangleChangedAfterOpeningIsLoggedAndFollowed) {
    TestPluginControl plugin("editor");
    // The plug-in reports 300 by 200 before opening and 400 by 250 after; the window must follow
    // the second rectangle.
    plugin.setEditorRects(0, 0, 300, 200, 0, 0, 400, 250);
    auto module = loadEditor(plugin);
    const std::string log = open(*module);
    ScriptedEditorWindow* editor = window(*module);
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(contains(log, "VST: Editor mysteriously resized from(l:0 r:300 t:0 b:200) to (l:0 r:400 t:0 b:250)"))
        << log;
    // The unexplained resize goes only to the log, never to the status line.
    EXPECT_TRUE(statusTexts.empty());
    EXPECT_EQ(editor->getWidth(), 400 + VstEditorWindow::kFrameExtraWidth);
    EXPECT_EQ(editor->getHeight(), ScriptedEditorWindow::kStripHeight + 250 + VstEditorWindow::kFrameExtraHeight);
    EXPECT_EQ(editor->editorSize, std::make_pair(400, 250));
    close(module);
}

TEST_F(GizmolVSTEditorTest, HidingAndShowingAgainReusesTheWindowAndItsIdleRegistration) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    open(*module);
    VstEditorWindow* first = module->getEditorWindow();
    const std::size_t guiListeners = GuiIdleGenerator::instance().listenerCount();
    const std::size_t timerListeners = NonGuiIdleGenerator::instance().listenerCount();

    module->showGui(false);
    EXPECT_FALSE(first->isShown());
    plugin.reset();
    module->showGui(true);
    // createGui on a module whose window already exists must keep that window, which the following
    // checks confirm.
    module->createGui();
    EXPECT_EQ(module->getEditorWindow(), first);
    EXPECT_TRUE(first->isShown());
    // One window made in all: showing again reused it and the plug-in got no second editOpen.
    EXPECT_EQ(editors.made, 1);
    EXPECT_FALSE(contains(plugin.calls(), "editOpen")) << plugin.calls();
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), guiListeners);
    EXPECT_EQ(NonGuiIdleGenerator::instance().listenerCount(), timerListeners);
    close(module);
}

TEST_F(GizmolVSTEditorTest, DestroyingTheModuleClosesTheEditorBeforeThePlugin) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    const std::size_t guiListeners = GuiIdleGenerator::instance().listenerCount();
    const std::size_t timerListeners = NonGuiIdleGenerator::instance().listenerCount();
    open(*module);
    plugin.reset();
    close(module);
    // The editor is closed after processing stops (mains 0) and before the plug-in itself is
    // closed.
    EXPECT_TRUE(contains(plugin.calls(), "mains 0;editClose;close needIdle=0;")) << plugin.calls();
    EXPECT_EQ(GuiIdleGenerator::instance().listenerCount(), guiListeners - 1);  // the reports went too
    // The timer listener count returns to what it was before opening.
    EXPECT_EQ(NonGuiIdleGenerator::instance().listenerCount(), timerListeners);
}

TEST_F(GizmolVSTEditorTest, DestroyingOnlyTheEditorKeepsThePluginRunning) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    open(*module);
    plugin.reset();
    module->destroyGui();
    // Only the editor is closed; the plug-in stays active and a later open makes a second window
    // through the factory.
    EXPECT_EQ(plugin.calls(), "editClose;");
    EXPECT_EQ(module->getEditorWindow(), nullptr);
    EXPECT_TRUE(module->isActive());
    open(*module);
    EXPECT_EQ(editors.made, 2);
    EXPECT_TRUE(contains(plugin.calls(), "editOpen")) << plugin.calls();
    close(module);
}

TEST_F(GizmolVSTEditorTest, AnEditorThatFailsIsReportedAndLeftAlone) {
    struct Case {
        const char* library;
        const char* call;
        const char* report;
    };
    // One library fails in editOpen, the other in editIdle; each expects its own report in the log
    // and the status line.
    for (const Case& c : {Case{"crash-fault", "editOpen", "crashed on effEditOpen or effEditTop"},
                          Case{"crash-throw", "editIdle", "doesn't like having effEditIdle called"}}) {
        SCOPED_TRACE(c.call);
        TestPluginControl plugin(c.library);
        plugin.crashIn(c.call);
        auto module = makeModule(c.library, "Crash");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(module->init());
        module->showGui(true);
        // Ten idles 0.2 s apart give two seconds on the manual clock, so a failing editIdle gets
        // more than one chance to be called.
        for (int i = 0; i < 10; ++i) {
            clock.advance(0.2);
            module->idle();
        }
        const std::string log = testing::internal::GetCapturedStdout();
        ASSERT_NE(module->getEditorWindow(), nullptr);
        EXPECT_TRUE(module->getEditorWindow()->isShown());
        EXPECT_TRUE(contains(log, std::string("VST: Crash ") + c.report)) << log;
        ASSERT_FALSE(statusTexts.empty());
        EXPECT_EQ(statusTexts.back(), std::string("VST: Crash ") + c.report);
        // One failing call, then none: the library is left loaded and alone.
        const std::string calls = plugin.calls();
        // Equal first and last positions mean the failing call was made at most once.
        EXPECT_EQ(calls.find(std::string("crash ") + c.call), calls.rfind(std::string("crash ") + c.call)) << calls;
        plugin.reset();
        close(module);
        // After a failure, closing the module makes no further calls into the library.
        EXPECT_EQ(plugin.calls(), "");
        // Cleared so the next case checks only its own report.
        statusTexts.clear();
    }
}

TEST_F(GizmolVSTEditorTest, APluginWithoutItsOwnEditorGetsTheBaseEditor) {
    TestPluginControl plugin("gain");
    // The factory for modules without an editor of their own; the gain plug-in should get this
    // one.
    editors.other = [](Gizmol&) { return std::make_unique<PlainEditor>(); };
    auto module = makeModule("gain", "Gain");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(module->init());
    module->showGui(true);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(module->getGuiKind(), GuiKind::Generic);
    EXPECT_EQ(module->getEditorWindow(), nullptr);
    ASSERT_NE(module->getGuiWindow(), nullptr);
    EXPECT_NE(dynamic_cast<PlainEditor*>(module->getGuiWindow()), nullptr);
    EXPECT_TRUE(module->getGuiWindow()->isShown());
    EXPECT_FALSE(contains(plugin.calls(), "opcode 13")) << plugin.calls();  // no effEditGetRect
    close(module);
}

TEST_F(GizmolVSTEditorTest, RenamingRetitlesTheWindow) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    open(*module);
    module->setName("Reverb_2");
    EXPECT_EQ(window(*module)->title, "Reverb_2");
    close(module);
}

// ---------------------------------------------------------------------------
// Programs

TEST_F(GizmolVSTEditorTest, ProgramChoiceIsFilledAndThePluginStaysOnItsProgram) {
    // Each case scripts names, categories and the current program, then lists what the choice
    // should show, whether programs get set while reading names, and the report expected in the
    // log.
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int categories;
        int current;
        std::vector<std::string> listed;
        int selected;
        bool enabled;
        bool setsPrograms;
        const char* report;
    };
    // With an empty name, reading stops there: "A", "", "C" lists only "A" and logs the report; by
    // category, names come without setting programs; with no programs the choice is empty,
    // unselected (-1) and disabled.
    const Case cases[] = {
        {"three programs", {"A", "B", "C"}, 0, 2, {"A", "B", "C"}, 2, true, true, nullptr},
        {"an empty name ends the list", {"A", "", "C"}, 0, 0, {"A"}, 0, true, true,
         "VST: Editor is saying there's more presets but return NULL presets."},
        {"by category", {"A", "B"}, 1, 1, {"A", "B"}, 1, true, false, nullptr},
        {"a category without names", {"", "B"}, 1, 0, {}, -1, false, true,
         "VST: Editor is saying there's more presets but return NULL presets."},
        {"no programs", {}, 0, 0, {}, -1, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestPluginControl plugin("editor");
        auto module = loadEditor(plugin, c.names, c.categories, c.current);
        plugin.reset();
        const std::string log = open(*module);
        ScriptedEditorWindow* editor = window(*module);
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->programs, c.listed);
        EXPECT_EQ(editor->selected, c.selected);
        EXPECT_EQ(editor->programsEnabled, c.enabled);
        // Whatever was read, the plug-in ends on the program it had before opening.
        EXPECT_EQ(plugin.currentProgram(), c.current);
        const std::string calls = plugin.calls();
        EXPECT_EQ(contains(calls, "setProgram"), c.setsPrograms) << calls;
        // When names were read by setting programs, the last setProgram restores the current one
        // right before editOpen.
        if (c.setsPrograms)  // the last call put the plug-in back where it was
            EXPECT_TRUE(contains(calls, "setProgram " + std::to_string(c.current) + ";editOpen")) << calls;
        if (c.report) EXPECT_TRUE(contains(log, c.report)) << log;
        close(module);
    }
}

TEST_F(GizmolVSTEditorTest, ChoosingAProgramSetsItThenIdlesTheEditor) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin, {"A", "B", "C"});
    open(*module);
    plugin.reset();
    const int idles = plugin.editIdleCount();
    // A valid choice sets the program and idles the editor once.
    module->chooseProgram(1);
    EXPECT_EQ(plugin.calls(), "setProgram 1;");
    EXPECT_EQ(plugin.editIdleCount(), idles + 1);
    // Indices outside 0 to 2 are ignored, so the call log still holds only the first setProgram.
    module->chooseProgram(3);
    module->chooseProgram(-1);
    EXPECT_EQ(plugin.calls(), "setProgram 1;");
    close(module);

    TestPluginControl none("editor");
    auto without = loadEditor(none);
    open(*without);
    none.reset();
    // With no programs, even index 0 sends nothing.
    without->chooseProgram(0);
    EXPECT_EQ(none.calls(), "");
    close(without);
}

TEST_F(GizmolVSTEditorTest, ADisplayUpdateBringsTheChoiceInStepAtTheNextIdle) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin, {"A", "B", "C"});
    open(*module);
    EXPECT_EQ(window(*module)->selected, 0);
    // The plug-in moves itself to program 2; the display-update request answers 1 but the choice
    // only follows at the next idle.
    plugin.setPrograms({"A", "B", "C"}, 0, 2);
    EXPECT_EQ(plugin.askHost(audioMasterUpdateDisplay), 1);
    module->idle();
    EXPECT_EQ(window(*module)->selected, 2);
    close(module);
}

// ---------------------------------------------------------------------------
// Idle

TEST_F(GizmolVSTEditorTest, IdleCallsStayWithinTheRefreshRate) {
    for (int rate : {10, 30}) {
        SCOPED_TRACE(rate);
        // The refresh rate in calls per second is written before the module loads.
        AppConfig::instance().writeLong("/VST/Refresh", rate);
        TestPluginControl plugin("editor");
        auto module = loadEditor(plugin);
        open(*module);
        testing::internal::CaptureStdout();
        // The plug-in asks for idle first, otherwise idleCount stays at 0; the log line that
        // request writes is captured away.
        EXPECT_EQ(plugin.askHost(audioMasterNeedIdle), 1);
        testing::internal::GetCapturedStdout();
        const int idles = plugin.idleCount();
        const int editIdles = plugin.editIdleCount();

        // One second of idle events every millisecond, from both generators.
        for (int i = 0; i < 1000; ++i) {
            // A thousand 1 ms steps make one second; whichever generator fires, both counts must
            // land in rate - 1 to rate, for example 9 or 10 at rate 10.
            clock.advance(0.001);
            if (i % 2)
                GuiIdleGenerator::instance().idle();
            else
                NonGuiIdleGenerator::instance().idle();
        }
        EXPECT_GE(plugin.idleCount() - idles, rate - 1);
        EXPECT_LE(plugin.idleCount() - idles, rate);
        EXPECT_GE(plugin.editIdleCount() - editIdles, rate - 1);
        EXPECT_LE(plugin.editIdleCount() - editIdles, rate);

        // Hidden, the editor gets none; the plug-in still does.
        module->showGui(false);
        // Counts taken at the moment of hiding, so only idles after it are compared.
        const int hiddenEditIdles = plugin.editIdleCount();
        const int hiddenIdles = plugin.idleCount();
        for (int i = 0; i < 1000; ++i) {
            clock.advance(0.001);
            module->idle();
        }
        EXPECT_EQ(plugin.editIdleCount(), hiddenEditIdles);
        EXPECT_GE(plugin.idleCount() - hiddenIdles, rate - 1);
        close(module);
    }
}

TEST_F(GizmolVSTEditorTest, ThePluginGetsNoIdleBeforeItAsksAndNeedIdleIsLoggedOnce) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    open(*module);
    // A hundred 10 ms steps give a full second of idles; without a need-idle request the plug-in
    // gets none while the editor does.
    for (int i = 0; i < 100; ++i) {
        clock.advance(0.01);
        module->idle();
    }
    EXPECT_EQ(plugin.idleCount(), 0);
    EXPECT_GT(plugin.editIdleCount(), 0);

    testing::internal::CaptureStdout();
    // Asked twice, logged once: the log must hold exactly one line.
    plugin.askHost(audioMasterNeedIdle);
    plugin.askHost(audioMasterNeedIdle);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, "Editor by Sarnox Tests  needs idle from now on\n");
    EXPECT_TRUE(module->wantsIdle());
    close(module);
}

// ---------------------------------------------------------------------------
// Requests from the plug-in (from other threads: GizmolVSTEditorThreadTest)

TEST_F(GizmolVSTEditorTest, SizeRequestsResizeFrameAndPanel) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    open(*module);
    ScriptedEditorWindow* editor = window(*module);
    // The request answers 1; the client area keeps the strip above the requested 240 rows.
    EXPECT_EQ(plugin.askHost(audioMasterSizeWindow, 320, 240), 1);
    EXPECT_EQ(editor->clientSize, std::make_pair(320, ScriptedEditorWindow::kStripHeight + 240));
    EXPECT_EQ(editor->editorSize, std::make_pair(320, 250));

    close(module);
}

TEST_F(GizmolVSTEditorTest, KeysReachTheEditorWithTheirAnswer) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    plugin.reset();
    // The scripted answer is what the plug-in returns for the next key call, and sendEditorKey
    // must pass it through.
    plugin.setKeyAnswer(1);
    EXPECT_EQ(module->sendEditorKey(97, 0, 0.0f, true), 1);
    plugin.setKeyAnswer(0);
    // A key up with only a virtual key; the call log lists both key calls in order with the values
    // the plug-in received.
    EXPECT_EQ(module->sendEditorKey(0, VKEY_F1 + 0x100, 0.0f, false), 0);
    EXPECT_EQ(plugin.calls(), "keyDown 97 0 0;keyUp 0 40 0;");
    close(module);
}

// ---------------------------------------------------------------------------
// File selection

TEST_F(GizmolVSTEditorTest, FileSelectionAnswersWithPathsAndFreesThemOnClose) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    // Open and close requests answer the select record's own address on success, so the record's
    // address is the expected value.
    const auto address = [](VstFileSelect& s) { return reinterpret_cast<std::intptr_t>(&s); };

    // One file of two types
    VstFileType types[2];
    // Zeroed first so each name and extension stays terminated after strcpy.
    std::memset(types, 0, sizeof types);
    std::strcpy(types[0].name, "Wave");
    std::strcpy(types[0].dosType, "wav");
    std::strcpy(types[1].name, "Aiff");
    std::strcpy(types[1].dosType, "aif");
    char start[] = "/samples";
    FileSelectRecord load(kVstFileLoad);
    load.select.nbFileTypes = 2;
    load.select.fileTypes = types;
    load.select.initialPath = start;
    // Each open request takes the next queued answer from the scripted dialogs.
    dialogs.answers.push_back({"/samples/kick.wav"});
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &load.select), address(load.select));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].kind, FileDialogKind::Open);
    // Each type becomes "Name (*.ext)|*.ext", joined with "|".
    EXPECT_EQ(dialogs.asked[0].wildcard, "Wave (*.wav)|*.wav|Aiff (*.aif)|*.aif");
    EXPECT_EQ(dialogs.asked[0].message, "Pick one");
    EXPECT_EQ(dialogs.asked[0].startFolder, "/samples");
    ASSERT_NE(load.select.returnPath, nullptr);
    EXPECT_STREQ(load.select.returnPath, "/samples/kick.wav");
    EXPECT_EQ(plugin.askHost(audioMasterCloseFileSelector, 0, 0, &load.select), address(load.select));
    // Closing frees the returned path and sets the pointer back to null.
    EXPECT_EQ(load.select.returnPath, nullptr);

    // Three files
    FileSelectRecord several(kVstMultipleFilesLoad);
    dialogs.answers.push_back({"/a.wav", "/b.wav", "/c.wav"});
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &several.select), address(several.select));
    EXPECT_EQ(dialogs.asked.back().kind, FileDialogKind::OpenSeveral);
    ASSERT_EQ(several.select.nbReturnPath, 3);
    EXPECT_STREQ(several.select.returnMultiplePaths[2], "/c.wav");
    EXPECT_EQ(plugin.askHost(audioMasterCloseFileSelector, 0, 0, &several.select), address(several.select));
    EXPECT_EQ(several.select.returnMultiplePaths, nullptr);

    // A folder, and a save that the user cancels
    FileSelectRecord folder(kVstDirectorySelect);
    dialogs.answers.push_back({"/home/me"});
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &folder.select), address(folder.select));
    EXPECT_TRUE(dialogs.asked.back().folder);
    EXPECT_STREQ(folder.select.returnPath, "/home/me");
    // The save names a buffer of the plug-in's own; with no answer queued the dialog is cancelled,
    // the request answers 0 and the buffer is left as an empty string.
    char own[32] = "stale";
    FileSelectRecord save(kVstFileSave);
    save.select.returnPath = own;
    save.select.sizeReturnPath = sizeof own;
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &save.select), 0);
    EXPECT_EQ(dialogs.asked.back().kind, FileDialogKind::Save);
    EXPECT_STREQ(own, "");

    // An unknown command opens nothing. The folder path is never closed: the
    // module frees it when it goes (the leak check sees it otherwise).
    FileSelectRecord unknown(7);
    const std::size_t asked = dialogs.asked.size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &unknown.select), 0);
    const std::string log = testing::internal::GetCapturedStdout();
    // Command 7 is not one the module knows: it logs the line and no dialog is asked.
    EXPECT_EQ(log, "openFileSelector:command:heing?\n");
    EXPECT_EQ(dialogs.asked.size(), asked);
    close(module);
}

TEST_F(GizmolVSTEditorTest, NoFileDialogWithoutInstalledDialogs) {
    TestPluginControl plugin("editor");
    auto module = loadEditor(plugin);
    // install returns the dialogs it replaced; they are put back afterwards so later tests keep
    // them.
    FileDialogs* previous = FileDialogs::install(nullptr);
    FileSelectRecord load(kVstFileLoad);
    // With no dialogs installed the request answers 0.
    EXPECT_EQ(plugin.askHost(audioMasterOpenFileSelector, 0, 0, &load.select), 0);
    FileDialogs::install(previous);
    close(module);
}

}  // namespace
}  // namespace sarnox::test
