// User edits in module editors mark the layout shown modified, as the main window's commands do.
#include <wx/slider.h>
#include <wx/tglbtn.h>

#include "app/GizmolApp.h"
#include "app/GizmolDocument.h"
#include "app/GizmolMainWindow.h"
#include "app/ShellFixture.h"
#include "editors/EditorFactory.h"
#include "editors/GUIGeneric.h"
#include "editors/GUIToggle.h"
#include "engine/GizmolGroup.h"
#include "EditorFixture.h"

namespace sarnox::test {
namespace {

// Sets up a real main window and installs it as the application's main window and top window
// before installing the editor factory, so editors opened later become children of it.
class EditorEditsModifyLayoutTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        window_ = new GizmolMainWindow(nullptr, wxID_ANY, "Sarnox Gizmol 0.5701", wxPoint(260, 0), wxDefaultSize,
                                       GizmolApp::mainWindowStyle());
        guiApp().setMainWindow(window_);
        wxTheApp->SetTopWindow(window_);
        window_->initialize();
        window_->updateTitle();
        window_->Show();
        GizmolEditorFactory::install(&EditorFactory::instance());
        pumpEvents();
    }

    void TearDown() override {
        // The module and its editor are released first, while the main window and the factory are
        // still installed.
        module_.reset();
        GizmolEditorFactory::install(nullptr);
        if (window_) {
            // The modified flag is cleared before the forced close.
            window_->getDocument()->getRootGroup()->setModified(false);
            window_->Close(true);
            pumpEvents();
        }
        guiApp().setMainWindow(nullptr);
        ShellFixture::TearDown();
    }

    // Delivers a command event carrying the control's id and the control itself to the control's
    // own handler, as a user action would. Unlike the editor fixture's send, it sets no int value.
    static void send(wxWindow& control, wxEventType type) {
        wxCommandEvent event(type, control.GetId());
        event.SetEventObject(&control);
        control.GetEventHandler()->ProcessEvent(event);
    }

    bool modified() const { return window_->getDocument()->getRootGroup()->isModified(); }
    std::string title() const { return window_->GetTitle().utf8_string(); }

    GizmolMainWindow* window_ = nullptr;
    std::unique_ptr<EditorTestModule> module_;
};

TEST_F(EditorEditsModifyLayoutTest, SliderAndToggleEditsMarkTheShownGroupModifiedAndRefreshesFromElsewhereDoNot) {
    module_ = std::make_unique<EditorTestModule>(
        std::vector<ParameterSpec>{{ParameterWidget::Slider}, {ParameterWidget::ToggleButton, ParameterType::Boolean}});
    module_->showGui(true);
    auto* editor = dynamic_cast<GUIGeneric*>(module_->getGuiWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->frame()->GetParent(), window_) << "editors belong to the main window";

    // A parameter change made outside the editor, followed by an idle, refreshes the editor but
    // must leave the layout unmodified.
    module_->setParameterFloat(0, 1.0f);
    GuiIdleGenerator::instance().idle();
    EXPECT_FALSE(modified()) << "a change from elsewhere is no user edit";

    send(*editor->controlOf(0), wxEVT_SLIDER);
    EXPECT_TRUE(modified());
    // A user edit both sets the flag and adds "*" to the window title.
    EXPECT_EQ(title(), "Sarnox Gizmol [ unnamed ]*");

    // The flag is cleared so that the toggle's own effect is the only thing being checked.
    window_->getDocument()->getRootGroup()->setModified(false);
    auto* toggle = dynamic_cast<GUIToggle*>(editor->controlOf(1));
    ASSERT_NE(toggle, nullptr);
    // The button's state is set before the event is sent, as the toolkit does when the user
    // clicks.
    toggle->SetValue(true);
    send(*toggle, wxEVT_TOGGLEBUTTON);
    EXPECT_TRUE(modified());
}

TEST_F(EditorEditsModifyLayoutTest, AnEditorOutlivingItsFrameDestroyedWithTheMainWindowStaysSafe) {
    module_ = std::make_unique<EditorTestModule>(std::vector<ParameterSpec>{{ParameterWidget::Slider}});
    module_->showGui(true);
    GizmolGUI* editor = module_->getGuiWindow();
    ASSERT_NE(editor, nullptr);
    window_->getDocument()->getRootGroup()->setModified(false);
    window_->Close(true);
    pumpEvents();
    guiApp().setMainWindow(nullptr);
    // The pointer is cleared so that TearDown does not close the already destroyed window again.
    // The editor calls that follow run with its frame gone, and its width reads as 0.
    window_ = nullptr;

    module_->setParameterFloat(0, 1.0f);
    GuiIdleGenerator::instance().idle();
    editor->show(true);
    editor->setTitle("no frame");
    editor->enableControl(0, false);
    EXPECT_EQ(editor->getWidth(), 0);
    module_.reset();
}

}  // namespace
}  // namespace sarnox::test
