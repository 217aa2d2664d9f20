// The MIDI-learn dialog against a real controller source fed MIDI blocks, with the parameter-link window attached.
#include <string>
#include <vector>

#include <wx/listctrl.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include "editors/EditorFixture.h"
#include "editors/LearnDialog.h"
#include "editors/ParameterPoolGUI.h"
#include "engine/ParameterPool.h"
#include "midi/MIDICCToParams.h"
#include "midi/MidiSinkTestFixtures.h"

namespace sarnox::test {
namespace {

// Fixture pairing a MIDI CC sink rig with a target module and a parameter-link window; the
// parameter pool is released on both ends, so no links from other tests show up.
class LearnDialogTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        ParameterPool::release();
        // The rig owns the sink and its graph; target_ points into that graph and is valid until
        // rig_ is reset.
        rig_ = std::make_unique<SinkRig<MIDICCToParams>>();
        target_ = &rig_->graph.add<TargetModule>();
        target_->setName("Filter");
        // The link window is a child of the fixture's top window; tests read the learned links
        // back from its list.
        window_ = new ParameterPoolGUI(top_, wxDEFAULT_FRAME_STYLE);
    }
    void TearDown() override {
        // For a top-level window Destroy defers deletion, so events are pumped while the sink and
        // the target it lists still exist.
        window_->Destroy();
        pumpEvents(20);
        rig_.reset();
        // Releasing the pool again drops any links this test made.
        ParameterPool::release();
        EditorFixture::TearDown();
    }

    // Sends the dialog one idle event directly, so each call is exactly one poll, apart from the
    // application's idle loop.
    static void idle(LearnDialog& dialog) {
        wxIdleEvent event;
        event.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(event);
    }
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        wxListCtrl& list = window_->linkList();
        // Each row is read as "source -> target" from the list's first two columns, so a whole
        // link compares as one string.
        for (long row = 0; row < list.GetItemCount(); ++row)
            out.push_back(list.GetItemText(row, 0).utf8_string() + " -> " + list.GetItemText(row, 1).utf8_string());
        return out;
    }
    std::vector<ParameterLink> ccLinks() const {
        std::vector<ParameterLink> links;
        rig_->sink.getLinks(links);
        return links;
    }
    MIDICCToParams& cc() { return rig_->sink; }
    // The expected source text for a controller: the sink's name, then the controller's parameter
    // name in brackets.
    std::string ccRow(int controller) const {
        return rig_->sink.getName() + " [" + MIDICCSource::controllerParameterName(controller) + "]";
    }

    std::unique_ptr<SinkRig<MIDICCToParams>> rig_;
    TargetModule* target_ = nullptr;
    ParameterPoolGUI* window_ = nullptr;
};

TEST_F(LearnDialogTest, ControllerTouchedAfterTheFirstPollIsLinkedConfirmedAndListed) {
    LearnDialog dialog(top_, target_->target(), cc());
    EXPECT_EQ(dialog.GetTitle(), "Learning parameter...");
    EXPECT_EQ(LearnDialog::promptText(target_->target()),
              "Learning parameter : Target\n\nTouch the slider/knob on your midi controller\n that will control the "
              "parameter");
    dialog.Show();
    // The learn starts at the first poll, not at construction or at Show.
    idle(dialog);
    EXPECT_TRUE(cc().isLearning()) << "the first poll starts the learn";
    idle(dialog);
    EXPECT_TRUE(dialog.IsShown());

    // One MIDI block carrying controller 7 reaches the sink while it is learning.
    rig_->block({controller(7, 0)});
    idle(dialog);
    EXPECT_TRUE(dialog.learned());
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_FALSE(cc().isLearning());
    // The link joins the sink's parameter for controller 7 to the target parameter, and the link
    // window lists it under the module's name and the parameter's name.
    EXPECT_EQ(ccLinks(), (std::vector<ParameterLink>{{cc().getParameter(7), &target_->target()}}));
    EXPECT_EQ(rows(), (std::vector<std::string>{ccRow(7) + " -> Filter [Target]"}));
    ASSERT_EQ(notifier_->messages.size(), 1u);
    EXPECT_EQ(notifier_->messages[0].text, "Parameter Target controlled by CC_007 Channel Volume");

    idle(dialog);  // an ended dialog polls no more
    // A controller touched after the end leaves one link and one message.
    rig_->block({controller(9, 0)});
    idle(dialog);
    EXPECT_FALSE(cc().isLearning());
    EXPECT_EQ(ccLinks().size(), 1u);
    EXPECT_EQ(notifier_->messages.size(), 1u);
}

TEST_F(LearnDialogTest, ThePromptShowsTheAmpersandsOfTheParametersName) {
    // A group's exported parameters carry names the user typed: "&" is no mnemonic marker.
    target_->target().setName("Bass & Treble");
    LearnDialog dialog(top_, target_->target(), cc());
    std::string shown;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* text = dynamic_cast<wxStaticText*>(child)) shown = text->GetLabelText().utf8_string();
    EXPECT_EQ(shown, LearnDialog::promptText(target_->target()));
    EXPECT_EQ(shown.rfind("Learning parameter : Bass & Treble\n", 0), 0u) << shown;
}

TEST_F(LearnDialogTest, AControllerTouchedBeforeTheFirstPollIsNotTaken) {
    LearnDialog dialog(top_, target_->target(), cc());
    dialog.Show();
    // This controller arrives before any poll, while the sink is not yet learning; the polls that
    // follow start the learn but do not take it.
    rig_->block({controller(7, 0)});
    idle(dialog);
    idle(dialog);
    EXPECT_FALSE(dialog.learned());
    EXPECT_TRUE(ccLinks().empty());
    // Only a controller touched after the learn has started is linked.
    rig_->block({controller(11, 0)});
    idle(dialog);
    EXPECT_EQ(ccLinks(), (std::vector<ParameterLink>{{cc().getParameter(11), &target_->target()}}));
}

TEST_F(LearnDialogTest, CancelAndTheCloseBoxEndTheLearnWithoutALink) {
    for (bool closeBox : {false, true}) {
        LearnDialog dialog(top_, target_->target(), cc());
        dialog.Show();
        idle(dialog);
        ASSERT_TRUE(cc().isLearning());
        if (closeBox) {
            // Close(false) sends a close event that can be vetoed; either path must stop the
            // learn, hide the dialog and return wxID_CANCEL.
            dialog.Close(false);
        } else {
            wxCommandEvent press(wxEVT_BUTTON, LearnDialog::idCancel);
            dialog.ProcessWindowEvent(press);
        }
        EXPECT_FALSE(cc().isLearning()) << closeBox;
        EXPECT_FALSE(dialog.IsShown());
        EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
        // A controller and a poll after cancelling must start no new learn.
        rig_->block({controller(7, 0)});
        idle(dialog);
        EXPECT_FALSE(cc().isLearning()) << "a cancelled dialog starts no new learn";
        EXPECT_TRUE(ccLinks().empty());
        EXPECT_TRUE(rows().empty());
        EXPECT_TRUE(notifier_->messages.empty());
    }
}

TEST_F(LearnDialogTest, ALinkThePoolRefusesShowsOnlyThePoolsBoxAndAddsNoRow) {
    // The target already has a link from controller 7, so the pool refuses the one learned from
    // controller 9: the dialog still ends as learned, the notifier gets only the pool's message
    // and the list keeps the one earlier row.
    ASSERT_TRUE(ParameterPool::instance().link(cc().getParameter(7), &target_->target()));
    LearnDialog dialog(top_, target_->target(), cc());
    dialog.Show();
    idle(dialog);
    rig_->block({controller(9, 0)});
    idle(dialog);
    EXPECT_TRUE(dialog.learned());
    EXPECT_FALSE(dialog.IsShown());
    ASSERT_EQ(notifier_->messages.size(), 1u);
    EXPECT_EQ(notifier_->messages[0].text, "Already linked");
    EXPECT_EQ(rows(), (std::vector<std::string>{ccRow(7) + " -> Filter [Target]"}));
}

TEST_F(LearnDialogTest, RunModallyTheDialogEndsItsRunWhenAControllerIsLearned) {
    LearnDialog dialog(top_, target_->target(), cc());
    // Touches the controller once the dialog's first idle poll has started the learn.
    wxTimer touch;
    // The timer waits until the learn is on, so the controller cannot arrive before the first
    // poll; wxWakeUpIdle makes sure an idle event follows, so the dialog polls again.
    touch.Bind(wxEVT_TIMER, [this, &touch](wxTimerEvent&) {
        if (!cc().isLearning()) return;
        touch.Stop();
        rig_->block({controller(7, 0)});
        wxWakeUpIdle();
    });
    touch.Start(10);
    wxTimer giveUp;
    // If no learn ends the run, giveUp cancels the dialog after 60 seconds, so a failing test
    // returns from ShowModal with something other than wxID_OK.
    giveUp.Bind(wxEVT_TIMER, [&dialog](wxTimerEvent&) { dialog.onCancel(); });
    giveUp.StartOnce(60000);
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(ccLinks(), (std::vector<ParameterLink>{{cc().getParameter(7), &target_->target()}}));
}

}  // namespace
}  // namespace sarnox::test
