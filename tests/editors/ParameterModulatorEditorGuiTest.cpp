// The parameter modulator's editor under Xvfb: first texts, refusals with six decimals and what the module refuses.
#include <string>

#include "OwnEditorFixture.h"
#include "editors/ParameterModulatorGUI.h"
#include "modules/ParameterModulator.h"
#include "support/CommaDecimalLocale.h"

namespace sarnox::test {
namespace {

class ParameterModulatorEditorTest : public OwnEditorFixture {
protected:
    // The modulator is not set up: set-up joins the device manager's clock,
    // which the editor does not need.
    ParameterModulator& modulator() { return make<ParameterModulator>("modulator", false); }
};

TEST_F(ParameterModulatorEditorTest, ANewEditorShowsTheRangeAsAStreamWritesIt) {
    ParameterModulator& module = modulator();
    ParameterModulatorGUI& editor = open<ParameterModulatorGUI>(module);
    EXPECT_EQ(text(*editor.minField()), "-200000");
    EXPECT_EQ(text(*editor.maxField()), "200000");
    for (const char* label : {"Min", "Max"})
        EXPECT_NE(wxWindow::FindWindowByLabel(label, editor.frame()), nullptr) << label;
    EXPECT_EQ(editor.frame()->GetTitle(), "modulator");
}

TEST_F(ParameterModulatorEditorTest, RefusedEndsComeBackWithSixDecimals) {
    ParameterModulator& module = modulator();
    ParameterModulatorGUI& editor = open<ParameterModulatorGUI>(module);
    enter(*editor.minField(), "not a number");
    EXPECT_EQ(text(*editor.minField()), "-200000.000000");
    enter(*editor.minField(), "200000");  // not strictly below the maximum
    EXPECT_EQ(text(*editor.minField()), "-200000.000000");
    enter(*editor.minField(), "10");
    EXPECT_EQ(module.getModulationMin(), 10.0f);
    enter(*editor.maxField(), "10");  // equal ends
    EXPECT_EQ(text(*editor.maxField()), "200000.000000");
    EXPECT_EQ(module.getModulationMax(), 200000.0f);
    enter(*editor.maxField(), "10.5");
    EXPECT_EQ(module.getModulationMax(), 10.5f);
    EXPECT_EQ(text(*editor.maxField()), "10.5");
    enter(*editor.maxField(), "nan");
    EXPECT_EQ(text(*editor.maxField()), "10.500000");
    EXPECT_TRUE(module.isModified()) << "a range the module took is saved with the layout";
}

TEST_F(ParameterModulatorEditorTest, ANumberTheModuleRefusesStaysInTheFieldWhileTheRangeStays) {
    ParameterModulator& module = modulator();
    ParameterModulatorGUI& editor = open<ParameterModulatorGUI>(module);
    module.setModified(false);
    enter(*editor.minField(), "-300000");  // below the parameter's own minimum
    EXPECT_EQ(text(*editor.minField()), "-300000");
    EXPECT_EQ(module.getModulationMin(), -200000.0f);
    EXPECT_FALSE(module.isModified());

    // Hidden and shown again: the same texts, nothing read back from the module.
    module.showGui(false);
    module.getParameter(0)->setUserMax(5.0f);
    module.setParameterFloat(0, 1.0f);
    idle();
    module.showGui(true);
    EXPECT_EQ(text(*editor.minField()), "-300000");
    EXPECT_EQ(text(*editor.maxField()), "200000");
}

TEST_F(ParameterModulatorEditorTest, NumbersAreReadAndShownInTheCLocale) {
    CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    ParameterModulator& module = modulator();
    module.setModulationMax(0.5f);
    ParameterModulatorGUI& editor = open<ParameterModulatorGUI>(module);
    EXPECT_EQ(text(*editor.maxField()), "0.5");
    enter(*editor.minField(), "0,25");
    EXPECT_EQ(text(*editor.minField()), "-200000.000000");
    enter(*editor.minField(), "0.25");
    EXPECT_EQ(module.getModulationMin(), 0.25f);
}

}  // namespace
}  // namespace sarnox::test
