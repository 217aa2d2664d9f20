// The note remapper.
#include "midi/MIDINoteRemapper.h"

#include <string>
#include <vector>

#include "engine/MidiListAppend.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// 128 labels in note order, so choice index n stands for note n.
std::vector<std::string> noteChoices() {
    std::vector<std::string> choices;
    for (int n = 0; n < 128; ++n) choices.push_back(noteLabel(n));
    return choices;
}

}  // namespace

MIDINoteRemapper::MIDINoteRemapper()
    : MidiRemapper("com.sarnox.MIDINoteRemapper", "MIDI Note Remapper", noteChoices()) {}

void MIDINoteRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // Read once per block, so every note message in the block goes to the same note.
    const std::uint8_t note = static_cast<std::uint8_t>(target());
    for (MidiEvent event : in) {
        // Only note-on and note-off change; with two keys held, releasing either sends a note-off
        // for the target, and other messages keep their original note.
        if (isNoteOn(event) || isNoteOff(event)) event.data1 = note;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
