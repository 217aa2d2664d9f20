// The group properties dialog without its modal loop: filled from a group, set, answered through its buttons.
#include <array>
#include <memory>
#include <vector>

#include <wx/button.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include "editors/GroupConfigDialog.h"
#include "engine/ChannelCounts.h"
#include "engine/GizmolGroup.h"
#include "engine/StaticDSP.h"
#include "support/GuiTestApp.h"

namespace sarnox::test {
namespace {

// Fixture that builds a two-level group tree for each test, so a dialog can be opened on either
// the root or its child group.
class GroupConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the static DSP state before any group is built, so values left by an earlier test
        // do not carry into this one.
        StaticDSP::reinitializeForTests(44100, 64, 512, 2);
        root_ = std::make_unique<GizmolGroup>();
        root_->setName("main");
        // The child is created with the root as its parent and then moved into the root; addChild
        // takes ownership and returns the stored pointer, kept as nested_.
        auto nested = std::make_unique<GizmolGroup>(root_.get());
        nested->setName("inner");
        nested_ = static_cast<GizmolGroup*>(root_->addChild(std::move(nested)));
    }
    void TearDown() override {
        // Lets pending window events run while the groups still exist, before root_ frees the
        // whole tree.
        pumpEvents(5);
        root_.reset();
    }

    /// Presses a button of the dialog as the user would.
    static void press(GroupConfigDialog& dialog, int id) {
        // The event names the button as its object and goes through the dialog's own handler
        // chain, as a click would, with no modal loop and without showing the dialog.
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(dialog.FindWindow(id));
        dialog.ProcessWindowEvent(event);
    }

    // root_ owns the tree; nested_ points into it and stays valid until root_ is reset in
    // TearDown.
    std::unique_ptr<GizmolGroup> root_;
    GizmolGroup* nested_ = nullptr;
};

TEST_F(GroupConfigDialogTest, AGroupWithoutChannelsIsProposedTwoSamplesAndOneMidiEachWay) {
    GroupConfigDialog dialog(nullptr, *nested_);
    EXPECT_EQ(dialog.GetTitle(), "Group Properties");
    // The group has no channels, so the dialog proposes 2 sample and 1 MIDI on each side, at
    // indexes 0, 1, 4 and 5.
    EXPECT_EQ(dialog.getIOCounts(), (std::array<int, 8>{2, 1, 0, 0, 2, 1, 0, 0}));
    for (int i = 0; i < 8; ++i) EXPECT_TRUE(dialog.countControl(i)->IsEnabled()) << i;
    EXPECT_EQ(dialog.getName(), "inner");
    ASSERT_NE(dynamic_cast<wxButton*>(dialog.FindWindow(GroupConfigDialog::kOkId)), nullptr);
    EXPECT_EQ(static_cast<wxButton*>(dialog.FindWindow(GroupConfigDialog::kCancelId))->GetLabel(), "Cancel");
}

TEST_F(GroupConfigDialogTest, EverySpinIsWideEnoughForTwoDigitsAndItsButtons) {
    GroupConfigDialog dialog(nullptr, *nested_);
    std::vector<wxSpinCtrl*> spins{dialog.majorControl(), dialog.minorControl()};
    for (int i = 0; i < 8; ++i) spins.push_back(dialog.countControl(i));
    for (wxSpinCtrl* spin : spins) {
        ASSERT_NE(spin, nullptr);
        // GetSizeFromTextSize turns the width of "50" into a whole control width, borders and spin
        // buttons included, so each spin must be at least that wide.
        EXPECT_GE(spin->GetSize().x, spin->GetSizeFromTextSize(spin->GetTextExtent("50").x).x);
    }
}

TEST_F(GroupConfigDialogTest, CountsComeByKindWithFrequencyBeforeMagnitude) {
    // inLayoutOrder takes the counts in the group's order, and the dialog reorders them: the 3 at
    // index 4 shows at index 2, the 1 at index 1 moves to index 4, and the 2 stays at index 7.
    ASSERT_TRUE(nested_->setChannelCounts(ChannelCounts::inLayoutOrder(0, 1, 0, 0, 3, 0, 0, 2)));
    GroupConfigDialog dialog(nullptr, *nested_);
    // sample, MIDI, frequency, magnitude inputs; then outputs.
    EXPECT_EQ(dialog.getIOCounts(), (std::array<int, 8>{0, 0, 3, 0, 1, 0, 0, 2}));
}

TEST_F(GroupConfigDialogTest, TheRootsCountsAreDisabledAndItsVersionShows) {
    root_->setVersion(1, 0);
    root_->setAuthor("someone");
    GroupConfigDialog dialog(nullptr, *root_);
    // The root's channel counts cannot be edited, while its name and version stay editable.
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(dialog.countControl(i)->IsEnabled()) << i;
    EXPECT_TRUE(dialog.nameControl()->IsEnabled());
    EXPECT_TRUE(dialog.majorControl()->IsEnabled());
    EXPECT_EQ(dialog.majorControl()->GetValue(), 1);
    EXPECT_EQ(dialog.minorControl()->GetValue(), 0);
    EXPECT_EQ(dialog.getAuthor(), "someone");
}

TEST_F(GroupConfigDialogTest, OkStoresTheAnswersAndCancelChangesNothing) {
    {
        GroupConfigDialog dialog(nullptr, *nested_);
        // Index 2 is the frequency input count.
        dialog.countControl(2)->SetValue(4);
        dialog.nameControl()->SetValue("Voices");
        dialog.authorControl()->SetValue("me@example.org");
        dialog.majorControl()->SetValue(3);
        dialog.minorControl()->SetValue(7);
        press(dialog, GroupConfigDialog::kOkId);
        // Ok and Cancel each end the dialog with their own return code, read here without a modal
        // loop.
        EXPECT_EQ(dialog.GetReturnCode(), 5100);
        std::uint16_t major = 0, minor = 0;
        dialog.getVersion(major, minor);
        EXPECT_EQ(major, 3);
        EXPECT_EQ(minor, 7);
        EXPECT_EQ(dialog.getIOCounts()[2], 4);
        EXPECT_EQ(dialog.getName(), "Voices");
        EXPECT_EQ(dialog.getAuthor(), "me@example.org");
    }
    {
        GroupConfigDialog dialog(nullptr, *nested_);
        dialog.nameControl()->SetValue("other");
        dialog.majorControl()->SetValue(9);
        press(dialog, GroupConfigDialog::kCancelId);
        EXPECT_EQ(dialog.GetReturnCode(), 5101);
        // major and minor start at 1, so the check shows that getVersion wrote them: after Cancel
        // it reports 0, not the 9 typed.
        std::uint16_t major = 1, minor = 1;
        dialog.getVersion(major, minor);
        EXPECT_EQ(major, 0);  // Ok stores the version; Cancel did not
    }
    // The dialog never writes the group.
    EXPECT_EQ(nested_->getName(), "inner");
    // Nor are the counts written: the frequency input set to 4 in the first dialog left the group
    // with no input channels.
    EXPECT_TRUE(nested_->getInputChannels().empty());
    std::uint16_t major = 0, minor = 0;
    // The group's version is still 1.0, though the dialogs were given 3.7 and 9.
    nested_->getVersion(major, minor);
    EXPECT_EQ(major, 1);
    EXPECT_EQ(minor, 0);
}

}  // namespace
}  // namespace sarnox::test
