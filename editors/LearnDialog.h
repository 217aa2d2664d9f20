// The MIDI-learn dialog: binds a parameter to the next controller touched on a chosen MIDI module.
#pragma once

#include <wx/dialog.h>

#include "midi/MidiLearnSession.h"

class wxCloseEvent;
class wxIdleEvent;

namespace sarnox {

class MIDICCSource;
class Parameter;

/// The dialog "Learning parameter..." that runs one MidiLearnSession: every
/// idle event while it is up polls the session (the first poll starts the
/// learn, so a controller touched before it is not taken). When the pool
/// accepted the link it ends with wxID_OK and shows "Parameter <name>
/// controlled by <controller parameter>"; when the pool refused it (the pool
/// showed its own box) it ends with wxID_OK too and shows nothing more.
/// Cancel and the close box end the learn without a link (wxID_CANCEL).
///
/// Ownership: the caller makes it on the stack, runs ShowModal and lets it go
/// out of scope; the dialog never destroys itself. Shown without a modal run
/// (tests), ending hides it and sets the return code. The parameter and the
/// module must outlive it. GUI thread only.
class LearnDialog : public wxDialog {
public:
    /// The Cancel button's id.
    static constexpr int idCancel = 5101;

    LearnDialog(wxWindow* parent, Parameter& target, MIDICCSource& module);
    ~LearnDialog() override;

    /// One learn step, run on every idle event.
    void onIdle(wxIdleEvent& event);
    /// Cancel and the close box: the module stops learning, the dialog ends.
    void onCancel();

    /// True once a poll found a controller (linked or refused).
    bool learned() const { return learned_; }
    /// The confirmation shown after an accepted link (empty before or otherwise).
    const std::string& confirmation() const { return session_.message(); }
    /// The text the dialog shows.
    static std::string promptText(const Parameter& target);

private:
    void finish(int code);
    void onClose(wxCloseEvent& event);

    MidiLearnSession session_;
    bool learned_ = false;
    bool ended_ = false;
};

}  // namespace sarnox
