// MIDI events for tests: note-ons, note-offs and controllers, and the offsets of a list.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/MidiEvent.h"

namespace sarnox::test {

/// A note-on at a sample offset of the block, on a channel, with a detune in cents.
inline MidiEvent noteOn(int note, int velocity = 100, std::uint32_t offset = 0, int channel = 0,
                        float detune = 0.0f) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(0x90 | channel);
    e.data1 = static_cast<std::uint8_t>(note);
    e.data2 = static_cast<std::uint8_t>(velocity);
    e.sampleOffset = offset;
    e.detune = detune;
    return e;
}

/// A note-off (velocity 64) at a sample offset, on a channel, with a detune in cents.
inline MidiEvent noteOff(int note, std::uint32_t offset = 0, int channel = 0, float detune = 0.0f) {
    MidiEvent e = noteOn(note, 64, offset, channel, detune);
    e.status = static_cast<std::uint8_t>(0x80 | channel);
    return e;
}

/// A controller change at offset 0 on a channel.
inline MidiEvent controller(int number, int value = 0, int channel = 0) {
    MidiEvent e;
    e.status = static_cast<std::uint8_t>(0xB0 | channel);
    e.data1 = static_cast<std::uint8_t>(number);
    e.data2 = static_cast<std::uint8_t>(value);
    return e;
}

/// The sample offsets of the events, in list order.
inline std::vector<std::uint32_t> offsetsOf(const MidiEventList& events) {
    std::vector<std::uint32_t> offsets;
    offsets.reserve(events.size());
    for (const MidiEvent& event : events) offsets.push_back(event.sampleOffset);
    return offsets;
}

}  // namespace sarnox::test
