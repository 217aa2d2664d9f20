// The message filter.
#include "midi/MIDIMessageFilter.h"

#include <string>

#include "engine/MidiListAppend.h"

namespace sarnox {

MIDIMessageFilter::MIDIMessageFilter() : MidiToggleFilter("com.sarnox.MIDIMessageFilter", "MIDI Message Filter") {
    // Labels are in MidiMessageClass order, so toggle k passes or blocks class k; every toggle
    // starts on.
    static const char* const names[midiMessageClassCount] = {"Note On",         "Note Off",         "Poly Key Pressure",
                                                              "CCs",             "Program Changes",  "Channel Pressure",
                                                              "Pitch Bend",      "Misc Sysex"};
    for (int k = 0; k < midiMessageClassCount; ++k) addToggle(k, std::string(names[k]), true);
}

void MIDIMessageFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in) {
        const MidiMessageClass kind = messageClassOf(event);
        // An event with no class is always dropped; no toggle can let it through.
        if (kind == MidiMessageClass::None) continue;
        if (toggleOn(static_cast<int>(kind))) pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
