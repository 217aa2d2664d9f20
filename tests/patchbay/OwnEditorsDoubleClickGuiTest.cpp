// Double-clicking the modules that have an editor of their own opens that editor, and reopening reuses its window.
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include <wx/frame.h>

#include "editors/ClipGUI.h"
#include "editors/CounterGUI.h"
#include "editors/EditorFactory.h"
#include "editors/MixerGUI.h"
#include "editors/OwnEditors.h"
#include "editors/ParameterModulatorGUI.h"
#include "editors/VariableGUI.h"
#include "modules/Clip.h"
#include "modules/Counter.h"
#include "modules/FrequencyVariable.h"
#include "modules/MagnitudeVariable.h"
#include "modules/Mixer.h"
#include "modules/ParameterModulator.h"
#include "modules/Variable.h"
#include "patchbay/PatchbayWindowFixture.h"

namespace sarnox::test {
namespace {

// Shows the patchbay with real modules whose editors are built by the editor factory.
class OwnEditorsDoubleClickTest : public PatchbayWindowFixture {
protected:
    // The factory is installed and the module editors are registered only after the base set-up.
    // TearDown reverses this.
    void SetUp() override {
        PatchbayWindowFixture::SetUp();
        GizmolEditorFactory::install(&EditorFactory::instance());
        registerOwnEditors(EditorFactory::instance());
    }
    void TearDown() override {
        // Every editor made during the test is destroyed while the factory is still installed.
        for (Gizmol* module : added_) module->destroyGui();
        GizmolEditorFactory::install(nullptr);
        PatchbayWindowFixture::TearDown();
    }

    /// A real module in the root group at a stored position (set up unless `init` is false).
    template <typename Module>
    Module& add(const std::string& name, float x, float y, bool init = true) {
        // init can be skipped for modules whose set-up needs more than the test has. Each module
        // is recorded in added_ so TearDown can remove its editor.
        auto made = std::make_unique<Module>();
        if (init) EXPECT_TRUE(made->init());
        made->setName(name);
        made->setGeometry(Geometry(x, y, 0, 0), 0);
        auto& module = static_cast<Module&>(*root_->addChild(std::move(made)));
        added_.push_back(&module);
        return module;
    }

    // Converts the centre of the module's body from scene to window coordinates and rounds it. For
    // example, a body at (100, 50) sized 80 by 40 is clicked at the window point for (140, 70).
    // The double-click goes straight to the patchbay's handler, not through the event loop.
    void doubleClick(Gizmol& module) {
        Body* body = bodyOf(module);
        ASSERT_NE(body, nullptr) << module.getName();
        double px, py;
        scene().sceneToWindow(body->getPosition().x + static_cast<float>(body->getWidth()) / 2,
                              body->getPosition().y + static_cast<float>(body->getHeight()) / 2, px, py);
        wxMouseEvent event(wxEVT_LEFT_DCLICK);
        event.SetPosition(wxPoint(static_cast<int>(std::lround(px)), static_cast<int>(std::lround(py))));
        event.m_leftDown = true;
        event.SetEventObject(patchbay_);
        patchbay_->onLeftDClick(event);
    }

    std::vector<Gizmol*> added_;
};

// Each module starts with no editor. A double-click must make an editor of the listed type, shown,
// with the module's name as its frame title. After the frame is closed, a second double-click must
// show that same editor again, not a new one.
TEST_F(OwnEditorsDoubleClickTest, EachModuleOpensItsOwnEditorAndReopensTheSameWindow) {
    // The modulator is not set up: set-up joins the device manager's clock.
    const struct {
        Gizmol* module;
        const std::type_info& editor;
    } cases[] = {
        {&add<Clip>("clip", -220, 160), typeid(ClipGUI)},
        {&add<Counter>("counter", -20, 160), typeid(CounterGUI)},
        {&add<Variable>("variable", 180, 160), typeid(VariableGUI)},
        {&add<FrequencyVariable>("frequency", -220, 0), typeid(VariableGUI)},
        {&add<MagnitudeVariable>("magnitude", -20, 0), typeid(VariableGUI)},
        {&add<ParameterModulator>("modulator", 180, 0, false), typeid(ParameterModulatorGUI)},
        {&add<Mixer>("mixer", -20, -170), typeid(MixerGUI)},
    };
    showPatchbay();
    for (const auto& c : cases) {
        Gizmol& module = *c.module;
        ASSERT_EQ(module.getGuiWindow(), nullptr);
        doubleClick(module);
        GizmolGUI* editor = module.getGuiWindow();
        ASSERT_NE(editor, nullptr) << module.getName();
        // typeid of the dereferenced pointer gives the editor's dynamic type. Both kinds of
        // variable share the editor of the plain Variable.
        EXPECT_EQ(typeid(*editor), c.editor) << module.getName();
        EXPECT_TRUE(editor->isShown()) << module.getName();
        auto* window = dynamic_cast<ModuleEditor*>(editor);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->frame()->GetTitle(), module.getName());

        // Closed with its close box, then double-clicked again: the same window.
        window->frame()->Close();
        EXPECT_FALSE(editor->isShown()) << module.getName();
        doubleClick(module);
        EXPECT_EQ(module.getGuiWindow(), editor) << module.getName();
        EXPECT_TRUE(editor->isShown()) << module.getName();
        EXPECT_TRUE(window->frame()->IsShown()) << module.getName();
    }
}

}  // namespace
}  // namespace sarnox::test
