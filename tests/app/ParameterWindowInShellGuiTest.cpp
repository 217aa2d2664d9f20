// The shell's parameter-link window and parameter dialogs: made at start-up, hidden by the close box, found by name.
#include <wx/frame.h>
#include <wx/notebook.h>

#include "app/GizmolApp.h"
#include "app/GizmolMainWindow.h"
#include "app/GizmolDocument.h"
#include "editors/ParameterPoolGUI.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "patchbay/ParameterDialogs.h"
#include "ShellFixture.h"

namespace sarnox::test {
namespace {

class ParameterWindowInShellTest : public ShellFixture {
protected:
    void TearDown() override {
        closeMainWindow(window_);
        ShellFixture::TearDown();
    }

    GizmolMainWindow* window_ = nullptr;
};

TEST_F(ParameterWindowInShellTest, TheShellMakesTheLinkWindowHiddenAsAToolFrameThatItsCloseBoxHides) {
    window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol", wxPoint(260, 0), wxDefaultSize,
                                   GizmolApp::mainWindowStyle());
    window_->initialize();
    window_->Show();
    pumpEvents();

    auto* links = dynamic_cast<ParameterPoolGUI*>(wxWindow::FindWindowByName("ParameterPoolGUI", window_));
    ASSERT_NE(links, nullptr);
    EXPECT_FALSE(links->IsShown());
    EXPECT_EQ(links->GetParent(), window_);
    EXPECT_EQ(links->GetWindowStyleFlag() & GizmolApp::getFrameStyle(), GizmolApp::getFrameStyle());
    EXPECT_EQ(links->GetTitle(), "Parameters");
    EXPECT_NE(ParameterDialogs::installed(), nullptr) << "the patchbay reaches the learn and exports dialogs";

    links->Show();
    pumpEvents(20);
    links->Close(false);
    pumpEvents(20);
    EXPECT_FALSE(links->IsShown());
    EXPECT_EQ(wxWindow::FindWindowByName("ParameterPoolGUI", window_), links) << "hidden, not destroyed";

    // The pool talks to the window from the start: a new layout gives both trees the root "Parameters".
    ParameterPool::instance().clear();
    EXPECT_EQ(links->sourceTree().GetItemText(links->sourceTree().GetRootItem()), "Parameters");
}

}  // namespace
}  // namespace sarnox::test
