// The controller remapper.
#include "midi/MIDICCRemapper.h"

#include <memory>
#include <vector>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MIDICCRemapper::MIDICCRemapper() : MidiStreamGizmol("com.sarnox.MIDICCRemapper", "MIDI CC Remapper") {
    Parameter* remap = addParameter(std::make_unique<Parameter>(this, RemapToParameter, tr("Remap To"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 127.0f,
                                                                1.0f, ParameterCurve::Linear));
    std::vector<std::string> choices;
    for (int n = 0; n < 128; ++n) choices.push_back(controllerLabel(n));
    remap->setChoices(choices);
}

void MIDICCRemapper::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == RemapToParameter)
        target_.store(dataByte(intParameter(RemapToParameter)), std::memory_order_relaxed);
}

void MIDICCRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    const std::uint8_t controller = static_cast<std::uint8_t>(target());
    for (MidiEvent event : in) {
        if (isControlChange(event)) event.data1 = controller;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
