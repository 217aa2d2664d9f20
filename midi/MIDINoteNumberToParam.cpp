// The note-number-to-parameter module.
#include "midi/MIDINoteNumberToParam.h"

#include <memory>

#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "platform/Translation.h"

namespace sarnox {

// The reset checkbox must sit at the id the note sink reads, so resetsOnNoteOff follows this
// switch.
static_assert(MIDINoteNumberToParam::ResetParameter == MIDINoteNumberToParam::kResetParameterId, "the reset switch is the note sink's");

MIDINoteNumberToParam::MIDINoteNumberToParam() {
    setType("com.sarnox.MIDINoteNumberToParam");
    namePrefix_ = "MIDI Note Number To Param";
    channelCounts_.midiIn = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, ResetParameter, tr("Reset to 0 when no note on"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    // No control in the editor, but linkable, range 0 to 1 with three decimals.
    auto value = std::make_unique<Parameter>(this, ValueParameter, tr("Value"), 0.0f, ParameterWidget::NoGui, true,
                                             "", 3, 0.0f, 1.0f, 0.1f, ParameterCurve::Linear);
    // It follows live notes, so it is not saved.
    value->setSaveable(false);
    addParameter(std::move(value));
}

// Leaving the clock first means no tick reaches this module while it is destroyed.
MIDINoteNumberToParam::~MIDINoteNumberToParam() { leaveClock(); }

void MIDINoteNumberToParam::setValue(float value) {
    setParameterFloat(ValueParameter, value);
    // Notifying on every set lets the parameter's links follow each note in a block, not only the
    // last one.
    notifyParameterChanged(ValueParameter);
}

void MIDINoteNumberToParam::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    if (inputs.empty()) return;
    // Read once per block.
    const bool reset = resetsOnNoteOff();
    for (const MidiEvent& event : inputs[0]) {
        // Note 60 gives 60 / 127, about 0.472. With reset off a note-off changes nothing; with
        // reset on any note-off clears the value even while other notes are held.
        if (isNoteOn(event)) setValue(static_cast<float>(noteNumber(event)) * kNoteValueScale);
        else if (reset && isNoteOff(event)) setValue(0.0f);
    }
}

}  // namespace sarnox
