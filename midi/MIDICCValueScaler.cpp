// The controller value scaler.
#include "midi/MIDICCValueScaler.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MIDICCValueScaler::MIDICCValueScaler() : MidiStreamGizmol("com.sarnox.MIDICCValueScaler", "MIDI CC Value Scaler") {
    // Both limits move in whole steps from 0 to 127; starting at 0 and 127 they leave values
    // unchanged.
    addParameter(std::make_unique<Parameter>(this, LowestParameter, tr("Lowest Value"), 0.0f, ParameterWidget::Slider,
                                             true, "", 0, 0.0f, 127.0f, 1.0f, ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, HighestParameter, tr("Highest Value"), 127.0f,
                                             ParameterWidget::Slider, true, "", 0, 0.0f, 127.0f, 1.0f,
                                             ParameterCurve::Linear));
}

void MIDICCValueScaler::filterEvents(const MidiEventList& in, MidiEventList& out) {
    const int lo = intParameter(LowestParameter);
    // Read once per block. The limits may be crossed: with lowest 100 and highest 20 the range
    // still runs upward from 20, so value 127 gives 20 + 80 = 100.
    const int hi = intParameter(HighestParameter, 127);
    // Each event is a copy, so only data2 of a control change is rewritten; channel and controller
    // number stay.
    for (MidiEvent event : in) {
        if (isControlChange(event)) event.data2 = scaleControllerValue(event.data2, lo, hi);
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
