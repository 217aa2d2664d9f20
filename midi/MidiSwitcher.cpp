// The MIDI switcher.
#include "midi/MidiSwitcher.h"

#include "engine/MidiListAppend.h"
#include "midi/MidiStreamRules.h"

namespace sarnox {

MidiSwitcher::MidiSwitcher() {
    setType("com.sarnox.MIDISwitcher");
    namePrefix_ = "MIDI Switcher";
    channelCounts_.midiIn = 1;
    channelCounts_.midiOut = outputCount;
    guiKind_ = GuiKind::Generic;
}

bool MidiSwitcher::init() {
    if (!allocateChannels()) return false;
    resetSelection();
    parameterChanged(-1);
    return true;
}

void MidiSwitcher::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    // The loop indexes up to output 15, so with fewer than sixteen lists the whole block is
    // skipped.
    if (inputs.empty() || outputs.size() < static_cast<std::size_t>(outputCount)) return;
    for (const MidiEvent& event : inputs[0]) {
        // The active output is read again for each event, so a selection made by an earlier
        // program change in this block applies to the events after it.
        MidiEventList& active = outputs[static_cast<std::size_t>(getActiveOutput())];
        if (isProgramChange(event) && event.data1 < outputCount) {
            // Silence what the old output was playing, from the start of the block
            MidiEvent silence = event;
            silence.status = static_cast<std::uint8_t>(0xB0 | (event.status & 0x0F));
            silence.data2 = 0;
            silence.sampleOffset = 0;
            silence.data1 = 123;
            // Controller 123 is pushed before 120, the reverse of the splitter's order.
            pushMidiEvent(active, silence);
            silence.data1 = 120;
            pushMidiEvent(active, silence);
            // The program change is handed to selectByProgramChange and is not forwarded to any
            // output.
            selectByProgramChange(event);
            continue;
        }
        pushMidiEvent(active, event);
    }
}

}  // namespace sarnox
