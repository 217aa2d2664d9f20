// The main window's commands: the save-changes question, Open, recent files, New, Save, Save As, the default
// layout, undo history, Cut/Copy/Paste and the paste count, user edits and the processing switch.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <wx/cmdproc.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/modalhook.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

#include "patchbay/ClipboardCommandMaker.h"
#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/WxFileDialogs.h"
#include "patchbay/PatchbayView.h"
#include "engine/DeviceManager.h"
#include "engine/GizmolGroup.h"
#include "factory/CatalogRecord.h"
#include "factory/GizmolFactory.h"
#include "factory/InstantiationException.h"
#include "editors/EditorShell.h"
#include "factory/Factory.h"
#include "patchbay/AddGizmolCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayClipboardCommands.h"
#include "patchbay/PatchbayShell.h"
#include "RefusingFactory.h"
#include "ShellFixture.h"
#include "support/FileBytes.h"

namespace sarnox::test {
namespace {

namespace fs = std::filesystem;

/// An edit as every undoable command makes it: Do and Undo mark the shown
/// group modified and refresh the title.
class EditCommand : public wxCommand {
public:
    // canUndo is true, so the processor keeps the command in its history and Undo and Redo can
    // reach it.
    EditCommand(GizmolMainWindow& window, const wxString& name) : wxCommand(true, name), window_(window) {}
    // Runs on Submit and again on every Redo, each time marking the shown group modified so the
    // title gains its asterisk.
    bool Do() override {
        window_.markShownGroupModified();
        return true;
    }
    // Undo marks the group modified too: the test only needs every step to be seen as a change.
    bool Undo() override {
        window_.markShownGroupModified();
        return true;
    }

protected:
    // A reference: the window must outlive each command, and the commands live in that same
    // window's processor.
    GizmolMainWindow& window_;
};

/// A paste that notes the offset it would move its modules by, read from the
/// patchbay's paste count when it runs.
class OffsetPaste : public EditCommand {
public:
    OffsetPaste(GizmolMainWindow& window, std::vector<unsigned>& offsets)
        : EditCommand(window, "Paste Selection"), offsets_(offsets) {}
    // The paste count is read when the command runs: with a count of 1 after Copy the first paste
    // records 10, and the expectations show the count then rising by one per paste.
    bool Do() override {
        offsets_.push_back(10 * window_.getPatchbay()->getPasteCount());
        return EditCommand::Do();
    }

private:
    // The vector belongs to the RecordingClipboard that made this paste; every paste pushes into
    // that one vector.
    std::vector<unsigned>& offsets_;
};

/// The clipboard commands as the main window sees them.
class RecordingClipboard : public ClipboardCommandMaker {
public:
    explicit RecordingClipboard(GizmolMainWindow& window) : window_(window) {}
    // Records Copy or Cut in order and returns a new command; the window submits it, so the
    // processor takes ownership.
    wxCommand* makeCutOrCopy(PatchbayView&, Mode mode, const wxString& name) override {
        modes.push_back(mode);
        return new EditCommand(window_, name);
    }
    wxCommand* makePaste(PatchbayView&) override { return new OffsetPaste(window_, pasteOffsets); }

    // Modes in the order the window asked for them; read by the paste-count test.
    std::vector<Mode> modes;
    // Offsets that each paste recorded, in the order they ran.
    std::vector<unsigned> pasteOffsets;

private:
    GizmolMainWindow& window_;
};

/// Records the folder and the file name each toolkit file dialog starts with,
/// and cancels it.
class FileDialogStarts : public wxModalDialogHook {
public:
    // Registered for this object's life only: while it exists every modal dialog passes through
    // Enter.
    FileDialogStarts() { Register(); }
    ~FileDialogStarts() override { Unregister(); }
    std::vector<std::string> folders;
    std::vector<std::string> names;

protected:
    // Any result other than wxID_NONE ends the dialog with that result without showing it, so
    // every modal dialog, file dialog or not, is cancelled while this hook lives; only file
    // dialogs are recorded.
    int Enter(wxDialog* dialog) override {
        if (auto* files = dynamic_cast<wxFileDialog*>(dialog)) {
            folders.push_back(files->GetDirectory().utf8_string());
            names.push_back(files->GetFilename().utf8_string());
            // GTK's file chooser refreshes its selection 150 ms after its
            // name changes, on a timer its destruction leaves running: a save
            // dialog answered before it could appear, and gone at once, would
            // meet that refresh dead (a GTK critical). A user never answers
            // that fast; the dialog lives until the refresh has run.
            pumpEvents(500);
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

// Fixture for the main window: at most one window is open per test, and TearDown closes whatever
// quit() left open.
class MainWindowCommandsTest : public ShellFixture {
protected:
    // The window becomes the app's main window before it is initialized, then gets its title and
    // is shown; pumping events lets the first layout and paint finish before the test acts.
    GizmolMainWindow& open() {
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        window_->initialize();
        window_->updateTitle();
        window_->Show();
        pumpEvents();
        return *window_;
    }

    // After a successful quit() window_ is already null; the app's main window is cleared before
    // the base fixture tears down the rest.
    void TearDown() override {
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        ShellFixture::TearDown();
    }

    /// Closes the way Quit does; true when the window went.
    bool quit() {
        // A Quit menu event built by hand and given straight to the handler, so no menu or key
        // press is needed.
        wxCommandEvent event(wxEVT_MENU, wxID_EXIT);
        window_->onQuit(event);
        pumpEvents();
        // Still the main window means Quit was refused (a Cancel or a failed save); window_ is
        // kept so TearDown can close it.
        if (guiApp().mainWindow() == window_) return false;
        window_ = nullptr;
        return true;
    }

    void pressControl(char key) { pressControlOverPatchbay(*window_, key); }

    template <typename Condition>
    bool waitFor(Condition condition) {
        // Keeps handling events until the condition holds; false if it never does.
        return waitWhileHandlingEvents(condition);
    }

    GizmolGroup* root() const { return window_->getDocument()->getRootGroup(); }
    std::string status(int field) const { return window_->GetStatusBar()->GetStatusText(field).utf8_string(); }
    std::string title() const { return window_->GetTitle().utf8_string(); }
    // Counts every command the processor holds, done and undone alike: an Undo does not lower it.
    std::size_t undoCount() const { return window_->getCommandProcessor()->GetCommands().GetCount(); }
    // Submitted with storeIt true, so Do runs at once and the edit joins the undo history.
    void submitEdit() { window_->getCommandProcessor()->Submit(new EditCommand(*window_, "Edit"), true); }

    GizmolMainWindow* window_ = nullptr;
};

// ---- The save-changes question and Quit ----

TEST_F(MainWindowCommandsTest, QuitWithAnUnmodifiedLayoutClosesWithoutAsking) {
    open();
    // With no answers queued the recorder still notes each question asked, so an empty list means
    // Quit asked nothing.
    ModalAnswers answers;
    EXPECT_TRUE(quit());
    EXPECT_TRUE(answers.titles.empty());
}

TEST_F(MainWindowCommandsTest, QuitWithAModifiedNamedLayoutAndYesSavesToItsFileWithoutADialog) {
    GizmolMainWindow& window = open();
    const std::string path = file("named.gizmol");
    // A copy, so saving never alters the shared demo layout.
    fs::copy_file(demo(), path);
    window.openFile(path);
    root()->setName("Renamed");
    root()->setModified(true);
    ModalAnswers answers;
    // Yes to the one question; the named layout then saves to its own path with no file dialog.
    answers.answers.push_back(wxID_YES);
    EXPECT_TRUE(quit());
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "Sarnox Gizmol");
    EXPECT_EQ(answers.messages[0], "Save changes to " + path);
    EXPECT_TRUE(guiApp().offeredNames.empty()) << "no file dialog";
    // The rename reaches the written file, showing it was written from the current layout.
    EXPECT_NE(readFile(path).find("displayName=\"Renamed\""), std::string::npos);
}

TEST_F(MainWindowCommandsTest, QuitWithNoDiscardsTheChanges) {
    open();
    root()->setModified(true);
    ModalAnswers answers;
    answers.answers.push_back(wxID_NO);
    EXPECT_TRUE(quit());
    // An unnamed document is named <Unnamed> in the question.
    EXPECT_EQ(answers.messages.at(0), "Save changes to <Unnamed>");
    EXPECT_TRUE(guiApp().offeredNames.empty());
}

TEST_F(MainWindowCommandsTest, QuitWithAnUnnamedLayoutOffersTheShownGroupsNameAndCancelKeepsRunning) {
    GizmolMainWindow& window = open();
    root()->setName("My Song");
    window.markShownGroupModified();
    ModalAnswers answers;
    answers.answers.push_back(wxID_YES);
    // No file answer is queued, so the file dialog comes back cancelled and Quit is abandoned.
    EXPECT_FALSE(quit()) << "the file dialog was cancelled";
    ASSERT_EQ(guiApp().offeredNames.size(), 1u);
    // The offered name is the shown group's name plus the .gizmol extension.
    EXPECT_EQ(guiApp().offeredNames[0], "My Song.gizmol");
    EXPECT_TRUE(window.IsShown());
    EXPECT_TRUE(window.getDocument()->isModified());
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
}

TEST_F(MainWindowCommandsTest, QuitWithNoToOverwriteKeepsRunningUnsavedAndTheFileUntouched) {
    GizmolMainWindow& window = open();
    root()->setModified(true);
    const std::string taken = writeFile("taken.gizmol", "keep me");
    // Chosen without extension: with .gizmol added it names the existing file, so the overwrite
    // question comes second.
    guiApp().fileAnswers.push_back(file("taken"));
    ModalAnswers answers;
    // Yes to saving the changes, then No to overwriting.
    answers.answers = {wxID_YES, wxID_NO};
    EXPECT_FALSE(quit());
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(answers.titles[1], "Save as...");
    EXPECT_EQ(answers.messages[1], "File exists. Overwrite?");
    EXPECT_EQ(readFile(taken), "keep me");
    EXPECT_TRUE(window.getDocument()->isModified());
    EXPECT_EQ(window.getDocument()->getFileName(), "");
}

TEST_F(MainWindowCommandsTest, FailedSaveDuringQuitKeepsTheWorkAndTheNextQuitAsksAgain) {
    GizmolMainWindow& window = open();
    root()->setModified(true);
    writeFile("plain-file", "x");
    // A path below a plain file cannot be created, so the write fails.
    guiApp().fileAnswers.push_back(file("plain-file") + "/layout.gizmol");
    ModalAnswers answers;
    answers.answers.push_back(wxID_YES);
    EXPECT_FALSE(quit());
    ASSERT_FALSE(notifier().messages.empty()) << "the failed write is reported";
    EXPECT_TRUE(window.getDocument()->isModified());
    // A failed save adds nothing to the recent files.
    EXPECT_EQ(window.getFileHistory()->GetCount(), 0u);
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");

    // The document is still modified, so the second Quit asks again; Cancel keeps the window.
    answers.answers.push_back(wxID_CANCEL);
    EXPECT_FALSE(quit());
    EXPECT_EQ(answers.titles.size(), 2u) << "asked again";
}

// ---- Save and Save As ----

TEST_F(MainWindowCommandsTest, CtrlSTypedWithTheRealMouseOverAnUnnamedLayoutAsksOnceWhenCancelledOrTheWriteFails) {
    GizmolMainWindow& window = open();
    root()->setName("Song");
    window.markShownGroupModified();

    // Escape in the file dialog.
    pressControl('S');
    // The real key press arrives through the event loop, so the test waits for the dialog instead
    // of checking at once.
    ASSERT_TRUE(waitFor([] { return !guiApp().offeredNames.empty(); })) << "Ctrl+S reached no file dialog";
    EXPECT_EQ(guiApp().offeredNames.size(), 1u) << "one key press, one dialog";
    EXPECT_TRUE(window.getDocument()->isModified());

    // A place that cannot be written: one dialog, one report of the failure.
    writeFile("plain-file", "x");
    guiApp().offeredNames.clear();
    // Three answers are queued so that a second or third dialog for the same press would find an
    // answer and be counted.
    guiApp().fileAnswers = {file("plain-file") + "/a.gizmol", file("plain-file") + "/b.gizmol",
                            file("plain-file") + "/c.gizmol"};
    pressControl('S');
    // The failure report also arrives through the event loop.
    ASSERT_TRUE(waitFor([&] { return !notifier().messages.empty(); }));
    EXPECT_EQ(guiApp().offeredNames.size(), 1u);
    EXPECT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
}

TEST_F(MainWindowCommandsTest, SaveDialogStartsInTheLayoutsFolderWithTheFileNameApart) {
    GizmolMainWindow& window = open();
    const std::string named = file("song.gizmol");
    fs::copy_file(demo(), named);
    window.openFile(named);
    // Records where each toolkit file dialog starts and cancels it.
    FileDialogStarts dialogs;
    WxFileDialogs toolkitDialogs;
    // install returns the dialogs in use before, put back at the end of the test.
    FileDialogs* before = FileDialogs::install(&toolkitDialogs);
    std::string chosen = "left over";
    // The toolkit's own dialog, as Save As of a named layout and Save of an unnamed one open it.
    EXPECT_FALSE(guiApp().GizmolApp::selectFile(FileKind::Layout, FileMode::Save, chosen, named));
    EXPECT_FALSE(guiApp().GizmolApp::selectFile(FileKind::Layout, FileMode::Save, chosen, "Unnamed.gizmol"));
    EXPECT_FALSE(guiApp().GizmolApp::selectFile(FileKind::Layout, FileMode::Save, chosen, "/top.gizmol"));
    // A cancel leaves the out parameter empty, wiping the earlier "left over" value.
    EXPECT_EQ(chosen, "") << "a cancel leaves no path";
    // A full path starts in its own folder; a bare name starts in <base>/layouts; "/top.gizmol"
    // starts in "/", each with the file name given on its own.
    EXPECT_EQ(dialogs.folders, (std::vector<std::string>{dir_.path().string(), base() + "/layouts", "/"}));
    EXPECT_EQ(dialogs.names, (std::vector<std::string>{"song.gizmol", "Unnamed.gizmol", "top.gizmol"}));
    FileDialogs::install(before);
}

TEST_F(MainWindowCommandsTest, SaveAsAddsTheExtensionUnlessThePathHoldsItAnywhere) {
    fs::create_directories(file("set.gizmol.d"));
    struct Case {
        std::string chosen;
        std::string written;
    };
    // "song" gains .gizmol; a name under set.gizmol.d is kept as chosen, since the path already
    // holds ".gizmol"; take.gizmol is kept too.
    const Case cases[] = {{file("song"), file("song.gizmol")},
                          {file("set.gizmol.d") + "/song", file("set.gizmol.d") + "/song"},
                          {file("take.gizmol"), file("take.gizmol")}};
    GizmolMainWindow& window = open();
    for (const Case& c : cases) {
        // The file name left by the previous case, or empty on the first, for the expected title.
        const std::string before = window.getDocument()->getFileName();
        // Each case first makes an edit so there is an asterisk for the save to clear.
        submitEdit();
        ASSERT_EQ(title(), "Sarnox Gizmol [ " + (before.empty() ? std::string("unnamed") : before) + " ]*");
        guiApp().fileAnswers.push_back(c.chosen);
        EXPECT_TRUE(window.saveAs()) << c.chosen;
        EXPECT_TRUE(fs::exists(c.written)) << c.written;
        EXPECT_EQ(title(), "Sarnox Gizmol [ " + c.written + " ]");
        EXPECT_EQ(window.getFileHistory()->GetHistoryFile(0).utf8_string(), c.written);
    }
    // One edit per case, three in all, still held after three saves.
    EXPECT_EQ(undoCount(), 3u) << "saving never clears the undo history";
    // The second case's dialog offers the file written by the first.
    EXPECT_EQ(guiApp().offeredNames[1], file("song.gizmol")) << "Save As offers the document's own name";
}

TEST_F(MainWindowCommandsTest, SaveOfAnUnnamedLayoutToAnExistingFileAsksBeforeReplacingIt) {
    GizmolMainWindow& window = open();
    root()->setModified(true);
    const std::string taken = writeFile("taken.gizmol", "keep me");

    ModalAnswers answers;
    // First save: No to replacing the file. Second save: Yes.
    answers.answers = {wxID_NO, wxID_YES};
    guiApp().fileAnswers = {taken, taken};
    EXPECT_FALSE(window.save()) << "No: not saved";
    EXPECT_EQ(readFile(taken), "keep me");
    EXPECT_EQ(window.getDocument()->getFileName(), "");

    EXPECT_TRUE(window.save());
    EXPECT_NE(readFile(taken).find("<BoardLayout>"), std::string::npos);
    EXPECT_EQ(window.getDocument()->getFileName(), taken);
    ASSERT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(answers.titles[0], "Save as...");
    EXPECT_EQ(answers.messages[0], "File exists. Overwrite?");

    // Saving a named layout again asks nothing.
    root()->setModified(true);
    EXPECT_TRUE(window.save());
    EXPECT_EQ(answers.titles.size(), 2u);
    EXPECT_EQ(guiApp().offeredNames.size(), 2u);
    EXPECT_FALSE(window.getDocument()->isModified());
}

TEST_F(MainWindowCommandsTest, SaveWhileProcessingRunsWritesAndKeepsProcessing) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    wxCommandEvent none;
    // Starting processing and letting it run for 100 ms before saving checks that writing does not
    // stop it.
    window.onToggleProcessing(none);
    ASSERT_TRUE(window.isProcessing());
    pumpEvents(100);
    // Written as running.gizmol, the extension added.
    guiApp().fileAnswers.push_back(file("running"));
    EXPECT_TRUE(window.saveAs());
    EXPECT_NE(readFile(file("running.gizmol")).find("com.sarnox.Oscillator"), std::string::npos);
    EXPECT_TRUE(window.isProcessing());
    EXPECT_TRUE(DeviceManager::instance().running());
}

TEST_F(MainWindowCommandsTest, SetAsDefaultWritesTheDefaultLayoutAndLeavesNameModifiedStateAndHistory) {
    const std::string defaultLayout = base() + "/layouts/default.gizmol";
    GizmolMainWindow& window = open();
    window.openFile(demo());
    root()->setModified(true);
    window.updateTitle();
    const std::string before = title();
    wxCommandEvent none;
    // Writes <base>/layouts/default.gizmol from the current layout.
    window.onSetDefault(none);
    EXPECT_NE(readFile(defaultLayout).find("com.sarnox.Oscillator"), std::string::npos);
    EXPECT_EQ(window.getDocument()->getFileName(), demo());
    // Only the default file got the changes, so the document stays modified.
    EXPECT_TRUE(window.getDocument()->isModified()) << "the layout's own file still lacks the changes";
    EXPECT_EQ(title(), before);
    EXPECT_EQ(window.getFileHistory()->GetCount(), 1u);

    // Called while unmodified, it leaves the document unmodified.
    root()->setModified(false);
    window.onSetDefault(none);
    EXPECT_FALSE(window.getDocument()->isModified());
}

// ---- Open, recent files and New ----

TEST_F(MainWindowCommandsTest, OpenOfAMissingFileStopsProcessingAndLeavesTheLayout) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    // One edit in the history, to show a failed open keeps it.
    submitEdit();
    GizmolGroup* before = root();
    wxCommandEvent none;
    window.onToggleProcessing(none);
    ASSERT_TRUE(window.isProcessing());

    ModalAnswers answers;
    // A missing file stops processing yet keeps the layout, its name, its history and the recent
    // files.
    window.openFile(file("missing.gizmol"));
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_EQ(answers.titles[0], "File not found");
    EXPECT_EQ(answers.messages[0], "The file specified cannot be found");
    EXPECT_FALSE(window.isProcessing());
    EXPECT_FALSE(DeviceManager::instance().running());
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");
    EXPECT_EQ(root(), before);
    EXPECT_EQ(window.getDocument()->getFileName(), demo());
    EXPECT_EQ(undoCount(), 1u);
    EXPECT_EQ(window.getFileHistory()->GetCount(), 1u);
}

TEST_F(MainWindowCommandsTest, OpenOfAFileThatCannotBeReadKeepsTheLayoutThatWasOpen) {
    struct Case {
        const char* name;
        std::string text;
    };
    // Three unreadable kinds: cut-off XML, a group file where a layout is expected, and
    // well-formed XML with another root element.
    const Case cases[] = {
        {"broken.gizmol", "<BoardLayout><GizmolGroup"},
        {"group.gizmol", groupFileText()},
        {"other.gizmol", "<?xml version=\"1.0\"?>\n<Something/>\n"},
    };
    const std::string named = file("mine.gizmol");
    fs::copy_file(demo(), named);
    GizmolMainWindow& window = open();
    window.openFile(named);
    submitEdit();
    GizmolGroup* before = root();
    const std::size_t children = before->getChildCount();
    wxCommandEvent none;
    for (const Case& c : cases) {
        const std::string path = writeFile(c.name, c.text);
        // Cleared so each case counts only its own reports.
        notifier().messages.clear();
        // Through Open, then as a recent file that has gone bad since.
        guiApp().fileAnswers.push_back(path);
        ModalAnswers answers;
        // The document is modified by the earlier edit, so Open asks first; No skips saving.
        answers.answers.push_back(wxID_NO);  // do not save the changes first
        window.onOpen(none);
        EXPECT_EQ(notifier().messages.size(), 1u) << c.name << ": the file is reported";
        // Put at position 0 so wxID_FILE1 opens it.
        window.getFileHistory()->AddFileToHistory(wxString::FromUTF8(path));
        wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
        // Marked modified again so the recent-file path also asks its question, answered No below.
        root()->setModified(true);
        window.updateTitle();
        answers.answers.push_back(wxID_NO);
        window.onRecentFile(recent);
        EXPECT_EQ(notifier().messages.size(), 2u) << c.name;

        EXPECT_EQ(root(), before) << c.name;
        EXPECT_EQ(root()->getChildCount(), children) << c.name;
        EXPECT_EQ(window.getPatchbay()->shownGroup(), before) << c.name;
        EXPECT_EQ(window.getDocument()->getFileName(), named) << c.name;
        EXPECT_EQ(undoCount(), 1u) << c.name << ": the undo history stays";
        EXPECT_EQ(title(), "Sarnox Gizmol [ " + named + " ]*") << c.name;
        // Removed so the next case's path takes position 0 and the named layout ends up first
        // again.
        window.getFileHistory()->RemoveFileFromHistory(0);
    }
    EXPECT_EQ(window.getFileHistory()->GetHistoryFile(0).utf8_string(), named);
}

TEST_F(MainWindowCommandsTest, OpenOverALayoutWithTheSameIdsKeepsTheFilesIds) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    // The ids from the first load; both lists are sorted because only their content is compared.
    std::vector<std::string> ids = root()->getChildIds();
    GizmolGroup* before = root();
    const std::string copy = file("copy.gizmol");
    fs::copy_file(demo(), copy);
    EXPECT_TRUE(window.openFile(copy));
    // Same content, yet a new root group is built for the second file.
    EXPECT_NE(root(), before);
    std::vector<std::string> reopened = root()->getChildIds();
    std::sort(ids.begin(), ids.end());
    std::sort(reopened.begin(), reopened.end());
    EXPECT_EQ(reopened, ids) << "the ids come back as written";
    EXPECT_TRUE(notifier().messages.empty());
    EXPECT_EQ(window.getDocument()->getFileName(), copy);
    EXPECT_FALSE(window.getDocument()->isModified());
}

TEST_F(MainWindowCommandsTest, OpenRecentFileAndNewClearTheUndoHistoryAndStopProcessing) {
    // A default layout is provided so New loads its content, six modules.
    fs::copy_file(demo(), base() + "/layouts/default.gizmol");
    GizmolMainWindow& window = open();
    window.openFile(demo());
    wxCommandEvent none;

    submitEdit();
    // Unmodified, so each command goes ahead without asking.
    root()->setModified(false);
    guiApp().fileAnswers.push_back(demo());
    window.onOpen(none);
    EXPECT_EQ(undoCount(), 0u) << "Open";
    // Open's file dialog is offered "New Document" as the name.
    EXPECT_EQ(guiApp().offeredNames.back(), "New Document");

    submitEdit();
    root()->setModified(false);
    // Processing is started so the recent-file open has to stop it.
    window.onToggleProcessing(none);
    wxCommandEvent recent(wxEVT_MENU, wxID_FILE1);
    // wxID_FILE1 opens history entry 0, the demo layout just opened.
    window.onRecentFile(recent);
    EXPECT_EQ(undoCount(), 0u) << "recent file";
    EXPECT_FALSE(window.isProcessing());
    EXPECT_EQ(window.getDocument()->getFileName(), demo());

    submitEdit();
    root()->setModified(false);
    window.onToggleProcessing(none);
    window.onNew(none);
    EXPECT_EQ(undoCount(), 0u) << "New";
    EXPECT_FALSE(window.isProcessing());
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]");
    EXPECT_EQ(root()->getChildCount(), 6u) << "the default layout's content";
}

TEST_F(MainWindowCommandsTest, CancelInTheQuestionAbandonsOpenAndNew) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    submitEdit();
    GizmolGroup* before = root();
    ModalAnswers answers;
    // One Cancel for Open's question and one for New's.
    answers.answers = {wxID_CANCEL, wxID_CANCEL};
    guiApp().fileAnswers.push_back(demo());
    wxCommandEvent none;
    window.onOpen(none);
    window.onNew(none);
    EXPECT_EQ(answers.titles.size(), 2u);
    // The queued file answer is never used.
    EXPECT_TRUE(guiApp().offeredNames.empty()) << "no file dialog after Cancel";
    EXPECT_EQ(root(), before);
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(MainWindowCommandsTest, RecentFilesKeepNineNewestFirstAndOpenByTheirPlace) {
    GizmolMainWindow& window = open();
    std::vector<std::string> paths;
    // Eleven layouts opened, nine kept: paths[10] newest at index 0, paths[2] oldest at index 8.
    for (int i = 0; i < 11; ++i) {
        paths.push_back(file("layout" + std::to_string(i) + ".gizmol"));
        fs::copy_file(demo(), paths.back());
        window.openFile(paths.back());
    }
    wxFileHistory& history = *window.getFileHistory();
    ASSERT_EQ(history.GetCount(), 9u);
    EXPECT_EQ(history.GetHistoryFile(0).utf8_string(), paths[10]);
    EXPECT_EQ(history.GetHistoryFile(8).utf8_string(), paths[2]);

    // wxID_FILE3 is index 2 in the list 10, 9, 8: paths[8], which then moves to the front while
    // the count stays nine.
    wxCommandEvent third(wxEVT_MENU, wxID_FILE3);
    window.onRecentFile(third);
    EXPECT_EQ(window.getDocument()->getFileName(), paths[8]);
    EXPECT_EQ(history.GetHistoryFile(0).utf8_string(), paths[8]);
    EXPECT_EQ(history.GetCount(), 9u);
}

TEST_F(MainWindowCommandsTest, FactoryRefusalWhileOpeningIsShownAndTheProgramRunsOn) {
    // A factory that refuses the test.Refused type.
    Factory::instance().registerFactory(std::make_unique<RefusingFactory>());
    std::string text = readFile(demo());
    const std::string constant = "type=\"com.sarnox.Constant\"";
    // Only the first Constant module is renamed, so one module is refused.
    text.replace(text.find(constant), constant.size(), "type=\"test.Refused\"");
    const std::string path = writeFile("refused.gizmol", text);
    GizmolMainWindow& window = open();
    window.openFile(path);
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].text, "Only one of these at the same time");
    EXPECT_TRUE(window.IsShown());
    EXPECT_EQ(window.getDocument()->getFileName(), path);
    // Six children counted, the refused module among them.
    EXPECT_EQ(root()->getChildCount(), 6u) << "the refused module is kept in its place";
}

// ---- Undo, the clipboard commands and user edits ----

TEST_F(MainWindowCommandsTest, EditCommandsSetTheAsteriskAndUndoRedoRunThroughTheProcessor) {
    GizmolMainWindow& window = open();
    submitEdit();
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
    wxCommandEvent none;
    // The first Undo takes back the one edit; the second finds nothing.
    window.onUndo(none);
    EXPECT_FALSE(window.getCommandProcessor()->CanUndo());
    window.onUndo(none);  // nothing left: nothing happens
    window.onRedo(none);
    EXPECT_TRUE(window.getCommandProcessor()->CanUndo());
    window.onRedo(none);  // nothing to redo
    // One command in the history whether it is undone or redone.
    EXPECT_EQ(undoCount(), 1u);
}

TEST_F(MainWindowCommandsTest, PasteCountMovesCopiesByTenPerPasteAndCutPastesInPlaceFirst) {
    GizmolMainWindow& window = open();
    RecordingClipboard clipboard(window);
    window.setClipboardCommands(&clipboard);
    wxCommandEvent none;

    // Copy sets the paste count to 1, so the first paste moves its copy by 10.
    window.onCopy(none);
    EXPECT_EQ(window.getPatchbay()->getPasteCount(), 1u);
    window.onPaste(none);
    window.onPaste(none);
    EXPECT_EQ(clipboard.pasteOffsets, (std::vector<unsigned>{10, 20}));

    clipboard.pasteOffsets.clear();
    // Cut sets the count to 0, so its first paste lands in place.
    window.onCut(none);
    EXPECT_EQ(window.getPatchbay()->getPasteCount(), 0u);
    window.onPaste(none);
    window.onPaste(none);
    EXPECT_EQ(clipboard.pasteOffsets, (std::vector<unsigned>{0, 10}));
    EXPECT_EQ(window.getPatchbay()->getPasteCount(), 2u);

    EXPECT_EQ(clipboard.modes,
              (std::vector<ClipboardCommandMaker::Mode>{ClipboardCommandMaker::Mode::Copy, ClipboardCommandMaker::Mode::Cut}));
    wxList& done = window.getCommandProcessor()->GetCommands();
    // Copy, two pastes, Cut, two pastes: the Cut is item 3.
    ASSERT_EQ(done.GetCount(), 6u);
    EXPECT_EQ(static_cast<wxCommand*>(done.Item(0)->GetData())->GetName(), "Copy Selection");
    EXPECT_EQ(static_cast<wxCommand*>(done.Item(3)->GetData())->GetName(), "Cut Selection");
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
    // Cleared before the local clipboard object is destroyed.
    window.setClipboardCommands(nullptr);
}

TEST_F(MainWindowCommandsTest, PasteCountFollowsTheRuleEvenWithoutClipboardCommands) {
    GizmolMainWindow& window = open();
    // By default the window uses PatchbayClipboardCommands; null leaves it none.
    EXPECT_NE(dynamic_cast<PatchbayClipboardCommands*>(window.getClipboardCommands()), nullptr);
    window.setClipboardCommands(nullptr);
    wxCommandEvent none;
    // Cut gives 0 and its paste 1; Copy gives 1 and its paste 2. The count follows the same rule
    // with no commands to submit.
    window.onCut(none);
    window.onPaste(none);
    EXPECT_EQ(window.getPatchbay()->getPasteCount(), 1u);
    window.onCopy(none);
    window.onPaste(none);
    EXPECT_EQ(window.getPatchbay()->getPasteCount(), 2u);
    EXPECT_EQ(undoCount(), 0u);
    EXPECT_FALSE(window.getDocument()->isModified());
}

TEST_F(MainWindowCommandsTest, UserEditInASubGroupMarksTheLayoutModifiedSoQuitAsks) {
    GizmolMainWindow& window = open();
    // addChild returns the added group; the root is then set unmodified so only the mark below
    // counts.
    auto* inner = static_cast<GizmolGroup*>(root()->addChild(std::make_unique<GizmolGroup>(root())));
    root()->setModified(false);
    // With the inner group shown, the mark lands on it and reaches the document through the root.
    window.getPatchbay()->setGroup(inner);
    window.markShownGroupModified();
    EXPECT_TRUE(inner->isModified());
    EXPECT_TRUE(window.getDocument()->isModified());
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
    ModalAnswers answers;
    answers.answers.push_back(wxID_CANCEL);
    // The modified sub-group makes Quit ask; Cancel keeps the window.
    EXPECT_FALSE(quit());
    EXPECT_EQ(answers.titles.size(), 1u);
}

TEST_F(MainWindowCommandsTest, UndoGivesBackTheUnmodifiedMarkOnlyWhenNothingElseChangedTheLayoutOrItsFile) {
    GizmolMainWindow& window = open();
    const std::string path = file("layout.gizmol");
    fs::copy_file(demo(), path);
    wxCommandEvent none;
    struct Case {
        const char* name;
        std::function<void()> between;  // after the module is placed, before the Undo
        bool modifiedAfterUndo;
    };
    const Case cases[] = {
        {"nothing", [] {}, false},
        {"a value changed in a module's editor", [] { EditorShell::current().markShownLayoutModified(); }, true},
        {"a module moved on the patchbay", [] { PatchbayShell::current().markShownLayoutModified(); }, true},
        {"Save", [&] { window.onSave(none); }, true},
        {"a value changed, Undo and Redo",
         [&] {
             EditorShell::current().markShownLayoutModified();
             window.onUndo(none);
             window.onRedo(none);
         },
         true},
    };
    for (const Case& c : cases) {
        // Opening the file again before each case gives an unmodified document and a fresh
        // starting point.
        ASSERT_TRUE(window.openFile(path)) << c.name;
        ASSERT_FALSE(window.getDocument()->isModified()) << c.name;
        GizmolGroup* shown = window.getPatchbay()->shownGroup();
        std::unique_ptr<Gizmol> module = Factory::instance().createGizmol("com.sarnox.Constant", "");
        ASSERT_NE(module, nullptr);
        // Submitted and done at once, placing the module and marking the layout modified.
        window.getCommandProcessor()->Submit(
            new AddGizmolCommand(*shown, std::move(module), dynamic_cast<Patchbay*>(window.getPatchbay())), true);
        c.between();
        window.onUndo(none);
        // Undo restores the unmodified mark only when nothing else changed the layout or its file
        // in between.
        EXPECT_EQ(window.getDocument()->isModified(), c.modifiedAfterUndo) << c.name;
        EXPECT_EQ(title(), "Sarnox Gizmol [ " + path + " ]" + (c.modifiedAfterUndo ? "*" : "")) << c.name;
    }
}

// ---- Processing switch ----

TEST_F(MainWindowCommandsTest, ProcessingSwitchShowsItsBitmapsAndTwiceLeavesTheMeterEmpty) {
    GizmolMainWindow& window = open();
    wxImage on(wxString::FromUTF8((base() + "/images/PowerSwitchOn.gif").c_str()));
    // The expected bitmaps, read from <base>/images.
    wxImage off(wxString::FromUTF8((base() + "/images/PowerSwitchOff.gif").c_str()));
    ASSERT_TRUE(on.IsOk() && off.IsOk());
    auto shown = [&] {
        return window.GetToolBar()->FindById(idToggleProcessing)->GetNormalBitmap().ConvertToImage();
    };
    // Compares RGB bytes, three per pixel; b is rescaled to a's size when they differ, and as it
    // is a copy the caller's image stays as it was.
    auto same = [](wxImage a, wxImage b) {
        if (a.GetSize() != b.GetSize()) b.Rescale(a.GetWidth(), a.GetHeight(), wxIMAGE_QUALITY_HIGH);
        return std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    EXPECT_TRUE(same(shown(), off));
    wxCommandEvent none;
    window.onToggleProcessing(none);
    EXPECT_TRUE(same(shown(), on));
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Playing");
    // Lets processing run 300 ms before stopping, so an emptied CPU field shows that stopping
    // clears it.
    pumpEvents(300);
    window.onToggleProcessing(none);
    EXPECT_TRUE(same(shown(), off));
    EXPECT_EQ(status(GizmolMainWindow::cpuField), "");
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Stopped");
}

TEST_F(MainWindowCommandsTest, CommandLineSwitchShowsPlayingAndTheLayoutInTheTitle) {
    GizmolMainWindow& window = open();
    // "-s" with a layout path opens that layout and starts processing.
    guiApp().parseCommandLine({"-s", demo()});
    EXPECT_TRUE(window.isProcessing());
    EXPECT_EQ(status(GizmolMainWindow::stateField), "Playing");
    EXPECT_EQ(title(), "Sarnox Gizmol [ " + demo() + " ]");
}

// ---- Close ----

TEST_F(MainWindowCommandsTest, CloseKeepsTheHiddenModeDecidedAtStart) {
    // hiddenMode is set before each window opens; Quit then stores 739 when hidden and 1 when not.
    for (auto [hidden, stored] : {std::pair<bool, long>{true, 739}, {false, 1}}) {
        StaticDSP::hiddenMode = hidden;
        open();
        EXPECT_TRUE(quit());
        EXPECT_EQ(AppConfig::instance().readLong("/DSP/WhatIsIt", 0), stored) << hidden;
    }
    // Reset so later tests start from the default.
    StaticDSP::hiddenMode = false;
}

TEST_F(MainWindowCommandsTest, CloseWhileProcessingStopsItAndLetsGoOfTheLayout) {
    GizmolMainWindow& window = open();
    window.openFile(demo());
    wxCommandEvent none;
    window.onToggleProcessing(none);
    ASSERT_TRUE(DeviceManager::instance().running());
    EXPECT_TRUE(quit());
    EXPECT_FALSE(DeviceManager::instance().running());
}

}  // namespace
}  // namespace sarnox::test
