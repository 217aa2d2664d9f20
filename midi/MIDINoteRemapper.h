// The note remapper: sends every note message to one note.
#pragma once

#include "midi/MidiRemapper.h"

namespace sarnox {

/// "com.sarnox.MIDINoteRemapper": parameter 0 "Remap To", a choice of the 128
/// note labels. Every note-on and note-off leaves with data 1 set to the
/// target note; other events pass unchanged.
class MIDINoteRemapper : public MidiRemapper {
public:
    /// Type id, name prefix, channels, "Remap To". GUI thread; takes no lock.
    MIDINoteRemapper();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
