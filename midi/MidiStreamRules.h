// The per-event rules of the MIDI stream processors: message classes, value scaling, transposing, note labels.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "engine/MidiEvent.h"

namespace sarnox {

/// A data byte from any integer: held to 0 to 127. Any thread; lock-free.
inline std::uint8_t dataByte(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 127)); }

/// Status 0xBn: a control change on any channel. Any thread; lock-free.
inline bool isControlChange(const MidiEvent& event) { return (event.status & 0xF0) == 0xB0; }

/// Status 0xCn: a program change on any channel. Any thread; lock-free.
inline bool isProgramChange(const MidiEvent& event) { return (event.status & 0xF0) == 0xC0; }

/// Status 0x80 to 0xEF: a message that carries a channel. Any thread; lock-free.
inline bool isChannelMessage(const MidiEvent& event) { return event.status >= 0x80 && event.status < 0xF0; }

/// The classes of the message filter, in the order of its parameters.
enum class MidiMessageClass : int {
    NoteOn = 0,
    NoteOff = 1,
    PolyKeyPressure = 2,
    ControlChange = 3,
    ProgramChange = 4,
    ChannelPressure = 5,
    PitchBend = 6,
    System = 7,
    None = -1  ///< a status below 0x80: no message at all
};
constexpr int midiMessageClassCount = 8;

/// The class of an event: by the upper nibble of its status, note-ons of
/// velocity 0 counting as note-offs. Any thread; lock-free.
inline MidiMessageClass messageClassOf(const MidiEvent& event) {
    switch (event.status & 0xF0) {
        case 0x80: return MidiMessageClass::NoteOff;
        case 0x90: return (event.data2 & 0x7F) != 0 ? MidiMessageClass::NoteOn : MidiMessageClass::NoteOff;
        case 0xA0: return MidiMessageClass::PolyKeyPressure;
        case 0xB0: return MidiMessageClass::ControlChange;
        case 0xC0: return MidiMessageClass::ProgramChange;
        case 0xD0: return MidiMessageClass::ChannelPressure;
        case 0xE0: return MidiMessageClass::PitchBend;
        case 0xF0: return MidiMessageClass::System;
        default: return MidiMessageClass::None;
    }
}

/// The controller value v (0 to 127) mapped into the range from min(lo, hi) to
/// max(lo, hi), rounded to nearest (halves to even) and held to 0 to 127.
/// Any thread; lock-free.
inline std::uint8_t scaleControllerValue(int value, int lo, int hi) {
    const long double share = static_cast<long double>(value & 0x7F) * static_cast<long double>(1.0f / 127.0f);
    const double x = static_cast<double>(static_cast<long double>(std::abs(hi - lo)) * share +
                                         static_cast<long double>(std::min(lo, hi)));
    return dataByte(static_cast<int>(std::nearbyint(x)));
}

/// A note-on velocity v (1 to 127) mapped into min(lo, hi) .. max(lo, hi), then
/// attenuated; rounded to nearest and held to 1 to 127, so that a scaled
/// note-on never turns into a note-off. Any thread; lock-free.
inline std::uint8_t scaleVelocity(int velocity, int lo, int hi, float attenuation) {
    const float scaled = (static_cast<float>(std::abs(hi - lo)) * (static_cast<float>(velocity) * 0.007874016f) +
                          static_cast<float>(std::min(lo, hi))) *
                         attenuation;
    if (!(scaled >= 1.0f)) return 1;  // also NaN
    if (scaled >= 127.0f) return 127;
    return static_cast<std::uint8_t>(std::clamp(static_cast<int>(std::nearbyint(scaled)), 1, 127));
}

/// Where the transposer sends a note-on: the note and its detune in cents.
struct TransposedNote {
    std::uint8_t note = 0;
    float detuneCents = 0.0f;
};

/// Note n with event detune d, shifted by `semitones` and `cents`: a summed
/// detune beyond +/-50 cents moves the note by one and keeps within -50 to
/// +50; a note above 127 or below 0 wraps by 127, and what still lies outside
/// after the wrap is held to 0 to 127. Any thread; lock-free.
inline TransposedNote transposeNote(int note, float eventDetuneCents, int semitones, int cents) {
    float detune = static_cast<float>(cents) + eventDetuneCents;
    int k = note & 0x7F;
    if (detune > 50.0f) {
        k += 1;
        detune -= 100.0f;
    } else if (detune < -50.0f) {
        k -= 1;
        detune += 100.0f;
    }
    k += semitones;
    if (k > 127) k -= 127;
    else if (k < 0) k += 127;
    return {dataByte(k), detune};
}

/// The shuffler's note for a value r of the program's generator (0 to 32767):
/// from min(lo, hi) to max(lo, hi), the two ends half as likely as the others.
/// Any thread; lock-free.
inline std::uint8_t shuffledNote(int random, int lo, int hi) {
    const float spread = static_cast<float>(random) * 0.00006103702f * static_cast<float>(std::abs(hi - lo)) * 0.5f;
    return dataByte(std::min(lo, hi) + static_cast<int>(std::lrint(spread)));
}

/// " CC#", the number right-aligned in three places, " : " and the
/// controller's name. GUI thread; takes no lock.
std::string controllerLabel(int controller);

/// The note's name, " Note:" and the number right-aligned in three places
/// ("C5 Note: 60"). GUI thread; takes no lock.
std::string noteLabel(int note);

}  // namespace sarnox
