// The controller-to-parameters module.
#include "midi/MIDICCToParams.h"

#include "engine/DeviceManager.h"
#include "midi/MidiSinkTick.h"

namespace sarnox {

MIDICCToParams::MIDICCToParams() {
    setType("com.sarnox.MIDICCToParams");
    namePrefix_ = "MIDI CC To Params";
    channelCounts_.midiIn = 1;
    guiKind_ = GuiKind::None;
    // Controller n becomes parameter n, ids 0 to 127.
    createCCParameters(0);
}

MIDICCToParams::~MIDICCToParams() {
    // Guarded by the flag, so a module whose init never joined the listeners does not try to leave
    // them.
    if (listening_) DeviceManager::instance().removeListener(this);
}

bool MIDICCToParams::init() {
    if (!allocateChannels()) return false;
    parameterChanged(-1);
    // The flag keeps a repeated init from joining twice.
    if (!listening_) {
        DeviceManager::instance().addListener(this);
        listening_ = true;
    }
    return true;
}

void MIDICCToParams::tick(std::int64_t timeSamples) { runMidiSinkTick(*this, timeSamples); }

void MIDICCToParams::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    // Only input 0 is read; with no inputs no parameter changes.
    if (!inputs.empty()) applyIncomingCCs(inputs[0]);
}

}  // namespace sarnox
