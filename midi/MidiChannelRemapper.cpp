// The channel remapper.
#include "midi/MidiChannelRemapper.h"

#include <string>
#include <vector>

#include "engine/MidiListAppend.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// The choice index 0 to 15 is the channel nibble that filterEvents writes.
std::vector<std::string> channelChoices() {
    std::vector<std::string> choices;
    for (int c = 1; c <= 16; ++c) choices.push_back(tr(std::to_string(c)));
    return choices;
}

}  // namespace

MidiChannelRemapper::MidiChannelRemapper()
    : MidiRemapper("com.sarnox.MidiChannelRemapper", "MIDI Channel Remapper", channelChoices()) {}

void MidiChannelRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // The target is read once, so every event in the block goes to the same channel.
    const int channel = target();
    for (MidiEvent event : in) {
        // The message kind in the high nibble is kept and the channel is replaced. Example: 0x93
        // with target 5 becomes 0x95.
        if (isChannelMessage(event)) event.status = static_cast<std::uint8_t>((event.status & 0xF0) | channel);
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
