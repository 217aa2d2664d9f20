// The channel filter.
#include "midi/MidiChannelFilter.h"

#include <string>

#include "engine/MidiListAppend.h"
#include "platform/Translation.h"

namespace sarnox {

// Toggle id c filters status low nibble c. Labels are one-based.
MidiChannelFilter::MidiChannelFilter() : MidiToggleFilter("com.sarnox.MidiChannelFilter", "MIDI Channel Filter") {
    for (int c = 0; c < 16; ++c) addToggle(c, tr("Channel " + std::to_string(c + 1)), true);
}

void MidiChannelFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // Only the low nibble is read, so system statuses also select a toggle.
    for (const MidiEvent& event : in)
        if (toggleOn(event.status & 0x0F)) pushMidiEvent(out, event);
}

}  // namespace sarnox
