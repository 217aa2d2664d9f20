// The editor windows without a main window: what they ask of a stand-in shell, and a rename redrawn by the patchbay.
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EditorFixture.h"
#include "editors/VSTGui.h"
#include "engine/GizmolGroup.h"
#include "engine/ParameterPool.h"
#include "patchbay/Body.h"
#include "patchbay/Patchbay.h"
#include "patchbay/PatchbayCommandProcessor.h"
#include "patchbay/PatchbayShell.h"
#include "patchbay/Scene.h"
#include "patchbay/Skin.h"

namespace sarnox::test {
namespace {

using W = ParameterWidget;
using T = ParameterType;

// Tests use the fixture's shell_, whose marks counter counts each time an editor marks the layout
// modified, and top_, which the shell gives editors as their parent.
class EditorShellTest : public EditorFixture {};

TEST_F(EditorShellTest, AnEditInTheGenericEditorMarksTheLayoutAndAChangeFromElsewhereDoesNot) {
    EditorTestModule& module = makeModule({{W::Slider}});
    GUIGeneric& editor = openEditor(module);

    // A value set through the module is shown at idle but is not a user edit, so marks must stay
    // at zero. Only the slider event below counts as an edit.
    module.setParameterFloat(0, 0.5f);
    idle();
    EXPECT_EQ(shell_.marks, 0);

    send(control<wxSlider>(editor, 0), wxEVT_SLIDER);
    EXPECT_EQ(shell_.marks, 1);
}

TEST_F(EditorShellTest, EditorFramesTakeTheirStyleAndParentFromTheShell) {
    // The float-on-parent and tool-window bits are added so the checks can tell the shell's style
    // from wxDEFAULT_FRAME_STYLE, which has neither bit.
    shell_.style = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_NO_TASKBAR | wxFRAME_FLOAT_ON_PARENT;
    EditorTestModule& module = makeModule({{W::Slider}});
    GUIGeneric& editor = openEditor(module);
    EXPECT_EQ(editor.frame()->GetParent(), top_);
    EXPECT_NE(editor.frame()->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
    EXPECT_NE(editor.frame()->GetWindowStyleFlag() & wxFRAME_TOOL_WINDOW, 0);

    // A plug-in's window takes the shell's style whatever it is given.
    auto* plugin = new VSTGui(nullptr, top_, wxID_ANY, "plug-in", wxDefaultPosition, wxSize(200, 100),
                              wxDEFAULT_FRAME_STYLE, "frame");
    // The plug-in frame was built with plain wxDEFAULT_FRAME_STYLE, so a float-on-parent bit can
    // only come from the shell's style.
    EXPECT_NE(plugin->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
    // Top-level wx windows are removed with Destroy, which defers deletion to idle time, not with
    // delete.
    plugin->Destroy();
}

TEST_F(EditorShellTest, WithoutAShellEditorsHaveNoParentAndEditsMarkNothing) {
    // With no shell installed, an editor frame gets no parent and the default style, and edits
    // mark nothing.
    EditorShell::install(nullptr);
    EditorTestModule& module = makeModule({{W::Slider}});
    GUIGeneric& editor = openEditor(module);
    EXPECT_EQ(editor.frame()->GetParent(), nullptr);
    EXPECT_EQ(editor.frame()->GetWindowStyleFlag() & wxFRAME_FLOAT_ON_PARENT, 0);
    send(control<wxSlider>(editor, 0), wxEVT_SLIDER);
    EXPECT_EQ(module.notifications[0], 1) << "the module still hears of the edit";
    EXPECT_EQ(shell_.marks, 0);
    // The fixture's shell is put back for TearDown and later tests. The checks above are
    // non-fatal, so this line runs even when one of them fails.
    EditorShell::install(&shell_);
}

/// A module whose first parameter is its name, as modules with a name field in their editor have it.
class RenamedByItsEditor : public EditorTestModule {
public:
    // The module has one string parameter shown as a text box, so a text-enter event in the editor
    // is what sets the name.
    RenamedByItsEditor() : EditorTestModule({{W::TextBox, T::String}}) {}
    void parameterChanged(int id) override {
        EditorTestModule::parameterChanged(id);
        std::string name;
        // Only parameter 0 renames the module. A failed read or an empty string is ignored, so
        // clearing the box never leaves the module with an empty name.
        if (id == 0 && getParameter(0)->getString(name) && !name.empty()) setName(name);
    }
};

TEST_F(EditorShellTest, ARenameInTheGenericEditorRedrawsTheBodyAtItsNewWidthAtTheNextIdle) {
    // Every global changed here (base directory, skin, drawing without a shell, parameter pool) is
    // reset or switched back at the end of the test.
    AppConfig::instance().writeString("/base_dir", dir_.path().string());
    Skin::instance().resetForTests();
    // Lets the patchbay draw although there is no main-window shell. It is switched off again at
    // the end.
    PatchbayShell::setDrawingWithoutShell(true);
    auto root = std::make_unique<GizmolGroup>();
    // addChild returns the stored child as its base type. The cast holds because the child was
    // just made as a RenamedByItsEditor.
    auto* module = static_cast<RenamedByItsEditor*>(root->addChild(std::make_unique<RenamedByItsEditor>()));
    ASSERT_TRUE(module->init());
    module->setName("a");
    PatchbayCommandProcessor commands;
    auto* frame = new wxFrame(nullptr, wxID_ANY, "patchbay", wxPoint(40, 40), wxDefaultSize);
    auto* patchbay = new Patchbay(frame, &commands, wxDefaultPosition, wxSize(600, 500));
    frame->SetClientSize(600, 500);
    patchbay->setGroup(root.get());
    frame->Show();
    // GL set-up finishes only after the window has been shown and painted. So the loop forces
    // repaints and pumps events for up to 100 rounds, and the assert after it stops the test if
    // set-up never finished.
    for (int i = 0; i < 100 && patchbay->isGlSetUpPending(); ++i) {
        patchbay->Refresh();
        pumpEvents(20);
    }
    ASSERT_FALSE(patchbay->isGlSetUpPending());
    std::vector<GLObject*> bodies;
    // collectObjectsOf gathers the scene objects drawn for the module. Exactly one is expected:
    // its body.
    patchbay->getScene()->collectObjectsOf(module, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    auto* body = static_cast<Body*>(bodies.front());
    idle();  // whatever was left to draw
    // The width for the one-letter name "a" and the frame count are taken after that idle, so the
    // counts below measure only the rename.
    const double narrow = body->getWidth();
    const long framesBefore = patchbay->framesDrawn();

    GUIGeneric& editor = openEditor(*module);
    auto& text = control<wxTextCtrl>(editor, 0);
    text.ChangeValue("a module with a much longer name");
    send(text, wxEVT_TEXT_ENTER);
    ASSERT_EQ(module->getName(), "a module with a much longer name");
    // The rename has already happened synchronously, but no frame has been drawn yet, because
    // drawing waits for idle.
    EXPECT_EQ(patchbay->framesDrawn(), framesBefore) << "the editor does not draw the patchbay itself";

    // One idle draws exactly one frame. It widens the body by more than 50 for the longer name and
    // leaves the scene no longer dirty.
    idle();
    EXPECT_EQ(patchbay->framesDrawn(), framesBefore + 1);
    EXPECT_GT(body->getWidth(), narrow + 50);
    EXPECT_FALSE(patchbay->getScene()->isDirty());
    idle();
    EXPECT_EQ(patchbay->framesDrawn(), framesBefore + 1) << "a clean scene is not drawn again";

    // The patchbay is detached before the group it shows is destroyed, and the command history is
    // cleared. Events are then pumped so that the frame's deferred destruction runs before the
    // pool and skin are reset.
    patchbay->setGroup(nullptr);
    root.reset();
    commands.ClearCommands();
    frame->Destroy();
    pumpEvents(20);
    ParameterPool::instance().clear();
    PatchbayShell::setDrawingWithoutShell(false);
    Skin::instance().resetForTests();
}

}  // namespace
}  // namespace sarnox::test
