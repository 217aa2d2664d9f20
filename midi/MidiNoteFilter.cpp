// The note filter.
#include "midi/MidiNoteFilter.h"

#include "engine/MidiListAppend.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"

namespace sarnox {

// All 128 toggles start off, so by default every note-on and note-off is dropped.
MidiNoteFilter::MidiNoteFilter() : MidiToggleFilter("com.sarnox.MidiNoteFilter", "MIDI Note Filter") {
    for (int n = 0; n < 128; ++n) addToggle(n, noteLabel(n), false);
}

void MidiNoteFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in) {
        // Only notes are judged by their toggle. Every other event passes unchanged.
        const bool note = isNoteOn(event) || isNoteOff(event);
        if (note && !toggleOn(noteNumber(event))) continue;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
