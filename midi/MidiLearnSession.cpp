// One MIDI learn: poll, link through the parameter pool, closing message.
#include "midi/MidiLearnSession.h"

#include "engine/Parameter.h"
#include "engine/ParameterPool.h"
#include "midi/MIDICCSource.h"

namespace sarnox {

MidiLearnSession::MidiLearnSession(MIDICCSource& source, Parameter& target) : source_(source), target_(target) {}

// A dialog closed mid-learn would otherwise leave the source still learning.
MidiLearnSession::~MidiLearnSession() { cancel(); }

MidiLearnSession::Outcome MidiLearnSession::poll() {
    // An ended session answers its stored outcome without touching the source again.
    if (ended_) return outcome_;
    Parameter* learned = nullptr;
    if (!source_.pollLearnedParameter(learned)) return Outcome::Waiting;
    // Learning stops before the link attempt, so it ends whether the pool accepts or refuses the
    // link.
    source_.cancelLearn();
    ended_ = true;
    // A null learned parameter also counts as Refused, and message_ stays empty.
    if (learned && ParameterPool::instance().link(learned, &target_)) {
        outcome_ = Outcome::Linked;
        message_ = "Parameter " + target_.getName() + " controlled by " + learned->getName();
    } else {
        outcome_ = Outcome::Refused;
    }
    return outcome_;
}

void MidiLearnSession::cancel() {
    if (ended_) return;
    source_.cancelLearn();
    ended_ = true;
}

}  // namespace sarnox
