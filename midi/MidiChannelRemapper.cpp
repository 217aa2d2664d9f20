// The channel remapper.
#include "midi/MidiChannelRemapper.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MidiChannelRemapper::MidiChannelRemapper()
    : MidiStreamGizmol("com.sarnox.MidiChannelRemapper", "MIDI Channel Remapper") {
    Parameter* remap = addParameter(std::make_unique<Parameter>(this, RemapToParameter, tr("Remap To"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 15.0f,
                                                                1.0f, ParameterCurve::Linear));
    std::vector<std::string> choices;
    for (int c = 1; c <= 16; ++c) choices.push_back(tr(std::to_string(c)));
    remap->setChoices(choices);
}

void MidiChannelRemapper::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == RemapToParameter)
        target_.store(std::clamp(intParameter(RemapToParameter), 0, 15), std::memory_order_relaxed);
}

void MidiChannelRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    const int channel = target_.load(std::memory_order_relaxed);
    for (MidiEvent event : in) {
        if (isChannelMessage(event)) event.status = static_cast<std::uint8_t>((event.status & 0xF0) | channel);
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
