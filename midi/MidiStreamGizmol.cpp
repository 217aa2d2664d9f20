// The shared part of the MIDI-to-MIDI modules.
#include "midi/MidiStreamGizmol.h"

#include "engine/Parameter.h"

namespace sarnox {

// One MIDI input and one MIDI output; subclasses add their own parameters after this runs.
MidiStreamGizmol::MidiStreamGizmol(const std::string& typeId, const std::string& prefix) {
    setType(typeId);
    namePrefix_ = prefix;
    channelCounts_.midiIn = 1;
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::Generic;
}

bool MidiStreamGizmol::init() {
    if (!allocateChannels()) return false;
    // Runs after allocation so that a subclass's parameterChanged override, such as the toggle
    // mirrors, takes its state from every parameter.
    parameterChanged(-1);
    return true;
}

void MidiStreamGizmol::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    // Only list 0 on each side is used.
    if (inputs.empty() || outputs.empty()) return;
    filterEvents(inputs[0], outputs[0]);
}

int MidiStreamGizmol::intParameter(int id, int fallback) const {
    // Without the parameter, the fallback comes back unchanged, so callers pass the parameter's
    // default value.
    int value = fallback;
    if (const Parameter* parameter = getParameter(id)) parameter->getInt(value);
    return value;
}

float MidiStreamGizmol::floatParameter(int id, float fallback) const {
    float value = fallback;
    if (const Parameter* parameter = getParameter(id))
        parameter->getFloat(value);
    return value;
}

bool MidiStreamGizmol::boolParameter(int id) const {
    bool value = false;
    if (const Parameter* parameter = getParameter(id)) parameter->getBool(value);
    return value;
}

}  // namespace sarnox
