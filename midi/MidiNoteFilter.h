// The note filter: drops the note messages of notes not switched on.
#pragma once

#include "midi/MidiToggleFilter.h"

namespace sarnox {

/// "com.sarnox.MidiNoteFilter": parameters 0 to 127, one check box per note
/// ("C5 Note: 60"), all off at first. A note-on or note-off passes when its
/// note's toggle is on; every other message passes.
class MidiNoteFilter : public MidiToggleFilter<128> {
public:
    /// Type id, name prefix, channels, the 128 toggles. GUI thread; takes no lock.
    MidiNoteFilter();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
