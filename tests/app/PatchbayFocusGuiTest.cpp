// The keys of the main window after the patchbay's dialogs, under a window manager: Ctrl+Z and Ctrl+Y, pressed
// through the X server with the mouse over the patchbay, still reach the undo history once a polyphony dialog or the
// progress of cloning voices has come and gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/cmdproc.h>
#include <wx/dialog.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/PolyphonyConfigDialogAsker.h"
#include "app/WxUserNotifier.h"
#include "editors/PolyphonyConfigDialog.h"
#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "patchbay/EditPolyphonyCommand.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PolyphonizeCommand.h"
#include "patchbay/Scene.h"
#include "support/WindowManagerOnDisplay.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

/// Answers the polyphony dialog as the user does, once it is up and has the
/// focus: clicks Ok with the mouse.
class PolyphonyDialogClicker : public wxTimer {
public:
    PolyphonyDialogClicker() { Start(100); }

    int clicks = 0;

    void Notify() override {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<PolyphonyConfigDialog*>(window);
            if (!dialog || !dialog->IsShown() || !dialog->IsActive() || dialog == answered_) continue;
            wxWindow* ok = dialog->FindWindow(PolyphonyConfigDialog::kOkId);
            if (!ok) continue;
            answered_ = dialog;
            wxUIActionSimulator mouse;
            mouse.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
            mouse.MouseClick();
            ++clicks;
        }
    }

private:
    wxDialog* answered_ = nullptr;
};

class PatchbayFocusTest : public ShellFixture {
protected:
    static void SetUpTestSuite() {
        manager_ = std::make_unique<WindowManagerOnDisplay>();
        if (!manager_->start(managerMissing_)) manager_.reset();
    }
    static void TearDownTestSuite() { manager_.reset(); }

    void SetUp() override {
        if (!manager_) GTEST_SKIP() << managerMissing_;
        ShellFixture::SetUp();
        // The program's own boxes, progress dialogs and polyphony dialog.
        previousNotifier_ = UserNotifier::install(&boxes_);
        previousAsker_ = PolyphonyAsker::install(&polyphonyDialog_);
        // Placed beside the palette, as the program places them.
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol", wxPoint(300, 40), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        guiApp().SetTopWindow(window_);
        window_->initialize();
        window_->updateTitle();
        window_->Show();
        patchbay_ = dynamic_cast<Patchbay*>(window_->getPatchbay());
        ASSERT_NE(patchbay_, nullptr);
        ASSERT_TRUE(waitWhileHandlingEvents([this] {
            patchbay_->Refresh();
            return !patchbay_->isGlSetUpPending();
        }));
    }

    void TearDown() override {
        closeMainWindow(window_);
        guiApp().setMainWindow(nullptr);
        guiApp().SetTopWindow(nullptr);
        if (manager_) {
            PolyphonyAsker::install(previousAsker_);
            UserNotifier::install(previousNotifier_);
            ShellFixture::TearDown();
        }
    }

    GizmolGroup& root() { return *window_->getDocument()->getRootGroup(); }
    wxCommandProcessor& history() { return *window_->getCommandProcessor(); }

    /// A group with a MIDI input and two sample outputs, with its body on the patchbay.
    GizmolGroup& voiceGroup() {
        auto& voice = *static_cast<GizmolGroup*>(root().addChild(std::make_unique<GizmolGroup>(&root())));
        voice.setName("Voice");
        ChannelCounts counts;
        counts.midiIn = 1;
        counts.sampleOut = 2;
        EXPECT_TRUE(voice.setChannelCounts(counts));
        voice.setGeometry(Geometry(0, 0, 0, 0), 0);
        patchbay_->rebuildScene();
        return voice;
    }

    /// Selects the module's body as a click on it does.
    void select(Gizmol& module) {
        Scene& scene = *patchbay_->getScene();
        scene.deselectAll();
        std::vector<GLObject*> bodies;
        scene.collectObjectsOf(&module, bodies);
        ASSERT_FALSE(bodies.empty()) << module.getName();
        bodies.front()->setSelected(true);
    }

    /// The polyphonic adapter in the root group, or null.
    PolyphonicGizmol* adapter() {
        for (const std::string& id : root().getChildIds())
            if (auto* found = dynamic_cast<PolyphonicGizmol*>(root().getChild(id))) return found;
        return nullptr;
    }

    /// A click on an empty corner of the patchbay: the patchbay has the keys, as after the user's last gesture there.
    void clickPatchbay() {
        window_->Raise();
        wxUIActionSimulator mouse;
        mouse.MouseMove(patchbay_->ClientToScreen(wxPoint(10, 10)));
        mouse.MouseClick();
        ASSERT_TRUE(waitWhileHandlingEvents([this] { return wxWindow::FindFocus() == patchbay_; }));
    }

    /// Ctrl+key through the X server with the mouse resting over the patchbay,
    /// the focus where the window system left it.
    void pressControl(char key) {
        pumpEvents(100);
        wxUIActionSimulator keys;
        keys.MouseMove(patchbay_->GetScreenRect().GetPosition() + patchbay_->GetSize() / 2);
        pumpEvents(100);
        keys.Char(key, wxMOD_CONTROL);
    }

    /// Whether the condition comes true while events are handled (a generous deadline).
    bool reached(const std::function<bool()>& condition) { return waitWhileHandlingEvents(condition, 20000); }

    static std::unique_ptr<WindowManagerOnDisplay> manager_;
    static std::string managerMissing_;
    WxUserNotifier boxes_;
    PolyphonyConfigDialogAsker polyphonyDialog_;
    UserNotifier* previousNotifier_ = nullptr;
    PolyphonyAsker* previousAsker_ = nullptr;
    GizmolMainWindow* window_ = nullptr;
    Patchbay* patchbay_ = nullptr;
};

std::unique_ptr<WindowManagerOnDisplay> PatchbayFocusTest::manager_;
std::string PatchbayFocusTest::managerMissing_;

TEST_F(PatchbayFocusTest, UndoAndRedoKeysReachTheHistoryAfterPolyphonizingThroughTheDialog) {
    GizmolGroup& voice = voiceGroup();
    clickPatchbay();
    select(voice);
    {
        // The context menu's entry, the dialog answered with the mouse, then the progress of cloning the voices.
        PolyphonyDialogClicker clicker;
        wxCommandEvent chosen(wxEVT_MENU, Patchbay::idPolyphonicAdapter);
        chosen.SetEventObject(patchbay_);
        patchbay_->ProcessWindowEvent(chosen);
        ASSERT_EQ(clicker.clicks, 1);
    }
    ASSERT_NE(adapter(), nullptr);
    ASSERT_TRUE(history().CanUndo());

    pressControl('z');
    EXPECT_TRUE(reached([this] { return history().CanRedo(); })) << "Ctrl+Z after the polyphony dialog";
    EXPECT_EQ(adapter(), nullptr);
    // The redo clones the voices again behind its progress dialog.
    pressControl('y');
    EXPECT_TRUE(reached([this] { return !history().CanRedo(); })) << "Ctrl+Y after undoing";
    EXPECT_NE(adapter(), nullptr);
    pressControl('z');
    EXPECT_TRUE(reached([this] { return history().CanRedo(); })) << "Ctrl+Z after the redo's progress";
}

TEST_F(PatchbayFocusTest, RedoKeyReachesTheHistoryAfterUndoingAVoiceCountChange) {
    GizmolGroup& voice = voiceGroup();
    PolyphonySettings settings;
    settings.voices = 4;
    ASSERT_TRUE(history().Submit(new PolyphonizeCommand(patchbay_, voice.getId(), settings), true));
    ASSERT_NE(adapter(), nullptr);
    settings.voices = 1;
    ASSERT_TRUE(history().Submit(new EditPolyphonyCommand(patchbay_, adapter()->getId(), settings), true));
    ASSERT_EQ(adapter()->getVoiceCount(), 1u);
    clickPatchbay();

    // Undoing clones three voices again behind the progress dialog.
    pressControl('z');
    ASSERT_TRUE(reached([this] { return history().CanRedo(); }));
    EXPECT_EQ(adapter()->getVoiceCount(), 4u);
    pressControl('y');
    EXPECT_TRUE(reached([this] { return adapter()->getVoiceCount() == 1u; })) << "Ctrl+Y after the cloning progress";
    EXPECT_FALSE(history().CanRedo());
}

}  // namespace
}  // namespace sarnox::test
