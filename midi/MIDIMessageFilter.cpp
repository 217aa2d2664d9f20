// The message filter.
#include "midi/MIDIMessageFilter.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"

namespace sarnox {

MIDIMessageFilter::MIDIMessageFilter() : MidiStreamGizmol("com.sarnox.MIDIMessageFilter", "MIDI Message Filter") {
    static const char* const names[midiMessageClassCount] = {"Note On",         "Note Off",         "Poly Key Pressure",
                                                              "CCs",             "Program Changes",  "Channel Pressure",
                                                              "Pitch Bend",      "Misc Sysex"};
    for (int k = 0; k < midiMessageClassCount; ++k)
        addParameter(std::make_unique<Parameter>(this, k, std::string(names[k]), true, ParameterWidget::Checkbox, true,
                                                 ParameterCurve::Linear));
}

void MIDIMessageFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1) {
        for (int k = 0; k < midiMessageClassCount; ++k)
            enabled_[static_cast<std::size_t>(k)].store(boolParameter(k), std::memory_order_relaxed);
    } else if (id >= 0 && id < midiMessageClassCount) {
        enabled_[static_cast<std::size_t>(id)].store(boolParameter(id), std::memory_order_relaxed);
    }
}

void MIDIMessageFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in) {
        const MidiMessageClass kind = messageClassOf(event);
        if (kind == MidiMessageClass::None) continue;
        if (enabled_[static_cast<std::size_t>(kind)].load(std::memory_order_relaxed)) pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
