// The controller remapper: moves every control change to one controller number.
#pragma once

#include "midi/MidiRemapper.h"

namespace sarnox {

/// "com.sarnox.MIDICCRemapper": parameter 0 "Remap To", a choice of the 128
/// controllers. Every event passes; a control change leaves with data 1 set to
/// the target controller, its value and channel unchanged.
class MIDICCRemapper : public MidiRemapper {
public:
    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MIDICCRemapper();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
