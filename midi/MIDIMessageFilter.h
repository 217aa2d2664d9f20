// The message filter: passes or blocks eight classes of MIDI message.
#pragma once

#include "midi/MidiStreamRules.h"
#include "midi/MidiToggleFilter.h"

namespace sarnox {

/// "com.sarnox.MIDIMessageFilter": toggles "Note On", "Note Off", "Poly Key
/// Pressure", "CCs", "Program Changes", "Channel Pressure", "Pitch Bend" and
/// "Misc Sysex" (ids 0 to 7, in MidiMessageClass order), all on at first. An
/// event passes when its class is on; a status below 0x80 never passes.
class MIDIMessageFilter : public MidiToggleFilter<midiMessageClassCount> {
public:
    /// Type id, name prefix, channels, the eight toggles. GUI thread; takes no lock.
    MIDIMessageFilter();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;
};

}  // namespace sarnox
