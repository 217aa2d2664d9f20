// The audio switcher: channels and the per-block copy into the active output.
#include "modules/AudioSwitcher.h"

#include <cstring>
#include <string>

#include "platform/Translation.h"

namespace sarnox {

// Adds no parameters itself; the switcher's parameters are SwitchingGizmol's.
AudioSwitcher::AudioSwitcher() {
    setType("com.sarnox.AudioSwitcher");
    namePrefix_ = "Audio Switcher";
    channelCounts_.sampleIn = 1;
    channelCounts_.midiIn = 1;
    channelCounts_.sampleOut = outputCount;
    guiKind_ = GuiKind::Generic;
}

bool AudioSwitcher::init() {
    if (!allocateChannels()) return false;
    for (int k = 0; k < outputCount; ++k)
        setChannelLongName(false, static_cast<std::uint16_t>(k), tr("Output " + std::to_string(k + 1)));
    // The selection goes back to output 0 first, so the parameters applied next set the "Active
    // Output" they hold.
    resetSelection();
    parameterChanged(-1);
    return true;
}

void AudioSwitcher::processSamples(float** inputs, float** outputs, int frames) {
    // Only the active output is written; the other outputs keep whatever block they last held.
    std::memcpy(outputs[getActiveOutput()], inputs[0], sizeof(float) * static_cast<std::size_t>(frames));
}

void AudioSwitcher::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>&) {
    if (inputs.empty()) return;
    // Events are taken in order, so when one block holds two program changes the later one stays
    // selected.
    for (const MidiEvent& event : inputs[0]) selectByProgramChange(event);
}

}  // namespace sarnox
