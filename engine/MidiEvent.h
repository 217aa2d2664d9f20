// One time-stamped MIDI event as it travels along MIDI links.
#pragma once

#include <cstdint>
#include <vector>

namespace sarnox {

/// The 20-byte event record of MIDI channels: status and two data bytes, the
/// source's time stamp, the sample offset within the block (the sort key), the
/// absolute sample position (the step sequencer's sort key, 0 elsewhere) and a
/// microtonal detune in cents.
struct MidiEvent {
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint8_t spare = 0;
    std::uint32_t timeStamp = 0;
    std::uint32_t sampleOffset = 0;
    std::uint32_t position = 0;
    float detune = 0.0f;
};

static_assert(sizeof(MidiEvent) == 20, "MidiEvent is a 20-byte record");

/// The events of one MIDI channel for one block, in sample-offset order once sorted.
using MidiEventList = std::vector<MidiEvent>;

}  // namespace sarnox
