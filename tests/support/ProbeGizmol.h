// A tiny purpose-made module for tests: any channel counts, predictable outputs, counted processing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Gizmol.h"

namespace sarnox::test {

/// A module whose outputs are easy to predict, for graph tests.
///
/// Every block (processAll), with v = value() + the number of blocks processed
/// so far × ramp():
/// - each sample output holds v plus, sample by sample, the sum of all sample inputs;
/// - each magnitude or frequency output frame holds v plus the sum of all inputs of its kind;
/// - MIDI output 0 receives the events of emit() (each block), then every event of
///   every MIDI input, in input order;
/// and the MIDI inputs seen are kept in lastMidiIn() (its capacity is reserved, so
/// keeping them allocates nothing).
class ProbeGizmol : public Gizmol {
public:
    explicit ProbeGizmol(const ChannelCounts& counts, float value = 0.0f);

    /// allocateChannels; reserves the record of MIDI input.
    bool init() override;

    /// Tests fill and read its own input rows (a sink's tick pulls into them), so it keeps
    /// one for every sample input.
    bool writesOwnSampleInputs() const override { return true; }

    void processSamples(float** inputs, float** outputs, int frames) override;
    void processMagnitudes(float*** inputs, float*** outputs, int frameLength) override;
    void processFrequencies(float*** inputs, float*** outputs, int frameLength) override;
    void processMidi(std::vector<MidiEventList>& inputs, std::vector<MidiEventList>& outputs) override;

    /// How often processAll ran.
    int processCount() const { return processCount_; }
    /// The constant part of every output.
    float value() const { return value_; }
    void setValue(float value) { value_ = value; }
    /// Added to the constant once per processed block.
    void setRamp(float ramp) { ramp_ = ramp; }
    /// Events written to MIDI output 0 every block.
    MidiEventList& emit() { return emit_; }
    /// The MIDI inputs of the last processed block, concatenated in input order.
    const MidiEventList& lastMidiIn() const { return lastMidiIn_; }
    /// First sample of sample input 0 in the last processed block.
    float lastSampleIn() const { return lastSampleIn_; }
    /// Last value of the last frame of frequency input 0 in the last processed block.
    float lastFrequencyIn() const { return lastFrequencyIn_; }

    /// Changes the channel counts and rebuilds the channels, as a group does.
    bool rebuildChannels(const ChannelCounts& counts);

private:
    void fillFrames(float*** inputs, float*** outputs, std::uint32_t inCount, std::uint32_t outCount, int frameLength);
    float blockValue() const { return value_ + ramp_ * static_cast<float>(processCount_); }

    float value_;
    float ramp_ = 0.0f;
    int processCount_ = 0;
    float lastSampleIn_ = 0.0f;
    float lastFrequencyIn_ = 0.0f;
    MidiEventList emit_;
    MidiEventList lastMidiIn_;
};

/// A probe that only reads its inputs, as processing modules do: it has own
/// input rows only while two or more links are summed into one.
class ReadingProbe : public ProbeGizmol {
public:
    using ProbeGizmol::ProbeGizmol;
    bool writesOwnSampleInputs() const override { return false; }
};

/// Counts of a module with only sample channels.
ChannelCounts sampleCounts(std::uint32_t inputs, std::uint32_t outputs);
/// Counts of a module with only MIDI channels.
ChannelCounts midiCounts(std::uint32_t inputs, std::uint32_t outputs);

}  // namespace sarnox::test
