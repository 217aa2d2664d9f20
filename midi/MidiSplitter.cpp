// The MIDI splitter.
#include "midi/MidiSplitter.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MidiSplitter::MidiSplitter() {
    setType("com.sarnox.MidiSplitter");
    namePrefix_ = "MIDI Splitter";
    channelCounts_.midiIn = 1;
    // Sixteen outputs let channel mode use the low nibble of the status (0 to 15) directly as an
    // output index; processMidi returns without routing anything if fewer lists arrive.
    channelCounts_.midiOut = outputCount;
    guiKind_ = GuiKind::Generic;
    // A choice with the range 0 to 1 in steps of 1, where 0 is "Channel" and 1 is "Patch", in the
    // order that setChoices gives.
    Parameter* split = addParameter(std::make_unique<Parameter>(this, SplitByParameter, tr("Split By"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 1.0f, 1.0f,
                                                                ParameterCurve::Linear));
    split->setChoices({tr("Channel"), tr("Patch")});
}

bool MidiSplitter::init() {
    if (!allocateChannels()) return false;
    // The mode and the current output are reset first, so a repeated init starts patch routing at
    // output 0; parameterChanged(-1) then applies "Split By" but never moves the current output.
    mode_.store(SplitMode::Channel, std::memory_order_relaxed);
    current_.store(0, std::memory_order_relaxed);
    parameterChanged(-1);
    return true;
}

void MidiSplitter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id != -1 && id != SplitByParameter) return;
    int mode = 0;
    // If the parameter is missing, mode stays 0 and the splitter works by channel; any value of 1
    // or more selects Patch.
    if (Parameter* split = getParameter(SplitByParameter)) split->getInt(mode);
    mode_.store(mode >= 1 ? SplitMode::Patch : SplitMode::Channel, std::memory_order_relaxed);
}

void MidiSplitter::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    if (inputs.empty() || outputs.size() < static_cast<std::size_t>(outputCount)) return;
    if (mode_.load(std::memory_order_relaxed) == SplitMode::Channel) {
        // For example, status 0x93 goes to output 3 and 0xF8 goes to output 8; no bounds check is
        // needed because the nibble is at most 15.
        for (const MidiEvent& event : inputs[0]) pushMidiEvent(outputs[event.status & 0x0F], event);
        return;
    }
    // A local copy is used so that a program change early in the block redirects the events after
    // it, and the store at the end carries the choice into the next block.
    int current = current_.load(std::memory_order_relaxed);
    for (const MidiEvent& event : inputs[0]) {
        // Program numbers 16 and above fail this test and are routed like any other event to the
        // current output.
        if (isProgramChange(event) && event.data1 < outputCount) {
            // Silence what the old output was playing, from the start of the block
            MidiEvent silence;
            silence.status = static_cast<std::uint8_t>(0xB0 | (event.status & 0x0F));
            silence.data1 = 120;
            // Controller 120 and then 123, on the program change's own channel, go to the output
            // being left; the program change itself is dropped by the continue.
            pushMidiEvent(outputs[static_cast<std::size_t>(current)], silence);
            silence.data1 = 123;
            pushMidiEvent(outputs[static_cast<std::size_t>(current)], silence);
            current = event.data1;
            continue;
        }
        pushMidiEvent(outputs[static_cast<std::size_t>(current)], event);
    }
    current_.store(current, std::memory_order_relaxed);
}

}  // namespace sarnox
