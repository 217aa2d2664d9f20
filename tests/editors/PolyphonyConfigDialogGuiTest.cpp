// The polyphony dialog without its modal loop: filled from a module or an adapter, set, answered through its buttons.
#include <memory>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/spinctrl.h>

#include <gtest/gtest.h>

#include "editors/PolyphonyConfigDialog.h"
#include "engine/GizmolGroup.h"
#include "engine/PolyphonicGizmol.h"
#include "factory/LayoutTestModules.h"
#include "factory/LayoutVoiceCloneSupport.h"
#include "support/GuiTestApp.h"

namespace sarnox::test {
namespace {

// Every test builds its dialog in a fresh fixture, so installPolyphonySupport has already run
// before any adapter or dialog is made.
class PolyphonyConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override { installPolyphonySupport(); }
    // Pending events are pumped after each test, so window work the dialogs leave queued is
    // handled before the next test starts.
    void TearDown() override { pumpEvents(5); }

    /// An adapter around an empty group with a sound and an activity output.
    std::unique_ptr<PolyphonicGizmol> adapter(int voices, NoteProtection protection, StealingPriority priority,
                                              bool retrigger) {
        auto group = std::make_unique<GizmolGroup>();
        // The counts (0, 2) give the group the two outputs the comment above names. EXPECT is used
        // rather than ASSERT because gtest's fatal ASSERT macros only compile in functions
        // returning void.
        EXPECT_TRUE(group->setChannelCounts(counts(0, 2)));
        // create is handed a unique_ptr of the base Gizmol type, so the group is converted to one
        // first.
        std::unique_ptr<Gizmol> voice = std::move(group);
        std::unique_ptr<PolyphonicGizmol> made = PolyphonicGizmol::create(voice, voices);
        EXPECT_NE(made, nullptr);
        // A failed create hands back null, so the caller's ASSERT_NE stops the test before the
        // adapter is used.
        if (!made) return made;
        // init runs before the three setters, so the settings the dialog later reads back are the
        // ones applied here.
        EXPECT_TRUE(made->init());
        made->setNoteProtection(protection);
        made->setStealingPriority(priority);
        made->setRetrigger(retrigger);
        return made;
    }

    // The command is sent straight to the dialog with the button as its source, as a click would,
    // so the handler runs without a modal loop.
    static void press(PolyphonyConfigDialog& dialog, int id) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.ProcessWindowEvent(event);
    }
    /// Sets the voice count as the spin control's arrows would.
    static void spinTo(PolyphonyConfigDialog& dialog, int value) {
        // SetValue raises no event by itself, so a spin event carrying the new position is built
        // and processed by the control. It then propagates up to the dialog's handler.
        dialog.voicesControl()->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, PolyphonyConfigDialog::kVoicesId);
        event.SetEventObject(dialog.voicesControl());
        event.SetPosition(dialog.voicesControl()->GetValue());
        dialog.voicesControl()->ProcessWindowEvent(event);
    }

    LayoutEnvironment environment_;
};

TEST_F(PolyphonyConfigDialogTest, APlainModuleIsProposedTwelveVoicesNoneArbitraryWithoutRetrigger) {
    LayoutTone tone;
    PolyphonyConfigDialog dialog(nullptr, tone);
    EXPECT_EQ(dialog.GetTitle(), "Polyphonic Adapter");
    EXPECT_EQ(dialog.getVoices(), 12);
    EXPECT_EQ(dialog.getNoteProtection(), 0);
    EXPECT_EQ(dialog.noteProtectionControl()->GetStringSelection(), "None");
    EXPECT_EQ(dialog.getStealingPriority(), 0);
    EXPECT_EQ(dialog.stealingPriorityControl()->GetStringSelection(), "Arbitrary");
    EXPECT_FALSE(dialog.getRetrigger());
    EXPECT_FALSE(dialog.retriggerControl()->IsEnabled());
    EXPECT_FALSE(dialog.unpolyphonizeButton()->IsEnabled());
    EXPECT_EQ(dialog.unpolyphonizeButton()->GetId(), PolyphonyConfigDialog::kUnpolyphonizeId);
    EXPECT_EQ(dialog.unpolyphonizeButton()->GetLabel(), "UnPolyphonize");
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(PolyphonyConfigDialog::kOkId))->GetLabel(), "Ok");
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(PolyphonyConfigDialog::kCancelId))->GetLabel(), "Cancel");
    EXPECT_EQ(dialog.noteProtectionControl()->GetCount(), 4u);
    EXPECT_EQ(dialog.stealingPriorityControl()->GetString(2), "Closest to new");
    EXPECT_EQ(dialog.stealingPriorityControl()->GetString(4), "Newest");

    // The voice count holds 1 to 50.
    EXPECT_EQ(dialog.voicesControl()->GetMin(), 1);
    EXPECT_EQ(dialog.voicesControl()->GetMax(), 50);
    // The test expects values outside 1..50 to be held at the range ends: 0 reads back as 1, and
    // 51 as 50.
    dialog.voicesControl()->SetValue(0);
    EXPECT_EQ(dialog.getVoices(), 1);
    dialog.voicesControl()->SetValue(51);
    EXPECT_EQ(dialog.getVoices(), 50);
}

TEST_F(PolyphonyConfigDialogTest, AnAdapterShowsItsOwnSettingsAndOffersUnpolyphonize) {
    std::unique_ptr<PolyphonicGizmol> made = adapter(4, NoteProtection::Highest, StealingPriority::Oldest, true);
    ASSERT_NE(made, nullptr);
    PolyphonyConfigDialog dialog(nullptr, *made);
    EXPECT_EQ(dialog.getVoices(), 4);
    EXPECT_EQ(dialog.noteProtectionControl()->GetStringSelection(), "Highest");
    // The dialog reports choice indexes, so Highest, fourth in the list, reads back as 3.
    EXPECT_EQ(dialog.getNoteProtection(), 3);
    EXPECT_EQ(dialog.stealingPriorityControl()->GetStringSelection(), "Oldest");
    EXPECT_EQ(dialog.getStealingPriority(), 3);
    EXPECT_TRUE(dialog.getRetrigger());
    // Retrigger is checked but stays disabled at four voices.
    EXPECT_FALSE(dialog.retriggerControl()->IsEnabled());
    EXPECT_TRUE(dialog.unpolyphonizeButton()->IsEnabled());

    // The dialog is shown first so the test can see that pressing a button hides it. The return
    // code is the button's own id.
    dialog.Show();
    press(dialog, PolyphonyConfigDialog::kUnpolyphonizeId);
    EXPECT_EQ(dialog.GetReturnCode(), PolyphonyConfigDialog::kUnpolyphonizeId);
    EXPECT_FALSE(dialog.IsShown());
}

TEST_F(PolyphonyConfigDialogTest, RetriggerFollowsAVoiceCountOfOneOnlyOnceTheCountChanges) {
    // An adapter of one voice still opens with Retrigger disabled.
    std::unique_ptr<PolyphonicGizmol> made = adapter(1, NoteProtection::None, StealingPriority::Quietest, false);
    ASSERT_NE(made, nullptr);
    PolyphonyConfigDialog dialog(nullptr, *made);
    EXPECT_EQ(dialog.getVoices(), 1);
    EXPECT_FALSE(dialog.retriggerControl()->IsEnabled());

    // The enabled state follows the count only on spin events. One voice at opening leaves
    // Retrigger disabled. A move to 2 keeps it disabled, and a move back to 1 enables it.
    spinTo(dialog, 2);
    EXPECT_FALSE(dialog.retriggerControl()->IsEnabled());
    spinTo(dialog, 1);
    EXPECT_TRUE(dialog.retriggerControl()->IsEnabled());
    dialog.retriggerControl()->SetValue(true);
    spinTo(dialog, 2);
    EXPECT_FALSE(dialog.retriggerControl()->IsEnabled());
    EXPECT_TRUE(dialog.retriggerControl()->GetValue());  // disabling keeps the mark
    EXPECT_TRUE(dialog.getRetrigger());
}

TEST_F(PolyphonyConfigDialogTest, OkAndCancelEndWithTheirIdsAndChangeNothing) {
    std::unique_ptr<PolyphonicGizmol> made = adapter(4, NoteProtection::Lowest, StealingPriority::Newest, false);
    ASSERT_NE(made, nullptr);
    // Each id gets a fresh dialog over the same adapter, so each pass starts from 4 voices, Lowest
    // and Newest.
    for (int id : {PolyphonyConfigDialog::kCancelId, PolyphonyConfigDialog::kOkId}) {
        PolyphonyConfigDialog dialog(nullptr, *made);
        spinTo(dialog, 7);
        dialog.noteProtectionControl()->SetSelection(1);
        dialog.stealingPriorityControl()->SetSelection(2);
        dialog.Show();
        press(dialog, id);
        EXPECT_EQ(dialog.GetReturnCode(), id);
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.getVoices(), 7);
        EXPECT_EQ(dialog.getNoteProtection(), 1);
        EXPECT_EQ(dialog.getStealingPriority(), 2);
        // The dialog only collects values: the caller applies them.
        EXPECT_EQ(made->getVoiceCount(), 4u);
        EXPECT_EQ(made->getNoteProtection(), NoteProtection::Lowest);
        EXPECT_EQ(made->getStealingPriority(), StealingPriority::Newest);
    }
}

}  // namespace
}  // namespace sarnox::test
