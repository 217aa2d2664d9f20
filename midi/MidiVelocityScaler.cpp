// The velocity scaler.
#include "midi/MidiVelocityScaler.h"

#include <memory>

#include "engine/MidiListAppend.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "midi/MidiStreamRules.h"
#include "platform/Translation.h"

namespace sarnox {

MidiVelocityScaler::MidiVelocityScaler() : MidiStreamGizmol("com.sarnox.MidiVelocityScaler", "MIDI Velocity Scaler") {
    // Both velocity bounds range from 0 to 127 in steps of 1; attenuation ranges from 0 to 1 with
    // three decimals.
    addParameter(std::make_unique<Parameter>(this, LowestParameter, tr("Lowest Velocity"), 0.0f,
                                             ParameterWidget::Slider, true, "", 0, 0.0f, 127.0f, 1.0f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, HighestParameter, tr("Highest Velocity"), 127.0f,
                                             ParameterWidget::Slider, true, "", 0, 0.0f, 127.0f, 1.0f,
                                             ParameterCurve::Linear));
    addParameter(std::make_unique<Parameter>(this, AttenuationParameter, tr("Master Attenuation"), 1.0f,
                                             ParameterWidget::Slider, true, "", 3, 0.0f, 1.0f, 0.1f,
                                             ParameterCurve::Linear));
}

void MidiVelocityScaler::filterEvents(const MidiEventList& in, MidiEventList& out) {
    // The parameters are read once per block, with fallbacks equal to their defaults; lo may
    // exceed hi, because scaleVelocity takes the min and max of the two.
    const int lo = intParameter(LowestParameter);
    const int hi = intParameter(HighestParameter, 127);
    const float attenuation = floatParameter(AttenuationParameter, 1.0f);
    for (MidiEvent event : in) {
        // For example, velocity 64 with lo 0, hi 127 and attenuation 0.5 gives 127 × 64 ×
        // 0.007874016 = 64, then × 0.5 = 32; attenuation 0 gives 1 instead of a note-off. Because
        // the event is a copy, the input list is left untouched.
        if (isNoteOn(event)) event.data2 = scaleVelocity(event.data2 & 0x7F, lo, hi, attenuation);
        // Every event is forwarded, whether it was rewritten or not.
        pushMidiEvent(out, event);
    }
}

}  // namespace sarnox
