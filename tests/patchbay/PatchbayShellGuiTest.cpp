// The patchbay without a main window: what it asks of a stand-in shell, and that it does nothing without one.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <wx/cmdproc.h>

#include "engine/MessageServer.h"
#include "engine/OperationGizmolsLink.h"
#include "patchbay/ChangeGroupCommand.h"
#include "patchbay/HoverStatus.h"
#include "patchbay/ClipboardCommandMaker.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/PatchbayWindowFixture.h"
#include "support/StandInPatchbayShell.h"

namespace sarnox::test {
namespace {

/// A command that only counts its Do.
class CountedCommand : public wxCommand {
public:
    // done_ refers to an int owned by the caller, so that int must outlive the command, including
    // while the command processor keeps it in its history.
    CountedCommand(const wxString& name, int& done) : wxCommand(true, name), done_(done) {}
    bool Do() override {
        ++done_;
        return true;
    }
    bool Undo() override { return true; }

private:
    int& done_;
};

/// Notes what the patchbay asks and makes a counted command for each cut, copy or delete.
class NotingMaker : public ClipboardCommandMaker {
public:
    // Records the mode and the view it was asked for and returns a new command; the caller submits
    // it.
    wxCommand* makeCutOrCopy(PatchbayView& view, Mode mode, const wxString& name) override {
        asked.push_back(mode);
        views.push_back(&view);
        return new CountedCommand(name, done);
    }
    // Paste is not used by these tests, so no command is made for it.
    wxCommand* makePaste(PatchbayView&) override { return nullptr; }

    std::vector<Mode> asked;
    std::vector<PatchbayView*> views;
    int done = 0;
};

class PatchbayShellTest : public PatchbayWindowFixture {
protected:
    void SetUp() override {
        PatchbayWindowFixture::SetUp();
        setHoverTextSink(nullptr);  // hover texts go to the shell here
        shell_ = std::make_unique<StandInPatchbayShell>();
    }

    void TearDown() override {
        // The shell is removed before the base teardown, which leaves no installed shell for the
        // next test.
        shell_.reset();
        PatchbayWindowFixture::TearDown();
    }

    // The body's centre in the scene, mapped to the window and rounded to the nearest pixel.
    wxPoint middle(Body* body) {
        double px, py;
        scene().sceneToWindow(body->getPosition().x + body->getWidth() / 2,
                              body->getPosition().y + body->getHeight() / 2, px, py);
        return wxPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py)));
    }

    wxMouseEvent mouse(wxEventType type, wxPoint at, bool ctrl = false) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.m_controlDown = ctrl;
        // Unlike the editing fixture, no held button is tracked here, so a motion event always
        // counts as a hover.
        event.m_leftDown = type == wxEVT_LEFT_DOWN || type == wxEVT_LEFT_DCLICK;
        event.SetEventObject(patchbay_);
        return event;
    }

    // Sends Delete without Ctrl, straight to the key handler.
    void pressDelete() {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        patchbay_->onKeyDown(key);
    }

    std::unique_ptr<StandInPatchbayShell> shell_;
};

TEST_F(PatchbayShellTest, ALinkAndItsUndoMarkTheLayoutAndUpdateTheTitle) {
    ProbeGizmol& a = module(sampleCounts(0, 1), "a", -100, 50);
    ProbeGizmol& b = module(sampleCounts(1, 0), "b", 100, -50);
    makePatchbay();
    root_->setModified(false);

    const LinkDescription link(a.getId(), 0, b.getId(), 0);
    // The link is posted through the message server as an operation instead of a drag. It must
    // mark the layout as modified and notify the shell exactly once.
    ASSERT_TRUE(MessageServer::instance().post(std::make_unique<OperationGizmolsLink>(*root_, link, *commands_)));
    EXPECT_TRUE(root_->isModified());
    EXPECT_EQ(shell_->marks, 1);

    const int titlesBefore = shell_->titles;
    ASSERT_TRUE(commands_->Undo());
    // Undo gives back the unmodified flag and refreshes the title, without marking the layout
    // again.
    EXPECT_FALSE(root_->isModified()) << "Undo gives back the flag the layout had";
    EXPECT_GT(shell_->titles, titlesBefore);
    EXPECT_EQ(shell_->marks, 1);
}

TEST_F(PatchbayShellTest, DeleteSubmitsThroughTheShellsMakerAndDoesNothingWithoutOne) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "a", -100, 50);
    const std::string id = a.getId();
    makePatchbay();
    commands_->ClearCommands();
    // The history is cleared and the scene rebuilt, so the command count below starts at zero and
    // a's body exists to be selected.
    patchbay_->rebuildScene();
    bodyOf(a)->setSelected(true);

    // No maker: nothing is asked and the module stays.
    pressDelete();
    EXPECT_NE(root_->getChild(id), nullptr);
    EXPECT_EQ(commands_->GetCommands().GetCount(), 0u);

    // No shell at all: the same.
    shell_.reset();
    // With no shell installed, Delete does nothing at all: the module stays and no command is
    // recorded.
    ASSERT_EQ(PatchbayShell::installed(), nullptr);
    pressDelete();
    EXPECT_NE(root_->getChild(id), nullptr);
    EXPECT_EQ(commands_->GetCommands().GetCount(), 0u);

    // The stand-in's maker makes the command the patchbay submits.
    shell_ = std::make_unique<StandInPatchbayShell>();
    NotingMaker maker;
    shell_->maker = &maker;
    pressDelete();
    EXPECT_EQ(maker.asked, std::vector<ClipboardCommandMaker::Mode>{ClipboardCommandMaker::Mode::Delete});
    EXPECT_EQ(maker.views, std::vector<PatchbayView*>{patchbay_});
    // The maker is asked once, in Delete mode, for the patchbay itself, and the command it returns
    // is submitted and run once.
    EXPECT_EQ(maker.done, 1);
    ASSERT_NE(commands_->GetCurrentCommand(), nullptr);
    EXPECT_EQ(commands_->GetCurrentCommand()->GetName(), "Delete Selection");
    // Clearing the history drops the command before maker, whose counter it refers to, goes out of
    // scope.
    commands_->ClearCommands();
}

TEST_F(PatchbayShellTest, EnteringAGroupAndLeavingItReportTheChange) {
    GizmolGroup& inner = subgroup("inner", 100, -100);
    showPatchbay();
    ASSERT_EQ(shell_->groupChanges, 0);

    wxMouseEvent enter = mouse(wxEVT_LEFT_DCLICK, middle(bodyOf(inner)), true);
    patchbay_->onLeftDClick(enter);
    EXPECT_EQ(patchbay_->shownGroup(), &inner);
    // Entering the group notifies the shell once, and undoing it notifies a second time.
    EXPECT_EQ(shell_->groupChanges, 1);

    ASSERT_TRUE(commands_->Undo());
    EXPECT_EQ(patchbay_->shownGroup(), root_.get());
    EXPECT_EQ(shell_->groupChanges, 2);
}

TEST_F(PatchbayShellTest, HoverTextsAndTheEditStateGoToTheShell) {
    ProbeGizmol& a = module(sampleCounts(1, 1), "Osc", -100, 50);
    showPatchbay();
    const wxPoint over = middle(bodyOf(a));

    wxMouseEvent hover = mouse(wxEVT_MOTION, over);
    patchbay_->onMotion(hover);
    ASSERT_FALSE(shell_->hoverTexts.empty());
    // Hovering over the body sends its name to the shell as a hover text.
    EXPECT_EQ(shell_->hoverTexts.back(), "Osc");

    const int before = shell_->editStates;
    wxMouseEvent press = mouse(wxEVT_LEFT_DOWN, over);
    patchbay_->onLeftDown(press);
    // A press on the body selects it and notifies the shell that the edit state changed. The
    // release then ends the press.
    EXPECT_GT(shell_->editStates, before);
    EXPECT_TRUE(patchbay_->hasSelection());
    wxMouseEvent release = mouse(wxEVT_LEFT_UP, over);
    patchbay_->onLeftUp(release);
}

TEST_F(PatchbayShellTest, ThePatchbayDrawsOnlyWhileTheShellsSwitchIsOn) {
    module(sampleCounts(1, 1), "a", 0, 0);
    // With the shell's drawing switch off, the patchbay draws nothing, even though the fixture's
    // own flag is on.
    shell_->drawing = false;  // the test flag stays on: the installed shell decides
    makePatchbay();
    frame_->Show();
    for (int i = 0; i < 10; ++i) {
        patchbay_->Refresh();
        pumpEvents(20);
    }
    // About 200 ms of refreshes leave GL setup pending with no frame drawn. Turning the switch
    // back on lets showPatchbay complete the setup.
    EXPECT_TRUE(patchbay_->isGlSetUpPending());
    EXPECT_EQ(patchbay_->framesDrawn(), 0);

    shell_->drawing = true;
    showPatchbay();
    EXPECT_FALSE(patchbay_->isGlSetUpPending());
}

}  // namespace
}  // namespace sarnox::test
