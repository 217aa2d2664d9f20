// Editor requests a plug-in makes from threads of its own: carried out on the GUI thread, never on the caller's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/GuiIdleGenerator.h"
#include "vst/VstEditorTestSupport.h"
#include "vst/VstTestSupport.h"

namespace sarnox::test {
namespace {

// Fixture for the editor tests: each test loads the "editor" test library, and `editors` and
// `dialogs` hold the scripted windows and file dialogs the tests read back, with dialog answers
// queued in `dialogs.answers` and each dialog shown recorded in `dialogs.asked`.
class GizmolVSTEditorThreadTest : public VstHostTest {
protected:
    // Standard output is captured around init() and then dropped, so the load log stays out of the
    // test output. EXPECT is used rather than ASSERT, so the module is still returned when init()
    // fails.
    std::unique_ptr<GizmolVST> loadEditor() {
        auto module = makeModule("editor", "Editor");
        testing::internal::CaptureStdout();
        EXPECT_TRUE(module->init());
        testing::internal::GetCapturedStdout();
        return module;
    }
    // Takes the pointer by reference, so the caller's pointer is null afterwards. Destroying the
    // module happens while stdout is captured, so the unload log is discarded as well.
    void close(std::unique_ptr<GizmolVST>& module) {
        testing::internal::CaptureStdout();
        module.reset();
        testing::internal::GetCapturedStdout();
    }

    ScriptedEditorFactory editors;
    ScriptedFileDialogs dialogs;
};

// The main test thread acts as the GUI thread: requests made from another thread are stored, and
// they only take effect when this thread runs a GUI idle.
TEST_F(GizmolVSTEditorThreadTest, SizeAndIdleRequestsWaitForTheGuiThreadsIdle) {
    TestPluginControl plugin("editor");
    auto module = loadEditor();
    testing::internal::CaptureStdout();
    module->showGui(true);
    testing::internal::GetCapturedStdout();
    auto* editor = dynamic_cast<ScriptedEditorWindow*>(module->getEditorWindow());
    ASSERT_NE(editor, nullptr);

    // Joining before the checks means both size requests have returned to the plug-in while the
    // window is still untouched.
    std::thread([&] {
        plugin.askHost(audioMasterSizeWindow, 320, 240);
        plugin.askHost(audioMasterSizeWindow, 500, 400);  // the latest wins
    }).join();
    // Still the initial (-1, -1): a request from the plug-in's thread does not resize the window
    // by itself.
    EXPECT_EQ(editor->clientSize, std::make_pair(-1, -1));
    // Only the 500 x 400 request is applied here. The client area is 500 wide and strip height
    // plus 400 high, while the editor itself reports 500 x 410.
    GuiIdleGenerator::instance().idle();
    EXPECT_EQ(editor->clientSize, std::make_pair(500, ScriptedEditorWindow::kStripHeight + 400));
    EXPECT_EQ(editor->editorSize, std::make_pair(500, 410));

    testing::internal::CaptureStdout();
    // Stdout is captured separately on each side of the idle, to show that the "needs idle"
    // message is printed during the GUI idle, not on the requesting thread.
    std::thread([&] { plugin.askHost(audioMasterNeedIdle); }).join();
    const std::string before = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    GuiIdleGenerator::instance().idle();
    const std::string after = testing::internal::GetCapturedStdout();
    EXPECT_EQ(before, "");
    EXPECT_EQ(after, "Editor by Sarnox Tests  needs idle from now on\n");
    EXPECT_TRUE(module->wantsIdle());
    close(module);
}

// A file selector asked for from a plug-in thread blocks that thread until the GUI thread shows
// the dialog during idle and fills in the answer.
TEST_F(GizmolVSTEditorThreadTest, AFileDialogAskedFromAnotherThreadRunsOnTheGuiThread) {
    TestPluginControl plugin("editor");
    auto module = loadEditor();
    FileSelectRecord load(kVstFileLoad);
    dialogs.answers.push_back({"/x.wav"});
    // `finished` is atomic because this thread polls it while the requester writes it. `answer` is
    // only read after join(), so it can stay a plain integer.
    std::atomic<bool> finished{false};
    std::intptr_t answer = 0;
    std::thread requester([&] {
        answer = plugin.askHost(audioMasterOpenFileSelector, 0, 0, &load.select);
        finished = true;
    });
    // Idle is pumped until the request returns. Without this loop the requester would never be
    // served and join() would hang. The 1 ms sleep keeps the loop from spinning.
    while (!finished) {
        GuiIdleGenerator::instance().idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    requester.join();
    EXPECT_EQ(answer, reinterpret_cast<std::intptr_t>(&load.select));
    ASSERT_EQ(dialogs.asked.size(), 1u);
    // The dialog ran on the thread that pumped idle, not on the requester's.
    EXPECT_EQ(dialogs.asked[0].thread, std::this_thread::get_id());
    EXPECT_STREQ(load.select.returnPath, "/x.wav");

    // The close request frees from the plug-in's thread.
    std::intptr_t closed = 0;
    // Closing the selector is answered on the calling plug-in thread, with no idle: it returns the
    // record's address and clears returnPath.
    std::thread([&] { closed = plugin.askHost(audioMasterCloseFileSelector, 0, 0, &load.select); }).join();
    EXPECT_EQ(closed, reinterpret_cast<std::intptr_t>(&load.select));
    EXPECT_EQ(load.select.returnPath, nullptr);
    close(module);
}

// Destroying the module while a file request is waiting must release the blocked plug-in thread,
// with answer 0 and no dialog shown.
TEST_F(GizmolVSTEditorThreadTest, ClosingTheModuleWakesAWaitingFileRequest) {
    TestPluginControl plugin("editor");
    auto module = loadEditor();
    FileSelectRecord load(kVstFileLoad);
    // Starts at -1, so the expected 0 proves the request really returned instead of keeping the
    // initial value.
    std::intptr_t answer = -1;
    std::thread requester([&] { answer = plugin.askHost(audioMasterOpenFileSelector, 0, 0, &load.select); });
    while (!module->hasWaitingFileRequest()) std::this_thread::yield();
    // close() runs only after the wait loop has seen the request registered. Without that loop the
    // module could be gone before the request arrives, and the test would not cover a waiting
    // request.
    close(module);
    requester.join();
    EXPECT_EQ(answer, 0);
    EXPECT_TRUE(dialogs.asked.empty());
}

// Only one file request may wait at a time: a second one made while the first is pending gets 0 at
// once, and only the first ever reaches a dialog.
TEST_F(GizmolVSTEditorThreadTest, TwoRequestsAtOnceGetOneDialog) {
    TestPluginControl plugin("editor");
    auto module = loadEditor();
    FileSelectRecord first(kVstFileLoad);
    FileSelectRecord second(kVstFileLoad);
    dialogs.answers.push_back({"/first.wav"});
    std::intptr_t firstAnswer = -1;
    std::thread requester([&] { firstAnswer = plugin.askHost(audioMasterOpenFileSelector, 0, 0, &first.select); });
    while (!module->hasWaitingFileRequest()) std::this_thread::yield();
    // While one waits, another is refused at once.
    std::intptr_t secondAnswer = -1;
    std::thread([&] { secondAnswer = plugin.askHost(audioMasterOpenFileSelector, 0, 0, &second.select); }).join();
    EXPECT_EQ(secondAnswer, 0);
    // Idle is pumped until the first request is no longer waiting, which is when its dialog has
    // been shown and answered.
    while (module->hasWaitingFileRequest()) {
        GuiIdleGenerator::instance().idle();
        std::this_thread::yield();
    }
    requester.join();
    EXPECT_EQ(firstAnswer, reinterpret_cast<std::intptr_t>(&first.select));
    EXPECT_EQ(dialogs.asked.size(), 1u);
    // Falls back to an empty string, so a null returnPath fails the check instead of being passed
    // to contains().
    EXPECT_TRUE(contains(first.select.returnPath ? first.select.returnPath : "", "first")) << "no path";
    close(module);
}

}  // namespace
}  // namespace sarnox::test
