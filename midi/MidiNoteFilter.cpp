// The note filter.
#include "midi/MidiNoteFilter.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"

namespace sarnox {

MidiNoteFilter::MidiNoteFilter() : MidiStreamGizmol("com.sarnox.MidiNoteFilter", "MIDI Note Filter") {
    for (int n = 0; n < 128; ++n)
        addParameter(std::make_unique<Parameter>(this, n, noteLabel(n), false, ParameterWidget::Checkbox, true,
                                                 ParameterCurve::Linear));
}

void MidiNoteFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1) {
        for (int n = 0; n < 128; ++n)
            enabled_[static_cast<std::size_t>(n)].store(boolParameter(n), std::memory_order_relaxed);
    } else if (id >= 0 && id < 128) {
        enabled_[static_cast<std::size_t>(id)].store(boolParameter(id), std::memory_order_relaxed);
    }
}

void MidiNoteFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in) {
        const bool note = isNoteOn(event) || isNoteOff(event);
        if (note && !enabled_[static_cast<std::size_t>(noteNumber(event))].load(std::memory_order_relaxed)) continue;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
