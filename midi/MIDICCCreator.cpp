// The controller creator.
#include "midi/MIDICCCreator.h"

#include <algorithm>
#include <cmath>

#include "engine/MidiListAppend.h"
#include "engine/StaticDSP.h"
#include "platform/Translation.h"

namespace sarnox {

MIDICCCreator::MIDICCCreator() {
    setType("com.sarnox.MIDICCCreator");
    namePrefix_ = "MIDI CC Creator";
    channelCounts_.sampleIn = 2;
    channelCounts_.midiOut = 1;
    guiKind_ = GuiKind::None;
}

int MIDICCCreator::messageLimit(int sampleRateHz, int blockSizeSamples) {
    if (sampleRateHz <= 0 || blockSizeSamples <= 0) return 1;
    // Messages allowed per block: 44100 Hz with 512-sample blocks is about 86.1 blocks a second,
    // and 1000 / 86.1 = 11.6 rounds up to 12; a bad rate or size gives 1.
    const double limit = std::ceil(1000.0 / (static_cast<double>(sampleRateHz) / blockSizeSamples));
    return std::max(1, static_cast<int>(limit));
}

bool MIDICCCreator::init() {
    blockSize_ = StaticDSP::bufferSize;
    if (!allocateChannels()) return false;
    setChannelLongName(true, 0, tr("CC Number [0,127]"));
    setChannelLongName(true, 1, tr("CC Normalized Value [0,1]"));
    // Every controller starts at 0, so a first value of 0 sends nothing.
    lastSent_.fill(0);
    // The limit is set only here, from the rate and buffer size at init.
    limit_ = messageLimit(StaticDSP::sampleRate, blockSize_);
    parameterChanged(-1);
    return true;
}

void MIDICCCreator::processSamples(float** inputs, float**, int frames) {
    std::vector<MidiEventList>& outputs = getMidiOutputs();
    if (outputs.empty()) return;
    MidiEventList& out = outputs[0];
    const float* numbers = inputs[0];
    const float* values = inputs[1];
    int sent = 0;
    // Once limit_ messages have gone out, the loop stops; lastSent_ is not updated for the
    // remaining samples, so a pending change still goes out in a later block.
    for (int k = 0; k < frames && sent < limit_; ++k) {
        const float number = numbers[k];
        if (!(number > -1.0f && number < 128.0f)) continue;  // no controller (or not a number)
        // For example, 127.6 passes the range test but rounds to 128 and is dropped on the next
        // line.
        const int controller = static_cast<int>(std::nearbyint(number));
        if (controller < 0 || controller > 127) continue;
        const float scaled = values[k] * 127.0f;
        if (scaled != scaled) continue;  // not a number
        // Clamping before the cast keeps infinities and out-of-range values within 0 to 127; the
        // cast truncates, so 0.5 gives 63.
        const std::int8_t value = static_cast<std::int8_t>(std::clamp(scaled, 0.0f, 127.0f));
        if (value == lastSent_[static_cast<std::size_t>(controller)]) continue;
        MidiEvent event;
        event.status = 0xB0;
        event.data1 = static_cast<std::uint8_t>(controller);
        event.data2 = static_cast<std::uint8_t>(value);
        event.sampleOffset = static_cast<std::uint32_t>(k);
        pushMidiEvent(out, event);
        lastSent_[static_cast<std::size_t>(controller)] = value;
        ++sent;
    }
}

}  // namespace sarnox
