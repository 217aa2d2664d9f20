// The note shuffler: gives every note a random note within a range.
#pragma once

#include <array>
#include <cstdint>

#include "midi/MidiStreamGizmol.h"

namespace sarnox {

/// "com.sarnox.MidiNoteShuffler": "Lowest Note" (0) and "Highest Note" (127),
/// read each block. A note-on leaves as a note drawn from the program's
/// generator between the two limits, remembered for its incoming note; a
/// note-off leaves as the note its note-on was sent as, and is dropped when no
/// note-on of its note has been shuffled yet. Other events pass unchanged.
class MidiNoteShuffler : public MidiStreamGizmol {
public:
    enum ParameterId { LowestParameter = 0, HighestParameter = 1 };
    static constexpr std::uint8_t noNote = 255;

    /// Type id, name prefix, channels, the two limits; every note unstarted.
    /// GUI thread; takes no lock.
    MidiNoteShuffler();

protected:
    void filterEvents(const MidiEventList& in, MidiEventList& out) override;

private:
    std::array<std::uint8_t, 128> sentAs_;  // per incoming note: the note its last note-on left as; processing thread
};

}  // namespace sarnox
