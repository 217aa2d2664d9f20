// How the MIDI modules read note messages: note-on, note-off, note number, velocity.
#pragma once

#include "engine/MidiEvent.h"

namespace sarnox {

/// 1 / 127 as a float: a 7-bit MIDI value as 0 to 1 (127 gives exactly 1).
constexpr float kNoteValueScale = 1.0f / 127.0f;

/// Status 0x9n with a velocity above 0 (any channel). Any thread; lock-free.
inline bool isNoteOn(const MidiEvent& event) { return (event.status & 0xF0) == 0x90 && (event.data2 & 0x7F) != 0; }

/// Status 0x8n, or 0x9n with velocity 0 (any channel). Any thread; lock-free.
inline bool isNoteOff(const MidiEvent& event) {
    const int kind = event.status & 0xF0;
    return kind == 0x80 || (kind == 0x90 && (event.data2 & 0x7F) == 0);
}

/// The note number, 0 to 127. Any thread; lock-free.
inline int noteNumber(const MidiEvent& event) { return event.data1 & 0x7F; }

/// The velocity of a note message: 0 for a note-off, else data 2 (0 to 127). Any thread; lock-free.
inline int noteVelocity(const MidiEvent& event) { return (event.status & 0xF0) == 0x80 ? 0 : event.data2 & 0x7F; }

}  // namespace sarnox
