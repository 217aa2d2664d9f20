// The controller filter.
#include "midi/MIDICCFilter.h"

#include "engine/MidiListAppend.h"
#include "midi/MidiStreamRules.h"

namespace sarnox {

MIDICCFilter::MIDICCFilter() : MidiToggleFilter("com.sarnox.MIDICCFilter", "MIDI CC Filter") {
    // All 128 toggles start off, so nothing passes until one is switched on.
    for (int n = 0; n < 128; ++n) addToggle(n, controllerLabel(n), false);
}

void MIDICCFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // Only control changes whose controller toggle is on are copied; every other event is dropped.
    for (const MidiEvent& event : in)
        if (isControlChange(event) && passes(event.data1)) pushMidiEvent(out, event);
}

}  // namespace sarnox
