// The clip and counter editors under Xvfb: first texts, the whole-number bound rule, refusals and the idle refresh.
#include <string>

#include <wx/stattext.h>

#include "OwnEditorFixture.h"
#include "editors/ClipGUI.h"
#include "editors/CounterGUI.h"
#include "modules/Clip.h"
#include "modules/Counter.h"

namespace sarnox::test {
namespace {

// Fixture for the clip and counter editors; every call to both() makes a new module of each type,
// so a test that calls it twice gets two separate pairs.
class BoundsEditorsTest : public OwnEditorFixture {
protected:
    /// The clip's and the counter's editors side by side, for the rules they share.
    std::vector<BoundsEditor*> both() {
        Clip& clip = make<Clip>("clip");
        Counter& counter = make<Counter>("counter");
        // Each module is made before its editor is opened. The editors come back as BoundsEditor
        // pointers, so one loop can run the shared rules on both.
        return {&open<ClipGUI>(clip), &open<CounterGUI>(counter)};
    }
};

// The clip's bounds show three decimals ("-1.000") while the counter's show whole numbers ("1",
// "16"), so the field text follows each parameter's precision.
TEST_F(BoundsEditorsTest, NewEditorsShowTheBoundsWithThePrecisionAndTheParameterNames) {
    Clip& clip = make<Clip>("clip");
    Counter& counter = make<Counter>("counter");
    ClipGUI& clipEditor = open<ClipGUI>(clip);
    CounterGUI& counterEditor = open<CounterGUI>(counter);
    EXPECT_EQ(text(*clipEditor.lowerField()), "-1.000");
    EXPECT_EQ(text(*clipEditor.upperField()), "1.000");
    EXPECT_EQ(text(*counterEditor.lowerField()), "1");
    EXPECT_EQ(text(*counterEditor.upperField()), "16");
    EXPECT_EQ(clipEditor.lowerField()->GetId(), 300);
    EXPECT_EQ(clipEditor.upperField()->GetId(), 301);
    // The search is limited to each editor's frame, so a label elsewhere in the program does not
    // count.
    for (const char* label : {"Lower Bound", "Higher Bound"})
        EXPECT_NE(wxWindow::FindWindowByLabel(label, clipEditor.frame()), nullptr) << label;
    for (const char* label : {"Min Value", "Max Value"})
        EXPECT_NE(wxWindow::FindWindowByLabel(label, counterEditor.frame()), nullptr) << label;
    EXPECT_EQ(clipEditor.frame()->GetTitle(), "clip");
    EXPECT_TRUE(clipEditor.isShown());
}

// Pressing enter on the untouched text "-1.000" is refused because that text is not a whole
// number. The refusal rewrites the field as the stored value cast to int ("-1") and leaves the
// parameter at -1.
TEST_F(BoundsEditorsTest, AnUneditedClipLowerBoundIsRefusedAsNotWhole) {
    Clip& clip = make<Clip>("clip");
    ClipGUI& editor = open<ClipGUI>(clip);
    send(*editor.lowerField(), wxEVT_TEXT_ENTER);
    EXPECT_EQ(text(*editor.lowerField()), "-1");
    EXPECT_EQ(floatOf(clip, Clip::LowerBoundParameter), -1.0f);
    EXPECT_EQ(clip.getLower(), -1);
}

TEST_F(BoundsEditorsTest, BothEditorsKeepTheBoundsWholeAndStrictlyApart) {
    // field (0 lower, 1 upper), text, accepted; the other bound is as the steps before left it.
    struct Case {
        int field;
        const char* typed;
        bool accepted;
    };
    // The steps run in order and each one starts from what the steps before left. The lower bound
    // starts below the upper bound of 16. After "5" and "20", the bounds are 5 and 20. Lower "20"
    // is refused because the bounds must differ, and "19" is accepted. Upper "19" and "18" are
    // refused because neither is above a lower bound of 19. A number must be whole, must fit the
    // integer range and must end the text, but leading blanks are skipped.
    const Case cases[] = {
        {0, "5", true},     // below the upper bound 16
        {1, "20", true},    // above the lower bound
        {0, "20", false},   // equal to the upper bound
        {0, "19", true},    // one less
        {1, "19", false},   // equal to the lower bound
        {1, "18", false},   // below it
        {0, "1.5", false},  // not whole
        {0, "12a", false},
        {0, "", false},
        {0, "99999999999", false},  // beyond the whole numbers
        {1, " 25", true},           // blanks before a number are passed over
        {0, "0 ", false},           // but the number must end the text
        {1, "30\t", false},
    };
    for (BoundsEditor* editor : both()) {
        Gizmol& module = editor->module();
        // Parameter 1 is the upper bound in both modules. The counter's upper bound is already 16,
        // but the clip's starts at 1, where "5" would be refused. The idle that follows lets both
        // editors' fields show the new value before typing starts.
        module.setParameterInt(1, 16);  // the clip's upper bound as the counter's
        idle();
        for (const Case& c : cases) {
            NumberField& field = c.field == 0 ? *editor->lowerField() : *editor->upperField();
            // The value is read before each entry, so a refused entry is checked against whatever
            // the earlier accepted steps stored.
            const float before = floatOf(module, c.field);
            enter(field, c.typed);
            const std::string where = module.getType() + " '" + c.typed + "'";
            if (c.accepted) {
                EXPECT_EQ(text(field), c.typed) << where << ": an accepted number stays as typed";
                EXPECT_EQ(floatOf(module, c.field), std::stof(c.typed)) << where;
            } else {
                EXPECT_EQ(floatOf(module, c.field), before) << where;
                // A refused entry puts the stored value back, truncated to int. For example, after
                // "19" was accepted, typing "1.5" shows "19" again.
                EXPECT_EQ(text(field), std::to_string(static_cast<int>(before))) << where;
            }
        }
    }
}

TEST_F(BoundsEditorsTest, AcceptedBoundsReachTheModulesReaction) {
    Clip& clip = make<Clip>("clip");
    Counter& counter = make<Counter>("counter");
    ClipGUI& clipEditor = open<ClipGUI>(clip);
    CounterGUI& counterEditor = open<CounterGUI>(counter);
    // The clip's upper bound is raised to 7 first, so that -3 and 7 are entered in an order where
    // each entry is already below or above the other stored bound.
    enter(*clipEditor.upperField(), "7");
    enter(*clipEditor.lowerField(), "-3");
    EXPECT_EQ(clip.getLower(), -3);
    EXPECT_EQ(clip.getUpper(), 7);
    enter(*counterEditor.lowerField(), "-4");
    enter(*counterEditor.upperField(), "4");
    EXPECT_EQ(counter.getMinimum(), -4);
    EXPECT_EQ(counter.getMaximum(), 4);
    // The field keeps the text as typed ("7", not "7.000"), and the idle that follows does not
    // rewrite it either.
    EXPECT_EQ(text(*clipEditor.upperField()), "7") << "an edit is not shown back to the field that made it";
    idle();
    EXPECT_EQ(text(*clipEditor.upperField()), "7");
}

TEST_F(BoundsEditorsTest, AFractionalUpperBoundCountsAsItsNearestWholeNumber) {
    Clip& clip = make<Clip>("clip");
    ClipGUI& editor = open<ClipGUI>(clip);
    // An upper bound of 2.6 is compared as 3. Lower "3" is equal to it and is refused, so the
    // field shows "-1" again, while "2" is accepted.
    clip.setParameterFloat(Clip::HigherBoundParameter, 2.6f);
    enter(*editor.lowerField(), "3");
    EXPECT_EQ(text(*editor.lowerField()), "-1");
    EXPECT_EQ(floatOf(clip, Clip::LowerBoundParameter), -1.0f);
    enter(*editor.lowerField(), "2");
    EXPECT_EQ(floatOf(clip, Clip::LowerBoundParameter), 2.0f);
}

// In both editors, 500000 is stored and shown as typed, even though the test name says it lies
// beyond the parameter's range.
TEST_F(BoundsEditorsTest, AnUpperBoundBeyondTheParametersRangeIsAccepted) {
    for (BoundsEditor* editor : both()) {
        enter(*editor->upperField(), "500000");
        EXPECT_EQ(floatOf(editor->module(), 1), 500000.0f) << editor->module().getType();
        EXPECT_EQ(text(*editor->upperField()), "500000");
    }
}

TEST_F(BoundsEditorsTest, AHiddenEditorShowsBoundChangesAtTheNextIdleInTheParametersPrecision) {
    Clip& clip = make<Clip>("clip");
    Counter& counter = make<Counter>("counter");
    ClipGUI& clipEditor = open<ClipGUI>(clip);
    CounterGUI& counterEditor = open<CounterGUI>(counter);
    clip.showGui(false);
    counter.showGui(false);
    EXPECT_FALSE(clipEditor.isShown());

    clip.setParameterFloat(Clip::HigherBoundParameter, 5.0f);
    counter.setParameterFloat(Counter::MinValueParameter, 5.0f);
    // The parameter changes are not shown until an idle, even while the editor is hidden. After
    // the idle, each field shows the value in its parameter's precision.
    EXPECT_EQ(text(*clipEditor.upperField()), "1.000") << "nothing is shown before the idle";
    idle();
    EXPECT_EQ(text(*clipEditor.upperField()), "5.000");
    EXPECT_EQ(text(*clipEditor.lowerField()), "-1.000");
    EXPECT_EQ(text(*counterEditor.lowerField()), "5");
    EXPECT_EQ(text(*counterEditor.upperField()), "16");

    clip.showGui(true);
    // Showing the editor again reuses the editor that was already open rather than building a new
    // one.
    EXPECT_EQ(clip.getGuiWindow(), &clipEditor) << "showing again shows the same window";
    EXPECT_TRUE(clipEditor.frame()->IsShown());
}

TEST_F(BoundsEditorsTest, TheCloseBoxHidesAndARenameRetitles) {
    Counter& counter = make<Counter>("counter");
    CounterGUI& editor = open<CounterGUI>(counter);
    // Close() returns false here because the close box only hides the editor. The same editor then
    // takes the rename and is shown again by showGui.
    EXPECT_FALSE(editor.frame()->Close());
    EXPECT_FALSE(editor.isShown());
    EXPECT_FALSE(editor.frame()->IsShown());
    counter.setName("steps");
    EXPECT_EQ(editor.frame()->GetTitle(), "steps");
    counter.showGui(true);
    EXPECT_EQ(counter.getGuiWindow(), &editor);
    EXPECT_TRUE(editor.isShown());
}

}  // namespace
}  // namespace sarnox::test
