// The note remapper.
#include "midi/MIDINoteRemapper.h"

#include <memory>
#include <vector>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MIDINoteRemapper::MIDINoteRemapper() : MidiStreamGizmol("com.sarnox.MIDINoteRemapper", "MIDI Note Remapper") {
    Parameter* remap = addParameter(std::make_unique<Parameter>(this, RemapToParameter, tr("Remap To"), 0.0f,
                                                                ParameterWidget::Choice, true, "", 0, 0.0f, 127.0f,
                                                                1.0f, ParameterCurve::Linear));
    std::vector<std::string> choices;
    for (int n = 0; n < 128; ++n) choices.push_back(noteLabel(n));
    remap->setChoices(choices);
}

void MIDINoteRemapper::parameterChanged(int id) {
    Gizmol::parameterChanged(id);
    if (id == -1 || id == RemapToParameter)
        target_.store(dataByte(intParameter(RemapToParameter)), std::memory_order_relaxed);
}

void MIDINoteRemapper::filterEvents(const MidiEventList& in, MidiEventList& out) {
    const std::uint8_t note = static_cast<std::uint8_t>(target_.load(std::memory_order_relaxed));
    for (MidiEvent event : in) {
        if (isNoteOn(event) || isNoteOff(event)) event.data1 = note;
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
