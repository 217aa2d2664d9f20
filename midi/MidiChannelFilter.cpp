// The channel filter.
#include "midi/MidiChannelFilter.h"

#include <memory>
#include <string>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "platform/Translation.h"

namespace sarnox {

MidiChannelFilter::MidiChannelFilter() : MidiStreamGizmol("com.sarnox.MidiChannelFilter", "MIDI Channel Filter") {
    for (int c = 0; c < 16; ++c)
        addParameter(std::make_unique<Parameter>(this, c, tr("Channel " + std::to_string(c + 1)), true,
                                                 ParameterWidget::Checkbox, true, ParameterCurve::Linear));
}

void MidiChannelFilter::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1) {
        for (int c = 0; c < 16; ++c)
            enabled_[static_cast<std::size_t>(c)].store(boolParameter(c), std::memory_order_relaxed);
    } else if (id >= 0 && id < 16) {
        enabled_[static_cast<std::size_t>(id)].store(boolParameter(id), std::memory_order_relaxed);
    }
}

void MidiChannelFilter::filterEvents(const MidiEventList& in, MidiEventList& out) {
    for (const MidiEvent& event : in)
        if (enabled_[event.status & 0x0F].load(std::memory_order_relaxed)) pushMidiEvent(out, event);
}

}  // namespace sarnox
