// The generic editor under changes from a processing thread while the GUI thread drains, shows, hides and rebuilds it.
#include <atomic>
#include <cstdint>
#include <string>

#include <wx/checkbox.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include "EditorFixture.h"
#include "support/BlockThread.h"

namespace sarnox::test {
namespace {

class GenericEditorStressTest : public EditorFixture {};

TEST_F(GenericEditorStressTest, ParameterChangesFromBlocksMeetDrainingShowingHidingAndRebuilding) {
    EditorTestModule& module =
        makeModule({{ParameterWidget::Slider}, {ParameterWidget::Checkbox, ParameterType::Boolean},
                    {ParameterWidget::Slider}, {ParameterWidget::TextArea, ParameterType::String}});
    openEditor(module, false);

    // The processing side: every block moves the first two parameters through
    // the module's setters, which mark the editor's record when there is one.
    std::atomic<bool> settle{false};
    std::size_t textLengths = 0;
    BlockThread blocks(64, [&](std::int64_t timeSamples) {
        // The text the user types reaches blocks through the parameter's
        // engine lock, which the block holds.
        std::string text;
        module.getParameter(3)->getString(text);
        textLengths += text.size();
        if (settle.load(std::memory_order_relaxed)) {
            module.setParameterFloat(0, 1.0f);
            module.setParameterBool(1, true);
            return;
        }
        const auto step = static_cast<float>((timeSamples / 64) % 256) / 255.0f;
        module.setParameterFloat(0, step);
        module.setParameterBool(1, (timeSamples / 64) % 2 == 0);
    });

    // The GUI side: idle drains, the editor shows and hides, the GUI thread
    // changes a parameter too, the user types, and twice the editor is
    // deleted and rebuilt.
    for (int round = 0; round < 300; ++round) {
        idle();
        module.showGui(round % 3 != 0);
        module.setParameterFloat(2, static_cast<float>(round % 2));
        if (auto* editor = dynamic_cast<GUIGeneric*>(module.getGuiWindow())) {
            wxTextCtrl& area = control<wxTextCtrl>(*editor, 3);
            area.ChangeValue(wxString('x', static_cast<std::size_t>(round % 40)));
            send(area, wxEVT_TEXT);
        }
        if (round == 100 || round == 200) {
            module.destroyGui();
            openEditor(module, round == 100);
        }
        if (round % 10 == 0) wxTheApp->Yield(true);
        if (round % 50 == 0) blocks.waitForBlocks(5);
    }

    // Once the blocks write fixed values, the next idle after them shows those.
    settle.store(true);
    blocks.waitForBlocks(3);
    blocks.stop();
    module.setParameterFloat(2, 0.0f);
    idle();
    auto* editor = dynamic_cast<GUIGeneric*>(module.getGuiWindow());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(control<wxSlider>(*editor, 0).GetValue(), 255);
    EXPECT_TRUE(control<wxCheckBox>(*editor, 1).GetValue());
    EXPECT_EQ(control<wxSlider>(*editor, 2).GetValue(), 0);
    EXPECT_GT(blocks.blocks(), 0);
    std::string text;
    module.getParameter(3)->getString(text);
    EXPECT_EQ(text, std::string(299 % 40, 'x'));
}

}  // namespace
}  // namespace sarnox::test
