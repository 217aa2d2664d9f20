// The test probe module.
#include "support/ProbeGizmol.h"

#include "engine/MidiListAppend.h"

namespace sarnox::test {

// Reserves both MIDI lists to the engine's list capacity up front, so filling them during blocks
// within that capacity does not need to grow them.
ProbeGizmol::ProbeGizmol(const ChannelCounts& counts, float value) : value_(value) {
    setType("com.sarnox.test.Probe");
    namePrefix_ = "Probe";
    channelCounts_ = counts;
    emit_.reserve(kMidiListCapacity);
    lastMidiIn_.reserve(kMidiListCapacity);
}

bool ProbeGizmol::init() { return allocateChannels(); }

bool ProbeGizmol::rebuildChannels(const ChannelCounts& counts) { return changeChannelCounts(counts); }

// Each output sample is blockValue() plus that frame's values from every sample input. For
// example, with v = 0.5 and two inputs holding 1 and 2 at frame i, out[i] = 3.5; with no inputs,
// every output holds v.
void ProbeGizmol::processSamples(float** inputs, float** outputs, int frames) {
    const float v = blockValue();
    const std::uint32_t inCount = getChannelCounts().sampleIn;
    // Only the very first sample of input 0 is kept, and 0 when there are no sample inputs.
    lastSampleIn_ = inCount > 0 ? inputs[0][0] : 0.0f;
    for (std::uint32_t o = 0; o < getChannelCounts().sampleOut; ++o) {
        float* out = outputs[o];
        for (int i = 0; i < frames; ++i) {
            float sum = v;
            for (std::uint32_t in = 0; in < inCount; ++in) sum += inputs[in][i];
            out[i] = sum;
        }
    }
}

// Shared by the magnitude and frequency paths. Each output covers every frame of the block
// (getFramesPerBlock()) and frameLength values per frame, summing the same index of every input
// onto v. For example, v = 1 with inputs 2 and 3 gives 6.
void ProbeGizmol::fillFrames(float*** inputs, float*** outputs, std::uint32_t inCount, std::uint32_t outCount,
                             int frameLength) {
    const float v = blockValue();
    for (std::uint32_t o = 0; o < outCount; ++o) {
        for (int f = 0; f < getFramesPerBlock(); ++f) {
            for (int k = 0; k < frameLength; ++k) {
                float sum = v;
                for (std::uint32_t in = 0; in < inCount; ++in) sum += inputs[in][f][k];
                outputs[o][f][k] = sum;
            }
        }
    }
}

void ProbeGizmol::processMagnitudes(float*** inputs, float*** outputs, int frameLength) {
    fillFrames(inputs, outputs, getChannelCounts().magnitudeIn, getChannelCounts().magnitudeOut, frameLength);
}

void ProbeGizmol::processFrequencies(float*** inputs, float*** outputs, int frameLength) {
    // Records the last value of the last frame before fillFrames writes any output.
    if (getChannelCounts().frequencyIn > 0) lastFrequencyIn_ = inputs[0][getFramesPerBlock() - 1][frameLength - 1];
    fillFrames(inputs, outputs, getChannelCounts().frequencyIn, getChannelCounts().frequencyOut, frameLength);
    // This is the only place processCount_ grows, after fillFrames, so the frequency outputs of
    // this call still use the old count in blockValue().
    ++processCount_;
}

void ProbeGizmol::processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) {
    // Cleared first, so lastMidiIn_ holds only this call's inputs, concatenated in input order.
    lastMidiIn_.clear();
    for (const MidiEventList& list : inputs) appendMidiEvents(lastMidiIn_, list);
    if (outputs.empty()) return;
    // Emitted events go ahead of the forwarded inputs. With no MIDI outputs, the inputs are still
    // recorded above.
    appendMidiEvents(outputs[0], emit_);
    appendMidiEvents(outputs[0], lastMidiIn_);
}

// Every count not set here keeps ChannelCounts' default.
ChannelCounts sampleCounts(std::uint32_t inputs, std::uint32_t outputs) {
    ChannelCounts counts;
    counts.sampleIn = inputs;
    counts.sampleOut = outputs;
    return counts;
}

ChannelCounts midiCounts(std::uint32_t inputs, std::uint32_t outputs) {
    ChannelCounts counts;
    counts.midiIn = inputs;
    counts.midiOut = outputs;
    return counts;
}

}  // namespace sarnox::test
