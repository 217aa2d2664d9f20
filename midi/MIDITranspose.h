// The note transposer: shifts notes by semitones and cents.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MIDITranspose": "Note Transpose" (-127 to 127 semitones) and
/// "Note Detune" (-50 to 50 cents, taken in whole cents). A note-on leaves
/// shifted (transposeNote: a summed detune beyond 50 cents moves the note by
/// one, the note wraps by 127 and is held to 0 to 127) and is remembered for
/// its incoming note; its note-off leaves as that note with that detune.
/// Other events pass unchanged.
class MIDITranspose : public MidiStreamGizmol {
public:
    enum ParameterId { TransposeParameter = 0, DetuneParameter = 1 };

    /// Type id, name prefix "MIDI Note Transposer", channels, the two shifts.
    /// GUI thread; takes no lock.
    MIDITranspose();

    /// The base init, then every note's remembered shift cleared.
    /// GUI thread; takes the engine lock.
    bool init() override;

    /// Mirrors the transpose (-1, 0) and the detune (-1, 1), rounded to whole numbers.
    /// Processing thread only; does not allocate (the GUI thread calls it too).
    void parameterChanged(int id) override;

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::atomic<int> semitones_{0};
    std::atomic<int> cents_{0};
    std::array<std::uint8_t, 128> sentAs_{};     // per incoming note; processing thread
    std::array<float, 128> sentDetune_{};        // per incoming note, cents; processing thread
};

}  // namespace sarnox
