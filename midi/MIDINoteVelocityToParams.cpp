// The note-velocity-to-parameters module.
#include "midi/MIDINoteVelocityToParams.h"

#include <cstdio>
#include <memory>

#include "engine/DspTables.h"
#include "engine/Parameter.h"
#include "midi/MidiNoteMessage.h"
#include "platform/Translation.h"

namespace sarnox {

// The reset checkbox must sit at the id the note sink reads, so resetsOnNoteOff follows this
// switch.
static_assert(MIDINoteVelocityToParams::ResetParameter == MIDINoteVelocityToParams::kResetParameterId, "the reset switch is the note sink's");

std::string MIDINoteVelocityToParams::noteParameterName(int note) {
    char number[8];
    // Masking keeps the index inside the name table; "%03d" turns 60 into "060".
    std::snprintf(number, sizeof number, "%03d", note & 0x7F);
    return std::string("Note_") + number + " " + midiNoteNames[static_cast<std::size_t>(note & 0x7F)];
}

MIDINoteVelocityToParams::MIDINoteVelocityToParams() {
    setType("com.sarnox.MIDINoteVelocityToParams");
    namePrefix_ = "MIDI Note Velocity To Params";
    channelCounts_.midiIn = 1;
    guiKind_ = GuiKind::Generic;
    addParameter(std::make_unique<Parameter>(this, ResetParameter, tr("Reset to 0 on Note Off Message"), false,
                                             ParameterWidget::Checkbox, true, ParameterCurve::Linear));
    // Id 0 is the reset switch, so note n gets id n + 1.
    createNoteParameters(FirstNoteParameter);
}

MIDINoteVelocityToParams::~MIDINoteVelocityToParams() { leaveClock(); }

void MIDINoteVelocityToParams::createNoteParameters(int idOffset) {
    // processMidi and learn read this offset back through getIdOffset, so note n maps to offset +
    // n.
    setIdOffset(idOffset);
    for (int n = 0; n < kNoteCount; ++n) {
        auto parameter = std::make_unique<Parameter>(this, idOffset + n, noteParameterName(n), 0.0f,
                                                     ParameterWidget::NoGui, true, "", 0, 0.0f, 1.0f, 0.1f,
                                                     ParameterCurve::Linear);
        // The values follow live notes, so they are left out of saved layouts.
        parameter->setSaveable(false);
        addParameter(std::move(parameter));
    }
}

void MIDINoteVelocityToParams::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    if (inputs.empty()) return;
    const MidiEventList& events = inputs[0];
    const bool reset = resetsOnNoteOff();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const MidiEvent& event = events[i];
        // The status's high nibble with the channel dropped: 0x80 note-off and 0x90 note-on pass
        // on any channel, all else is skipped.
        const int kind = event.status & 0xF0;
        if (kind != 0x80 && kind != 0x90) continue;
        const int velocity = noteVelocity(event);
        const int id = getIdOffset() + noteNumber(event);
        // Learning takes only the block's first event, and only with a velocity above 0.
        if (i == 0 && velocity > 0) offerLearnedId(id);
        // A velocity above 0 is always written; a zero velocity is written, as 0, only with reset
        // on.
        if (velocity > 0 || reset) {
            // Velocity 100 gives 100 / 127, about 0.787.
            setParameterFloat(id, static_cast<float>(velocity) * kNoteValueScale);
            notifyParameterChanged(id);
        }
    }
}

}  // namespace sarnox
