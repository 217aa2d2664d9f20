// One MIDI learn as the learn dialog runs it: poll the controller source, link, and the closing message.
#pragma once

#include <string>

namespace sarnox {

class MIDICCSource;
class Parameter;

/// Drives one learn of a target parameter from a MIDICCSource module, for the
/// learn dialog: the dialog calls poll() on every GUI idle while it is open and
/// cancel() from its Cancel button. The session links the learned controller
/// (source) to the target in the parameter pool; the dialog shows message()
/// only when poll() answered Linked, that is when the pool accepted the link
/// (the pool shows its own box for a refused one).
///
/// The module and the target must outlive the session.
class MidiLearnSession {
public:
    /// What a poll found.
    enum class Outcome {
        Waiting,  ///< nothing learned yet; poll again
        Linked,   ///< the learned parameter drives the target now; the learn has ended
        Refused,  ///< a parameter was learned but the pool refused the link; the learn has ended
    };

    /// A session for the target parameter; nothing starts before the first poll().
    /// GUI thread; takes no lock.
    MidiLearnSession(MIDICCSource& source, Parameter& target);

    /// Cancels a learn still running. GUI thread; takes no lock.
    ~MidiLearnSession();

    MidiLearnSession(const MidiLearnSession&) = delete;
    MidiLearnSession& operator=(const MidiLearnSession&) = delete;

    /// One learn step (the first starts the learn). On a learned parameter:
    /// links it to the target through the parameter pool, ends the learn, and
    /// answers Linked or Refused. After that, answers the same again.
    /// GUI thread; takes the engine lock.
    Outcome poll();

    /// Ends the learn without a link. GUI thread; takes no lock.
    void cancel();

    /// After Linked: "Parameter " + target name + " controlled by " + source
    /// parameter name; empty otherwise. GUI thread; takes no lock.
    const std::string& message() const { return message_; }

private:
    MIDICCSource& source_;
    Parameter& target_;
    Outcome outcome_ = Outcome::Waiting;
    bool ended_ = false;
    std::string message_;
};

}  // namespace sarnox
