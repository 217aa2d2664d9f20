// The variable modules' editor under Xvfb: first texts and slider, the range and value rules, the slider mapping.
#include <string>

#include "OwnEditorFixture.h"
#include "editors/VariableGUI.h"
#include "modules/FrequencyVariable.h"
#include "modules/MagnitudeVariable.h"
#include "modules/Variable.h"
#include "support/CommaDecimalLocale.h"

namespace sarnox::test {
namespace {

// These tests open a VariableGUI on a Variable-family module through the fixture's make and open
// helpers, drive it with enter, slide and idle, then read back the field texts, the slider
// position and the module's parameter 0. The wide setup gives a range that is symmetric about
// zero, so the slider traces are easy to follow. The tests fix the number formats: six decimals
// for range fields on open, three for a refused range entry and five for a refreshed value field.
// They also check that a refused entry shows the value in force and that a refresh after idle
// touches only the slider and the value field.
class VariableEditorTest : public OwnEditorFixture {
protected:
    /// A Variable whose user range is the whole range, -500000 to 500000, and its editor.
    VariableGUI& wideVariable() {
        Variable& variable = make<Variable>("variable");
        Parameter& value = *variable.getParameter(0);
        // Each setter reports whether it accepted the bound, and every later trace assumes exactly
        // this range, so a refusal fails here.
        EXPECT_TRUE(value.setUserMax(500000.0f));
        EXPECT_TRUE(value.setUserMin(-500000.0f));
        // Zero is the midpoint of the range, so the slider fraction is 0.5.
        value.setFloat(0.0f);
        // Opened only after the range and value are set, so the editor reads them at construction.
        return open<VariableGUI>(variable);
    }
    // Parameter 0 is the value that the fields and the slider edit.
    static float value(const VariableGUI& editor) { return floatOf(editor.module(), 0); }
};

TEST_F(VariableEditorTest, ANewEditorCutsTheSliderPositionAndARefreshRoundsItToEven) {
    VariableGUI& editor = wideVariable();
    EXPECT_EQ(text(*editor.minField()), "-500000.000000");
    EXPECT_EQ(text(*editor.maxField()), "500000.000000");
    EXPECT_EQ(text(*editor.valueField()), "0.00000");
    // Construction truncates 255 x 0.5 = 127.5, while the refresh below rounds the same product.
    EXPECT_EQ(editor.slider()->GetValue(), 127) << "255 x 0.5 cut";
    EXPECT_EQ(editor.slider()->GetMax(), 255);
    EXPECT_EQ(editor.slider()->GetName(), "Value");
    // The value does not change, but the call queues a parameter change, and idle delivers it to
    // the editor's refresh, which rounds 127.5 half to even and gives 128.
    editor.module().setParameterFloat(0, 0.0f);
    idle();
    EXPECT_EQ(editor.slider()->GetValue(), 128) << "127.5 to even";
}

// Each module type opens on the range 0 to its own maximum with value 0, so the slider starts at
// 0.
TEST_F(VariableEditorTest, EachVariableModuleOpensItsRangeWithSixDecimals) {
    const struct {
        Gizmol* module;
        const char* max;
    } modules[] = {{&make<Variable>("v"), "1.000000"},
                   {&make<FrequencyVariable>("f"), "10000.000000"},
                   {&make<MagnitudeVariable>("m"), "1.000000"}};
    for (const auto& m : modules) {
        VariableGUI& editor = open<VariableGUI>(*m.module);
        EXPECT_EQ(text(*editor.minField()), "0.000000") << m.module->getType();
        EXPECT_EQ(text(*editor.maxField()), m.max) << m.module->getType();
        EXPECT_EQ(editor.slider()->GetValue(), 0);
    }
}

// The old fraction 0.5 of -500000..500000 is kept in 100..500000: 100 + 0.5 x 499900 = 250050, and
// 0.5 x 255 = 127.5 rounds to 128.
TEST_F(VariableEditorTest, AMinChangeKeepsTheValueAtItsPositionInTheNewRange) {
    VariableGUI& editor = wideVariable();
    enter(*editor.minField(), "100");
    EXPECT_EQ(value(editor), 250050.0f);
    EXPECT_EQ(text(*editor.valueField()), "250050.00000");
    EXPECT_EQ(editor.slider()->GetValue(), 128);
    EXPECT_EQ(text(*editor.minField()), "100") << "the field keeps the typed text";
    EXPECT_EQ(editor.module().getParameter(0)->getUserMin(), 100.0f);
    EXPECT_EQ(static_cast<Variable&>(editor.module()).getValue(), 250050.0f) << "the module heard the change";
}

// A refused entry puts the bound in force back into the field with three decimals and leaves the
// parameter untouched.
TEST_F(VariableEditorTest, RefusedRangeEndsShowTheEndInForceWithThreeDecimals) {
    VariableGUI& editor = wideVariable();
    const struct {
        bool min;
        const char* typed;
        const char* shown;
    } cases[] = {
        {true, "600000", "-500000.000"},   // at or above the user maximum
        {true, "-600000", "-500000.000"},  // below the parameter's minimum
        {true, "abc", "-500000.000"},
        {true, "nan", "-500000.000"},      // a NaN would pass every range test
        {true, "100 ", "-500000.000"},     // the number must end the text
        {false, "-500000", "500000.000"},  // at the user minimum
        {false, "600000", "500000.000"},   // above the parameter's maximum
        {false, "inf", "500000.000"},
    };
    // All cases run on one editor, and since each one is refused, the range is still
    // -500000..500000 for the next.
    for (const auto& c : cases) {
        NumberField& field = c.min ? *editor.minField() : *editor.maxField();
        enter(field, c.typed);
        EXPECT_EQ(text(field), c.shown) << c.typed;
    }
    const Parameter& parameter = *editor.module().getParameter(0);
    EXPECT_EQ(parameter.getUserMin(), -500000.0f);
    EXPECT_EQ(parameter.getUserMax(), 500000.0f);
    EXPECT_EQ(text(*editor.valueField()), "0.00000");
}

// Both ends are inclusive: 1000 is accepted and kept as typed, while 1000.01 and "x" are refused,
// and the field then shows the current value with five decimals.
TEST_F(VariableEditorTest, TheValueFieldTakesNumbersWithinTheUserRangeEndsIncluded) {
    VariableGUI& editor = wideVariable();
    enter(*editor.maxField(), "1000");
    enter(*editor.minField(), "-1000");
    enter(*editor.valueField(), "1000");
    EXPECT_EQ(value(editor), 1000.0f);
    EXPECT_EQ(editor.slider()->GetValue(), 255);
    EXPECT_EQ(text(*editor.valueField()), "1000");
    enter(*editor.valueField(), "1000.01");
    EXPECT_EQ(value(editor), 1000.0f);
    EXPECT_EQ(text(*editor.valueField()), "1000.00000");
    enter(*editor.valueField(), "-1000");
    EXPECT_EQ(value(editor), -1000.0f);
    EXPECT_EQ(editor.slider()->GetValue(), 0);
    enter(*editor.valueField(), "x");
    EXPECT_EQ(text(*editor.valueField()), "-1000.00000");
}

// With the range -2..6, position p gives -2 + p/255 x 8, so 51 gives -2 + 1.6 = -0.4.
TEST_F(VariableEditorTest, TheSliderEndsGiveTheUserRangeEnds) {
    VariableGUI& editor = wideVariable();
    enter(*editor.minField(), "-2");
    enter(*editor.maxField(), "6");
    slide(*editor.slider(), 255);
    EXPECT_NEAR(value(editor), 6.0f, 1e-5f);
    EXPECT_EQ(text(*editor.valueField()), "6.00000");
    slide(*editor.slider(), 0);
    EXPECT_EQ(value(editor), -2.0f);
    EXPECT_EQ(text(*editor.valueField()), "-2.00000");
    slide(*editor.slider(), 51);  // 0.2 of the range
    EXPECT_NEAR(value(editor), -0.4f, 1e-5f);
    // Reading the module shows that the slide reached it, not just the field.
    EXPECT_NEAR(static_cast<Variable&>(editor.module()).getValue(), -0.4f, 1e-5f);
}

// Only the change to parameter -2 is announced, but the refresh it causes reads parameter 0's
// current value and user range: (250000 + 100) / 500100 x 255 is about 127.5, which rounds to 128.
TEST_F(VariableEditorTest, AChangeOfAnyParameterRefreshesTheSliderAndTheValueFieldOnly) {
    VariableGUI& editor = wideVariable();
    Gizmol& module = editor.module();
    module.getParameter(0)->setFloat(250000.0f);  // silently: nothing is queued
    module.setParameterFloat(-2, 0.0f);           // the processing mode
    enter(*editor.minField(), "");                // puts "-500000.000" in the Min field
    module.getParameter(0)->setUserMin(-100.0f);  // behind the editor's back
    idle();
    EXPECT_EQ(text(*editor.valueField()), "250000.00000");
    EXPECT_EQ(editor.slider()->GetValue(), 128) << "250000 in -100 to 500000";
    EXPECT_EQ(text(*editor.minField()), "-500000.000") << "the range fields are not refreshed";
}

// The comma locale is switched on for the whole process, and the test is skipped where it cannot
// be installed.
TEST_F(VariableEditorTest, NumbersAreReadAndShownInTheCLocale) {
    CommaDecimalLocale comma;
    if (!comma.active()) GTEST_SKIP() << comma.reason();
    VariableGUI& editor = open<VariableGUI>(make<Variable>("variable"));
    EXPECT_EQ(text(*editor.maxField()), "1.000000");
    enter(*editor.valueField(), "0.25");
    EXPECT_EQ(value(editor), 0.25f);
    // In the C locale "0" is parsed and ",5" is left over, so this is refused like trailing text.
    enter(*editor.valueField(), "0,5");
    EXPECT_EQ(value(editor), 0.25f);
    EXPECT_EQ(text(*editor.valueField()), "0.25000");
    // 2 is above the user maximum of 1, so it is refused and the field shows the minimum in force
    // with a point, not a comma.
    enter(*editor.minField(), "2");
    EXPECT_EQ(text(*editor.minField()), "0.000");
}

}  // namespace
}  // namespace sarnox::test
