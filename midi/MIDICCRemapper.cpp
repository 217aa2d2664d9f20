// The controller remapper.
#include "midi/MIDICCRemapper.h"

#include <string>
#include <vector>

#include "engine/MidiListAppend.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

namespace {

// Builds the 128 "Remap To" labels in controller order, so choice index n stands for controller n.
std::vector<std::string> controllerChoices() {
    std::vector<std::string> choices;
    for (int n = 0; n < 128; ++n) choices.push_back(controllerLabel(n));
    return choices;
}

}  // namespace

MIDICCRemapper::MIDICCRemapper() : MidiRemapper("com.sarnox.MIDICCRemapper", "MIDI CC Remapper", controllerChoices()) {}

void MIDICCRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // Read once per block, so every control change in the block moves to the same controller.
    const std::uint8_t controller = static_cast<std::uint8_t>(target());
    // Each event is a copy, so rewriting data1 leaves the input list untouched and every other
    // event passes as it came.
    for (MidiEvent event : in) {
        if (isControlChange(event)) event.data1 = controller;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
