// The MIDI-learn dialog.
#include "editors/LearnDialog.h"

#include "platform/WxText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "engine/Parameter.h"
#include "platform/Translation.h"
#include "platform/UserNotifier.h"

namespace sarnox {

// Concatenates two translated strings around the parameter's name; the constructor escapes
// mnemonics in the result before showing it.
std::string LearnDialog::promptText(const Parameter& target) {
    return tr("Learning parameter : ") + target.getName() +
           tr("\n\nTouch the slider/knob on your midi controller\n that will control the parameter");
}

LearnDialog::LearnDialog(wxWindow* parent, Parameter& target, MIDICCSource& module)
    : wxDialog(parent, wxID_ANY, "Learning parameter...", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      session_(module, target) {
    // The sizer has one column with 5-pixel gaps; column 0 and row 0 grow, so extra space goes to
    // the prompt.
    auto* sizer = new wxFlexGridSizer(1, 5, 5);
    sizer->AddGrowableCol(0);
    sizer->AddGrowableRow(0);
    // The parameter's name may be the user's: an "&" is shown, not taken as a mnemonic
    sizer->Add(new wxStaticText(this, wxID_ANY, wxControl::EscapeMnemonics(wx(promptText(target)))), 1, wxALL, 5);
    sizer->Add(new wxStaticLine(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLI_HORIZONTAL), 1, wxEXPAND);
    sizer->Add(new wxButton(this, idCancel, wx(tr("Cancel"))), 1, wxALIGN_CENTER | wxALL, 5);
    SetSizer(sizer);
    sizer->Fit(this);
    // Only button events carrying idCancel reach onCancel.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { onCancel(); }, idCancel);
    // The close box goes through the same path as Cancel, so closing also ends the learn without a
    // link.
    Bind(wxEVT_CLOSE_WINDOW, &LearnDialog::onClose, this);
    // Idle events are what drive the session; no timer or other event polls it.
    Bind(wxEVT_IDLE, &LearnDialog::onIdle, this);
}

LearnDialog::~LearnDialog() = default;  // the session ends a learn still running

void LearnDialog::onIdle(wxIdleEvent& event) {
    // Skip lets any other idle handlers still see the event.
    event.Skip();
    // After a result or a cancel, idle events do nothing, so the session is never polled again.
    if (learned_ || ended_) return;
    const MidiLearnSession::Outcome outcome = session_.poll();
    if (outcome == MidiLearnSession::Outcome::Waiting) return;
    // Any outcome other than Waiting counts as learned, whether the link was accepted or refused.
    learned_ = true;
    // The dialog is ended before the information box runs its own event loop, so idle events
    // during that box are already stopped by the flags above.
    finish(wxID_OK);
    // A refused link was explained by the pool's own box; only an accepted one is confirmed.
    if (outcome == MidiLearnSession::Outcome::Linked) UserNotifier::information(tr("Message"), session_.message());
}

void LearnDialog::onCancel() {
    // The session is cancelled before the dialog ends, so the module stops learning even if finish
    // returns early.
    session_.cancel();
    finish(wxID_CANCEL);
}

void LearnDialog::onClose(wxCloseEvent&) { onCancel(); }

void LearnDialog::finish(int code) {
    // finish runs once; a later Cancel or close after a result leaves the first return code in
    // place.
    if (ended_) return;
    ended_ = true;
    // Outside a modal run, EndModal cannot be used, so the code is only stored and the window
    // hidden; destroying it stays with the owner.
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

}  // namespace sarnox
