// The controller filter.
#include "midi/MIDICCFilter.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiStreamRules.h"

namespace sarnox {

MIDICCFilter::MIDICCFilter() : MidiStreamGizmol("com.sarnox.MIDICCFilter", "MIDI CC Filter") {
    for (int n = 0; n < 128; ++n)
        addParameter(std::make_unique<Parameter>(this, n, controllerLabel(n), false, ParameterWidget::Checkbox, true,
                                                 ParameterCurve::Linear));
}

void MIDICCFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1) {
        for (int n = 0; n < 128; ++n)
            enabled_[static_cast<std::size_t>(n)].store(boolParameter(n), std::memory_order_relaxed);
    } else if (id >= 0 && id < 128) {
        enabled_[static_cast<std::size_t>(id)].store(boolParameter(id), std::memory_order_relaxed);
    }
}

void MIDICCFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in)
        if (isControlChange(event) && passes(event.data1)) pushMidiEvent(out, event);
}

}  // namespace sarnox
