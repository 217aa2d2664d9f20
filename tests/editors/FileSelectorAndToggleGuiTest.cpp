// The file selector and toggle cells of the generic editor under Xvfb.
#include <string>

#include <wx/button.h>
#include <wx/stattext.h>

#include "EditorFixture.h"
#include "editors/FileSelectorPanel.h"
#include "editors/GUIToggle.h"

namespace sarnox::test {
namespace {

using W = ParameterWidget;
using T = ParameterType;

// press hands a command event to the control's own handler, as a click would. A made-up event does
// not change the control's state, so toggle flips the value first.
class FileSelectorAndToggleTest : public EditorFixture {
protected:
    static void press(wxWindow& button, wxEventType type) {
        wxCommandEvent event(type, button.GetId());
        event.SetEventObject(&button);
        button.GetEventHandler()->ProcessEvent(event);
    }

    // ASSERT inside a void helper returns only from the helper, so a panel without a picker button
    // fails the test while the caller carries on.
    static void clickPicker(FileSelectorPanel& panel) {
        auto* button = dynamic_cast<wxButton*>(panel.FindWindow(FileSelectorPanel::buttonId));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetLabel(), "...");
        press(*button, wxEVT_BUTTON);
    }

    static void toggle(GUIToggle& button) {
        button.SetValue(!button.GetValue());
        press(button, wxEVT_TOGGLEBUTTON);
    }
};

TEST_F(FileSelectorAndToggleTest, FileSelectorShowsNoSelectionThenThePickedNameAndRemembersTheFolder) {
    // The stored saving folder is where the file dialog should open.
    AppConfig::instance().writeString("/saving_dir", "/old/folder");
    EditorTestModule& module = makeModule({{W::FileSelector, T::String}});
    GUIGeneric& editor = openEditor(module);
    auto& panel = control<FileSelectorPanel>(editor, 0);
    // A control's id is 300 plus its row's position, so row 0 gets 300.
    EXPECT_EQ(panel.GetId(), 300);
    EXPECT_EQ(panel.fileName(), "No Selection");

    // The desktop hands out one queued answer per dialog. A default FileChoice is a cancelled
    // dialog, so the value, shown name, folder setting and notifications all stay as they were.
    desktop_.answers.push_back(FileChoice{});  // cancelled
    clickPicker(panel);
    EXPECT_EQ(panel.fileName(), "No Selection");
    std::string value;
    module.getParameter(0)->getString(value);
    EXPECT_EQ(value, "");
    EXPECT_EQ(AppConfig::instance().readString("/saving_dir", ""), "/old/folder");
    EXPECT_EQ(module.notifications[0], 0);

    desktop_.answers.push_back(FileChoice{true, {"/a/b.wav"}, "/a"});
    clickPicker(panel);
    // Two dialogs were opened in all. The second asked "Select a file" and started in the old
    // folder, since the cancel saved nothing.
    ASSERT_EQ(desktop_.messages.size(), 2u);
    EXPECT_EQ(desktop_.messages[1], "Select a file");
    EXPECT_EQ(desktop_.folders[1], "/old/folder");
    // A picked file is shown by its base name, while the parameter gets the full path and the
    // folder is saved.
    EXPECT_EQ(panel.fileName(), "b.wav");
    module.getParameter(0)->getString(value);
    EXPECT_EQ(value, "/a/b.wav");
    EXPECT_EQ(AppConfig::instance().readString("/saving_dir", ""), "/a");
    EXPECT_EQ(module.notifications[0], 1);

    // A value set elsewhere is shown in full at the next idle.
    module.setParameterString(0, "/c/d.aif");
    idle();
    EXPECT_EQ(panel.fileName(), "/c/d.aif");
}

TEST_F(FileSelectorAndToggleTest, FileSelectorShowsAmpersandsOfFileNamesAsWritten) {
    // The text the label really shows, "&" not taken as a mnemonic marker.
    auto shown = [](FileSelectorPanel& panel) {
        // GetLabelText drops mnemonic markers, so seeing a name as written shows that the panel
        // escaped each "&" when it set the label.
        for (wxWindow* child : panel.GetChildren())
            if (auto* label = dynamic_cast<wxStaticText*>(child)) return label->GetLabelText().utf8_string();
        return std::string("no label");
    };
    EditorTestModule& module = makeModule({{W::FileSelector, T::String}});
    module.getParameter(0)->setString("/x/Tom & Jerry.wav");
    GUIGeneric& editor = openEditor(module);
    auto& panel = control<FileSelectorPanel>(editor, 0);
    EXPECT_EQ(shown(panel), "/x/Tom & Jerry.wav");
    desktop_.answers.push_back(FileChoice{true, {"/a/Rock && Roll.wav"}, "/a"});
    clickPicker(panel);
    // The picked file's base name keeps its double ampersand, both on screen and in fileName.
    EXPECT_EQ(shown(panel), "Rock && Roll.wav");
    EXPECT_EQ(panel.fileName(), "Rock && Roll.wav");
}

TEST_F(FileSelectorAndToggleTest, FileSelectorStartsWithTheParametersText) {
    EditorTestModule& module = makeModule({{W::FileSelector, T::String}});
    module.getParameter(0)->setString("/x/y.wav");
    GUIGeneric& editor = openEditor(module);
    // Text set before the editor opens is shown in full, not cut down to a base name.
    EXPECT_EQ(control<FileSelectorPanel>(editor, 0).fileName(), "/x/y.wav");
}

TEST_F(FileSelectorAndToggleTest, ToggleLabelsAreTheTwoChoicesOrActivateAndDeactivate) {
    struct Case {
        std::vector<std::string> choices;
        const char* released;
        const char* pressed;
    };
    // Exactly two choices name the released and pressed labels. No choices, or three, fall back to
    // Activate and Deactivate.
    for (const Case& c : {Case{{"Off", "On"}, "Off", "On"}, Case{{}, "Activate", "Deactivate"},
                          Case{{"One", "Two", "Three"}, "Activate", "Deactivate"}}) {
        // makeModule builds a new module for each case, so each case's notification count starts
        // from zero.
        EditorTestModule& module = makeModule({{W::ToggleButton, T::Boolean, c.choices}});
        GUIGeneric& editor = openEditor(module);
        auto& button = control<GUIToggle>(editor, 0);
        bool on = true;
        EXPECT_EQ(button.GetLabel(), c.released);
        toggle(button);
        EXPECT_EQ(button.GetLabel(), c.pressed);
        module.getParameter(0)->getBool(on);
        EXPECT_TRUE(on);
        toggle(button);
        EXPECT_EQ(button.GetLabel(), c.released);
        module.getParameter(0)->getBool(on);
        EXPECT_FALSE(on);
        // Each press notifies once, so two presses give 2.
        EXPECT_EQ(module.notifications[0], 2);
    }
}

TEST_F(FileSelectorAndToggleTest, ToggleStartsReleasedWhateverTheValueAndIsNotRefreshed) {
    EditorTestModule& module = makeModule({{W::ToggleButton, T::Boolean}});
    // The parameter starts true, yet the button starts released.
    module.getParameter(0)->setBool(true);
    GUIGeneric& editor = openEditor(module);
    auto& button = control<GUIToggle>(editor, 0);
    EXPECT_FALSE(button.GetValue());
    toggle(button);
    bool on = false;
    module.getParameter(0)->getBool(on);
    EXPECT_TRUE(on);
    EXPECT_EQ(module.notifications[0], 1);
    // A value set elsewhere is not shown: after idle the button is still pressed and still reads
    // Deactivate.
    module.setParameterBool(0, false);
    idle();
    EXPECT_TRUE(button.GetValue()) << "the toggle changes only when pressed";
    EXPECT_EQ(button.GetLabel(), "Deactivate");
}

}  // namespace
}  // namespace sarnox::test
