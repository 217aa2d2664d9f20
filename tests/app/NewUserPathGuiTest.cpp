// The path a new user takes through the main window, driven by real key presses: start, change, Save, Save As,
// Open of a file that cannot be read, add to the media pool, quit; no toolkit assertion and no change lost.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <wx/cmdproc.h>
#include <wx/stopwatch.h>
#include <wx/uiaction.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/MediaPoolGUI.h"
#include "patchbay/PatchbayView.h"
#include "engine/GizmolGroup.h"
#include "factory/Factory.h"
#include "io/mediapool/MediaPool.h"
#include "platform/FileDialogs.h"
#include "patchbay/AddGizmolCommand.h"
#include "patchbay/Patchbay.h"
#include "ShellFixture.h"
#include "support/FileBytes.h"
#include "support/TestAudioFiles.h"

namespace sarnox::test {
namespace {

std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

/// The media pool's open-file dialog, answered with one file while it is
/// installed as the program's FileDialogs.
class OneFileDialog : public FileDialogs {
public:
    OneFileDialog() : previous_(FileDialogs::install(this)) {}
    ~OneFileDialog() override { FileDialogs::install(previous_); }
    bool chooseFolder(const std::string&, const std::string&, std::string&) override { return false; }
    bool chooseFiles(FileDialogKind, const std::string&, const std::string&, const std::string&,
                     std::vector<std::string>& paths) override {
        ++shown;
        paths = {path};
        return true;
    }
    std::string path;
    int shown = 0;

private:
    FileDialogs* previous_;
};

class NewUserPathTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        MediaPool::instance().unloadAll();
    }

    void TearDown() override {
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        MediaPool::instance().unloadAll();
        ShellFixture::TearDown();
    }

    void pressControl(char key) { pressControlOverPatchbay(*window_, key); }

    template <typename Condition>
    bool waitFor(Condition condition) {
        return waitWhileHandlingEvents(condition);
    }

    /// An edit as the palette makes it: a module added through the undo history.
    void addModule() {
        GizmolGroup* shown = window_->getPatchbay()->shownGroup();
        std::unique_ptr<Gizmol> module = Factory::instance().createGizmol("com.sarnox.Constant", "");
        ASSERT_NE(module, nullptr);
        auto* patchbay = dynamic_cast<Patchbay*>(window_->getPatchbay());
        window_->getCommandProcessor()->Submit(new AddGizmolCommand(*shown, std::move(module), patchbay), true);
        window_->updateTitle();
    }

    std::string title() const { return window_->GetTitle().utf8_string(); }
    GizmolGroup* root() const { return window_->getDocument()->getRootGroup(); }

    GizmolMainWindow* window_ = nullptr;
};

TEST_F(NewUserPathTest, StartChangeSaveSaveAsBadOpenMediaPoolAndQuitWithTheRealMouseAndKeysLoseNothing) {
    // Start, as the program opens its main window.
    window_ = new GizmolMainWindow(nullptr, wxID_ANY, GizmolApp::versionText, wxPoint(260, 0), wxDefaultSize,
                                   GizmolApp::mainWindowStyle());
    guiApp().setMainWindow(window_);
    guiApp().SetTopWindow(window_);
    window_->initialize();
    window_->updateTitle();
    window_->Show();
    pumpEvents();
    ASSERT_EQ(title(), "Sarnox Gizmol [ unnamed ]");
    ModalAnswers boxes;

    // Change, then Ctrl+S: one dialog, the layout is named and saved.
    addModule();
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");
    const std::string first = file("first.gizmol");
    guiApp().fileAnswers.push_back(file("first"));
    pressControl('S');
    ASSERT_TRUE(waitFor([&] { return title() == "Sarnox Gizmol [ " + first + " ]"; })) << title();
    EXPECT_EQ(guiApp().offeredNames.size(), 1u);

    // Change, then Save As from the menu: offered under its own name, saved under the new one.
    addModule();
    const std::string second = file("second.gizmol");
    guiApp().fileAnswers.push_back(second);
    window_->ProcessCommand(wxID_SAVEAS);
    ASSERT_TRUE(waitFor([&] { return title() == "Sarnox Gizmol [ " + second + " ]"; })) << title();
    ASSERT_EQ(guiApp().offeredNames.size(), 2u);
    EXPECT_EQ(guiApp().offeredNames[1], first);

    // Change, then Ctrl+O of a file that is no layout: "No" to saving first,
    // the file is reported, and the changed layout stays open and changed.
    addModule();
    GizmolGroup* before = root();
    guiApp().fileAnswers.push_back(writeFile("notes.gizmol", "not a layout\n"));
    boxes.answers.push_back(wxID_NO);
    pressControl('O');
    ASSERT_TRUE(waitFor([&] { return !notifier().messages.empty(); }));
    EXPECT_EQ(notifier().messages.size(), 1u);
    EXPECT_EQ(root(), before);
    EXPECT_EQ(root()->getChildCount(), 3u);
    EXPECT_EQ(title(), "Sarnox Gizmol [ " + second + " ]*");

    // Ctrl+M opens the media pool; a file added there is a change too.
    pressControl('M');
    MediaPoolGUI* pool = nullptr;
    ASSERT_TRUE(waitFor([&] {
        pool = dynamic_cast<MediaPoolGUI*>(wxWindow::FindWindowByName("MediaPool", window_));
        return pool != nullptr;
    }));
    OneFileDialog audio;
    audio.path = file("loop.wav");
    writeRampFile(audio.path, 256);
    wxCommandEvent add(wxEVT_BUTTON, MediaPoolGUI::idAdd);
    add.SetEventObject(pool);
    testing::internal::CaptureStdout();
    pool->ProcessWindowEvent(add);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(audio.shown, 1);
    EXPECT_TRUE(MediaPool::instance().contains(audio.path));
    EXPECT_TRUE(window_->getDocument()->isModified());
    EXPECT_EQ(title(), "Sarnox Gizmol [ " + second + " ]*");

    // Ctrl+Q asks once, Yes saves, and the main window goes.
    const std::size_t questions = boxes.titles.size();
    boxes.answers.push_back(wxID_YES);
    GizmolMainWindow* closing = window_;
    pressControl('Q');
    ASSERT_TRUE(waitFor([&] { return guiApp().mainWindow() != closing; })) << "Ctrl+Q did not close";
    window_ = nullptr;
    ASSERT_EQ(boxes.titles.size(), questions + 1);
    EXPECT_EQ(boxes.titles.back(), "Sarnox Gizmol");
    EXPECT_EQ(boxes.messages.back(), "Save changes to " + second);

    // Nothing was lost: each file holds what was there when it was written.
    const std::string saved = readFile(second);
    EXPECT_EQ(count(readFile(first), "type=\"com.sarnox.Constant\""), 1u);
    EXPECT_EQ(count(saved, "type=\"com.sarnox.Constant\""), 3u);
    EXPECT_NE(saved.find("loop.wav"), std::string::npos) << saved;
}

}  // namespace
}  // namespace sarnox::test
