// The media pool window: rows and their units, adding through the dialog, dropping, removing, the free-memory line,
// hiding on close, the main window's toggle, and the abortable load progress dialog.
#include <sndfile.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/dnd.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/MediaPoolGUI.h"
#include "app/ProgressListenerDialog.h"
#include "app/WxUserNotifier.h"
#include "engine/GizmolGroup.h"
#include "io/audiofile/PooledFileSlot.h"
#include "io/audiofile/QvAudioFile.h"
#include "io/mediapool/MediaPool.h"
#include "platform/AvailableMemory.h"
#include "platform/FileDialogs.h"
#include "ShellFixture.h"
#include "support/TestAudioFiles.h"

namespace sarnox::test {
namespace {

/// What the window asked of the open-file dialog.
struct OpenFilesRequest {
    // The message the window passed to chooseFiles, recorded so a test can check the dialog's
    // title text.
    std::string title;
    std::string folder;
    std::string wildcard;
    // True only when the window asked for FileDialogKind::OpenSeveral, so it can pick several
    // files in one dialog.
    bool multiple = false;
};

/// What the scripted dialog answers.
struct OpenFilesAnswer {
    // The paths chooseFiles hands back when the dialog is confirmed, in this order and with any
    // duplicates kept.
    std::vector<std::string> paths;
    std::string folder;
};

/// Answers the window's open-file dialog from a script and records what it
/// was asked; installed as the program's FileDialogs while it lives.
class ScriptedFilesDialog : public FileDialogs {
public:
    // Installs itself as the program's FileDialogs on construction and keeps the dialogs it
    // replaced; the destructor puts those back, so the scripted dialog is in force exactly as long
    // as this object lives.
    ScriptedFilesDialog() : previous_(FileDialogs::install(this)) {}
    ~ScriptedFilesDialog() override { FileDialogs::install(previous_); }

    // Always declines, because these tests only ask the window for files, never for a folder.
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
    // Records every request before it looks at confirm, so a cancelled dialog still adds an entry
    // to requests. A cancel returns false and leaves paths untouched. A confirm copies next.paths
    // and reports success only if that list has at least one entry.
    bool chooseFiles(FileDialogKind kind, const std::string& message, const std::string& defaultFolder,
                     const std::string& wildcard, std::vector<std::string>& paths) override {
        requests.push_back({message, defaultFolder, wildcard, kind == FileDialogKind::OpenSeveral});
        if (!confirm) return false;
        paths = next.paths;
        return !paths.empty();
    }
    // Set to false to act as a user who cancels the dialog.
    bool confirm = true;
    OpenFilesAnswer next;
    std::vector<OpenFilesRequest> requests;

private:
    FileDialogs* previous_;
};

class MediaPoolGUITest : public ShellFixture {
protected:
    // Empties the pool so every test starts with no rows. It also calls fileDialogWildcard once
    // with standard output captured and thrown away, so anything that call prints stays out of the
    // test log.
    void SetUp() override {
        ShellFixture::SetUp();
        MediaPool::instance().unloadAll();
        testing::internal::CaptureStdout();
        MediaPool::instance().fileDialogWildcard();
        testing::internal::GetCapturedStdout();
    }

    // Destroys the window only if the test still owns it; tests whose window is destroyed some
    // other way set window_ to null first so it is not destroyed twice. Pumping events lets
    // wxWidgets finish its deferred destruction of the top-level window before the pool is
    // emptied.
    void TearDown() override {
        if (window_) window_->Destroy();
        pumpEvents();
        MediaPool::instance().unloadAll();
        ShellFixture::TearDown();
    }

    // Builds a window with no parent, named "MediaPool", the name that FindWindowByName looks for
    // later. It pumps events so the window is fully shown before the test inspects it.
    MediaPoolGUI& open() {
        window_ = new MediaPoolGUI(nullptr, "Media Pool", wxDefaultPosition, wxDefaultSize, GizmolApp::getFrameStyle(),
                                   "MediaPool");
        window_->Show();
        pumpEvents();
        return *window_;
    }

    /// Loads through the pool, as a layout or a module would (the reader's report to standard output is dropped).
    MediaLoadResult load(const std::string& path) {
        testing::internal::CaptureStdout();
        const MediaLoadResult result = MediaPool::instance().load(path);
        testing::internal::GetCapturedStdout();
        return result;
    }

    /// Sends a command to the window as its button or accelerator would.
    void command(wxEventType type, int id) {
        wxCommandEvent event(type, id);
        event.SetEventObject(window_);
        // A command may load files, and the reader prints a report for each load, so standard
        // output is captured and dropped here as it is in load.
        testing::internal::CaptureStdout();
        window_->ProcessWindowEvent(event);
        testing::internal::GetCapturedStdout();
    }

    // Builds the list control's key-down event with the list's id and the given key code, then
    // sends it through the list's own event handler, so the window reacts as it would to a key
    // pressed in the list.
    void pressKey(int keyCode) {
        wxListEvent event(wxEVT_LIST_KEY_DOWN, MediaPoolGUI::idList);
        event.SetEventObject(window_->fileList());
        event.SetKeyCode(keyCode);
        window_->fileList()->GetEventHandler()->ProcessEvent(event);
    }

    // Writes a ramp of frames × channels samples under name in the test folder and returns the
    // file's full path.
    std::string wav(const std::string& name, long frames, int channels = 1) {
        writeRampFile(file(name), frames, channels);
        return file(name);
    }

    // The helpers below read only the list control and the status bar, so they check what the user
    // would see and not the pool's internal state.
    int rows() const { return window_->fileList()->GetItemCount(); }
    std::string cell(long row, int column) const { return window_->fileList()->GetItemText(row, column).utf8_string(); }
    std::vector<std::string> paths() const {
        std::vector<std::string> shown;
        // Collects the File column from top to bottom, so comparisons also check the order of the
        // rows.
        for (long row = 0; row < rows(); ++row) shown.push_back(cell(row, MediaPoolGUI::colFile));
        return shown;
    }
    bool selected(long row) const {
        return window_->fileList()->GetItemState(row, wxLIST_STATE_SELECTED) == wxLIST_STATE_SELECTED;
    }
    std::string status() const { return window_->GetStatusBar()->GetStatusText(0).utf8_string(); }

    // Stays null until open is called. A test that lets the window be destroyed elsewhere must
    // reset this pointer.
    MediaPoolGUI* window_ = nullptr;
    // A member of the fixture, so the scripted dialog replaces the real one for the whole of every
    // test, including SetUp and TearDown.
    ScriptedFilesDialog dialog_;
};

// The expected values show whole-unit truncation. Under 1024 bytes the text is in bytes. Under
// 1048576 bytes it is bytes / 1024 in kilobytes, so 1048575 gives 1023. Above that it is bytes /
// 1048576 in megabytes, so 8000000 gives 7.63, shown as 7. The last two cases, 3·2^30 and 24e9
// bytes (24e9 / 1048576 = 22888.18), only come out right if the sizes are kept in 64 bits.
TEST_F(MediaPoolGUITest, SizesCountWholeBytesKilobytesAndMegabytesIn64Bits) {
    const std::vector<std::pair<std::uint64_t, std::string>> cases = {
        {0, "0 bytes"},
        {44, "44 bytes"},
        {1023, "1023 bytes"},
        {1024, "1 kilobytes"},
        {2048, "2 kilobytes"},
        {1048575, "1023 kilobytes"},
        {1048576, "1 megabytes"},
        {8000000, "7 megabytes"},
        {3ull << 30, "3072 megabytes"},        // a file above 2 GiB keeps its true size
        {6ull * 1000000000ull * 4, "22888 megabytes"},  // 6e9 frames of one channel in memory
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(MediaPoolGUI::sizeText(bytes), text) << bytes;
}

// Rows appear for loads made through the pool itself, both before and after the window opens, and
// go away on an unload, without the test ever calling the window.
TEST_F(MediaPoolGUITest, EachPooledFileIsOneRowWithItsColumnsAndLoadsElsewhereAddAndRemoveRows) {
    const std::string before = wav("before.wav", 1000, 2);
    ASSERT_EQ(load(before), MediaLoadResult::Loaded);
    MediaPoolGUI& window = open();
    EXPECT_EQ(window.GetName(), "MediaPool");
    EXPECT_EQ(window.GetTitle(), "Media Pool");

    wxListCtrl* list = window.fileList();
    ASSERT_EQ(list->GetColumnCount(), 8);
    const std::vector<std::string> headings = {"File",     "Type",     "Samples",  "Sample Rate",
                                               "Bit Depth", "Channels", "FileSize", "RAM Usage"};
    for (int column = 0; column < 8; ++column) {
        wxListItem heading;
        heading.SetMask(wxLIST_MASK_TEXT);
        list->GetColumn(column, heading);
        EXPECT_EQ(heading.GetText().utf8_string(), headings[column]);
    }
    // Only the first column's width is fixed by this test.
    EXPECT_EQ(list->GetColumnWidth(0), 120);

    // The file pooled before the window opened: 4044 bytes on disk, 8000 in memory
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(cell(0, MediaPoolGUI::colFile), before);
    EXPECT_EQ(cell(0, MediaPoolGUI::colType), "WAV (Microsoft)");
    EXPECT_EQ(cell(0, MediaPoolGUI::colSamples), "1000");
    EXPECT_EQ(cell(0, MediaPoolGUI::colSampleRate), "44100");
    EXPECT_EQ(cell(0, MediaPoolGUI::colBitDepth), "16");
    EXPECT_EQ(cell(0, MediaPoolGUI::colChannels), "stereo");
    EXPECT_EQ(cell(0, MediaPoolGUI::colFileSize), "3 kilobytes");
    EXPECT_EQ(cell(0, MediaPoolGUI::colRamUsage), "7 kilobytes");

    // A 44-byte Sun audio file of ten 16-bit frames at 8000 Hz
    const std::string tiny = file("tiny.au");
    writeAudioFile(tiny, std::vector<float>(10, 0.25f), 1, SF_FORMAT_AU | SF_FORMAT_PCM_16, 8000);
    ASSERT_EQ(std::filesystem::file_size(tiny), 44u);
    // Two million frames of two channels: 16000000 bytes in memory
    const std::string big = wav("big.wav", 2000000, 2);
    const std::string wide = wav("wide.wav", 100, 3);
    for (const std::string& path : {tiny, big, wide}) ASSERT_EQ(load(path), MediaLoadResult::Loaded) << path;

    // New rows are added after the existing ones, in the order of loading.
    ASSERT_EQ(paths(), (std::vector<std::string>{before, tiny, big, wide}));
    EXPECT_EQ(cell(1, MediaPoolGUI::colType), "AU (Sun/NeXT)");
    EXPECT_EQ(cell(1, MediaPoolGUI::colSampleRate), "8000");
    EXPECT_EQ(cell(1, MediaPoolGUI::colChannels), "mono");
    EXPECT_EQ(cell(1, MediaPoolGUI::colFileSize), "44 bytes");
    EXPECT_EQ(cell(1, MediaPoolGUI::colRamUsage), "40 bytes");
    EXPECT_EQ(cell(2, MediaPoolGUI::colSamples), "2000000");
    EXPECT_EQ(cell(2, MediaPoolGUI::colFileSize), "7 megabytes");
    EXPECT_EQ(cell(2, MediaPoolGUI::colRamUsage), "15 megabytes");
    // One channel shows as mono, two as stereo, and the three channels of wide.wav as
    // multichannel.
    EXPECT_EQ(cell(3, MediaPoolGUI::colChannels), "multichannel");

    // An unload made elsewhere takes the row away
    ASSERT_TRUE(MediaPool::instance().unload(tiny));
    EXPECT_EQ(paths(), (std::vector<std::string>{before, big, wide}));
    // A change that comes from the pool updates the list without showing the user any message box.
    EXPECT_TRUE(notifier().messages.empty());
}

TEST_F(MediaPoolGUITest, AddAsksForFilesFromTheRememberedFolderAndShowsTheErrorsWithTheirPaths) {
    // The remembered audio folder is read from the config key /audio_dir when the dialog opens.
    AppConfig::instance().writeString("/audio_dir", "/start/here");
    MediaPoolGUI& window = open();
    const std::string good = wav("good.wav", 64);
    const std::string text = writeFile("notes.wav", "not audio at all\n");
    const std::string missing = file("missing.wav");
    // Four answers cover four outcomes: a path that does not exist, a file that is not audio, a
    // good file, and the same good file again.
    dialog_.next.paths = {missing, text, good, good};
    dialog_.next.folder = dir_.path().string();

    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);

    ASSERT_EQ(dialog_.requests.size(), 1u);
    EXPECT_EQ(dialog_.requests[0].title, "Open an audio file");
    EXPECT_EQ(dialog_.requests[0].folder, "/start/here");
    EXPECT_EQ(dialog_.requests[0].wildcard, MediaPool::instance().getFileDialogWildcard());
    // The wildcard must begin with the catch-all entry, so the dialog opens showing every file.
    EXPECT_EQ(dialog_.requests[0].wildcard.rfind("All Files|*.*", 0), 0u);
    EXPECT_TRUE(dialog_.requests[0].multiple);
    // After a confirmed dialog, /audio_dir holds the folder of the chosen files, and the next Add
    // starts from there.
    EXPECT_EQ(AppConfig::instance().readString("/audio_dir", ""), dir_.path().string());

    // The good file once (the second time it is pooled already and says nothing)
    EXPECT_EQ(paths(), std::vector<std::string>{good});
    ASSERT_EQ(notifier().messages.size(), 2u);
    EXPECT_EQ(notifier().messages[0].kind, MessageKind::Error);
    EXPECT_EQ(notifier().messages[0].title, "Error");
    // Each error names its own kind of failure and ends with the path of the file that caused it.
    EXPECT_EQ(notifier().messages[0].text, "File not found : " + missing);
    EXPECT_EQ(notifier().messages[1].kind, MessageKind::Error);
    EXPECT_EQ(notifier().messages[1].title, "Error");
    EXPECT_EQ(notifier().messages[1].text, "This is not an audio file : " + text);

    // A cancelled dialog loads nothing and keeps the folder
    dialog_.confirm = false;
    dialog_.next.paths = {wav("other.wav", 64)};
    dialog_.next.folder = "/elsewhere";
    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    EXPECT_EQ(dialog_.requests.at(1).folder, dir_.path().string());
    EXPECT_EQ(AppConfig::instance().readString("/audio_dir", ""), dir_.path().string());
    EXPECT_EQ(paths(), std::vector<std::string>{good});
    EXPECT_EQ(notifier().messages.size(), 2u);
    (void)window;
}

// Dropped files go through a different route than the dialog: the order of the drop is kept, a
// duplicate is silent, and both a text file and a path that does not exist give the same generic
// message instead of the dialog's specific ones.
TEST_F(MediaPoolGUITest, DroppedFilesLoadInOrderAndWhatIsNotAudioSaysUnsupportedFormat) {
    MediaPoolGUI& window = open();
    auto* target = dynamic_cast<wxFileDropTarget*>(window.fileList()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    const std::string first = wav("first.wav", 64);
    const std::string second = wav("second.wav", 64);
    const std::string text = writeFile("readme.txt", "plain text\n");

    wxArrayString dropped;
    for (const std::string& path : {second, text, first, second, file("gone.wav")}) dropped.Add(wxString::FromUTF8(path));
    testing::internal::CaptureStdout();
    // The drop target reports that it accepted the drop even though two of the five entries
    // failed.
    EXPECT_TRUE(target->OnDropFiles(10, 10, dropped));
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(paths(), (std::vector<std::string>{second, first}));
    ASSERT_EQ(notifier().messages.size(), 2u);
    for (const auto& message : notifier().messages) {
        EXPECT_EQ(message.kind, MessageKind::Error);
        EXPECT_EQ(message.title, "Error");
        EXPECT_EQ(message.text, "Unsupported audio format");
    }
}

TEST_F(MediaPoolGUITest, DeleteRemovesTheFreeFilesAndWarnsOfTheOneAModuleUses) {
    MediaPoolGUI& window = open();
    const std::string a = wav("a.wav", 64), b = wav("b.wav", 64), c = wav("c.wav", 64);
    for (const std::string& path : {a, b, c}) ASSERT_EQ(load(path), MediaLoadResult::Loaded);
    // While player holds b, the pool treats b as used by a module, so the window cannot remove it.
    PooledFileSlot player;  // a module's hold on b
    ASSERT_TRUE(player.choose(b));
    // Nothing is selected yet, so the Remove button starts disabled.
    EXPECT_FALSE(window.removeButton()->IsEnabled());

    // Ctrl+A selects every row; other keys than Delete change nothing
    command(wxEVT_MENU, MediaPoolGUI::idSelectAll);
    for (long row = 0; row < 3; ++row) EXPECT_TRUE(selected(row)) << row;
    EXPECT_TRUE(window.removeButton()->IsEnabled());
    // Backspace and a plain letter must not be taken for Delete, so all three rows stay.
    pressKey(WXK_BACK);
    pressKey('D');
    EXPECT_EQ(rows(), 3);

    // Delete removes a and c, skips b with a warning that names it, and clears the selection,
    // which disables the button again; the pool's own list agrees with the rows shown.
    pressKey(WXK_DELETE);
    EXPECT_EQ(paths(), std::vector<std::string>{b});
    EXPECT_FALSE(selected(0));
    EXPECT_FALSE(window.removeButton()->IsEnabled());
    ASSERT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(notifier().messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(notifier().messages[0].title, "Warning");
    EXPECT_EQ(notifier().messages[0].text, b + " is used by a gizmol.");
    EXPECT_EQ(MediaPool::instance().loadedPaths(), std::vector<std::string>{b});
}

TEST_F(MediaPoolGUITest, RemoveButtonFollowsTheSelectionAndRemovesAFreeFile) {
    MediaPoolGUI& window = open();
    const std::string a = wav("a.wav", 64), b = wav("b.wav", 64);
    for (const std::string& path : {a, b}) ASSERT_EQ(load(path), MediaLoadResult::Loaded);
    wxListCtrl* list = window.fileList();
    // Sets the row's selected state and then sends the matching list event by hand, so the
    // window's selection handler runs whether or not the control sends the event itself.
    auto selection = [&](wxEventType type, long row, bool select) {
        list->SetItemState(row, select ? wxLIST_STATE_SELECTED : 0, wxLIST_STATE_SELECTED);
        wxListEvent event(type, MediaPoolGUI::idList);
        event.SetEventObject(list);
        event.m_itemIndex = row;
        list->GetEventHandler()->ProcessEvent(event);
    };
    selection(wxEVT_LIST_ITEM_SELECTED, 0, true);
    EXPECT_TRUE(window.removeButton()->IsEnabled());
    selection(wxEVT_LIST_ITEM_SELECTED, 1, true);
    // The button depends on whether any row is still selected, not on the last event, so
    // deselecting row 0 while row 1 stays selected keeps it enabled.
    selection(wxEVT_LIST_ITEM_DESELECTED, 0, false);
    EXPECT_TRUE(window.removeButton()->IsEnabled()) << "row 1 is still selected";
    // Remove takes only the selected row b; a stays in both the list and the pool, and the button
    // is disabled because nothing is left selected.
    command(wxEVT_BUTTON, MediaPoolGUI::idRemove);
    EXPECT_EQ(paths(), std::vector<std::string>{a});
    EXPECT_EQ(MediaPool::instance().loadedPaths(), std::vector<std::string>{a});
    EXPECT_FALSE(window.removeButton()->IsEnabled());
    EXPECT_TRUE(notifier().messages.empty());
}

TEST_F(MediaPoolGUITest, StatusBarShowsTheAvailableMemoryAndItsTimerRefreshesIt) {
    MediaPoolGUI& window = open();
    EXPECT_EQ(window.GetStatusBar()->GetFieldsCount(), 1);
    EXPECT_TRUE(window.refreshTimer().IsRunning());
    // The free-memory line is refreshed every 2000 milliseconds.
    EXPECT_EQ(window.refreshTimer().GetInterval(), 2000);

    const std::regex line(R"( Free memory : (\d+) Megabytes)");
    std::smatch shown;
    std::string text = status();
    ASSERT_TRUE(std::regex_match(text, shown, line)) << text;
    const double megabytes = std::stod(shown[1]);
    // Free memory changes between the window's reading and this one, so the check allows 20
    // percent plus 64 megabytes of difference.
    const double now = static_cast<double>(availableMemoryBytes() / 1048576);
    EXPECT_GT(megabytes, 0);
    EXPECT_NEAR(megabytes, now, now * 0.2 + 64);

    // The status field is overwritten first so that the timer tick has to put the line back
    // itself.
    window.SetStatusText("something else", 0);
    // The const_cast is needed because refreshTimer returns a const reference and wxTimerEvent
    // takes a non-const timer.
    wxTimerEvent tick(const_cast<wxTimer&>(window.refreshTimer()));
    window.ProcessWindowEvent(tick);
    text = status();
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    // 3·2^30 bytes / 1048576 = 3072; this value would not fit in 32 bits.
    EXPECT_EQ(MediaPoolGUI::freeMemoryText(3ull << 30), " Free memory : 3072 Megabytes");
}

TEST_F(MediaPoolGUITest, ClosingHidesTheWindowAndItKeepsItsRowsAndPlace) {
    MediaPoolGUI& window = open();
    const std::string a = wav("a.wav", 64);
    ASSERT_EQ(load(a), MediaLoadResult::Loaded);
    // A close that can be refused is turned down and the window is only hidden, so Close returns
    // false and the window and its rows stay alive.
    EXPECT_FALSE(window.Close());
    pumpEvents();
    EXPECT_FALSE(window.IsShown());
    const std::string b = wav("b.wav", 64);
    ASSERT_EQ(load(b), MediaLoadResult::Loaded);  // a hidden window still follows the pool
    window.Show();
    pumpEvents();
    EXPECT_EQ(paths(), (std::vector<std::string>{a, b}));

    // A close that cannot be refused (the program ends) destroys it, saving its place
    EXPECT_TRUE(window.Close(true));
    window_ = nullptr;
    pumpEvents();
    EXPECT_EQ(wxWindow::FindWindowByName("MediaPool"), nullptr);
    EXPECT_NE(AppConfig::instance().readLong("/MediaPool/w", -1), -1);
    // The pool no longer tells the destroyed window anything
    EXPECT_EQ(load(wav("c.wav", 64)), MediaLoadResult::Loaded);
}

/// Gives the real GUI progress dialog and presses its abort button after the first update.
class AbortingNotifier : public RecordingNotifier {
public:
    // Records the call through the base class, then creates the real GUI progress reporter and
    // notes how its dialog looked at the start: whether it was shown, its message, and whether it
    // has a cancel button. It returns a wrapper so that each update can be watched.
    std::unique_ptr<ProgressReporter> beginProgress(const std::string& title, const std::string& text, int maximum,
                                                    bool canCancel) override {
        RecordingNotifier::beginProgress(title, text, maximum, canCancel);
        std::unique_ptr<ProgressReporter> real = WxUserNotifier().beginProgress(title, text, maximum, canCancel);
        // If the real reporter is not a ProgressListenerDialog, dialog stays null, nothing is
        // captured at the start, and Pressing never clicks.
        dialog = dynamic_cast<ProgressListenerDialog*>(real.get());
        if (dialog) {
            shownAtStart = dialog->IsShown();
            message = dialog->GetMessage().utf8_string();
            abortable = dialog->FindWindow(wxID_CANCEL) != nullptr;
        }
        return std::make_unique<Pressing>(std::move(real), *this);
    }

    // While true, Pressing clicks cancel once, after the first update.
    bool abort = true;
    ProgressListenerDialog* dialog = nullptr;
    bool shownAtStart = false;
    bool abortable = false;
    std::string message;
    // The value each update returned, in order; a false marks the point where the reader was told
    // to stop.
    std::vector<bool> answers;

private:
    class Pressing : public ProgressReporter {
    public:
        Pressing(std::unique_ptr<ProgressReporter> real, AbortingNotifier& owner)
            : real_(std::move(real)), owner_(owner) {}
        // Passes the update on first, so the first answer is still true; the click after it makes
        // the dialog answer false from the next update on.
        bool update(int value, const std::string& text) override {
            const bool answer = real_->update(value, text);
            owner_.answers.push_back(answer);
            if (owner_.abort && owner_.answers.size() == 1 && owner_.dialog) {
                // The user clicks abort while the chunk after the first is read.
                wxWindow* button = owner_.dialog->FindWindow(wxID_CANCEL);
                wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
                click.SetEventObject(button);
                button->GetEventHandler()->ProcessEvent(click);
            }
            return answer;
        }

    private:
        std::unique_ptr<ProgressReporter> real_;
        AbortingNotifier& owner_;
    };
};

// Searches wxTopLevelWindows for a progress dialog, so a test can check that a finished or aborted
// load left none open.
bool anyProgressDialogLeft() {
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<ProgressListenerDialog*>(window)) return true;
    return false;
}

TEST_F(MediaPoolGUITest, LongLoadShowsTheProgressDialogAndAbortPoolsNothing) {
    MediaPoolGUI& window = open();
    AbortingNotifier notifier;
    // This file is long enough that its load reports progress several times.
    const std::string longFile = wav("long.wav", 196608);

    // Not aborted: the dialog runs to the end and the file is pooled
    notifier.abort = false;
    EXPECT_EQ(load(longFile), MediaLoadResult::Loaded);
    ASSERT_NE(notifier.dialog, nullptr) << "the GUI notifier gives the abortable dialog";
    EXPECT_TRUE(notifier.shownAtStart);
    EXPECT_TRUE(notifier.abortable);
    EXPECT_EQ(notifier.progressTitles, std::vector<std::string>{"Media Pool loading..."});
    EXPECT_EQ(notifier.message, longFile);
    EXPECT_EQ(notifier.progressMaximums, std::vector<int>{196608});
    // An uninterrupted load gives six updates, each answering true, and the dialog is closed when
    // the load ends.
    EXPECT_EQ(notifier.answers, std::vector<bool>(6, true));
    EXPECT_FALSE(anyProgressDialogLeft());
    EXPECT_EQ(paths(), std::vector<std::string>{longFile});
    // The file is unloaded so that the aborted load below starts from an empty pool.
    ASSERT_TRUE(MediaPool::instance().unload(longFile));

    // Aborted after the first chunk, through the window's add command
    notifier.abort = true;
    notifier.answers.clear();
    notifier.dialog = nullptr;
    dialog_.next.paths = {longFile};
    dialog_.next.folder = dir_.path().string();
    // The abort happens during a load started from the window's Add command. The first update
    // answers true, the second answers false, and the load stops with no row, nothing in the pool,
    // and no message box.
    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    ASSERT_NE(notifier.dialog, nullptr);
    EXPECT_EQ(notifier.answers, (std::vector<bool>{true, false}));
    EXPECT_FALSE(anyProgressDialogLeft());
    EXPECT_EQ(rows(), 0);
    EXPECT_TRUE(MediaPool::instance().loadedPaths().empty());
    EXPECT_TRUE(notifier.messages.empty()) << "a cancelled load shows no box";

    // And the pool answers 1 for it
    notifier.answers.clear();
    // A direct load aborted the same way returns the result whose value is 1, and again nothing is
    // pooled.
    EXPECT_EQ(static_cast<int>(load(longFile)), 1);
    EXPECT_EQ(notifier.answers, (std::vector<bool>{true, false}));
    EXPECT_TRUE(MediaPool::instance().loadedPaths().empty());
    (void)window;
}

TEST_F(MediaPoolGUITest, ClosingTheProgressDialogHidesItAndTheTaskRunsOn) {
    // The dialog is built on its own, with a maximum of 10 and no parent, and it is shown as soon
    // as it is constructed.
    ProgressListenerDialog dialog("Media Pool loading...", "some file", 10, nullptr);
    pumpEvents();
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_TRUE(dialog.update(3));
    // Closing is refused and only hides the dialog; later updates still answer true and keep the
    // value and the message.
    EXPECT_FALSE(dialog.Close());
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_TRUE(dialog.update(4));
    EXPECT_EQ(dialog.GetValue(), 4);
    EXPECT_EQ(dialog.GetMessage(), "some file");
}

class MediaPoolWindowOfTheMainWindowTest : public MediaPoolGUITest {
protected:
    // The main window is closed before the base TearDown runs, and the tool windows it owns go
    // with it.
    void TearDown() override {
        closeMainWindow(main_);
        MediaPoolGUITest::TearDown();
    }
    GizmolMainWindow* main_ = nullptr;
};

// Only the main window's own window reaches the pool window here, so window_ stays null and the
// base TearDown does not destroy it.
TEST_F(MediaPoolWindowOfTheMainWindowTest, TheCommandCreatesTheWindowOnceThenTogglesItKeepingItsRows) {
    main_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                 GizmolApp::mainWindowStyle());
    main_->initialize();
    main_->Show();
    pumpEvents();
    // The pool window is not created when the main window starts; the first toggle creates it.
    EXPECT_EQ(wxWindow::FindWindowByName("MediaPool", main_), nullptr);
    const std::string a = wav("a.wav", 64);
    ASSERT_EQ(load(a), MediaLoadResult::Loaded);

    wxCommandEvent toggle(wxEVT_MENU, idMediaPool);
    main_->ProcessWindowEvent(toggle);
    pumpEvents();
    auto* pool = dynamic_cast<MediaPoolGUI*>(wxWindow::FindWindowByName("MediaPool", main_));
    ASSERT_NE(pool, nullptr);
    // The window is created as a child of the main window and already shows the file that was
    // loaded before it existed.
    EXPECT_EQ(pool->GetParent(), main_);
    EXPECT_EQ(pool->GetTitle(), "Media Pool");
    EXPECT_TRUE(pool->IsShown());
    EXPECT_EQ(pool->fileList()->GetItemCount(), 1);

    // Close only hides it, and the next toggle shows that same object again with its rows
    // unchanged; a toggle while it is shown hides it.
    pool->Close();
    pumpEvents();
    EXPECT_FALSE(pool->IsShown());
    main_->ProcessWindowEvent(toggle);
    pumpEvents();
    EXPECT_EQ(wxWindow::FindWindowByName("MediaPool", main_), pool) << "the same window, shown again";
    EXPECT_TRUE(pool->IsShown());
    EXPECT_EQ(pool->fileList()->GetItemText(0).utf8_string(), a);
    main_->ProcessWindowEvent(toggle);
    EXPECT_FALSE(pool->IsShown());
}

TEST_F(MediaPoolWindowOfTheMainWindowTest, AddingDroppingAndRemovingFilesMarkTheLayoutModifiedLoadsElsewhereDoNot) {
    main_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                 GizmolApp::mainWindowStyle());
    // The main window is registered with the app, and its document's modified flag and title are
    // checked below.
    guiApp().setMainWindow(main_);
    main_->initialize();
    main_->updateTitle();
    main_->Show();
    pumpEvents();
    wxCommandEvent toggle(wxEVT_MENU, idMediaPool);
    main_->ProcessWindowEvent(toggle);
    pumpEvents();
    window_ = dynamic_cast<MediaPoolGUI*>(wxWindow::FindWindowByName("MediaPool", main_));
    ASSERT_NE(window_, nullptr);
    GizmolDocument& document = *main_->getDocument();
    // Clears the root group's modified flag and refreshes the title, so each later step is judged
    // on its own.
    auto unmodified = [&] {
        document.getRootGroup()->setModified(false);
        main_->updateTitle();
    };
    const std::string a = wav("a.wav", 64), b = wav("b.wav", 64), c = wav("c.wav", 64);

    // Loads made elsewhere (a layout, a module), a cancelled dialog and a file that is not audio change nothing.
    ASSERT_EQ(load(c), MediaLoadResult::Loaded);
    dialog_.confirm = false;
    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    dialog_.confirm = true;
    dialog_.next = {{writeFile("notes.txt", "text")}, dir_.path().string()};
    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    EXPECT_FALSE(document.isModified());

    // A file added through the dialog marks the layout modified, and the title shows this with a
    // trailing asterisk.
    dialog_.next = {{a}, dir_.path().string()};
    command(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    EXPECT_TRUE(document.isModified()) << "added through the dialog";
    EXPECT_EQ(main_->GetTitle().utf8_string(), "Sarnox Gizmol [ unnamed ]*");

    unmodified();
    wxArrayString dropped;
    dropped.Add(wxString::FromUTF8(b));
    auto* target = dynamic_cast<wxFileDropTarget*>(window_->fileList()->GetDropTarget());
    ASSERT_NE(target, nullptr);
    testing::internal::CaptureStdout();
    target->OnDropFiles(10, 10, dropped);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(document.isModified()) << "dropped";

    // Row 0 is c, because c was loaded first, so Remove takes c away and leaves a and b to be
    // saved.
    unmodified();
    window_->fileList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    command(wxEVT_BUTTON, MediaPoolGUI::idRemove);
    EXPECT_TRUE(document.isModified()) << "removed";

    // Quit asks, and Yes saves the pool with the layout.
    guiApp().fileAnswers.push_back(file("with-pool.gizmol"));
    ModalAnswers answers;
    answers.answers.push_back(wxID_YES);
    window_ = nullptr;  // the main window takes its tool windows with it
    // Close(false) is a close that can be refused, so the window is destroyed only if the quit
    // prompt and the save both go through.
    main_->Close(false);
    pumpEvents();
    // If the app no longer reports main_ as its main window, main_ was destroyed, so the pointer
    // is reset and TearDown does not close it again.
    if (guiApp().mainWindow() != main_) main_ = nullptr;  // it went
    guiApp().setMainWindow(nullptr);
    ASSERT_EQ(answers.titles.size(), 1u) << "Quit asked before the pool changes were lost";
    EXPECT_EQ(main_, nullptr) << "and closed after saving";
    std::ifstream saved(file("with-pool.gizmol"));
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    // The saved layout contains a MediaPool section that lists b.wav, which shows the pool is
    // saved with the layout.
    EXPECT_NE(text.find("<MediaPool>"), std::string::npos) << text;
    EXPECT_NE(text.find("b.wav"), std::string::npos) << text;
}

}  // namespace
}  // namespace sarnox::test
