// The shell's polyphony asker: what each way of ending the dialog answers.
#include <gtest/gtest.h>

#include <wx/choice.h>
#include <wx/checkbox.h>
#include <wx/spinctrl.h>

#include "app/PolyphonyConfigDialogAsker.h"
#include "editors/PolyphonyConfigDialog.h"
#include "factory/LayoutTestModules.h"
#include "support/GuiTestApp.h"

namespace sarnox::test {
namespace {

// Builds a polyphony dialog over a layout tone, sets every control, then asks
// PolyphonyConfigDialogAsker::answerOf what each ending id means. Only kOkId reads the controls
// into the settings it is given. Unpolyphonize, the dialog's own cancel id and wxID_CANCEL return
// their choice and leave the settings equal to default-constructed ones. The dialog sits in an
// inner scope so that it is destroyed before events are pumped.
TEST(PolyphonyConfigDialogAskerTest, OkAnswersTheSettingsUnpolyphonizeAndCancelOnlyTheChoice) {
    LayoutEnvironment environment;
    LayoutTone tone;
    {
        PolyphonyConfigDialog dialog(nullptr, tone);
        dialog.voicesControl()->SetValue(5);
        // The checks below tie each selection index to an enum value: index 2 must read back as
        // NoteProtection::Lowest and index 4 as StealingPriority::Newest.
        dialog.noteProtectionControl()->SetSelection(2);
        dialog.stealingPriorityControl()->SetSelection(4);
        dialog.retriggerControl()->SetValue(true);

        PolyphonySettings answer;
        EXPECT_EQ(PolyphonyConfigDialogAsker::answerOf(dialog, PolyphonyConfigDialog::kOkId, answer),
                  PolyphonyChoice::Apply);
        EXPECT_EQ(answer.voices, 5);
        EXPECT_EQ(answer.noteProtection, NoteProtection::Lowest);
        EXPECT_EQ(answer.stealingPriority, StealingPriority::Newest);
        EXPECT_TRUE(answer.retrigger);

        PolyphonySettings untouched;
        // The same settings object is reused for all three non-Ok endings, so the final equality
        // shows that none of them wrote to it.
        EXPECT_EQ(PolyphonyConfigDialogAsker::answerOf(dialog, PolyphonyConfigDialog::kUnpolyphonizeId, untouched),
                  PolyphonyChoice::Unpolyphonize);
        EXPECT_EQ(PolyphonyConfigDialogAsker::answerOf(dialog, PolyphonyConfigDialog::kCancelId, untouched),
                  PolyphonyChoice::Cancel);
        EXPECT_EQ(PolyphonyConfigDialogAsker::answerOf(dialog, wxID_CANCEL, untouched), PolyphonyChoice::Cancel);
        EXPECT_EQ(untouched, PolyphonySettings());
    }
    // Pumps pending events after the dialog's destruction, while the environment and tone it was
    // built over are still alive.
    pumpEvents(5);
}

}  // namespace
}  // namespace sarnox::test
